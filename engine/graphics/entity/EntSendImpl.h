// The entity framework's null-safe sends and the modifier keys it reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Cmd.h"
#include "tarne/Tables.h"
#include "tarnw.h"

namespace entpeer {

// Sends to a global slot's object; 0 when the slot is empty.
inline void* ToSlot(uint32_t slot, MSGID id, MPPTR mp = 0) {
  IMObject* o = pgp[slot];
  return o ? o->Msg(id, mp) : nullptr;
}
inline void* ToObj(IMObject* o, MSGID id, MPPTR mp = 0) { return o ? o->Msg(id, mp) : nullptr; }

inline bool ShiftDown() { return AsBool(ToSlot(hWinMgr, MSG_WMgrIsShiftDown)); }

}  // namespace entpeer
