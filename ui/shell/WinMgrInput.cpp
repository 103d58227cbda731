#include "shell/ShellSessionImpl.h"
#include "shell/WinMgrImpl.h"
#include "tarnw/Button.h"
#include "tarnw/ShellSvc.h"

namespace {

IControl* WindowOf(IMObject* obj) {
  return obj ? static_cast<IControl*>(obj->Msg(MSG_CtlGetWindow, 0)) : nullptr;
}

// The dialog whose window holds the focus control, or null.
IControl* FocusDialogHost() {
  IMObject* focus = pgp[hFocusObj];
  if (!focus || focus == pgp[hApplication]) return nullptr;
  IControl* win = WindowOf(focus);
  return win ? AsControl(win->DbFindChild(CTLTYPE_DIALOG, 0xFFFFFFFFu)) : nullptr;
}

void WinMgrInputToScreen(IMObject* wm, IControl* ctl, int32_t* pt) {
  MSGS_WMgrPoint r{ctl, pt};
  wm->Msg(MSG_WMgrToScreen, MpPtr(&r));
}

void ToClient(IMObject* wm, IControl* ctl, int32_t* pt) {
  MSGS_WMgrPoint r{ctl, pt};
  wm->Msg(MSG_WMgrToClient, MpPtr(&r));
}

void RestoreCommandCursor() {
  if (pgp[hTextEditPaint])
    if (IMObject* cmd = pgp[hCurCmd]) cmd->Msg(MSG_CmdRestoreCsr, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Mouse routing

void* CWinMgr::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  const int32_t kind = pkt->kind;
  if (m_swallowMouse) {
    if (kind == MOUSE_LUP || kind == MOUSE_RUP || kind == MOUSE_MOVE || kind == MOUSE_LEAVE)
      m_swallowMouse = false;
    return IM_RTN_NOTHING;
  }
  if (m_mouseSuspended) return IM_RTN_NOTHING;
  if (kind == MOUSE_LEAVE) {
    if (IMObject* prev = m_pPrevTarget) {
      m_pPrevTarget = nullptr;
      MOUSEPKT leave = *pkt;
      prev->Msg(MSG_CtlMouse, MpPtr(&leave));
    }
    OnEndTooltip();
    return IM_RTN_NOTHING;
  }
  if (kind == MOUSE_RDOWN && pgp[hCurAlert] && pgp[hToolsMgr]) {
    pgp[hToolsMgr]->Msg(MSG_CmdToolsCancel, 0);
    return IM_RTN_NOTHING;
  }

  m_pkt = *pkt;
  if (m_pkt.window && WindowOf(m_pkt.window)) {
    int32_t pt[2] = {m_pkt.x, m_pkt.y};
    WinMgrInputToScreen(this, m_pkt.window, pt);
    m_pkt.screenX = pt[0];
    m_pkt.screenY = pt[1];
  }
  if (!m_noFrameHit && m_pkt.window) {
    MSGS_WinFrameMouse r{&m_pkt, 7};
    if (AsBool(m_pkt.window->Msg(MSG_WinFrameMouse, MpPtr(&r)))) return IM_RTN_NOTHING;
  }
  if (!RouteMousePress(kind)) return IM_RTN_NOTHING;

  // The capture control takes every packet, in its own window's coordinates.
  m_pMouseTarget = m_pCapture;
  if (m_pCapture) {
    IControl* capWin = WindowOf(m_pCapture);
    if (capWin && capWin != m_pkt.window) {
      int32_t pt[2] = {m_pkt.x, m_pkt.y};
      if (m_pkt.window) WinMgrInputToScreen(this, m_pkt.window, pt);
      ToClient(this, capWin, pt);
      m_pkt.x = pt[0];
      m_pkt.y = pt[1];
      m_pkt.window = capWin;
    }
    m_pkt.target = m_pCapture;
  } else {
    m_pMouseTarget = HitTarget(m_pkt.window, m_pkt.x, m_pkt.y);
  }

  if (m_pPrevTarget && m_pPrevTarget != m_pMouseTarget && m_pMouseTarget != pgp[hTooltip]) {
    MOUSEPKT leave = m_pkt;
    leave.kind = MOUSE_LEAVE;
    leave.target = reinterpret_cast<IControl*>(m_pPrevTarget);
    IMObject* prev = m_pPrevTarget;
    m_pPrevTarget = m_pMouseTarget;
    prev->Msg(MSG_CtlMouse, MpPtr(&leave));
    // The move that entered a new control is not delivered: the control sees
    // its neighbour's leave first.
    if (kind == MOUSE_MOVE || kind == MOUSE_LDRAG) return IM_RTN_NOTHING;
  }
  m_pPrevTarget = m_pMouseTarget;
  IMObject* target = m_pMouseTarget;
  if (!target) return IM_RTN_NOTHING;

  if (!m_pCapture && m_rolloverLock == 0) Rollover(target);
  pgp[hActiveWin] = m_pkt.window;
  if (IMObject* tip = pgp[hTooltip]) {
    tip->Msg(MSG_CtlHideTooltip, 0);
    if (tip == target) return IM_RTN_NOTHING;
  }
  // A target without a window of its own (the command manager) keeps the
  // packet's window, so that it can still place the point.
  if (IControl* w = WindowOf(target)) m_pkt.window = w;
  if (m_pkt.window && AsBool(Msg(MSG_WMgrCaptionMouse, 0))) return IM_RTN_NOTHING;
  if (shell::Session().ttShowMs != 0)
    if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeResume, MpU32(WMGR_TIMER_HOVER));
  if (AsU32(target->Msg(MSG_DbOType, 0)) != CTLTYPE_CANVAS) RestoreCommandCursor();

  m_pkt.target = reinterpret_cast<IControl*>(target);
  const bool trackPos = target != pgp[hCmdMgr];
  int32_t screen[2] = {m_pkt.x, m_pkt.y};
  if (trackPos && m_pkt.window) WinMgrInputToScreen(this, m_pkt.window, screen);
  target->Msg(MSG_CtlMouse, MpPtr(&m_pkt));
  if (trackPos) {
    m_lastScreenX = screen[0];
    m_lastScreenY = screen[1];
  }
  return IM_RTN_NOTHING;
}

// Step 7 of the routing: answers false when the packet stops here.
bool CWinMgr::RouteMousePress(int32_t kind) {
  switch (kind) {
    case MOUSE_LDOWN:
      m_pressPkt = m_pkt;
      m_buttonHeld = true;
      m_pPressedWin = reinterpret_cast<IWindow*>(m_pkt.window);
      return true;
    case MOUSE_RDOWN:
      m_pressPkt = m_pkt;
      if (IMObject* cmds = pgp[hCmdMgr])
        if (AsBool(cmds->Msg(MSG_WMgrRightButtonEnter, 0))) return false;
      [[fallthrough]];
    case MOUSE_MDOWN:
      m_buttonHeld = true;
      m_pPressedWin = reinterpret_cast<IWindow*>(m_pkt.window);
      return true;
    case MOUSE_LUP:
    case MOUSE_RUP:
    case MOUSE_MUP:
      m_buttonHeld = false;
      return true;
    case MOUSE_WHEEL:
      // The wheel goes to the control the mouse last went to; when none is
      // left (a prompt or tooltip window closed since the pointer last
      // moved), to the control under the pointer.
      if (!m_pMouseTarget && !m_pCapture && m_pkt.window)
        m_pMouseTarget = HitTarget(m_pkt.window, m_pkt.x, m_pkt.y);
      if (m_pMouseTarget) {
        m_pkt.target = reinterpret_cast<IControl*>(m_pMouseTarget);
        m_pMouseTarget->Msg(MSG_CtlMouse, MpPtr(&m_pkt));
      }
      return false;
    default:
      return true;
  }
}

IMObject* CWinMgr::HitTarget(IControl* win, int32_t x, int32_t y) {
  IControl* hit = win ? win->CtlFindXY(x, y) : nullptr;
  if (hit && hit != win) return hit;
  if (IMObject* cmds = pgp[hCmdMgr]) return cmds;
  return pgp[hApplication];
}

void CWinMgr::Rollover(IMObject* target) {
  auto* w = reinterpret_cast<IWindow*>(WindowOf(target));
  auto* top = static_cast<IWindow*>(OnGetTopWindow());
  if (!w || w == top) return;
  const shell::SESSSETTINGS& s = shell::Session();
  if (!s.rolloverAlways && !(m_buttonHeld && s.rolloverDrag)) return;
  pgp[hActiveWin] = top;
  MSGS_WMgrWinInt r{w, 13};
  if (AsBool(OnRolloverCandidate(&r))) RestoreCommandCursor();
}

// ---------------------------------------------------------------------------
// Hover help

void* CWinMgr::OnHoverTimer() {
  IMObject* tm = pgp[hTimeMgr];
  if (tm) tm->Msg(MSG_TimePause, MpU32(WMGR_TIMER_HOVER));
  IMObject* target = m_pkt.target;
  if (shell::Session().ttShowMs == 0 || !m_tooltipsEnabled || !target) return RtnInt(1);
  // The target may have gone since the packet was routed: only a control that
  // is still in the control list, or the window manager itself, is asked.
  bool alive = target == this;
  if (!alive)
    if (auto* list = GPObj<IDbObject>(hControlList))
      alive = AsBool(target->Msg(MSG_DbIsChildOf, MpPtr(list)));
  if (!alive) return RtnInt(1);
  CTLHOVER r{m_pkt.target, m_pkt.x, m_pkt.y};
  target->Msg(MSG_CtlTooltip, MpPtr(&r));
  return RtnInt(1);
}

void* CWinMgr::OnSetHoverCtl(IControl* ctl) {
  if (IMObject* tip = pgp[hTooltip]) tip->Msg(MSG_CtlHideTooltip, 0);
  IMObject* old = pgp[hHoverCtl];
  if (old && old != ctl) old->Msg(MSG_CtlEndPopup, 0);
  pgp[hHoverCtl] = ctl;
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnEndTooltip() {
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, MpU32(WMGR_TIMER_TOOLTIP_END));
  if (IMObject* tip = pgp[hTooltip]) tip->Msg(MSG_CtlHideTooltip, 0);
  if (IMObject* cmds = pgp[hCmdMgr]) {
    cmds->Msg(MSG_CtlHideTooltip, 0);
    cmds->Msg(MSG_CmdMgrHideTip, 0);
  }
  pgp[hHoverCtl] = nullptr;
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Keys

void* CWinMgr::KeyFromEvent(uint32_t key, uint32_t mods) {
  const int64_t outer = m_keyEventMods;
  m_keyEventMods = mods;
  void* answer = Msg(MSG_CtlKey, key & 0xFFFF);
  m_keyEventMods = outer;
  return answer;
}

bool CWinMgr::ShiftCtrlHeld() {
  if (m_keyEventMods >= 0) return (m_keyEventMods & wplat::kModShift) && (m_keyEventMods & wplat::kModCtrl);
  return AsBool(OnKeyState(wplat::kVkShift)) && AsBool(OnKeyState(wplat::kVkControl));
}

void* CWinMgr::OnKey(uint32_t key) {
  if (m_modalCount > 0 && key == KEY_ESC)
    return RtnBool(AsBool(m_modal[static_cast<size_t>(m_modalCount)]->Msg(MSG_CtlKey, KEY_ESC)));
  // Esc in a dialog cancels it, whichever of its controls has the focus;
  // a control that uses Esc itself (an edit, a grid's cell editor) answers
  // it first. A button is not asked: any key it hears presses it.
  if (key == KEY_ESC)
    if (IControl* dialog = FocusDialogHost()) {
      IMObject* focus = pgp[hFocusObj];
      if (AsU32(focus->Msg(MSG_DbOType, 0)) != CTLTYPE_BUTTON && AsBool(focus->Msg(MSG_CtlKey, key)))
        return RtnBool(true);
      dialog->CtlReqDlgEnd();
      return RtnBool(true);
    }
  if (m_pKeyInterceptor && AsBool(m_pKeyInterceptor->Msg(MSG_CtlKey, key))) return RtnBool(true);
  const bool shiftCtrl = ShiftCtrlHeld();
  if (key == 0x17 && shiftCtrl) {
    // Ctrl+Shift+W: the screen shot of the active window, by the shell
    // services ("%Documents/screen.png").
    MSGS_WMgrScreenShot shot{nullptr};
    Msg(MSG_WMgrSaveScreenShot, MpPtr(&shot));
    return RtnBool(true);
  }
  if (key == 0x43 && shiftCtrl) {
    if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_CmdMgrScreenCap, 0);
    return RtnBool(false);
  }
  if (pgp[hCurAlert] && (key == KEY_ESC || key == KEY_ENTER))
    if (IMObject* tools = pgp[hToolsMgr]) {
      tools->Msg(MSG_CmdToolsCancel, 0);
      return RtnBool(false);
    }
  IMObject* to = pgp[hCmdMgr];
  if (!to) to = pgp[hFocusObj];
  if (!to) to = pgp[hApplication];
  return RtnBool(to && AsBool(to->Msg(MSG_CtlKey, key)));
}

// ---------------------------------------------------------------------------
// Focus and capture

void* CWinMgr::OnGetFocusCtl() { return pgp[hFocusObj] ? pgp[hFocusObj] : pgp[hApplication]; }

void* CWinMgr::OnSetFocusCtl(IMObject* obj) {
  IMObject* prev = pgp[hFocusObj];
  if (obj && obj == prev) return prev;
  IMObject* sys = pgp[hSystemM];
  if (m_focusLocked || (sys && AsBool(sys->Msg(MSG_SysIsShuttingDown, 0)))) return prev;
  if (prev && !AsBool(prev->Msg(MSG_CtlAskClosing, 0))) prev->Msg(MSG_CtlUnhighlight, 0);
  IMObject* now = obj ? obj : pgp[hApplication];
  pgp[hFocusObj] = now;
  if (!now) {
    if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_CmdMgrFocus, 0);
    return prev;
  }
  now->Msg(MSG_CtlHighlight, 0);
  if (IControl* win = WindowOf(now)) win->Msg(MSG_WinSetFocus, 0);
  return prev;
}

void* CWinMgr::OnSetKeyInterceptor(IMObject* obj) {
  IMObject* prev = m_pKeyInterceptor;
  m_pKeyInterceptor = obj;
  return prev;
}

void* CWinMgr::OnCaptureCtl(IControl* ctl) {
  IControl* prev = m_pCapture;
  if (ctl == prev) return prev;
  m_pCapture = ctl;
  wplat::IPlatform* host = shell::Host();
  if (!ctl) {
    if (host) host->ReleaseCapture();
    return prev;
  }
  IControl* win = ctl->CtlGetWindow();
  if (!win) return prev;
  // A window captures through a child: its canvas first, else its first child.
  if (win == ctl) {
    IDbObject* child = ctl->DbFindChild(CTLTYPE_CANVAS, 0xFFFFFFFFu);
    if (!child) child = ctl->DbFirstSL();
    if (!child) return prev;
  }
  if (host) host->SetCapture(static_cast<wplat::WinId>(reinterpret_cast<IWindow*>(win)->WinGetHwnd()));
  return prev;
}

// ---------------------------------------------------------------------------
// Synthetic packets

void* CWinMgr::OnGetLastMousePos(const MSGS_WMgrPoint* p) {
  if (!p || !p->point) return IM_RTN_NOTHING;
  p->point[0] = m_lastScreenX;
  p->point[1] = m_lastScreenY;
  if (p->control) ToClient(this, p->control, p->point);
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnSendMouse(const MSGS_WMgrSendMouse* p) {
  if (!p || !p->control) return IM_RTN_NOTHING;
  MOUSEPKT pkt{};
  pkt.kind = p->kind;
  int32_t pt[2] = {m_lastScreenX, m_lastScreenY};
  ToClient(this, p->control, pt);
  pkt.x = pt[0];
  pkt.y = pt[1];
  pkt.target = p->control;
  pkt.window = p->control->CtlGetWindow();
  pkt.screenX = m_lastScreenX;
  pkt.screenY = m_lastScreenY;
  p->control->Msg(MSG_CtlMouse, MpPtr(&pkt));
  return IM_RTN_NOTHING;
}

// Moving the user's pointer is not offered by every back end; the window
// manager converts the point and leaves the pointer where it is then.
void* CWinMgr::OnSetCursorInCtl(const MSGS_WMgrPoint* p) {
  if (!p || !p->control || !p->point) return IM_RTN_NOTHING;
  int32_t pt[2] = {p->point[0], p->point[1]};
  WinMgrInputToScreen(this, p->control, pt);
  OnSetCursorPos(pt);
  return IM_RTN_NOTHING;
}
