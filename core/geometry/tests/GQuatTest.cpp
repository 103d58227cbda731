/*
 * Checks quaternion rotations in two ways: against hand-worked values and the matrix functions,
 * and against an outside reference. Rotations are applied to points in place, so tests keep a copy
 * where they need the point again. A quaternion and its negative are the same rotation, so signs
 * are evened out before components are compared. Random cases come from fixed seeds, and adding a
 * draw shifts the cases after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PyReference.h"
#include "tarnc.h"

namespace g_quat_test {

namespace {

using geotest::PyReference;
using geotest::Rand;
using geotest::SameValues;

double QLen(const QROT& q) { return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z); }

// Scales four random components to length 1. The braces fix the order of the draws, which function
// arguments would not.
QROT RandomUnit(Rand& rnd) {
  QROT q{rnd(-1, 1), rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)};
  const double l = QLen(q);
  return {q.w / l, q.x / l, q.y / l, q.z / l};
}

::testing::AssertionResult Near3(const GPOINT3D& a, const GPOINT3D& b, double tol = 1e-12) {
  // A not-a-number coordinate fails here, because its comparison with tol is false.
  if (std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(GQuat, TurnsAndInverseTurns) {
  const GPOINT3D z{0, 0, 1};
  QROT q;
  // A positive angle about z turns x toward y.
  QRotDV(M_PI / 2, &z, &q);
  GPOINT3D p{1, 0, 0};
  QRot(&q, &p);
  EXPECT_TRUE(Near3(p, {0, 1, 0}));
  QRotI(&q, &p);
  EXPECT_TRUE(Near3(p, {1, 0, 0}));
  QIdentity(&q);
  QRot(&q, &p);
  EXPECT_TRUE(Near3(p, {1, 0, 0}));
  QROT a{1, 2, 3, 4}, b{5, 6, 7, 8}, sep;
  // The separate result has to come first, since the next call overwrites a.
  QMult(&a, &b, &sep);
  QMult(&a, &b, &a);  // out may be an input
  EXPECT_TRUE(a.w == sep.w && a.x == sep.x && a.y == sep.y && a.z == sep.z);
  // The product is a times b in that order: w = 1*5 - 2*6 - 3*7 - 4*8 = -60. Swapping the factors
  // would change x, y and z. Small whole numbers are exact in a double, so == is fine.
  EXPECT_TRUE(sep.w == -60 && sep.x == 12 && sep.y == 30 && sep.z == 24);
}

TEST(GQuat, MatrixAndQuaternionAgree) {
  Rand rnd(8);
  for (int i = 0; i < 200; ++i) {
    const QROT q = RandomUnit(rnd);
    TMATD m;
    QRot2TM(&q, &m);
    GPOINT3D a{rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)}, b = a;
    QRot(&q, &a);
    TFormP3(&m, &b);
    ASSERT_TRUE(Near3(a, b, 1e-12));
    QROT back;
    TM2QRot(&m, &back);
    // The sign of the dot product tells which of the two forms came back, and s brings it to that
    // of q.
    const double s = back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z > 0 ? 1 : -1;  // q or -q
    ASSERT_NEAR(back.w * s, q.w, 1e-12);
    ASSERT_NEAR(back.z * s, q.z, 1e-12);
  }
  TMATD id;
  TMIdentity(&id);
  QROT q;
  TM2QRot(&id, &q);
  EXPECT_TRUE(q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0);
  // A half turn about (1, 1, 1)/sqrt 3: the x candidate wins, no division by zero.
  GPOINT3D axis{1, 1, 1};
  NormV3(&axis);
  QRotDV(M_PI, &axis, &q);
  TMATD m;
  QRot2TM(&q, &m);
  TM2QRot(&m, &q);
  // With w near 0 the sum of the matrix diagonal is 4 * w * w - 1 = -1, so w can't serve as the
  // divisor. Its sign is open, hence the check against 0.
  EXPECT_NEAR(q.w, 0, 1e-12);
  EXPECT_NEAR(QLen(q), 1, 1e-12);
}

TEST(GQuat, RotationBetweenTwoDirections) {
  // The sine of 45 degrees, which gives {0, h, h} length 1.
  const double h = std::sqrt(0.5);
  struct Case {
    GPOINT3D from, to;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}},      {{0, 0, 1}, {0, h, h}},   {{0, 0, 1}, {0, 0, 1}},  // equal: the identity
      {{0, 0, 1}, {0, 0, -1}},  // opposite: a half turn, not the zero quaternion
      {{1, 0, 0}, {-1, 0, 0}},     {{0, h, h}, {0, -h, -h}}, {{0.6, 0.8, 0}, {-0.6, -0.8, 0}},
      {{1, 0, 0}, {-1, 1e-12, 0}},  // nearly opposite
  };
  for (const auto& c : cases) {
    QROT q;
    // For opposite directions the cross product is zero and gives no axis. Any perpendicular axis
    // will do, so the test checks the length and where the point lands, not the components.
    QRotDV2(&c.from, &c.to, &q);
    EXPECT_NEAR(QLen(q), 1, 1e-9) << c.to.x << " " << c.to.y << " " << c.to.z;
    GPOINT3D p = c.from;
    QRot(&q, &p);
    EXPECT_TRUE(Near3(p, c.to, 1e-9));
  }
  // A dot product just past 1 by rounding still gives a valid quaternion.
  const GPOINT3D u{0.6, 0.8, 0}, w{0.6000000000000001, 0.8, 0};
  QROT q;
  QRotDV2(&u, &w, &q);
  EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x));
}

TEST(GQuat, OrientationAngles) {
  QROT q;
  QIdentity(&q);
  OANG a;
  QRot2OAng(&q, &a);
  EXPECT_TRUE(a.xy == 0 && a.yz == 0 && a.zx == 0);
  Rand rnd(12);
  for (int i = 0; i < 200; ++i) {
    // The middle angle stays inside a quarter turn (about 1.5708). Beyond it other angles describe
    // the same orientation, and the input could not be expected back.
    const OANG in{rnd(-7, 7), rnd(-1.5, 1.5), rnd(-7, 7)};
    OAng2QRot(&in, &q);
    QRot2OAng(&q, &a);
    // Input 7 comes back as 7 - 6.283185307 = 0.716814693. The remainder drops the whole turn and
    // leaves about 1.8e-10, the gap between 2 * M_PI and the rounded turn, which is within the
    // tolerance.
    EXPECT_NEAR(std::remainder(a.xy - in.xy, 2 * M_PI), 0, 1e-9);
    EXPECT_NEAR(a.yz, ANorm(in.yz), 1e-9);
    EXPECT_NEAR(std::remainder(a.zx - in.zx, 2 * M_PI), 0, 1e-9);
    EXPECT_TRUE(a.xy >= 0 && a.xy <= 6.283185307 && a.zx >= 0 && a.zx <= 6.283185307);
  }
  // The orientation followed by a matrix's rotation.
  const GPOINT3D z{0, 0, 1};
  QRotDV(M_PI / 2, &z, &q);
  TMATD m;
  TMIdentity(&m);
  TMRotXY(&m, M_PI / 2);
  TMTran(&m, 5, 5, 5);  // no effect on an orientation
  // The quaternion takes x to y and the matrix then takes y to -x.
  QTForm(&m, &q);
  GPOINT3D p{1, 0, 0};
  QRot(&q, &p);
  EXPECT_TRUE(Near3(p, {-1, 0, 0}));
}

// Each result is stored with the index that Add answered. The reference then runs once for the
// whole batch, and only after that can Answer be read.
TEST(GQuat, ProductsAndTurnsAgreeWithTheReference) {
  Rand rnd(77);
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  for (int i = 0; i < 150; ++i) {
    const QROT a = RandomUnit(rnd), b = RandomUnit(rnd);
    QROT c;
    QMult(&a, &b, &c);
    // Brings the result to the form with w not negative, so that one rotation has one set of
    // values to compare.
    if (c.w < 0) c = {-c.w, -c.x, -c.y, -c.z};
    rows.push_back({ref.Add("qmul", {a.w, a.x, a.y, a.z, b.w, b.x, b.y, b.z}), {c.w, c.x, c.y, c.z}});

    GPOINT3D p{rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)};
    const GPOINT3D p0 = p;
    QRot(&a, &p);
    rows.push_back({ref.Add("qrot", {a.w, a.x, a.y, a.z, p0.x, p0.y, p0.z}), {p.x, p.y, p.z}});

    GPOINT3D axis{rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)};
    NormV3(&axis);
    const double ang = rnd(-7, 7);
    QROT r;
    QRotDV(ang, &axis, &r);
    // The earlier QRot changed p, so it starts again from the saved point.
    p = p0;
    QRot(&r, &p);
    rows.push_back({ref.Add("qrotdv", {ang, axis.x, axis.y, axis.z, p0.x, p0.y, p0.z}), {p.x, p.y, p.z}});

    TMATD m;
    QRot2TM(&a, &m);
    std::vector<double> got;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) got.push_back(m.m[row][col]);
    rows.push_back({ref.Add("qtm", {a.w, a.x, a.y, a.z}), got});

    QROT back;
    TM2QRot(&m, &back);
    if (back.w < 0) back = {-back.w, -back.x, -back.y, -back.z};
    // The matrix just recorded as a result is also the input of this case, so got must still hold
    // its values here.
    rows.push_back({ref.Add("tmq", got), {back.w, back.x, back.y, back.z}});
  }
  // Without answers, Answer would throw for the first index, so the test stops here.
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows) EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 5)) << ref.Case(idx);
}

}  // namespace

}  // namespace g_quat_test
