// The drawing tools dialog: the current document's alignment switches, its
// tracking mode and the settings of its current grid. The dialog ends with
// its document.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "dialogs/DwgToolsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/DocMgr.h"

using namespace dlgpeer;

namespace {

// Hosts a CDwgTools for one document and ties the dialog's life to that document. Messages go to
// the tools first, and only those they ignore are handled here. The dialog subscribes to closing
// documents when it runs and unsubscribes when it ends.
constexpr uint32_t kDwgToolsTpl = 113;
constexpr uint32_t kTxtTitle = 452;
constexpr uint32_t kDwgToolsGridId = 721;

class CDlgDwgTools final : public CEngDlg {
 public:
  CDlgDwgTools(IMObject* doc, IMObject* grid) : m_tools(doc, grid) {}

 private:
  void* OnRun(IDlgCtl* host) override {
    SubscribeSys(this, {MSG_EvtDocClosing});
    const std::u16string title = Format1(RscText(kTxtTitle), DocPath(m_tools.Doc()));
    host->DlgSetTitle(title.c_str());
    m_tools.Wire(host, this, kDwgToolsGridId, 0);
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    if (void* r = m_tools.OnMsg(idMsg, mp, this); r != IM_RTN_IGNORED) return r;
    switch (idMsg) {
      case MSG_EvtDocClosing:
        // The notice comes for any document, so others are passed over.
        if (MPARMPTR(IMObject*) != m_tools.Doc()) return IM_RTN_NOTHING;
        // The tools drop the document before the dialog is ended, so that the end does not reach
        // it through them.
        m_tools.ForgetDoc();
        if (m_pHost) m_pHost->DlgEnd(0);
        return IM_RTN_NOTHING;
      case MSG_CtlDraw:
        if (m_pHost) m_pHost->CtlChanged(true);
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnEnd(MPPTR) override {
    m_tools.GridOf().EndEdit();
    // Has to precede Release, or the subscription could outlive the object.
    Unsubscribe(pgp[hSubscribe], this);
    Release();
    return IM_RTN_NOTHING;
  }

  CDwgTools m_tools;
};

}  // namespace

// Needs a current document; without one there is no dialog.
IDialog* MakeDlgDwgTools() {
  auto* doc = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurDoc));
  if (!doc) return nullptr;
  return MakeEngDlg<CDlgDwgTools>(kDwgToolsTpl, doc, static_cast<IMObject*>(MsgTo(doc, MSG_GridGetCur)));
}
