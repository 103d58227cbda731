/*
 * Vector products, planes and line intersections, built on LenV3, NormV3 and CrossP3. Planes are
 * held as a, b, c, d with ax + by + cz + d = 0. The intersections treat a line as endless and
 * return false, leaving out untouched, when it runs nearly parallel to the plane.
 */
#include "tarnc/GVector.h"

#include <cmath>

double LenV3(const GPOINT3D* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// A vector shorter than GTOLERANCE stays as it was, so callers that ignore the result go on with
// the short vector.
bool NormV3(GPOINT3D* v) {
  const double len = LenV3(v);
  if (len < GTOLERANCE) return false;
  *v = {v->x / len, v->y / len, v->z / len};
  return true;
}

double DotP3(const GPOINT3D* a, const GPOINT3D* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// out is written while a and b are still being read, so it must be neither of them.
void CrossP3(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out) {
  out->x = a->y * b->z - a->z * b->y;
  out->y = a->z * b->x - a->x * b->z;
  out->z = a->x * b->y - a->y * b->x;
}

void NegV3(GPOINT3D* v) { *v = {-v->x, -v->y, -v->z}; }

void CalcNormDV(const GPOINT3D* points, GPOINT3D* out) {
  const GPOINT3D u{points[1].x - points[0].x, points[1].y - points[0].y, points[1].z - points[0].z};
  const GPOINT3D v{points[2].x - points[0].x, points[2].y - points[0].y, points[2].z - points[0].z};
  GPOINT3D n;
  CrossP3(&u, &v, &n);
  NormV3(&n);
  *out = n;
}

bool CalcIL3XY(const GLINE3D* l, GPOINT2D* out) {
  const double dz = l->end.z - l->start.z;
  if (std::fabs(dz) < GTOLERANCE) return false;
  // t may lie outside 0 to 1: z going from 2 to 1 gives t = 2, a point beyond the end.
  const double t = -l->start.z / dz;
  *out = {l->start.x + t * (l->end.x - l->start.x), l->start.y + t * (l->end.y - l->start.y)};
  return true;
}

void SetXYPlane3(GPLANE3* p) { *p = {0.0, 0.0, 1.0, 0.0}; }

// The normal is not scaled to unit length: its length is twice the triangle's area. Points on one
// line give a normal of about zero, still with true, and IntGPlane3 then finds no intersection.
bool CalcGPlane3(const GPOINT3D* p1, const GPOINT3D* p2, const GPOINT3D* p3, GPLANE3* out) {
  const double x1 = p1->x, y1 = p1->y, z1 = p1->z;
  const double x2 = p2->x, y2 = p2->y, z2 = p2->z;
  const double x3 = p3->x, y3 = p3->y, z3 = p3->z;
  out->a = (z3 - z1) * y2 + (z2 - z3) * y1 + (z1 - z2) * y3;
  out->b = -((z2 - z3) * x1 + (z3 - z1) * x2 + (z1 - z2) * x3);
  out->c = (y2 - y3) * x1 + (y3 - y1) * x2 + (y1 - y2) * x3;
  out->d = -((y2 * z3 - y3 * z2) * x1 + (y3 * z1 - y1 * z3) * x2 + (y1 * z2 - y2 * z1) * x3);
  return true;
}

bool CalcGPlane3(const GPOINT3D* point, const GPOINT3D* normal, GPLANE3* out) {
  GPOINT3D n = *normal;
  if (!NormV3(&n)) return false;
  *out = {n.x, n.y, n.z, -(n.x * point->x + n.y * point->y + n.z * point->z)};
  return true;
}

bool IntGPlane3(const GPLANE3* plane, const GLINE3D* l, GPOINT3D* out) {
  const double dx = l->end.x - l->start.x, dy = l->end.y - l->start.y, dz = l->end.z - l->start.z;
  const double den = plane->a * dx + plane->b * dy + plane->c * dz;
  if (std::fabs(den) < GTOLERANCE) return false;
  const double t = (-plane->a * l->start.x - plane->b * l->start.y - plane->c * l->start.z - plane->d) / den;
  *out = {l->start.x + t * dx, l->start.y + t * dy, l->start.z + t * dz};
  return true;
}
