// The points of a circle, arc, ellipse or elliptical arc from the curve
// service (global slot hGCurve), for the processors that measure and pick
// curves as polylines.
#pragma once

#include <cstdint>

#include "tarnc/Array.h"
#include "tarnc/GCurve.h"
#include "tarne/GeoProc.h"

class CCurvePts {
 public:
  // Asks the curve service (default segment count) for the curve's points;
  // false, with no points, when the service is absent or its answer is not
  // an array of points of the expected size.
  bool Make(MSGID gcMsg, const void* shape, bool is3d);
  uint32_t Count() const { return m_n; }
  const GPOINT2D* Pts2() const { return static_cast<const GPOINT2D*>(m_pts); }
  const GPOINT3D* Pts3() const { return static_cast<const GPOINT3D*>(m_pts); }

 private:
  MRef<IArray> m_ar;
  const void* m_pts = nullptr;
  uint32_t m_n = 0;
};
