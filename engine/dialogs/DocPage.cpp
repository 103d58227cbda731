// The drawing pages' frame, and the three pages without content.
#include <new>

#include "dialogs/DocPageImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Thumbnails.h"

namespace dlgpeer {

CDocPage::CDocPage(IDocFile* doc, IPSheetCtl* sheet, const char16_t* title, uint32_t tpl, bool sheetColours)
    : CControl(AsControl(reinterpret_cast<IMObject*>(sheet)), 1),
      m_pDoc(doc),
      m_pSheet(reinterpret_cast<IMObject*>(sheet)) {
  m_rec.head = {AsPage(), nullptr, title};
  MsgTo(m_pSheet, MSG_PSAddPage, MpPtr(&m_rec.head));
  if (sheetColours && m_pSheet) m_clr4 = AsU32(m_pSheet->Msg(MSG_CtlGetBkColor, 0));
  const std::u16string text = RscText(tpl);
  if (!text.empty()) {
    MSGS_MakeFromTemplate r{Ctl(), text.c_str()};
    MsgSlot(hMakeMgr, MSG_MakeFromTemplate, MpPtr(&r));
  }
  // A page can outlive its document by a little: the dialog ends when the
  // document closes, and its pages go after it.
  SubscribeSys(this, {MSG_EvtDocClosing});
}

CDocPage::~CDocPage() { Unsubscribe(pgp[hSubscribe], this); }

namespace {

// The notices a page's controls, pickers and menus send when the user acts
// on them.
bool DocPageEditNotice(MSGID id) {
  switch (id) {
    case MSG_GrdCellNotify:
    case MSG_GrdCellButton:
    case MSG_BtnNotify:
    case MSG_CtlPopupSelDone:
    case MSG_DlgColorPicked:
    case MSG_DlgResult:
    case MSG_DlgEntEdited:
    case MSG_ThumbPicked:
    case MSG_LayerPicked:
    case MSG_LSPicked:
    case MSG_FSPicked:
    case MSG_FontTblPicked:
    case MSG_ScriptRunText:
      return true;
    default:
      return false;
  }
}

}  // namespace

void* CDocPage::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_DOCPSPAGE);
    case MSG_PSGetPageRec:
      return &m_rec;
    case MSG_PSActivate: {
      Ctl()->CtlSetDraw(MPARMPTR(IMObject*));
      const bool first = m_fFirst;
      m_fFirst = false;
      OnActivate(first);
      return IM_RTN_NOTHING;
    }
    case MSG_PSDeactivate:
      OnDeactivate();
      return IM_RTN_NOTHING;
    case MSG_EvtDocClosing:
      if (m_pDoc && MPARMPTR(IMObject*) == m_pDoc) {
        OnDocClosing();
        m_pDoc = nullptr;
      }
      return IM_RTN_NOTHING;
  }
  // What the user does on a page may change the drawing: it is marked
  // modified first. Opening the dialog and moving between its pages, which
  // fill the pages from the drawing, change nothing.
  if (m_pDoc && DocPageEditNotice(idMsg)) MsgTo(m_pDoc, MSG_DocFileSetChanged);
  if (void* r = OnMsg(idMsg, mp); r != IM_RTN_IGNORED) return r;
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ || (idMsg & MSGC_MASK) == MSGC_CTL) return CControl::Msg(idMsg, mp);
  return IM_RTN_NOTHING;
}

namespace {

constexpr uint32_t kEmptyTpl = 908;

class CEmptyPage final : public CDocPage {
 public:
  CEmptyPage(IDocFile* doc, IPSheetCtl* sheet, const char16_t* title)
      : CDocPage(doc, sheet, title, kEmptyTpl, true) {}
};

IPSPage* MakeEmpty(IDocFile* doc, IPSheetCtl* sheet, const char16_t* title) {
  auto* p = new (std::nothrow) CEmptyPage(doc, sheet, title);
  return p ? p->AsPage() : nullptr;
}

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeDStylesPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  return dlgpeer::MakeEmpty(doc, sheet, u"Dimension styles");
}
IPSPage* MakeToolsPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  return dlgpeer::MakeEmpty(doc, sheet, u"Window tools");
}
IPSPage* MakeTStylesPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  return dlgpeer::MakeEmpty(doc, sheet, u"Text styles");
}
