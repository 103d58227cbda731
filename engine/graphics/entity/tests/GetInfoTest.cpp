// The geometric queries, one table of cases per kind of geometry, the link
// points of the entity base and the nearest-point accumulator.
#include <cmath>
#include <sstream>

#include "PythonPeer.h"
#include "graphics/entity/tests/EntityTestImpl.h"
#include "tarne/GeoProc.h"

namespace get_info_test {

using namespace enttest;

namespace {

// The tolerance is absolute and applies to lengths and parameters alike; the arc's expected
// 1.0000000002 therefore also accepts a plain 1.
constexpr double kEps = 1e-7;

// A query's input: a double or a point.
struct Q {
  int32_t code;
  GPOINT3D in;     // a double input travels in x
  bool pointIn;    // the input is the point, else the double in.x
  // This is 1 when the query is answered and 0 when it is refused.
  int32_t answer;  // what the function answers
  GPOINT3D want;   // the point written; a double answer in x
  bool doubleOut;  // the answer is one double
};

// The callable receives code, input and output in that order, which lets one loop serve every kind
// of geometry. A wrong answer code ends this table at that row, since ASSERT returns from the
// helper, but the calling test goes on with its next table.
template <class F>
void RunCases(const char* what, F f, const std::vector<Q>& cases) {
  for (const Q& q : cases) {
    SCOPED_TRACE(std::string(what) + " code " + std::to_string(q.code));
    // The output is always a whole point, so either kind of answer fits. The -99 marks what was
    // not written: a refused query must leave it in x, and a double answer fills x alone, which is
    // why y and z are not compared then.
    GPOINT3D out{-99, -99, -99};
    const void* in = q.pointIn ? static_cast<const void*>(&q.in) : static_cast<const void*>(&q.in.x);
    ASSERT_EQ(f(q.code, in, &out), q.answer);
    if (!q.answer) {
      EXPECT_EQ(out.x, -99);  // nothing written
      continue;
    }
    EXPECT_NEAR(out.x, q.want.x, kEps);
    if (!q.doubleOut) {
      EXPECT_NEAR(out.y, q.want.y, kEps);
      EXPECT_NEAR(out.z, q.want.z, kEps);
    }
  }
}

// Shorthand for the rows: P takes a point and gives a point, T takes a double and gives a point, D
// takes a point and gives a double, and N expects a refusal of a point input. A refused double
// input has to be spelled out as a Q.
Q P(int32_t code, GPOINT3D in, GPOINT3D want) { return Q{code, in, true, 1, want, false}; }
Q T(int32_t code, double t, GPOINT3D want) { return Q{code, {t, 0, 0}, false, 1, want, false}; }
Q D(int32_t code, GPOINT3D in, double want) { return Q{code, in, true, 1, {want, 0, 0}, true}; }
Q N(int32_t code, GPOINT3D in = {}) { return Q{code, in, true, 0, {}, false}; }

TEST(GetInfoTest, Line2) {
  // With length 1, a fraction of the line and a distance along it are the same number. Code 0 runs
  // past the end, so 2 gives (2, 0), and code 1 projects the point first, so (0.25, 5) gives 0.25.
  GLINE2D l{{0, 0}, {1, 0}};
  RunCases(
      "line", [&](int32_t c, const void* i, void* o) { return GetInfoGLine2(&l, c, i, o); },
      {T(0, 2, {2, 0, 0}), D(1, {0.25, 5, 0}, 0.25), P(3, {}, {0, 1, 0}), P(2, {}, {1, 0, 0}),
       P(12, {}, {0, 0, 0}), P(13, {}, {0.5, 0, 0}), P(14, {0.4, 1, 0}, {0, 0, 0}),
       P(14, {0.6, 1, 0}, {1, 0, 0}), D(16, {}, 1), P(17, {3, 4, 0}, {3, 0, 0}), T(20, 0.25, {0.25, 0, 0}),
       T(21, 0.25, {0.75, 0, 0}), D(25, {}, 1), T(31, 0.5, {0.5, 0, 0}), N(18), N(19)});
}

TEST(GetInfoTest, NodeList2) {
  MRef<IArray> a(MakeArray(sizeof(GPOINT2D), 16, 8));
  // The segments are 1 and 3 long, 4 in all. Code 0 goes by length: 0.5 is 2 units, one along the
  // first segment and one up the second, giving (1, 1). Code 26 goes by segment: 1.5 is halfway
  // along the second, giving (1, 1.5), and code 27 is its inverse. Unlike the single line, the
  // list refuses parameters beyond its end, and code 1 refuses (5, -5), whose foot lies on neither
  // segment.
  const GPOINT2D pts[] = {{0, 0}, {1, 0}, {1, 3}};
  MSGS_ArAppend app{pts, 3};
  a->Msg(MSG_ArAppend, MpPtr(&app));
  RunCases("nlist", [&](int32_t c, const void* i, void* o) { return GetInfoNList2(a.get(), false, c, i, o); },
           {T(0, 1, {1, 3, 0}), T(0, 0.5, {1, 1, 0}), Q{0, {1.5, 0, 0}, false, 0, {}, false},
            D(1, {0.5, -1, 0}, 0.125), N(1, {5, -5, 0}), D(27, {1.5, 1.5, 0}, 1.5), D(16, {}, 4),
            D(25, {}, 2), T(26, 1, {1, 0, 0}), T(26, 1.5, {1, 1.5, 0}),
            Q{26, {2.5, 0, 0}, false, 0, {}, false}, P(12, {}, {0, 0, 0}), P(14, {0.1, 0, 0}, {0, 0, 0}),
            P(14, {1, 2.9, 0}, {1, 3, 0}), P(2, {0.5, 0.1, 0}, {1, 0, 0}), P(17, {2, 1, 0}, {1, 1, 0})});
}

TEST(GetInfoTest, NodeList3NearEnd) {
  MRef<IArray> a(MakeArray(sizeof(GPOINT3D), 16, 8));
  // Only the first and last nodes count as ends for code 14; the refused codes 29 and 30 are given
  // a point on the first segment.
  const GPOINT3D pts[] = {{0, 0, 0}, {2, 0, 1}, {2, 2, 2}};
  MSGS_ArAppend app{pts, 3};
  a->Msg(MSG_ArAppend, MpPtr(&app));
  RunCases(
      "nlist3", [&](int32_t c, const void* i, void* o) { return GetInfoNList3(a.get(), false, c, i, o); },
      {P(14, {0.1, 0, 0}, {0, 0, 0}), P(14, {2, 1.9, 2}, {2, 2, 2}), N(29, {1, 0, 0}), N(30, {1, 0, 0})});
}

TEST(GetInfoTest, CircleAndArc) {
  // The parameter is a fraction of a turn from the point at angle 0, (3, 1), so 0.25 gives (1, 3).
  // That start is the circle's only end, hence code 14 answers it even for (-5, -5).
  GCIR2D c{{1, 1}, 2};
  RunCases("circle", [&](int32_t k, const void* i, void* o) { return GetInfoGCir2(&c, k, i, o); },
           {P(12, {}, {3, 1, 0}), P(14, {-5, -5, 0}, {3, 1, 0}), P(15, {}, {1, 1, 0}), T(0, 0.25, {1, 3, 0}),
            D(1, {1, 5, 0}, 0.25), P(17, {1, -9, 0}, {1, -1, 0}), P(13, {}, {-1, 1, 0})});
  // A quarter of the unit circle, with ends (1, 0) and (0, 1). Code 2, which the line and the node
  // list answer, is refused here.
  GARC2D a{{{0, 0}, 1}, 0, M_PI / 2};
  RunCases("arc", [&](int32_t k, const void* i, void* o) { return GetInfoGArc2(&a, k, i, o); },
           {N(2, {1, 0, 0}), P(12, {}, {1, 0, 0}), P(14, {0.1, 0.9, 0}, {0, 1, 0}),
            P(14, {0.9, 0.1, 0}, {1, 0, 0}), D(1, {0, 1, 0}, 1.0000000002), P(15, {}, {0, 0, 0})});
}

// Code 14 on ellipses writes a point: the start of a whole ellipse, the
// nearer end of an elliptical arc.
TEST(GetInfoTest, EllipsesAnswerTheNearEnd) {
  GELIP2D e{{0, 0}, 2, 0.5, 0};
  RunCases("ellipse", [&](int32_t k, const void* i, void* o) { return GetInfoGElip2(&e, k, i, o); },
           {P(14, {-3, 0, 0}, {2, 0, 0}), P(12, {}, {2, 0, 0}), P(15, {}, {0, 0, 0})});
  GPOINT3D p{0, 0.9, 0};
  // The -1 lies outside the accepted range from 0 up to but not including 1, so a parameter that
  // was never written fails the check.
  double t = -1;
  ASSERT_EQ(GetInfoGElip2(&e, 1, &p, &t), 1);
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1);
  GELA2D a{{{0, 0}, 2, 0.5, 0}, 0, M_PI};
  RunCases("elliptical arc", [&](int32_t k, const void* i, void* o) { return GetInfoGElA2(&a, k, i, o); },
           {P(14, {1.5, 0.2, 0}, {2, 0, 0}), P(14, {-1.5, 0.2, 0}, {-2, 0, 0}), P(12, {}, {2, 0, 0})});
}

// The point of an ellipse nearest to a point, for the whole ellipse and its
// arcs, against numpy: a dense ring of the ellipse's points, the best one
// refined by Newton's steps on the distance's slope.
TEST(GetInfoTest, NearestPointsOfEllipsesAreNumpys) {
  struct Case {
    GELIP2D e;
    GPOINT2D p;
  } cases[] = {
      {{{0, 0}, 2, 0.5, 0}, {3, 1}},             // outside
      {{{0, 0}, 2, 0.5, 0}, {0.5, 0.2}},         // inside, off the axes
      {{{1, -2}, 3, 0.25, 0.7}, {4, 3}},         // turned and moved
      {{{1, -2}, 3, 0.25, 0.7}, {1.3, -1.9}},    // inside a flat one, near its centre
      {{{0, 0}, 5, 0.05, -1.2}, {0.4, 0.6}},     // very flat
      {{{0, 0}, 2, 1, 0}, {0.3, -0.4}},          // a circle
      {{{-3, 4}, 1.5, 0.8, 2.5}, {-3, 4.0001}},  // next to the centre
      {{{0, 0}, 2, 0.5, 0.3}, {1.8, 0.6}},       // close to the curve
      {{{0, 0}, 2, 0.5, 0}, {-2.5, -0.7}},       // third quadrant
      {{{10, 10}, 4, 0.6, 3.9}, {100, -50}},     // far away
  };
  std::ostringstream in;
  // Seventeen significant digits carry a double through text and back unchanged, which the
  // script's 1e-9 limit relies on.
  in.precision(17);
  for (const Case& c : cases) {
    GPOINT3D q{c.p.x, c.p.y, 0}, whole{}, arc{};
    ASSERT_EQ(GetInfoGElip2(&c.e, EGI_NEAR_PT, &q, &whole), 1);
    // The arc's answer is judged against the same point as the whole ellipse's, so its limits must
    // not affect EGI_NEAR_PT. The third-quadrant row shows this, as its nearest point lies off the
    // arc.
    const GELA2D a{c.e, 1.0, 2.0};
    ASSERT_EQ(GetInfoGElA2(&a, EGI_NEAR_PT, &q, &arc), 1);
    in << c.e.centre.x << ' ' << c.e.centre.y << ' ' << c.e.major << ' ' << c.e.ratio << ' ' << c.e.rotation
       << ' ' << c.p.x << ' ' << c.p.y << ' ' << whole.x << ' ' << whole.y << ' ' << arc.x << ' ' << arc.y
       << '\n';
  }
  // The script turns the point into the ellipse's own axes and turns the result back. The ring
  // search comes first because Newton's steps stop at any zero slope, which may be a farther or
  // even the farthest point; g and h are half the first and second derivatives of the squared
  // distance.
  const char* script = R"(
import sys
import numpy as np
bad = 0
for line in sys.stdin:
    cx, cy, a, r, rot, px, py, wx, wy, ax, ay = map(float, line.split())
    b = abs(a * r)
    c, s = np.cos(rot), np.sin(rot)
    x = (px - cx) * c + (py - cy) * s
    y = -(px - cx) * s + (py - cy) * c
    u = np.linspace(0, 2 * np.pi, 400001)
    d = (a * np.cos(u) - x) ** 2 + (b * np.sin(u) - y) ** 2
    t = u[np.argmin(d)]
    for _ in range(50):
        g = (b * b - a * a) * np.sin(t) * np.cos(t) + x * a * np.sin(t) - y * b * np.cos(t)
        h = (b * b - a * a) * np.cos(2 * t) + x * a * np.cos(t) + y * b * np.sin(t)
        if h == 0:
            break
        t -= g / h
    fx, fy = a * np.cos(t), b * np.sin(t)
    nx, ny = cx + fx * c - fy * s, cy + fx * s + fy * c
    err = max(abs(nx - wx), abs(ny - wy), abs(nx - ax), abs(ny - ay))
    if err > 1e-9:
        bad += 1
        print('MISMATCH', line.strip(), nx, ny, err)
print('bad', bad)
)";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, in.str(), &out, &err, "nearest points are judged by numpy")) << err;
  EXPECT_NE(out.find("bad 0"), std::string::npos) << out;
}

class LinkPointTest : public EntityTest {};

TEST_F(LinkPointTest, NearestLinkPoint) {
  TestEnt* e = Make(nullptr, 31);
  // The link is filled beforehand so that a refused query can be seen to leave it alone.
  LINKID link{1, 2, {3, 4, 5}, {6, 7, 8}};
  const GPOINT3D near{9, 9, 0};
  EXPECT_FALSE(e->Ent()->EntGetInfo(EGI_NEAR_LINK, const_cast<GPOINT3D*>(&near), &link));
  EXPECT_EQ(link.objId, 1u);  // unchanged
  // The point (9, 9) is nearest to (10, 10), so the link receives this entity's id 31, the index 1
  // in arg.x and the point itself. Indices start at 0, so 2 is the last one answered and 3 is
  // refused.
  e->links = {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}};
  ASSERT_TRUE(e->Ent()->EntGetInfo(EGI_NEAR_LINK, const_cast<GPOINT3D*>(&near), &link));
  EXPECT_EQ(link.objId, 31u);
  EXPECT_EQ(link.code, 18u);
  EXPECT_EQ(link.arg.x, 1);
  EXPECT_EQ(link.pt.x, 10);
  double n = 2;
  GPOINT3D out{};
  ASSERT_TRUE(e->Ent()->EntGetInfo(EGI_LINK_PT, &n, &out));
  EXPECT_EQ(out.x, 20);
  n = 3;
  EXPECT_FALSE(e->Ent()->EntGetInfo(EGI_LINK_PT, &n, &out));
}

class PixelProc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPPixelSize) {
      *MPARMPTR(double*) = 0.5;
      return RtnBool(true);
    }
    return nullptr;
  }
  void Release() override {}
};

// The accumulator is state kept between calls and shared by all its functions, so the order of
// these lines matters. NearestTest3 returns the best candidate so far, not the one just passed:
// after 10 and then 3, offering 10 again still gives 3.
TEST(GetInfoTest, NearestAccumulator) {
  ResetNearestTest3();
  EXPECT_FALSE(DoesNearestPick(nullptr));
  const GPOINT3D ref{0, 0, 0};
  const GPOINT3D far{10, 0, 0}, near{3, 0, 0};
  EXPECT_EQ(NearestTest3(&ref, &far)->x, 10);
  EXPECT_EQ(NearestTest3(&ref, &near)->x, 3);
  EXPECT_EQ(NearestTest3(&ref, &far)->x, 3);
  PixelProc proc;
  EXPECT_TRUE(DoesNearestPick(reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&proc))));  // 3 <= 0.5 * 8
  EXPECT_FALSE(DoesNearestPick(nullptr));                                                    // 3 > 0.08
  // Opening a group starts afresh; inside it resets keep the best.
  StartGroupNearestTest3();
  EXPECT_EQ(NearestTest3(&ref, &far)->x, 10);
  EXPECT_EQ(NearestTest3(&ref, &near)->x, 3);
  // Neither the reset nor a second start drops the best point while a group is open, so the far
  // candidate still loses to 3.
  ResetNearestTest3();
  StartGroupNearestTest3();
  EXPECT_EQ(NearestTest3(&ref, &far)->x, 3);
  EndGroupNearestTest3();
  ResetNearestTest3();
  const GPOINT2D r2{0, 0}, c2{1, 1};
  EXPECT_EQ(NearestTest2(&r2, &c2)->y, 1);
}

}  // namespace

}  // namespace get_info_test
