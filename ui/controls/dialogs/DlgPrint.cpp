// The print dialog: one at a time, bound to the print manager, which fills
// and reads the printer controls; the dialog tells its owner whether to
// print.
#include <new>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Button.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Edit.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/TreeList.h"

namespace {

enum : int32_t { kPrint = 898, kCancel = 899 };

class CDlgPrint;
IDialog* g_current = nullptr;

class CDlgPrint final : public CDlgStd {
 public:
  CDlgPrint(IMObject* owner, IMObject* doc) : CDlgStd(&g_current), m_pOwner(owner), m_pDoc(doc) {}

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlDraw:
        return ToHost(idMsg, mp);
      case MSG_DlgPrintRefresh:
        return OnRefresh();
      case MSG_DlgPrintSetDoc:
        m_pDoc = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_TreeSelected:
        ToManager(idMsg, mp);
        OnRefresh();
        return m_pHost ? m_pHost->Msg(MSG_CtlDraw, 0) : nullptr;
      case MSG_EditCommit:
        ToManager(idMsg, mp);
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
    }
    return IM_RTN_IGNORED;
  }

  static void ToManager(MSGID id, MPPTR mp) {
    if (IMObject* mgr = pgp[hPrintMgrM]) mgr->Msg(id, mp);
  }

  void* OnRun(IDlgCtl*) override { return OnRefresh(); }

  void* OnRefresh() {
    if (!m_pHost) return IM_RTN_NOTHING;
    const auto* path = m_pDoc ? static_cast<const char16_t*>(m_pDoc->Msg(MSG_DocFileGetPath, 0)) : nullptr;
    m_pHost->DlgSetSubtitle(path ? path : u"");
    ToManager(MSG_PrnBindDialog, MpPtr(m_pHost));
    return IM_RTN_NOTHING;
  }

  void* OnButton(const MSGS_BtnNotify* r) {
    if (!r) return IM_RTN_NOTHING;
    if (r->state == 0 && (r->id == kPrint || r->id == kCancel)) {
      // "Print" and "Cancel" end the dialog themselves (ENDDLG).
      if (m_pOwner)
        m_pOwner->Msg(r->id == kPrint ? MSGID{MSG_PrnPrintText} : MSGID{MSG_PrnDlgCancel}, MpPtr(m_pDoc));
      return IM_RTN_NOTHING;
    }
    ToManager(MSG_BtnNotify, MpPtr(r));
    ToManager(MSG_PrnBindDialog, MpPtr(m_pHost));
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    // The manager must not keep the controls of a closing host.
    if (m_pHost) ToManager(MSG_PrnReset, 0);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pOwner;
  IMObject* m_pDoc;
};

}  // namespace

IDialog* MakeDlgPrint2(IMObject* owner, IMObject* document) {
  if (IDialog* cur = g_current) {
    cur->Msg(MSG_DlgPrintSetDoc, MpPtr(document));
    cur->Msg(MSG_DlgPrintRefresh, 0);
    cur->Msg(MSG_CtlDraw, 0);
    return cur;
  }
  // A print dialog without its window would be "the current one" for ever.
  return DlgMakeStd<CDlgPrint>(DLGTPL_PRINT, owner, document);
}
