// The services object: construction, registration and dispatch to the
// message families, each in the file of its handlers.
#include <new>

#include "services/svc/ServicesImpl.h"
#include "tarnc/GlobalPtrs.h"

CServices* CServices::Make() { return new (std::nothrow) CServices; }

CServices::~CServices() {
  if (pgp[hServices] == this) pgp[hServices] = nullptr;
}

IServices* MakeCServices() {
  CServices* s = CServices::Make();
  if (s) pgp[hServices] = s;
  return s;
}

void* CServices::Msg(MSGDISPATCH) {
  using Family = void* (CServices::*)(MSGID, MPPTR, bool*);
  static constexpr Family kFamilies[] = {&CServices::MsgPaths,   &CServices::MsgText,  &CServices::MsgTokens,
                                         &CServices::MsgWriters, &CServices::MsgDates, &CServices::MsgFiles};
  bool handled = false;
  for (Family family : kFamilies) {
    void* r = (this->*family)(idMsg, mp, &handled);
    if (handled) return r;
  }
  return IM_RTN_IGNORED;
}
