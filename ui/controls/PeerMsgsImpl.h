// Ids and records of the classes the controls talk to: the framework window,
// the window manager, the UI styles and the dialog hosts. Each belongs to its owner's public header; they
// stand here, in a namespace of their own, only until those headers carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Draw.h"

namespace peer {

enum : MSGID {
  // The framework window.
  MSG_WinClose = 0x901,
  MSG_WinMove = 0x902,
  MSG_WinSetDim = 0x906,
  MSG_WinIsClosed = 0x923,
  MSG_WinGetOrigin = 0x924,
  MSG_WinRefresh = 0x935,

  // The window manager.
  MSG_WMgrSetNoFrameHit = 14875,
  MSG_WMgrForgetTarget = 14918,
  MSG_WMgrSetCursor = 15070,
  MSG_WMgrGetCaptureCtl = 15075,
  MSG_WMgrCaptureCtl = 15076,
  MSG_WMgrToScreen = 15077,
  MSG_WMgrSetDefaultFont = 15081,

  // The UI-style manager.
  MSG_UIStyleDrawBack = 15882,
  MSG_UIStyleDrawFrame = 15883,
  MSG_UIStyleAdjustRect = 15887,
  MSG_UIStyleDrawChildren = 15888,
  MSG_UIStyleGetAttr = 15903,

  // Dialog hosts.
  MSG_DlgEnd = 17154,
  MSG_DlgRelayout = 0x430F,
};

// The cursor of the window manager's table that controls show by default.
constexpr uintptr_t CURSOR_NORMAL = 13;

struct MSGS_WMgrToScreen {
  IControl* control;
  int32_t* point;  // int32[2], converted in place
};
static_assert(sizeof(MSGS_WMgrToScreen) == 16 && offsetof(MSGS_WMgrToScreen, point) == 8);

struct MSGS_UIStyleAdjustRect {
  IControl* control;
  RECT* rect;     // in and out
  RECT* offered;  // as it was when the placement began
};
static_assert(sizeof(MSGS_UIStyleAdjustRect) == 24 && offsetof(MSGS_UIStyleAdjustRect, offered) == 16);

struct MSGS_UIStyleGetAttr {
  int32_t element, state, attribute;
};
static_assert(sizeof(MSGS_UIStyleGetAttr) == 12);

// MSG_UIStyleDrawBack and MSG_UIStyleDrawFrame.
struct MSGS_UIStylePart {
  IControl* control;
  RECT* rect;
  int32_t part;
};
static_assert(sizeof(MSGS_UIStylePart) == 24 && offsetof(MSGS_UIStylePart, part) == 16);

struct MSGS_UIStyleDrawChildren {
  IControl* control;
  RECT* rect;
};
static_assert(sizeof(MSGS_UIStyleDrawChildren) == 16);

}  // namespace peer
