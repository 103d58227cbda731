/*
 * Checks vector operations, planes and where lines meet them. Hand-worked cases cover degenerate
 * input such as tiny vectors, collinear points and parallel lines, and random cases are compared
 * with an outside reference. Values of -99 mark outputs that a failing call must leave alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PyReference.h"
#include "tarnc.h"

namespace g_vector_test {

namespace {

using geotest::PyReference;
using geotest::Rand;
using geotest::SameValues;

TEST(GVector, VectorOperations) {
  GPOINT3D tiny{0, 0, 1e-10};
  EXPECT_FALSE(NormV3(&tiny));
  EXPECT_EQ(tiny.z, 1e-10);
  GPOINT3D v{3, 0, 4};
  EXPECT_EQ(LenV3(&v), 5);
  ASSERT_TRUE(NormV3(&v));
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  const GPOINT3D x{1, 0, 0}, y{0, 1, 0};
  GPOINT3D z;
  CrossP3(&x, &y, &z);
  EXPECT_TRUE(z.x == 0 && z.y == 0 && z.z == 1);
  EXPECT_EQ(DotP3(&x, &y), 0);
  GPOINT3D n{0, 2, -1};
  NegV3(&n);
  // Negating 0 gives -0.0, which == can't tell from 0.0, so the sign bit is read.
  EXPECT_TRUE(std::signbit(n.x) && n.y == -2 && n.z == 1);
  const GPOINT3D tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CalcNormDV(tri, &n);
  EXPECT_TRUE(n.x == 0 && n.y == 0 && n.z == 1);
  // The cross product has length 1e-5 * 1e-5 = 1e-10.
  const GPOINT3D small[3] = {{0, 0, 0}, {1e-5, 0, 0}, {0, 1e-5, 0}};
  CalcNormDV(small, &n);  // shorter than 1e-9: left as it is
  EXPECT_DOUBLE_EQ(n.z, 1e-10);
}

TEST(GVector, Planes) {
  GPLANE3 p;
  const GPOINT3D o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, x2{2, 0, 0};
  ASSERT_TRUE(CalcGPlane3(&o, &x, &y, &p));
  EXPECT_TRUE(p.a == 0 && p.b == 0 && p.c == 1 && p.d == 0);
  ASSERT_TRUE(CalcGPlane3(&o, &x, &x2, &p));  // collinear: all zero, still true
  EXPECT_TRUE(p.a == 0 && p.b == 0 && p.c == 0 && p.d == 0);
  const GPOINT3D pt{0, 0, 5}, normal{0, 0, 2}, none{0, 0, 1e-10};
  ASSERT_TRUE(CalcGPlane3(&pt, &normal, &p));
  // The normal is scaled to length 1 first, so d = -(1 * 5) = -5.
  EXPECT_TRUE(p.c == 1 && p.d == -5);
  // This form refuses a normal that is too short, while the three-point form above answers true
  // even with no plane.
  EXPECT_FALSE(CalcGPlane3(&pt, &none, &p));

  SetXYPlane3(&p);
  GPOINT3D out{-99, -99, -99};
  const GLINE3D vert{{0, 0, 1}, {0, 0, 2}}, flat{{0, 0, 1}, {1, 0, 1}};
  ASSERT_TRUE(IntGPlane3(&p, &vert, &out));  // t = -1: the infinite line
  EXPECT_TRUE(out.x == 0 && out.y == 0 && out.z == 0);
  out.x = -99;
  EXPECT_FALSE(IntGPlane3(&p, &flat, &out));
  EXPECT_EQ(out.x, -99);

  GPOINT2D xy{-99, -99};
  EXPECT_FALSE(CalcIL3XY(&flat, &xy));
  const GLINE3D slope{{1, 2, 2}, {3, 4, 4}};
  // From (1, 2, 2) with direction (2, 2, 2), z reaches 0 at t = -1, which gives (-1, 0).
  ASSERT_TRUE(CalcIL3XY(&slope, &xy));
  EXPECT_TRUE(xy.x == -1 && xy.y == 0);
}

TEST(GVector, PlaneMeetingsAgreeWithTheReference) {
  Rand rnd(31);
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  for (int i = 0; i < 200; ++i) {
    GPOINT3D p[5];
    // Three points make the plane and two the line.
    for (auto& q : p) q = {rnd(-10, 10), rnd(-10, 10), rnd(-10, 10)};
    GPLANE3 pl;
    CalcGPlane3(&p[0], &p[1], &p[2], &pl);
    const GLINE3D l{p[3], p[4]};
    GPOINT3D out;
    // A line without a meeting point adds no case, so rows are matched by the index from Add, not
    // by i.
    if (!IntGPlane3(&pl, &l, &out)) continue;
    std::vector<double> in;
    for (auto& q : p) in.insert(in.end(), {q.x, q.y, q.z});
    rows.push_back({ref.Add("plane3", in), {out.x, out.y, out.z}});
  }
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows)
    EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 10)) << ref.Case(idx);
}

}  // namespace

}  // namespace g_vector_test
