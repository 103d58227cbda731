// Readers of the real numbers of entity bodies. A body holds coordinates
// and measures only, so a number that is not finite fails the body's reader,
// and the record is damaged.
#pragma once

#include <cmath>

template <class Scan>
double ReadFinite(Scan& s) {
  const double v = s.ReadDouble();
  if (std::isfinite(v)) return v;
  s.Fail();
  return 0;
}

template <class Scan>
float ReadFiniteF(Scan& s) {
  const float v = s.ReadFloat();
  if (std::isfinite(v)) return v;
  s.Fail();
  return 0;
}
