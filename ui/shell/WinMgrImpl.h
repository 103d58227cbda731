// The window manager. Invariants:
// - It is in slot hWinMgr from construction to destruction, and it never
//   holds references to the controls and windows it points at: every control
//   that goes away tells it (MSG_WMgrForgetTarget, MSG_WMgrWindowGone).
// - The modal stack's count stays within 0..15; slot 0 is never filled.
// - The monitor table is written only within its 64 rows.
// - Every manager slot is checked before the destructor releases it.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "shell/CloseListImpl.h"
#include "shell/HostImpl.h"
#include "shell/clipboard/WMgrClipImpl.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

class CWinMgr : public IWinMgr {
 public:
  CWinMgr();
  ~CWinMgr() override;

  void* Msg(MSGDISPATCH) override;

  // The monitor table, filled on first use and kept for the process.
  struct MonitorRect {
    int32_t left, top, right, bottom;  // inclusive
  };
  static int32_t MonitorTable(const MonitorRect** pTable);
  // Forgets the table so that a test can set other monitors.
  static void ResetMonitorTable();

  // A key from the keyboard with the modifiers held when it was typed (the
  // event's, not the keyboard's now: they may be up by the time the key is
  // handled).
  void* KeyFromEvent(uint32_t key, uint32_t mods);

 private:
  // Construction and destruction steps.
  void MakeManagers();
  void ReleaseManagers();
  void RegisterEnums();

  // General messages (WinMgr.cpp).
  void* OnShutdown();
  void* OnWakeMainQueue();
  void* OnSendToWindows(MSGID id);
  void* OnGetTagValue(const char16_t* tag);
  void* OnLoadPackResources();
  void* OnFirstPaint();
  void* OnIsEscPending();
  void* OnKeyState(uint32_t vk);
  void* OnAppActivate(bool active);
  void* OnGetCursorPos(int32_t* pt);
  void* OnSetCursorPos(const int32_t* pt);
  void* OnSetAppName(const char16_t* name);
  void* OnSetBusy(bool busy);
  void* OnScreenCapture();
  void* OnPushModal(IMObject* obj);
  void* OnForgetTarget(IMObject* obj);
  void* OnLockRollover(bool lock);
  void* OnWindowMoving(IWindow* win);
  void* OnLastDocClosed();
  void* OnGetCaptionX(IControl* ctl);

  // Input routing (WinMgrInput.cpp).
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnKey(uint32_t key);
  // Whether Shift and Ctrl were held for the key being handled.
  bool ShiftCtrlHeld();
  void* OnHoverTimer();
  void* OnSetHoverCtl(IControl* ctl);
  void* OnEndTooltip();
  void* OnGetLastMousePos(const MSGS_WMgrPoint* p);
  void* OnSendMouse(const MSGS_WMgrSendMouse* p);
  void* OnGetFocusCtl();
  void* OnSetFocusCtl(IMObject* obj);
  void* OnCaptureCtl(IControl* ctl);
  void* OnSetKeyInterceptor(IMObject* obj);
  void* OnSetCursorInCtl(const MSGS_WMgrPoint* p);
  bool RouteMousePress(int32_t kind);
  IMObject* HitTarget(IControl* win, int32_t x, int32_t y);
  void Rollover(IMObject* target);

  // Stacking, activation, monitors and frames (WinMgrStack.cpp).
  void* OnRaiseWindow(const MSGS_WMgrWinInt* p);
  void* OnRolloverCandidate(const MSGS_WMgrWinInt* p);
  void* OnRolloverTimer();
  void* OnWindowGone(IWindow* win);
  void* OnActivate(IWindow* win);
  void* OnFocusWindow(IWindow* win);
  void* OnGetMainWindow();
  void* OnGetTopWindow();
  void* OnToScreen(const MSGS_WMgrPoint* p, bool toScreen);
  void* OnFitToMonitor(const MSGS_WMgrFitToMonitor* p);
  void* OnGetMonitors(const MonitorRect** pTable);
  void* OnCaptionHitTest(const MSGS_WMgrCaptionHit* p);
  void* OnCaptionHover(const MSGS_WMgrCaptionHit* p);
  void* OnCaptionMouse();
  void* OnCaptionTooltip(const int32_t* pt);
  void* OnDrawFrame(const MSGS_WMgrDrawFrame* p);
  void* OnDrawCaptionButtons(const MSGS_WMgrDrawCaptionButtons* p);
  void* OnSetDefaultFont(IMObject* draw);
  void* OnContextMenu(const MSGS_WMgrContextMenu* p);
  void* OnPopupMenuRC(const MSGS_WMgrPopupMenuRC* p);
  // The framework windows of layer 3 or 6 in the platform's order, topmost first.
  void StackedWindows(std::vector<IWindow*>* out);
  // The framework window with that native handle in the control list, or null.
  static IWindow* WindowOfHandle(wplat::WinId id);

  // Cursors and hot keys (WinMgrKeys.cpp).
  void LoadCursors();
  void FreeCursors();
  void* OnSetCursor(int32_t index);
  void* OnAddHotKey(const MSGS_WMgrHotKey* p);
  void* OnClearHotKeys();
  void* OnHotKey(int32_t id);

  // Mouse routing state.
  IMObject* m_pMouseTarget = nullptr;
  IMObject* m_pPrevTarget = nullptr;
  IControl* m_pCapture = nullptr;
  IMObject* m_pKeyInterceptor = nullptr;
  IWindow* m_pActiveWin = nullptr;
  IWindow* m_pFocusWin = nullptr;
  IWindow* m_pPressedWin = nullptr;
  std::unique_ptr<CCloseList> m_closeList;
  IWindow* m_pRolloverCandidate = nullptr;
  IWindow* m_pRolloverTarget = nullptr;
  std::unique_ptr<std::vector<HOTKEYENTRY>> m_hotKeys;  // made on first use
  // Reused by every stacking query: a routed mouse move asks for the top
  // window and must not allocate.
  std::vector<wplat::WinId> m_zOrder;
  std::vector<IWindow*> m_stacked;
  std::array<wplat::CursorId, WMCSR_COUNT> m_cursors{};
  wplat::CursorId m_fileCursor = 0;
  std::array<char16_t, 260> m_appName{};
  int32_t m_curCursor = WMCSR_ARROW;
  MOUSEPKT m_pkt{};
  MOUSEPKT m_pressPkt{};
  int32_t m_captionButton = 0;
  int32_t m_lastScreenX = 50;
  int32_t m_lastScreenY = 50;
  bool m_buttonHeld = false;
  bool m_firstPaintPending = true;
  bool m_mouseSuspended = false;
  bool m_tooltipsEnabled = true;
  bool m_appActive = true;
  bool m_busy = false;
  bool m_noFrameHit = false;
  bool m_focusLocked = false;
  bool m_swallowMouse = false;
  int32_t m_prevCursor = WMCSR_ARROW;
  int32_t m_rolloverLock = 0;
  std::array<IMObject*, WMGR_MODAL_SLOTS> m_modal{};
  int32_t m_modalCount = 0;
  IMObject* m_pSubscribe = nullptr;
  int64_t m_keyEventMods = -1;  // wplat::KeyMod of the key event being handled, or -1
  CWMgrClip m_clip;             // the clipboard and drop messages and the format table
};

// Timer ids of the window manager.
enum : uint32_t {
  WMGR_TIMER_TOOLTIP_END = 2,
  WMGR_TIMER_HOVER = 3,
  WMGR_TIMER_ROLLOVER = 6,
};
