/*
 * Makes, serves and tears down the object in slot hWinMgr of the global table pgp. The constructor
 * publishes the object first, then fills the slots of the managers it makes, then sets up a hot
 * key and a paused timer; the destructor undoes this and clears its own slot last. In between,
 * work arrives through Msg, which reads mp as the type the message id calls for and calls a
 * handler, or hands the id on to the close list, the clipboard member or the shell services.
 * Handlers look up other managers in pgp at the moment of the call. They share raw target
 * pointers, which OnForgetTarget must clear when a control goes away.
 */
#include <algorithm>
#include <new>
#include <vector>

#include "shell/ChildrenImpl.h"
#include "shell/MakersImpl.h"
#include "shell/ShellSessionImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/MsgSend.h"

namespace {

// The framework's managers, in the order the window manager makes them.
constexpr uint32_t kMakeOrder[] = {hSessionMgr, hUIStyleMgr, hEMAcctMgr, hIntFontMgr, hFontMgr2, hMakeMgr,
                                   hMenuMgr,    hInstMgr,    hImageMgr,  hPrintMgrM,  hDocMgr};
// And the order it releases them in.
constexpr uint32_t kReleaseOrder[] = {hEMAcctMgr, hPrintMgrM, hIniMgr,  hImageMgr, hSessionMgr, hUIStyleMgr,
                                      hInstMgr,   hDocMgr,    hMenuMgr, hMakeMgr,  hIntFontMgr, hFontMgr2};

// Gives back the window manager's hold on a manager, when there is one.
void ReleaseSlot(uint32_t slot) {
  // The pointer is copied first because Release may destroy the object, and its destructor may
  // empty or refill the slot. The slot is then cleared only if it still holds the same address.
  IMObject* p = pgp[slot];
  if (!p) return;
  p->Release();
  if (pgp[slot] == p) pgp[slot] = nullptr;
}

// Names are separated by nulls. The written \0 at the end plus the literal's own terminator leave
// two nulls, so the list closes with an empty string; dropping the last \0 would lose that end
// mark.
constexpr char16_t kCtrlStateNames[] = u"normal\0hover\0selected\0disabled\0";
constexpr char16_t kGfTypeNames[] =
    u"top to bottom\0left to right\0top left to bottom right\0top right to bottom left\0center to extents\0"
    u"vertically centered\0horizontallly centered\0none\0";

}  // namespace

// Answers null when there is no memory for the object, so the result needs a check before use.
IWinMgr* MakeWinMgr() { return new (std::nothrow) CWinMgr(); }

CWinMgr::CWinMgr() {
  // Nine units are the eight letters and the terminator.
  std::copy_n(u"tarn2std", 9, m_appName.begin());
  // The slot is filled before anything else is made, so code that runs while the managers are
  // being made can already send messages here.
  pgp[hWinMgr] = this;
  pgp[hFocusObj] = nullptr;
  pgp[hHoverCtl] = nullptr;
  pgp[hHoverWin] = nullptr;
  m_pMouseTarget = pgp[hApplication];
  shell::LoopState().lastTime = 0;
  RegisterEnums();
  LoadCursors();
  // Made and published before MakeManagers, so the managers can find it in its slot. The member
  // keeps the pointer as well, because the destructor must release this object even if the slot
  // has changed by then.
  m_pSubscribe = MakeSubscribe(nullptr);
  pgp[hSubscribe] = m_pSubscribe;
  MakeManagers();
  // Stays null when memory runs out, which is why OnForgetTarget tests it.
  m_closeList.reset(new (std::nothrow) CCloseList());

  // The entry names this object and MSG_WMgrScreenCapture, the message that Msg turns into
  // OnScreenCapture.
  MSGS_WMgrHotKey capture{'C', 1, 1, 0, this, MSG_WMgrScreenCapture};
  OnAddHotKey(&capture);
  // The hover timer is added once and paused at once, so it does not run until something resumes
  // it. It names MSG_TimeFired, which Msg passes to OnHoverTimer. With no time manager in the slot
  // there is no hover timer.
  if (IMObject* tm = pgp[hTimeMgr]) {
    MSGS_TimeAdd add{this, MSG_TimeFired, static_cast<uint32_t>(shell::Session().ttWaitMs), WMGR_TIMER_HOVER};
    tm->Msg(MSG_TimeAdd, MpPtr(&add));
    tm->Msg(MSG_TimePause, MpU32(WMGR_TIMER_HOVER));
  }
  OnSetCursor(WMCSR_ARROW);
}

CWinMgr::~CWinMgr() {
  // The timers go first, so that none is left naming this object once it is torn down. The
  // constructor adds just the hover timer; the rollover timer is removed here too, by its id.
  if (IMObject* tm = pgp[hTimeMgr]) {
    tm->Msg(MSG_TimeRemove, MpU32(WMGR_TIMER_HOVER));
    tm->Msg(MSG_TimeRemove, MpU32(WMGR_TIMER_ROLLOVER));
  }
  OnClearHotKeys();
  // The managers go while the close list and slot hWinMgr are still in place, because an object
  // that dies with them may still send MSG_WMgrForgetTarget here.
  ReleaseManagers();
  m_closeList.reset();
  if (m_pSubscribe) {
    // The slot is emptied before the release, so nobody can fetch the object while it is being
    // destroyed. A different object in the slot is left alone.
    if (pgp[hSubscribe] == m_pSubscribe) pgp[hSubscribe] = nullptr;
    m_pSubscribe->Release();
  }
  FreeCursors();
  if (pgp[hWinMgr] == this) pgp[hWinMgr] = nullptr;
}

void CWinMgr::RegisterEnums() {
  // Called once, from the constructor, so the enum manager must be in its slot before the window
  // manager is made; otherwise neither list is registered.
  IMObject* em = pgp[hEnumMgr];
  if (!em) return;
  MSGS_EnumRegister state{u"CTRLSTATE", kCtrlStateNames, nullptr};
  em->Msg(MSG_EnumRegister, MpPtr(&state));
  MSGS_EnumRegister gf{u"GFTYPE", kGfTypeNames, nullptr};
  em->Msg(MSG_EnumRegister, MpPtr(&gf));
}

void CWinMgr::MakeManagers() {
  for (uint32_t slot : kMakeOrder) {
    // A slot without a maker is skipped, and a maker that answers null leaves its slot empty;
    // neither stops the rest.
    shell::MAKERFN make = shell::ManagerMaker(slot);
    if (!make) continue;
    IMObject* p = make();
    // A manager may put itself in its slot while it is constructed, as this class does, so only a
    // slot that is still empty is filled.
    if (p && !pgp[slot]) pgp[slot] = p;
  }
}

// A manager that failed to be made, or that no part of the program provides,
// has an empty slot: each is checked before it is released.
void CWinMgr::ReleaseManagers() {
  // The release order also holds hIniMgr, which MakeManagers does not make.
  for (uint32_t slot : kReleaseOrder) ReleaseSlot(slot);
}

void* CWinMgr::Msg(MSGDISPATCH) {
  // A message without a case answers IM_RTN_IGNORED, which differs from IM_RTN_NOTHING, the answer
  // of a handled message that has no result.
  switch (idMsg) {
    case MSG_SysShutdown:
      return OnShutdown();
    case MSG_SysWakeMainQueue:
      return OnWakeMainQueue();
    case MSG_WinOpen:
      return OnSendToWindows(MSG_WinOpen);
    case MSG_EntGetTagValue:
      return OnGetTagValue(MPARMPTR(const char16_t*));
    case MSG_TimeFired:
      return OnHoverTimer();
    case MSG_WMgrLoadPackResources:
      return OnLoadPackResources();
    case MSG_WMgrGetFrameSizes:
      // The caller's array must have room for two values.
      if (auto* r = MPARMPTR(MSGS_WMgrGetFrameSizes*); r && r->sizes) {
        r->sizes[0] = 6;
        r->sizes[1] = 24;
      }
      return IM_RTN_NOTHING;
    case MSG_WMgrDrawFrame:
      return OnDrawFrame(MPARMPTR(const MSGS_WMgrDrawFrame*));
    case MSG_WMgrFirstPaint:
      return OnFirstPaint();
    case MSG_WMgrSetNoFrameHit:
      m_noFrameHit = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_WMgrGetCaptionX:
      return OnGetCaptionX(MPARMPTR(IControl*));
    case MSG_WMgrSwallowMouse:
      m_swallowMouse = true;
      return IM_RTN_NOTHING;
    case MSG_WMgrIsEscPending:
    case MSG_KeyBreakPending:
      return OnIsEscPending();
    case MSG_WMgrIsShiftDown:
      return OnKeyState(wplat::kVkShift);
    case MSG_WMgrIsCtrlDown:
      return OnKeyState(wplat::kVkControl);
    case MSG_WMgrIsAltDown:
      return OnKeyState(wplat::kVkMenu);
    case MSG_WMgrIsKeyDown:
      return OnKeyState(static_cast<uint32_t>(mp));
    case MSG_WMgrSetActiveWin:
      m_pActiveWin = MPARMPTR(IWindow*);
      return IM_RTN_NOTHING;
    case MSG_WMgrSetFocusWin:
      m_pFocusWin = MPARMPTR(IWindow*);
      return IM_RTN_NOTHING;
    case MSG_WMgrAppActivate:
      return OnAppActivate(MPARMBOOL);
    case MSG_WMgrGetCursorPos:
      return OnGetCursorPos(MPARMPTR(int32_t*));
    case MSG_WMgrSetCursorPos:
      return OnSetCursorPos(MPARMPTR(const int32_t*));
    case MSG_WMgrGetPressedWin:
      return m_pPressedWin;
    case MSG_WMgrGetMainWindow:
      return OnGetMainWindow();
    case MSG_WMgrSetAppName:
      return OnSetAppName(MPARMPTR(const char16_t*));
    // Gives the address of the member buffer, not a copy: a later MSG_WMgrSetAppName changes the
    // text under the caller, and the pointer ends with this object.
    case MSG_WMgrGetAppName:
      return m_appName.data();
    case MSG_WMgrSetBusy:
      return OnSetBusy(MPARMBOOL);
    case MSG_WMgrAddHotKey:
      return OnAddHotKey(MPARMPTR(const MSGS_WMgrHotKey*));
    case MSG_WMgrClearHotKeys:
      return OnClearHotKeys();
    case MSG_WMgrHotKey:
      return OnHotKey(MPARMINT);
    case MSG_WMgrScreenCapture:
      return OnScreenCapture();
    case MSG_WMgrPushModal:
      return OnPushModal(MPARMPTR(IMObject*));
    case MSG_WMgrIsAppActive:
      return RtnBool(m_appActive);
    case MSG_WMgrForgetTarget:
      return OnForgetTarget(MPARMPTR(IMObject*));
    case MSG_WMgrCloseOwned:
    case MSG_WMgrCloseListAdd:
    case MSG_WMgrCloseListRemove:
    case MSG_WMgrCloseListAddWin:
    case MSG_WMgrCloseListRemoveWin:
      return MsgTo(m_closeList.get(), idMsg, mp);
    case MSG_WMgrLockRollover:
      return OnLockRollover(MPARMBOOL);
    case MSG_WMgrGetTopWindow:
      return OnGetTopWindow();
    case MSG_WMgrSetCapture:
      return OnSetKeyInterceptor(MPARMPTR(IMObject*));
    // Null when there is no current canvas or the canvas is in no window.
    case MSG_WMgrGetCanvasHwnd:
      if (auto* canvas = GPObj<IControl>(hCurCanvas))
        if (IControl* win = canvas->CtlGetWindow()) return win->Msg(MSG_WinGetHwnd, 0);
      return nullptr;
    case MSG_WMgrSetHoverCtl:
      return OnSetHoverCtl(MPARMPTR(IControl*));
    case MSG_WMgrEndTooltip:
      return OnEndTooltip();
    case MSG_WMgrGetHoverCtl:
      return pgp[hHoverCtl];
    case MSG_WMgrRaiseWindow:
      return OnRaiseWindow(MPARMPTR(const MSGS_WMgrWinInt*));
    case MSG_WMgrRolloverCandidate:
      return OnRolloverCandidate(MPARMPTR(const MSGS_WMgrWinInt*));
    case MSG_WMgrWindowGone:
      return OnWindowGone(MPARMPTR(IWindow*));
    case MSG_WMgrDrawCaptionButtons:
      return OnDrawCaptionButtons(MPARMPTR(const MSGS_WMgrDrawCaptionButtons*));
    case MSG_WMgrCaptionMouse:
      return OnCaptionMouse();
    case MSG_WMgrRefreshAll:
      return OnSendToWindows(MSG_WinRefresh);
    case MSG_WMgrMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    // The caller gets the live packet. Later mouse handling may change it, and OnForgetTarget may
    // null its target.
    case MSG_WMgrGetMousePkt:
      return &m_pkt;
    case MSG_WMgrGetLastMousePos:
      return OnGetLastMousePos(MPARMPTR(const MSGS_WMgrPoint*));
    case MSG_WMgrSendMouse:
      return OnSendMouse(MPARMPTR(const MSGS_WMgrSendMouse*));
    case MSG_WMgrSuspendMouse:
      m_mouseSuspended = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_WMgrIsMouseSuspended:
      return RtnBool(m_mouseSuspended);
    case MSG_WMgrWindowMoving:
      return OnWindowMoving(MPARMPTR(IWindow*));
    case MSG_WMgrEnableTooltips:
      m_tooltipsEnabled = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_WMgrSetCursor:
      return OnSetCursor(MPARMINT);
    case MSG_WMgrGetFocusCtl:
      return OnGetFocusCtl();
    case MSG_WMgrSetFocusCtl:
      return OnSetFocusCtl(MPARMPTR(IMObject*));
    // A flag, not a count: one unlock ends any number of locks, unlike MSG_WMgrLockRollover.
    case MSG_WMgrLockFocus:
      m_focusLocked = true;
      return IM_RTN_NOTHING;
    case MSG_WMgrUnlockFocus:
      m_focusLocked = false;
      return IM_RTN_NOTHING;
    case MSG_WMgrGetCaptureCtl:
      return m_pCapture;
    case MSG_WMgrCaptureCtl:
      return OnCaptureCtl(MPARMPTR(IControl*));
    case MSG_WMgrToScreen:
      return OnToScreen(MPARMPTR(const MSGS_WMgrPoint*), true);
    case MSG_WMgrToClient:
      return OnToScreen(MPARMPTR(const MSGS_WMgrPoint*), false);
    case MSG_WMgrFitToMonitor:
      return OnFitToMonitor(MPARMPTR(const MSGS_WMgrFitToMonitor*));
    case MSG_WMgrGetMonitors:
      return OnGetMonitors(MPARMPTR(const MonitorRect**));
    case MSG_WMgrSetDefaultFont:
      return OnSetDefaultFont(MPARMPTR(IMObject*));
    case MSG_WMgrContextMenu:
      return OnContextMenu(MPARMPTR(const MSGS_WMgrContextMenu*));
    case MSG_WMgrPopupMenuRC:
      return OnPopupMenuRC(MPARMPTR(const MSGS_WMgrPopupMenuRC*));
    case MSG_WMgrCaptionHover:
      return OnCaptionHover(MPARMPTR(const MSGS_WMgrCaptionHit*));
    case MSG_WMgrCaptionHitTest:
      return OnCaptionHitTest(MPARMPTR(const MSGS_WMgrCaptionHit*));
    case MSG_WMgrRolloverTimer:
      return OnRolloverTimer();
    case MSG_WMgrGetScreenInfo:
      return &m_pressPkt;
    case MSG_WMgrSetCursorInCtl:
      return OnSetCursorInCtl(MPARMPTR(const MSGS_WMgrPoint*));
    case MSG_WMgrActivate:
      return OnActivate(MPARMPTR(IWindow*));
    case MSG_WMgrFocusWindow:
      return OnFocusWindow(MPARMPTR(IWindow*));
    // Only the low 16 bits of the parameter reach OnKey.
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp & 0xFFFF));
    case MSG_CtlTooltip:
      return OnCaptionTooltip(MPARMPTR(const int32_t*));
    case MSG_CtlLastDocClosed:
      return OnLastDocClosed();
    // The clipboard and drop messages share one handler, which gets the id unchanged; a new one
    // needs a case here as well as there.
    case MSG_WMgrDropGetData:
    case MSG_WMgrDropGetText:
    case MSG_WMgrDropGetFile:
    case MSG_WMgrDropGetSourceUrl:
    case MSG_WMgrDropGetImageUrl:
    case MSG_WMgrDropGetDescription:
    case MSG_WMgrCopyText:
    case MSG_WMgrPasteText:
    case MSG_WMgrCopyFileName:
    case MSG_WMgrPasteFileName:
    case MSG_WMgrPasteData:
    case MSG_WMgrCopyData:
    case MSG_WMgrPasteImage:
    case MSG_WMgrCopyImage:
    case MSG_WMgrPasteUrl:
    case MSG_WMgrCopyUrl:
    case MSG_WMgrRegisterClipFormat:
    case MSG_WMgrIsClipFormatAvailable:
    case MSG_WMgrGetClipFormat:
      return m_clip.Msg(idMsg, mp);
    case MSG_WMgrMakeShortcut:
    case MSG_WMgrDesktopShortcut:
    case MSG_WMgrStartMenuShortcut:
    case MSG_WMgrRegisterFileType:
    case MSG_WMgrRegisterUninstall:
    case MSG_WMgrShellOpen:
    case MSG_WMgrResolveUrlFile:
    case MSG_WMgrSaveScreenShot:
    case MSG_WMgrGetFileIcon:
    case MSG_WMgrDeleteFile:
    case MSG_WMgrRemoveDesktopShortcut:
    case MSG_WMgrRemoveStartMenuShortcut:
    case MSG_WMgrUnregisterFileType:
    case MSG_WMgrUnregisterUninstall:
      return shellsvc::ShellSvcMsg(idMsg, mp);
  }
  return IM_RTN_IGNORED;
}

// ---------------------------------------------------------------------------

// Each window of the control list gets the message once. A window may close
// others while it handles it, so the list is searched again after each one.
void* CWinMgr::OnSendToWindows(MSGID id) {
  // Holds addresses for comparison only, as a window in it may already be gone. Say A, B and C are
  // open and A closes B: the next search starts afresh, skips A and finds C. A window that stays
  // open after the message is in the list too, so the loop still ends.
  std::vector<IDbObject*> done;
  for (;;) {
    IDbObject* win = shell::FindChild(GPObj<IDbObject>(hControlList), [&](IDbObject* p) {
      return AsU32(p->Msg(MSG_DbOType, 0)) == CTLTYPE_WINDOW &&
             std::find(done.begin(), done.end(), p) == done.end();
    });
    if (!win) return IM_RTN_NOTHING;
    done.push_back(win);
    win->Msg(id, 0);
  }
}

// Windows are asked to close by message, not destroyed here.
void* CWinMgr::OnShutdown() { return OnSendToWindows(MSG_WinClose); }

void* CWinMgr::OnWakeMainQueue() {
  // Any thread: reads only the in-dispatch flag. A wake-up skipped while the
  // loop dispatches is harmless, as the loop drains the queue when idle.
  if (shell::LoopState().inDispatch.load(std::memory_order_relaxed) || !pgp[hMsgQueue]) return IM_RTN_NOTHING;
  // Wake carries no work itself: the loop receives a wake-up event, and DispatchOne then drains
  // the main queue.
  if (wplat::IPlatform* host = shell::Host()) host->Wake();
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnGetTagValue(const char16_t* tag) {
  if (!tag) return nullptr;
  // Only ASCII capitals of the first string are lowered, so the second must be given in lower
  // case. "UI_Alert_Title" matches and leads to item 700.
  auto same = [](const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
      char16_t ca = (*a >= u'A' && *a <= u'Z') ? static_cast<char16_t>(*a + 32) : *a;
      if (ca != *b) return false;
    }
    // True only when both strings ended together; a mere prefix such as "ui_alert" fails here.
    return *a == *b;
  };
  uint32_t item = 0;
  if (same(tag, u"ui_alert_title"))
    item = 700;
  else if (same(tag, u"ui_alert_text"))
    item = 701;
  else
    return nullptr;
  IMObject* rsc = pgp[hRscMgr];
  return MsgTo(rsc, MSG_RscGetText, MpU32(item));
}

void* CWinMgr::OnLoadPackResources() {
  // The resource and menu managers each get MSG_PackOnPack through an enumeration of their own; an
  // empty slot is passed over.
  if (IMObject* packs = pgp[hPackMgr]) {
    for (uint32_t slot : {hRscMgr, hMenuMgr}) {
      MSGS_PackEnum r{nullptr, pgp[slot], MSG_PackOnPack};
      if (r.receiver) packs->Msg(MSG_PackEnum, MpPtr(&r));
    }
  }
  if (IMObject* fonts = pgp[hIntFontMgr]) fonts->Msg(MSG_WMgrLoadPackResources, 0);
  // Comes last, so that the default font is resolved after the font manager has handled the packs.
  if (IMObject* sess = pgp[hSessionMgr])
    sess->Msg(MSG_SessResolveFont, 0);  // the session resolves its default font
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnFirstPaint() {
  if (!m_firstPaintPending) return IM_RTN_NOTHING;
  // Cleared before the messages go out, so a paint that a receiver sets off cannot announce the
  // system a second time.
  m_firstPaintPending = false;
  if (IMObject* app = pgp[hApplication]) app->Msg(MSG_WinSystemReady, 0);
  if (auto* list = GPObj<IDbObject>(hControlList)) list->DbSendAll(MSG_WinSystemReady, nullptr);
  if (IMObject* xp = pgp[hXPMgr]) xp->Msg(MSG_XPBroadcast, MpU32(MSG_WinSystemReady));
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnIsEscPending() {
  // The type is tested first, so MSG_WinEscPending goes to windows only. A found window becomes
  // true, none becomes false.
  return RtnBool(shell::FindChild(GPObj<IDbObject>(hControlList), [](IDbObject* p) {
    return AsU32(p->Msg(MSG_DbOType, 0)) == CTLTYPE_WINDOW && AsBool(p->Msg(MSG_WinEscPending, 0));
  }));
}

void* CWinMgr::OnKeyState(uint32_t vk) {
  wplat::IPlatform* host = shell::Host();
  // Without a platform host every key counts as up.
  return RtnBool(host && host->KeyDown(vk));
}

void* CWinMgr::OnAppActivate(bool active) {
  // Set before the broadcast, so a control that asks MSG_WMgrIsAppActive while handling it gets
  // the new state.
  m_appActive = active;
  if (auto* list = GPObj<IDbObject>(hControlList)) {
    list->DbSendAll(MSG_WMgrAppActivate, reinterpret_cast<void*>(static_cast<uintptr_t>(active ? 1 : 0)));
  }
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnGetCursorPos(int32_t* pt) {
  wplat::IPlatform* host = shell::Host();
  if (!pt || !host) return RtnBool(false);
  return RtnBool(host->PointerPos(&pt[0], &pt[1]));
}

// Moves the mouse pointer to a point of the screen, where the back end can.
void* CWinMgr::OnSetCursorPos(const int32_t* pt) {
  wplat::IPlatform* host = shell::Host();
  return RtnBool(pt && host && host->MovePointer(pt[0], pt[1]));
}

void* CWinMgr::OnSetAppName(const char16_t* name) {
  // Null keeps the current name, while an empty string clears it.
  if (!name) return IM_RTN_NOTHING;
  // The buffer holds 259 units and the terminator; a longer name is cut.
  size_t n = 0;
  while (name[n] && n + 1 < m_appName.size()) {
    m_appName[n] = name[n];
    ++n;
  }
  m_appName[n] = 0;
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnSetBusy(bool busy) {
  // Not counted: a single false ends the busy state, however often true was sent. The cursor then
  // shown is m_prevCursor, which this method does not write.
  m_busy = busy;
  if (busy)
    OnSetCursor(WMCSR_WAIT);
  else
    OnSetCursor(m_prevCursor);
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnScreenCapture() {
  if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_CmdMgrScreenCap, 0);
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnPushModal(IMObject* obj) {
  if (obj) {
    // Slot 0 is never filled: 15 objects fit; a 16th push is refused.
    if (m_modalCount + 1 < WMGR_MODAL_SLOTS) m_modal[static_cast<size_t>(++m_modalCount)] = obj;
  } else if (m_modalCount > 0) {
    // Null pops: with a count of 2, slot 2 is cleared and the count becomes 1. On an empty stack
    // it does nothing.
    m_modal[static_cast<size_t>(m_modalCount--)] = nullptr;
  }
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnForgetTarget(IMObject* obj) {
  if (!obj) return IM_RTN_NOTHING;
  // Pointers are only compared here, and the object gets no message, as it may be half destroyed.
  // The window members, such as m_pActiveWin, are not touched; MSG_WMgrWindowGone is the message
  // for those.
  if (m_closeList) m_closeList->Forget(obj);
  if (m_pMouseTarget == obj) m_pMouseTarget = nullptr;
  // Nothing may point at a control once it is gone.
  if (m_pPrevTarget == obj) m_pPrevTarget = nullptr;
  // The cast compares plain addresses, so it relies on a control and its IMObject base starting at
  // the same address.
  if (m_pCapture == reinterpret_cast<IControl*>(obj)) m_pCapture = nullptr;
  if (m_pKeyInterceptor == obj) m_pKeyInterceptor = nullptr;
  if (m_pkt.target == reinterpret_cast<IControl*>(obj)) m_pkt.target = nullptr;
  // Goes from the top down, so the entries that move have been checked already and an object
  // pushed twice is removed twice. With A, B, C in slots 1 to 3, forgetting B copies C to slot 2,
  // clears slot 3 and sets the count to 2.
  for (int32_t i = m_modalCount; i > 0; --i) {
    if (m_modal[static_cast<size_t>(i)] != obj) continue;
    std::copy(m_modal.begin() + i + 1, m_modal.begin() + m_modalCount + 1, m_modal.begin() + i);
    m_modal[static_cast<size_t>(m_modalCount--)] = nullptr;
  }
  if (pgp[hFocusObj] == obj) pgp[hFocusObj] = nullptr;
  if (pgp[hHoverCtl] == obj) pgp[hHoverCtl] = nullptr;
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnLockRollover(bool lock) {
  m_rolloverLock += lock ? 1 : -1;
  // Keeps the count within 0 to 5. An unlock too many stays at 0, and a lock on top of 5 gives 6,
  // which falls back to 0 and so leaves rollover unlocked.
  if (m_rolloverLock < 0 || m_rolloverLock > 5) m_rolloverLock = 0;
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnWindowMoving(IWindow* win) {
  // Sent through the moving window's own DbSendAll, with the window itself as the parameter.
  if (win) win->DbSendAll(MSG_WMgrWindowMoving, win);
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnLastDocClosed() {
  // Passed on to the focused object alone; without one, nobody is told.
  if (IMObject* focus = pgp[hFocusObj]) focus->Msg(MSG_CtlLastDocClosed, 0);
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnGetCaptionX(IControl* ctl) {
  if (!ctl) return RtnInt(0);
  IControl* win = ctl->CtlGetWindow();
  int32_t r[4] = {};
  // Every failure answers 0, which a caller cannot tell from a real position of 0.
  if (!win || !AsBool(win->Msg(MSG_WinGetScreenRect, MpPtr(r)))) return RtnInt(0);
  // r[2] is added to the left edge, so it is used as a width. A window at 100 that is 800 wide
  // gives 100 + 800 - 68 = 832, in screen coordinates.
  return RtnInt(r[0] + r[2] - 68);
}
