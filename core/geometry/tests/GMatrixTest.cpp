/*
 * Checks how 4x4 matrices are built, multiplied and applied to points, directions, sizes, lengths
 * and bearings. Points act as row vectors: the translation sits in row 3, and column 3 feeds the
 * perspective divisor w. Hand-worked cases cover the order of operations, aliased outputs and
 * divisors at or near zero, and a final random run is compared with a PyReference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PyReference.h"
#include "tarnc.h"

namespace g_matrix_test {

namespace {

using geotest::PyReference;
using geotest::Rand;
using geotest::SameValues;

// The building calls add to what the matrix already holds, so a case needs this known start.
TMATD Identity() {
  TMATD m;
  TMIdentity(&m);
  return m;
}

::testing::AssertionResult At(const GPOINT3D& p, double x, double y, double z) {
  // A not-a-number coordinate makes its comparison false, so it is reported as a failure.
  if (std::fabs(p.x - x) < 1e-12 && std::fabs(p.y - y) < 1e-12 && std::fabs(p.z - z) < 1e-12)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

TEST(GMatrix, OperationsApplyInTheOrderTheyAreAdded) {
  // The origin moves to (1, 0, 0) and then turns to (0, 1, 0). In the opposite order it would end
  // at (1, 0, 0).
  TMATD m = Identity();
  TMTran(&m, 1, 0, 0);
  TMRotXY(&m, M_PI / 2);
  GPOINT3D p{0, 0, 0};
  TFormP3(&m, &p);
  EXPECT_TRUE(At(p, 0, 1, 0));  // translated first, then rotated

  struct Case {
    // Each positive quarter turn carries the first named axis onto the second: X to Y, Y to Z, Z
    // to X.
    void (*rot)(TMATD*, double);
    GPOINT3D from, to;
  } rots[] = {
      {TMRotXY, {1, 0, 0}, {0, 1, 0}}, {TMRotYZ, {0, 1, 0}, {0, 0, 1}}, {TMRotZX, {0, 0, 1}, {1, 0, 0}}};
  for (const auto& c : rots) {
    m = Identity();
    c.rot(&m, M_PI / 2);
    p = c.from;
    TFormP3(&m, &p);
    EXPECT_TRUE(At(p, c.to.x, c.to.y, c.to.z));
  }

  m = Identity();
  TMScale(&m, 2, 3, 4);
  TMTran(&m, 1, 1, 1);
  p = {1, 1, 1};
  TFormP3(&m, &p);
  // Scaling first gives 2+1, 3+1 and 4+1; translating first would give (4, 6, 8).
  EXPECT_TRUE(At(p, 3, 4, 5));
  TMTranspose(&m);
  EXPECT_EQ(m.m[0][3], 1);
  EXPECT_EQ(m.m[3][0], 0);
}

TEST(GMatrix, ProductMayWriteIntoAnInput) {
  Rand rnd(3);
  TMATD a, b, sep, in;
  for (auto& r : a.m)
    for (double& v : r) v = rnd(-2, 2);
  for (auto& r : b.m)
    for (double& v : r) v = rnd(-2, 2);
  // The product in separate storage is the yardstick. The aliased calls must match it bit for bit,
  // which fails if an element is overwritten before its last use.
  MatMul3(&a, &b, &sep);
  in = a;
  MatMul3(&in, &b, &in);
  EXPECT_EQ(0, std::memcmp(&in, &sep, sizeof in));
  in = b;
  MatMul3(&a, &in, &in);
  EXPECT_EQ(0, std::memcmp(&in, &sep, sizeof in));
}

TEST(GMatrix, PerspectiveDivideOnlyWithM23) {
  TMATD m = Identity();
  m.m[3][3] = 2;
  GPOINT3D p{1, 2, 3};
  TFormP3(&m, &p);
  EXPECT_TRUE(At(p, 1, 2, 3));  // m23 = 0: no divide
  m.m[2][3] = 1;                // w = z' + 2, from the transformed point
  // The translation makes x' = 2, and z' = 3 gives w = 3 + 2 = 5.
  m.m[3][0] = 1;
  p = {1, 2, 3};
  TFormP3(&m, &p);
  EXPECT_TRUE(At(p, 2 / 5.0, 2 / 5.0, 3 / 5.0));
  GPOINT2D q{1, 2};
  TFormP2(&m, &q);
  EXPECT_NEAR(q.x, 1.0, 1e-15);  // w = 0 + 2 for z = 0
  EXPECT_NEAR(q.y, 1.0, 1e-15);
  TFormP2(nullptr, &q);  // a null matrix leaves the point
  EXPECT_NEAR(q.x, 1.0, 1e-15);
}

// A point on the eye plane (w = 0), or so near it that the quotient would
// overflow, keeps its undivided coordinates instead of infinities and NaNs.
TEST(GMatrix, PerspectiveDivideByNothingLeavesThePointFinite) {
  // The tiny divisor is not zero, but 1e10 / 1e-310 is about 1e320, past the largest double. With
  // 0.5 the quotient is finite, so (1, 2) does become (2, 4).
  struct Case {
    const char* name;
    double m33;
    GPOINT3D p, want;
  } const cases[] = {
      {"w = 0 at the origin", 0, {0, 0, 0}, {0, 0, 0}},
      {"w = 0 off the origin", 0, {3, -4, 0}, {3, -4, 0}},
      {"w tiny, quotient overflows", 1e-310, {1e10, 2, 0}, {1e10, 2, 0}},
      {"w small but the quotient finite", 0.5, {1, 2, 0}, {2, 4, 0}},
  };
  for (const auto& c : cases) {
    TMATD m = Identity();
    m.m[2][3] = 1;  // w = z' + m33
    m.m[3][3] = c.m33;
    GPOINT3D p = c.p;
    TFormP3(&m, &p);
    EXPECT_TRUE(At(p, c.want.x, c.want.y, c.want.z)) << c.name << ": " << p.x << "," << p.y << "," << p.z;
    GPOINT2D q{c.p.x, c.p.y};
    TFormP2(&m, &q);
    EXPECT_TRUE(q.x == c.want.x && q.y == c.want.y) << c.name << ": " << q.x << "," << q.y;
  }
}

TEST(GMatrix, DirectionsSizesLengthsAndBearings) {
  TMATD m = Identity();
  TMScale(&m, -2, 3, 1);
  TMTran(&m, 10, 10, 10);
  GPOINT3D v{1, 1, 1};
  TFormDV3(&m, &v);
  // A direction takes the scale but not the translation of 10.
  EXPECT_TRUE(At(v, -2, 3, 1));
  GPOINT2D v2{1, 1};
  TFormDV2(&m, &v2);
  EXPECT_TRUE(v2.x == -2 && v2.y == 3);
  GSIZE2 sz{1, 1};
  TFormSZ2(&m, &sz);
  EXPECT_TRUE(sz.width == 2 && sz.height == 3);  // a mirrored X still has a positive width
  GSIZE3 s3{1, 1, 2};
  TFormSZ3(&m, &s3);
  EXPECT_TRUE(s3.x == 2 && s3.y == 3 && s3.z == 2);
  double len = 2;
  // The three numbers give the direction in which the length lies: along Y the scale is 3, so 2
  // becomes 6.
  TFormD(&m, 0, 1, 0, &len);
  EXPECT_EQ(len, 6);

  m = Identity();
  TMRotXY(&m, M_PI / 2);
  double bearing = 0;
  TFormBA2(&m, &bearing);
  EXPECT_NEAR(bearing, M_PI / 2, 1e-12);
  bearing = M_PI;
  TFormBA2(&m, &bearing);
  EXPECT_NEAR(bearing, 3 * M_PI / 2, 1e-9);  // normalised
}

// One negative scale mirrors, while two amount to a half turn and do not. A scale difference of
// 1e-6 is too small to count as non-uniform.
TEST(GMatrix, MirrorAndNonUniformTests) {
  struct Case {
    double sx, sy;
    bool mirror, nonUniform;
  } cases[] = {{-1, 1, true, false},
               {-1, -1, false, false},
               {2, 1, false, true},
               {1, 2, false, false},
               {1, 1 - 1e-6, false, false}};
  for (const auto& c : cases) {
    TMATD m = Identity();
    TMScale(&m, c.sx, c.sy, 1);
    EXPECT_EQ(AskMirrorTForm(&m), c.mirror) << c.sx << " " << c.sy;
    EXPECT_EQ(AskNUTForm(&m), c.nonUniform) << c.sx << " " << c.sy;
  }
  // A mirror with a quarter turn has m00 = m11 = 0: not seen as a mirror.
  TMATD m = Identity();
  TMScale(&m, -1, 1, 1);
  TMRotXY(&m, M_PI / 2);
  // The cosine of a rounded quarter turn is tiny but not exactly 0, so the zeros are written by
  // hand.
  m.m[0][0] = m.m[1][1] = 0;
  EXPECT_FALSE(AskMirrorTForm(&m));
}

TEST(GMatrix, ProductsAndTransformsAgreeWithTheReference) {
  Rand rnd(17);
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  for (int i = 0; i < 100; ++i) {
    TMATD a, b, c;
    for (auto& r : a.m)
      for (double& v : r) v = rnd(-3, 3);
    for (auto& r : b.m)
      for (double& v : r) v = rnd(-3, 3);
    MatMul3(&a, &b, &c);
    std::vector<double> in(&a.m[0][0], &a.m[0][0] + 16);
    in.insert(in.end(), &b.m[0][0], &b.m[0][0] + 16);
    rows.push_back({ref.Add("matmul", in), std::vector<double>(&c.m[0][0], &c.m[0][0] + 16)});

    // Changed only after the product's inputs were copied, so the matmul row keeps the original
    // matrix.
    if (i % 2) a.m[2][3] = 0;  // half without the perspective divide
    GPOINT3D p{rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)};
    // The inputs are gathered before TFormP3 overwrites p with the result.
    std::vector<double> xin(&a.m[0][0], &a.m[0][0] + 16);
    xin.insert(xin.end(), {p.x, p.y, p.z});
    TFormP3(&a, &p);
    rows.push_back({ref.Add("xform", xin), {p.x, p.y, p.z}});
  }
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows)
    EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 10)) << ref.Case(idx);
}

}  // namespace

}  // namespace g_matrix_test
