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
