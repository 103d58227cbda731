// Hover help: one tooltip at a time, kept in slot hTooltip.
#pragma once

#include "tarnw/Control.h"
#include "tarnw/Export.h"

// Shows the text at the point (client coordinates of the window) and answers
// the tooltip control, or null when there is no window or text or memory ran
// out. The tooltip answers MSG_CtlHideTooltip by hiding itself.
TARNW_API IControl* MakeTooltip(IControl* window, int32_t x, int32_t y, const char16_t* text);
