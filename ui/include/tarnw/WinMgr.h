// The window manager (slot hWinMgr): the hub between the platform's windows
// and the framework's objects. Every mouse packet and every key passes
// through it; it stacks and activates the top-level windows, keeps the
// cursors, the hot keys, the modal stack and the close list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"

enum : MSGID {
  MSG_WMgrLoadPackResources = 14854,
  MSG_WMgrRightButtonEnter = 14859,  // answered by the command manager
  MSG_WMgrGetFrameSizes = 14866,
  MSG_WMgrDrawFrame = 14867,
  MSG_WMgrFirstPaint = 14874,
  MSG_WMgrSetNoFrameHit = 14875,
  MSG_WMgrGetCaptionX = 14876,
  MSG_WMgrSwallowMouse = 14877,
  MSG_WMgrIsEscPending = 14891,
  MSG_WMgrIsShiftDown = 14898,
  MSG_WMgrIsCtrlDown = 14899,
  MSG_WMgrIsAltDown = 14900,
  MSG_WMgrIsKeyDown = 14901,
  MSG_WMgrSetActiveWin = 14902,
  MSG_WMgrSetFocusWin = 14903,
  MSG_WMgrAppActivate = 14904,
  MSG_WMgrGetCursorPos = 14905,
  MSG_WMgrSetCursorPos = 14906,
  MSG_WMgrGetPressedWin = 14907,
  MSG_WMgrGetMainWindow = 14908,
  MSG_WMgrSetAppName = 14909,
  MSG_WMgrGetAppName = 14910,
  MSG_WMgrSetBusy = 14911,
  MSG_WMgrAddHotKey = 14912,
  MSG_WMgrClearHotKeys = 14913,
  MSG_WMgrHotKey = 14914,
  MSG_WMgrScreenCapture = 14915,
  MSG_WMgrPushModal = 14916,
  MSG_WMgrIsAppActive = 14917,
  MSG_WMgrForgetTarget = 14918,
  MSG_WMgrCloseOwned = 14928,
  MSG_WMgrCloseListAdd = 14929,
  MSG_WMgrCloseListRemove = 14930,
  MSG_WMgrCloseListAddWin = 14931,
  MSG_WMgrCloseListRemoveWin = 14932,
  MSG_WMgrLockRollover = 14933,
  MSG_WMgrGetTopWindow = 14934,
  MSG_WMgrSetCapture = 14938,
  MSG_WMgrGetCanvasHwnd = 14939,
  MSG_WMgrSetHoverCtl = 15049,
  MSG_WMgrEndTooltip = 15050,
  MSG_WMgrGetHoverCtl = 15051,
  MSG_WMgrRaiseWindow = 15053,
  MSG_WMgrRolloverCandidate = 15054,
  MSG_WMgrWindowGone = 15056,
  MSG_WMgrDrawCaptionButtons = 15057,
  MSG_WMgrCaptionMouse = 15058,
  MSG_WMgrRefreshAll = 15059,
  MSG_WMgrContextMenu = 15060,
  MSG_WMgrPopupMenuRC = 15061,
  MSG_WMgrMouse = 15062,
  MSG_WMgrGetMousePkt = 15063,
  MSG_WMgrGetLastMousePos = 15064,
  MSG_WMgrSendMouse = 15065,
  MSG_WMgrSuspendMouse = 15066,
  MSG_WMgrIsMouseSuspended = 15067,
  MSG_WMgrWindowMoving = 15068,
  MSG_WMgrEnableTooltips = 15069,
  MSG_WMgrSetCursor = 15070,
  MSG_WMgrGetFocusCtl = 15071,
  MSG_WMgrSetFocusCtl = 15072,
  MSG_WMgrLockFocus = 15073,
  MSG_WMgrUnlockFocus = 15074,
  MSG_WMgrGetCaptureCtl = 15075,
  MSG_WMgrCaptureCtl = 15076,
  MSG_WMgrToScreen = 15077,
  MSG_WMgrToClient = 15078,
  MSG_WMgrFitToMonitor = 15079,
  MSG_WMgrGetMonitors = 15080,
  MSG_WMgrSetDefaultFont = 15081,
  MSG_WMgrCaptionHover = 15082,
  MSG_WMgrCaptionHitTest = 15083,
  MSG_WMgrRolloverTimer = 15084,
  MSG_WMgrGetScreenInfo = 15085,
  MSG_WMgrSetCursorInCtl = 15086,
  MSG_WMgrActivate = 15098,
  MSG_WMgrFocusWindow = 15099,
  MSG_CtlLastDocClosed = 0x4146,  // passed on to the focus object
};

// Key codes of MSG_CtlKey besides the UTF-16 characters and control
// characters (Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+letter 1 to 26).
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

// The cursor table's indexes. The frame edges add up: top 1, right 2,
// bottom 4, left 8.
enum WMCURSOR : int32_t {
  WMCSR_NONE = 0,
  WMCSR_WAIT = 7,
  WMCSR_HAND = 10,
  WMCSR_NO = 11,
  WMCSR_ARROW = 13,
  WMCSR_IBEAM = 14,
  WMCSR_MOVE = 15,
  WMCSR_HELP = 16,
  WMCSR_FILE = 17,  // the pack's cursor file, or the arrow
  WMCSR_COUNT = 18,
  WMCSR_ARROW_ALIAS = 31,  // shows the arrow, remembered as 31
};

// Reasons of MSG_WMgrRaiseWindow.
enum : int32_t {
  RAISE_NONE = 7,
  RAISE_ACTIVATE = 8,
  RAISE_CAPTION_DRAG = 10,
  RAISE_MAXIMIZE = 11,
  RAISE_RESTORE = 12,
  RAISE_ROLLOVER = 13,
};

// Hot-key modifiers.
enum : int32_t {
  HKMOD_ALT = 1,
  HKMOD_CONTROL = 2,
  HKMOD_SHIFT = 4,
};

class IWindow;

// MSG_WMgrAddHotKey. The key is a framework key code or a character.
struct MSGS_WMgrHotKey {
  uint16_t key;
  uint8_t shift;
  uint8_t ctrl;
  uint8_t alt;
  IMObject* target;
  MSGID msg;
};
static_assert(sizeof(MSGS_WMgrHotKey) == 24 && offsetof(MSGS_WMgrHotKey, alt) == 4 &&
              offsetof(MSGS_WMgrHotKey, target) == 8 && offsetof(MSGS_WMgrHotKey, msg) == 16);

// One registered hot key; id = modifiers * 65536 + virtual key.
struct HOTKEYENTRY {
  IMObject* target;
  int32_t id;
  int32_t msg;
  int32_t key;
  int32_t modifiers;
};
static_assert(sizeof(HOTKEYENTRY) == 24 && offsetof(HOTKEYENTRY, id) == 8 &&
              offsetof(HOTKEYENTRY, modifiers) == 20);

// The close-list messages: {owner, item} or {owner, control}.
struct MSGS_WMgrPair {
  IMObject* owner;
  IMObject* item;
};
static_assert(sizeof(MSGS_WMgrPair) == 16 && offsetof(MSGS_WMgrPair, item) == 8);

// MSG_WMgrRaiseWindow {window, reason} and MSG_WMgrRolloverCandidate {window, kind}.
struct MSGS_WMgrWinInt {
  IWindow* window;
  int32_t value;
};
static_assert(sizeof(MSGS_WMgrWinInt) == 16 && offsetof(MSGS_WMgrWinInt, value) == 8);

// MSG_WMgrToScreen, MSG_WMgrToClient, MSG_WMgrGetLastMousePos and
// MSG_WMgrSetCursorInCtl: the point is int32[2], converted in place or written.
struct MSGS_WMgrPoint {
  IControl* control;
  int32_t* point;
};
static_assert(sizeof(MSGS_WMgrPoint) == 16 && offsetof(MSGS_WMgrPoint, point) == 8);

struct MSGS_WMgrSendMouse {
  IControl* control;
  int32_t kind;
};
static_assert(sizeof(MSGS_WMgrSendMouse) == 16 && offsetof(MSGS_WMgrSendMouse, kind) == 8);

struct MSGS_WMgrFitToMonitor {
  int32_t* x;
  int32_t* y;
  int32_t* w;
  int32_t* h;
};
static_assert(sizeof(MSGS_WMgrFitToMonitor) == 32 && offsetof(MSGS_WMgrFitToMonitor, h) == 24);

// MSG_WMgrCaptionHover and MSG_WMgrCaptionHitTest: rect is int32[4].
struct MSGS_WMgrCaptionHit {
  int32_t* rect;
  int32_t x;
  int32_t y;
};
static_assert(sizeof(MSGS_WMgrCaptionHit) == 16 && offsetof(MSGS_WMgrCaptionHit, y) == 12);

struct MSGS_WMgrDrawCaptionButtons {
  IControl* window;
  IMObject* draw;
  int32_t* rect;
  int32_t colour;
  uint32_t maximised;
};
static_assert(sizeof(MSGS_WMgrDrawCaptionButtons) == 32 &&
              offsetof(MSGS_WMgrDrawCaptionButtons, colour) == 24 &&
              offsetof(MSGS_WMgrDrawCaptionButtons, maximised) == 28);

struct MSGS_WMgrDrawFrame {
  IControl* window;
  IMObject* draw;
  IMObject* document;
  int32_t* rect;
  IMObject* windowData;  // the window's menu bar
  int32_t kind;
  int32_t colour;
  uint32_t ownFrame;
  uint32_t maximised;
};
static_assert(sizeof(MSGS_WMgrDrawFrame) == 56 && offsetof(MSGS_WMgrDrawFrame, kind) == 40 &&
              offsetof(MSGS_WMgrDrawFrame, ownFrame) == 48 && offsetof(MSGS_WMgrDrawFrame, maximised) == 52);

struct MSGS_WMgrContextMenu {
  IControl* view;
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
};
static_assert(sizeof(MSGS_WMgrContextMenu) == 24 && offsetof(MSGS_WMgrContextMenu, h) == 20);

// MSG_WMgrPopupMenuRC: the control the menu works for, the item it gets as
// its context, and where it opens.
struct MSGS_WMgrPopupMenuRC {
  IControl* control;
  IMObject* item;
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
};
static_assert(sizeof(MSGS_WMgrPopupMenuRC) == 32 && offsetof(MSGS_WMgrPopupMenuRC, x) == 16);

struct MSGS_WMgrGetFrameSizes {
  void* reserved;
  int32_t* sizes;  // two ints
};
static_assert(sizeof(MSGS_WMgrGetFrameSizes) == 16 && offsetof(MSGS_WMgrGetFrameSizes, sizes) == 8);

// The monitor table holds at most this many monitors; further ones are left out.
constexpr int32_t WMGR_MAX_MONITORS = 64;
// The modal stack: slot 0 is never filled, so 15 can be pushed.
constexpr int32_t WMGR_MODAL_SLOTS = 16;

class IWinMgr : public IMObject {};

// Makes the window manager, which stores itself in slot hWinMgr and makes the
// framework's managers; null when it can't be allocated. InitWinApp and
// InitWinLib call it.
TARNW_API IWinMgr* MakeWinMgr();
