// Ids and records of the classes the controls talk to that have no public
// header yet: the UI styles and the dialog hosts. They stand here, in a
// namespace of their own, only until their owners' headers carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace peer {

enum : MSGID {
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

// The UI-style manager's painting of one control element.
namespace peer {

enum : MSGID {
  MSG_UISCtlBegin = 15912,
  MSG_UISPaintBack = 15932,
  MSG_UISCtlBorder = 15933,
  MSG_UISCtlOutline = 15934,
  MSG_UISPaintText = 15935,
  MSG_UISPaintImage = 15936,
};

struct MSGS_UISCtlBegin {
  IControl* control;
  int32_t element;
};
static_assert(sizeof(MSGS_UISCtlBegin) == 16 && offsetof(MSGS_UISCtlBegin, element) == 8);

// MSG_UISPaintText (item is the text) and MSG_UISPaintImage (the image).
struct MSGS_UISPaintItem {
  int32_t state;
  const void* item;
  int32_t placement;
};
static_assert(sizeof(MSGS_UISPaintItem) == 24 && offsetof(MSGS_UISPaintItem, item) == 8 &&
              offsetof(MSGS_UISPaintItem, placement) == 16);

}  // namespace peer

// The UI-style manager's further painting messages and the window manager's
// clipboard text, until their owners' headers carry them.
namespace peer {

enum : MSGID {
  MSG_UISGetImage = 15904,
  MSG_UISSetTextColor = 15906,
  MSG_WMgrCopyText = 14878,   // IStr*
  MSG_WMgrPasteText = 14879,  // answers a new IStr* or null
};

}  // namespace peer
