// The generator the drawing benchmarks make their scenes with: a 32-bit
// xorshift from one fixed seed, so that every run and every side of a
// comparison draws the same scene.
#pragma once

#include <cstdint>

namespace benchscene {

struct Rng {
  uint32_t s = 2463534242u;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // In [0, 1), from the low 24 bits.
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
  double In(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // In [0, n).
  int32_t In(int32_t n) { return static_cast<int32_t>(Next() % uint32_t(n)); }
};

}  // namespace benchscene
