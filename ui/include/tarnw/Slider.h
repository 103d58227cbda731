// Sliders: a groove with a thumb that picks a whole number between 0 and a
// largest value. CSlider ("SLIDER") paints with its own colours, CSlider2
// ("SLIDER2") takes its pen from the UI style; both answer the same ids.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_SliderSetMax = 19201,          // value; redraws; answers the old largest value
  MSG_SliderSetPos = 19202,          // value, kept as given; redraws; answers the old position
  MSG_SliderGetMax = 19203,          // the largest value, truncated
  MSG_SliderGetPos = 19204,          // the position, truncated
  MSG_SliderMoving = 19205,          // to the notify target: MSGS_SliderNotify*
  MSG_SliderReleased = 19206,        // to the notify target: MSGS_SliderNotify*
  MSG_SliderSetThumbColor = 19207,   // colour
  MSG_SliderSetGrooveColor = 19208,  // colour
};

constexpr uint32_t CTLTYPE_SLIDER = 0x30010;

class ISliderCtl;

struct MSGS_SliderNotify {
  int32_t id;
  ISliderCtl* slider;
};
static_assert(sizeof(MSGS_SliderNotify) == 16 && offsetof(MSGS_SliderNotify, slider) == 8);

class ISliderCtl : public IControl {
 public:
  int32_t SliderSetMax(int32_t v) { return AsInt(Msg(MSG_SliderSetMax, MpI32(v))); }
  int32_t SliderSetPos(int32_t v) { return AsInt(Msg(MSG_SliderSetPos, MpI32(v))); }
  int32_t SliderGetMax() { return AsInt(Msg(MSG_SliderGetMax, 0)); }
  int32_t SliderGetPos() { return AsInt(Msg(MSG_SliderGetPos, 0)); }
  void SliderSetThumbColor(uint32_t c) { Msg(MSG_SliderSetThumbColor, MpU32(c)); }
  void SliderSetGrooveColor(uint32_t c) { Msg(MSG_SliderSetGrooveColor, MpU32(c)); }

 private:
  static MPPTR MpI32(int32_t v) { return static_cast<MPPTR>(static_cast<uint32_t>(v)); }
};

// The new slider has one reference and is already a child of the parent;
// its position is 128 and its largest value 255.
TARNW_API ISliderCtl* MakeSlider(IControl* parent, uint32_t id, const CTRLLOC* loc);
TARNW_API ISliderCtl* MakeSlider2(IControl* parent, uint32_t id, const CTRLLOC* loc);
