/*
 * Rounds to grid steps, orders and tests rectangles, and does small point and vector arithmetic on
 * structs passed by pointer. No state is kept between calls. Several point forms hand their
 * coordinates to the forms taking numbers: Dist2Pts ends in Dist2PtsSq, Ang2Pts in Angle and
 * Rotate2 in SinCosRotate.
 */
#include "tarnc/GPoint.h"

#include <climits>
#include <cmath>
#include <utility>

namespace {
// Values past the 32-bit range saturate instead of overflowing the conversion.
int32_t ToInt32(double v) {
  // The negated comparison also lets a NaN in here, where it becomes 0. The bound lies one below
  // the range because a value such as -2147483648.5 still truncates to INT32_MIN.
  if (!(v > static_cast<double>(INT32_MIN) - 1.0)) return v != v ? 0 : INT32_MIN;
  if (!(v < static_cast<double>(INT32_MAX) + 1.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}
}  // namespace

// Rounds to the nearest multiple of step; with a positive step a tie goes to the higher one. For
// -2.5 and step 1, q - f is -2.5 + 3 = 0.5, so the ceiling -2 is taken.
double Round(double value, double step) {
  // A zero grid step would make every snapped value not a number.
  if (step == 0.0) return value;
  const double q = value / step;
  const double f = std::floor(q);
  return q - f < 0.5 ? f * step : std::ceil(q) * step;
}

// Rounds the magnitude and then restores the sign, so with a positive step ties move away from
// zero: -2.5 with step 1 answers -3, where Round answers -2. ToInt32 limits the number of steps to
// INT32_MAX.
double SignedRound(double value, double step) {
  if (step == 0.0) return value;
  const double r = ToInt32(std::fabs(value) / step + 0.5) * step;
  return value < 0.0 ? -r : r;
}

// Rounds toward negative infinity: -2.5 converts to -2, which lies above x, so 1 is taken off to
// give -3. At INT32_MIN the subtraction would overflow and is skipped.
int32_t Truncate(double x) {
  const int32_t t = ToInt32(x);
  return static_cast<double>(t) > x && t != INT32_MIN ? t - 1 : t;
}

// Rounds toward zero whatever the signs: 7 and -7 with step 5 answer 5 and -5. RoundUp goes away
// from zero, to 10 and -10.
double RoundDown(double value, double step) {
  if (step == 0.0) return value;
  const double s = std::fabs(step);
  // 0 - value, so that a value of 0 answers negative zero.
  return value > 0.0 ? std::floor(value / s) * s : -(std::floor((0.0 - value) / s) * s);
}

double RoundUp(double value, double step) {
  if (step == 0.0) return value;
  const double s = std::fabs(step);
  return value > 0.0 ? std::ceil(value / s) * s : -(std::ceil((0.0 - value) / s) * s);
}

// Keeps the sign of step, unlike RoundDown, so a negative step reverses the direction: 7 with step
// 5 answers 5, but with step -5 it answers floor(-1.4) * -5 = 10.
double RoundLow(double value, double step) {
  if (step == 0.0) return value;
  return std::floor(value / step) * step;
}

double RoundHigh(double value, double step) {
  if (step == 0.0) return value;
  return std::ceil(value / step) * step;
}

void SwapDbl(double* a, double* b) { std::swap(*a, *b); }
void SwapInt(int32_t* a, int32_t* b) { std::swap(*a, *b); }
void SwapInt64(int64_t* a, int64_t* b) { std::swap(*a, *b); }
void SwapPt2(GPOINT2D* a, GPOINT2D* b) { std::swap(*a, *b); }
void SwapPt3(GPOINT3D* a, GPOINT3D* b) { std::swap(*a, *b); }

void OrderRect(RECT* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

void OrderRect(FDRECT* r) {
  if (r->x1 > r->x2) std::swap(r->x1, r->x2);
  if (r->y1 > r->y2) std::swap(r->y1, r->y2);
}

// Makes a the top left and b the bottom right corner with y growing upward: (4, 1) and (0, 3)
// become (0, 3) and (4, 1). OrderExt2 puts the lower y first instead.
void OrderRect(GPOINT2D* a, GPOINT2D* b) {
  if (a->x > b->x) std::swap(a->x, b->x);
  if (a->y < b->y) std::swap(a->y, b->y);
}

void OrderRect(GPOINT3D* a, GPOINT3D* b) {
  if (a->x > b->x) std::swap(a->x, b->x);
  if (a->y < b->y) std::swap(a->y, b->y);
  if (a->z > b->z) std::swap(a->z, b->z);
}

void OrderExt2(GPOINT2D* min, GPOINT2D* max) {
  if (min->x > max->x) std::swap(min->x, max->x);
  if (min->y > max->y) std::swap(min->y, max->y);
}

void OrderExt3(GPOINT3D* min, GPOINT3D* max) {
  if (min->x > max->x) std::swap(min->x, max->x);
  if (min->y > max->y) std::swap(min->y, max->y);
  if (min->z > max->z) std::swap(min->z, max->z);
}

// The rectangle reaches down from topLeft, and its edges count as inside. A negative width or
// height matches no point.
bool PtInRect2(const GPOINT2D* p, const GPOINT2D* topLeft, const GSIZE2* size) {
  return topLeft->x <= p->x && p->x <= topLeft->x + size->width && topLeft->y - size->height <= p->y &&
         p->y <= topLeft->y;
}

bool PtInRect2(const GPOINT2D* p, const FRECT* r) {
  return static_cast<double>(r->left) <= p->x && p->x <= static_cast<double>(r->right) &&
         static_cast<double>(r->bottom) <= p->y && p->y <= static_cast<double>(r->top);
}

bool PtInRect2(const GPOINT2D* p, const GWIN2* w) {
  return w->x1 <= p->x && p->x <= w->x2 && w->y1 <= p->y && p->y <= w->y2;
}

void SetBitFlag(uint32_t* flags, uint32_t mask, bool on) {
  if (on)
    *flags |= mask;
  else
    *flags &= ~mask;
}

void MidPt2(const GPOINT2D* a, const GPOINT2D* b, GPOINT2D* out) {
  *out = {(a->x + b->x) * 0.5, (a->y + b->y) * 0.5};
}

void MidPt3(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out) {
  *out = {(a->x + b->x) * 0.5, (a->y + b->y) * 0.5, (a->z + b->z) * 0.5};
}

void VAdd(GPOINT3D* a, const GPOINT3D* b) {
  a->x += b->x;
  a->y += b->y;
  a->z += b->z;
}

void VAdd(const GPOINT3D* p, const GPOINT3D* v, double scale, GPOINT3D* out) {
  *out = {p->x + scale * v->x, p->y + scale * v->y, p->z + scale * v->z};
}

void PtAdd(const GPOINT2D* a, const GPOINT2D* b, GPOINT2D* out) { *out = {a->x + b->x, a->y + b->y}; }
void PtAdd(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
}
void PtSub(const GPOINT2D* a, const GPOINT2D* b, GPOINT2D* out) { *out = {a->x - b->x, a->y - b->y}; }
void PtSub(const GPOINT3D* a, const GPOINT3D* b, GPOINT3D* out) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}
void PtCopy(const GPOINT3D* from, GPOINT2D* to) { *to = {from->x, from->y}; }
void PtCopy(const GPOINT2D* from, GPOINT3D* to) { *to = {from->x, from->y, 0.0}; }

double Dist2Pts(const GPOINT2D* a, const GPOINT2D* b) { return Dist2Pts(a->x, a->y, b->x, b->y); }

double Dist2Pts(double x1, double y1, double x2, double y2) { return std::sqrt(Dist2PtsSq(x1, y1, x2, y2)); }

double Dist2PtsSq(const GPOINT2D* a, const GPOINT2D* b) { return Dist2PtsSq(a->x, a->y, b->x, b->y); }

double Dist2PtsSq(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return dx * dx + dy * dy;
}

double Dist2Pts3(const GPOINT3D* a, const GPOINT3D* b) {
  const double dx = b->x - a->x;
  const double dy = b->y - a->y;
  const double dz = b->z - a->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Ang2Pts(const GPOINT2D* from, const GPOINT2D* to) { return Angle(from->x, from->y, to->x, to->y); }

// atan2 is negative for directions below the x axis, and ANorm then adds a full turn: straight
// down becomes three quarters of a turn. Equal points give 0.
double Angle(double x1, double y1, double x2, double y2) { return ANorm(std::atan2(y2 - y1, x2 - x1)); }

// Divides by the distance instead of going through an angle: from (0, 0) to (3, 4) the cosine is
// 0.6 and the sine 0.8.
void AngCS2Pts(const GPOINT2D* from, const GPOINT2D* to, double* cos, double* sin) {
  const double d = Dist2Pts(from, to);
  if (d == 0.0) {
    // No direction between equal points: answer the direction 0, as Ang2Pts does.
    *cos = 1.0;
    *sin = 0.0;
    return;
  }
  *cos = (to->x - from->x) / d;
  *sin = (to->y - from->y) / d;
}

void PConv2(double x, double y, double angle, double dist, GPOINT2D* out) {
  *out = {x + std::cos(angle) * dist, y + std::sin(angle) * dist};
}

void PConv2(const GPOINT2D* from, double angle, double dist, GPOINT2D* out) {
  PConv2(from->x, from->y, angle, dist, out);
}

void PConvCS2(double x, double y, double cos, double sin, double dist, GPOINT2D* out) {
  *out = {x + cos * dist, y + sin * dist};
}

void Rotate2(double angle, double* x, double* y) { SinCosRotate(std::sin(angle), std::cos(angle), x, y); }

void Rotate2(GPOINT2D* p, double angle, const GPOINT2D* centre) {
  const GPOINT2D c = *centre;  // the centre may be p itself
  double x = p->x - c.x;
  double y = p->y - c.y;
  Rotate2(angle, &x, &y);
  *p = {x + c.x, y + c.y};
}

// Turns (1, 0) to (0, 1) for sin 1 and cos 0. Both results are computed before either is stored,
// since each needs the old x and y.
void SinCosRotate(double sin, double cos, double* x, double* y) {
  const double nx = *x * cos - *y * sin;
  const double ny = *x * sin + *y * cos;
  *x = nx;
  *y = ny;
}

// Adds up the segments between neighbours and does not close the path. With 0 or 1 points the loop
// never runs and points is not read.
double LengthPath2(uint32_t count, const GPOINT2D* points) {
  double len = 0.0;
  for (uint32_t i = 1; i < count; ++i) len += Dist2Pts(&points[i - 1], &points[i]);
  return len;
}

double LengthPath3(uint32_t count, const GPOINT3D* points) {
  double len = 0.0;
  for (uint32_t i = 1; i < count; ++i) len += Dist2Pts3(&points[i - 1], &points[i]);
  return len;
}
