// The renderer's view: device binding, the view record and its matrices, the
// conversions, and what moves the view.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/render/GDrawImpl.h"

namespace {

// A value within 1e-9 of zero takes the fallback.
double Or(double v, double fallback) { return DNZero(v) ? fallback : v; }

// The vector is turned in a copy, so the caller's direction and up vectors can go through several
// matrices in a row unchanged.
GPOINT3D Mul(const GPOINT3D& v, const TMATD& m) {
  GPOINT3D p = v;
  TFormDV3(&m, &p);
  return p;
}

}  // namespace

// Many handled messages return null, so the return value cannot say whether the id was a view
// message; handled does, and the default case clears it. Pointers returned for the view, the
// matrices and the device info lead to live members, whose contents change with later messages.
void* CGDraw::MsgView(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPSetDevice:
      if (auto* r = MPARMPTR(const MSGS_GPSetDevice*)) OnSetDevice(r);
      return nullptr;
    case MSG_GPSetView:
      // A null view is allowed: OnSetView then derives the window and matrices again from the
      // record it already holds.
      OnSetView(MPARMPTR(GVIEW*));
      return nullptr;
    case MSG_GPGetView:
      return m_pView;
    case MSG_GPSetCenter:
      if (auto* p = MPARMPTR(const GPOINT3D*)) {
        // The new centre goes through m_pView, since OnSetView copies that record over m_view and
        // would undo a change made to m_view alone.
        m_pView->centre = *p;
        OnSetView(m_pView);
      }
      return nullptr;
    case MSG_GPPanDev:
      if (auto* r = MPARMPTR(const MSGS_GPPanDev*)) OnPanDev(r);
      return nullptr;
    case MSG_GPPan3:
      if (auto* r = MPARMPTR(const MSGS_GPPan3*)) OnPan3(r);
      return nullptr;
    case MSG_GPZoomAt:
      if (auto* r = MPARMPTR(const MSGS_GPZoomAt*)) OnZoomAt(r);
      return nullptr;
    case MSG_GPZoomExt:
      if (auto* e = MPARMPTR(const GEXT3*)) OnZoomExt(e);
      return nullptr;
    case MSG_GPStdView:
      if (auto* r = MPARMPTR(const MSGS_GPStdView*)) OnStdView(r);
      return nullptr;
    case MSG_GPGetWindow:
      if (auto* r = MPARMPTR(const MSGS_GPGetWindow*)) {
        *r->left = m_winL;
        *r->bottom = m_winB;
        *r->width = m_winW;
        *r->height = m_winH;
      }
      return nullptr;
    case MSG_GPGetWinRect:
      if (auto* d = MPARMPTR(double*)) {
        // The order is left, top, right, bottom. World y grows upward, so the top is the bottom
        // plus the height.
        d[0] = m_winL;
        d[1] = m_winB + m_winH;
        d[2] = m_winL + m_winW;
        d[3] = m_winB;
      }
      return nullptr;
    case MSG_GPGetWinSize:
      if (auto* r = MPARMPTR(const MSGS_GPGetWinSize*)) {
        *r->width = m_winW;
        *r->height = m_winH;
      }
      return nullptr;
    case MSG_GPGetViewSize:
      if (auto* v = MPARMPTR(GVIEW*)) {
        v->width = m_view.width;
        v->height = m_view.height;
      }
      return nullptr;
    case MSG_GPGetViewInfo:
      if (auto* out = MPARMPTR(GPVIEWINFO*)) OnGetViewInfo(out);
      return nullptr;
    case MSG_GPGetViewTM:
      return &m_w2v;
    case MSG_GPGetInvViewTM:
      return &m_v2w;
    case MSG_GPGetDevice:
    case MSG_CtlGetDraw:
      return m_pDev;
    case MSG_GPGetDevInfo:
      return &m_devInfo;
    case MSG_GPGetDpi:
      return RtnInt(m_dpiX);
    case MSG_GPPixelSize:
      // World units per device row: a window 200 high on 1000 rows gives 0.2.
      if (auto* d = MPARMPTR(double*)) *d = m_winH / m_devH;
      return RtnU32(1);
    case MSG_GPPickTol:
      if (auto* d = MPARMPTR(double*)) *d = 3.0 * m_winH / m_devH;
      return RtnU32(1);
    case MSG_GPWorldPerInch:
      // An inch holds m_dpiY rows, so at 96 dpi and 0.2 units per row the answer is 19.2.
      if (auto* d = MPARMPTR(double*)) *d = m_dpiY * m_winH / m_devH;
      return nullptr;
    case MSG_GPDistToDev:
      if (auto* d = MPARMPTR(const double*)) return RtnInt(DistToDev(*d));
      return nullptr;
    case MSG_GPWorldToDev2:
      if (auto* r = MPARMPTR(const MSGS_GPWorldToDev2*)) *r->out = WorldToDev2(*r->in);
      return RtnU32(1);
    case MSG_GPWorldToDev3:
      if (auto* r = MPARMPTR(const MSGS_GPWorldToDev3*)) *r->out = WorldToDev3(*r->in);
      return RtnU32(1);
    case MSG_GPDevToWorld2:
      if (auto* r = MPARMPTR(const MSGS_GPDevToWorld2*)) {
        GPOINT3D p;
        DevToWorld3(*r->in, &p);
        r->out->x = p.x;
        r->out->y = p.y;
      }
      return RtnU32(1);
    case MSG_GPDevToWorld3:
      if (auto* r = MPARMPTR(const MSGS_GPDevToWorld3*)) DevToWorld3(*r->in, r->out);
      return RtnU32(1);
    case MSG_GPToXYPlane:
      if (auto* p = MPARMPTR(GPOINT3D*)) OnToXYPlane(p);
      return nullptr;
    case MSG_GPIsOutside:
      return RtnBool(IsOutside(MPARMPTR(const GEXT3*)));
    case MSG_GPBoxOffDevice:
      return RtnBool(BoxOffDevice(MPARMPTR(const GEXT3*), 0));
    case MSG_GPBoxOffDeviceBy:
      if (const auto* r = MPARMPTR(const MSGS_GPBoxOffDeviceBy*))
        return RtnBool(r->margin >= 0 && BoxOffDevice(r->box, r->margin));
      return RtnBool(false);
    case MSG_GPWinCorners:
      return WinCorners(MPARMPTR(const MSGS_GPWinCorners*));
    case MSG_GPViewOnPlane:
      return ViewOnPlane(MPARMPTR(const GPLANE3*));
    default:
      *handled = false;
      return nullptr;
  }
}

// Takes the device, its rectangle and its resolution but leaves the window and matrices alone.
// They keep the former device's aspect until OnSetView runs, so a change of rectangle has to be
// followed by a set-view message.
void CGDraw::OnSetDevice(const MSGS_GPSetDevice* r) {
  m_pDev = r->device;
  // Without a rectangle the previous one stays in force.
  if (r->rect) m_devRect = *r->rect;
  if (m_pDev) {
    if (auto* d = static_cast<const DEVICE*>(m_pDev->Msg(MSG_ImgGetDevice, 0))) m_devInfo = *d;
  }
  m_x0 = m_devRect.left;
  m_y0 = m_devRect.top;
  // A rectangle narrower than one pixel would divide by zero in every
  // conversion; such a device counts as one pixel.
  const int64_t w = int64_t{m_devRect.right} - m_devRect.left + 1;
  // Both edges belong to the rectangle, hence the added one: rows 0 to 599 make 600. The 64-bit
  // difference cannot overflow for extreme edges.
  const int64_t h = int64_t{m_devRect.bottom} - m_devRect.top + 1;
  m_devW = static_cast<double>(w < 1 ? 1 : w);
  m_devH = static_cast<double>(h < 1 ? 1 : h);
  if (r->dpiX != 0) {
    m_dpiX = r->dpiX;
    m_dpiY = r->dpiY;
  } else {
    // With no resolution given, the horizontal one comes from the device info; the vertical one
    // follows it only while still zero, so an earlier value is kept.
    m_dpiX = m_devInfo.dpiX;
    if (m_dpiY == 0) m_dpiY = m_dpiX;
  }
}

// Derives the window, rotation, matrices and axes from the view record. The pointer passed in is
// kept, not just its contents, so the record must outlive its use here; the pan and zoom handlers
// edit it through m_pView and then call this again. m_view is the working copy the derivation
// reads.
void CGDraw::OnSetView(GVIEW* v) {
  if (v) {
    m_pView = v;
    if (v != &m_view) m_view = *v;
  }
  GVIEW& g = m_view;
  // The aspect rule: never smaller than asked, always the device's aspect.
  const double W = g.width, H = g.height;
  // On an 800 by 400 device a request of 100 by 100 gives a height of max(50, 100) = 100 and a
  // width of 200; a request of 300 by 100 gives 150 and 300.
  m_winH = std::max(W * m_devH / m_devW, H);
  m_winW = m_devW * m_winH / m_devH;
  m_winL = g.centre.x - m_winW / 2;
  m_winB = g.centre.y - m_winH / 2;
  // Shifts the enlarged window so that its left and top edges meet those of the requested one. For
  // 100 by 100 widened to 200 about x = 0, the left edge moves from -100 to -50 and the centre to
  // 50. The matrices below use the shifted centre, so this must come first.
  if (m_anchorTL) {
    const double dx = (m_winW - W) / 2, dy = (m_winH - H) / 2;
    m_winL += dx;
    g.centre.x += dx;
    m_winB -= dy;
    g.centre.y -= dy;
  }

  // The rotation that turns the direction of sight and the up vector into
  // the screen's axes.
  const GPOINT3D d = g.direction, u = g.up;
  // Three turns line the view up: one in the zx plane takes the sideways part out of the sight
  // direction, one in the yz plane lays it along negative z, and one in the xy plane brings the up
  // vector onto y.
  const double av = Angle(0, 0, d.z, d.x);
  TMATD m;
  TMIdentity(&m);
  TMRotZX(&m, -av);
  const GPOINT3D d1 = Mul(d, m), u1 = Mul(u, m);
  // The added half turn makes the sight end on negative z instead of positive z.
  const double r = ANorm(Angle(0, 0, d1.z, d1.y) + 3.141592654);
  TMIdentity(&m);
  TMRotYZ(&m, r);
  const GPOINT3D u2 = Mul(u1, m);
  // Only the part of the up vector across the sight counts here, so up need not be square to the
  // direction, but it must not be parallel to it.
  const double aw = Angle(0, 0, u2.y, u2.x);
  // The opposite turns in the opposite order give the inverse, so m_rot takes screen axes to world
  // axes.
  TMIdentity(&m_rot);
  TMRotXY(&m_rot, -aw);
  TMRotYZ(&m_rot, -r);
  TMRotZX(&m_rot, av);
  // For a pure rotation the transpose is the inverse, which saves a general matrix inversion.
  TMIdentity(&m_rotT);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m_rotT.m[i][j] = m_rot.m[j][i];

  TMIdentity(&m_w2v);
  // The centre goes to the origin before the turn. m_v2w undoes this in reverse, turning first and
  // moving to the centre last.
  TMTran(&m_w2v, -g.centre.x, -g.centre.y, -g.centre.z);
  MatMul3(&m_w2v, &m_rotT, &m_w2v);
  CopyTM(&m_v2w, &m_rot);
  TMTran(&m_v2w, g.centre.x, g.centre.y, g.centre.z);

  m_xAxis = Mul({1, 0, 0}, m_rot);
  m_yAxis = Mul({0, 1, 0}, m_rot);
  // The view looks down its own negative z, so m_zAxis is the unit direction of sight in the
  // world.
  m_zAxis = Mul({0, 0, -1}, m_rot);
  g.valid = 1;
}

void CGDraw::OnPanDev(const MSGS_GPPanDev* r) {
  // Pixels become world lengths before they are laid along the screen axes: 40 pixels across, with
  // a window 200 wide on 800 pixels, move the centre by 10.
  const double a = r->dy * m_winH / m_devH, b = r->dx * m_winW / m_devW;
  GPOINT3D& c = m_pView->centre;
  c.x += b * m_xAxis.x + a * m_yAxis.x;
  c.y += b * m_xAxis.y + a * m_yAxis.y;
  c.z += b * m_xAxis.z + a * m_yAxis.z;
  OnSetView(m_pView);
}

void CGDraw::OnPan3(const MSGS_GPPan3* r) {
  GPOINT3D& c = m_pView->centre;
  // dz is subtracted because m_zAxis points into the scene; a positive dz moves the centre back
  // towards the viewer.
  c.x += r->dx * m_xAxis.x + r->dy * m_yAxis.x - r->dz * m_zAxis.x;
  c.y += r->dx * m_xAxis.y + r->dy * m_yAxis.y - r->dz * m_zAxis.y;
  c.z += r->dx * m_xAxis.z + r->dy * m_yAxis.z - r->dz * m_zAxis.z;
  OnSetView(m_pView);
}

// A factor below one narrows the window and so magnifies; without a point the centre stays put.
void CGDraw::OnZoomAt(const MSGS_GPZoomAt* r) {
  const double f = r->factor;
  GVIEW& v = *m_pView;
  v.width *= f;
  v.height *= f;
  if (r->point) {
    GPOINT3D p;
    // The record is already scaled, but the conversion reads m_winW, m_winH and m_v2w, which still
    // describe the old view. It has to run before OnSetView.
    DevToWorld3(*r->point, &p);
    // The distance from the point to the centre shrinks with the window, so the point stays under
    // the same pixel. With the point at 10, the centre at 0 and a factor of 0.5, the new centre is
    // 5.
    v.centre = {p.x - (p.x - v.centre.x) * f, p.y - (p.y - v.centre.y) * f, p.z - (p.z - v.centre.z) * f};
  }
  OnSetView(m_pView);
}

void CGDraw::OnZoomExt(const GEXT3* e) {
  GVIEW& v = *m_pView;
  v.centre = {e->low.x + (e->high.x - e->low.x) / 2, e->low.y + (e->high.y - e->low.y) / 2,
              e->low.z + (e->high.z - e->low.z) / 2};
  // The absolute value keeps the size positive when the corners come reversed. The five per cent
  // is shared by both sides, so a span of 100 becomes 105 with 2.5 spare at either end.
  v.width = std::fabs(e->high.x - e->low.x) * 1.05;
  v.height = std::fabs(e->high.y - e->low.y) * 1.05;
  v.depth = std::fabs(e->high.z - e->low.z) * 1.05;
  OnSetView(m_pView);
}

void CGDraw::OnStdView(const MSGS_GPStdView* r) {
  const int32_t k = r->kind;
  // Set before the kind and box are checked, so it changes even when the call ends up just zooming
  // out.
  m_is2D = k == 9 || k == 10 || k == 12 || k == 13;
  GVIEW& v = *m_pView;
  if (k < 1 || k > 13 || !r->box) {
    // Any other kind zooms the current view out by five per cent.
    v.width *= 1.05;
    v.height *= 1.05;
    v.depth *= 1.05;
    OnSetView(m_pView);
    return;
  }
  const GPOINT3D lo = r->box->low, hi = r->box->high;
  const double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  uint8_t flag = r->flag;
  switch (k) {
    case 2:
      // A flat box has no z extent, so the depth falls back to the height rather than being zero.
      v.width = dx, v.height = dy, v.depth = Or(dz, v.height);
      v.centre = {lo.x + v.width / 2, lo.y + v.height / 2, lo.z};
      v.direction = {0, 0, 1}, v.up = {0, -1, 0};
      flag = 0;
      break;
    case 3:
    case 4:
      v.width = dx, v.height = Or(dy, v.width), v.depth = dz;
      // The centre lies on the face that the sight enters first: low x when looking along positive
      // x, high x when looking back.
      v.centre = {k == 3 ? lo.x : hi.x, lo.y + v.height / 2, lo.z + v.depth / 2};
      v.direction = {k == 3 ? 1.0 : -1.0, 0, 0}, v.up = {0, 0, 1};
      break;
    case 5:
    case 6:
      v.width = dx, v.height = Or(dz, dy), v.depth = dy;
      v.centre = {lo.x + v.width / 2, k == 5 ? lo.y : hi.y, lo.z + v.height / 2};
      v.direction = {0, k == 5 ? 1.0 : -1.0, 0}, v.up = {0, 0, 1};
      break;
    case 7:
    case 8:
      v.width = dx, v.height = dy, v.depth = Or(dz, v.height);
      v.centre = {k == 7 ? lo.x : hi.x, lo.y, hi.z};
      // The sight follows the box's own diagonal from an upper corner to the opposite lower one: a
      // box of 4 by 3 by 2 gives (4, 3, -2) for kind 7.
      v.direction = {k == 7 ? v.width : -v.width, v.height, -v.depth}, v.up = {0, 0, 1};
      break;
    default:  // 1, 9 to 13
      v.width = dx, v.height = dy, v.depth = Or(dz, v.height);
      v.centre = {lo.x + v.width / 2, lo.y + v.height / 2, hi.z};
      if (k == 9) v.centre.z = 0;
      v.direction = {0, 0, -1}, v.up = {0, 1, 0};
      break;
  }
  v.angle = 0.785398163;
  v.extra = k == 10 ? v.centre.z : 0.0;
  v.flag = flag;
  v.valid = 1;
  if (k == 12) {
    // The anchor is on for this one call only. OnSetView moves the centre whenever it is set, so
    // leaving it on would shift later views as well. This kind also takes the box without a
    // margin.
    m_anchorTL = true;
    OnSetView(m_pView);
    m_anchorTL = false;
    return;
  }
  if (k == 13) {
    v.width *= 1.05;
    v.height *= 1.05;
    // Two pixels' worth of world on top of the five per cent: a width of 800 on 800 pixels becomes
    // 840, e is 2.1, and the result is 842.1.
    const double e = v.width / m_devW * 2.0;
    v.width += e;
    v.height += e;
    v.depth = 0;
    v.centre.z = 0;
  } else {
    v.width *= 1.05;
    v.height *= 1.05;
    // The second step makes the total 1.1025, so a width of 100 becomes 110.25, while the depth
    // grows by a single five per cent.
    v.width *= 1.05;
    v.height *= 1.05;
    v.depth *= 1.05;
  }
  OnSetView(m_pView);
}

void CGDraw::OnGetViewInfo(GPVIEWINFO* out) {
  out->winWidth = m_winW;
  out->winHeight = m_winH;
  out->x0 = m_x0;
  out->y0 = m_y0;
  out->devWidth = TruncDev(m_devW);
  out->devHeight = TruncDev(m_devH);
  out->xAxis = m_xAxis;
  out->yAxis = m_yAxis;
  out->zAxis = m_zAxis;
  out->centre = m_view.centre;
}

void CGDraw::DevToWorld3(POINT in, GPOINT3D* out) {
  // Device y runs downward and is flipped: with 600 rows and a window 300 high, row 150 gives (1 -
  // 0.25 - 0.5) * 300 = 75 above the centre. The zero z puts the result on the plane through the
  // view centre.
  GPOINT3D v{((in.x - m_x0) / m_devW - 0.5) * m_winW, (1.0 - (in.y - m_y0) / m_devH - 0.5) * m_winH, 0.0};
  TFormP3(&m_v2w, &v);
  *out = v;
}

void CGDraw::OnToXYPlane(GPOINT3D* p) {
  const GLINE3D l{*p, {p->x + m_zAxis.x, p->y + m_zAxis.y, p->z + m_zAxis.z}};
  GPOINT2D q;
  // The point slides along the line of sight to z = 0. If no crossing is found, x and y stay and
  // only z is dropped.
  if (CalcIL3XY(&l, &q)) {
    p->x = q.x;
    p->y = q.y;
  }
  p->z = 0;
}

bool CGDraw::PlainScale() {
  // A part in 10^9 off a plain scale moves no point of a curve the device
  // draws (under kMaxDevArcRadius pixels) by a thousandth of a pixel.
  constexpr double kOff = 1e-9;
  const auto& a = m_w2v.m;
  const double s = a[0][0];
  // The comparisons are written negated so that a NaN in the matrix fails them and answers false.
  if (!(s > 0) || a[2][3] != 0.0 || !(std::fabs(a[1][1] - s) <= kOff * s) ||
      !(std::fabs(a[0][1]) <= kOff * s) || !(std::fabs(a[1][0]) <= kOff * s))
    return false;
  const double sx = m_devW / m_winW, sy = m_devH / m_winH;
  return std::fabs(sx - sy) <= kOff * sx && !StackM();
}

// The length the stack gives the distance, whichever way a placement turns
// or mirrors it: along x alone, a circle placed turned a quarter was drawn
// with no radius, and a mirrored one with a negative radius.
int32_t CGDraw::DistToDev(double d) {
  if (const TMATD* m = StackM()) {
    GPOINT2D v{d, 0};
    TFormDV2(m, &v);
    // The length loses the sign, so the caller's sign is put back. A quarter turn takes (5, 0) to
    // (0, 5), which still measures 5.
    d = std::copysign(std::hypot(v.x, v.y), d);
  }
  return TruncDev(d / m_winW * m_devW + 0.5);
}

bool CGDraw::StackKeepsShape(bool turnable) {
  const TMATD* m = StackM();
  if (!m) return true;
  // The images of the x and y unit vectors: equally long and square to
  // each other, and for an unturned stack along x and y themselves.
  const auto& a = m->m;
  const double xx = a[0][0], xy = a[0][1], yx = a[1][0], yy = a[1][1];
  const double lx = std::hypot(xx, xy), ly = std::hypot(yx, yy);
  constexpr double kOff = 1e-9;
  // The last test is the dot product of the two images, zero when they are square. A shear with
  // images (1, 0) and (1, 1) already fails on length, 1 against 1.414.
  if (!(lx > 0) || std::fabs(lx - ly) > kOff * lx || std::fabs(xx * yx + xy * yy) > kOff * lx * ly)
    return false;
  // Turns and mirrors pass only when the caller can draw them; otherwise both axes must keep their
  // direction.
  return turnable || (xx > 0 && yy > 0 && std::fabs(xy) <= kOff * lx && std::fabs(yx) <= kOff * lx);
}

bool CGDraw::IsOutside(const GEXT3* e) {
  if (!e || !e->valid) return false;
  const GPOINT3D w[2] = {e->low, e->high};
  POINT d[2];
  DevMap(StackM()).To3(2, w, d);
  const POINT a = d[0], b = d[1];
  const double right = m_x0 + m_devW, bottom = m_y0 + m_devH;
  // Both corners must lie beyond the same side. With a left edge of 0 and 800 columns, 799 is the
  // last inside and 800 the first outside, hence >= at the right and bottom.
  return (a.x < m_x0 && b.x < m_x0) || (a.y < m_y0 && b.y < m_y0) || (a.x >= right && b.x >= right) ||
         (a.y >= bottom && b.y >= bottom);
}

// Unlike IsOutside's two corners, all eight: under an affine mapping a
// point inside the box maps inside their device bounds, so a box inside
// this one is outside by IsOutside as well. A perspective mapping has no
// such bound and answers false.
bool CGDraw::BoxOffDevice(const GEXT3* e, int32_t margin) {
  if (!e || !e->valid) return false;
  const TMATD* m = StackM();
  if (m_w2v.m[2][3] != 0.0 || (m && m->m[2][3] != 0.0)) return false;
  // 64 bits leave room to add or subtract the margin at the ends of the 32-bit range.
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int c = 0; c < 8; ++c) {
    // The three bits of c choose low or high per axis: c = 5 takes high x, low y and high z.
    const GPOINT3D p{(c & 1) ? e->high.x : e->low.x, (c & 2) ? e->high.y : e->low.y,
                     (c & 4) ? e->high.z : e->low.z};
    const POINT d = ToDev3(m, p);
    x0 = c == 0 ? d.x : std::min<int64_t>(x0, d.x);
    y0 = c == 0 ? d.y : std::min<int64_t>(y0, d.y);
    x1 = c == 0 ? d.x : std::max<int64_t>(x1, d.x);
    y1 = c == 0 ? d.y : std::max<int64_t>(y1, d.y);
  }
  const double right = m_x0 + m_devW, bottom = m_y0 + m_devH;
  // The margin widens the device: with a left edge of 0 and a margin of 10, a box ending at -11 is
  // off and one ending at -5 is not.
  return x1 + margin < m_x0 || y1 + margin < m_y0 || x0 - margin >= right || y0 - margin >= bottom;
}

GPOINT3D* CGDraw::WinCorners(const MSGS_GPWinCorners* r) {
  GPOINT3D c;
  double a, b;
  if (r && r->p1 && r->p2) {
    const GPOINT3D mid{(r->p1->x + r->p2->x) / 2, (r->p1->y + r->p2->y) / 2, (r->p1->z + r->p2->z) / 2};
    // The trip through device coordinates drops the midpoint onto the view plane, at its own
    // pixel.
    DevToWorld3(WorldToDev3(mid), &c);
    const POINT d1 = WorldToDev3(*r->p1), d2 = WorldToDev3(*r->p2);
    a = std::abs(d1.y - d2.y) * m_winW / m_devW / 2;
    b = std::abs(d1.x - d2.x) * m_winW / m_devW / 2;
  } else {
    c = m_view.centre;
    b = m_winW / 2;
    a = m_winH / 2;
  }
  const GPOINT3D& X = m_xAxis;
  const GPOINT3D& Y = m_yAxis;
  auto corner = [&](double sx, double sy) {
    return GPOINT3D{c.x + sx * b * X.x + sy * a * Y.x, c.y + sx * b * X.y + sy * a * Y.y,
                    c.z + sx * b * X.z + sy * a * Y.z};
  };
  // Counter-clockwise on the screen from the lower left, with the first corner repeated to close
  // the outline. The array is a member, so the next call here or to ViewOnPlane overwrites it.
  m_corners[0] = corner(-1, -1);
  m_corners[1] = corner(1, -1);
  m_corners[2] = corner(1, 1);
  m_corners[3] = corner(-1, 1);
  m_corners[4] = m_corners[0];
  return m_corners;
}

GPOINT3D* CGDraw::ViewOnPlane(const GPLANE3* plane) {
  WinCorners(nullptr);
  if (plane) {
    for (int i = 0; i < 4; ++i) {
      const GPOINT3D& p = m_corners[i];
      const GLINE3D l{p, {p.x + m_zAxis.x, p.y + m_zAxis.y, p.z + m_zAxis.z}};
      GPOINT3D q;
      // A corner whose line of sight misses the plane keeps its place on the view plane.
      if (IntGPlane3(plane, &l, &q)) m_corners[i] = q;
    }
    // The closing point has to be copied again, because the first corner may have moved.
    m_corners[4] = m_corners[0];
  }
  return m_corners;
}
