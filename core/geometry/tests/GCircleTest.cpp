#include <gtest/gtest.h>

#include <cmath>

#include "PointArray.h"
#include "PyReference.h"
#include "tarnc.h"

namespace g_circle_test {

namespace {

using geotest::PointArray;
using geotest::PyReference;
using geotest::Rand;
using geotest::SamePointSet;
using geotest::SameValues;

::testing::AssertionResult At(const GPOINT2D& p, double x, double y, double tol = 1e-9) {
  if (std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}

bool Finite(const GPOINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TEST(GCircle, CircleAndLine) {
  const GCIR2D unit{{0, 0}, 1};
  GPOINT2D out[2];
  // A secant through the centre along +X: beta is the left normal.
  GLINE2D l{{-5, 0}, {5, 0}};
  ASSERT_EQ(IntCir2Line(&unit, &l, out, false), 2u);
  EXPECT_TRUE(At(out[0], -1, 0));
  EXPECT_TRUE(At(out[1], 1, 0));
  // Exactly tangent: one point, the foot.
  l = {{-5, 1}, {5, 1}};
  ASSERT_EQ(IntCir2Line(&unit, &l, out, false), 1u);
  EXPECT_TRUE(At(out[0], 0, 1));
  // Short of tangent by 1e-12: two nearly equal points.
  l = {{-5, 1 - 1e-12}, {5, 1 - 1e-12}};
  EXPECT_EQ(IntCir2Line(&unit, &l, out, false), 2u);
  EXPECT_NEAR(out[0].x, out[1].x, 1e-5);
  // Missing the circle.
  l = {{-5, 2}, {5, 2}};
  EXPECT_EQ(IntCir2Line(&unit, &l, out, false), 0u);
  // On the segment only the second point counts: it is packed into out[0].
  l = {{0, 0}, {5, 0}};
  ASSERT_EQ(IntCir2Line(&unit, &l, out, true), 1u);
  EXPECT_TRUE(At(out[0], 1, 0));
  // A tangent point outside the segment.
  l = {{3, 1}, {5, 1}};
  EXPECT_EQ(IntCir2Line(&unit, &l, out, true), 0u);
}

// A line through the centre keeps the left normal as beta: the first point
// lies behind the line's start, the second ahead, for every direction. Integer
// coordinates keep the centre exactly on the line.
TEST(GCircle, LineThroughTheCentreOrdersItsPointsByDirection) {
  Rand rnd(24);
  int wrong = 0;
  for (int i = 0; i < 200; ++i) {
    const double cx = std::round(rnd(-50, 50)), cy = std::round(rnd(-50, 50));
    double dx = std::round(rnd(-9, 9)), dy = std::round(rnd(-9, 9));
    if (dx == 0 && dy == 0) dx = 1;
    const GCIR2D c{{cx, cy}, rnd(1, 60)};
    const GLINE2D l{{cx - 2 * dx, cy - 2 * dy}, {cx + 3 * dx, cy + 3 * dy}};
    GPOINT2D out[2];
    ASSERT_EQ(IntCir2Line(&c, &l, out, false), 2u);
    const double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
    const double tol = 1e-9 * c.radius;
    if (!At(out[0], cx - c.radius * ux, cy - c.radius * uy, tol) ||
        !At(out[1], cx + c.radius * ux, cy + c.radius * uy, tol))
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // Lines just beside the centre, on either side: beta turns toward the line,
  // so the order follows the side.
  const GCIR2D unit{{0, 0}, 1};
  const struct {
    GLINE2D l;
    double x0, x1;
  } beside[] = {
      {{{-5, 1e-300}, {5, 1e-300}}, -1, 1},    // above the centre: beta up
      {{{-5, -1e-300}, {5, -1e-300}}, 1, -1},  // below: beta down, alpha turns the other way
  };
  for (const auto& b : beside) {
    GPOINT2D out[2];
    ASSERT_EQ(IntCir2Line(&unit, &b.l, out, false), 2u);
    EXPECT_TRUE(At(out[0], b.x0, 0)) << b.l.start.y;
    EXPECT_TRUE(At(out[1], b.x1, 0)) << b.l.start.y;
  }
}

TEST(GCircle, DegenerateInputsGiveNoPoints) {
  GPOINT2D out[2] = {{-99, -99}, {-99, -99}};
  const GCIR2D unit{{0, 0}, 1};
  const GLINE2D dot{{0.5, 0}, {0.5, 0}};
  EXPECT_EQ(IntCir2Line(&unit, &dot, out, false), 0u);  // zero-length segment
  EXPECT_EQ(IntCir2Line(&unit, &dot, out, true), 0u);
  EXPECT_EQ(IntCir2Cir(&unit, &unit, out), 0u);  // coincident circles
  const GCIR2D inner{{0, 0}, 0.5};
  EXPECT_EQ(IntCir2Cir(&unit, &inner, out), 0u);  // concentric
  const GCIR2D p0{{0, 0}, 0}, p1{{0, 0}, 0};
  EXPECT_EQ(IntCir2Cir(&p0, &p1, out), 0u);  // two zero radii at one place
  EXPECT_EQ(out[0].x, -99);
  // A zero radius circle lying on the other circle touches it once.
  const GCIR2D onIt{{1, 0}, 0};
  ASSERT_EQ(IntCir2Cir(&unit, &onIt, out), 1u);
  EXPECT_TRUE(At(out[0], 1, 0));
  // A zero radius on a line through it: the point itself, finite.
  const GLINE2D through{{-1, 1}, {1, 1}};
  const GCIR2D pt{{0, 1}, 0};
  ASSERT_EQ(IntCir2Line(&pt, &through, out, false), 1u);
  EXPECT_TRUE(At(out[0], 0, 1));
  // Arcs with a zero sweep hold no parameter and no points.
  const GARC2D flat{{{0, 0}, 1}, 0.3, 0};
  double t = -99;
  const GPOINT2D onStart{std::cos(0.3), std::sin(0.3)};
  EXPECT_FALSE(NTOnArc2(&flat, &onStart, &t));
  EXPECT_EQ(t, 0.0);
  const GLINE2D cross{{0, 0}, {2, 2}};
  EXPECT_EQ(IntArc2Line(&flat, &cross, out), 0u);
  EXPECT_EQ(IntCir2Arc(&unit, &flat, out), 0u);
}

TEST(GCircle, TwoCircles) {
  struct Case {
    GCIR2D a, b;
    uint32_t n;
    GPOINT2D p[2];
  } cases[] = {
      {{{0, 0}, 1}, {{1, 0}, 1}, 2, {{0.5, -std::sqrt(0.75)}, {0.5, std::sqrt(0.75)}}},
      {{{0, 0}, 2}, {{1, 0}, 1}, 1, {{2, 0}}},  // touching from inside
      {{{1, 0}, 1}, {{0, 0}, 2}, 1, {{2, 0}}},  // the same, swapped
      {{{0, 0}, 1}, {{2, 0}, 1}, 1, {{1, 0}}},  // touching from outside
      {{{0, 0}, 1}, {{3, 0}, 1}, 0, {}},
      {{{0, 0}, 3}, {{0.5, 0}, 1}, 0, {}},  // one inside the other
  };
  for (const auto& c : cases) {
    GPOINT2D out[2];
    ASSERT_EQ(IntCir2Cir(&c.a, &c.b, out), c.n);
    for (uint32_t i = 0; i < c.n; ++i) EXPECT_TRUE(At(out[i], c.p[i].x, c.p[i].y));
  }
}

// Near-tangent circles: rounding can push h^2 just below 0.
TEST(GCircle, NearTangentCirclesGiveFinitePoints) {
  Rand rnd(11);
  for (int i = 0; i < 5000; ++i) {
    const double ra = rnd(0.1, 100), rb = rnd(0.1, 100), ang = rnd(0, 6.28);
    const double d = (ra + rb) * (1 - 1e-16 * rnd(0, 4));
    const GCIR2D a{{rnd(-1e3, 1e3), rnd(-1e3, 1e3)}, ra};
    const GCIR2D b{{a.centre.x + d * std::cos(ang), a.centre.y + d * std::sin(ang)}, rb};
    GPOINT2D out[2];
    const uint32_t n = IntCir2Cir(&a, &b, out);
    for (uint32_t k = 0; k < n; ++k) ASSERT_TRUE(Finite(out[k]));
  }
}

TEST(GCircle, ArcParametersAndMembership) {
  const GARC2D quarter{{{0, 0}, 1}, 0, M_PI / 2};
  struct Case {
    GPOINT2D p;
    bool on;
    double t;
  } cases[] = {
      {{1, 0}, true, 0},   {{0, 5}, true, 1},  // the distance from the centre is not examined
      {{1, 1}, true, 0.5}, {{-1, 0}, false, 2}, {{0, -1}, false, 3},
  };
  for (const auto& c : cases) {
    double t = -1;
    EXPECT_EQ(NTOnArc2(&quarter, &c.p, &t), c.on);
    EXPECT_NEAR(t, c.t, 1e-9);  // the ten-digit turn constants
    EXPECT_EQ(AskPtOnArc2(&quarter, &c.p), c.on);
  }
  const GARC2D full{{{0, 0}, 1}, 1, 6.283185307};
  for (double a = 0; a < 6.3; a += 0.1) {
    const GPOINT2D p{std::cos(a), std::sin(a)};
    EXPECT_TRUE(AskPtOnArc2(&full, &p)) << a;
  }
  GPOINT2D p;
  T2PArc2(&quarter, 0.5, &p);
  EXPECT_TRUE(At(p, std::sqrt(0.5), std::sqrt(0.5)));
  const GPOINT2D nearEnd{0.1, 1}, nearStart{1, 0.1};
  EXPECT_TRUE(ArcEndClosestToPtOnArc(&nearEnd, &quarter));
  EXPECT_FALSE(ArcEndClosestToPtOnArc(&nearStart, &quarter));
}

TEST(GCircle, ArcIntersections) {
  const GARC2D upper{{{0, 0}, 1}, 0, M_PI};
  GPOINT2D out[2];
  // A vertical segment through the upper arc and the lower half of the circle.
  const GLINE2D v{{0.5, -2}, {0.5, 2}};
  ASSERT_EQ(IntArc2Line(&upper, &v, out), 1u);
  EXPECT_TRUE(At(out[0], 0.5, std::sqrt(0.75)));
  double t = 0;
  ASSERT_EQ(IntArc2Line(&upper, &v, &t), 1u);
  EXPECT_NEAR(t, 1.0 / 3.0, 1e-9);
  const GCIR2D c{{1, 0}, 1};
  ASSERT_EQ(IntCir2Arc(&c, &upper, out), 1u);
  EXPECT_TRUE(At(out[0], 0.5, std::sqrt(0.75)));
  const GARC2D lower{{{1, 0}, 1}, M_PI, M_PI};
  EXPECT_EQ(IntArc2Arc(&upper, &lower, out), 0u);
  const GARC2D right{{{1, 0}, 1}, M_PI / 2, M_PI};
  ASSERT_EQ(IntArc2Arc(&upper, &right, out), 1u);
  EXPECT_TRUE(At(out[0], 0.5, std::sqrt(0.75)));
}

TEST(GCircle, PolylineIntersections) {
  auto zigzag = PointArray<GPOINT2D>({{0, 0}, {2, 2}, {4, 0}, {6, 2}});
  auto single = PointArray<GPOINT2D>({{0, 0}});
  GPOINT2D out[8];
  const GLINE2D h{{-1, 1}, {7, 1}};
  ASSERT_EQ(IntPath2Line(zigzag.get(), &h, out), 3u);
  EXPECT_TRUE(At(out[0], 1, 1));
  EXPECT_TRUE(At(out[2], 5, 1));
  EXPECT_EQ(IntPath2Line(single.get(), &h, out), 0u);

  // A segment that crosses the circle twice yields 1, the first point.
  auto across = PointArray<GPOINT2D>({{-3, 0}, {3, 0}});
  const GCIR2D unit{{0, 0}, 1};
  ASSERT_EQ(IntPath2Cir(across.get(), &unit, out, true), 1u);
  EXPECT_TRUE(At(out[0], -1, 0));

  // Each segment of the first path keeps the first crossing in the second
  // path's order, and no more than one point per segment is written even
  // when a segment crosses many.
  auto comb = PointArray<GPOINT2D>({{0, 0}, {1, 4}, {2, 0}, {3, 4}, {4, 0}, {5, 4}, {6, 0}});
  auto bar = PointArray<GPOINT2D>({{-1, 2}, {7, 2}});
  GPOINT2D few[2] = {{-99, -99}, {-99, -99}};
  ASSERT_EQ(IntPath2Path(bar.get(), comb.get(), few), 1u);
  EXPECT_TRUE(At(few[0], 0.5, 2));
  EXPECT_EQ(few[1].x, -99);
  ASSERT_EQ(IntPath2Path(comb.get(), bar.get(), out), 6u);
  EXPECT_TRUE(At(out[5], 5.5, 2));

  const GARC2D upper{{{0, 0}, 1}, 0, M_PI};
  auto vert = PointArray<GPOINT2D>({{0.5, -2}, {0.5, 2}, {-0.5, 2}, {-0.5, -2}});
  ASSERT_EQ(IntPath2Arc(vert.get(), &upper, out), 2u);
  EXPECT_TRUE(At(out[1], -0.5, std::sqrt(0.75)));
}

TEST(GCircle, ConstructionsFromPoints) {
  GCIR2D c;
  const GPOINT2D o{0, 0}, x{1, 0}, y{0, 1}, far{2, 0};
  ASSERT_TRUE(Calc3PtCir2(&o, &x, &y, &c));
  EXPECT_TRUE(At(c.centre, 0.5, 0.5));
  EXPECT_NEAR(c.radius, std::sqrt(0.5), 1e-12);
  c.radius = -99;
  EXPECT_FALSE(Calc3PtCir2(&o, &x, &far, &c));  // collinear
  EXPECT_EQ(c.radius, -99);

  struct Case {
    GPOINT2D s, m, e;
    double start, sweep;
  } cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}, 0, M_PI},
      {{-1, 0}, {0, 1}, {1, 0}, 0, M_PI},  // clockwise points: start is the end's direction
      {{0, -1}, {1, 0}, {0, 1}, 3 * M_PI / 2, M_PI},
      {{1, 0}, {0, -1}, {0, 1}, M_PI / 2, 3 * M_PI / 2},
  };
  for (const auto& k : cases) {
    GARC2D a;
    ASSERT_TRUE(Calc3PtArc2(&k.s, &k.m, &k.e, &a));
    EXPECT_NEAR(a.start, k.start, 1e-9);
    EXPECT_NEAR(a.sweep, k.sweep, 1e-8);
    EXPECT_GE(a.sweep, 0);
  }
  GARC2D a;
  EXPECT_FALSE(Calc3PtArc2(&o, &x, &far, &a));
}

TEST(GCircle, ArcsFromABulge) {
  const GPOINT2D p1{0, 0}, p2{2, 0};
  GARC2D a;
  ASSERT_TRUE(CalcBulgeArc2(&p1, &p2, 1, &a));
  EXPECT_TRUE(At(a.circle.centre, 1, 0, 1e-5));
  EXPECT_NEAR(a.circle.radius, 1, 1e-9);
  EXPECT_NEAR(a.start, M_PI, 1e-5);
  EXPECT_DOUBLE_EQ(a.sweep, M_PI);
  ASSERT_TRUE(CalcBulgeArc2(&p1, &p2, -1, &a));  // counter-clockwise from p2 to p1
  GPOINT2D s, e;
  T2PArc2(&a, 0, &s);
  T2PArc2(&a, 1, &e);
  EXPECT_TRUE(At(s, 2, 0, 1e-5));
  EXPECT_TRUE(At(e, 0, 0, 1e-5));
  ASSERT_TRUE(CalcBulgeArc2(&p1, &p2, 0, &a));
  EXPECT_EQ(a.sweep, 0);
  EXPECT_DOUBLE_EQ(a.circle.radius, 1.0 / std::cos(1.570795));
  EXPECT_EQ(a.start, Ang2Pts(&a.circle.centre, &p1));
}

TEST(GCircle, TrimmingAndSegmentCounts) {
  struct Case {
    uint32_t mode;
    double t, start, sweep;
  } cases[] = {
      {2, 0.25, 6.5, 1.5}, {0, 0.25, 6.5 - 6.283185307, 1.5}, {1, 0.25, 6, 0.5}, {2, 0.75, 6, 1.5},
      {7, 0.25, 6, 2},
  };
  for (const auto& c : cases) {
    GARC2D a{{{0, 0}, 1}, 6, 2};
    TrimArc2(&a, &c.t, c.mode);
    EXPECT_DOUBLE_EQ(a.start, c.start) << c.mode;
    EXPECT_DOUBLE_EQ(a.sweep, c.sweep) << c.mode;
  }
  struct Segs {
    double r, tol;
    int32_t n;
  } segs[] = {{100, 1, 31},  {1, 10, 0},   {1e6, 1e-6, 256}, {1e-10, 0, 0},
              {10, 1000, 0}, {10, 0, 256}, {10, -1, 256},    {0.6, 1, 8}};
  for (const auto& s : segs) EXPECT_EQ(OptSegs(s.r, s.tol), s.n) << s.r << " " << s.tol;
}

TEST(GCircle, AgreesWithTheReferenceOnRandomCircles) {
  Rand rnd(99);
  PyReference ref;
  struct Row {
    size_t idx;
    std::vector<double> got;
    bool set;
    double scale;
  };
  std::vector<Row> rows;
  for (int i = 0; i < 300; ++i) {
    const GCIR2D c{{rnd(-50, 50), rnd(-50, 50)}, rnd(1, 60)};
    const GLINE2D l{{rnd(-100, 100), rnd(-100, 100)}, {rnd(-100, 100), rnd(-100, 100)}};
    GPOINT2D out[2];
    std::vector<double> got;
    for (uint32_t k = 0, n = IntCir2Line(&c, &l, out, false); k < n; ++k)
      got.insert(got.end(), {out[k].x, out[k].y});
    rows.push_back(
        {ref.Add("cirline", {c.centre.x, c.centre.y, c.radius, l.start.x, l.start.y, l.end.x, l.end.y}), got,
         true, 100});

    const GCIR2D d{{rnd(-50, 50), rnd(-50, 50)}, rnd(1, 60)};
    got.clear();
    for (uint32_t k = 0, n = IntCir2Cir(&c, &d, out); k < n; ++k) got.insert(got.end(), {out[k].x, out[k].y});
    rows.push_back({ref.Add("circir", {c.centre.x, c.centre.y, c.radius, d.centre.x, d.centre.y, d.radius}),
                    got, true, 100});

    const GPOINT2D p[3] = {
        {rnd(-50, 50), rnd(-50, 50)}, {rnd(-50, 50), rnd(-50, 50)}, {rnd(-50, 50), rnd(-50, 50)}};
    GCIR2D e;
    ASSERT_TRUE(Calc3PtCir2(&p[0], &p[1], &p[2], &e));
    rows.push_back({ref.Add("cir3", {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}),
                    {e.centre.x, e.centre.y, e.radius},
                    false,
                    50});
  }
  ASSERT_TRUE(ref.Run());
  // To 1e-9 of the inputs' scale: the ten-digit quarter turn that places
  // the points of a line on a circle is itself 3.2e-10 off.
  for (const auto& r : rows) {
    if (r.set)
      EXPECT_TRUE(SamePointSet(r.got, ref.Answer(r.idx), 2, 1e-9, r.scale)) << ref.Case(r.idx);
    else
      EXPECT_TRUE(SameValues(r.got, ref.Answer(r.idx), 1e-9, r.scale)) << ref.Case(r.idx);
  }
}

}  // namespace

}  // namespace g_circle_test
