// The UI-style manager (slot hUIStyleMgr): the drawing parameters of the
// framework's own controls, kept by style name; one style is current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_UIStyleGetName = MSGC_UIS | 0x01,
  MSG_UIStyleFileName = MSGC_UIS | 0x02,
  MSG_UIStyleAdd = MSGC_UIS | 0x03,
  MSG_UIStyleFileName2 = MSGC_UIS | 0x04,  // the same as MSG_UIStyleFileName
  MSG_UIStyleRedrawAll = MSGC_UIS | 0x05,
  MSG_UIStyleFillList = MSGC_UIS | 0x06,
  MSG_UIStyleSelect = MSGC_UIS | 0x07,
  MSG_UIStyleDrawChildren = MSGC_UIS | 0x10,
  MSG_UIStyleGetAttr = MSGC_UIS | 0x1F,
  MSG_UIStyleScrollBar = MSGC_UIS | 0x54,  // MSGS_UIStyleScrollBar*
  MSG_UIStyleScrollHit = MSGC_UIS | 0x55,  // MSGS_UIStyleScrollHit*: the part hit
};
static_assert(MSG_UIStyleSelect == 15879 && MSG_UIStyleGetAttr == 15903);

// Elements 0..10 have five states each; 11..16 are the special parts.
constexpr int32_t UIS_ELEMENTS = 11;
constexpr int32_t UIS_STATES = 5;
constexpr int32_t UIS_FIRST_SPECIAL = 11;
constexpr int32_t UIS_SPECIALS = 6;

// The drawing parameters of one element in one state.
struct UISTYLEPART {
  int32_t background;  // kind
  int32_t border;      // kind
  int32_t overlay;     // kind
  int32_t frameStyle;
  int32_t reserved;
  uint32_t textColour;    // attribute 0
  uint32_t lineColour;    // attribute 1
  uint32_t borderColour;  // attribute 2
  int32_t gradient;
  uint32_t colour1;   // attribute 3
  uint32_t colour2;   // attribute 4
  int32_t insets[4];  // left, top, right, bottom
  uint32_t flags;
};
static_assert(sizeof(UISTYLEPART) == 64 && offsetof(UISTYLEPART, textColour) == 20 &&
              offsetof(UISTYLEPART, colour1) == 36 && offsetof(UISTYLEPART, insets) == 44 &&
              offsetof(UISTYLEPART, flags) == 60);

struct UISTYLESPECIAL {
  UISTYLEPART part;
  uint32_t extra[2];
};
static_assert(sizeof(UISTYLESPECIAL) == 72);

// One style: the special parts 11 to 16, then elements 0 to 10 by state. A
// record given to MSG_UIStyleAdd is allocated with MSG_SysAlloc and belongs
// to the manager from then on.
struct UISTYLEREC {
  UISTYLESPECIAL special[UIS_SPECIALS];
  UISTYLEPART element[UIS_ELEMENTS][UIS_STATES];
};
static_assert(sizeof(UISTYLEREC) == 6 * 72 + 55 * 64 && offsetof(UISTYLEREC, element) == 432);

struct MSGS_UIStyleAdd {
  const char16_t* name;
  UISTYLEREC* style;
};
static_assert(sizeof(MSGS_UIStyleAdd) == 16 && offsetof(MSGS_UIStyleAdd, style) == 8);

struct MSGS_UIStyleGetAttr {
  int32_t element, state, attribute;
};
static_assert(sizeof(MSGS_UIStyleGetAttr) == 12);

struct MSGS_UIStyleDrawChildren {
  IMObject* control;
  RECT* rect;
};
static_assert(sizeof(MSGS_UIStyleDrawChildren) == 16);

// Scroll bars: the bar's pressed state (0 idle, 1 hover, 2 pressed), the part
// under the mouse and the position as a fraction of the range.
struct MSGS_UIStyleScrollBar {
  IMObject* control;
  int32_t state;
  int32_t mode;
  double position;
};
static_assert(sizeof(MSGS_UIStyleScrollBar) == 24 && offsetof(MSGS_UIStyleScrollBar, mode) == 12 &&
              offsetof(MSGS_UIStyleScrollBar, position) == 16);

// Parts of a scroll bar answered by MSG_UIStyleScrollHit.
enum : int32_t {
  UIS_SCROLL_NONE = 0,
  UIS_SCROLL_BACK = 1,     // the first arrow
  UIS_SCROLL_FORWARD = 2,  // the second arrow
  UIS_SCROLL_THUMB = 3,
  UIS_SCROLL_PAGEBACK = 4,
  UIS_SCROLL_PAGEFORWARD = 5,
  UIS_SCROLL_OUTSIDE = 99,
};

struct MOUSEPKT;
// While dragging, the position follows the mouse and the answer is the thumb.
struct MSGS_UIStyleScrollHit {
  IMObject* control;
  MOUSEPKT* packet;
  double* position;
  double range;
  uint8_t dragging;
};
static_assert(sizeof(MSGS_UIStyleScrollHit) == 40 && offsetof(MSGS_UIStyleScrollHit, position) == 16 &&
              offsetof(MSGS_UIStyleScrollHit, range) == 24 &&
              offsetof(MSGS_UIStyleScrollHit, dragging) == 32);

// An attribute of the current style (0 without a style manager).
inline uint32_t UIStyleGetAttr(int32_t element, int32_t state, int32_t attribute) {
  IMObject* m = pgp[hUIStyleMgr];
  if (!m) return 0;
  MSGS_UIStyleGetAttr r{element, state, attribute};
  return AsU32(m->Msg(MSG_UIStyleGetAttr, MpPtr(&r)));
}

// Makes the UI-style manager and registers it in slot hUIStyleMgr.
TARNW_API IMObject* MakeUIStyleMgr();
