// Small guards shared by the geometry functions: a quotient that would be
// infinite or not a number is no result.
#pragma once

#include <cmath>

namespace geo {

// num / den, or 0 when den is 0 or the quotient is not finite.
inline double SafeRatio(double num, double den) {
  if (den == 0.0) return 0.0;
  const double q = num / den;
  return std::isfinite(q) ? q : 0.0;
}

// The square root of a value that rounding may have pushed just below 0.
inline double SqrtClamped(double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }

}  // namespace geo

namespace geo {

// The parametric angle of a direction rel measured from the major axis. A
// flat ellipse (ratio 0) would divide by zero: scaling the other side gives
// the same angle without the division.
inline double EllipseParam(double rel, double ratio) {
  if (ratio == 0.0) return std::atan2(std::sin(rel), std::cos(rel) * ratio);
  return std::atan2(std::sin(rel) / ratio, std::cos(rel));
}

}  // namespace geo
