/*
 * Integer geometry for device coordinates, where y grows downward, so the polar conversions
 * subtract the sine part from y. Angles come in radians or in tenths of a degree; for the latter
 * IntSinCos gives sines scaled by 4096, and IntSPConv shifts that scale out again. Integer
 * products go through wrapping helpers, so large coordinates wrap silently. SetHalfPlane has to
 * fill a record before TestHalfPlane reads it, and the ScaleV functions blend levels of 0 to 255.
 */
#include "tarnc/GDevice.h"

#include <array>
#include <cmath>

namespace {

// 32-bit arithmetic that wraps instead of overflowing.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t Neg(int32_t a) { return Wrap(0u - static_cast<uint32_t>(a)); }
// Truncating division whose one overflowing case (minimum / -1) wraps.
int32_t Div(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(static_cast<int64_t>(a) / b)); }
// Truncation toward zero of a value within the 32-bit range (a sine or cosine
// times a 32-bit length); a value that is no number gives 0.
int32_t Trunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0));
}

// sin(0.0 .. 89.9 degrees) x 4096, truncated; there is no entry for 90.
const std::array<int32_t, 900>& SineTable() {
  // Built once, on the first call. Entry 300 (30 degrees) is 2048.
  static const std::array<int32_t, 900> table = [] {
    std::array<int32_t, 900> t{};
    for (int i = 0; i < 900; ++i)
      t[i] = static_cast<int32_t>(std::sin(i / 10.0 * 3.141592654 / 180.0) * 4096.0);
    return t;
  }();
  return table;
}

}  // namespace

void IntSinCos(int32_t angle, int32_t* sin, int32_t* cos) {
  const auto& table = SineTable();
  // The table covers one turn; larger or negative angles come round into it.
  angle %= 3600;
  if (angle < 0) angle += 3600;
  const int32_t q = angle / 900;
  const int32_t b = angle - 900 * q;
  // The cosine reads the mirrored index, so angle 0 gives table[899] = 4095, not 4096. Angle -100
  // becomes 3500: q = 3, b = 800, sin = -table[99], cos = table[800].
  const int32_t s = table[b], c = table[899 - b];
  switch (q) {
    case 0:
      *sin = s;
      *cos = c;
      break;
    case 1:
      *sin = c;
      *cos = -s;
      break;
    case 2:
      *sin = -s;
      *cos = -c;
      break;
    default:
      *sin = -c;
      *cos = s;
      break;
  }
}

void IntSPConv(int32_t x, int32_t y, int32_t dist, int32_t angle, POINT* out) {
  int32_t s, c;
  IntSinCos(angle, &s, &c);
  out->x = Add(x, Mul(dist, c) >> 12);
  // Negating before the shift matters because the shift rounds down: -5000 >> 12 is -2, but -(5000
  // >> 12) is -1.
  out->y = Add(y, Neg(Mul(dist, s)) >> 12);
}

uint32_t IntSqrt(uint32_t v) {
  uint32_t root = 0, rem = 0;
  for (int i = 0; i < 16; ++i) {
    rem = (rem << 2) | (v >> 30);
    v <<= 2;
    // Takes two bits of v a round, with root holding twice the root found so far. For 10 the last
    // two rounds make root 2, then 6, and 6 / 2 = 3, the root rounded down.
    const uint32_t trial = 2 * root + 1;
    if (trial <= rem) {
      rem -= trial;
      root = trial + 1;
    } else {
      root = trial - 1;
    }
  }
  return root / 2;
}

int32_t IntDist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = Sub(x2, x1), dy = Sub(y2, y1);
  // The squares are summed unsigned, so distances up to 65535 come out right even where one square
  // passes the signed range.
  return static_cast<int32_t>(
      IntSqrt(static_cast<uint32_t>(Mul(dx, dx)) + static_cast<uint32_t>(Mul(dy, dy))));
}

int32_t IntAngle(double radians) { return static_cast<int32_t>(ANorm(radians) * 180.0 / 3.141592654 * 10.0); }

void IntSetVecLen(POINT* v, int32_t length) {
  const uint32_t n = IntSqrt(static_cast<uint32_t>(Mul(v->x, v->x)) + static_cast<uint32_t>(Mul(v->y, v->y)));
  if (n == 0) return;  // no direction to scale along
  // Multiplying before dividing keeps the fraction: (3, 4) set to length 10 has n = 5 and becomes
  // (6, 8).
  v->x = Div(Mul(length, v->x), static_cast<int32_t>(n));
  v->y = Div(Mul(length, v->y), static_cast<int32_t>(n));
}

void IntRotVec90(POINT* v) { *v = {Neg(v->y), v->x}; }
void IntRotVec180(POINT* v) { *v = {Neg(v->x), Neg(v->y)}; }
void IntRotVec270(POINT* v) { *v = {v->y, Neg(v->x)}; }

void PConv2I(int32_t x, int32_t y, double angle, int32_t dist, POINT* out) {
  out->x = Add(x, Trunc(std::cos(angle) * dist + 0.5));
  out->y = Sub(y, Trunc(std::sin(angle) * dist + 0.5));
}

int32_t IntL2(const LINE* a, const LINE* b, POINT* out) {
  const int32_t dxa = Sub(a->x2, a->x1), dya = Sub(a->y2, a->y1);
  const int32_t dxb = Sub(b->x2, b->x1), dyb = Sub(b->y2, b->y1);
  const int32_t den = Sub(Mul(dyb, dxa), Mul(dxb, dya));
  if (std::fabs(static_cast<double>(den)) < GTOLERANCE) return 0;
  // The position along a, computed in doubles so that these products cannot wrap. It is not
  // limited to 0..1, so the lines count as endless.
  const double t = (static_cast<double>(a->y1) * dxb + static_cast<double>(b->x1) * dyb -
                    static_cast<double>(b->y1) * dxb - static_cast<double>(a->x1) * dyb) /
                   den;
  out->x = static_cast<int32_t>(a->x1 + dxa * t);
  out->y = static_cast<int32_t>(a->y1 + dya * t);
  return 1;
}

void SetHalfPlane(HALFPLANE* h, double angle, int32_t x, int32_t y) {
  h->x = x;
  h->y = y;
  // An angle that is no number gives no direction: dx = dy = 0, a half-plane
  // that holds no point.
  h->dx = Trunc(std::cos(angle) * 10000.0);
  h->dy = Trunc(std::sin(angle) * -10000.0);
  h->dxNegative = h->dx < 0;
  h->dyPositive = h->dy > 0;
  // Picks the larger component as the divisor in TestHalfPlane, which keeps the quotient small.
  h->steep = std::abs(h->dx) < std::abs(h->dy);
}

bool TestHalfPlane(const HALFPLANE* h, int32_t x, int32_t y) {
  if (h->steep) {
    if (h->dy == 0) return false;  // a record that was never set
    const int32_t xl = Add(Div(Mul(Sub(y, h->y), h->dx), h->dy), h->x);
    return (xl >= x) != (h->dyPositive != 0);
  }
  if (h->dx == 0) return false;
  const int32_t yl = Add(Div(Mul(Sub(x, h->x), h->dy), h->dx), h->y);
  // Points on the edge belong to the half-plane for angle 0 (y <= h->y) but not to its opposite at
  // half a turn (y > h->y).
  return (yl >= y) != (h->dxNegative != 0);
}

uint32_t ScaleV0(uint32_t a, uint32_t b) {
  const uint32_t p = a * b;
  // Divides by 255 with rounding, without a division: 255 and 128 give 128. Both inputs must be
  // within 0..255.
  return (p + (p >> 8) + 128) >> 8;
}

uint32_t ScaleV255(uint32_t a, uint32_t b) {
  const uint32_t p = (255 - a) * b;
  return a + ((p + (p >> 8) + 128) >> 8);
}

uint32_t ScaleV80(uint32_t a, uint32_t b) {
  // Level 128 returns a unchanged; lower levels fade it toward 0 and higher ones raise it toward
  // 255.
  if (b < 128) {
    const uint32_t p = a * 2 * b;
    return (p + (p >> 8) + 128) >> 8;
  }
  const uint32_t p = (255 - a) * (b - 128);
  return a + ((p + (p >> 7) + 64) >> 7);
}
