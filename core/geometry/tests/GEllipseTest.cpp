#include <gtest/gtest.h>

#include <cmath>

#include "PyReference.h"
#include "tarnc.h"

namespace g_ellipse_test {

namespace {

using geotest::PyReference;
using geotest::Rand;
using geotest::SameValues;

TEST(GEllipse, ConversionsWithRatioOneKeepTheAngle) {
  for (double a : {0.0, 0.5, 2.0, 3.0, -2.5}) {
    for (double rot : {0.0, 1.0}) {
      // atan2 range: angle - rotation in (-half turn, half turn], plus rotation.
      const double want = std::remainder(a - rot, 2 * M_PI) + rot;
      EXPECT_NEAR(E2CAngle(a, 1, rot), want, 1e-12);
      EXPECT_NEAR(C2EAngle(a, 1, rot), want, 1e-12);
    }
  }
  // The two conversions undo each other.
  for (double a = -3; a < 3; a += 0.37)
    EXPECT_NEAR(std::remainder(C2EAngle(E2CAngle(a, 0.3, 0.2), 0.3, 0.2) - a, 2 * M_PI), 0, 1e-12);
}

TEST(GEllipse, PointInADirection) {
  const GELIP2D e{{0, 0}, 2, 0.5, 0};
  GPOINT2D p;
  PtOnElip2(&e, M_PI / 2, &p);
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  const GELIP2D turned{{1, 1}, 2, 0.5, M_PI / 2};
  PtOnElip2(&turned, M_PI / 2, &p);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
}

// A flat ellipse (ratio 0, from a third point on the axis) is a segment:
// a direction maps to an end or to the centre, never to not-a-number.
TEST(GEllipse, FlatEllipsesStayFinite) {
  const GELIP2D flat{{0, 0}, 2, 0, 0};
  struct Case {
    double angle, param, x;
  } cases[] = {
      {0, 0, 2}, {M_PI / 2, M_PI / 2, 0}, {-M_PI / 2, -M_PI / 2, 0}, {0.3, M_PI / 2, 0}, {-2, -M_PI / 2, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(E2CAngle(c.angle, 0, 0), c.param, 1e-12) << c.angle;
    GPOINT2D p;
    PtOnElip2(&flat, c.angle, &p);
    EXPECT_NEAR(p.x, c.x, 1e-12) << c.angle;
    EXPECT_EQ(p.y, 0);
  }
}

TEST(GEllipse, ConstructionsFromPoints) {
  const GPOINT2D c{1, 1}, axis{4, 1}, third{2, 2}, onAxis{3, 1}, up{1, 5}, left{-2, 1};
  GELIP2D e;
  ASSERT_TRUE(Calc3PtElip2(&c, &axis, &third, &e));
  EXPECT_EQ(e.major, 3);
  EXPECT_NEAR(e.ratio, 1.0 / 3.0, 1e-15);
  EXPECT_EQ(e.rotation, 0);
  ASSERT_TRUE(Calc3PtElip2(&c, &axis, &onAxis, &e));
  EXPECT_EQ(e.ratio, 0);

  GELA2D a;
  ASSERT_TRUE(Calc5PtElA2(&c, &axis, &third, &up, &left, &a));
  EXPECT_NEAR(a.start, M_PI / 2, 1e-12);
  EXPECT_NEAR(a.sweep, M_PI / 2, 1e-9);
  ASSERT_TRUE(Calc5PtElA2(&c, &axis, &third, &up, &up, &a));
  EXPECT_EQ(a.sweep, 0);  // not a full turn
  ASSERT_TRUE(Calc5PtElA2(&c, &axis, &third, &left, &up, &a));
  EXPECT_NEAR(a.sweep, 3 * M_PI / 2, 1e-9);

  // No axis: no ellipse, and the output is left alone.
  e.major = -99;
  EXPECT_FALSE(Calc3PtElip2(&c, &c, &third, &e));
  EXPECT_EQ(e.major, -99);
  a.sweep = -99;
  EXPECT_FALSE(Calc5PtElA2(&c, &c, &third, &up, &left, &a));
  EXPECT_EQ(a.sweep, -99);
}

TEST(GEllipse, PointsAgreeWithTheReference) {
  Rand rnd(5);
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  for (int i = 0; i < 200; ++i) {
    const GELIP2D e{{rnd(-10, 10), rnd(-10, 10)}, rnd(0.5, 10), rnd(0.05, 1), rnd(-3, 3)};
    const double ang = rnd(-7, 7);
    GPOINT2D p;
    PtOnElip2(&e, ang, &p);
    rows.push_back(
        {ref.Add("elpt", {e.centre.x, e.centre.y, e.major, e.ratio, e.rotation, ang}), {p.x, p.y}});
  }
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows)
    EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 10)) << ref.Case(idx);
}

}  // namespace

}  // namespace g_ellipse_test
