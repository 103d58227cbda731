/*
 * Routes a dialog's run, end and host query, and passes every other message to the derived OnMsg.
 */
#include "dialogs/DlgBaseImpl.h"

namespace dlgpeer {

void* CEngDlg::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DlgRun:
      m_pHost = MPARMPTR(IDlgCtl*);
      return m_pHost ? OnRun(m_pHost) : IM_RTN_NOTHING;
    case MSG_DlgEnd:
      // Must come before OnEnd, which may release this object; the walk compares each control's
      // notify target with it.
      HandBackNotify();
      return OnEnd(mp);
    case MSG_DlgGetCtl:
      return m_pHost;
  }
  return OnMsg(idMsg, mp);
}

void* CEngDlg::OnEnd(MPPTR) {
  Release();
  return IM_RTN_NOTHING;
}

void* CEngDlg::OnMsg(MSGDISPATCH) { return IM_RTN_IGNORED; }

void CEngDlg::HandBackNotify() {
  if (!m_pHost) return;
  IDbObject* end = m_pHost->DbSLEnd();
  for (IDbObject* p = m_pHost->DbNext(); p && end && p != end; p = p->DbNext()) {
    IControl* c = AsControl(p);
    if (c && c->CtlGetNotify() == this) c->CtlSetNotify(m_pHost);
  }
}

}  // namespace dlgpeer
