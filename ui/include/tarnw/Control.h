// What every control shares: the control interface, its message ids, the
// location record that places it in its parent, the mouse packet and the key
// codes that input routing delivers to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_CtlRelayout = 0x4100,
  MSG_CtlResize = 0x4101,  // int32[4] offered rectangle
  MSG_CtlLocate = 0x4102,
  MSG_CtlFindXY = 0x4103,  // int32[2] {x, y}; the deepest shown control there, or null
  MSG_CtlMouse = 0x4104,   // MOUSEPKT*
  MSG_CtlKey = 0x4105,     // key code by value; true when used
  MSG_CtlDraw = 0x4106,
  MSG_CtlShow = 0x4107,
  MSG_CtlSetLoc = 0x4108,
  MSG_CtlGetRect = 0x4109,
  MSG_CtlGetScreenRect = 0x410A,
  MSG_CtlRefresh = 0x410B,
  MSG_CtlHighlight = 0x410C,
  MSG_CtlUnhighlight = 0x410D,
  MSG_CtlSetNotify = 0x410E,
  MSG_CtlGetNotify = 0x410F,
  MSG_CtlEndPopup = 0x4110,  // also: the hover control lost the hover
  MSG_CtlPopupCancel = 0x4111,
  MSG_CtlMenuOpened = 0x4112,
  MSG_CtlSetContext = 0x4113,
  MSG_CtlPushClip = 0x4116,
  MSG_CtlPopClip = 0x4117,
  MSG_CtlTooltip = 0x4118,  // MSGS_CtlTooltip*
  MSG_CtlHideTooltip = 0x4119,
  MSG_CtlGetLoc = 0x411B,
  MSG_CtlAskClosing = 0x411C,
  MSG_CtlDetach = 0x411D,
  MSG_CtlAttach = 0x411E,
  MSG_CtlSetEndDlg = 0x411F,
  MSG_CtlSetDefault = 0x4120,
  MSG_CtlSetDelNotify = 0x4121,
  MSG_CtlDeleted = 0x4122,
  MSG_CtlGetWindow = 0x4128,
  MSG_CtlGetDraw = 0x4129,
  MSG_CtlSetDraw = 0x412A,
  MSG_CtlGetFrameStyle = 0x412B,
  MSG_CtlSetFrameStyle = 0x412C,
  MSG_CtlUpdate = 0x412D,
  MSG_CtlSetTooltip = 0x412F,
  MSG_CtlSetDoc = 0x4132,
  MSG_CtlGetDoc = 0x4133,
  MSG_CtlSetClosing = 0x4134,
  MSG_CtlIsHighlighted = 0x4135,
  MSG_CtlParentChanged = 0x4136,
  MSG_CtlSetColor = 0x413C,
  MSG_CtlGetBkColor = 0x413D,
  MSG_CtlSetBkColor = 0x413E,
  MSG_CtlResetLayout = 0x4144,
  MSG_CtlLastDocClosed = 0x4146,
  MSG_CtlChanged = 0x4147,
  MSG_CtlCanDraw = 0x4148,
  MSG_CtlIsDrawable = 0x4149,
  MSG_CtlGetInnerRect = 0x414A,
  MSG_CtlGetFrameRect = 0x414B,
  MSG_CtlReframe = 0x414C,
  MSG_CtlSetStyled = 0x414E,
  MSG_CtlReqDlgEnd = 0x4155,
  MSG_CtlReqDlgTab = 0x4156,
};

// Object types (MSG_DbOType) of the controls the shell looks for.
enum CTLTYPE : uint32_t {
  CTLTYPE_WINDOW = 0x30001,
  CTLTYPE_CONTAINER = 0x30003,
  CTLTYPE_POPUP = 0x30014,
  CTLTYPE_CANVAS = 0x3001A,
  CTLTYPE_DIALOG = 0x3001D,
  CTLTYPE_PSPAGE = 0x30024,
};

class IControl : public IDbObject {
 public:
  IControl* CtlGetWindow() { return static_cast<IControl*>(Msg(MSG_CtlGetWindow, 0)); }
  IControl* CtlFindXY(int32_t x, int32_t y) {
    int32_t pt[2] = {x, y};
    return static_cast<IControl*>(Msg(MSG_CtlFindXY, MpPtr(pt)));
  }
  int32_t* CtlGetRect() { return static_cast<int32_t*>(Msg(MSG_CtlGetRect, 0)); }
};

// The kinds of a mouse packet.
enum MOUSEKIND : int32_t {
  MOUSE_LDOWN = 2,
  MOUSE_LUP = 3,
  MOUSE_RDOWN = 4,
  MOUSE_RUP = 5,
  MOUSE_MOVE = 6,
  MOUSE_LDRAG = 7,
  MOUSE_RDRAG = 8,
  MOUSE_LEAVE = 9,
  MOUSE_MDOWN = 10,
  MOUSE_MUP = 11,
  MOUSE_MDRAG = 12,
  MOUSE_WHEEL = 13,
  MOUSE_LDBLCLK = 14,
  MOUSE_RDBLCLK = 15,
};

// A mouse event. x and y are client coordinates of the control named by
// window; target is the receiver, set by the routing.
struct MOUSEPKT {
  int32_t kind;
  int32_t x;
  int32_t y;
  int32_t extra;  // the signed wheel delta of kind 13, else 0
  IControl* target;
  IControl* window;
  uint32_t time;  // milliseconds, the time of the event that made the packet
  int32_t screenX;
  int32_t screenY;
};
static_assert(sizeof(MOUSEPKT) == 48 && offsetof(MOUSEPKT, target) == 16 && offsetof(MOUSEPKT, window) == 24 &&
              offsetof(MOUSEPKT, time) == 32 && offsetof(MOUSEPKT, screenX) == 36 &&
              offsetof(MOUSEPKT, screenY) == 40);

// The hover record of MSG_CtlTooltip: the point is in the window's client area.
struct MSGS_CtlTooltip {
  IControl* target;
  int32_t x;
  int32_t y;
};
static_assert(sizeof(MSGS_CtlTooltip) == 16 && offsetof(MSGS_CtlTooltip, x) == 8);

// Key codes of MSG_CtlKey besides the UTF-16 characters and control
// characters (Backspace 8, Tab 9, Enter 13, Esc 27).
enum KEYCODE : uint32_t {
  KEY_BACK = 8,
  KEY_TAB = 9,
  KEY_ENTER = 13,
  KEY_ESC = 27,
  KEY_DELETE = 0x7F,
  KEY_UP = 0xF001,
  KEY_DOWN = 0xF002,
  KEY_LEFT = 0xF003,
  KEY_RIGHT = 0xF004,
  KEY_HOME = 0xF005,
  KEY_END = 0xF006,
  KEY_PAGEUP = 0xF007,
  KEY_PAGEDOWN = 0xF008,
  KEY_INSERT = 0xF009,
  KEY_PRINT = 0xF00A,
  KEY_HELP = 0xF00C,
  KEY_F1 = 0xF101,  // up to KEY_F16
  KEY_F16 = 0xF110,
};
