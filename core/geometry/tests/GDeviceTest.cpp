#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tarnc.h"

namespace g_device_test {

namespace {

TEST(GDevice, FixedPointSineAndCosine) {
  struct Case {
    int32_t angle, sin, cos;
  } cases[] = {{0, 0, 4095},
               {900, 4095, 0},
               {1800, 0, -4095},
               {2700, -4095, 0},
               {450, 2896, 2891}};  // the cosine reads the mirrored entry 899 - b
  for (const auto& c : cases) {
    int32_t s, k;
    IntSinCos(c.angle, &s, &k);
    EXPECT_EQ(s, c.sin) << c.angle;
    EXPECT_EQ(k, c.cos) << c.angle;
  }
  // Any angle comes round into the table: negative ones, and those of a
  // whole turn or more, which used to read past its end.
  struct Same {
    int32_t a, b;
  } same[] = {{-1, 3599},
              {-3600, 0},
              {3600, 0},
              {3601, 1},
              {7250, 50},
              {-7250, 3550},
              {INT32_MAX, INT32_MAX % 3600},
              {INT32_MIN, INT32_MIN % 3600 + 3600}};
  for (const auto& c : same) {
    int32_t s1, c1, s2, c2;
    IntSinCos(c.a, &s1, &c1);
    IntSinCos(c.b, &s2, &c2);
    EXPECT_EQ(s1, s2) << c.a;
    EXPECT_EQ(c1, c2) << c.a;
  }
  POINT p;
  IntSPConv(100, 100, 4096, 900, &p);  // up the screen
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 100 - 4095);
  IntSPConv(0, 0, 10, 36000, &p);
  EXPECT_EQ(p.x, 9);  // (10 * 4095) >> 12
}

TEST(GDevice, IntegerRootsDistancesAndAngles) {
  struct Root {
    uint32_t v, r;
  } roots[] = {{0, 0}, {15, 3}, {16, 4}, {4294967295u, 65535}, {65535u * 65535u, 65535}, {99, 9}};
  for (const auto& c : roots) EXPECT_EQ(IntSqrt(c.v), c.r) << c.v;
  for (uint32_t v = 0; v < 100000; v += 7)
    ASSERT_EQ(IntSqrt(v), static_cast<uint32_t>(std::sqrt(static_cast<double>(v))));
  EXPECT_EQ(IntDist(0, 0, 3, 4), 5);
  EXPECT_EQ(IntDist(0, 0, 1, 1), 1);
  EXPECT_EQ(IntAngle(-1.570796327), 2699);
  EXPECT_EQ(IntAngle(6.283185307), 3599);
  EXPECT_EQ(IntAngle(0), 0);
  EXPECT_EQ(IntAngle(INFINITY), 0);
  POINT p;
  PConv2I(0, 0, 3.141592654, 3, &p);
  EXPECT_EQ(p.x, -2);  // -3 + 0.5 truncates toward zero
  EXPECT_EQ(p.y, 0);
}

TEST(GDevice, VectorsAndLines) {
  POINT v{1, 0};
  IntRotVec90(&v);
  EXPECT_TRUE(v.x == 0 && v.y == 1);
  IntRotVec180(&v);
  EXPECT_TRUE(v.x == 0 && v.y == -1);
  IntRotVec270(&v);
  EXPECT_TRUE(v.x == -1 && v.y == 0);
  v = {3, 4};
  IntSetVecLen(&v, 10);
  EXPECT_TRUE(v.x == 6 && v.y == 8);
  v = {0, 0};
  IntSetVecLen(&v, 10);  // no direction: left as it is rather than dividing by zero
  EXPECT_TRUE(v.x == 0 && v.y == 0);

  const LINE a{0, 0, 10, 10}, b{0, 10, 10, 0}, c{0, 1, 10, 11};
  POINT p{-1, -1};
  EXPECT_EQ(IntL2(&a, &b, &p), 1);
  EXPECT_TRUE(p.x == 5 && p.y == 5);
  p = {-1, -1};
  EXPECT_EQ(IntL2(&a, &c, &p), 0);
  EXPECT_EQ(p.x, -1);
}

TEST(GDevice, HalfPlanes) {
  HALFPLANE h;
  SetHalfPlane(&h, 0, 10, 10);  // along +X: left is up the screen
  EXPECT_TRUE(h.dx == 10000 && h.dy == 0 && !h.dxNegative && !h.dyPositive && !h.steep);
  struct Case {
    double angle;
    int32_t x, y;
    bool left;
  } cases[] = {
      {0, 15, 5, true},         {0, 15, 15, false},       {0, 15, 10, true},  // on the line, dx >= 0
      {M_PI, 15, 15, true},     {M_PI, 15, 5, false},     {M_PI, 15, 10, false},    {M_PI / 2, 5, 0, true},
      {M_PI / 2, 15, 0, false}, {-M_PI / 2, 15, 0, true}, {-M_PI / 2, 5, 0, false},
  };
  for (const auto& c : cases) {
    SetHalfPlane(&h, c.angle, 10, 10);
    EXPECT_EQ(TestHalfPlane(&h, c.x, c.y), c.left) << c.angle << " " << c.x << "," << c.y;
  }
  const HALFPLANE blank{};
  EXPECT_FALSE(TestHalfPlane(&blank, 1, 1));  // never set: no division by zero
  // An angle that is no number gives no direction and holds no point.
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    SetHalfPlane(&h, bad, 10, 10);
    EXPECT_TRUE(h.dx == 0 && h.dy == 0 && !h.dxNegative && !h.dyPositive && !h.steep) << bad;
    EXPECT_FALSE(TestHalfPlane(&h, 15, 5)) << bad;
    EXPECT_FALSE(TestHalfPlane(&h, 5, 15)) << bad;
  }
}

TEST(GDevice, ChannelScaling) {
  struct Case {
    uint32_t (*fn)(uint32_t, uint32_t);
    uint32_t a, b, want;
  } cases[] = {{ScaleV0, 255, 255, 255}, {ScaleV0, 255, 0, 0},     {ScaleV0, 200, 128, 100},
               {ScaleV255, 0, 255, 255}, {ScaleV255, 100, 0, 100}, {ScaleV80, 100, 128, 100},
               {ScaleV80, 100, 0, 0},    {ScaleV80, 100, 255, 255}};
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(GDevice, LargeCoordinatesWrapWithoutFaults) {
  EXPECT_EQ(IntDist(0, 0, 70000, 0), static_cast<int32_t>(IntSqrt(static_cast<uint32_t>(70000u * 70000u))));
  POINT p;
  IntSPConv(0, 0, INT32_MAX, 450, &p);
  POINT v{INT32_MIN, 0};
  IntRotVec180(&v);
  EXPECT_EQ(v.x, INT32_MIN);
  // Polar offsets past the 32-bit limits wrap as the integer functions do.
  struct Case {
    int32_t x, y;
    double angle;
    int32_t dist, wantX, wantY;
  } const offsets[] = {
      {INT32_MAX, 0, 0, 1, INT32_MIN, 0},
      {0, INT32_MIN, 1.570796327, 1, 0, INT32_MAX},
      {INT32_MIN, INT32_MAX, 3.141592654, 2, INT32_MAX, INT32_MAX},
      {INT32_MAX, 0, 0, INT32_MAX, -2, 0},
      {5, 6, NAN, 100, 5, 6},  // no direction: no offset
  };
  for (const auto& c : offsets) {
    PConv2I(c.x, c.y, c.angle, c.dist, &p);
    EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y << " " << c.angle << " " << c.dist;
    EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y << " " << c.angle << " " << c.dist;
  }
}

}  // namespace

}  // namespace g_device_test
