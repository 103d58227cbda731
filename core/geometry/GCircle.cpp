#include "tarnc/GCircle.h"

#include <cmath>

#include "geometry/GeoSafeImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GLine.h"
#include "tarnc/GPoint.h"

using geo::SqrtClamped;

namespace {

bool ParamInSegment(const GLINE2D* l, const GPOINT2D* p) {
  const double t = P2TL2(l, p);
  return t >= 0.0 && t <= 1.0;
}

void OnCircle(const GCIR2D* c, double angle, GPOINT2D* out) {
  *out = {c->centre.x + c->radius * std::cos(angle), c->centre.y + c->radius * std::sin(angle)};
}

// Whether p lies strictly left of the line from a to b (y up). The two
// products are compared with their rounding errors kept (fma), so a point on
// the line answers false whenever the products are exactly equal, rather
// than whichever way the rounding of a distance happens to fall.
bool LeftOf(const GPOINT2D& a, const GPOINT2D& b, const GPOINT2D& p) {
  const double dx = b.x - a.x, dy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
  const double p1 = dx * wy, p2 = dy * wx;
  const double e1 = std::fma(dx, wy, -p1), e2 = std::fma(dy, wx, -p2);
  return (p1 - p2) + (e1 - e2) > 0.0;
}

}  // namespace

uint32_t IntCir2Line(const GCIR2D* c, const GLINE2D* l, GPOINT2D* out, bool onSegment) {
  if (DNSame2(&l->start, &l->end)) return 0;  // no line through one point
  GPOINT2D foot;
  NPOnL2(l, &c->centre, &foot);
  const double e = Dist2Pts(&c->centre, &foot);
  const double r = c->radius;
  if (e > r) return 0;
  if (e == r) {  // tangency is exact, not within a tolerance
    if (onSegment && !ParamInSegment(l, &foot)) return 0;
    out[0] = foot;
    return 1;
  }
  const double alpha = std::acos(e / r);
  // Beta points from the centre toward the line: the left normal, turned by
  // the half turn when the centre lies left of the line (its left normal
  // would point away). A line through the centre keeps the left normal.
  double beta = Ang2Pts(&l->start, &l->end) + GQUARTER_TURN;
  if (LeftOf(l->start, l->end, c->centre)) beta += GHALF_TURN;
  GPOINT2D pts[2];
  OnCircle(c, beta + alpha, &pts[0]);
  OnCircle(c, beta - alpha, &pts[1]);
  if (!onSegment) {
    out[0] = pts[0];
    out[1] = pts[1];
    return 2;
  }
  uint32_t n = 0;
  for (const GPOINT2D& p : pts)
    if (AskPtOnLine2(l, &p)) out[n++] = p;
  return n;
}

uint32_t IntCir2Cir(const GCIR2D* a, const GCIR2D* b, GPOINT2D* out) {
  const double d = Dist2Pts(&a->centre, &b->centre);
  // Concentric circles (coincident ones included) share no single points.
  if (d == 0.0) return 0;
  const double ra = a->radius, rb = b->radius;
  if (d < std::fabs(ra - rb) || d > ra + rb) return 0;
  const double ux = (b->centre.x - a->centre.x) / d, uy = (b->centre.y - a->centre.y) / d;
  if (d == ra + rb) {
    out[0] = {a->centre.x + ra * ux, a->centre.y + ra * uy};
    return 1;
  }
  if (d == std::fabs(ra - rb)) {
    const double s = ra > rb ? ra : -ra;
    out[0] = {a->centre.x + s * ux, a->centre.y + s * uy};
    return 1;
  }
  const double along = (ra * ra - rb * rb + d * d) / (2.0 * d);
  const double h = SqrtClamped(ra * ra - along * along);
  const double mx = a->centre.x + along * ux, my = a->centre.y + along * uy;
  out[0] = {mx + h * uy, my - h * ux};  // right of the direction a -> b
  out[1] = {mx - h * uy, my + h * ux};
  return 2;
}

uint32_t IntCir2Arc(const GCIR2D* c, const GARC2D* a, GPOINT2D* out) {
  GPOINT2D pts[2];
  const uint32_t k = IntCir2Cir(c, &a->circle, pts);
  uint32_t n = 0;
  for (uint32_t i = 0; i < k; ++i)
    if (AskPtOnArc2(a, &pts[i])) out[n++] = pts[i];
  return n;
}

uint32_t IntArc2Arc(const GARC2D* a, const GARC2D* b, GPOINT2D* out) {
  GPOINT2D pts[2];
  const uint32_t k = IntCir2Cir(&a->circle, &b->circle, pts);
  uint32_t n = 0;
  for (uint32_t i = 0; i < k; ++i)
    if (AskPtOnArc2(a, &pts[i]) && AskPtOnArc2(b, &pts[i])) out[n++] = pts[i];
  return n;
}

uint32_t IntArc2Line(const GARC2D* a, const GLINE2D* l, GPOINT2D* out) {
  GPOINT2D pts[2];
  const uint32_t k = IntCir2Line(&a->circle, l, pts, true);
  uint32_t n = 0;
  if (k >= 1 && AskPtOnArc2(a, &pts[0]) && ParamInSegment(l, &pts[0])) out[n++] = pts[0];
  if (k == 2 && AskPtOnArc2(a, &pts[1]) && ParamInSegment(l, &pts[1])) out[n++] = pts[1];
  return n;
}

uint32_t IntArc2Line(const GARC2D* a, const GLINE2D* l, double* t) {
  GPOINT2D pts[2];
  const uint32_t n = IntArc2Line(a, l, pts);
  if (n) NTOnArc2(a, &pts[0], t);
  return n;
}

namespace {

// Applies fn (segment, out) -> count to each segment of the path; a segment
// that yields any point keeps its first one.
template <class Fn>
uint32_t EachSegment(IArray* path, GPOINT2D* out, Fn fn) {
  const uint32_t count = path->ArCount();
  if (count < 2) return 0;
  const auto* pts = static_cast<const GPOINT2D*>(path->ArData());
  uint32_t n = 0;
  for (uint32_t i = 1; i < count; ++i) {
    const GLINE2D seg{pts[i - 1], pts[i]};
    if (fn(&seg, &out[n])) ++n;
  }
  return n;
}

}  // namespace

uint32_t IntPath2Line(IArray* path, const GLINE2D* l, GPOINT2D* out) {
  return EachSegment(path, out, [l](const GLINE2D* seg, GPOINT2D* o) { return IntL2OnBoth(seg, l, o) != 0; });
}

uint32_t IntPath2Path(IArray* a, IArray* b, GPOINT2D* out) {
  // Only the first crossing of each segment of a counts, so it is looked for
  // directly: writing every crossing would run past the caller's array.
  const uint32_t nb = b->ArCount();
  const auto* pb = nb >= 2 ? static_cast<const GPOINT2D*>(b->ArData()) : nullptr;
  return EachSegment(a, out, [nb, pb](const GLINE2D* seg, GPOINT2D* o) {
    for (uint32_t j = 1; j < nb; ++j) {
      const GLINE2D other{pb[j - 1], pb[j]};
      if (IntL2OnBoth(&other, seg, o)) return true;
    }
    return false;
  });
}

uint32_t IntPath2Cir(IArray* path, const GCIR2D* c, GPOINT2D* out, bool onSegment) {
  return EachSegment(path, out, [c, onSegment](const GLINE2D* seg, GPOINT2D* o) {
    return IntCir2Line(c, seg, o, onSegment) != 0;
  });
}

uint32_t IntPath2Arc(IArray* path, const GARC2D* a, GPOINT2D* out) {
  return EachSegment(path, out, [a](const GLINE2D* seg, GPOINT2D* o) { return IntArc2Line(a, seg, o) != 0; });
}

bool Calc3PtCir2(const GPOINT2D* p1, const GPOINT2D* p2, const GPOINT2D* p3, GCIR2D* out) {
  const double ux = p2->x - p1->x, uy = p2->y - p1->y;
  const double vx = p3->x - p1->x, vy = p3->y - p1->y;
  const double d = 2.0 * (vy * ux - vx * uy);
  if (std::fabs(d) < GTOLERANCE) return false;
  const double a = vx * vx + vy * vy, b = ux * ux + uy * uy;
  const double ox = (b * vy - a * uy) / d, oy = (a * ux - b * vx) / d;
  out->radius = std::sqrt(ox * ox + oy * oy);
  out->centre = {p1->x + ox, p1->y + oy};
  return true;
}

bool Calc3PtArc2(const GPOINT2D* start, const GPOINT2D* mid, const GPOINT2D* end, GARC2D* out) {
  GCIR2D c;
  if (!Calc3PtCir2(start, mid, end, &c)) return false;
  const double s = Ang2Pts(&c.centre, start);
  const double e = Ang2Pts(&c.centre, end);
  double sweep = e - s;
  if (sweep <= 0.0) sweep += GFULL_TURN;
  double m = Ang2Pts(&c.centre, mid) - s;
  if (m < 0.0) m += GFULL_TURN;
  if (m > sweep) sweep -= GFULL_TURN;  // the counter-clockwise arc misses mid
  double a0 = s;
  if (sweep < 0.0) {
    a0 = s + sweep;
    sweep = -sweep;
  }
  out->circle = c;
  out->start = ANorm(a0);
  out->sweep = sweep;
  return true;
}

bool CalcBulgeArc2(const GPOINT2D* p1, const GPOINT2D* p2, double bulge, GARC2D* out) {
  const double a = std::atan(std::fabs(bulge));
  double gamma = 1.570795 - 2.0 * a;
  const double radius = Dist2Pts(p1, p2) * 0.5 / std::cos(gamma);
  if (bulge < 0.0) gamma = -gamma;
  const double theta = Ang2Pts(p1, p2) + gamma;
  out->circle.radius = radius;
  out->circle.centre = {p1->x + radius * std::cos(theta), p1->y + radius * std::sin(theta)};
  double start = Ang2Pts(&out->circle.centre, p1);
  if (bulge < 0.0) {
    start -= 4.0 * a;
    if (start < 0.0) start += GFULL_TURN;
  }
  out->start = start;
  out->sweep = 4.0 * a;
  return true;
}

void T2PArc2(const GARC2D* a, double t, GPOINT2D* out) { OnCircle(&a->circle, a->start + t * a->sweep, out); }

bool NTOnArc2(const GARC2D* a, const GPOINT2D* p, double* t) {
  const double delta = ANorm(Ang2Pts(&a->circle.centre, p) - a->start);
  const double q = delta / a->sweep;
  if (a->sweep == 0.0 || !std::isfinite(q)) {  // a zero sweep holds no parameter
    *t = 0.0;
    return false;
  }
  *t = q;
  return q >= 0.0 && q <= 1.0;
}

bool AskPtOnArc2(const GARC2D* a, const GPOINT2D* p) {
  double t;
  return NTOnArc2(a, p, &t);
}

bool ArcEndClosestToPtOnArc(const GPOINT2D* p, const GARC2D* a) {
  GPOINT2D s, e;
  T2PArc2(a, 0.0, &s);
  T2PArc2(a, 1.0, &e);
  return Dist2Pts(p, &e) < Dist2Pts(p, &s);
}

void TrimArc2(GARC2D* a, const double* t, uint32_t mode) {
  const double f = *t;
  switch (mode) {
    case 0:
      a->start = ANorm(a->start + a->sweep * f);
      a->sweep *= 1.0 - f;
      break;
    case 1:
      a->sweep *= f;
      break;
    case 2:
      if (f < 0.5) {
        a->start += a->sweep * f;
        a->sweep *= 1.0 - f;
      } else {
        a->sweep *= f;
      }
      break;
    default:
      break;
  }
}

int32_t OptSegs(double radius, double tolerance) {
  if (radius < tolerance * 0.5 || std::fabs(radius) < GTOLERANCE) return 0;
  const double c = std::sqrt(tolerance * 0.5 / radius);
  if (!(c > 0.0)) return 256;  // no tolerance asks for the finest drawing
  const double n = 2.2214 / c - 0.1851 * c;
  if (!(n < 256.0)) return 256;
  if (n < 8.0) return 8;
  return static_cast<int32_t>(n);
}
