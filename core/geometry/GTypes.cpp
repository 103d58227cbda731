#include "tarnc/GTypes.h"

#include <cmath>
#include <cstring>

namespace {
// Past this many turns the reducing loops would run too long (or forever,
// once a turn no longer changes the value), so fmod takes over.
constexpr double kLoopLimit = 1000.0 * GFULL_TURN;
}  // namespace

double ANorm(double angle) {
  // An angle read from a file may be infinite or not a number.
  if (!std::isfinite(angle)) return 0.0;
  if (std::fabs(angle) > kLoopLimit) angle = std::fmod(angle, GFULL_TURN);
  while (angle < 0.0) angle += GFULL_TURN;
  while (angle > GFULL_TURN) angle -= GFULL_TURN;
  return angle;
}

bool DNZero(double v) { return std::fabs(v) < GTOLERANCE; }

bool DNSame(double a, double b) { return std::fabs(a - b) < GTOLERANCE; }

bool DNSame2(const GPOINT2D* a, const GPOINT2D* b) { return DNSame(a->x, b->x) && DNSame(a->y, b->y); }

bool DNSame3(const GPOINT3D* a, const GPOINT3D* b) {
  return DNSame(a->x, b->x) && DNSame(a->y, b->y) && DNSame(a->z, b->z);
}

bool IsNAN(const double* v) {
  uint64_t bits;
  std::memcpy(&bits, v, sizeof bits);
  constexpr uint64_t kExponent = 0x7FF0000000000000ull;
  return (bits & kExponent) == kExponent;
}

void SetNAN(double* v) {
  const uint64_t bits = ~0ull;
  std::memcpy(v, &bits, sizeof bits);
}
