// The session settings as the commands read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne.h"

namespace cmdpeer {

// The session settings record, or null without a session manager.
inline const SESSSETTINGS* Settings() {
  IMObject* s = pgp[hSessionMgr];
  return s ? static_cast<const SESSSETTINGS*>(s->Msg(MSG_SessGetSettings, 0)) : nullptr;
}

}  // namespace cmdpeer
