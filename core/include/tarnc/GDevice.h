// Integer (device) geometry: pixels with y down, angles in tenths of a
// degree (0 to 3599), fixed-point sines with 12 fraction bits. Products that
// pass the 32-bit range wrap.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

// Any angle is reduced modulo 3600 first. The cosine of 0 is 4095.
TARNC_API void IntSinCos(int32_t angle, int32_t* sin, int32_t* cos);
TARNC_API void IntSPConv(int32_t x, int32_t y, int32_t dist, int32_t angle, POINT* out);
// floor(sqrt(v)), exact for every 32-bit value.
TARNC_API uint32_t IntSqrt(uint32_t v);
TARNC_API int32_t IntDist(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
TARNC_API int32_t IntAngle(double radians);
// The zero vector has no direction and is left as it is.
TARNC_API void IntSetVecLen(POINT* v, int32_t length);
TARNC_API void IntRotVec90(POINT* v);
TARNC_API void IntRotVec180(POINT* v);
TARNC_API void IntRotVec270(POINT* v);
TARNC_API void PConv2I(int32_t x, int32_t y, double angle, int32_t dist, POINT* out);
TARNC_API int32_t IntL2(const LINE* a, const LINE* b, POINT* out);
TARNC_API void SetHalfPlane(HALFPLANE* h, double angle, int32_t x, int32_t y);
// True on the left of the direction as seen on the screen.
TARNC_API bool TestHalfPlane(const HALFPLANE* h, int32_t x, int32_t y);
TARNC_API uint32_t ScaleV0(uint32_t a, uint32_t b);
TARNC_API uint32_t ScaleV255(uint32_t a, uint32_t b);
TARNC_API uint32_t ScaleV80(uint32_t a, uint32_t b);
