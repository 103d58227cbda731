// The layers dialog: the layer manager of the active document, kept in step
// with changes made elsewhere through the document's subscription list.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "dialogs/LayerRowsImpl.h"
#include "tarnc/MsgSend.h"

using namespace dlgpeer;

namespace {

// Connects the layer rows to a document, a host and the event lists. OnRun takes the active
// document, subscribes, and fills the grid through m_rows; after that OnMsg offers each message to
// m_rows before looking at it itself. OnEnd undoes the subscriptions and gives up the dialog's
// reference. m_pDoc is null once the document has announced its closing.
constexpr uint32_t kLayersTpl = 115;
constexpr uint32_t kLayersTitle = 465;
constexpr uint32_t kLayersGridId = 801;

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
    const std::u16string title = Format1(RscText(kLayersTitle), DocPath(m_pDoc));
    host->DlgSetTitle(title.c_str());
    MsgTo(m_pDoc, MSG_LayerScanUsed);
    for (uint32_t id : {kLyrBtnHideAll, kLyrBtnShowAll, kLyrBtnLockAll, kLyrBtnUnlockAll, kLyrBtnPurge})
      if (IControl* b = Child(id)) b->CtlSetNotify(this);
    IControl* grid = Child(kLayersGridId);
    if (grid) {
      grid->CtlSetNotify(this);
      grid->CtlSetBkColor(host->CtlGetBkColor());
    }
    // The current layer's id is handed over before Build, so that it is already set when the rows
    // are made.
    m_rows.SetCur(AsU32(MsgTo(static_cast<IMObject*>(MsgTo(m_pDoc, MSG_LayerGetCur)), MSG_DbId)));
    m_rows.Build(grid);
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    // When Route returns true its answer is final and the switch below is not reached.
    if (void* rtn = nullptr; m_rows.Route(idMsg, mp, &rtn)) return rtn;
    switch (idMsg) {
      case MSG_SubNotice:
        m_rows.OnNotice(MPARMPTR(const MSGS_SubNotice*));
        if (m_pHost) m_pHost->CtlChanged(true);
        return IM_RTN_NOTHING;
      case MSG_EvtDocClosing:
        // The drawing is being destroyed: its subscription list goes with
        // it, and nothing here asks it anything from now on.
        if (m_pDoc && MPARMPTR(IMObject*) == m_pDoc) {
          // Cleared before EndSoon, so that OnEnd does not send its unsubscribe to a document that
          // is gone.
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

  // Release comes last because it may destroy this object; no member may be touched after it.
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

// The new object's reference passes to the running dialog, which gives it up in OnEnd. If the
// build fails it is released here instead.
IDialog* MakeDlgLayers() {
  auto* d = new (std::nothrow) CDlgLayers();
  if (!d) return nullptr;
  if (!BuildDlg(d, kLayersTpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}
