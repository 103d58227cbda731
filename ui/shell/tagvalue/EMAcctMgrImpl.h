// The e-mail account holder (slot hEMAcctMgr). Invariants:
// - It holds at most one account, with one reference.
// - The account is saved at the end only when the holder fetched it.
#pragma once

#include "tarnc.h"
#include "tarnc/Metadata.h"

class CEMAcctMgr : public IMObject {
 public:
  ~CEMAcctMgr() override;
  void* Msg(MSGDISPATCH) override;

 private:
  IMObject* OnGet();
  void* OnEnumData(const MSGS_MDMEnumData* r);

  IMObject* m_account = nullptr;
  bool m_made = false;
};
