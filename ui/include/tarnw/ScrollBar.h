// The scroll bar: a position between 0 and a range, moved by two arrows that
// repeat while held, by pages in the track and by dragging the thumb. Its
// look and the geometry of its parts are the UI style's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_ScrollSetRange = 18945,       // double*; redraws
  MSG_ScrollSetPos = 18946,         // double*; redraws
  MSG_ScrollSetPage = 18947,        // double*; no redraw
  MSG_ScrollSetRangeQuiet = 18948,  // double*; no redraw
  MSG_ScrollGetPos = 18949,         // double* out
  MSG_ScrollGetPage = 18950,        // double* out
  MSG_ScrollChanged = 18951,        // to the notify target: MSGS_ScrollChanged*
};

// What controls give the time manager as their timer message.
constexpr MSGID MSG_TimerTick = MSG_TimeFired;

constexpr uint32_t CTLTYPE_SCROLLBAR = 0x30011;
// Every scroll bar repeats through this timer id, so one repeat runs at a time.
constexpr uint32_t SCROLL_REPEAT_TIMER = 1;
constexpr uint32_t SCROLL_REPEAT_FIRST_MS = 250;
constexpr uint32_t SCROLL_REPEAT_NEXT_MS = 16;

class IScrollBarCtl;

struct MSGS_ScrollChanged {
  int32_t id;
  IScrollBarCtl* bar;
};
static_assert(sizeof(MSGS_ScrollChanged) == 16 && offsetof(MSGS_ScrollChanged, bar) == 8);

class IScrollBarCtl : public IControl {
 public:
  void ScrollSetRange(double v) { Msg(MSG_ScrollSetRange, MpPtr(&v)); }
  void ScrollSetPos(double v) { Msg(MSG_ScrollSetPos, MpPtr(&v)); }
  void ScrollSetPage(double v) { Msg(MSG_ScrollSetPage, MpPtr(&v)); }
  void ScrollSetRangeQuiet(double v) { Msg(MSG_ScrollSetRangeQuiet, MpPtr(&v)); }
  double ScrollGetPos() {
    double v = 0;
    Msg(MSG_ScrollGetPos, MpPtr(&v));
    return v;
  }
  double ScrollGetPage() {
    double v = 0;
    Msg(MSG_ScrollGetPage, MpPtr(&v));
    return v;
  }
};

// The new bar has one reference and is already a child of the parent.
TARNW_API IScrollBarCtl* MakeScrollBar(IControl* parent, uint32_t id, const CTRLLOC* loc);
