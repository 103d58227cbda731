// What the engine's dialogs share: a plain object that owns no window, is
// its host's owner and answers the host's run and end. Controls told to
// notify the dialog notify the host again once the dialog ends, since the
// host may outlive the dialog by a message or two.
#pragma once

#include <new>

#include "dialogs/DlgHelpersImpl.h"

namespace dlgpeer {

class CEngDlg : public IDialog {
 public:
  void* Msg(MSGDISPATCH) final;

 protected:
  CEngDlg() = default;
  // Called with m_pHost set.
  virtual void* OnRun(IDlgCtl* host) = 0;
  // Releases the dialog unless overridden.
  virtual void* OnEnd(MPPTR v);
  virtual void* OnMsg(MSGDISPATCH);
  // Asks the host to end after the current message.
  void EndSoon() {
    if (m_pHost) m_pHost->CtlReqDlgEnd();
  }
  IControl* Child(uint32_t id) { return dlgpeer::Child(m_pHost, id); }

  IDlgCtl* m_pHost = nullptr;

 private:
  void HandBackNotify();
};

// Makes a dialog and builds its template; null when either fails.
template <typename T, typename... A>
IDialog* MakeEngDlg(uint32_t tpl, A... args) {
  auto* d = new (std::nothrow) T(args...);
  if (!d) return nullptr;
  if (!BuildDlg(d, tpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}

}  // namespace dlgpeer
