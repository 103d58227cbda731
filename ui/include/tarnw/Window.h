// The framework window: one top-level window of the program, a control whose
// children are the controls shown in it. Everything is drawn into its back
// buffer and copied to the screen in one piece.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/BkImage.h"
#include "tarnw/Control.h"

enum : MSGID {
  MSG_WinEvent = 0x900,  // const wplat::Event*: one event of the platform layer
  MSG_WinClose = 0x901,
  MSG_WinMove = 0x902,  // int32[2] {x, y}
  MSG_WinOpen = 0x903,
  MSG_WinSetMaximized = 0x904,
  MSG_WinIsMaximized = 0x905,
  // int: the dim mode, passed on to the back buffer.
  MSG_WinSetDim = MSG_WinSetDimmed,
  MSG_WinPlaceAfter = 0x907,  // native handle or 0 for the top
  MSG_WinGetPlacement = 0x90C,
  MSG_WinSetTitle = 0x90D,
  MSG_WinSetFrameFlags = 0x90E,
  MSG_WinShowNoActivate = 0x90F,
  MSG_WinHide = 0x910,
  MSG_WinSetMenuBar = 0x911,
  MSG_WinGetMenuBar = 0x912,
  MSG_WinGetKind = 0x913,
  MSG_WinSetQuitOnClose = 0x914,
  MSG_WinSetLayer = 0x915,
  MSG_WinGetLayer = 0x916,
  MSG_WinSetPlacement = 0x917,  // IWindow* or null for the top
  MSG_WinResized = 0x918,       // sent to the current command with the window
  MSG_WinSetAnimation = 0x919,
  // From the back buffer, before it reaches the screen.
  MSG_WinDrawFrame = MSG_WinPrePaint,
  MSG_WinEscPending = 0x91C,
  MSG_WinEnableDrop = 0x91E,
  MSG_WinDrop = 0x91F,
  MSG_WinSetFocus = 0x920,
  MSG_WinMinimize = 0x921,
  MSG_WinIsMinimized = 0x922,
  MSG_WinIsClosed = 0x923,
  MSG_WinGetOrigin = 0x924,  // int32[2] out
  MSG_WinHasSysFrame = 0x925,
  MSG_WinHasCaptionButtons = 0x926,
  MSG_WinCloseAnimated = 0x928,
  MSG_WinCloseDone = 0x929,
  MSG_WinSystemReady = 0x92A,
  MSG_WinIsLayeredPopup = 0x92B,
  MSG_WinEnableFrameDrag = 0x92C,
  MSG_WinIsSysFramed = 0x92D,
  MSG_WinGetScreenRect = 0x92E,  // int32[4] out {x, y, w, h}
  MSG_WinLayout = 0x932,
  MSG_WinDraw = 0x933,
  MSG_WinSnapshot = 0x934,
  MSG_WinRefresh = 0x935,
  MSG_WinGetCaptionInset = 0x93C,
  MSG_WinGetTitleInset = 0x93D,
  MSG_WinSetCaptionInset = 0x93E,
  MSG_WinSetTitleInset = 0x93F,
  MSG_WinFrameMouse = 0x940,  // MSGS_WinFrameMouse*
  MSG_WinCancelCapture = 0x941,
  MSG_WinGetHwnd = 0x946,
  MSG_CtlSetDoc = 0x4132,  // the document a window shows
  MSG_CtlGetDoc = 0x4133,
};

// The window kinds of MakeWindow.
enum WINTYPE : int32_t {
  WINTYPE_DOCUMENT = 1,
  WINTYPE_POPUP = 2,  // shown without activation
  WINTYPE_TOOLTIP = 3,
  WINTYPE_TOPMOST = 4,
  WINTYPE_DROPDOWN = 5,
  WINTYPE_DIALOG = 6,
  WINTYPE_EMBEDDED = 7,  // dialog with embedded controls
};

// MSG_WinDrop: the point is on the screen; data is the dropped data object.
struct MSGS_WinDrop {
  int32_t x;
  int32_t y;
  IMObject* data;
};
static_assert(sizeof(MSGS_WinDrop) == 16 && offsetof(MSGS_WinDrop, data) == 8);

struct MSGS_WinFrameMouse {
  MOUSEPKT* packet;
  int32_t border;
};
static_assert(sizeof(MSGS_WinFrameMouse) == 16 && offsetof(MSGS_WinFrameMouse, border) == 8);

// The shared answer of MSG_WinGetPlacement.
struct WINPLACEREC {
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
  int32_t maximised;
  int32_t valid;  // 1
};
static_assert(sizeof(WINPLACEREC) == 24);

class IWindow : public IControl {
 public:
  void WinClose() { Msg(MSG_WinClose, 0); }
  int32_t WinGetKind() { return AsInt(Msg(MSG_WinGetKind, 0)); }
  int32_t WinGetLayer() { return AsInt(Msg(MSG_WinGetLayer, 0)); }
  uintptr_t WinGetHwnd() { return reinterpret_cast<uintptr_t>(Msg(MSG_WinGetHwnd, 0)); }
  bool WinIsClosed() { return AsBool(Msg(MSG_WinIsClosed, 0)); }
};

// A new framework window of the kind, owned by the owner's window (none for
// kind 4), fitted into a monitor; null when no platform window was made.
TARNW_API IWindow* MakeWindow(WINTYPE kind, IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h,
                              bool show, bool maximised);
// The same, transparent to the mouse and topmost.
TARNW_API IWindow* MakeGelWindow(WINTYPE kind, IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h,
                                 bool show, bool maximised);
