/*
 * Line geometry in space, done largely by moving a line onto the X axis. In that frame x is the
 * distance along the line, while y and z are the offset across it, which turns nearest-point and
 * distance questions into simple reads. IntL3 builds on NearP2L3, P2TL3 and T2PL3.
 */
#include <cmath>

#include "geometry/GeoSafeImpl.h"
#include "tarnc/GLine.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"

using geo::SafeRatio;

namespace {

// The frame that lays the line on +X from the origin: its end lands on (L, 0, 0).
void LineFrame(const GLINE3D* l, TMATD* m) {
  const double dx = l->end.x - l->start.x, dy = l->end.y - l->start.y, dz = l->end.z - l->start.z;
  TMIdentity(m);
  TMTran(m, -l->start.x, -l->start.y, -l->start.z);
  // The order matters: this turn brings the line into the XZ plane, and the next one lays it on X.
  // A direction of (3, 4, 12) becomes (5, 0, 12), then (13, 0, 0).
  TMRotXY(m, -std::atan2(dy, dx));
  TMRotZX(m, std::atan2(dz, std::sqrt(dx * dx + dy * dy)));
}

}  // namespace

void T2PL3(const GLINE3D* l, double t, GPOINT3D* out) {
  *out = {l->start.x + t * (l->end.x - l->start.x), l->start.y + t * (l->end.y - l->start.y),
          l->start.z + t * (l->end.z - l->start.z)};
}

double P2TL3(const GLINE3D* l, const GPOINT3D* p) {
  const double dx = l->end.x - l->start.x, dy = l->end.y - l->start.y, dz = l->end.z - l->start.z;
  const double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
  // Ties prefer z over y, and y or z over x.
  if (az >= ay) {
    if (ax > az) return SafeRatio(p->x - l->start.x, dx);
    return SafeRatio(p->z - l->start.z, dz);
  }
  if (ax > ay) return SafeRatio(p->x - l->start.x, dx);
  return SafeRatio(p->y - l->start.y, dy);
}

void NPOnL3(const GLINE3D* l, const GPOINT3D* p, GPOINT3D* out) {
  TMATD m;
  LineFrame(l, &m);
  GPOINT3D q = *p;
  TFormP3(&m, &q);
  // A zero-length line answers its start.
  T2PL3(l, SafeRatio(q.x, Dist2Pts3(&l->start, &l->end)), out);
}

double DistPt3Ln3(const GLINE3D* l, const GPOINT3D* p) {
  TMATD m;
  LineFrame(l, &m);
  GPOINT3D q = *p;
  TFormP3(&m, &q);
  return std::sqrt(q.y * q.y + q.z * q.z);
}

double NearP2L3(const GLINE3D* a, const GLINE3D* b) {
  TMATD m;
  LineFrame(b, &m);
  GPOINT3D p1 = a->start, p2 = a->end;
  TFormP3(&m, &p1);
  TFormP3(&m, &p2);
  // In the plane across b, where b pierces it at the origin.
  const GLINE2D across{{p1.y, p1.z}, {p2.y, p2.z}};
  const GPOINT2D origin{0.0, 0.0};
  GPOINT2D f;
  NPOnL2(&across, &origin, &f);
  const double dy = p2.y - p1.y, dz = p2.z - p1.z;
  // The frame is rigid, so a position along the flattened line is also the position along a. The
  // larger extent is the divisor. If a flattens to (-1, 2)-(3, 2), the foot is (0, 2) and the
  // result is 1 / 4.
  if (std::fabs(dz) > std::fabs(dy)) return (f.y - p1.z) / dz;
  if (std::fabs(dy) < GTOLERANCE) return 0.0;  // a runs parallel to b
  return (f.x - p1.y) / dy;
}

int32_t IntL3(const GLINE3D* a, const GLINE3D* b, GPOINT3D* out) {
  if (DNSame3(&a->start, &a->end) || DNSame3(&b->start, &b->end)) return 0;
  GPOINT3D p, q;
  T2PL3(a, NearP2L3(a, b), &p);
  // If p lies on b, this gives p back; otherwise the gap between p and q shows that the lines miss
  // each other.
  T2PL3(b, P2TL3(b, &p), &q);
  // Written as a negated comparison so that a NaN distance also counts as a miss. The limit is
  // absolute, in coordinate units.
  if (!(Dist2Pts3(&p, &q) < 1e-8)) return 0;
  *out = p;
  return 1;
}

void NPOnNL3(const GPOINT3D* points, uint32_t count, bool, const GPOINT3D* p, GPOINT3D* out) {
  bool found = false;
  double best = 0.0;
  for (uint32_t i = 1; i < count; ++i) {
    const GLINE3D seg{points[i - 1], points[i]};
    if (DNSame3(&seg.start, &seg.end)) continue;
    GPOINT3D foot;
    NPOnL3(&seg, p, &foot);
    const double t = P2TL3(&seg, &foot);
    // As in the plane version, out keeps its old value when no segment has a foot within its ends.
    if (t < 0.0 || t > 1.0) continue;
    const double d = DistPt3Ln3(&seg, p);
    if (!found || d < best) {
      *out = foot;
      best = d;
      found = true;
    }
  }
}
