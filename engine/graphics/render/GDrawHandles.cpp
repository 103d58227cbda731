// Handles, their hit tests, the cursors of the input requests, and the
// window services passed on to the owner control and the device.
#include <cstdlib>

#include "graphics/render/GDrawImpl.h"
#include "tarnc/MsgSend.h"

namespace {

constexpr uint32_t kHandleLine = 0xffee0000;
constexpr uint32_t kHandleFill = 0xafee673b;
// Half the side of a handle square in device pixels. HitHandles spells out the matching 8 and 4 as
// plain numbers, so a change here must be made there as well.
constexpr int32_t kHalf = 4;  // pixels

}  // namespace

// An id of this family counts as handled even when its record is null; the request is then dropped
// or gets a fixed answer.
void* CGDraw::MsgHandles(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPDrawHandles:
      if (auto* r = MPARMPTR(const MSGS_GPDrawHandles*)) DrawHandles(r);
      return nullptr;
    case MSG_GPDrawHandle:
      if (auto* p = MPARMPTR(const GPOINT2D*)) DrawHandle(p);
      return nullptr;
    case MSG_GPHitHandles:
      return MPARMPTR(const MSGS_GPHitHandles*) ? RtnInt(HitHandles(MPARMPTR(const MSGS_GPHitHandles*)))
                                                : nullptr;
    case MSG_GPPtInHandle:
      return MPARMPTR(const MSGS_GPPtAt*) ? RtnBool(PtInHandle(MPARMPTR(const MSGS_GPPtAt*))) : nullptr;
    case MSG_GPNearPt:
      // A missing record answers 1, the same as NearPt gives for a point that is not near.
      return MPARMPTR(const MSGS_GPPtAt*) ? RtnBool(NearPt(MPARMPTR(const MSGS_GPPtAt*))) : RtnU32(1);
    case MSG_GPXHCsr2:
      if (auto* p = MPARMPTR(const GPOINT3D*)) XHCsr2(p);
      return nullptr;
    case MSG_GPXHCsr3:
      if (auto* p = MPARMPTR(const GPOINT3D*)) XHCsr3(p);
      return nullptr;
    case MSG_GPPickCsr:
      if (auto* p = MPARMPTR(const GPOINT3D*)) PickCsr(p);
      return nullptr;
    case MSG_GPLineCsr:
      if (auto* r = MPARMPTR(const MSGS_GPLineCsr*)) LineCsr(r);
      return nullptr;
    case MSG_GPWinCsr:
      if (auto* r = MPARMPTR(const MSGS_GPWinCsr*)) WinCsr(r);
      return nullptr;
    case MSG_GPRefresh:
      return ToOwner(MSG_CtlRefresh, 0);
    case MSG_DrawSaveAll:
      return ToOwner(MSG_GPSaveUnder, 0);
    case MSG_DrawRestoreAll:
      return ToOwner(MSG_GPRestoreUnder, 0);
    case MSG_CtlPushClip:
    case MSG_CtlPopClip:
      return ToOwner(idMsg, mp);
    case MSG_CtlGetRect:
      return &m_devRect;
    case MSG_DrawSetMode:
    case MSG_DrawGetMode:
      return MsgTo(m_pDev, idMsg, mp);
    case MSG_DrawSetDotted:
      // The device gets exactly 1 or 0, whatever non-zero value the caller passed.
      return MsgTo(m_pDev, idMsg, mp != 0 ? 1 : 0);
    case MSG_DrawIsDotted:
      return RtnBool(m_pDev && m_pDev->Msg(idMsg, mp) != nullptr);
    default:
      *handled = false;
      return nullptr;
  }
}

void* CGDraw::ToOwner(MSGID id, MPPTR mp) { return MsgTo(m_pOwner, id, mp); }

// The rectangle is read as x0, y0, x1, y1 in world units with y upward. The painter cleared here
// is not put back afterwards.
void CGDraw::DrawHandles(const MSGS_GPDrawHandles* r) {
  if (!r->rect) return;
  m_pPainter = nullptr;
  // Pixels turned into world units, so handles keep their size on screen at any zoom: with a
  // window 6 high on 300 pixels, 4 * 6 / 300 = 0.08.
  m_handle = kHalf * m_winH / m_devH;
  const double s = m_handle;
  if (!r->keepColors) {
    SetLColor(kHandleLine);
    SetFColor(kHandleFill);
  }
  const double x0 = r->rect[0], y0 = r->rect[1], x1 = r->rect[2], y1 = r->rect[3];
  // GPRECT2 starts at the top left corner and its height runs downward, hence y1 here and p->y + s
  // in DrawHandle.
  const GPRECT2 frame{x0, y1, x1 - x0, y1 - y0};
  Msg(MSG_GPRect2, MpPtr(&frame));
  // Centres are moved in by half a handle, so the squares touch the frame from inside, where
  // HitHandles looks for them.
  const double l = x0 + s, rt = x1 - s, b = y0 + s, t = y1 - s, mx = (l + rt) / 2, my = (b + t) / 2;
  const GPOINT2D at[9] = {{l, b}, {rt, t}, {l, t}, {rt, b}, {l, my}, {rt, my}, {mx, b}, {mx, t}, {mx, my}};
  for (const GPOINT2D& p : at) DrawHandle(&p);
}

// Works out the size again because a message can ask for one handle without DrawHandles. The
// outline follows the fill so that it stays visible on top.
void CGDraw::DrawHandle(const GPOINT2D* p) {
  m_handle = kHalf * m_winH / m_devH;
  const double s = m_handle;
  SetLWidth(0);
  const GPRECT2 sq{p->x - s, p->y + s, 2 * s, 2 * s};
  Msg(MSG_GPFillRect2, MpPtr(&sq));
  Msg(MSG_GPRect2, MpPtr(&sq));
}

// Compares device pixels, where y grows downward: corners[0] must be the lower left and corners[1]
// the upper right. For a box from 100 to 200 across and 50 to 150 down, the point (196, 52) lies
// in the top row and the right zone, so it answers GP_HANDLE_TOP_RIGHT.
int32_t CGDraw::HitHandles(const MSGS_GPHitHandles* r) {
  if (!r->corners) return GP_HANDLE_NONE;
  const TMATD* m = StackM();
  const POINT lo = ToDev2(m, r->corners[0]), hi = ToDev2(m, r->corners[1]);
  const int32_t left = lo.x, bottom = lo.y, right = hi.x, top = hi.y;
  const int32_t mx = (left + right) / 2, my = (top + bottom) / 2;
  const int32_t x = r->x, y = r->y;
  if (y < top) return GP_HANDLE_NONE;
  const bool leftZone = left < x && x < left + 8, rightZone = right - 8 < x && x < right;
  const bool midX = mx - 4 <= x && x <= mx + 4;
  // Rows are tried top, bottom, middle, and the first two answer at once even without a match. In
  // a box too low for separate rows the top one wins.
  if (top <= y && y < top + 8) {
    if (midX) return GP_HANDLE_TOP;
    if (x > mx + 4 && rightZone) return GP_HANDLE_TOP_RIGHT;
    if (x < mx - 4 && leftZone) return GP_HANDLE_TOP_LEFT;
    return GP_HANDLE_NONE;
  }
  if (bottom - 8 <= y && y < bottom) {
    if (x < mx - 4 && leftZone) return GP_HANDLE_BOTTOM_LEFT;
    if (midX) return GP_HANDLE_BOTTOM;
    if (rightZone) return GP_HANDLE_BOTTOM_RIGHT;
    return GP_HANDLE_NONE;
  }
  if (my - 4 <= y && y < my + 4) {
    // The sides come before the centre, so in a narrow box they win over GP_HANDLE_MOVE.
    if (leftZone) return GP_HANDLE_LEFT;
    if (rightZone) return GP_HANDLE_RIGHT;
    if (mx - 4 < x && x < mx + 4) return GP_HANDLE_MOVE;
  }
  return GP_HANDLE_NONE;
}

bool CGDraw::PtInHandle(const MSGS_GPPtAt* r) {
  if (!r->point) return false;
  const POINT p = WorldToDev2(*r->point);
  // Both ends count: a point at pixel 100 accepts 96 to 104.
  return p.x - kHalf <= r->x && r->x <= p.x + kHalf && p.y - kHalf <= r->y && r->y <= p.y + kHalf;
}

// Answers true when the position is not near: more than kHalf pixels away on either axis, or no
// point given. A distance of 5 gives true, 4 on both axes gives false.
bool CGDraw::NearPt(const MSGS_GPPtAt* r) {
  if (!r->point) return true;
  const POINT p = WorldToDev2(*r->point);
  // Widened to 64 bits so that the subtraction cannot overflow for far-off coordinates.
  const bool near = std::abs(int64_t{r->x} - p.x) <= kHalf && std::abs(int64_t{r->y} - p.y) <= kHalf;
  return !near;
}

void CGDraw::XHCsr2(const GPOINT3D* p) {
  m_lWidth = 0;
  GPOINT3D q = *p;
  OnToXYPlane(&q);
  // Each arm reaches 100 window widths from the point, 800 units for a window 8 wide; the vertical
  // line uses the width too.
  const double b = 100 * m_winW;
  const GLINE2D h{{q.x - b, q.y}, {q.x + b, q.y}}, v{{q.x, q.y - b}, {q.x, q.y + b}};
  Msg(MSG_GPLine2, MpPtr(&h));
  Msg(MSG_GPLine2, MpPtr(&v));
}

// Unlike XHCsr2, draws straight on the device, with lines that span m_devRect exactly. Each line
// is tested by itself, so a point below the rectangle but within its width still gets the vertical
// one.
void CGDraw::XHCsr3(const GPOINT3D* p) {
  m_lWidth = 0;
  const POINT d = WorldToDev3(*p);
  const RECT& rc = m_devRect;
  if (rc.top < d.y && d.y < rc.bottom) {
    // The RECT carries the two end points of the line, not an area.
    RECT l{rc.left, d.y, rc.right, d.y};
    Device(MSG_DrawLine, &l);
  }
  if (rc.left < d.x && d.x < rc.right) {
    RECT l{d.x, rc.top, d.x, rc.bottom};
    Device(MSG_DrawLine, &l);
  }
}

void CGDraw::PickCsr(const GPOINT3D* p) {
  m_lWidth = 0;
  const POINT d = WorldToDev3(*p);
  RECT r{d.x - kHalf, d.y - kHalf, d.x + kHalf, d.y + kHalf};
  Device(MSG_DrawRect, &r);
}

void CGDraw::LineCsr(const MSGS_GPLineCsr* r) {
  m_lWidth = 0;
  if (!r->from || !r->to) return;
  const TMATD* m = StackM();
  const POINT a = ToDev3(m, *r->from), b = ToDev3(m, *r->to);
  RECT l{a.x, a.y, b.x, b.y};
  Device(MSG_DrawLine, &l);
}

// The source works out the corners from the two points, and this renderer draws them through its
// own view.
void CGDraw::WinCsr(const MSGS_GPWinCsr* r) {
  m_lWidth = 0;
  if (!r->source || !r->current || !r->first) return;
  MSGS_GPWinCorners c{r->current, r->first};
  auto* corners = static_cast<const GPOINT3D*>(r->source->Msg(MSG_GPWinCorners, MpPtr(&c)));
  if (!corners) return;
  // Five points are read, so the source must answer with at least that many; the array is not
  // freed here.
  MSGS_GPPoints3 poly{5, 0, corners};
  Msg(MSG_GPPoly3, MpPtr(&poly));
}
