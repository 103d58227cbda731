// Where the windows of documents and their views go, making them, and the
// current canvas.
#include "shell/WinMgrImpl.h"
#include "shell/docs/DocMgrImpl.h"
#include "tarnw/BkImage.h"

namespace {

// The default window: 1060 by 844 pixels, centred on the mouse.
constexpr int32_t kDefWidth = 1060;
constexpr int32_t kDefHeight = 844;
// Where a window that lies on no monitor goes.
constexpr int32_t kHomeX = 100;
constexpr int32_t kHomeY = 100;
// The gap between tiled views.
constexpr int32_t kTileGap = 4;
// View kinds of the three tiled views, after the first.
constexpr int32_t kTileKinds[] = {7, 5, 4};

// All four edges count as inside, matching the inclusive monitor rectangles: a monitor from 0 to
// 1919 holds 1919 but not 1920.
bool Holds(const CWinMgr::MonitorRect& m, int64_t x, int64_t y) {
  return x >= m.left && x <= m.right && y >= m.top && y <= m.bottom;
}

// One axis: moved back onto [lo, hi) and, when still too long, cut at hi.
void FitAxis(int64_t* start, int64_t* end, int64_t lo, int64_t hi) {
  // Moving comes before cutting, so the length survives when it can. With lo 0 and hi 1920, a span
  // 1500 to 2560 is 640 too far and becomes 860 to 1920.
  if (*end > hi) {
    *start -= *end - hi;
    *end = hi;
  }
  // The low edge is checked second and so wins for a span that is too long. With lo 0 and hi 800,
  // 100 to 1160 first becomes -260 to 800, then 0 to 1060, and the last step cuts it to 0 to 800.
  if (*start < lo) {
    *end += lo - *start;
    *start = lo;
  }
  if (*end > hi) *end = hi;
}

// Saturates instead of wrapping, so an extreme 64-bit result stays at the nearest end of the
// 32-bit range.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

}  // namespace

// The reply is the m_noWindows setting, not success; OnMakeDocWindow makes no default window when
// it is 1. A null out asks for the setting alone.
void* CDocMgr::OnDefWinPlace(WINPLACE* out) {
  if (!out) return RtnInt(m_noWindows);
  int32_t mouse[2] = {};
  if (IMObject* wm = pgp[hWinMgr]) {
    MSGS_WMgrPoint p{nullptr, mouse};
    wm->Msg(MSG_WMgrGetLastMousePos, MpPtr(&p));
  }
  *out = WINPLACE{nullptr, mouse[0] - kDefWidth / 2, mouse[1] - kDefHeight / 2, kDefWidth, kDefHeight, 0};
  // The mouse is the centre of the rectangle, so the centre test finds its monitor even when the
  // corner lies outside. Mouse (100, 100) gives corner (-430, -322), which on a monitor starting
  // at (0, 0) is moved to (0, 0).
  OnFitWinPlace(out);
  return RtnInt(m_noWindows);
}

// The window manager's monitor rectangles include their right and bottom
// edges; a window fits when it ends one past them.
void* CDocMgr::OnFitWinPlace(WINPLACE* p) {
  if (!p) return IM_RTN_NOTHING;
  const CWinMgr::MonitorRect* table = nullptr;
  IMObject* wm = pgp[hWinMgr];
  const int32_t n = wm ? AsInt(wm->Msg(MSG_WMgrGetMonitors, MpPtr(&table))) : 0;
  // Without a monitor table there is nothing to fit to, and the placement stays exactly as the
  // caller gave it.
  if (n <= 0 || !table) return IM_RTN_NOTHING;
  // Sums in 64 bits: placements come from files and other programs.
  int64_t x = p->x, y = p->y;
  // A negative size counts as zero and is written back as zero once the fit is done.
  const int64_t w = p->width < 0 ? 0 : p->width, h = p->height < 0 ? 0 : p->height;
  const CWinMgr::MonitorRect* m = nullptr;
  // The monitor under the top left corner is preferred; the centre is tried only when no monitor
  // holds that corner. Both loops stop at the first hit, so table order decides between
  // overlapping monitors.
  for (int32_t i = 0; i < n && !m; ++i)
    if (Holds(table[i], x, y)) m = &table[i];
  for (int32_t i = 0; i < n && !m; ++i)
    if (Holds(table[i], x + w / 2, y + h / 2)) m = &table[i];
  if (!m) {
    // The home position is in screen coordinates, not relative to this monitor. If the first
    // monitor starts at x 1920, FitAxis moves 100 up to 1920, so the window still lands on it,
    // with its size kept where it fits.
    m = &table[0];
    x = kHomeX;
    y = kHomeY;
  }
  int64_t r = x + w, b = y + h;
  // FitAxis wants an end one past the last pixel, hence the 1 added to the inclusive edge, in 64
  // bits so that it cannot overflow.
  FitAxis(&x, &r, m->left, int64_t{m->right} + 1);
  FitAxis(&y, &b, m->top, int64_t{m->bottom} + 1);
  p->x = Clamp32(x);
  p->y = Clamp32(y);
  p->width = Clamp32(r - x);
  p->height = Clamp32(b - y);
  return IM_RTN_NOTHING;
}

// Asks the window for its screen rectangle first, and pieces one together from its device and
// origin when it gives none.
void* CDocMgr::OnCtlWinPlace(const MSGS_DMgrCtlWinPlace* r) {
  if (!r || !r->control || !r->placement) return IM_RTN_NOTHING;
  WINPLACE& out = *r->placement;
  // Cleared before the window is looked up, so a control without a window yields an all-zero
  // placement, not stale values.
  out = WINPLACE{};
  IControl* win = r->control->CtlGetWindow();
  if (!win) return IM_RTN_NOTHING;
  int32_t rect[4] = {};
  if (win->Msg(MSG_WinGetScreenRect, MpPtr(rect))) {
    out.x = rect[0], out.y = rect[1], out.width = rect[2], out.height = rect[3];
    return IM_RTN_NOTHING;
  }
  if (const auto* dev = static_cast<const DEVICE*>(win->Msg(MSG_ImgGetDevice, 0))) {
    // The device rectangle includes its last pixel: 0 to 799 is a width of 800.
    out.width = dev->rect.right - dev->rect.left + 1;
    out.height = dev->rect.bottom - dev->rect.top + 1;
  }
  int32_t origin[2] = {0, 0};
  // The window's own point (0, 0) is converted to the screen in place, which gives its top left
  // corner there.
  if (IMObject* wm = pgp[hWinMgr]) {
    MSGS_WMgrPoint p{win, origin};
    wm->Msg(MSG_WMgrToScreen, MpPtr(&p));
  }
  out.x = origin[0];
  out.y = origin[1];
  return IM_RTN_NOTHING;
}

// A placement from the caller is fitted and used whatever m_noWindows says; only the default
// placement respects that setting.
void* CDocMgr::OnMakeDocWindow(const MSGS_DMgrMakeDocWindow* r) {
  if (!r) return nullptr;
  WINPLACE place{};
  if (r->placement) {
    place = *r->placement;
    OnFitWinPlace(&place);
  } else if (AsInt(OnDefWinPlace(&place)) == 1) {
    return nullptr;
  }
  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, place.x, place.y, place.width, place.height, true,
                            (place.flags & 1) != 0);
  // The document is attached after the window exists; a failed MakeWindow skips this and null goes
  // back to the caller.
  if (win) win->Msg(MSG_CtlSetDoc, MpPtr(r->document));
  return win;
}

// The size comes from the request and the corner from the latest mouse packet, or (0, 0) without
// one. Unlike OnMakeDocWindow this does not look at m_noWindows.
void* CDocMgr::OnMakeDocView(const MSGS_DMgrMakeDocView* r) {
  if (!r) return nullptr;
  WINPLACE place{nullptr, 0, 0, r->width, r->height, 0};
  if (IMObject* wm = pgp[hWinMgr])
    if (const auto* pkt = static_cast<const MOUSEPKT*>(wm->Msg(MSG_WMgrGetMousePkt, 0))) {
      place.x = pkt->screenX;
      place.y = pkt->screenY;
    }
  OnFitWinPlace(&place);
  IWindow* win =
      MakeWindow(WINTYPE_DIALOG, nullptr, place.x, place.y, place.width, place.height, true, false);
  if (win) win->Msg(MSG_CtlSetDoc, MpPtr(r->document));
  return win;
}

// Opens three more views right of, below and diagonally from the given one, then changes the kind
// of the given view itself. Documents that do not report being a drawing are left alone.
void* CDocMgr::OnTileViews(IMObject* view) {
  if (!view) return IM_RTN_NOTHING;
  auto* doc = static_cast<IMObject*>(view->Msg(MSG_ViewGetDoc, 0));
  if (!doc || !doc->Msg(MSG_DocFileIsDrawing, 0)) return IM_RTN_NOTHING;
  WINPLACE p{};
  if (auto* canvas = static_cast<IControl*>(view->Msg(MSG_ViewGetCanvas, 0))) {
    MSGS_DMgrCtlWinPlace c{canvas, &p};
    OnCtlWinPlace(&c);
  }
  const int32_t dx = p.width + kTileGap, dy = p.height + kTileGap;
  // For an 800 by 600 window at (10, 20) the steps are 804 and 604, so the new views open at (814,
  // 20), (10, 624) and (814, 624).
  const int32_t offsets[3][2] = {{dx, 0}, {0, dy}, {dx, dy}};
  for (size_t i = 0; i < 3; ++i) {
    // Each view starts from a fresh copy of the first placement; adding to one shared copy would
    // pile the offsets up.
    WINPLACE at = p;
    at.x += offsets[i][0];
    at.y += offsets[i][1];
    MSGS_DMgrAddView v{&at, kTileKinds[i], nullptr};
    doc->Msg(MSG_DocFileOpenView, MpPtr(&v));
  }
  MSGS_ViewSetKind k{1, 0, 0};
  view->Msg(MSG_ViewSetKind, MpPtr(&k));
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnAddView(const MSGS_DMgrAddView* r) {
  EndTooltip();
  IDocFile* cur = CurDoc();
  if (!r || !cur) return IM_RTN_NOTHING;
  // The document works on a copy, so anything it writes into the request cannot reach the caller's
  // const one.
  MSGS_DMgrAddView copy = *r;
  cur->Msg(MSG_DocFileOpenView, MpPtr(&copy));
  return IM_RTN_NOTHING;
}

// Climbs to the enclosing window and takes a canvas below it. Nothing is remembered, so each call
// with a canvas sets it again, unlike OnCanvasOfWin.
void* CDocMgr::OnCanvasOfCtl(IControl* ctl) {
  if (!ctl) return IM_RTN_NOTHING;
  IDbObject* win = ctl->DbFindParent(CTLTYPE_WINDOW, 0xFFFFFFFF);
  IDbObject* canvas = win ? win->DbFindChild(CTLTYPE_CANVAS, 0xFFFFFFFF) : nullptr;
  if (canvas) Msg(MSG_DMgrSetCurCanvas, MpPtr(canvas));
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnCanvasOfWin(IControl* ctl) {
  IControl* win = ctl ? ctl->CtlGetWindow() : nullptr;
  if (!win || win == m_canvasWin) return IM_RTN_NOTHING;
  // Remembered before the search, so repeated calls for one window cost nothing, even when it has
  // no canvas. The current canvas then stays as it was.
  m_canvasWin = win;
  IDbObject* end = win->DbSLEnd();
  // The list ends at the DbSLEnd marker, which is not an element, so the walk must stop there as
  // well as at null. The first canvas wins.
  for (IDbObject* p = end ? win->DbFirstSL() : nullptr; p && p != end; p = p->DbNextMain())
    if (p->DbOType() == CTLTYPE_CANVAS) {
      Msg(MSG_DMgrSetCurCanvas, MpPtr(p));
      break;
    }
  return IM_RTN_NOTHING;
}
