/*
 * Turns the host's window events into messages for the window manager and into calls of the
 * window's own handlers. OnEvent sorts them by type: mouse events become packets in OnMouseEvent,
 * keys go to the manager, and closing, drops and paints stay with the window. A size event just
 * marks the window, and OnPaint does the layout and drawing later. The steps that follow a first
 * paint are posted to the message queue instead of being sent.
 */
#include "shell/ShellSessionImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "shell/WindowImpl.h"
#include "tarnw/WinMgr.h"

namespace {

// The mouse kind of a platform mouse event, 0 for none.
int32_t MouseKind(const wplat::Event& ev) {
  switch (ev.type) {
    case wplat::kEvMouseMove:
      // With several buttons held, middle wins over right and right over left.
      if (ev.buttons & wplat::kMaskMiddle) return MOUSE_MDRAG;
      if (ev.buttons & wplat::kMaskRight) return MOUSE_RDRAG;
      if (ev.buttons & wplat::kMaskLeft) return MOUSE_LDRAG;
      return MOUSE_MOVE;
    case wplat::kEvButtonDown:
      return ev.button == wplat::kButtonLeft     ? MOUSE_LDOWN
             : ev.button == wplat::kButtonRight  ? MOUSE_RDOWN
             : ev.button == wplat::kButtonMiddle ? MOUSE_MDOWN
                                                 : 0;
    case wplat::kEvButtonUp:
      return ev.button == wplat::kButtonLeft     ? MOUSE_LUP
             : ev.button == wplat::kButtonRight  ? MOUSE_RUP
             : ev.button == wplat::kButtonMiddle ? MOUSE_MUP
                                                 : 0;
    case wplat::kEvDoubleClick:
      // A middle double click gives no packet.
      return ev.button == wplat::kButtonLeft    ? MOUSE_LDBLCLK
             : ev.button == wplat::kButtonRight ? MOUSE_RDBLCLK
                                                : 0;
    case wplat::kEvWheel:
      return MOUSE_WHEEL;
    case wplat::kEvMouseLeave:
      return MOUSE_LEAVE;
  }
  return 0;
}

// Has to name the same types as MouseKind; one missing here would not reach OnMouseEvent.
bool IsMouse(uint32_t type) {
  return type == wplat::kEvMouseMove || type == wplat::kEvButtonDown || type == wplat::kEvButtonUp ||
         type == wplat::kEvDoubleClick || type == wplat::kEvWheel || type == wplat::kEvMouseLeave;
}

// Without a system object the answer is no.
bool ShuttingDown() {
  IMObject* sys = pgp[hSystemM];
  return sys && AsBool(sys->Msg(MSG_SysIsShuttingDown, 0));
}

// Queued, so the target acts after the current event is done. Without a queue or a target the
// message is dropped.
void WindowEventsPost(IMObject* target, MSGID msg) {
  IMObject* q = pgp[hMsgQueue];
  if (!q || !target) return;
  MSGS_MQPost r{target, msg, 0, nullptr};
  q->Msg(MSG_MQPost, MpPtr(&r));
}

// The window manager hears the key with the modifiers of its event; a
// stand-in in its slot (tests) hears the key alone.
void KeyToWinMgr(IMObject* wm, uint32_t key, uint32_t mods) {
  if (auto* mgr = dynamic_cast<CWinMgr*>(wm))
    mgr->KeyFromEvent(key, mods);
  else
    wm->Msg(MSG_CtlKey, key);
}

}  // namespace

// Types that the switch does not name are ignored, and the result is the same for all events, so
// it tells the host nothing.
void* CWindowM::OnEvent(const wplat::Event* ev) {
  if (!ev) return IM_RTN_NOTHING;
  if (IsMouse(ev->type)) return OnMouseEvent(*ev);
  IMObject* wm = pgp[hWinMgr];
  switch (ev->type) {
    case wplat::kEvKeyDown:
      // Keys that give a character arrive again as kEvChar; the rest give a
      // framework code here or nothing.
      if (ev->code && wm) KeyToWinMgr(wm, ev->code, ev->mods);
      return IM_RTN_NOTHING;
    case wplat::kEvChar:
      // Keeps the low 16 bits, one UTF-16 unit: 0x10041 would go on as 0x41.
      if (wm) KeyToWinMgr(wm, ev->code & 0xFFFF, ev->mods);
      return IM_RTN_NOTHING;
    case wplat::kEvClose:
      // Sent through Msg so that subscribers hear it too. The window may be gone on return, so no
      // member is touched after it.
      Msg(MSG_WinClose, 0);
      return IM_RTN_NOTHING;
    case wplat::kEvDestroyed:
      return OnDestroyedByOther();
    case wplat::kEvSize:
      // Marked only, so several size events before one paint cost a single layout.
      m_sizeChanged = true;
      if (wplat::IPlatform* host = shell::Host()) host->Invalidate(m_hwnd, nullptr);
      return IM_RTN_NOTHING;
    case wplat::kEvMove:
      // Moving needs no layout, just the new inclusive corners: a right edge of 500 is kept as
      // 499.
      m_screen[0] = ev->rect.left, m_screen[1] = ev->rect.top;
      m_screen[2] = ev->rect.right - 1, m_screen[3] = ev->rect.bottom - 1;
      return IM_RTN_NOTHING;
    case wplat::kEvActivate:
      if (wm) {
        wm->Msg(MSG_WMgrSetActiveWin, MpPtr(this));
        // Every focus change clears the focus window; the application
        // becomes active with its first active window.
        wm->Msg(MSG_WMgrSetFocusWin, 0);
        // Asked first, so a switch between two of our windows does not announce the application
        // again.
        if (!AsBool(wm->Msg(MSG_WMgrIsAppActive, 0))) wm->Msg(MSG_WMgrAppActivate, MpBool(true));
      }
      return IM_RTN_NOTHING;
    case wplat::kEvDeactivate:
      if (wm) {
        wm->Msg(MSG_WMgrSetActiveWin, 0);
        wm->Msg(MSG_WMgrSetFocusWin, 0);
        // Another window of ours taking over keeps the application active.
        wplat::IPlatform* host = shell::Host();
        if (!(host && host->ActiveWin()) && AsBool(wm->Msg(MSG_WMgrIsAppActive, 0)))
          wm->Msg(MSG_WMgrAppActivate, MpBool(false));
      }
      return IM_RTN_NOTHING;
    case wplat::kEvPaint:
      return OnPaint();
    case wplat::kEvDragEnter:
    case wplat::kEvDragOver:
    case wplat::kEvDragLeave:
    case wplat::kEvDrop:
      // There is a target only after MSG_WinEnableDrop; without one, drags pass unnoticed.
      if (m_dropTarget) m_dropTarget->OnEvent(*ev);
      return IM_RTN_NOTHING;
  }
  return IM_RTN_NOTHING;
}

void* CWindowM::OnMouseEvent(const wplat::Event& ev) {
  if (ShuttingDown()) return IM_RTN_NOTHING;
  IMObject* wm = pgp[hWinMgr];
  if (!wm) return IM_RTN_NOTHING;
  // Comes before the filters below, so even a move that is then dropped takes the dimming away.
  OnSetDim(0);
  const int32_t kind = MouseKind(ev);
  MOUSEPKT pkt{};
  pkt.x = ev.x;
  pkt.y = ev.y;
  if (ev.type == wplat::kEvWheel) {
    // The point is on the screen; it goes into this window's client area.
    int32_t pt[2] = {ev.screenX, ev.screenY};
    MSGS_WMgrPoint r{reinterpret_cast<IControl*>(AsWindow()), pt};
    wm->Msg(MSG_WMgrToClient, MpPtr(&r));
    pkt.x = pt[0];
    pkt.y = pt[1];
  } else {
    // The wheel does not change the mouse window.
    SetMouseWindow(this);
    // A move to the point seen last is dropped, so the manager hears of real motion; buttons at an
    // unchanged point still pass.
    if (ev.type == wplat::kEvMouseMove && pkt.x == m_lastMouseX && pkt.y == m_lastMouseY)
      return IM_RTN_NOTHING;
  }
  m_lastMouseX = pkt.x;
  m_lastMouseY = pkt.y;
  // Tested after the point is stored, so a button without a packet updates it all the same.
  if (!kind) return IM_RTN_NOTHING;
  pkt.kind = kind;
  pkt.extra = kind == MOUSE_WHEEL ? ev.delta : 0;
  pkt.target = reinterpret_cast<IControl*>(AsWindow());
  pkt.window = pkt.target;
  pkt.time = shell::LoopState().lastTime;
  // The conversion works in place, so it gets a copy: x and y of the packet have to stay in client
  // coordinates.
  int32_t screen[2] = {pkt.x, pkt.y};
  MSGS_WMgrPoint r{pkt.window, screen};
  wm->Msg(MSG_WMgrToScreen, MpPtr(&r));
  pkt.screenX = screen[0];
  pkt.screenY = screen[1];
  wm->Msg(MSG_WMgrMouse, MpPtr(&pkt));
  return IM_RTN_NOTHING;
}

void* CWindowM::OnPaint() {
  // At an unchanged size the back buffer is still good and is just painted again.
  if (m_sizeChanged) {
    OnLayout();
    OnDraw();
    m_sizeChanged = false;
  }
  OnRefresh();
  wplat::IPlatform* host = shell::Host();
  wplat::Event next;
  // With another paint waiting for this window, the first-paint steps are left to that one.
  if (host && host->PeekEvent(wplat::kEvPaint, m_hwnd, &next)) return IM_RTN_NOTHING;
  if (shell::ProgramFirstPaint()) {
    // Cleared before posting, so the update checks are started once in the program, by whichever
    // window gets here first.
    shell::ProgramFirstPaint() = false;
    WindowEventsPost(pgp[hSystemM], MSG_SysBroadcastUpdateCheck);
    WindowEventsPost(pgp[hApplication], MSG_SysStartUpdateCheck);
  }
  // Once for each window, unlike the flag above.
  if (m_firstPaint) {
    m_firstPaint = false;
    WindowEventsPost(pgp[hWinMgr], MSG_WMgrFirstPaint);
  }
  return IM_RTN_NOTHING;
}
