#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PointArray.h"
#include "PyReference.h"
#include "tarnc.h"

namespace g_curve_test {

namespace {

using geotest::PointArray;
using geotest::PyReference;
using geotest::Rand;
using geotest::SameValues;

// An answered array: its points, then released.
template <class P>
std::vector<P> Take(void* answer) {
  if (!answer) return {};
  auto* a = static_cast<IMObject*>(answer);
  const uint32_t n = AsU32(a->Msg(MSG_ArCount, 0));
  const P* d = static_cast<const P*>(a->Msg(MSG_ArData, 0));
  EXPECT_EQ(AsU32(a->Msg(MSG_ArCapacity, 0)), n) << "capacity is the point count";
  std::vector<P> v(d, d + n);
  a->Release();
  return v;
}

class GCurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    c.reset(MakeGCurve());
    ASSERT_TRUE(c);
  }
  void TearDown() override { pgp[hGCurve] = nullptr; }

  template <class P, class S>
  std::vector<P> Shape(MSGID id, const S& shape, int32_t segs = 0) {
    MSGS_GCCircle2 r{&shape, segs};
    return Take<P>(c->Msg(id, MpPtr(&r)));
  }
  template <class P>
  std::vector<P> Spline(MSGID id, int32_t kind, bool closed, int32_t segs, std::vector<P> pts) {
    MSGS_GCSpline2 r{kind, closed, segs, static_cast<int32_t>(pts.size()), pts.data()};
    return Take<P>(c->Msg(id, MpPtr(&r)));
  }

  MRef<IGCurve> c;
};

TEST_F(GCurveTest, RegistersInItsSlot) { EXPECT_EQ(pgp[hGCurve], c.get()); }

TEST_F(GCurveTest, ClosedShapeSegmentCounts) {
  const GCIR2D cir{{1, 2}, 3};
  struct Case {
    int32_t segs;
    size_t points;
  } cases[] = {{0, 65}, {10, 33}, {31, 33}, {32, 33}, {100, 101}, {-5, 65}};
  for (const auto& k : cases) {
    EXPECT_EQ(Shape<GPOINT2D>(MSG_GCCircle2, cir, k.segs).size(), k.points) << k.segs;
    // The count told beforehand is the one answered.
    const MSGS_GCCircle2 r{&cir, k.segs};
    uint32_t n = 0;
    EXPECT_TRUE(GCurvePointCount2(MSG_GCCircle2, &r, &n));
    EXPECT_EQ(n, k.points) << k.segs;
  }
  const MSGS_GCCircle2 ell{&cir, 0};
  uint32_t n = 0;
  EXPECT_FALSE(GCurvePointCount2(MSG_GCEllipse2, &ell, &n)) << "counted for circles and arcs only";
  auto pts = Shape<GPOINT2D>(MSG_GCCircle2, cir);
  EXPECT_TRUE(pts[0].x == 4 && pts[0].y == 2);
  EXPECT_NEAR(pts[64].x, 4, 1e-12);  // a whole turn by repetition
  EXPECT_NEAR(pts[16].y, 5, 1e-12);
  for (const auto& p : pts) EXPECT_NEAR(Dist2Pts(&p, &cir.centre), 3, 1e-12);

  const GELIP2D e{{1, 2}, 4, 0.5, M_PI / 2};
  pts = Shape<GPOINT2D>(MSG_GCEllipse2, e);
  ASSERT_EQ(pts.size(), 65u);
  EXPECT_NEAR(pts[0].x, 1, 1e-12);
  EXPECT_NEAR(pts[0].y, 6, 1e-12);
  EXPECT_NEAR(pts[16].x, -1, 1e-12);  // the minor radius, 2, to the left

  const GCIR2D zero{{1, 2}, 0};
  for (const auto& p : Shape<GPOINT2D>(MSG_GCCircle2, zero)) EXPECT_TRUE(p.x == 1 && p.y == 2);
}

TEST_F(GCurveTest, ArcSegmentCounts) {
  struct Case {
    double sweep;
    size_t points;
  } cases[] = {{M_PI / 2, 33}, {8, 82}, {6.283185307, 65}, {0, 33}, {-8, 82}};
  for (const auto& k : cases) {
    const GARC2D a{{{0, 0}, 2}, 1, k.sweep};
    const auto pts = Shape<GPOINT2D>(MSG_GCArc2, a);
    ASSERT_EQ(pts.size(), k.points) << k.sweep;
    const MSGS_GCCircle2 r{&a, 0};
    uint32_t n = 0;
    EXPECT_TRUE(GCurvePointCount2(MSG_GCArc2, &r, &n));
    EXPECT_EQ(n, k.points) << k.sweep;
    GPOINT2D s, e;
    T2PArc2(&a, 0, &s);
    T2PArc2(&a, 1, &e);
    EXPECT_NEAR(pts.front().x, s.x, 1e-12);
    EXPECT_NEAR(pts.back().x, e.x, 1e-12);
    EXPECT_NEAR(pts.back().y, e.y, 1e-12);
  }
  const GARC2D bad{{{0, 0}, 2}, 1, NAN};
  EXPECT_EQ(Shape<GPOINT2D>(MSG_GCArc2, bad).size(), 0u);  // no array for a sweep that is not a number
  const MSGS_GCCircle2 r{&bad, 0};
  uint32_t n = 0;
  EXPECT_FALSE(GCurvePointCount2(MSG_GCArc2, &r, &n));
}

TEST_F(GCurveTest, EllipticalArcs) {
  // A zero sweep: start and end give the same parametric angle.
  const GELA2D none{{{0, 0}, 2, 0.5, 0.3}, 1, 0};
  auto pts = Shape<GPOINT2D>(MSG_GCEllArc2, none);
  ASSERT_EQ(pts.size(), 33u);
  for (const auto& p : pts) {
    EXPECT_NEAR(p.x, pts[0].x, 1e-12);
    EXPECT_NEAR(p.y, pts[0].y, 1e-12);
  }
  // A quarter of an ellipse from its major axis to its minor axis.
  const GELA2D q{{{1, 1}, 2, 0.5, 0}, 0, M_PI / 2};
  pts = Shape<GPOINT2D>(MSG_GCEllArc2, q);
  ASSERT_EQ(pts.size(), 33u);
  EXPECT_NEAR(pts.front().x, 3, 1e-12);
  EXPECT_NEAR(pts.back().x, 1, 1e-12);
  EXPECT_NEAR(pts.back().y, 2, 1e-12);
  // Every point lies on the ellipse, and in its true direction.
  const GELA2D t{{{0, 0}, 3, 0.4, 0.7}, 2, 2.5};
  pts = Shape<GPOINT2D>(MSG_GCEllArc2, t);
  GPOINT2D s;
  PtOnElip2(&t.ellipse, t.start, &s);
  EXPECT_NEAR(pts.front().x, s.x, 1e-12);
  PtOnElip2(&t.ellipse, t.start + t.sweep, &s);
  EXPECT_NEAR(pts.back().x, s.x, 1e-9);
  EXPECT_NEAR(pts.back().y, s.y, 1e-9);
  // A flat ellipse stays finite.
  const GELA2D flat{{{0, 0}, 3, 0, 0}, 0.5, 1};
  for (const auto& p : Shape<GPOINT2D>(MSG_GCEllArc2, flat))
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(GCurveTest, SpatialShapesTurnByTheirOrientation) {
  QROT q;
  const GPOINT3D axis{1, 0, 0};
  QRotDV(M_PI / 2, &axis, &q);  // local XY plane onto XZ
  const GCIR3D cir{{1, 2, 3}, 2, q};
  auto pts = Shape<GPOINT3D>(MSG_GCCircle3, cir, 40);
  ASSERT_EQ(pts.size(), 41u);
  EXPECT_NEAR(pts[10].x, 1, 1e-9);  // steps of the ten-digit full turn
  EXPECT_NEAR(pts[10].y, 2, 1e-12);
  EXPECT_NEAR(pts[10].z, 5, 1e-12);
  const GARC3D arc{{0, 0, 0}, 1, 0, M_PI, q};
  pts = Shape<GPOINT3D>(MSG_GCArc3, arc);
  ASSERT_EQ(pts.size(), 33u);
  EXPECT_NEAR(pts.back().x, -1, 1e-12);
  // The 3-D ellipse ignores its rotation field.
  const GELIP3D e{{0, 0, 0}, 2, 0.5, 1.0, q};
  pts = Shape<GPOINT3D>(MSG_GCEllipse3, e);
  EXPECT_NEAR(pts[0].x, 2, 1e-12);
  EXPECT_NEAR(pts[16].z, 1, 1e-9);
  const GELA3D ea{{0, 0, 0}, 2, 0.5, 0.0, 0, M_PI / 2, q};
  pts = Shape<GPOINT3D>(MSG_GCEllArc3, ea);
  EXPECT_EQ(pts.size(), 33u);
  EXPECT_NEAR(pts.back().z, 1, 1e-12);
}

TEST_F(GCurveTest, SplinesThroughPoints) {
  const std::vector<GPOINT2D> three{{0, 0}, {1, 2}, {3, 1}};
  // Two points: a straight segment, whatever the kind.
  auto pts = Spline<GPOINT2D>(MSG_GCSpline2, 1, false, 16, {{0, 0}, {5, 5}});
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].x, 5);
  // Interpolating, open: 33 points through the three at t = 0, 1, 2.
  pts = Spline<GPOINT2D>(MSG_GCSpline2, 2, false, 16, three);
  ASSERT_EQ(pts.size(), 33u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pts[16 * i].x, three[i].x, 1e-12);
    EXPECT_NEAR(pts[16 * i].y, three[i].y, 1e-12);
  }
  // An open B-spline starts and ends exactly at the end points.
  pts = Spline<GPOINT2D>(MSG_GCSpline2, 1, false, 16, three);
  EXPECT_NEAR(pts.front().x, 0, 1e-15);
  EXPECT_NEAR(pts.back().x, 3, 1e-12);
  EXPECT_NEAR(pts.back().y, 1, 1e-12);
  // Closed: ends where it starts; 3 spans of 16.
  pts = Spline<GPOINT2D>(MSG_GCSpline2, 2, true, 16, three);
  ASSERT_EQ(pts.size(), 49u);
  EXPECT_NEAR(pts.back().x, pts.front().x, 1e-12);
  EXPECT_NEAR(pts.back().y, pts.front().y, 1e-12);
  // The default density, and at least 4 intervals.
  c->Msg(MSG_GCSetSegs, 1);
  EXPECT_EQ(Spline<GPOINT2D>(MSG_GCSpline2, 2, false, 0, three).size(), 5u);
  c->Msg(MSG_GCSetSegs, 10);
  EXPECT_EQ(Spline<GPOINT2D>(MSG_GCSpline2, 2, false, 0, three).size(), 21u);
  // 3-D, forwarded through the service in slot 12.
  auto p3 = Spline<GPOINT3D>(MSG_GCSpline3, 2, false, 8, {{0, 0, 0}, {1, 1, 1}, {2, 0, 4}});
  ASSERT_EQ(p3.size(), 17u);
  EXPECT_NEAR(p3[8].z, 1, 1e-12);
  // Too few points: no array, rather than reading outside the caller's points.
  EXPECT_TRUE(Spline<GPOINT2D>(MSG_GCSpline2, 2, false, 16, {{1, 1}}).empty());
  EXPECT_TRUE(Spline<GPOINT2D>(MSG_GCSpline2, 2, false, 16, {}).empty());
}

TEST_F(GCurveTest, SplineRequestsDoNotLeakStateIntoEachOther) {
  const std::vector<GPOINT2D> a{{0, 0}, {1, 2}, {3, 1}, {4, 4}}, b{{9, 9}, {8, 1}, {2, 2}, {0, 5}};
  const auto alone = Spline<GPOINT2D>(MSG_GCSpline2, 1, false, 16, b);
  Spline<GPOINT2D>(MSG_GCSpline2, 1, false, 16, a);
  const auto after = Spline<GPOINT2D>(MSG_GCSpline2, 1, false, 16, b);
  ASSERT_EQ(alone.size(), after.size());
  for (size_t i = 0; i < alone.size(); ++i) EXPECT_TRUE(alone[i].x == after[i].x && alone[i].y == after[i].y);

  // A range that starts in span -2 loads its own control points, the phantom
  // start three times and P0, whatever the request before it loaded: so the
  // interpolating curve at t = -2 is the phantom point 2 P0 - P1.
  const GPOINT2D phantom{2 * b[0].x - b[1].x, 2 * b[0].y - b[1].y};
  for (const auto& before : {a, b}) {
    for (double t0 : {-2.0, -1.5}) {
      Spline<GPOINT2D>(MSG_GCSpline2, 2, false, 16, before);
      std::vector<GPOINT2D> pts0 = b;
      MSGS_GCSpline2Spans r{2, 0, 4, 4, pts0.data(), t0, 1.0};
      const auto pts = Take<GPOINT2D>(c->Msg(MSG_GCSpline2Spans, MpPtr(&r)));
      ASSERT_FALSE(pts.empty());
      if (t0 == -2.0) {
        EXPECT_TRUE(pts[0].x == phantom.x && pts[0].y == phantom.y) << pts[0].x << "," << pts[0].y;
      }
      // t = 0 lies on the curve's first point.
      const size_t at0 = static_cast<size_t>(-t0 * 4);
      EXPECT_NEAR(pts[at0].x, b[0].x, 1e-12) << t0;
      EXPECT_NEAR(pts[at0].y, b[0].y, 1e-12) << t0;
      // Points of span -2 come from the phantom point and P0 alone, on the
      // line through them.
      for (size_t i = 0; i < pts.size() && -t0 - i / 4.0 > 1.0; ++i) {
        const double cross =
            (pts[i].x - b[0].x) * (phantom.y - b[0].y) - (pts[i].y - b[0].y) * (phantom.x - b[0].x);
        EXPECT_NEAR(cross, 0.0, 1e-9) << t0 << " point " << i;
      }
    }
  }
}

// The service may hand out again an array whose taker let it go. Whatever
// the taker did with it, the next answer shows what a new array would: its
// own points, count, capacity and cursor; an array still held keeps its
// points.
TEST_F(GCurveTest, AnArrayTakenBeforeDoesNotShowInTheNextAnswer) {
  const GCIR2D first{{1, 2}, 3}, second{{-5, 7}, 0.25};
  const GPOINT2D far{1e9, -1e9};
  struct Case {
    const char* what;
    bool keep;  // the taker still holds the first array
    void (*use)(IArray* a, const GPOINT2D& far);
  } cases[] = {
      {"let go untouched", false, [](IArray*, const GPOINT2D&) {}},
      {"held", true, [](IArray*, const GPOINT2D&) {}},
      {"points overwritten", false,
       [](IArray* a, const GPOINT2D& far) { static_cast<GPOINT2D*>(a->ArData())[64] = far; }},
      {"a point appended", false, [](IArray* a, const GPOINT2D& far) { a->ArAppend(&far, 1); }},
      {"a point removed", false, [](IArray* a, const GPOINT2D&) { a->ArGrow(-1); }},
      {"room reserved", false, [](IArray* a, const GPOINT2D&) { a->ArReserve(1000); }},
      {"cursor moved", false, [](IArray* a, const GPOINT2D&) { a->ArSetPos(16); }},
      {"a read that failed, cursor at the start", false,
       [](IArray* a, const GPOINT2D&) {
         double d;
         a->ArGrow(-65);
         a->ArGetDouble(&d);
         a->ArGrow(65);
       }},
      {"cursor at the end", false, [](IArray* a, const GPOINT2D&) { a->ArPosToEnd(); }},
      {"held, then let go", true, [](IArray*, const GPOINT2D&) {}},
  };
  // What a service that answered nothing before answers.
  MRef<IGCurve> fresh(MakeGCurve());
  pgp[hGCurve] = c.get();
  MSGS_GCCircle2 r1{&first, 0}, r2{&second, 0};
  const auto want1 = Take<GPOINT2D>(fresh->Msg(MSG_GCCircle2, MpPtr(&r1)));
  const auto want2 = Take<GPOINT2D>(fresh->Msg(MSG_GCCircle2, MpPtr(&r2)));
  ASSERT_EQ(want2.size(), 65u);
  auto same = [](const std::vector<GPOINT2D>& a, const GPOINT2D* b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
  };
  for (const Case& k : cases) {
    MRef<IArray> a(static_cast<IArray*>(c->Msg(MSG_GCCircle2, MpPtr(&r1))));
    ASSERT_TRUE(a);
    k.use(a.get(), far);
    IArray* held = k.keep ? a.get() : nullptr;
    if (held) held->AddRef();
    a.reset();
    MRef<IArray> b(static_cast<IArray*>(c->Msg(MSG_GCCircle2, MpPtr(&r2))));
    ASSERT_TRUE(b) << k.what;
    EXPECT_EQ(b->ArCount(), 65u) << k.what;
    EXPECT_EQ(b->ArCapacity(), 65u) << k.what;
    EXPECT_EQ(b->ArGetPos(), 0u) << k.what;
    EXPECT_FALSE(b->ArGetFailed()) << k.what;
    EXPECT_TRUE(same(want2, static_cast<const GPOINT2D*>(b->ArData()))) << k.what;
    if (held) {
      EXPECT_NE(held, b.get()) << k.what;
      EXPECT_TRUE(same(want1, static_cast<const GPOINT2D*>(held->ArData()))) << k.what;
      held->Release();
    }
  }
}

// A ring walked before is placed again from what was kept: every answer in a
// run where radii, starts, sweeps and counts repeat and differ by a bit is
// the same, bit for bit, as a service that walks each one afresh answers.
TEST_F(GCurveTest, RepeatedRadiiGiveTheFreshAnswer) {
  const double r = 3.0, rUp = std::nextafter(3.0, 4.0);
  struct Req {
    MSGID id;
    GCIR2D cir;
    GARC2D arc;
    int32_t segs;
  };
  auto circle = [](double x, double y, double rad, int32_t segs = 0) {
    return Req{MSG_GCCircle2, {{x, y}, rad}, {}, segs};
  };
  auto arc = [](double x, double y, double rad, double start, double sweep) {
    return Req{MSG_GCArc2, {}, {{{x, y}, rad}, start, sweep}, 0};
  };
  std::vector<Req> run = {circle(0, 0, r),       arc(4, 4, r, 0.5, 2),       circle(10, -3, r),
                          arc(-7, 2, r, 0.5, 2), circle(1, 1, rUp),          circle(1, 1, r, 40),
                          arc(0, 0, r, 0.75, 2), arc(0, 0, r, 0.5, -2),      circle(5, 5, -r),
                          circle(5, 5, -0.0),    circle(5, 5, 0.0),          arc(3, 3, rUp, 0.5, 2),
                          circle(2e6, -2e6, r),  arc(1e-3, 0, 1e-9, 0, 6.2), circle(-1, -1, 1e300)};
  // More kept rings than the service keeps, so that the oldest make room.
  for (int32_t i = 0; i < 12; ++i) run.push_back(circle(i, -i, 0.5 + i));
  const size_t firstPass = run.size();
  for (size_t i = 0; i < firstPass; ++i) run.push_back(run[i]);
  for (size_t i = 0; i < run.size(); ++i) {
    const Req& q = run[i];
    const void* shape = q.id == MSG_GCCircle2 ? static_cast<const void*>(&q.cir) : &q.arc;
    MSGS_GCCircle2 req{shape, q.segs};
    // The fresh service answers each request once, having answered nothing else.
    MRef<IGCurve> once(MakeGCurve());
    const auto want = Take<GPOINT2D>(once->Msg(q.id, MpPtr(&req)));
    const auto got = Take<GPOINT2D>(c->Msg(q.id, MpPtr(&req)));
    ASSERT_EQ(got.size(), want.size()) << i;
    ASSERT_FALSE(got.empty()) << i;
    EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(GPOINT2D)), 0) << "request " << i;
  }
}

TEST_F(GCurveTest, SpanRangesOutsideTheCurveStayWithinThePoints) {
  std::vector<GPOINT2D> pts{{0, 0}, {1, 2}, {3, 1}};
  MSGS_GCSpline2Spans r{2, 1, 4, 3, pts.data(), -20, 20};
  const auto closed = Take<GPOINT2D>(c->Msg(MSG_GCSpline2Spans, MpPtr(&r)));
  EXPECT_EQ(closed.size(), 161u);
  r.closed = 0;
  const auto open = Take<GPOINT2D>(c->Msg(MSG_GCSpline2Spans, MpPtr(&r)));
  EXPECT_EQ(open.size(), 161u);
  r.t1 = INFINITY;
  EXPECT_EQ(c->Msg(MSG_GCSpline2Spans, MpPtr(&r)), nullptr);
}

TEST_F(GCurveTest, BezierCurves) {
  auto ctrl = PointArray<GPOINT2D>({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
  MSGS_GCBezier2 r{0, 16, 0, 3, ctrl.get()};
  auto pts = Take<GPOINT2D>(c->Msg(MSG_GCBezier2, MpPtr(&r)));
  ASSERT_EQ(pts.size(), 49u);
  EXPECT_EQ(pts.front().x, 0);
  EXPECT_NEAR(pts.back().x, 4, 1e-12);
  EXPECT_NEAR(pts[24].y, 1.5, 1e-12);
  r.t1 = 0.2;
  EXPECT_EQ(Take<GPOINT2D>(c->Msg(MSG_GCBezier2, MpPtr(&r))).size(), 5u);
  auto three = PointArray<GPOINT2D>({{0, 0}, {1, 2}, {3, 2}});
  r.points = three.get();
  EXPECT_EQ(c->Msg(MSG_GCBezier2, MpPtr(&r)), nullptr);  // a cubic needs four points
  auto c3 = PointArray<GPOINT3D>({{0, 0, 0}, {1, 2, 3}, {3, 2, 1}, {4, 0, 4}});
  MSGS_GCBezier2 r3{0, 0, 0, 3, c3.get()};
  auto p3 = Take<GPOINT3D>(c->Msg(MSG_GCBezier3, MpPtr(&r3)));
  ASSERT_EQ(p3.size(), 49u);
  EXPECT_NEAR(p3.back().z, 4, 1e-12);
}

TEST_F(GCurveTest, SplineAndBezierPointsAgreeWithTheReference) {
  Rand rnd(404);
  PyReference ref;
  std::vector<std::pair<size_t, std::vector<double>>> rows;
  auto add = [&](const char* kind, double t, const std::vector<double>& flat, std::vector<double> got) {
    std::vector<double> in{t};
    in.insert(in.end(), flat.begin(), flat.end());
    rows.push_back({ref.Add(kind, in), std::move(got)});
  };
  for (int trial = 0; trial < 12; ++trial) {
    const int n = 3 + trial % 5;
    std::vector<GPOINT2D> p2(n);
    std::vector<GPOINT3D> p3(n);
    std::vector<double> f2, f3;
    for (int i = 0; i < n; ++i) {
      p2[i] = {rnd(-10, 10), rnd(-10, 10)};
      p3[i] = {rnd(-10, 10), rnd(-10, 10), rnd(-10, 10)};
      f2.insert(f2.end(), {p2[i].x, p2[i].y});
      f3.insert(f3.end(), {p3[i].x, p3[i].y, p3[i].z});
    }
    const int segs = 5 + trial;
    struct Kind {
      const char* name;
      int kind;
      bool closed;
    } kinds[] = {{"bspl2", 1, false}, {"bspl2c", 1, true}, {"crom2", 2, false}};
    for (const auto& k : kinds) {
      const auto pts = Spline<GPOINT2D>(MSG_GCSpline2, k.kind, k.closed, segs, p2);
      const double t1 = k.closed ? n : n - 1;
      const size_t iv = pts.size() - 1;
      for (size_t i = 0; i < pts.size(); ++i) add(k.name, t1 * i / iv, f2, {pts[i].x, pts[i].y});
    }
    const auto c3 = Spline<GPOINT3D>(MSG_GCSpline3, 2, true, segs, p3);
    for (size_t i = 0; i < c3.size(); ++i)
      add("crom3c", double(n) * i / (c3.size() - 1), f3, {c3[i].x, c3[i].y, c3[i].z});

    std::vector<GPOINT2D> four(p2.begin(), p2.begin() + 3);
    four.push_back({rnd(-10, 10), rnd(-10, 10)});
    auto ctrl = PointArray<GPOINT2D>(four);
    MSGS_GCBezier2 r{0, segs, 0, 3, ctrl.get()};
    const auto bz = Take<GPOINT2D>(c->Msg(MSG_GCBezier2, MpPtr(&r)));
    std::vector<double> fb;
    for (const auto& q : four) fb.insert(fb.end(), {q.x, q.y});
    for (size_t i = 0; i < bz.size(); ++i) add("bez2", double(i) / (bz.size() - 1), fb, {bz[i].x, bz[i].y});
    std::vector<GPOINT3D> four3(p3.begin(), p3.begin() + 3);
    four3.push_back({rnd(-10, 10), rnd(-10, 10), rnd(-10, 10)});
    auto ctrl3 = PointArray<GPOINT3D>(four3);
    MSGS_GCBezier2 r3{0, segs, 0.5, 2.5, ctrl3.get()};
    const auto bz3 = Take<GPOINT3D>(c->Msg(MSG_GCBezier3, MpPtr(&r3)));
    std::vector<double> fb3;
    for (const auto& q : four3) fb3.insert(fb3.end(), {q.x, q.y, q.z});
    for (size_t i = 0; i < bz3.size(); ++i)
      add("bez3", (0.5 + 2.0 * i / (bz3.size() - 1)) / 3, fb3, {bz3[i].x, bz3[i].y, bz3[i].z});
  }
  ASSERT_TRUE(ref.Run());
  for (const auto& [idx, got] : rows)
    EXPECT_TRUE(SameValues(got, ref.Answer(idx), 1e-9, 10)) << ref.Case(idx);
}

}  // namespace

}  // namespace g_curve_test
