/*
 * Draws a titled page box with its contents and handles editing, drops, commands and storage for
 * it. Msg takes a few messages itself, offers holder messages to OnHolderMsg, then handles the
 * rest and ends in CVelBoxObj. A change to the box, margins or text height has to be followed by
 * MSG_EntDataChanged, because OnChanged derives the title box that OnDraw uses. Objects dropped on
 * the page join its sub-list and are drawn and transformed with it.
 */
#include "layout/VelPage.h"

#include "entities/VelHelpersImpl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarne/GTextEdit.h"
#include "tarnw/WinMgr.h"

namespace veldb {
namespace {
BoxResize g_pageResize;
constexpr uint32_t kPageOwnSize = 80;  // 77 bytes of fields and 3 counted after the title
}  // namespace

CVelPage::CVelPage(IDocFile* doc, IEntity* parent) : CVelTitledBox(doc, parent) {
  Msg(MSG_EntDataChanged, 0);
}

BoxResize& CVelPage::Resizer() { return g_pageResize; }

// Takes the fields in the order WriteBody puts them. The title comes last, and its reader's answer
// is the answer for the whole body.
bool CVelPage::ReadBody(CBDScan& c, uint32_t version) {
  c.Read16();  // the body layout is not read
  m_textColor = c.Read32();
  m_box.origin.x = c.ReadDouble();
  m_box.origin.y = c.ReadDouble();
  m_box.w = c.ReadDouble();
  m_box.h = c.ReadDouble();
  m_txHeight = c.ReadDouble();
  m_margin.width = c.ReadDouble();
  m_margin.height = c.ReadDouble();
  m_txFlags = c.Read32();
  m_factory = ReadFlag(c);
  m_outline = ReadFlag(c);
  m_showMargin = ReadFlag(c);
  m_showTitle = ReadFlag(c);
  m_indexPage = ReadFlag(c);
  ReadTitleStyle(c);
  return ReadTitle(c, version);
}

// Has to agree with what WriteBody puts out for the same version; only the title's part varies.
int64_t CVelPage::BodySize(uint32_t version) { return kPageOwnSize + TextSize(version, m_title.Get()); }

void CVelPage::WriteBody(RecWriter& w, uint32_t version) {
  w.Put16(0);
  w.Put32(m_textColor);
  for (double v :
       {m_box.origin.x, m_box.origin.y, m_box.w, m_box.h, m_txHeight, m_margin.width, m_margin.height})
    w.PutDouble(v);
  w.Put32(m_txFlags);
  for (uint8_t b : {m_factory, m_outline, m_showMargin, m_showTitle, m_indexPage}) w.Put8(b ? 1 : 0);
  WriteTitleStyle(w);
  WriteTitle(w, version);
}

void CVelPage::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelPage*>(copy);
  CopyTitledTo(c);
  c->m_indexPage = m_indexPage;
  // The title box is derived, so the copy rebuilds it after its fields are in place.
  c->Msg(MSG_EntDataChanged, 0);
}

void* CVelPage::OnChanged(void* field) {
  BoxChanged(field);
  const double x = m_box.origin.x, y = m_box.origin.y;
  // The title box starts one margin below the top edge and is one margin plus the text height
  // high. With y = 10, a margin of 0.1 and a text height of 0.3 it runs from 9.9 down to 9.5.
  m_titleBox[0] = {x + m_margin.width, y - m_margin.height};
  m_titleBox[1] = {x + m_box.w - m_margin.width, y - 2 * m_margin.height - m_txHeight};
  return nullptr;
}

void* CVelPage::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDblClick:
      // Shift, or a double click that nothing else takes, edits the title.
      if (m_factory) return RtnBool(false);
      // With Shift down the first test decides, and OnDblClick is not called at all.
      if (AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown, 0)) || !AsBool(OnDblClick(MPARMPTR(MOUSEPKT*))))
        StartCmdTxEdit(Ent(), m_title.Obj(), false);
      return RtnBool(true);
    case MSG_EntEditText:
      StartCmdTxEdit(Ent(), m_title.Obj(), false);
      return IM_RTN_NOTHING;
    case MSG_EntClearText:
      // The title is emptied before the editor opens, so the old text is gone even if nothing is
      // typed.
      m_title.Set(u"");
      StartCmdTxEdit(Ent(), m_title.Obj(), true);
      return IM_RTN_NOTHING;
    case MSG_MDMEnumDataEx:
      return EnumTitledShortList(mp, u"text", m_title.Field(), &m_outline);
  }
  // The cases above win over OnHolderMsg, while those below are reached only by messages that are
  // not holder messages, so the place of a new case matters.
  if (IsHolderMsg(idMsg)) return OnHolderMsg(idMsg, mp);
  switch (idMsg) {
    case MSG_EntDataChanged:
      OnChanged(MPARMPTR(void*));
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_DbDropRcv:
      return OnDrop(MPARMPTR(IMObject*));
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        TransformTitled(tm);
        // Moves the objects on the page along with it; the cast is there because tm is held as a
        // pointer to const.
        TFormSublistEnts(const_cast<TMATD*>(tm));
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      return OnCommand(MPARMPTR(const char16_t*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 204, u"  origin=%1 size=%2 title=%3\n", u"pps", &m_box.origin, &m_box.w,
                   m_title.Obj() ? m_title.Obj()->StrPtr() : u"");
      }
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_box.origin, ENTDATA_GPOINT2D);
        Report(p, svc, u"size", &m_box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"page_margin", &m_margin, ENTDATA_GSIZE2);
        Report(p, svc, u"outline", &m_outline, ENTDATA_BOOL);
        Report(p, svc, u"show_margin", &m_showMargin, ENTDATA_BOOL);
        Report(p, svc, u"page_title", m_title.Field(), ENTDATA_STG);
        Report(p, svc, u"show_title", &m_showTitle, ENTDATA_BOOL);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        ReportTitleStyle(p, svc);
        Report(p, svc, u"index_page", &m_indexPage, ENTDATA_BOOL);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
  }
  return CVelBoxObj::Msg(idMsg, mp);
}

void* CVelPage::OnCommand(const char16_t* text) {
  const ObjCommand c = SplitObjCommand(text);
  // The case numbers are positions in this list, counted from 0, so a keyword inserted in the
  // middle shifts the cases after it.
  switch (FindKeyword(c.keyword, {u"RTL;", u"OUTLINE;", u"QEDIT;", u"SHOWMARGIN;"})) {
    case 0:
      // Flips one bit and leaves the other text flags alone, so a second RTL command undoes the
      // first.
      m_txFlags ^= 0x200;
      Msg(MSG_EntDataChanged, 0);
      Redraw();
      return RtnBool(true);
    case 1:
      m_outline = !m_outline;
      Msg(MSG_EntDataChanged, 0);
      if (m_outline)
        Redraw();
      else
        RepaintAll();
      return RtnBool(true);
    case 2:
      MakeDlgEntQuickEdit(Ent(), DocObj());
      return RtnBool(true);
    case 3:
      m_showMargin = !m_showMargin;
      Msg(MSG_EntDataChanged, 0);
      Redraw();
      return RtnBool(true);
  }
  return OnDfltScriptText(text);
}

void* CVelPage::OnDrop(IMObject* o) {
  if (!o) return RtnBool(false);
  // A page is not placed inside a page. It is handed to the book that holds this one, whose answer
  // is returned; without a book the drop is refused.
  if (AsU32(o->Msg(MSG_DbOType, 0)) == kClassPage) {
    if (m_pParent && AsU32(m_pParent->Msg(MSG_DbOType, 0)) == kClassBook)
      return m_pParent->Msg(MSG_DbDropRcv, MpPtr(o));
    return RtnBool(false);
  }
  Ent()->DbAppend(o);
  TakeDoc(o, m_pDoc);
  Redraw();
  return RtnBool(true);
}

void* CVelPage::OnDraw(IGeoProc* gp) {
  GPRECT2 rect{};
  if (!DrawsBody(gp, &rect)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  // The fill has to come first, as it would cover the title, contents and outline if painted after
  // them.
  p->Msg(MSG_GPFillRect2, MpPtr(&rect));
  p->Msg(MSG_GPSetTColor, m_textColor);
  if (m_showTitle) DrawTitle(gp, FontEntry(), m_txHeight, m_title.Obj(), m_titleBox, m_justify, m_editing);
  EnumSublistGeo(gp);
  if (m_editing) p->Msg(MSG_GPSetLColor, 0xFF0000FFu);
  // While m_editing is set the outline is drawn even when switched off, in the colour set above.
  if (m_outline || m_editing) p->Msg(MSG_GPRect2, MpPtr(&rect));
  if (m_showMargin) DrawMargin(p);
  DrawBoxHandles(this, gp, m_box);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
