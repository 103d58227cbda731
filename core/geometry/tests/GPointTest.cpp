/*
 * Checks the small geometry helpers: rounding to a step, corner ordering, containment, distances,
 * angles, path lengths and arithmetic that writes into its own input. The tests share no state.
 * Several run a table of cases through one loop, so a new case is a new row. Exact results are
 * compared with EXPECT_EQ, rounded ones within a few units in the last place or a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tarnc.h"

namespace g_point_test {

namespace {

// Round sends halves upward (-1.5 gives -1) and SignedRound sends them away from zero (-2.5 gives
// -3). RoundDown goes toward zero, RoundUp away from it, RoundLow toward minus infinity and
// RoundHigh toward plus infinity. A negative step works like a positive one in RoundDown: 2.5 with
// step -1 gives 2.
TEST(GPoint, RoundingToAStep) {
  using Fn = double (*)(double, double);
  struct Case {
    const char* name;
    Fn fn;
    double value, step, want;
  } cases[] = {
      {"Round", Round, 12, 10, 10},
      {"Round", Round, 16, 10, 20},
      {"Round", Round, 0.2, 0.25, 0.25},
      {"Round", Round, -0.3, 1, 0},
      {"Round", Round, -0.7, 1, -1},
      {"Round", Round, -1.5, 1, -1},
      {"Round", Round, 2.5, 1, 3},
      {"SignedRound", SignedRound, -2.5, 1, -3},
      {"SignedRound", SignedRound, 0, 5, 0},
      {"SignedRound", SignedRound, 2.5, 1, 3},
      {"RoundDown", RoundDown, -2.5, 1, -2},
      {"RoundDown", RoundDown, 2.5, -1, 2},
      {"RoundUp", RoundUp, -2.5, 1, -3},
      {"RoundUp", RoundUp, 2.1, 1, 3},
      {"RoundLow", RoundLow, -2.5, 1, -3},
      {"RoundHigh", RoundHigh, -2.5, 1, -2},
      // A zero step (a grid without spacing) leaves the value instead of
      // answering not-a-number.
      {"Round", Round, 3.7, 0, 3.7},
      {"SignedRound", SignedRound, -3.7, 0, -3.7},
      {"RoundDown", RoundDown, 3.7, 0, 3.7},
      {"RoundUp", RoundUp, 3.7, 0, 3.7},
      {"RoundLow", RoundLow, 3.7, 0, 3.7},
      {"RoundHigh", RoundHigh, 3.7, 0, 3.7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.fn(c.value, c.step), c.want) << c.name << "(" << c.value << ", " << c.step << ")";
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit needs its own check.
  EXPECT_TRUE(std::signbit(RoundDown(0, 1)));  // the value <= 0 branch negates
}

TEST(GPoint, TruncateIsTheFloorWithinTheIntegerRange) {
  // A plain cast would turn -2.5 into -2, while the floor is -3. Values outside int32_t stop at
  // its limits.
  struct Case {
    double x;
    int32_t want;
  } cases[] = {{-2.5, -3}, {2.9, 2}, {-3, -3}, {0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(Truncate(c.x), c.want) << c.x;
}

TEST(GPoint, OrderingCorners) {
  // The first corner ends with the smaller x and z but the larger y, so y grows upward here.
  GPOINT3D a{5, 1, 9}, b{2, 4, 3};
  OrderRect(&a, &b);
  EXPECT_TRUE(a.x == 2 && a.y == 4 && a.z == 3);
  EXPECT_TRUE(b.x == 5 && b.y == 1 && b.z == 9);

  GPOINT2D tl{5, 1}, br{2, 4};
  OrderRect(&tl, &br);
  EXPECT_TRUE(tl.x == 2 && tl.y == 4 && br.x == 5 && br.y == 1);

  // Unlike OrderRect, OrderExt2 gathers the smaller value of both axes in the first point.
  GPOINT2D mn{5, 4}, mx{2, 1};
  OrderExt2(&mn, &mx);
  EXPECT_TRUE(mn.x == 2 && mn.y == 1 && mx.x == 5 && mx.y == 4);

  // In a RECT the smaller y becomes top, the reverse of the point forms above.
  RECT r{10, 20, 0, 5};
  OrderRect(&r);
  EXPECT_TRUE(r.left == 0 && r.top == 5 && r.right == 10 && r.bottom == 20);
}

TEST(GPoint, ContainmentCountsEdgesInside) {
  // Three descriptions of one square, 0 to 10 on both axes. The size reaches down from the top
  // left corner: y runs from 10 to 10 - 10 = 0.
  const GPOINT2D tl{0, 10};
  const GSIZE2 sz{10, 10};
  const FRECT fr{0.f, 10.f, 10.f, 0.f};
  const GWIN2 w{0, 0, 10, 10};
  struct Case {
    GPOINT2D p;
    bool inside;
  } cases[] = {
      {{0, 0}, true}, {{10, 10}, true}, {{5, 5}, true}, {{10.0001, 5}, false}, {{5, -0.0001}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PtInRect2(&c.p, &tl, &sz), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PtInRect2(&c.p, &fr), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PtInRect2(&c.p, &w), c.inside) << c.p.x << "," << c.p.y;
  }
}

TEST(GPoint, DistancesAndDirections) {
  GPOINT2D a{1, 1}, b{4, 5};
  EXPECT_DOUBLE_EQ(Dist2Pts(&a, &b), 5);
  EXPECT_DOUBLE_EQ(Dist2PtsSq(1, 1, 4, 5), 25);
  EXPECT_EQ(Ang2Pts(&a, &a), 0);  // atan2 of zeros
  // The added turn is the rounded 6.283185307. Writing 2 * M_PI here would be about 1.8e-10
  // larger, too far off for EXPECT_DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(Angle(0, 0, 0, -1), -M_PI / 2 + 6.283185307);
  double c, s;
  AngCS2Pts(&a, &b, &c, &s);
  EXPECT_DOUBLE_EQ(c, 0.6);
  EXPECT_DOUBLE_EQ(s, 0.8);
  AngCS2Pts(&a, &a, &c, &s);  // no direction: the direction 0, never not-a-number
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(s, 0.0);
  GPOINT2D p{2, 0};
  const GPOINT2D centre{1, 0};
  // The offset from the centre, (1, 0), turns into (0, 1), which puts the point at (1, 1).
  Rotate2(&p, M_PI / 2, &centre);
  EXPECT_NEAR(p.x, 1, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);
  Rotate2(&p, M_PI, &p);  // the centre may be the point itself
  EXPECT_NEAR(p.x, 1, 1e-15);
}

TEST(GPoint, PathLengths) {
  // The path stays open: 5 + 4 = 9, without the 3 back to the start.
  const GPOINT2D pts[] = {{0, 0}, {3, 4}, {3, 0}};
  EXPECT_EQ(LengthPath2(1, pts), 0);
  EXPECT_EQ(LengthPath2(0, pts), 0);
  EXPECT_DOUBLE_EQ(LengthPath2(3, pts), 9);
  const GPOINT3D p3[] = {{0, 0, 0}, {1, 2, 2}};
  EXPECT_DOUBLE_EQ(LengthPath3(2, p3), 3);
}

TEST(GPoint, ArithmeticMayWriteIntoAnInput) {
  GPOINT2D a{1, 2}, b{3, 6};
  MidPt2(&a, &b, &a);
  EXPECT_TRUE(a.x == 2 && a.y == 4);
  GPOINT3D p{1, 1, 1}, v{1, 2, 3};
  VAdd(&p, &v, 2.0, &p);
  EXPECT_TRUE(p.x == 3 && p.y == 5 && p.z == 7);
  GPOINT3D q;
  PtCopy(&a, &q);
  EXPECT_TRUE(q.x == 2 && q.y == 4 && q.z == 0);
  uint32_t flags = 0x10;
  SetBitFlag(&flags, 0x3, true);
  SetBitFlag(&flags, 0x10, false);
  EXPECT_EQ(flags, 0x3u);
}

}  // namespace

}  // namespace g_point_test
