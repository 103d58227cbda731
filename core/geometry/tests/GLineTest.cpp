/*
 * Exercises the 2-D and 3-D line routines: intersections, parameters, nearest points, distances,
 * sides and trimming. Most tests walk a table of hand-worked cases, and outputs that must survive
 * a failed call are first set to -99 so that a stray write shows. The last test works on random
 * lines instead: it queues the inputs with a PyReference beside the results computed here, runs
 * the reference once, and then compares row by row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PyReference.h"
#include "tarnc.h"

namespace g_line_test {

namespace {

using geotest::PyReference;
using geotest::Rand;
using geotest::SamePointSet;
using geotest::SameValues;

// IntL2 extends both lines without limit, while IntL2OnBoth also wants the point to lie within
// both segments. The vertical line at x = 15 separates them: it meets the first line's extension
// at (15, 0) but not the segment ending at x = 10.
TEST(GLine, TwoLineIntersections) {
  struct Case {
    GLINE2D a, b;
    int32_t infinite, onBoth;
    GPOINT2D at;
  } cases[] = {
      {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}, 1, 1, {5, 0}},
      {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, 0, 0, {}},        // collinear
      {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, 0, 0, {}},         // parallel
      {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}, 1, 1, {10, 0}},   // touching end points count
      {{{0, 0}, {10, 0}}, {{15, -5}, {15, 5}}, 1, 0, {15, 0}},  // beyond a's end
      {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, 1, 1, {5, 5}},
      {{{3, 3}, {3, 3}}, {{0, 0}, {10, 5}}, 0, 0, {}},  // a zero-length line has no direction
  };
  for (const auto& c : cases) {
    GPOINT2D p{-99, -99}, q{-99, -99};
    EXPECT_EQ(IntL2(&c.a, &c.b, &p), c.infinite);
    EXPECT_EQ(IntL2OnBoth(&c.a, &c.b, &q), c.onBoth);
    if (c.infinite) {
      EXPECT_NEAR(p.x, c.at.x, 1e-12);
      EXPECT_NEAR(p.y, c.at.y, 1e-12);
    } else {
      EXPECT_EQ(p.x, -99);  // out untouched
    }
    // Checked apart from the infinite result, since a crossing beyond an end fills p and must
    // still leave q alone.
    if (!c.onBoth) {
      EXPECT_EQ(q.x, -99);
    }
  }
  const GLINE2D a{{0, 0}, {10, 0}}, b{{4, -1}, {4, 1}};
  double t = 0;
  // This overload gives the parameter along the first line instead of a point: the crossing at x =
  // 4 on a length of 10 is 0.4.
  EXPECT_EQ(IntL2(&a, &b, &t), 1);
  EXPECT_DOUBLE_EQ(t, 0.4);
}

// The parameter is read from the axis of larger extent alone. For (0,0)-(4,4) and the point (100,
// 2), y gives 2/4 = 0.5 where x would give 25. AskPtOnLine2 accepts parameters up to and including
// 1 and refuses -0.1, so it says nothing about how far off the line a point is.
TEST(GLine, ParametersAlongLines) {
  struct Case {
    GLINE2D l;
    GPOINT2D p;
    double t;
    bool on;
  } cases[] = {
      {{{0, 0}, {10, 5}}, {5, 100}, 0.5, true},  // x has the larger extent; distance not examined
      {{{0, 0}, {4, 4}}, {100, 2}, 0.5, true},   // a 45 degree tie uses y
      {{{0, 0}, {0, 10}}, {0, -1}, -0.1, false}, {{{0, 0}, {0, 10}}, {3, 10}, 1.0, true},
      {{{2, 2}, {2, 2}}, {7, 9}, 0.0, true},  // zero-length: no division, parameter 0
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(P2TL2(&c.l, &c.p), c.t);
    EXPECT_EQ(AskPtOnLine2(&c.l, &c.p), c.on);
  }
  struct Case3 {
    GLINE3D l;
    GPOINT3D p;
    double t;
  } cases3[] = {
      {{{0, 0, 0}, {1, 2, 2}}, {0, 0, 1}, 0.5},    // y/z tie prefers z
      {{{0, 0, 0}, {3, 2, 2}}, {1.5, 0, 0}, 0.5},  // x strictly largest
      {{{0, 0, 0}, {2, 2, 1}}, {0, 1, 0}, 0.5},    // x/y tie prefers y
      {{{1, 1, 1}, {1, 1, 1}}, {5, 5, 5}, 0.0},    // zero-length
  };
  for (const auto& c : cases3) EXPECT_DOUBLE_EQ(P2TL3(&c.l, &c.p), c.t);
}

// Side is +1 to the right of the direction from start to end and -1 to the left. A point on the
// line also gets +1, so side alone cannot tell the two apart; IsPtRightSideOfLine2 does.
TEST(GLine, FeetDistancesAndSides) {
  struct Case {
    GLINE2D l;
    GPOINT2D p, foot;
    double dist, side;
    bool right;
  } cases[] = {
      {{{0, 0}, {10, 0}}, {3, 4}, {3, 0}, 4, -1, false},
      {{{0, 0}, {10, 0}}, {3, -4}, {3, 0}, 4, 1, true},
      {{{0, 0}, {10, 0}}, {5, 0}, {5, 0}, 0, 1, false},  // on the line: side +1, not right
      {{{1, 0}, {1, 10}}, {4, 3}, {1, 3}, 3, 1, true},
      {{{0, 0}, {4, 4}}, {0, 4}, {2, 2}, std::sqrt(8.0), -1, false},
      {{{2, 2}, {2, 2}}, {5, 6}, {2, 2}, 5, 1, false},  // zero-length: the point itself
  };
  for (const auto& c : cases) {
    GPOINT2D f;
    NPOnL2(&c.l, &c.p, &f);
    EXPECT_NEAR(f.x, c.foot.x, 1e-12);
    EXPECT_NEAR(f.y, c.foot.y, 1e-12);
    double side = 0;
    EXPECT_NEAR(DistPt2Ln2(&c.l, &c.p, &side), c.dist, 1e-12);
    EXPECT_EQ(side, c.side);
    // The side output is optional, and passing null must not change the distance.
    EXPECT_NEAR(DistPt2Ln2(&c.l, &c.p, nullptr), c.dist, 1e-12);
    EXPECT_EQ(IsPtRightSideOfLine2(&c.l, &c.p), c.right);
  }
}

// A point on a long sloped line: rounding makes v.v - (d.v)^2/(d.d) slightly
// negative, which must give 0 rather than not-a-number.
TEST(GLine, DistanceOfAPointOnTheLineIsNeverNotANumber) {
  Rand rnd(7);
  for (int i = 0; i < 2000; ++i) {
    const GLINE2D l{{rnd(-1e6, 1e6), rnd(-1e6, 1e6)}, {rnd(-1e6, 1e6), rnd(-1e6, 1e6)}};
    GPOINT2D p;
    // Parameters from -2 to 2 also place points well beyond both ends of the line.
    T2PL2(&l, rnd(-2, 2), &p);
    const double d = DistPt2Ln2(&l, &p, nullptr);
    // The limit is loose because a square root magnifies a small rounding residue: 0.0001 left
    // over in the squares becomes a distance of 0.01.
    ASSERT_TRUE(std::isfinite(d) && d >= 0 && d < 0.1) << d;
  }
}

// A segment offers a candidate only when the foot of the perpendicular falls within it, so corners
// are not candidates by themselves. For (8, 5) the feet are (8, 0) at distance 5 and (10, 5) at
// distance 2, and the second wins.
TEST(GLine, NearestPointOnAPolyline) {
  const GPOINT2D L[] = {{0, 0}, {10, 0}, {10, 10}};
  struct Case {
    GPOINT2D p;
    bool found;
    GPOINT2D want;
  } cases[] = {
      {{5, 2}, true, {5, 0}},
      {{8, 5}, true, {10, 5}},
      {{12, -3}, false, {}},   // nearest to the corner, outside both spans
      {{9, 1}, true, {9, 0}},  // equal distances: the first segment wins
  };
  for (const auto& c : cases) {
    GPOINT2D out{-99, -99};
    NPOnNL2(L, 3, false, &c.p, &out);
    if (c.found) {
      EXPECT_NEAR(out.x, c.want.x, 1e-12);
      EXPECT_NEAR(out.y, c.want.y, 1e-12);
    } else {
      EXPECT_EQ(out.x, -99);
    }
  }
  // Counts of 0 and 1 do nothing; a repeated vertex adds no candidate.
  GPOINT2D out{-99, -99};
  const GPOINT2D p{5, 5};
  NPOnNL2(L, 0, false, &p, &out);
  NPOnNL2(L, 1, false, &p, &out);
  EXPECT_EQ(out.x, -99);
  const GPOINT2D dup[] = {{0, 0}, {0, 0}};
  NPOnNL2(dup, 2, false, &p, &out);
  EXPECT_EQ(out.x, -99);

  const GPOINT3D L3[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  GPOINT3D o3{-99, -99, -99};
  const GPOINT3D p3{10, 3, 4};
  // The foot on the second segment is (10, 0, 4) at distance 3, nearer than (10, 0, 0) on the
  // first at distance 5.
  NPOnNL3(L3, 3, false, &p3, &o3);
  EXPECT_NEAR(o3.x, 10, 1e-9);
  EXPECT_NEAR(o3.z, 4, 1e-9);
  o3.x = -99;
  NPOnNL3(L3, 0, false, &p3, &o3);
  EXPECT_EQ(o3.x, -99);
}

// A positive length shortens the line and a negative one lengthens it; atEnd picks the end that
// moves. Trimming -2 at the start moves x from 0 to -2.
TEST(GLine, TrimByLength) {
  struct Case {
    double len;
    bool atEnd;
    GLINE2D want;
  } cases[] = {{2, true, {{0, 0}, {8, 0}}}, {-2, false, {{-2, 0}, {10, 0}}}, {3, false, {{3, 0}, {10, 0}}}};
  for (const auto& c : cases) {
    GLINE2D l{{0, 0}, {10, 0}};
    TrimLineByLength(&l, c.len, c.atEnd);
    EXPECT_NEAR(l.start.x, c.want.start.x, 1e-9);
    EXPECT_NEAR(l.end.x, c.want.end.x, 1e-9);
    EXPECT_NEAR(l.end.y, 0, 1e-9);
  }
}

TEST(GLine, ThreeDimensionalLines) {
  const GLINE3D sloped{{1, 2, 3}, {4, 6, 15}};
  EXPECT_NEAR(DistPt3Ln3(&sloped, &sloped.end), 0, 1e-12);
  // A zero-length line measures from the line through its start along X.
  const GLINE3D dot{{1, 1, 1}, {1, 1, 1}};
  const GPOINT3D q{7, 4, 5};
  // Only the y and z offsets count against a line along X: 3 and 4 give 5.
  EXPECT_NEAR(DistPt3Ln3(&dot, &q), 5, 1e-12);
  GPOINT3D f;
  NPOnL3(&dot, &q, &f);
  EXPECT_TRUE(f.x == 1 && f.y == 1 && f.z == 1);
  const GLINE3D vertical{{2, 3, 0}, {2, 3, 10}};
  const GPOINT3D p{5, 7, 4};
  NPOnL3(&vertical, &p, &f);
  EXPECT_NEAR(f.x, 2, 1e-12);
  EXPECT_NEAR(f.y, 3, 1e-12);
  EXPECT_NEAR(f.z, 4, 1e-12);

  const GLINE3D a{{0, 0, 0}, {10, 0, 0}}, b{{5, -1, 3}, {5, 1, 3}}, b0{{5, -1, 0}, {5, 1, 0}};
  // The result is a parameter on the first line. The lines are closest at x = 5 of 10, hence 0.5,
  // even though they never touch.
  EXPECT_NEAR(NearP2L3(&a, &b), 0.5, 1e-12);
  GPOINT3D out{-99, 0, 0};
  EXPECT_EQ(IntL3(&a, &b, &out), 0);  // they pass 3 apart
  EXPECT_EQ(out.x, -99);
  EXPECT_EQ(IntL3(&a, &b0, &out), 1);
  EXPECT_NEAR(out.x, 5, 1e-12);
  EXPECT_NEAR(out.y, 0, 1e-12);
  const GLINE3D parallel{{0, 1, 0}, {10, 1, 0}};
  // Parallel lines have no single nearest point, and the answer is then parameter 0.
  EXPECT_EQ(NearP2L3(&a, &parallel), 0.0);
  EXPECT_EQ(IntL3(&a, &dot, &out), 0);  // zero-length lines meet nothing
  EXPECT_EQ(IntL3(&dot, &a, &out), 0);
}

TEST(GLine, AgreesWithTheReferenceOnRandomLines) {
  Rand rnd(2024);
  PyReference ref;
  struct Row {
    size_t idx;
    std::vector<double> got;
    // Chooses the comparison: 0 compares the values in order, anything else treats them as a set
    // of points with that many coordinates.
    size_t dim;
  };
  std::vector<Row> rows;
  // The foot of q on a and its distance.
  auto foot2 = [&](const GLINE2D& a, const GPOINT2D& q) {
    GPOINT2D f;
    NPOnL2(&a, &q, &f);
    rows.push_back({ref.Add("foot2", {a.start.x, a.start.y, a.end.x, a.end.y, q.x, q.y}),
                    {f.x, f.y, DistPt2Ln2(&a, &q, nullptr)},
                    0});
  };
  for (int i = 0; i < 200; ++i) {
    const GLINE2D a{{rnd(-100, 100), rnd(-100, 100)}, {rnd(-100, 100), rnd(-100, 100)}};
    const GLINE2D b{{rnd(-100, 100), rnd(-100, 100)}, {rnd(-100, 100), rnd(-100, 100)}};
    GPOINT2D p;
    // Stays empty when IntL2 finds no crossing, so the reference must then report no point either.
    std::vector<double> got;
    if (IntL2(&a, &b, &p)) got = {p.x, p.y};
    rows.push_back(
        {ref.Add("ll2", {a.start.x, a.start.y, a.end.x, a.end.y, b.start.x, b.start.y, b.end.x, b.end.y}),
         got, 2});

    foot2(a, {rnd(-100, 100), rnd(-100, 100)});

    const GLINE3D l3{{rnd(-100, 100), rnd(-100, 100), rnd(-100, 100)},
                     {rnd(-100, 100), rnd(-100, 100), rnd(-100, 100)}};
    const GLINE3D m3{{rnd(-100, 100), rnd(-100, 100), rnd(-100, 100)},
                     {rnd(-100, 100), rnd(-100, 100), rnd(-100, 100)}};
    const GPOINT3D r{rnd(-100, 100), rnd(-100, 100), rnd(-100, 100)};
    GPOINT3D f3;
    NPOnL3(&l3, &r, &f3);
    rows.push_back(
        {ref.Add("foot3", {l3.start.x, l3.start.y, l3.start.z, l3.end.x, l3.end.y, l3.end.z, r.x, r.y, r.z}),
         {f3.x, f3.y, f3.z, DistPt3Ln3(&l3, &r)},
         0});
    rows.push_back({ref.Add("near3", {l3.start.x, l3.start.y, l3.start.z, l3.end.x, l3.end.y, l3.end.z,
                                      m3.start.x, m3.start.y, m3.start.z, m3.end.x, m3.end.y, m3.end.z}),
                    {NearP2L3(&l3, &m3)},
                    0});
  }
  // Steep lines, dx a small part of dy but above the tolerance that makes a
  // line vertical: the foot stays as exact as on any other line.
  for (double lean : {1e-4, 1e-6, 1e-8}) {
    for (int i = 0; i < 20; ++i) {
      const double x = rnd(-100, 100), y1 = rnd(-100, 100), y2 = rnd(-100, 100);
      // The lean sets dx from dy: 1e-6 over a y difference of 50 gives a dx of 5e-5.
      const GLINE2D a{{x, y1}, {x + lean * (y2 - y1), y2}};
      foot2(a, {rnd(-100, 100), rnd(-100, 100)});
    }
  }
  // Answers are read only after this single run, and a failed run ends the test before any row is
  // compared.
  ASSERT_TRUE(ref.Run());
  for (const auto& row : rows) {
    if (row.dim)
      EXPECT_TRUE(SamePointSet(row.got, ref.Answer(row.idx), row.dim)) << ref.Case(row.idx);
    else
      EXPECT_TRUE(SameValues(row.got, ref.Answer(row.idx))) << ref.Case(row.idx);
  }
}

}  // namespace

}  // namespace g_line_test
