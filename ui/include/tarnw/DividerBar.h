// The divider bar: a thin bar between two controls that the user drags to
// make the control before it larger or smaller. Its notify target may
// refuse each step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  // To the notify target before each step: MSGS_CtlDividerDrag*; 1 allows it.
  MSG_CtlDividerDrag = 0x415A,
};
static_assert(MSG_CtlDividerDrag == 16730);

constexpr uint32_t CTLTYPE_DIVIDERBAR = 0x30024;

// One step of a drag: the distance along the bar's free axis, the other 0.
struct MSGS_CtlDividerDrag {
  int32_t dx;
  int32_t dy;
  int32_t id;
};
static_assert(sizeof(MSGS_CtlDividerDrag) == 12 && offsetof(MSGS_CtlDividerDrag, id) == 8);

// The new bar has one reference and is already a child of the parent.
TARNW_API IControl* MakeDividerBar(IControl* parent, uint32_t id, const CTRLLOC* loc);
