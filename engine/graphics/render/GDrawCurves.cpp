// The renderer's curves: circles, arcs and ellipses drawn by the device where
// it is exact, tessellated by the curve service otherwise; rounded rectangles.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/render/CurvePtsImpl.h"
#include "graphics/render/GDrawImpl.h"

namespace {

// Device-drawn sizes, in pixels.
constexpr int32_t kMaxDevRadius = 600;
constexpr int32_t kMaxDevArcRadius = 2000;
// A curve of up to this many points may be found to land on one pixel.
constexpr uint32_t kMaxOnePixelPoints = 4096;
// How far, in pixels, the chords of a circle drawn on few pixels may lie
// inside it; a circle of a radius that needs as many segments as the curve
// service gives it (about 200 pixels) takes the service's points.
constexpr double kChordDepth = 0.25;
constexpr uint32_t kMinCircleSegs = 8, kServiceCircleSegs = 64;

// The segments of a full turn whose chords keep within kChordDepth of a
// circle of radius r pixels: at least kMinCircleSegs, at most the service's.
uint32_t SegsForRadius(double r) {
  if (!(r > kChordDepth)) return kMinCircleSegs;
  const double n = std::ceil(3.141592653589793 / std::acos(1.0 - kChordDepth / r));
  if (!(n < kServiceCircleSegs)) return kServiceCircleSegs;
  return n < kMinCircleSegs ? kMinCircleSegs : static_cast<uint32_t>(n);
}

}  // namespace

// The points a small circle or arc would be given, when every one of them
// lands on one pixel: so many copies of that pixel in the work array, made
// without making the points. Null when that cannot be told.
//
// Why the four corners tell: the service places each point at the centre
// plus a turn of the last one, and over at most 4096 turns its rounding
// moves a point off the radius by far less than a part in 10^9 of it, so
// every point's coordinates lie between the centre's minus and plus the
// radius widened by that part (a sum of doubles grows with each operand).
// With no stack and a view without perspective, a device coordinate is the
// same sums and products by fixed factors of the point's x and of its y
// (DevMapImpl.h), each of them monotonic in its operand, so over that
// square it is largest and smallest at corners; the truncation to a pixel
// is monotonic too. Four corners on one pixel put every point there.
POINT* CGDraw::OnePixelCurve2(MSGID gc, const void* shape, uint32_t* count) {
  if ((gc != MSG_GCCircle2 && gc != MSG_GCArc2) || !pgp[hGCurve] || StackM() || m_w2v.m[2][3] != 0.0)
    return nullptr;
  const GCIR2D& c =
      gc == MSG_GCCircle2 ? *static_cast<const GCIR2D*>(shape) : static_cast<const GARC2D*>(shape)->circle;
  if (gc == MSG_GCArc2 && !std::isfinite(static_cast<const GARC2D*>(shape)->start)) return nullptr;
  const double reach = std::fabs(c.radius) + std::fabs(c.radius) * 1e-9;
  const GPOINT2D lo{c.centre.x - reach, c.centre.y - reach}, hi{c.centre.x + reach, c.centre.y + reach};
  if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y))
    return nullptr;
  // A view that does not turn the plane takes x to the device's x alone and
  // y to its y: the other two corners tell nothing more.
  const bool turned = m_w2v.m[1][0] != 0.0 || m_w2v.m[0][1] != 0.0;
  const GPOINT2D corners[4] = {lo, hi, {hi.x, lo.y}, {lo.x, hi.y}};
  POINT at[4];
  const uint32_t k = turned ? 4 : 2;
  DevMap(nullptr).To2(k, corners, at);
  for (uint32_t i = 1; i < k; ++i)
    if (at[i].x != at[0].x || at[i].y != at[0].y) return nullptr;
  // Counted only for a curve on one pixel: any other makes its points.
  const MSGS_GCCircle2 q{shape, 0};
  uint32_t n = 0;
  if (!GCurvePointCount2(gc, &q, &n) || n < 2 || n > kMaxOnePixelPoints) return nullptr;
  const POINT a = at[0];
  POINT* d = WorkPoints(n);
  if (!d) return nullptr;
  for (uint32_t i = 0; i < n; ++i) d[i] = a;
  *count = n;
  return d;
}

// A solid circle or arc that covers few pixels, drawn as a polyline of no
// more segments than keep its chords within kChordDepth pixels of it: the
// curve service gives every circle 64, which a small one spends on chords
// of a pixel or less. False, nothing drawn, where the service's points are
// as few, where the curve is as large as they fit (the picture of large
// curves stays theirs), and where the size on the device cannot be told
// from the corners of its square (a view or stack in perspective).
bool CGDraw::FewPixelCurve2(MSGID gc, const void* shape) {
  if (gc != MSG_GCCircle2 && gc != MSG_GCArc2) return false;
  const TMATD* m = StackM();
  if (m_w2v.m[2][3] != 0.0 || (m && m->m[2][3] != 0.0)) return false;
  const bool arc = gc == MSG_GCArc2;
  const GCIR2D& c = arc ? static_cast<const GARC2D*>(shape)->circle : *static_cast<const GCIR2D*>(shape);
  const double a0 = arc ? static_cast<const GARC2D*>(shape)->start : 0.0;
  const double sweep = arc ? static_cast<const GARC2D*>(shape)->sweep : GFULL_TURN;
  const double rad = std::fabs(c.radius);
  const GPOINT2D lo{c.centre.x - rad, c.centre.y - rad}, hi{c.centre.x + rad, c.centre.y + rad};
  if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y) ||
      !std::isfinite(a0) || !std::isfinite(sweep))
    return false;
  // The images of the radii along x and along y, from the square's corners,
  // give the largest radius of the curve's ellipse on the device; a pixel
  // more covers the corners' truncation. A curve far off the device has its
  // corners clamped together and draws nothing either way.
  const GPOINT2D corners[3] = {hi, {lo.x, hi.y}, {hi.x, lo.y}};
  POINT at[3];
  DevMap(m).To2(3, corners, at);
  const double ux = (static_cast<double>(at[0].x) - at[1].x) / 2,
               uy = (static_cast<double>(at[0].y) - at[1].y) / 2;
  const double vx = (static_cast<double>(at[0].x) - at[2].x) / 2,
               vy = (static_cast<double>(at[0].y) - at[2].y) / 2;
  const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy, uv = ux * vx + uy * vy;
  const double r = std::sqrt((uu + vv + std::sqrt((uu - vv) * (uu - vv) + 4 * uv * uv)) / 2) + 1;
  const uint32_t full = SegsForRadius(r);
  if (full >= kServiceCircleSegs) return false;
  const MSGS_GCCircle2 q{shape, 0};
  uint32_t service = 0;
  if (!GCurvePointCount2(gc, &q, &service)) return false;
  uint32_t n = full;
  if (arc) n = static_cast<uint32_t>(std::max(1.0, std::ceil(full * std::fabs(sweep) / GFULL_TURN)));
  if (n + 1 >= service) return false;
  // The points as the service walks them: each turned from the last.
  GPOINT2D pts[kServiceCircleSegs + 1];
  const double delta = sweep / n, cd = std::cos(delta), sd = std::sin(delta);
  double x = c.radius * std::cos(a0), y = c.radius * std::sin(a0);
  for (uint32_t i = 0; i <= n; ++i) {
    pts[i] = {x + c.centre.x, y + c.centre.y};
    const double nx = x * cd - y * sd;
    y = x * sd + y * cd;
    x = nx;
  }
  SolidPoly2(n + 1, pts);
  return true;
}

// Sends the curve's points to the renderer itself (or to the builder).
void CGDraw::CurveAsPoly2(MSGID gc, const void* shape, MSGID as) {
  // Poly2 would draw the points as a solid polyline.
  if (as == MSG_GPPoly2 && !InFill() && !m_pDash) {
    uint32_t n = 0;
    if (POINT* d = OnePixelCurve2(gc, shape, &n)) {
      SolidDev(n, d);
      return;
    }
    if (FewPixelCurve2(gc, shape)) return;
  }
  CCurvePts pts;
  if (!pts.Make(gc, shape, false)) return;
  const uint32_t n = pts.Count();
  const GPOINT2D* p = pts.Pts2();
  if (as == MSG_GFCAddPgon2 || as == MSG_GFCAddPath2) {
    ToBuilder(as, p, n);
    return;
  }
  MSGS_GPPoints2 r{n, 0, p};
  // What the dispatch would do with the message, without going through it.
  if (as == MSG_GPPoly2)
    Poly2(&r);
  else if (as == MSG_GPFillPgon2)
    FillPgon2(&r);
  else
    Msg(as, MpPtr(&r));
}

void CGDraw::Cir2(const GCIR2D* c) {
  if (InFill()) {
    CurveAsPoly2(MSG_GCCircle2, c, MSG_GFCAddPgon2);
    return;
  }
  if (!m_is2D && !m_pDash && m_lWidth == 0 && PlainScale()) {
    // The midpoint circle: the pixels nearest the circle, which its
    // polyline's chords only approach from inside.
    const int32_t r = DistToDev(c->radius);
    if (r >= 0 && r < kMaxDevRadius) {
      const POINT d = WorldToDev2(c->centre);
      MSGS_DrawCircle a{d.x, d.y, r};
      Device(MSG_DrawCircle, &a);
      return;
    }
  }
  if (m_is2D && !m_pDash && StackKeepsShape(true)) {
    const int32_t r = DistToDev(c->radius);
    if (r < kMaxDevRadius) {
      const POINT d = WorldToDev2(c->centre);
      if (m_lWidth != 0) {
        MSGS_DrawCircleAA a{d.x, d.y, r, static_cast<int32_t>(m_lWidth)};
        Device(MSG_DrawCircleAA, &a);
      } else if (Antialiasing()) {
        MSGS_DrawCircleAA a{d.x, d.y, r, 0};
        Device(MSG_DrawCircleAA, &a);
      } else {
        MSGS_DrawCircle a{d.x, d.y, r};
        Device(MSG_DrawCircle, &a);
      }
      return;
    }
  }
  CurveAsPoly2(MSG_GCCircle2, c, MSG_GPPoly2);
}

void CGDraw::FillCir2(const GCIR2D* c) {
  if (m_fColor == 0 || InFill()) return;
  if (m_is2D && PainterPlain() && StackKeepsShape(true)) {
    const int32_t r = DistToDev(c->radius);
    if (r < kMaxDevRadius) {
      const POINT d = WorldToDev2(c->centre);
      MSGS_DrawCircle a{d.x, d.y, r};
      Device(MSG_DrawFillCircleAA, &a);
      return;
    }
  }
  CurveAsPoly2(MSG_GCCircle2, c, MSG_GPFillPgon2);
}

void CGDraw::Arc2(const GARC2D* a) {
  if (InFill()) {
    CurveAsPoly2(MSG_GCArc2, a, MSG_GFCAddPath2);
    return;
  }
  if (m_is2D && !m_pDash && Antialiasing() && StackKeepsShape(false)) {
    const int32_t r = DistToDev(a->circle.radius);
    if (r < kMaxDevArcRadius) {
      const POINT d = WorldToDev2(a->circle.centre);
      MSGS_DrawArcAA rec{d.x,
                         d.y,
                         static_cast<uint32_t>(r < 0 ? 0 : r),
                         ANorm(a->start),
                         ANorm(a->start + a->sweep),
                         static_cast<int32_t>(m_lWidth)};
      Device(MSG_DrawArcAA, &rec);
      return;
    }
  }
  CurveAsPoly2(MSG_GCArc2, a, MSG_GPPoly2);
}

void CGDraw::Elip2(const GELIP2D* e) {
  if (InFill()) {
    CurveAsPoly2(MSG_GCEllipse2, e, MSG_GFCAddPgon2);
    return;
  }
  // Only an unrotated ellipse is exact on the device; the dash source is not asked here.
  if (m_is2D && e->rotation == 0.0 && StackKeepsShape(false)) {
    const int32_t a = DistToDev(e->major), b = DistToDev(e->ratio * e->major);
    if (a < kMaxDevRadius && b < kMaxDevRadius) {
      const POINT d = WorldToDev2(e->centre);
      MSGS_DrawEllipse rec{d.x, d.y, a, b};
      Device(MSG_DrawEllipse, &rec);
      return;
    }
  }
  CurveAsPoly2(MSG_GCEllipse2, e, MSG_GPPoly2);
}

void CGDraw::FillElip2(const GELIP2D* e) {
  if (m_fColor == 0 || InFill()) return;
  CurveAsPoly2(MSG_GCEllipse2, e, MSG_GPFillPgon2);
}

void CGDraw::ElA2(const GELA2D* e) {
  CurveAsPoly2(MSG_GCEllArc2, e, InFill() ? MSGID{MSG_GFCAddPath2} : MSGID{MSG_GPPoly2});
}

void CGDraw::Curve3(MSGID gc, const void* shape, bool closed) {
  CCurvePts pts;
  if (!pts.Make(gc, shape, true)) return;
  const uint32_t n = pts.Count();
  const GPOINT3D* p = pts.Pts3();
  if (InFill()) {
    ToBuilder(closed ? MSG_GFCAddPgon3 : MSG_GFCAddPath3, p, n);
    return;
  }
  MSGS_GPPoints3 r{n, 0, p};
  Msg(MSG_GPPoly3, MpPtr(&r));
}

void CGDraw::FillCurve3(MSGID gc, const void* shape) {
  if (m_fColor == 0 || InFill()) return;
  CCurvePts pts;
  if (!pts.Make(gc, shape, true)) return;
  MSGS_GPPoints3 r{pts.Count(), 0, pts.Pts3()};
  Msg(MSG_GPFillPgon3, MpPtr(&r));
}

namespace {

// The four quarter arcs of a rounded rectangle, counter-clockwise from the top right.
void QuarterArcs(const GPRRECT2* r, GARC2D out[4]) {
  const double x = r->x, y = r->y, w = r->w, h = r->h, rad = r->radius;
  out[0] = {{{x + w - rad, y - rad}, rad}, 0.0, 1.570796327};
  out[1] = {{{x + rad, y - rad}, rad}, 1.570796327, 1.570796327};
  out[2] = {{{x + rad, y - h + rad}, rad}, 3.141592654, 1.570796327};
  out[3] = {{{x + w - rad, y - h + rad}, rad}, 4.712388981, 1.570796327};
}

}  // namespace

void CGDraw::RRect2(const GPRRECT2* r) {
  if (m_lColor == 0) return;
  if (Antialiasing()) {
    const RECT rc = DevRect(r->x, r->y, r->w, r->h);
    MSGS_DrawRoundRectAA a{
        rc.left, rc.top, rc.right, rc.bottom, DistToDev(r->radius), static_cast<int32_t>(m_lWidth)};
    Device(MSG_DrawRoundRectAA, &a);
    return;
  }
  GARC2D arcs[4];
  QuarterArcs(r, arcs);
  for (const GARC2D& a : arcs) Msg(MSG_GPArc2, MpPtr(&a));
  const double x = r->x, y = r->y, w = r->w, h = r->h, rad = r->radius, p = PixelSize();
  const GLINE2D edges[4] = {{{x + rad, y}, {x + w - rad + p, y}},
                            {{x + rad, y - h}, {x + w - rad + p, y - h}},
                            {{x, y - rad}, {x, y - h + rad - p}},
                            {{x + w, y - rad}, {x + w, y - h + rad - p}}};
  for (const GLINE2D& e : edges) Msg(MSG_GPGLine2, MpPtr(&e));
}

void CGDraw::FillRRect2(const GPRRECT2* r) {
  if (m_fColor == 0) return;
  if (m_is2D && PainterPlain()) {
    const RECT rc = DevRect(r->x, r->y, r->w, r->h);
    MSGS_DrawFillRoundRectEx f{rc.left, rc.top, rc.right, rc.bottom, TruncDev(r->radius / PixelSize()), 0, 1};
    Device(MSG_DrawFillRoundRectEx, &f);
    return;
  }
  // Through a fill group: the four arcs joined into one closed contour.
  IMObject* svc = pgp ? pgp[hGCurve] : nullptr;
  if (!svc) return;
  Msg(MSG_GPBeginFill, 0);
  GARC2D arcs[4];
  QuarterArcs(r, arcs);
  IArray* all = MakeArray(sizeof(GPOINT2D), 256, 8);
  if (all) {
    for (const GARC2D& a : arcs) {
      CCurvePts pts;
      if (pts.Make(MSG_GCArc2, &a, false)) all->ArAppend(pts.Pts2(), pts.Count());
    }
    if (all->ArCount() > 0) {
      const GPOINT2D first = *static_cast<const GPOINT2D*>(all->ArData());
      all->ArAppend(&first, 1);
      ToBuilder(MSG_GFCAddPgon2, all->ArData(), all->ArCount());
    }
    all->Release();
  }
  const uint32_t lc = m_lColor;
  SetLColor(0);
  Msg(MSG_GPEndFill, 0);
  SetLColor(lc);
}
