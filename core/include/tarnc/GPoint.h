// Scalar, point and rectangle helpers: rounding to a step, swapping and
// ordering corners, containment, point arithmetic, distances and directions.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

// Rounding to a step. A step of 0 leaves the value as it is.
TARNC_API double Round(double value, double step);        // halves go toward +infinity
TARNC_API double SignedRound(double value, double step);  // halves go away from zero
TARNC_API int32_t Truncate(double x);                     // largest integer not above x
TARNC_API double RoundDown(double value, double step);    // toward zero
TARNC_API double RoundUp(double value, double step);      // away from zero
TARNC_API double RoundLow(double value, double step);     // floor to the step
TARNC_API double RoundHigh(double value, double step);    // ceil to the step

TARNC_API void SwapDbl(double* a, double* b);
TARNC_API void SwapInt(int32_t* a, int32_t* b);
TARNC_API void SwapInt64(int64_t* a, int64_t* b);
TARNC_API void SwapPt2(GPOINT2D* a, GPOINT2D* b);
TARNC_API void SwapPt3(GPOINT3D* a, GPOINT3D* b);

// Each pair is swapped only when strictly out of order.
TARNC_API void OrderRect(RECT* r);                   // left <= right, top <= bottom
TARNC_API void OrderRect(FDRECT* r);                 // x1 <= x2, y1 <= y2
TARNC_API void OrderRect(GPOINT2D* a, GPOINT2D* b);  // a: smaller x, larger y (top-left, y up)
TARNC_API void OrderRect(GPOINT3D* a, GPOINT3D* b);  // a: smaller x, larger y, smaller z
TARNC_API void OrderExt2(GPOINT2D* min, GPOINT2D* max);
TARNC_API void OrderExt3(GPOINT3D* min, GPOINT3D* max);

// Edges count as inside.
TARNC_API bool PtInRect2(const GPOINT2D* p, const GPOINT2D* topLeft, const GSIZE2* size);
TARNC_API bool PtInRect2(const GPOINT2D* p, const FRECT* r);
TARNC_API bool PtInRect2(const GPOINT2D* p, const GWIN2* w);

TARNC_API void SetBitFlag(uint32_t* flags, uint32_t mask, bool on);

// The out-parameter may be one of the inputs.
TARNC_API void MidPt2(const GPOINT2D* a, const GPOINT2D* b, GPOINT2D* out);
TARNC_API void MidPt3(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out);
TARNC_API void VAdd(GPOINT3D* a, const GPOINT3D* b);
TARNC_API void VAdd(const GPOINT3D* p, const GPOINT3D* v, double scale, GPOINT3D* out);
TARNC_API void PtAdd(const GPOINT2D* a, const GPOINT2D* b, GPOINT2D* out);
TARNC_API void PtAdd(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out);
TARNC_API void PtSub(const GPOINT2D* a, const GPOINT2D* b, GPOINT2D* out);
TARNC_API void PtSub(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out);
TARNC_API void PtCopy(const GPOINT3D* from, GPOINT2D* to);
TARNC_API void PtCopy(const GPOINT2D* from, GPOINT3D* to);

TARNC_API double Dist2Pts(const GPOINT2D* a, const GPOINT2D* b);
TARNC_API double Dist2Pts(double x1, double y1, double x2, double y2);
TARNC_API double Dist2PtsSq(const GPOINT2D* a, const GPOINT2D* b);
TARNC_API double Dist2PtsSq(double x1, double y1, double x2, double y2);
TARNC_API double Dist2Pts3(const GPOINT3D* a, const GPOINT3D* b);
TARNC_API double Ang2Pts(const GPOINT2D* from, const GPOINT2D* to);
TARNC_API double Angle(double x1, double y1, double x2, double y2);
// Two equal points give the direction 0 (cos 1, sin 0).
TARNC_API void AngCS2Pts(const GPOINT2D* from, const GPOINT2D* to, double* cos, double* sin);
TARNC_API void PConv2(double x, double y, double angle, double dist, GPOINT2D* out);
TARNC_API void PConv2(const GPOINT2D* from, double angle, double dist, GPOINT2D* out);
TARNC_API void PConvCS2(double x, double y, double cos, double sin, double dist, GPOINT2D* out);
TARNC_API void Rotate2(double angle, double* x, double* y);
TARNC_API void Rotate2(GPOINT2D* p, double angle, const GPOINT2D* centre);
TARNC_API void SinCosRotate(double sin, double cos, double* x, double* y);
// Sum of the count - 1 segment lengths; 0 for fewer than 2 points.
TARNC_API double LengthPath2(uint32_t count, const GPOINT2D* points);
TARNC_API double LengthPath3(uint32_t count, const GPOINT3D* points);
