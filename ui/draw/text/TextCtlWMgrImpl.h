// The window manager as the text controls ask it: Shift, the cursor, focus
// and the clipboard. Every call allows for a process without one.
#pragma once

#include "tarnw/WinMgr.h"

namespace textctl {

inline IMObject* WMgr() { return pgp[hWinMgr]; }

inline bool ShiftDown() {
  IMObject* wm = WMgr();
  return wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0));
}

}  // namespace textctl
