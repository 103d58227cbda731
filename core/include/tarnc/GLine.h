// Lines and segments in 2-D and 3-D. A GLINE2D/GLINE3D is both the segment
// and the infinite line through its points; each function says which.
// A line whose ends coincide has no direction: intersections answer no
// result for it and parameters along it are 0.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

// 2-D
// Intersection of the infinite lines; 0 when parallel (out untouched).
TARNC_API int32_t IntL2(const GLINE2D* a, const GLINE2D* b, GPOINT2D* out);
// The same test; stores the parameter along a.
TARNC_API int32_t IntL2(const GLINE2D* a, const GLINE2D* b, double* t);
// 1 only when the intersection lies on both segments (ends included).
TARNC_API int32_t IntL2OnBoth(const GLINE2D* a, const GLINE2D* b, GPOINT2D* out);
TARNC_API void T2PL2(const GLINE2D* l, double t, GPOINT2D* out);
// Parameter of p from the coordinate of larger extent.
TARNC_API double P2TL2(const GLINE2D* l, const GPOINT2D* p);
TARNC_API bool AskPtOnLine2(const GLINE2D* l, const GPOINT2D* p);
// Foot of the perpendicular on the infinite line.
TARNC_API void NPOnL2(const GLINE2D* l, const GPOINT2D* p, GPOINT2D* out);
// Distance to the infinite line; side (may be null) gets -1 left, +1 otherwise.
TARNC_API double DistPt2Ln2(const GLINE2D* l, const GPOINT2D* p, double* side);
TARNC_API bool IsPtRightSideOfLine2(const GLINE2D* l, const GPOINT2D* p);
// Nearest foot of p on the polyline's segments; out untouched when no foot
// falls within a segment. The flag is accepted and not consulted.
TARNC_API void NPOnNL2(const GPOINT2D* points, uint32_t count, bool closed, const GPOINT2D* p, GPOINT2D* out);
// Moves one end along the line by length (toward the other end when positive).
TARNC_API void TrimLineByLength(GLINE2D* l, double length, bool atEnd);

// 3-D
TARNC_API void T2PL3(const GLINE3D* l, double t, GPOINT3D* out);
TARNC_API double P2TL3(const GLINE3D* l, const GPOINT3D* p);
TARNC_API void NPOnL3(const GLINE3D* l, const GPOINT3D* p, GPOINT3D* out);
TARNC_API double DistPt3Ln3(const GLINE3D* l, const GPOINT3D* p);
// Parameter along a of the point of a nearest to the infinite line b.
TARNC_API double NearP2L3(const GLINE3D* a, const GLINE3D* b);
// 1 with the point when the lines meet within 1e-8.
TARNC_API int32_t IntL3(const GLINE3D* a, const GLINE3D* b, GPOINT3D* out);
TARNC_API void NPOnNL3(const GPOINT3D* points, uint32_t count, bool closed, const GPOINT3D* p, GPOINT3D* out);
