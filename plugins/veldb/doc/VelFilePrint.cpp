// The drawing document: printing. The print dialog asks the document to
// print; each page is measured, fitted to the printer's page and drawn by a
// drawing processor bound to the page the print manager gives.
#include <algorithm>

#include "doc/VelFile.h"
#include "layout/LayoutClasses.h"  // the page messages a print source answers
#include "tables/Grid.h"

namespace veldb {

namespace {

IMObject* PrintMgr() { return pgp[hPrintMgrM]; }

// Sends the message to every object of the source's walk that is shown; a
// source without objects of its own gets it itself.
void DrawSource(IMObject* source, IGeoProc* gp, bool printing) {
  MRef<IDbEnumObj> e(static_cast<IDbObject*>(source)->DbGetEnum());
  if (!e) {
    source->Msg(MSG_EntDraw, MpPtr(gp));
    return;
  }
  if (printing) e->DbEnumPrinting();
  while (IDbObject* o = e->DbEnumNext()) {
    if (printing && (o->DbIsTemp() || o->DbIsErased())) continue;
    if (AsBool(o->Msg(MSG_EntIsVisible, 0))) o->Msg(MSG_EntDraw, MpPtr(gp));
  }
}

}  // namespace

void* CVelFile::MsgPrint(MSGID idMsg, MPPTR mp, bool* handled) {
  switch (idMsg) {
    case MSG_DocFileIsPrinting:
      return RtnBool(m_printing);
    case MSG_DocFileGetLWFactor:
      return RtnInt(m_printing ? m_lwFactor : 1);
    case MSG_DocFilePrint:
      return OnPrint(m_entities, nullptr);
    case MSG_DocFilePrintObj: {
      const auto* r = MPARMPTR(const MSGS_DocFilePrintObj*);
      return r && r->object ? OnPrint(r->object, r->owner) : nullptr;
    }
    case MSG_PrnPrintText:
      return OnPrintJob();
    case MSG_PrnDlgCancel:
      return IM_RTN_NOTHING;
  }
  *handled = false;
  return nullptr;
}

void* CVelFile::OnPrint(IMObject* source, IMObject* owner) {
  m_printSource = source;
  IMObject* mgr = PrintMgr();
  if (!mgr || !mgr->Msg(MSG_PrnReset, 0)) return nullptr;
  IMObject* self = this;
  return MakeDlgPrint(owner ? owner : self, self);
}

void* CVelFile::OnPrintJob() {
  IMObject* mgr = PrintMgr();
  IMObject* source = m_printSource ? m_printSource : static_cast<IMObject*>(m_entities);
  // The job is titled with the drawing's file name, which the queue shows
  // and a printer to files names its file after.
  const size_t slash = m_path.find_last_of(u'/');
  const std::u16string title = slash == std::u16string::npos ? m_path : m_path.substr(slash + 1);
  if (!mgr || !mgr->Msg(MSG_PrnStartDoc, title.empty() ? 0 : MpPtr(title.c_str()))) {
    // Nothing printed must not look like a print.
    if (pgp[hWinMgr])
      MakeDlgAlert(u"Print Failed",
                   u"The job could not start, and nothing was printed. Check the printer, or choose a PDF "
                   u"file in a folder that can be written, and print again.",
                   nullptr);
    return RtnBool(false);
  }
  MRef<IGeoProc> gp(MakeGDraw(nullptr));
  if (!gp) {
    mgr->Msg(MSG_PrnAbort, 0);
    mgr->Msg(MSG_PrnEndDoc, 0);
    return RtnBool(false);
  }
  uintptr_t page = 1;
  do {
    source->Msg(MSG_PrnSetPageNum, page++);
    DEVICE dev{};
    IDraw* draw = nullptr;
    MSGS_PrnStartPage sp{&dev, &draw};
    mgr->Msg(MSG_PrnStartPage, MpPtr(&sp));
    if (!draw) break;  // the job was aborted or the page could not be made
    m_lwFactor = std::max(1, (dev.dpiX + 48) / 96);
    MSGS_GPSetDevice sd{draw, static_cast<const RECT*>(mgr->Msg(MSG_PrnGetPageRect, 0)), dev.dpiX, dev.dpiY};
    gp->Msg(MSG_GPSetDevice, MpPtr(&sd));
    PrintPage(source, gp.get());
    mgr->Msg(MSG_PrnEndPage, 0);
  } while (source->Msg(MSG_PrnNextPage, 0));
  mgr->Msg(MSG_PrnEndDoc, 0);
  return RtnBool(true);
}

void* CVelFile::PrintPage(IMObject* source, IGeoProc* gp) {
  IMObject* mgr = PrintMgr();
  m_printing = true;
  GEXT3 box{};
  if (MRef<IGeoProc> ext(MakeGExtents()); ext) {
    if (!source->Msg(MSG_PrnPrintPage, MpPtr(ext.get()))) DrawSource(source, ext.get(), false);
    if (const auto* b = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0))) box = *b;
  }
  MSGS_GPStdView fit{1, 0, &box, 0, {}};
  gp->Msg(MSG_GPStdView, MpPtr(&fit));
  gp->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
  IMObject* self = this;
  if (mgr->Msg(MSG_PrnGetPrintBackground, 0)) {
    MSGS_GPClearFStyle clear{self, AsU32(self->Msg(MSG_DocFileGetBkColor, 0)),
                             AsU32(self->Msg(MSG_EntGetBkFStyle, 0))};
    gp->Msg(MSG_GPClearFStyle, MpPtr(&clear));
  }
  if (mgr->Msg(MSG_PrnGetPrintGrid, 0))
    if (auto* grid = static_cast<CVelGrid*>(self->Msg(MSG_GridGetCur, 0))) grid->Draw(gp);
  mgr->Msg(MSG_PrnApplyColorOptions, MpBool(true));
  void* answer = source->Msg(MSG_PrnPrintPage, MpPtr(gp));
  if (!answer) DrawSource(source, gp, true);
  mgr->Msg(MSG_PrnApplyColorOptions, MpBool(false));
  m_printing = false;
  return answer;
}

}  // namespace veldb
