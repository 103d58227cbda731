// The window drag of DoWinDrag keeps, for the one drag that may run at a
// time, the control that held the mouse capture before it. A control that
// goes away while it is remembered is forgotten, so that the release never
// hands the window manager a control that no longer exists.
#pragma once

#include "tarnc.h"

void ForgetDragHolder(IMObject* gone);
