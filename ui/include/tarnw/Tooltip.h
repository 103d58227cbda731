// Hover help: a small window with a text near a control that goes away
// after the session's display time or when asked. One tooltip is shown at a
// time; the newest sits in slot hTooltip.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  // To the tooltip: it ignores MSG_CtlHideTooltip until its display time is over.
  MSG_CtlKeepTooltip = 0x411A,
};
static_assert(MSG_CtlKeepTooltip == 16666 && MSG_CtlHideTooltip == 16665);

constexpr uint32_t CTLTYPE_TOOLTIP = 0x30022;
// Every tooltip's display time runs on this timer, so a new tooltip's
// timer replaces the previous one's.
constexpr uint32_t TOOLTIP_TIMER = 2;
constexpr int32_t TOOLTIP_SHOW_MS = 2500;  // when the session gives none
// A text wider than this wraps.
constexpr int32_t TOOLTIP_WRAP_WIDTH = 300;

// Shows the text near (x, y) of the control's window, in the control's
// window coordinates, and answers the tooltip; null without control or
// text, or when memory runs out. The tooltip's window and slot hTooltip hold
// it; MSG_CtlHideTooltip closes the window and empties the slot.
TARNW_API IControl* MakeTooltip(IControl* control, int32_t x, int32_t y, const char16_t* text);
