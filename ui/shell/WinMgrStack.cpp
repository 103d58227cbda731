/*
 * Keeps the shell's windows in stacking order, raises and activates them, converts and fits
 * coordinates to monitors, and draws and serves caption buttons on own-drawn frames. Stacking
 * starts from the platform's z-order, which is mapped back to window objects through the control
 * list. Rollover takes two steps: a candidate is noted while the mouse moves, then a timer raises
 * it if it is still the active window. Drawing and hit testing of the caption buttons share one
 * area calculation, and the button last hit is remembered for the tooltip. When a window goes
 * away, OnWindowGone must run so that the routing state holds no pointer to it.
 */
#include <algorithm>

#include "shell/ChildrenImpl.h"
#include "shell/ShellSessionImpl.h"
#include "shell/WinMgrImpl.h"
#include "tarnw/DocFile.h"
#include "tarnw/Draw.h"
#include "tarnw/Popups.h"
#include "tarnw/Tooltip.h"
#include "tarnw/UIStyleMgr.h"

namespace {

// Caption-button images and tooltips of the framework's resources.
constexpr uint32_t kImgWinMgrStackClose = 2, kImgWinMgrStackMax = 39, kImgRestore = 40, kImgMin = 33;
constexpr uint32_t kTipClose = 460, kTipMax = 461, kTipRestore = 485, kTipMin = 462;

// Right and bottom are inclusive here, unlike the platform's rectangles. The contents count only
// up to g_monitorCount.
CWinMgr::MonitorRect g_monitors[WMGR_MAX_MONITORS];
int32_t g_monitorCount = -1;  // -1: not read yet

// All four edges belong to the rectangle, which is why the monitor table stores right - 1 and
// bottom - 1.
bool WinMgrStackInRect(const int32_t* r, int32_t x, int32_t y) {
  return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

IDbObject* ControlList() { return GPObj<IDbObject>(hControlList); }

// The control list is searched with this test first, because only an object of this type may be
// cast to IWindow.
bool IsWindow(IDbObject* p) { return AsU32(p->Msg(MSG_DbOType, 0)) == CTLTYPE_WINDOW; }

// The caption buttons' area for the outer rectangle, moved by the inset.
void CaptionArea(const int32_t* rect, int32_t inset, int32_t* area, int32_t* imageTop) {
  // For a left edge of 0 and a right edge of 800 the area runs from 732 to 796 with the main menu
  // and from 731 to 797 without it. The max keeps the area from starting left of a narrow window;
  // the inset then moves both sides left by the same amount.
  const int32_t l = rect[0], t = rect[1], r = rect[2];
  if (shell::Session().mainMenu) {
    area[0] = std::max(r - 68, l + 5);
    area[1] = t + 5;
    area[2] = r - 4;
    area[3] = t + 26;
    *imageTop = t + 8;
  } else {
    area[0] = std::max(r - 69, l + 3);
    area[1] = t + 3;
    area[2] = r - 3;
    area[3] = t + 26;
    *imageTop = t + 7;
  }
  area[0] -= inset;
  area[2] -= inset;
}

}  // namespace

// ---------------------------------------------------------------------------
// Windows and stacking

IWindow* CWinMgr::WindowOfHandle(wplat::WinId id) {
  // Handle 0 means no window; without this test a window object whose own handle is 0 would match.
  if (!id) return nullptr;
  return reinterpret_cast<IWindow*>(shell::FindChild(ControlList(), [id](IDbObject* p) {
    return IsWindow(p) && reinterpret_cast<IWindow*>(p)->WinGetHwnd() == id;
  }));
}

// Fills the list front to back with the windows of layers 3 and 6, the two that OnRaiseWindow
// orders. Platform windows without user data or without an object in the control list are skipped.
// With no platform the list comes back empty. m_zOrder is only scratch space, refilled on each
// call.
void CWinMgr::StackedWindows(std::vector<IWindow*>* out) {
  out->clear();
  wplat::IPlatform* host = shell::Host();
  if (!host) return;
  m_zOrder.clear();
  host->ZOrder(&m_zOrder);
  for (wplat::WinId id : m_zOrder) {
    if (!host->UserData(id)) continue;
    IWindow* w = WindowOfHandle(id);
    if (!w) continue;
    const int32_t layer = w->WinGetLayer();
    if (layer == 3 || layer == 6) out->push_back(w);
  }
}

// Moves the window to the front of the list, then puts layer 3 ahead of layer 6 again. A window
// that is not in the list is not moved, but the layers are still put in order.
void* CWinMgr::OnRaiseWindow(const MSGS_WMgrWinInt* p) {
  if (!p || p->value == RAISE_NONE) return IM_RTN_NOTHING;
  std::vector<IWindow*> list;
  StackedWindows(&list);
  if (list.empty()) return IM_RTN_NOTHING;
  const std::vector<IWindow*> before = list;
  if (auto it = std::find(list.begin(), list.end(), p->window); it != list.end())
    std::rotate(list.begin(), it, it + 1);
  // From the first document window on, dialogs with embedded controls stay
  // above the document windows, in their order.
  size_t pos = list.size();
  // pos is the index of the first layer 6 window, or the list size until one is found. Each layer
  // 3 window found later is rotated in at pos, which keeps the order within both layers. Layers 6a
  // 3b 6c 3d become 3b 6a 6c 3d with pos 1, then 3b 3d 6a 6c with pos 2.
  for (size_t i = 0; i < list.size(); ++i) {
    const int32_t layer = list[i]->WinGetLayer();
    if (pos == list.size()) {
      if (layer == 6) pos = i;
      continue;
    }
    if (layer == 3) {
      std::rotate(list.begin() + static_cast<ptrdiff_t>(pos), list.begin() + static_cast<ptrdiff_t>(i),
                  list.begin() + static_cast<ptrdiff_t>(i) + 1);
      ++pos;
    }
  }
  // An unchanged order sends no placement messages, so raising the window that is already in front
  // costs nothing on screen.
  if (list == before) return IM_RTN_NOTHING;
  IWindow* prev = nullptr;
  // Each window is placed relative to the one before it in the list, so the messages must go out
  // front to back; the first gets null.
  for (IWindow* w : list) {
    w->Msg(MSG_WinSetPlacement, MpPtr(prev));
    prev = w;
  }
  return IM_RTN_NOTHING;
}

// The answer is an IWindow pointer passed as void*, so callers must cast it back to exactly that
// type. Null means that no window of layer 3 or 6 is shown.
void* CWinMgr::OnGetTopWindow() {
  StackedWindows(&m_stacked);
  return m_stacked.empty() ? nullptr : m_stacked.front();
}

// Prefers the frontmost open document, dialog or embedded window. Without a platform, or when the
// z-order has no such window, the first match in the control list is taken, whatever its place on
// screen.
void* CWinMgr::OnGetMainWindow() {
  IDbObject* ctlList = ControlList();
  if (!ctlList) return nullptr;
  auto isMain = [](IWindow* w) {
    const int32_t kind = w->WinGetKind();
    return (kind == WINTYPE_DOCUMENT || kind == WINTYPE_DIALOG || kind == WINTYPE_EMBEDDED) &&
           !w->WinIsClosed();
  };
  if (wplat::IPlatform* host = shell::Host()) {
    std::vector<wplat::WinId> order;
    host->ZOrder(&order);
    for (wplat::WinId id : order)
      if (IWindow* w = WindowOfHandle(id); w && isMain(w)) return w;
  }
  return shell::FindChild(ctlList,
                          [&](IDbObject* p) { return IsWindow(p) && isMain(reinterpret_cast<IWindow*>(p)); });
}

// Answers true only when the activation was really passed to the platform. Null stands for the
// main window. The raise follows the activation, so the layer order is applied to the z-order that
// the activation left behind.
void* CWinMgr::OnActivate(IWindow* win) {
  if (m_rolloverLock != 0) return RtnBool(false);
  if (!win) win = static_cast<IWindow*>(OnGetMainWindow());
  if (!win) return RtnBool(false);
  wplat::IPlatform* host = shell::Host();
  const wplat::WinId id = win->WinGetHwnd();
  if (!host || !id || host->ActiveWin() == id) return RtnBool(false);
  host->Activate(id);
  MSGS_WMgrWinInt r{win, RAISE_ACTIVATE};
  OnRaiseWindow(&r);
  return RtnBool(true);
}

// OnSetFocusCtl may keep the old focus, when it is locked or the system is shutting down; the
// platform window is activated all the same.
void* CWinMgr::OnFocusWindow(IWindow* win) {
  if (!win) return IM_RTN_NOTHING;
  OnSetFocusCtl(win);
  if (wplat::IPlatform* host = shell::Host()) host->Activate(win->WinGetHwnd());
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Rollover

void* CWinMgr::OnRolloverCandidate(const MSGS_WMgrWinInt* p) {
  // The target follows the pointer even over the active window, while the candidate changes only
  // for another window. True tells the caller that the candidate was taken, also when the delay is
  // 0 and no timer is started.
  IWindow* w = p ? p->window : nullptr;
  m_pRolloverTarget = w;
  if (w && w == static_cast<IMObject*>(pgp[hActiveWin])) return RtnBool(false);
  m_pRolloverCandidate = w;
  const int32_t delay = shell::Session().rolloverDelay;
  if (delay == 0 || !w) return RtnBool(true);
  if (IMObject* tm = pgp[hTimeMgr]) {
    // The pending timer is removed first, so the delay counts from the latest candidate.
    tm->Msg(MSG_TimeRemove, MpU32(WMGR_TIMER_ROLLOVER));
    MSGS_TimeAdd add{this, MSG_WMgrRolloverTimer, static_cast<uint32_t>(delay), WMGR_TIMER_ROLLOVER};
    tm->Msg(MSG_TimeAdd, MpPtr(&add));
  }
  return RtnBool(true);
}

void* CWinMgr::OnRolloverTimer() {
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimePause, MpU32(WMGR_TIMER_ROLLOVER));
  // Rollover sets the active window to the top one before it names the candidate, and OnMouse then
  // sets it to the window under the pointer. The two are equal here only if the pointer's last
  // routed packet still belonged to the candidate; otherwise nothing is raised.
  if (!m_pRolloverCandidate || m_pRolloverCandidate != static_cast<IMObject*>(pgp[hActiveWin]))
    return IM_RTN_NOTHING;
  pgp[hHoverWin] = m_pRolloverTarget;
  MSGS_WMgrWinInt r{m_pRolloverTarget, RAISE_ROLLOVER};
  OnRaiseWindow(&r);
  OnSendToWindows(MSG_WinRefresh);
  return IM_RTN_NOTHING;
}

// Drops the window manager's references to a window that is going away. The message to its
// children goes out first, while the window can still be reached.
void* CWinMgr::OnWindowGone(IWindow* win) {
  if (!win) return IM_RTN_NOTHING;
  if (pgp[hCurAlert] == win) pgp[hCurAlert] = nullptr;
  if (m_closeList) m_closeList->Forget(win);
  win->DbSendAll(MSG_WMgrWindowGone, win);
  if (m_pPressedWin == win) m_pPressedWin = nullptr;
  // Cleared without a comparison, since it may be a control inside the window; the next packet
  // would otherwise send it a leave.
  m_pPrevTarget = nullptr;
  const int32_t kind = win->WinGetKind();
  // For these kinds the mouse target and the capture go whatever they point to. The next wheel
  // packet then looks up the control under the pointer, as RouteMousePress does when no target is
  // left.
  if (kind == WINTYPE_TOOLTIP || kind == WINTYPE_TOPMOST) {
    m_pMouseTarget = nullptr;
    m_pCapture = nullptr;
  }
  // No pointer to a destroyed window may stay behind.
  if (m_pActiveWin == win) m_pActiveWin = nullptr;
  if (m_pFocusWin == win) m_pFocusWin = nullptr;
  if (m_pRolloverCandidate == win) m_pRolloverCandidate = nullptr;
  if (m_pRolloverTarget == win) m_pRolloverTarget = nullptr;
  if (m_pMouseTarget == win) m_pMouseTarget = nullptr;
  if (m_pCapture == win) m_pCapture = nullptr;
  if (m_pkt.window == win) m_pkt.window = nullptr;
  if (pgp[hHoverWin] == win) {
    pgp[hHoverWin] = nullptr;
    OnSetFocusCtl(nullptr);
  }
  // With no target the hover timer returns early, so no tooltip is asked of a control that went
  // with the window.
  m_pkt.target = nullptr;
  pgp[hHoverWin] = nullptr;
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Coordinates and monitors

void* CWinMgr::OnToScreen(const MSGS_WMgrPoint* p, bool toScreen) {
  // The window's top left corner is added or subtracted. On a window at 100, 50 the point 10, 10
  // becomes 110, 60 on the screen, and back again. A point that cannot be converted is left as it
  // was.
  if (!p || !p->control || !p->point) return IM_RTN_NOTHING;
  auto* win = reinterpret_cast<IWindow*>(p->control->CtlGetWindow());
  wplat::IPlatform* host = shell::Host();
  if (!win || !host) return IM_RTN_NOTHING;
  wplat::Rect r;
  if (!host->GetRect(win->WinGetHwnd(), &r)) return IM_RTN_NOTHING;
  const int32_t sign = toScreen ? 1 : -1;
  p->point[0] += sign * r.left;
  p->point[1] += sign * r.top;
  return IM_RTN_NOTHING;
}

int32_t CWinMgr::MonitorTable(const MonitorRect** pTable) {
  // The platform is asked once and the answer is kept, even when it is 0 because there was no
  // platform. A change of monitors shows only after ResetMonitorTable.
  if (g_monitorCount < 0) {
    g_monitorCount = 0;
    if (wplat::IPlatform* host = shell::Host()) {
      wplat::Monitor mons[WMGR_MAX_MONITORS];
      const int32_t n = std::clamp(host->Monitors(mons, WMGR_MAX_MONITORS), 0, WMGR_MAX_MONITORS);
      for (int32_t i = 0; i < n; ++i) {
        const wplat::Rect& a = mons[i].area;
        g_monitors[i] = {a.left, a.top, a.right - 1, a.bottom - 1};
      }
      g_monitorCount = n;
    }
  }
  if (pTable) *pTable = g_monitors;
  return g_monitorCount;
}

void CWinMgr::ResetMonitorTable() { g_monitorCount = -1; }

void* CWinMgr::OnGetMonitors(const MonitorRect** pTable) { return RtnInt(MonitorTable(pTable)); }

void* CWinMgr::OnFitToMonitor(const MSGS_WMgrFitToMonitor* p) {
  if (!p || !p->x || !p->y || !p->w || !p->h) return IM_RTN_NOTHING;
  const MonitorRect* table = nullptr;
  const int32_t n = MonitorTable(&table);
  if (n <= 0) return IM_RTN_NOTHING;
  int32_t& x = *p->x;
  int32_t& y = *p->y;
  int32_t& w = *p->w;
  int32_t& h = *p->h;
  // The monitor that holds the centre of the rectangle is used; if none does, the first one in the
  // table.
  const MonitorRect* m = &table[0];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r[4] = {table[i].left, table[i].top, table[i].right, table[i].bottom};
    if (WinMgrStackInRect(r, x + w / 2, y + h / 2)) {
      m = &table[i];
      break;
    }
  }
  x = std::max(x, m->left);
  // On a monitor from 0 to 1919, x 1800 with w 400 is 281 too far right and moves to 1519. With x
  // 100 and w 2000 the excess of 181 is more than the room on the left, so x becomes 0 and w 1919.
  if (const int32_t over = x + w - m->right; over > 0) {
    if (x - m->left < over) {
      x = m->left;
      w = m->right - m->left;
    } else {
      x -= over;
    }
  }
  y = std::max(y, m->top);
  const int32_t over = y + h - m->bottom + 26;  // the bottom 26 pixels stay free
  if (over <= 0) return IM_RTN_NOTHING;
  if (y - m->top < over) {
    y = m->top;
    h = m->bottom - m->top;
  } else {
    y -= over;
  }
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Own-drawn frames and caption buttons

void* CWinMgr::OnDrawFrame(const MSGS_WMgrDrawFrame* p) {
  if (!p || !p->draw || !p->rect) return IM_RTN_NOTHING;
  // A copy, because the coloured outlines shrink it step by step; the caption buttons below need
  // the outer rectangle unchanged.
  int32_t r[4] = {p->rect[0], p->rect[1], p->rect[2], p->rect[3]};
  IMObject* draw = p->draw;
  if ((p->kind == WINTYPE_DOCUMENT || p->kind == WINTYPE_EMBEDDED) && p->ownFrame) {
    draw->Msg(MSG_DrawSetPenColor, 0xFF000000u);
    draw->Msg(MSG_DrawRect, MpPtr(r));
    uint32_t colour = static_cast<uint32_t>(p->colour);
    if (p->document) colour = p->document == pgp[hCurDoc] ? 0x7B : 0x7A;
    draw->Msg(MSG_DrawSetPenColor, colour);
    for (int i = 0; i < 2; ++i) {
      r[0] += 1, r[1] += 1, r[2] -= 1, r[3] -= 1;
      draw->Msg(MSG_DrawRect, MpPtr(r));
    }
    if (p->kind == WINTYPE_DOCUMENT) {
      MSGS_WMgrDrawCaptionButtons b{p->window, p->draw, p->rect, p->colour, p->maximised};
      OnDrawCaptionButtons(&b);
    }
  } else if (p->kind == WINTYPE_POPUP || p->kind == WINTYPE_TOOLTIP || p->kind == WINTYPE_TOPMOST) {
    draw->Msg(MSG_DrawSetPenColor, 0xFF000000u);
    draw->Msg(MSG_DrawRect, MpPtr(r));
  }
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnDrawCaptionButtons(const MSGS_WMgrDrawCaptionButtons* p) {
  if (!p || !p->draw || !p->rect || !p->window) return IM_RTN_NOTHING;
  const int32_t inset = AsInt(p->window->Msg(MSG_WinGetCaptionInset, 0));
  int32_t area[4];
  int32_t imageTop = 0;
  CaptionArea(p->rect, inset, area, &imageTop);
  const int32_t left = p->rect[0] + 5;
  // With a right edge of 800 and no inset the images start at 777, 757 and 737, a step of 20 that
  // OnCaptionHitTest divides by. In a narrow window the leftmost buttons are dropped first:
  // minimise, then maximise, then close.
  const int32_t x = p->rect[2] - 23 - inset;
  const bool styled = !shell::Session().mainMenu;
  IMObject* styles = pgp[hUIStyleMgr];
  RECT box{area[0], area[1], area[2], area[3]};
  const MSGS_UIStyleDrawChildren styleRec{p->window, &box};
  if (styled && styles) styles->Msg(MSG_UIStyleGroupBack, MpPtr(&styleRec));
  if (x < left) return IM_RTN_NOTHING;
  IMObject* rsc = pgp[hRscMgr];
  auto image = [&](uint32_t id, int32_t at) {
    if (!rsc) return;
    auto* img = static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(id)));
    if (!img) return;
    MSGS_DrawImage r{img, at, imageTop};
    p->draw->Msg(MSG_DrawImage, MpPtr(&r));
  };
  image(kImgWinMgrStackClose, x);
  if (x - 20 >= left) image(p->maximised ? kImgRestore : kImgWinMgrStackMax, x - 20);
  if (x - 40 >= left) image(kImgMin, x - 40);
  if (styled && styles) styles->Msg(MSG_UIStyleGroupFrame, MpPtr(&styleRec));
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnCaptionHitTest(const MSGS_WMgrCaptionHit* p) {
  if (!p || !p->rect) return RtnInt(0);
  int32_t area[4];
  int32_t imageTop = 0;
  CaptionArea(p->rect, 0, area, &imageTop);
  if (!WinMgrStackInRect(area, p->x, p->y)) return RtnInt(0);
  // Counts buttons from the right, starting at 1; 0 is left for a miss. With the area's right edge
  // at 797, x 776 gives 19 / 20 + 1 = 1, close, and x 775 gives 20 / 20 + 1 = 2, maximise.
  return RtnInt((area[2] - p->x - 2) / 20 + 1);
}

void* CWinMgr::OnCaptionHover(const MSGS_WMgrCaptionHit* p) {
  if (!p || !p->rect) return RtnBool(false);
  const int32_t hit = AsInt(OnCaptionHitTest(p));
  // Holds -1 when no button is hit; OnCaptionTooltip reads it later to choose its text.
  m_captionButton = hit - 1;
  if (hit != 0) return RtnBool(false);
  const int32_t* r = p->rect;
  // This is also true for points far outside the rectangle, so the test below is needed as well.
  // True is answered only for the 7 pixel border inside the frame, where the hover timer is
  // paused.
  const bool nearEdge = p->x - r[0] < 7 || r[2] - p->x < 7 || p->y - r[1] < 7 || r[3] - p->y < 7;
  if (!nearEdge || !WinMgrStackInRect(r, p->x, p->y)) return RtnBool(false);
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimePause, MpU32(WMGR_TIMER_HOVER));
  return RtnBool(true);
}

// Runs on the packet that OnMouse has stored in m_pkt; true stops that packet from reaching a
// control. Over a button each kind of packet is taken, but only a left press acts.
void* CWinMgr::OnCaptionMouse() {
  auto* win = reinterpret_cast<IWindow*>(m_pkt.window);
  if (!win || !AsBool(win->Msg(MSG_WinHasCaptionButtons, 0))) return RtnBool(false);
  int32_t* outer = &win->CtlGetRect()->left;

  MSGS_WMgrCaptionHit hit{outer, m_pkt.x, m_pkt.y};
  const int32_t button = AsInt(OnCaptionHitTest(&hit));
  if (button == 0) return RtnBool(false);
  // Naming the window manager as the target lets OnHoverTimer ask it, rather than a control, for
  // the tooltip.
  m_pkt.target = reinterpret_cast<IControl*>(static_cast<IMObject*>(this));
  m_captionButton = button - 1;
  OnSetCursor(WMCSR_ARROW);
  if (m_pkt.kind != MOUSE_LDOWN) return RtnBool(true);
  switch (m_captionButton) {
    case 0:
      win->Msg(MSG_WinClose, 0);
      break;
    case 1: {
      const bool minimised = AsBool(win->Msg(MSG_WinIsMinimized, 0));
      // A minimised window is first set to not maximised. The state is read again afterwards, so
      // the toggle works on what this call left.
      if (minimised) win->Msg(MSG_WinSetMaximized, MpBool(false));
      win->Msg(MSG_WinSetMaximized, MpBool(!AsBool(win->Msg(MSG_WinIsMaximized, 0))));
      break;
    }
    case 2:
      win->Msg(MSG_WinMinimize, 0);
      break;
  }
  return RtnBool(true);
}

// Answers 0 only when a hover window exists but no known button was hit. A missing text or point
// still gives 1, without a tooltip.
void* CWinMgr::OnCaptionTooltip(const int32_t* pt) {
  auto* win = GPObj<IWindow>(hHoverWin);
  if (!win) return RtnInt(1);
  uint32_t text = 0;
  switch (m_captionButton) {
    case 0:
      text = kTipClose;
      break;
    case 1:
      text = AsBool(win->Msg(MSG_WinIsMaximized, 0)) ? kTipRestore : kTipMax;
      break;
    case 2:
      text = kTipMin;
      break;
    default:
      return RtnInt(0);
  }
  IMObject* rsc = pgp[hRscMgr];
  auto* tip = rsc ? static_cast<const char16_t*>(rsc->Msg(MSG_RscGetText, MpU32(text))) : nullptr;
  if (pt && tip) MakeTooltip(win, pt[0] + 12, pt[1] + 23, tip);
  return RtnInt(1);
}

// ---------------------------------------------------------------------------
// The user-interface font and the right button of views

void* CWinMgr::OnSetDefaultFont(IMObject* draw) {
  if (!draw) return IM_RTN_NOTHING;
  MSGS_DrawSetFont r{nullptr, shell::Session().textHeight, 0, 0, 0};
  draw->Msg(MSG_DrawSetFont, MpPtr(&r));
  return IM_RTN_NOTHING;
}

// The right button of a view: as Enter, or one of the popup menus, which come
// with the menus; without them the button does nothing else.
namespace {

// A number given by the caller wins; 0 means that the control's document is asked, and the result
// is 0 if it has none.
uint32_t OrFromDoc(int32_t given, IControl* ctl, MSGID ask) {
  if (given != 0) return static_cast<uint32_t>(given);
  auto* doc = static_cast<IMObject*>(ctl->Msg(MSG_CtlGetDoc, 0));
  return doc ? AsU32(doc->Msg(ask, 0)) : 0;
}

}  // namespace

void* CWinMgr::OnContextMenu(const MSGS_WMgrContextMenu* p) {
  if (!p || !p->view) return IM_RTN_NOTHING;
  const int32_t kind = shell::Session().rbType;
  if (kind == 0) {
    if (IMObject* scripts = pgp[hScriptMgr]) scripts->Msg(MSG_ScriptEnter, 0);
    return IM_RTN_NOTHING;
  }
  if (kind != 1 && kind != 2) return IM_RTN_NOTHING;
  // The w and h fields carry menu numbers here, not a size.
  const uint32_t bar = OrFromDoc(p->w, p->view, MSG_DocFileMenuKind);
  const uint32_t menu = OrFromDoc(p->h, p->view, MSG_DocFileGetPopupMenu);
  if (kind == 1)
    MakePopupMenuC(p->view, p->x, p->y, bar, menu, 0);
  else
    MakePopupMenuR(p->view, p->x, p->y, bar, menu, 0);
  return IM_RTN_NOTHING;
}

// Returns the new popup, or null when the control has no window or no popup was made. The item is
// handed over as the popup's context after it is created.
void* CWinMgr::OnPopupMenuRC(const MSGS_WMgrPopupMenuRC* p) {
  if (!p || !p->control || !p->control->CtlGetWindow()) return nullptr;
  const uint32_t bar = OrFromDoc(p->w, p->control, MSG_DocFileMenuKind);
  const uint32_t menu = OrFromDoc(p->h, p->control, MSG_DocFileGetRCMenu);
  IControl* popup = MakePopupMenuRC(p->control, p->x, p->y, bar, menu, 0);
  if (popup) popup->Msg(MSG_CtlSetContext, MpPtr(p->item));
  return popup;
}
