/*
 * Checks the NURB curve objects made by MakeNurb2 and MakeNurb3, which are driven through messages
 * for information, evaluation, tessellation, copying and text output. The tests pin down the
 * generated knots, behaviour at the ends of the domain and at repeated knots, and the inputs the
 * factories refuse. Random curves and one with a very short domain are sampled and compared with a
 * PyReference, which receives the same degree, points, weights and knots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PyReference.h"
#include "tarnc.h"

namespace g_nurb_test {

namespace {

using geotest::PyReference;
using geotest::Rand;
using geotest::SameValues;

// The points, knots and weights in the result are pointers, so the callers here keep the curve
// alive while reading them.
MSGS_NurbGetInfo Info(IMObject* c) {
  MSGS_NurbGetInfo i{};
  c->Msg(MSG_NurbGetInfo, MpPtr(&i));
  return i;
}

// The size of P selects the 2-D or 3-D message, so P must match the class of the curve. The point
// starts at zero, so a curve that writes nothing looks like one passing through the origin; tests
// that care use their own output.
template <class P>
P Eval(IMObject* c, double t) {
  P p{};
  MSGS_NurbEval2 r{t, &p};
  c->Msg(sizeof(P) == sizeof(GPOINT3D) ? MSG_NurbEval3 : MSG_NurbEval2, MpPtr(&r));
  return p;
}

// Keeps only the low part of each character, which is enough for the plain ASCII that the dumps
// are compared with.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

const std::vector<GPOINT2D> kSix{{0, 0}, {1, 2}, {3, 3}, {5, 1}, {6, -1}, {8, 0}};

// The number of knots is points + degree + 1, and the domain from 0 to 1 is split evenly into
// points - degree spans. Six points of degree 3 make 10 knots and three spans, hence interior
// knots at 1/3 and 2/3.
TEST(GNurb, GeneratedKnots) {
  struct Case {
    int32_t degree;
    bool closed;
    std::vector<GPOINT2D> pts;
    std::vector<double> knots;
    int32_t count;
  } cases[] = {
      {3, false, {kSix.begin(), kSix.begin() + 4}, {0, 0, 0, 0, 1, 1, 1, 1}, 4},
      {3, false, kSix, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}, 6},
      {1, false, {kSix.begin(), kSix.begin() + 3}, {0, 0, 0.5, 1, 1}, 3},
      // Closed, first and last the same: grows by degree - 1 to 7 points, 11 knots spaced 1/4.
      {3,
       true,
       {{0, 0}, {1, 2}, {3, 3}, {5, 1}, {0, 0}},
       {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75},
       7},
  };
  for (const auto& c : cases) {
    MRef<IMObject> n(
        MakeNurb2(c.degree, c.closed, static_cast<int32_t>(c.pts.size()), c.pts.data(), nullptr, nullptr));
    ASSERT_TRUE(n);
    const auto i = Info(n.get());
    EXPECT_EQ(i.count, c.count);
    // Stops the test on a mismatch, because the loop below indexes the curve's knots by the
    // expected count.
    ASSERT_EQ(i.knotCount, static_cast<int32_t>(c.knots.size()));
    for (size_t k = 0; k < c.knots.size(); ++k) EXPECT_DOUBLE_EQ(i.knots[k], c.knots[k]) << k;
    EXPECT_EQ(i.rational, 0u);
    EXPECT_EQ(i.weights, nullptr);
  }
  // The points come from a temporary vector that is gone after this statement, so the later read
  // depends on the curve holding its own copy.
  MRef<IMObject> closed(MakeNurb2(
      3, true, 5, std::vector<GPOINT2D>{{0, 0}, {1, 2}, {3, 3}, {5, 1}, {0, 0}}.data(), nullptr, nullptr));
  const auto* p = static_cast<const GPOINT2D*>(Info(closed.get()).points);
  EXPECT_TRUE(p[5].x == 1 && p[6].x == 3);  // the repeat skips the duplicated first point
}

TEST(GNurb, EvaluationEdges) {
  MRef<IMObject> n(MakeNurb2(3, false, 4, kSix.data(), nullptr, nullptr));
  auto a = Eval<GPOINT2D>(n.get(), 0), b = Eval<GPOINT2D>(n.get(), 1);
  EXPECT_TRUE(a.x == 0 && a.y == 0);
  EXPECT_NEAR(b.x, 5, 1e-15);  // t = 1 uses the last span
  EXPECT_NEAR(b.y, 1, 1e-15);

  // All weights 1: exactly the non-rational curve.
  const double w[6] = {1, 1, 1, 1, 1, 1};
  MRef<IMObject> plain(MakeNurb2(3, false, 6, kSix.data(), nullptr, nullptr));
  MRef<IMObject> rational(MakeNurb2(3, false, 6, kSix.data(), nullptr, w));
  EXPECT_EQ(Info(rational.get()).rational, 1u);
  for (double t = 0; t <= 1.0; t += 0.05) {
    const auto p = Eval<GPOINT2D>(plain.get(), t), q = Eval<GPOINT2D>(rational.get(), t);
    EXPECT_NEAR(p.x, q.x, 1e-14);
    EXPECT_NEAR(p.y, q.y, 1e-14);
  }
  // Degree 0: the span's own point.
  MRef<IMObject> steps(MakeNurb2(0, false, 3, kSix.data(), nullptr, nullptr));
  // Three points of degree 0 give three spans of 1/3, and the samples fall in the first, second
  // and third.
  EXPECT_EQ(Eval<GPOINT2D>(steps.get(), 0.1).x, 0);
  EXPECT_EQ(Eval<GPOINT2D>(steps.get(), 0.5).x, 1);
  EXPECT_EQ(Eval<GPOINT2D>(steps.get(), 0.9).x, 3);

  // Given knots with a repeated interior knot: finite everywhere, in both classes.
  const double knots[10] = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
  MRef<IMObject> rep(MakeNurb2(3, false, 6, kSix.data(), knots, nullptr));
  std::vector<GPOINT3D> six3;
  for (const auto& q : kSix) six3.push_back({q.x, q.y, 1});
  MRef<IMObject> rep3(MakeNurb3(3, false, 6, six3.data(), knots, nullptr));
  // Includes parameters outside the domain on both sides and the repeated knot itself.
  for (double t : {-0.5, 0.0, 0.25, 0.5, 0.75, 1.0, 1.5}) {
    const auto p = Eval<GPOINT2D>(rep.get(), t);
    const auto q = Eval<GPOINT3D>(rep3.get(), t);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << t;
    EXPECT_NEAR(p.x, q.x, 1e-12) << t;
  }
  // Weights summing to 0 have no point: the output stays as it was.
  const double zero[4] = {0, 0, 0, 0};
  MRef<IMObject> none(MakeNurb2(3, false, 4, kSix.data(), nullptr, zero));
  GPOINT2D out{-99, -99};
  // Built by hand rather than through Eval, whose zeroed point could not show that nothing was
  // written.
  MSGS_NurbEval2 r{0.5, &out};
  none->Msg(MSG_NurbEval2, MpPtr(&r));
  EXPECT_EQ(out.x, -99);
}

// Degrees run from 0 to 32, and a curve needs at least degree + 1 points, so degree 3 with 3
// points is refused. A closed curve of two points and a null point array are refused as well.
TEST(GNurb, FactoriesRefuseCurvesTheyCannotEvaluate) {
  std::vector<GPOINT2D> many(40, GPOINT2D{1, 1});
  for (size_t i = 0; i < many.size(); ++i) many[i].x = static_cast<double>(i);
  struct Case {
    int32_t degree, count;
    bool closed;
  } cases[] = {{33, 40, false}, {-1, 4, false}, {3, 3, false}, {3, 0, false}, {1, 2, true}};
  for (const auto& c : cases)
    EXPECT_EQ(MakeNurb2(c.degree, c.closed, c.count, many.data(), nullptr, nullptr), nullptr);
  EXPECT_EQ(MakeNurb2(3, false, 4, nullptr, nullptr, nullptr), nullptr);
  MRef<IMObject> top(MakeNurb2(32, false, 40, many.data(), nullptr, nullptr));
  ASSERT_TRUE(top);
  // The x values run evenly from 0 to 39 and the knots are symmetric, so the middle of the curve
  // is at 39 / 2.
  EXPECT_NEAR(Eval<GPOINT2D>(top.get(), 0.5).x, 19.5, 1e-9);
}

TEST(GNurb, TessellationAndCopies) {
  MRef<IMObject> n(MakeNurb2(3, false, 6, kSix.data(), nullptr, nullptr));
  MSGS_NurbTessellate r{};
  r.segs = 4;
  auto* a = static_cast<IMObject*>(n->Msg(MSG_NurbTessellate2, MpPtr(&r)));
  ASSERT_NE(a, nullptr);
  // Four segments have five points, both ends included.
  ASSERT_EQ(AsU32(a->Msg(MSG_ArCount, 0)), 5u);
  const auto* p = static_cast<const GPOINT2D*>(a->Msg(MSG_ArData, 0));
  EXPECT_TRUE(p[0].x == 0 && p[0].y == 0);
  EXPECT_NEAR(p[4].x, 8, 1e-12);
  const auto mid = Eval<GPOINT2D>(n.get(), 0.5);
  // Point 2 of 4 segments is at t = 0.5, and it must equal a direct evaluation exactly.
  EXPECT_EQ(p[2].x, mid.x);
  // The tessellated array belongs to the caller, who must release it.
  a->Release();
  EXPECT_EQ(n->Msg(MSG_NurbTessellate3, MpPtr(&r)), nullptr);  // the 3-D id belongs to the other class
  r.segs = -1;
  EXPECT_EQ(n->Msg(MSG_NurbTessellate2, MpPtr(&r)), nullptr);

  const double w[6] = {1, 2, 1, 3, 1, 1};
  MRef<IMObject> src(MakeNurb2(3, false, 6, kSix.data(), nullptr, w));
  MRef<IMObject> copy(static_cast<IMObject*>(src->Msg(MSG_NurbCopy, 0)));
  ASSERT_TRUE(copy);
  const auto i = Info(src.get()), j = Info(copy.get());
  EXPECT_TRUE(i.degree == j.degree && i.count == j.count && i.knotCount == j.knotCount && j.rational == 1);
  EXPECT_NE(i.points, j.points);  // its own storage
  EXPECT_EQ(j.weights[3], 3);
  EXPECT_EQ(Eval<GPOINT2D>(copy.get(), 0.3).x, Eval<GPOINT2D>(src.get(), 0.3).x);
}

// The expected text is compared character for character, including the missing breaks between
// points. The weight is printed only for the rational curve, and the numbers are chosen to print
// briefly.
TEST(GNurb, TextDescription) {
  const GPOINT3D pts[2] = {{1, 2, 3}, {4, 5, 6}};
  MRef<IMObject> n(MakeNurb3(1, false, 2, pts, nullptr, nullptr));
  MRef<IStr> s(MakeStr());
  n->Msg(MSG_NurbDump, MpPtr(s.get()));
  EXPECT_EQ(Narrow(s->StrPtr()),
            "\nCGNurb3 object: Rational = 0\n degree: 1\n closed: 0\n nPts: 2\n nKnots: 4\n"
            "point 0: x=1, y=2. z=3point 1: x=4, y=5. z=6\r\n"
            "  knot 0: 0  knot 1: 0  knot 2: 1  knot 3: 1\r\n");
  const double w[2] = {0.5, 2};
  const GPOINT2D p2[2] = {{1, 2}, {0.25, 5}};
  MRef<IMObject> r(MakeNurb2(1, false, 2, p2, nullptr, w));
  MRef<IStr> t(MakeStr());
  r->Msg(MSG_NurbDump, MpPtr(t.get()));
  EXPECT_EQ(Narrow(t->StrPtr()),
            "\nCGNurb2 object: Rational = 1\n degree: 1\n closed: 0\n nPts: 2\n nKnots: 4\n"
            "point 0: x=1, y=2, w=0.5point 1: x=0.25, y=5, w=2\r\n"
            "  knot 0: 0  knot 1: 0  knot 2: 1  knot 3: 1\r\n");
}

TEST(GNurb, PointsAgreeWithTheReference) {
  Rand rnd(123);
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  for (int trial = 0; trial < 30; ++trial) {
    const int degree = 1 + trial % 4;
    const int n = degree + 1 + trial % 5;
    const bool rational = trial % 2;
    // 3-D curves fall on trials divisible by 3 and given knots on those with remainder 1, so only
    // 2-D curves use given knots here.
    const bool threeD = trial % 3 == 0;
    std::vector<GPOINT2D> p2(n);
    std::vector<GPOINT3D> p3(n);
    std::vector<double> w(n), flat;
    for (int i = 0; i < n; ++i) {
      p3[i] = {rnd(-10, 10), rnd(-10, 10), rnd(-10, 10)};
      // Shares x and y with the 3-D point, so the reference input can be filled from p3 in both
      // cases.
      p2[i] = {p3[i].x, p3[i].y};
      w[i] = rational ? rnd(0.2, 3) : 1.0;
    }
    // Non-uniform given knots for a third of the curves.
    std::vector<double> knots;
    if (trial % 3 == 1) {
      // Builds degree + 1 zeros, then n - degree - 1 rising interior knots, then degree + 1 ones.
      // Degree 2 with 4 points gives 3 + 1 + 3 = 7. The total exceeds the last interior knot, so
      // those stay below 1 after the division, and the ones are added afterwards to be exact.
      knots.assign(degree + 1, 0.0);
      double k = 0;
      for (int i = 0; i < n - degree - 1; ++i) knots.push_back(k += rnd(0.1, 1));
      const double total = k + rnd(0.1, 1);
      for (double& v : knots) v /= total;
      knots.insert(knots.end(), degree + 1, 1.0);
    }
    MRef<IMObject> c(threeD ? MakeNurb3(degree, false, n, p3.data(), knots.empty() ? nullptr : knots.data(),
                                        rational ? w.data() : nullptr)
                            : MakeNurb2(degree, false, n, p2.data(), knots.empty() ? nullptr : knots.data(),
                                        rational ? w.data() : nullptr));
    ASSERT_TRUE(c);
    const auto info = Info(c.get());
    // The reference input is degree, parameter, point count, coordinates, weights and knots. Slot
    // 1 is a placeholder that the sampling loop fills in.
    std::vector<double> in{static_cast<double>(degree), 0, static_cast<double>(n)};
    for (int i = 0; i < n; ++i) {
      in.push_back(p3[i].x);
      in.push_back(p3[i].y);
      if (threeD) in.push_back(p3[i].z);
    }
    in.insert(in.end(), w.begin(), w.end());
    // Taken from the curve itself, so generated knots reach the reference too.
    in.insert(in.end(), info.knots, info.knots + info.knotCount);
    // A step of 1/16 is exact in binary, so the samples land on t = 1 itself.
    for (double t = 0; t <= 1.0 + 1e-12; t += 0.0625) {
      in[1] = t;
      std::vector<double> got;
      if (threeD) {
        const auto p = Eval<GPOINT3D>(c.get(), t);
        got = {p.x, p.y, p.z};
      } else {
        const auto p = Eval<GPOINT2D>(c.get(), t);
        got = {p.x, p.y};
      }
      rows.push_back({ref.Add(threeD ? "nurb3" : "nurb2", in), got});
    }
  }
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows)
    EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 10)) << ref.Case(idx);
}

// The 2-D curves divide by every knot span that has a length, however short:
// a curve whose whole domain is shorter than the tolerance still lies on its
// control polygon's curve.
TEST(GNurb, TwoDimensionalCurvesDivideByShortSpans) {
  // The two spans are 4e-10 and 6e-10 long, and the samples below fall in both of them.
  const std::vector<double> knots{0, 0, 0, 4e-10, 1e-9, 1e-9, 1e-9};
  MRef<IMObject> c(MakeNurb2(2, false, 4, kSix.data(), knots.data(), nullptr));
  ASSERT_TRUE(c);
  std::vector<double> in{2, 0, 4};
  for (int i = 0; i < 4; ++i) {
    in.push_back(kSix[i].x);
    in.push_back(kSix[i].y);
  }
  // The curve has no weights, but the reference input has a place for them, so four ones are sent.
  in.insert(in.end(), 4, 1.0);
  in.insert(in.end(), knots.begin(), knots.end());
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  for (double t : {0.0, 1e-10, 3e-10, 5e-10, 7e-10, 9.9e-10}) {
    in[1] = t;
    const auto p = Eval<GPOINT2D>(c.get(), t);
    rows.push_back({ref.Add("nurb2", in), {p.x, p.y}});
  }
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows)
    EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 10)) << ref.Case(idx);
}

}  // namespace

}  // namespace g_nurb_test
