// Messages to an object or a slot of the global pointer table that may be
// empty: an absent receiver answers null, as an ignored message does.
#pragma once

#include <cstdint>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/ObjectModel.h"

// Sends a message to an object that may be absent.
inline void* MsgTo(IMObject* to, MSGID id, MPPTR mp = 0) { return to ? to->Msg(id, mp) : nullptr; }

// Sends a message to a slot's object; an empty slot answers null.
inline void* MsgSlot(uint32_t slot, MSGID id, MPPTR mp = 0) { return MsgTo(pgp[slot], id, mp); }
