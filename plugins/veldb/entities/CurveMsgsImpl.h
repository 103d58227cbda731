// Private to the curve classes: point lists of node arrays as the
// processors take them.
#pragma once

#include <cstdint>

#include "tarnc.h"
#include "tarne/GeoProc.h"

namespace velcurve {

inline MSGS_GPPoints2 Points2(IArray* a) {
  const uint32_t n = a ? a->ArCount() : 0;
  return {n, 0, n ? static_cast<const GPOINT2D*>(a->ArData()) : nullptr};
}
inline MSGS_GPPoints3 Points3(IArray* a) {
  const uint32_t n = a ? a->ArCount() : 0;
  return {n, 0, n ? static_cast<const GPOINT3D*>(a->ArData()) : nullptr};
}

}  // namespace velcurve
