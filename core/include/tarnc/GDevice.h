// Integer (device) geometry: pixels with y down, angles in tenths of a
// degree (0 to 3599), fixed-point sines with 12 fraction bits. Products that
// pass the 32-bit range wrap.
#pragma once

#include "tarnc/GTypes.h"

// Any angle is reduced modulo 3600 first. The cosine of 0 is 4095.
void IntSinCos(int32_t angle, int32_t* sin, int32_t* cos);
void IntSPConv(int32_t x, int32_t y, int32_t dist, int32_t angle, POINT* out);
// floor(sqrt(v)), exact for every 32-bit value.
uint32_t IntSqrt(uint32_t v);
int32_t IntDist(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t IntAngle(double radians);
// The zero vector has no direction and is left as it is.
void IntSetVecLen(POINT* v, int32_t length);
void IntRotVec90(POINT* v);
void IntRotVec180(POINT* v);
void IntRotVec270(POINT* v);
void PConv2I(int32_t x, int32_t y, double angle, int32_t dist, POINT* out);
int32_t IntL2(const LINE* a, const LINE* b, POINT* out);
void SetHalfPlane(HALFPLANE* h, double angle, int32_t x, int32_t y);
// True on the left of the direction as seen on the screen.
bool TestHalfPlane(const HALFPLANE* h, int32_t x, int32_t y);
uint32_t ScaleV0(uint32_t a, uint32_t b);
uint32_t ScaleV255(uint32_t a, uint32_t b);
uint32_t ScaleV80(uint32_t a, uint32_t b);
