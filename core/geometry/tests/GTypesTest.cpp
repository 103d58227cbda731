/*
 * Checks the base rules of the geometry values: bringing angles into one turn, equality within
 * 1e-9, the not-a-number marker and the memory layout of records. Angle results are compared
 * exactly, so a change that alters even the last bit fails.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "tarnc.h"

namespace g_types_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(GTypes, ANormOrdinaryAnglesFollowTheTurnLoops) {
  struct Case {
    // The wanted values repeat the single steps, since each subtraction rounds: three turns off 20
    // leave about 1.150444079.
    double in, want;
  } cases[] = {
      {6.283185307, 6.283185307},  // the full turn itself stays
      {-6.283185307, 0.0},
      {20.0, 20.0 - 6.283185307 - 6.283185307 - 6.283185307},
      {0.0, 0.0},
      {-0.5, -0.5 + 6.283185307},
      {1.0, 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ANorm(c.in), c.want) << c.in;
}

// The loops subtract one turn at a time; past 1000 turns fmod takes over, so
// results just below that stay exactly what the loops give.
TEST(GTypes, ANormKeepsLoopResultsBelowTheLimitBitForBit) {
  // 6283 lies just under 1000 turns (6283.185307), so the loops still apply.
  for (double a : {100.0, -100.0, 6283.0, -6283.0, 1234.5678}) {
    double want = a;
    while (want < 0.0) want += 6.283185307;
    while (want > 6.283185307) want -= 6.283185307;
    EXPECT_EQ(ANorm(a), want) << a;
  }
}

TEST(GTypes, ANormEndsForHugeAndNonFiniteAngles) {
  struct Case {
    // Taking one turn from 1e300 changes nothing after rounding, so a loop would never end. fmod
    // keeps the sign of its input, so -1e17 needs one turn added.
    double in, want;
  } cases[] = {
      {kInf, 0.0},
      {-kInf, 0.0},
      {std::nan(""), 0.0},
      {1e300, std::fmod(1e300, 6.283185307)},
      {DBL_MAX, std::fmod(DBL_MAX, 6.283185307)},
      {-1e17, std::fmod(-1e17, 6.283185307) + 6.283185307},
  };
  for (const auto& c : cases) {
    const double r = ANorm(c.in);
    EXPECT_EQ(r, c.want) << c.in;
    EXPECT_TRUE(r >= 0.0 && r <= 6.283185307) << c.in;
  }
}

TEST(GTypes, EqualityIsPerCoordinateAndStrict) {
  EXPECT_FALSE(DNZero(1e-9));
  EXPECT_TRUE(DNZero(-9.99e-10));
  EXPECT_TRUE(DNSame(1.0, 1.0 + 5e-10));
  EXPECT_FALSE(DNSame(1.0, 1.0 + 2e-9));
  // The distance from a to b is about 1.27e-9, yet they count as the same.
  GPOINT2D a{0, 0}, b{9e-10, -9e-10}, c{1e-9, 0};
  EXPECT_TRUE(DNSame2(&a, &b));  // Euclidean distance above 1e-9, each coordinate below
  EXPECT_FALSE(DNSame2(&a, &c));
  GPOINT3D p{1, 2, 3}, q{1, 2, 3 + 5e-10}, r{1, 2, 3.1};
  EXPECT_TRUE(DNSame3(&p, &q));
  EXPECT_FALSE(DNSame3(&p, &r));
}

TEST(GTypes, NanMarkerAndTest) {
  double v = 0.0;
  SetNAN(&v);
  uint64_t bits;
  // A not-a-number never equals itself, so the bits are compared instead.
  std::memcpy(&bits, &v, sizeof bits);
  EXPECT_EQ(bits, ~0ull);
  struct Case {
    double v;
    // Infinities count as not-a-number here, unlike in std::isnan.
    bool nan;
  } cases[] = {{v, true}, {kInf, true}, {-kInf, true}, {std::nan(""), true}, {DBL_MAX, false}, {0.0, false}};
  for (const auto& c : cases) EXPECT_EQ(IsNAN(&c.v), c.nan) << c.v;
}

TEST(GTypes, RecordLayoutsAreFixed) {
  EXPECT_EQ(offsetof(GARC2D, circle.radius), 16u);
  EXPECT_EQ(offsetof(GELA2D, ellipse.rotation), 32u);
  // Rows lie one after another: 3 * 4 + 2 = 14 doubles come before this element.
  EXPECT_EQ(offsetof(TMATD, m[3][2]), 14 * sizeof(double));
  EXPECT_EQ(offsetof(QROT, w), 0u);
}

}  // namespace

}  // namespace g_types_test
