// The layers dialog: the layer manager of the active document, kept in step
// with changes made elsewhere through the document's subscription list.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "dialogs/LayerRowsImpl.h"
#include "tarnc/MsgSend.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kTpl = 115;
constexpr uint32_t kTitle = 465;
constexpr uint32_t kGridId = 801;

class CDlgLayers;
CDlgLayers* g_latest = nullptr;

class CDlgLayers final : public CEngDlg {
 public:
  CDlgLayers() : m_rows(this, {true, true, false}) { g_latest = this; }
  ~CDlgLayers() override {
    if (g_latest == this) g_latest = nullptr;
  }

 private:
  void* OnRun(IDlgCtl* host) override {
    m_pDoc = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetActiveDoc));
    m_rows.SetDoc(m_pDoc);
    SubscribeDoc(m_pDoc, this, {MSG_LayerSetCurId, MSG_LayerChanged});
    SubscribeSys(this, {MSG_EvtDocClosing});
    const std::u16string title = Format1(RscText(kTitle), DocPath(m_pDoc));
    host->DlgSetTitle(title.c_str());
    MsgTo(m_pDoc, MSG_LayerScanUsed);
    for (uint32_t id : {kLyrBtnHideAll, kLyrBtnShowAll, kLyrBtnLockAll, kLyrBtnUnlockAll, kLyrBtnPurge})
      if (IControl* b = Child(id)) b->CtlSetNotify(this);
    IControl* grid = Child(kGridId);
    if (grid) {
      grid->CtlSetNotify(this);
      grid->CtlSetBkColor(host->CtlGetBkColor());
    }
    m_rows.SetCur(AsU32(MsgTo(static_cast<IMObject*>(MsgTo(m_pDoc, MSG_LayerGetCur)), MSG_DbId)));
    m_rows.Build(grid);
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_LayerVisit:
        m_rows.Visit(MPARMPTR(LAYERREC*));
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        if (const auto* b = MPARMPTR(const MSGS_BtnNotify*); b && b->state)
          m_rows.OnButton(static_cast<uint32_t>(b->id));
        return IM_RTN_NOTHING;
      case MSG_GrdCellNotify:
        if (const auto* c = MPARMPTR(const MSGS_GrdCellNotify*); c && c->grid == m_rows.GridOf().Ctl())
          m_rows.OnCell(c->row, c->column);
        return IM_RTN_NOTHING;
      case MSG_GrdCellButton:
        m_rows.OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
        return IM_RTN_NOTHING;
      case MSG_ScriptRunText:
        return RtnInt(m_rows.OnScript(MPARMPTR(const char16_t*)));
      case MSG_SubNotice:
        m_rows.OnNotice(MPARMPTR(const MSGS_SubNotice*));
        if (m_pHost) m_pHost->CtlChanged(true);
        return IM_RTN_NOTHING;
      case MSG_EvtDocClosing:
        // The drawing is being destroyed: its subscription list goes with
        // it, and nothing here asks it anything from now on.
        if (m_pDoc && MPARMPTR(IMObject*) == m_pDoc) {
          m_pDoc = nullptr;
          m_rows.ForgetDoc();
          EndSoon();
        }
        return IM_RTN_NOTHING;
      case MSG_CtlDraw:
        if (m_pHost) m_pHost->CtlChanged(true);
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnEnd(MPPTR) override {
    Unsubscribe(m_pDoc, this);
    Unsubscribe(pgp[hSubscribe], this);
    m_rows.GridOf().EndEdit();
    Release();
    return IM_RTN_NOTHING;
  }

  CLayerRows m_rows;
  IMObject* m_pDoc = nullptr;
};

}  // namespace

IDialog* MakeDlgLayers() {
  auto* d = new (std::nothrow) CDlgLayers();
  if (!d) return nullptr;
  if (!BuildDlg(d, kTpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}
