/*
 * Keeps the e-mail account for its slot. The first request, whether for the account or for its
 * fields, fetches it from the network service through OnGet; later ones reuse it. The destructor
 * saves and releases it.
 */
#include <new>

#include "shell/MakersImpl.h"
#include "shell/tagvalue/EMAcctMgrImpl.h"
#include "tarnw/TagValue.h"
#include "wirelink/NetMsgs.h"

IMObject* MakeEMAcctMgr() { return new (std::nothrow) CEMAcctMgr(); }

static const shell::WinMgrMaker kEMAcctMgr(hEMAcctMgr, &MakeEMAcctMgr);

CEMAcctMgr::~CEMAcctMgr() {
  if (m_account) {
    if (m_made) m_account->Msg(MSG_NetAcctSave, 0);
    m_account->Release();
  }
  // The slot is cleared only while it still names this object, so a successor stays in place.
  if (pgp[hEMAcctMgr] == this) pgp[hEMAcctMgr] = nullptr;
}

void* CEMAcctMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EMAcctGet:
      return OnGet();
    case MSG_MDMHasProps:
      return RtnInt(1);
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    default:
      return IM_RTN_IGNORED;
  }
}

IMObject* CEMAcctMgr::OnGet() {
  if (m_account) return m_account;
  IMObject* net = pgp[hWireLink];
  // Nothing is remembered on failure, so a later call tries again.
  if (!net) return nullptr;
  m_account = static_cast<IMObject*>(net->Msg(MSG_NetNewMailAcct, 0));
  m_made = m_account != nullptr;
  return m_account;
}

void* CEMAcctMgr::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r) return IM_RTN_NOTHING;
  if (IMObject* account = OnGet()) {
    MSGS_MDMEnumData copy = *r;
    account->Msg(MSG_MDMEnumData, MpPtr(&copy));
  }
  return IM_RTN_NOTHING;
}
