/*
 * Plane line geometry built on a parameter t that is 0 at a line's start and 1 at its end. IntL2
 * and P2TL2 find t, and T2PL2 turns it back into a point. Lines are endless unless a function
 * tests t against 0..1, as IntL2OnBoth and NPOnNL2 do.
 */
#include <cmath>

#include "geometry/GeoSafeImpl.h"
#include "tarnc/GLine.h"
#include "tarnc/GPoint.h"

using geo::SafeRatio;
using geo::SqrtClamped;

int32_t IntL2(const GLINE2D* a, const GLINE2D* b, double* t) {
  const double dax = a->end.x - a->start.x, day = a->end.y - a->start.y;
  const double dbx = b->end.x - b->start.x, dby = b->end.y - b->start.y;
  // This is the product of both lengths and the sine of the angle between them, so very short
  // lines also fail the tolerance test below.
  const double den = dby * dax - dbx * day;
  if (std::fabs(den) < GTOLERANCE) return 0;  // parallel or collinear
  *t = (dbx * (a->start.y - b->start.y) - dby * (a->start.x - b->start.x)) / den;
  return 1;
}

int32_t IntL2(const GLINE2D* a, const GLINE2D* b, GPOINT2D* out) {
  double t;
  if (!IntL2(a, b, &t)) return 0;
  T2PL2(a, t, out);
  return 1;
}

int32_t IntL2OnBoth(const GLINE2D* a, const GLINE2D* b, GPOINT2D* out) {
  double t, u;
  if (!IntL2(a, b, &t) || t < 0.0 || t > 1.0) return 0;
  // Swapping the arguments gives the position along b. Both ends count as hits, and t and u are
  // read only after IntL2 has set them.
  if (!IntL2(b, a, &u) || u < 0.0 || u > 1.0) return 0;
  T2PL2(b, u, out);
  return 1;
}

void T2PL2(const GLINE2D* l, double t, GPOINT2D* out) {
  *out = {l->start.x + t * (l->end.x - l->start.x), l->start.y + t * (l->end.y - l->start.y)};
}

double P2TL2(const GLINE2D* l, const GPOINT2D* p) {
  const double dx = l->end.x - l->start.x, dy = l->end.y - l->start.y;
  // Divides by the longer extent for accuracy. Since one coordinate decides, p is taken to lie on
  // the line: for (0, 0)-(10, 2), the point (5, 9) also gives 0.5.
  if (std::fabs(dx) > std::fabs(dy)) return SafeRatio(p->x - l->start.x, dx);
  return SafeRatio(p->y - l->start.y, dy);
}

bool AskPtOnLine2(const GLINE2D* l, const GPOINT2D* p) {
  const double t = P2TL2(l, p);
  return t >= 0.0 && t <= 1.0;
}

void NPOnL2(const GLINE2D* l, const GPOINT2D* p, GPOINT2D* out) {
  const GPOINT2D& s = l->start;
  const GPOINT2D& e = l->end;
  if (DNSame2(&s, &e)) {
    *out = s;  // a point has no direction: its own point is the nearest
  } else if (std::fabs(s.x - e.x) < GTOLERANCE) {
    *out = {s.x, p->y};
  } else if (std::fabs(s.y - e.y) < GTOLERANCE) {
    *out = {p->x, s.y};
  } else {
    // The projection on the direction: a slope and its negative reciprocal
    // lose most of their digits as the line nears the vertical.
    const double dx = e.x - s.x, dy = e.y - s.y;
    // For the line (0, 0)-(4, 4) and p = (4, 0), t is 16 / 32, so the foot is (2, 2).
    const double t = ((p->x - s.x) * dx + (p->y - s.y) * dy) / (dx * dx + dy * dy);
    *out = {s.x + t * dx, s.y + t * dy};
  }
}

double DistPt2Ln2(const GLINE2D* l, const GPOINT2D* p, double* side) {
  const double dx = l->end.x - l->start.x, dy = l->end.y - l->start.y;
  const double vx = p->x - l->start.x, vy = p->y - l->start.y;
  // Positive means right of the direction of travel with y pointing up; a point on the line also
  // gives 1.
  if (side) *side = dy * vx - dx * vy < 0.0 ? -1.0 : 1.0;
  const double dd = dx * dx + dy * dy;
  const double vv = vx * vx + vy * vy;
  if (dd == 0.0) return std::sqrt(vv);
  const double dv = dx * vx + dy * vy;
  // For a point on the line, rounding can push this difference just below zero.
  return SqrtClamped(vv - dv * dv / dd);
}

bool IsPtRightSideOfLine2(const GLINE2D* l, const GPOINT2D* p) {
  const double dx = l->end.x - l->start.x, dy = l->end.y - l->start.y;
  return dy * (p->x - l->start.x) - dx * (p->y - l->start.y) > 0.0;
}

void NPOnNL2(const GPOINT2D* points, uint32_t count, bool, const GPOINT2D* p, GPOINT2D* out) {
  bool found = false;
  double best = 0.0;
  for (uint32_t i = 1; i < count; ++i) {
    const GLINE2D seg{points[i - 1], points[i]};
    if (DNSame2(&seg.start, &seg.end)) continue;  // no line to drop a foot on
    GPOINT2D foot;
    NPOnL2(&seg, p, &foot);
    const double t = P2TL2(&seg, &foot);
    // A foot beyond the segment's ends is dropped and corners are not tried instead, so out stays
    // unchanged when no segment has a foot. As p is read again after out is written, the two must
    // not share storage.
    if (t < 0.0 || t > 1.0) continue;
    const double d = DistPt2Ln2(&seg, p, nullptr);
    if (!found || d < best) {
      *out = foot;
      best = d;
      found = true;
    }
  }
}

void TrimLineByLength(GLINE2D* l, double length, bool atEnd) {
  // Taken before an end moves. The length is not checked against the line's own.
  const double theta = Ang2Pts(&l->start, &l->end);
  if (atEnd)
    PConv2(&l->end, theta + GHALF_TURN, length, &l->end);
  else
    PConv2(&l->start, theta, length, &l->start);
}
