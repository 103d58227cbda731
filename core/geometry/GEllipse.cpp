/*
 * Converts between angles seen from an ellipse's centre and the parameter of its circle, and
 * builds ellipses and arcs from points. Calc3PtElip2 does the fitting and Calc5PtElA2 adds start
 * and sweep to its result. Both write their output only on success.
 */
#include "tarnc/GEllipse.h"

#include <cmath>

#include "geometry/GeoSafeImpl.h"
#include "tarnc/GPoint.h"

using geo::EllipseParam;

double E2CAngle(double angle, double ratio, double rotation) {
  return EllipseParam(angle - rotation, ratio) + rotation;
}

double C2EAngle(double angle, double ratio, double rotation) {
  // Scaling the sine flattens the circle, and atan2 keeps the quadrant: with ratio 0.5 and no
  // rotation, 45 degrees becomes about 26.6.
  return std::atan2(std::sin(angle - rotation) * ratio, std::cos(angle - rotation)) + rotation;
}

void PtOnElip2(const GELIP2D* e, double angle, GPOINT2D* out) {
  const double phi = EllipseParam(angle - e->rotation, e->ratio);
  double x = e->major * std::cos(phi);
  double y = e->major * e->ratio * std::sin(phi);
  // The rotation has to come before the centre is added, since it turns about the origin.
  Rotate2(e->rotation, &x, &y);
  *out = {x + e->centre.x, y + e->centre.y};
}

bool Calc3PtElip2(const GPOINT2D* centre, const GPOINT2D* axisEnd, const GPOINT2D* third, GELIP2D* out) {
  const double major = Dist2Pts(centre, axisEnd);
  if (major == 0.0) return false;  // no axis, no ratio
  const double dx = axisEnd->x - centre->x, dy = axisEnd->y - centre->y;
  const double vx = third->x - centre->x, vy = third->y - centre->y;
  const double dd = dx * dx + dy * dy, dv = dx * vx + dy * vy, vv = vx * vx + vy * vy;
  // The minor radius is the third point's distance from the axis line. With axis (4, 0) and third
  // point (3, 2) from the centre, 13 - 144 / 16 leaves 4 under the root. dd can underflow to 0 for
  // a tiny axis.
  const double minor = dd == 0.0 ? std::sqrt(vv) : geo::SqrtClamped(vv - dv * dv / dd);
  const double ratio = minor / major;
  if (!std::isfinite(ratio)) return false;
  out->centre = *centre;
  out->major = major;
  out->rotation = Ang2Pts(centre, axisEnd);
  out->ratio = ratio;
  return true;
}

bool Calc5PtElA2(const GPOINT2D* centre, const GPOINT2D* axisEnd, const GPOINT2D* third,
                 const GPOINT2D* startPt, const GPOINT2D* endPt, GELA2D* out) {
  GELIP2D e;
  if (!Calc3PtElip2(centre, axisEnd, third, &e)) return false;
  const double start = Ang2Pts(centre, startPt);
  out->ellipse = e;
  out->start = start;
  // The start and end points supply directions only; they need not lie on the ellipse.
  out->sweep = ANorm(Ang2Pts(centre, endPt) - start);
  return true;
}
