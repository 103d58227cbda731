// Point arrays for the tests, made as the system makes them.
#pragma once

#include <vector>

#include "tarnc.h"

namespace geotest {

template <class P>
MRef<IArray> PointArray(const std::vector<P>& pts) {
  MRef<IArray> a(MakeArray(sizeof(P), 16, sizeof(P)));
  if (a && !pts.empty()) a->ArAppend(pts.data(), static_cast<uint32_t>(pts.size()));
  return a;
}

}  // namespace geotest
