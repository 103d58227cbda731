// The modifier keys the entity framework reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"
#include "tarne/Tables.h"
#include "tarnw.h"

namespace entpeer {

inline bool ShiftDown() { return AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown)); }

}  // namespace entpeer
