// The progress bar: how much of a task is done, as the filled part of a bar.
// Its owner sets the range and the position and asks for the redraw.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_ProgSetRange = 20481,        // int32 by value; no redraw
  MSG_ProgSetPos = 20482,          // int32 by value; no redraw
  MSG_ProgSetAutoRefresh = 20483,  // bool: refresh the screen after drawing
};

constexpr uint32_t CTLTYPE_PROGBAR = 0x30019;

class IProgBarCtl : public IControl {
 public:
  void ProgSetRange(int32_t v) { Msg(MSG_ProgSetRange, static_cast<MPPTR>(static_cast<uint32_t>(v))); }
  void ProgSetPos(int32_t v) { Msg(MSG_ProgSetPos, static_cast<MPPTR>(static_cast<uint32_t>(v))); }
  void ProgSetAutoRefresh(bool f) { Msg(MSG_ProgSetAutoRefresh, MpBool(f)); }
};

// The new bar has one reference and is already a child of the parent.
TARNW_API IProgBarCtl* MakeProgBar(IControl* parent, uint32_t id, const CTRLLOC* loc, uint32_t range,
                                   uint32_t position);
// The width of the done part of a bar `width` pixels wide.
TARNW_API int32_t ProgDoneWidth(int32_t position, int32_t range, int32_t width) noexcept;
