// 3-D vectors (GPOINT3D) and planes a·x + b·y + c·z + d = 0.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

TARNC_API double LenV3(const GPOINT3D* v);
// False and v unchanged when shorter than 1e-9.
TARNC_API bool NormV3(GPOINT3D* v);
TARNC_API double DotP3(const GPOINT3D* a, const GPOINT3D* b);
// out must be distinct from a and b.
TARNC_API void CrossP3(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out);
TARNC_API void NegV3(GPOINT3D* v);
// (p2 - p1) x (p3 - p1) of three consecutive points, normalised when it can be.
TARNC_API void CalcNormDV(const GPOINT3D* points, GPOINT3D* out);
// Where the infinite line meets z = 0; false when the line is horizontal.
TARNC_API bool CalcIL3XY(const GLINE3D* l, GPOINT2D* out);
TARNC_API void SetXYPlane3(GPLANE3* p);
// Through three points, not normalised; collinear points give (0, 0, 0, 0).
TARNC_API bool CalcGPlane3(const GPOINT3D* p1, const GPOINT3D* p2, const GPOINT3D* p3, GPLANE3* out);
// Through a point with a normal, normalised; false for a normal below 1e-9.
TARNC_API bool CalcGPlane3(const GPOINT3D* point, const GPOINT3D* normal, GPLANE3* out);
// The infinite line's meeting point; false (out untouched) when parallel.
TARNC_API bool IntGPlane3(const GPLANE3* plane, const GLINE3D* l, GPOINT3D* out);
