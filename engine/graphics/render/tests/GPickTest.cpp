// The pick processor and the line clipper: tables of cases judged by
// pick_oracle.py, then the behaviours around the tests (hit object, pick
// modes, curves, text, boxes).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "GeoProcFakes.h"
#include "PythonPeer.h"
#include "graphics/render/GPickImpl.h"
#include "tarnc/GCurve.h"
#include "tarne/GFont.h"

namespace g_pick_test {

namespace {

using gptest::CFakeParent;

// The fake parent maps world (x, y) to device (x, -y): device points are
// sent as world (x, -y).
GPOINT3D W3(int64_t x, int64_t y) { return {double(x), -double(y), 0.0}; }
GPOINT2D W2(int64_t x, int64_t y) { return {double(x), -double(y)}; }

// Either pair of opposite corners will do, because the processor orders them itself. The corners
// are only locals passed by pointer, and the MRef returned owns the new processor, while the
// parent stays the caller's and must outlive it.
MRef<IGeoProc> WindowPick(CFakeParent* parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const GPOINT3D a = W3(x0, y0), b = W3(x1, y1);
  return MRef<IGeoProc>(MakeGPick(parent, &a, &b));
}

// Runs the script with all cases as its standard input and returns its non-empty output lines.
// Callers match answer k to case k by position, so the script has to answer each input line with
// one line, in the same order.
std::vector<std::string> RunOracle(const std::string& input) {
  std::string out, err;
  std::ifstream f(std::string(VELMORA_SOURCE_DIR) + "/engine/graphics/render/tests/pick_oracle.py");
  std::stringstream src;
  src << f.rdbuf();
  std::vector<std::string> lines;
  if (!vtest::RunPython(src.str(), input, &out, &err, "picking and clipping are judged by pick_oracle.py")) {
    ADD_FAILURE() << err;
    // ADD_FAILURE doesn't end the test. The empty list does, since callers assert that there are
    // as many answers as cases before they index into it.
    return lines;
  }
  std::istringstream in(out);
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) lines.push_back(l);
  return lines;
}

// The aperture is left, top, right, bottom in device pixels, edges included. Left may equal right
// and top may equal bottom, which leaves an aperture one pixel wide or high.
struct DevCase {
  int32_t ap[4];
  std::vector<POINT> pts;
};

// Apertures near the origin, points around them, some far enough out that
// the interpolation needs more than 64 bits.
std::vector<DevCase> RandomDevCases(uint32_t seed, int count, int minPts, int maxPts) {
  // A fixed seed repeats the same table on each run with a given standard library. The engine's
  // output is laid down by the standard, but that of the distributions is not, so another library
  // may build other cases.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> corner(-20, 20), size(0, 60), near(-120, 180), npts(minPts, maxPts);
  std::uniform_int_distribution<int32_t> far(-2000000000, 2000000000), pick(0, 9);
  std::vector<DevCase> cases;
  for (int k = 0; k < count; ++k) {
    DevCase c;
    c.ap[0] = corner(rng);
    c.ap[1] = corner(rng);
    c.ap[2] = c.ap[0] + size(rng);
    c.ap[3] = c.ap[1] + size(rng);
    const int n = npts(rng);
    for (int p = 0; p < n; ++p) {
      // One point in ten is far in both coordinates. Two such points can differ by up to
      // 4000000000 in x, which no longer fits in 32 bits even though each coordinate does.
      const bool isFar = pick(rng) == 0;
      c.pts.push_back({isFar ? far(rng) : near(rng), isFar ? far(rng) : near(rng)});
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(GPick, SegmentTestsAgreeWithTheOracle) {
  CFakeParent parent;
  auto cases = RandomDevCases(11, 3000, 2, 2);
  // Edge cases: touching a corner, lying along an edge, a point-long segment.
  cases.push_back({{0, 0, 10, 10}, {{-5, -5}, {0, 0}}});
  cases.push_back({{0, 0, 10, 10}, {{-5, 0}, {20, 0}}});
  cases.push_back({{0, 0, 10, 10}, {{11, 5}, {11, 5}}});
  cases.push_back({{0, 0, 10, 10}, {{5, 5}, {5, 5}}});
  // Both ends lie outside, yet the line x + y = 11 crosses the square, at (5, 6) for one. A test
  // that looked at the end points alone would miss it.
  cases.push_back({{0, 0, 10, 10}, {{-1, 12}, {12, -1}}});
  std::ostringstream in;
  for (const auto& c : cases)
    in << "seg " << c.ap[0] << " " << c.ap[1] << " " << c.ap[2] << " " << c.ap[3] << " " << c.pts[0].x << " "
       << c.pts[0].y << " " << c.pts[1].x << " " << c.pts[1].y << "\n";
  const auto want = RunOracle(in.str());
  ASSERT_EQ(want.size(), cases.size());
  int hits = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const auto& c = cases[k];
    // Each case gets its own processor, so the hit flag starts clear and an earlier hit can't pass
    // for this case's answer.
    auto pick = WindowPick(&parent, c.ap[0], c.ap[1], c.ap[2], c.ap[3]);
    GLINE2D l{W2(c.pts[0].x, c.pts[0].y), W2(c.pts[1].x, c.pts[1].y)};
    pick->Msg(MSG_GPLine2, MpPtr(&l));
    const bool hit = AsBool(pick->Msg(MSG_GPIsHit, 0));
    hits += hit;
    EXPECT_EQ(std::string(hit ? "seg 1" : "seg 0"), want[k])
        << "aperture " << c.ap[0] << "," << c.ap[1] << "," << c.ap[2] << "," << c.ap[3] << " segment "
        << c.pts[0].x << "," << c.pts[0].y << " " << c.pts[1].x << "," << c.pts[1].y;
  }
  // The table holds both answers in numbers.
  EXPECT_GT(hits, 300);
  // The two bounds keep the table worth running: if nearly all of the 3005 segments hit, or nearly
  // all missed, a test that gave one fixed answer would agree with the oracle almost everywhere.
  EXPECT_LT(hits, 2700);
}

TEST(GPick, FilledTestsAgreeWithTheOracle) {
  CFakeParent parent;
  auto cases = RandomDevCases(12, 2000, 3, 9);
  // The polygon test expects the first corner repeated at the end, so the 3 to 9 random corners
  // become 4 to 10 points. That also keeps the random cases clear of the rule for fewer than four
  // points.
  for (auto& c : cases) c.pts.push_back(c.pts.front());  // closed
  // Three corners without the repeat: the flag stays as it is.
  cases.push_back({{0, 0, 10, 10}, {{-50, -50}, {50, -50}, {0, 50}}});
  // A triangle given as four points, the centre at its centroid.
  cases.push_back({{0, 0, 10, 10}, {{-25, 20}, {35, 20}, {5, -40}, {-25, 20}}});
  // The centre on a vertical edge and on a vertex.
  cases.push_back({{0, 0, 10, 10}, {{5, -20}, {5, 20}, {30, 20}, {30, -20}, {5, -20}}});
  // The aperture from (0, 0) to (10, 10) has its centre at (5, 5), which is exactly this
  // triangle's first corner.
  cases.push_back({{0, 0, 10, 10}, {{5, 5}, {30, 20}, {30, -20}, {5, 5}}});
  std::ostringstream in;
  for (const auto& c : cases) {
    in << "fill " << c.ap[0] << " " << c.ap[1] << " " << c.ap[2] << " " << c.ap[3] << " " << c.pts.size();
    for (const auto& p : c.pts) in << " " << p.x << " " << p.y;
    in << "\n";
  }
  const auto want = RunOracle(in.str());
  ASSERT_EQ(want.size(), cases.size());
  int hits = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const auto& c = cases[k];
    auto pick = WindowPick(&parent, c.ap[0], c.ap[1], c.ap[2], c.ap[3]);
    std::vector<GPOINT2D> pts;
    for (const auto& p : c.pts) pts.push_back(W2(p.x, p.y));
    // The message carries only a count and a pointer, so the vector of points has to stay alive
    // and unchanged until Msg returns.
    MSGS_GPPoints2 r{static_cast<uint32_t>(pts.size()), 0, pts.data()};
    pick->Msg(MSG_GPFillPgon2, MpPtr(&r));
    const bool hit = AsBool(pick->Msg(MSG_GPIsHit, 0));
    hits += hit;
    // With fewer than four points the processor must leave the flag alone. The flag is clear in a
    // new processor, so "keep" shows up here as no hit, and a hit means that the flag was touched.
    const std::string got =
        c.pts.size() < 4 ? (hit ? "fill changed" : "fill keep") : (hit ? "fill 1" : "fill 0");
    EXPECT_EQ(got, want[k]) << "case " << k;
  }
  EXPECT_GT(hits, 100);
}

TEST(GLClip3, ClippingAgreesWithTheOracle) {
  std::mt19937 rng(5);
  // Each box is at least 0.5 thick on every axis and lies within -10 to 10, while the end points
  // range over -25 to 25. Segments therefore start inside, end inside, cross right through or miss
  // altogether.
  std::uniform_real_distribution<double> lo(-10, 0), ext(0.5, 10), pt(-25, 25);
  struct Case {
    GEXT3 box;
    GLINE3D seg;
  };
  std::vector<Case> cases;
  for (int k = 0; k < 3000; ++k) {
    Case c{};
    c.box.low = {lo(rng), lo(rng), lo(rng)};
    c.box.high = {c.box.low.x + ext(rng), c.box.low.y + ext(rng), c.box.low.z + ext(rng)};
    c.box.valid = 1;
    c.seg = {{pt(rng), pt(rng), pt(rng)}, {pt(rng), pt(rng), pt(rng)}};
    // Every fifth segment, 600 in all, starts with its y at the low bound and its z at the high
    // bound. Both are copied from the box rather than computed, so the start lies on those faces
    // exactly, with no rounding.
    if (k % 5 == 0) c.seg.start = {(c.box.low.x + c.box.high.x) / 2, c.box.low.y, c.box.high.z};  // on a face
    cases.push_back(c);
  }
  std::ostringstream in;
  // Seventeen significant digits bring a double back unchanged. With fewer, a start that lies
  // exactly on a face could reach the oracle slightly off it and be judged differently.
  in.precision(17);
  for (const auto& c : cases)
    in << "clip " << c.box.low.x << " " << c.box.low.y << " " << c.box.low.z << " " << c.box.high.x << " "
       << c.box.high.y << " " << c.box.high.z << " " << c.seg.start.x << " " << c.seg.start.y << " "
       << c.seg.start.z << " " << c.seg.end.x << " " << c.seg.end.y << " " << c.seg.end.z << "\n";
  const auto want = RunOracle(in.str());
  ASSERT_EQ(want.size(), cases.size());
  MRef<IGeoProc> clip(MakeGLClip3());
  int visible = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    // Clipping writes the shortened segment back through the pointer in its message, so each case
    // works on its own copy of the table entry.
    Case c = cases[k];
    std::istringstream w(want[k]);
    std::string tag;
    int expect;
    double v[6];
    w >> tag >> expect;
    for (double& x : v) w >> x;
    // The visibility test gets a separate copy, so that the byte comparison below can show it
    // leaves the segment alone, where clipping would rewrite it.
    GLINE3D copy = c.seg;
    MSGS_GLCSeg3 probe{&c.box, &copy};
    EXPECT_EQ(AsInt(clip->Msg(MSG_GPSegVisible3, MpPtr(&probe))), expect) << "case " << k;
    EXPECT_EQ(std::memcmp(&copy, &c.seg, sizeof copy), 0) << "the visibility test changed the segment";
    MSGS_GLCSeg3 r{&c.box, &c.seg};
    ASSERT_EQ(AsInt(clip->Msg(MSG_GLCClipSeg3, MpPtr(&r))), expect) << "case " << k;
    visible += expect;
    const double got[6] = {c.seg.start.x, c.seg.start.y, c.seg.start.z,
                           c.seg.end.x,   c.seg.end.y,   c.seg.end.z};
    // The coordinates are compared for segments that miss the box too, so the oracle has to print
    // six numbers in either case.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], v[i], 1e-9) << "case " << k << " coordinate " << i;
    if (expect) {
      // The clipped ends are also put to the clipper's own point test, so the two messages have to
      // agree on what counts as being on a face.
      MSGS_GLCPt3 a{&c.box, &c.seg.start}, b{&c.box, &c.seg.end};
      EXPECT_TRUE(AsBool(clip->Msg(MSG_GPPtInBox3, MpPtr(&a))) &&
                  AsBool(clip->Msg(MSG_GPPtInBox3, MpPtr(&b))))
          << "case " << k << ": a clipped segment lies in the box";
    }
  }
  EXPECT_GT(visible, 200);
}

// A crossing segment is not outside and is visible; one wholly above the
// box is outside and not visible; points on the faces are inside.
TEST(GLClip3, BoxTests) {
  MRef<IGeoProc> clip(MakeGLClip3());
  GEXT3 box{{0, 0, 0}, {10, 10, 10}, 1, {}};
  struct Case {
    GLINE3D seg;
    int outside, visible;
  };
  // The outside test asks whether both ends lie beyond the same face, so it can answer 0 for a
  // segment that misses. In the fourth case x runs from -5 to 6 and y from 6 to 17, so no face has
  // both ends beyond it. But y = x + 11 is already 11 where x reaches 0, above the limit of 10, so
  // the segment isn't visible either. The last case touches the box in one corner point, and that
  // counts as visible.
  const Case cases[] = {
      {{{-5, 5, 5}, {15, 5, 5}}, 0, 1},
      {{{-5, 5, 11}, {15, 5, 12}}, 1, 0},
      {{{-5, -5, 5}, {15, 15, 5}}, 0, 1},
      {{{-5, 6, 5}, {6, 17, 5}}, 0, 0},  // passes the corner outside: neither test sees it inside
      {{{10, 10, 10}, {20, 20, 20}}, 0, 1},
  };
  for (const auto& c : cases) {
    GLINE3D s = c.seg;
    MSGS_GLCSeg3 r{&box, &s};
    EXPECT_EQ(AsInt(clip->Msg(MSG_GPSegOutside3, MpPtr(&r))), c.outside);
    EXPECT_EQ(AsInt(clip->Msg(MSG_GPSegVisible3, MpPtr(&r))), c.visible);
  }
  const GPOINT3D in{10, 0, 5}, out{10, 0, 10.000001};
  // A point 0.000001 beyond the high z face is already outside, so any tolerance in the test must
  // be smaller than that. A null box gives the answer 0 instead of a crash.
  MSGS_GLCPt3 a{&box, &in}, b{&box, &out}, bad{nullptr, &in};
  EXPECT_EQ(AsInt(clip->Msg(MSG_GPPtInBox3, MpPtr(&a))), 1);
  EXPECT_EQ(AsInt(clip->Msg(MSG_GPPtInBox3, MpPtr(&b))), 0);
  EXPECT_EQ(AsInt(clip->Msg(MSG_GPPtInBox3, MpPtr(&bad))), 0);
  EXPECT_EQ(AsInt(clip->Msg(MSG_GPIsDraw, 0)), 0);
}

class GPickFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    // The slot is global and shared with other tests. Its value is saved before the curve service
    // is made, so that whatever the making leaves there can be undone.
    m_oldCurve = pgp[hGCurve];
    m_curve.reset(MakeGCurve());
  }
  void TearDown() override {
    // The service is released before the slot is restored, so the saved value is the last one
    // written and no pointer to the released service stays behind.
    m_curve.reset();
    pgp[hGCurve] = m_oldCurve;
  }
  MRef<IGeoProc> PointPick(int32_t x, int32_t y) {
    const GPOINT3D p = W3(x, y);
    return MRef<IGeoProc>(MakeGPick(&parent, &p));
  }
  static bool IsHit(IGeoProc* p) { return AsBool(p->Msg(MSG_GPIsHit, 0)); }

  // The processors hold on to this parent. They are locals of the test bodies, so they are gone
  // before the fixture destroys it.
  CFakeParent parent;
  MRef<IGCurve> m_curve;
  IMObject* m_oldCurve = nullptr;
};

TEST_F(GPickFixture, PointApertureIsNineByNine) {
  struct Case {
    GLINE2D seg;
    bool hit;
  };
  // The aperture reaches four pixels each way from (100, 100), so it covers 96 to 104 on both
  // axes. The second segment keeps x + y = 210, while the square's farthest corner has only 208,
  // so it passes by, although its bounding box comes close.
  const Case cases[] = {
      {{W2(90, 94), W2(118, 100)}, true},    // through (104, 97)
      {{W2(105, 105), W2(120, 90)}, false},  // through (105, 105), beside the square
      {{W2(96, 96), W2(96, 96)}, true},      // the corner pixel
      {{W2(95, 96), W2(95, 200)}, false},    // one column left of it
  };
  for (const auto& c : cases) {
    auto pick = PointPick(100, 100);
    pick->Msg(MSG_GPLine2, MpPtr(&c.seg));
    EXPECT_EQ(IsHit(pick.get()), c.hit) << c.seg.start.x << "," << c.seg.start.y;
  }
}

TEST_F(GPickFixture, WindowPickOrdersItsCorners) {
  auto pick = WindowPick(&parent, 200, 50, 10, 300);
  struct Case {
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {{10, 50, true},  {200, 300, true},  {9, 50, false},
                        {10, 49, false}, {201, 300, false}, {200, 301, false}};
  for (const auto& c : cases) {
    // One processor serves the whole table and a hit stays set until it is reset. Without this,
    // the hits of the first two cases would carry over into the misses after them.
    pick->Msg(MSG_GPResetHit, 0);
    GPOINT2D p = W2(c.x, c.y);
    pick->Msg(MSG_GPPoint2, MpPtr(&p));
    EXPECT_EQ(IsHit(pick.get()), c.hit) << c.x << "," << c.y;
  }
}

TEST_F(GPickFixture, PickModesDecideHowFilledShapesAreHit) {
  // A rectangle from (0, 0) to (400, 300) in device pixels.
  GPRECT2 rect{0, 0, 400, 300};
  struct Case {
    int32_t mode, x, y;
    MSGID msg;
    bool hit;
  };
  // Around (200, 150) the aperture covers 196 to 204 by 146 to 154 and touches no edge, so a hit
  // there means that the inside counts. Mode 1 counts it for each filled shape here, mode 2 for
  // none, and mode 3 for the polygon but not for the rectangle. At x = 397 the aperture reaches
  // 401, past the edge at 400, so mode 2 hits as well.
  const Case cases[] = {
      {1, 200, 150, MSG_GPFillRect2, true},  {2, 200, 150, MSG_GPFillRect2, false},
      {3, 200, 150, MSG_GPFillRect2, false}, {2, 397, 150, MSG_GPFillRect2, true},
      {1, 200, 150, MSG_GPRect2, false},     {1, 200, 150, MSG_GPFillRRect2, true},
      {1, 200, 150, MSG_GPFillPgon2, true},  {2, 200, 150, MSG_GPFillPgon2, false},
      {3, 200, 150, MSG_GPFillPgon2, true},
  };
  const GPOINT2D poly[5] = {W2(0, 0), W2(400, 0), W2(400, 300), W2(0, 300), W2(0, 0)};
  MSGS_GPPoints2 pr{5, 0, poly};
  GPRRECT2 rr{0, 0, 400, 300, 20};
  for (const auto& c : cases) {
    auto pick = PointPick(c.x, c.y);
    pick->Msg(MSG_GPSetPickMode, static_cast<MPPTR>(c.mode));
    EXPECT_EQ(AsInt(pick->Msg(MSG_GPGetPickMode, 0)), c.mode);
    // Each message reads its argument as its own structure without any check, so a new message in
    // the table needs its matching structure chosen here.
    const MPPTR arg = c.msg == MSG_GPFillPgon2    ? MpPtr(&pr)
                      : c.msg == MSG_GPFillRRect2 ? MpPtr(&rr)
                                                  : MpPtr(&rect);
    pick->Msg(c.msg, arg);
    EXPECT_EQ(IsHit(pick.get()), c.hit) << "mode " << c.mode << " message " << c.msg;
  }
}

// The first object hit stays the hit object; entities may claim the hit
// only while the flag is set; a reset clears flag and objects; a point in
// space raises the flag without naming an object.
TEST_F(GPickFixture, HitObjectIsTheFirstOneHit) {
  auto pick = PointPick(0, 0);
  // These addresses have no objects behind them. The processor may store and return them, but it
  // would fault if it followed one.
  auto* a = reinterpret_cast<IDbObject*>(0x1000);
  auto* b = reinterpret_cast<IDbObject*>(0x2000);
  pick->Msg(MSG_GPSetHitObjIfHit, MpPtr(b));
  EXPECT_EQ(pick->Msg(MSG_GPGetHitObj, 0), nullptr);
  pick->Msg(MSG_GPSetObj, MpPtr(a));
  GLINE2D miss{W2(50, 50), W2(60, 50)}, hit{W2(-10, 0), W2(10, 0)};
  pick->Msg(MSG_GPLine2, MpPtr(&miss));
  EXPECT_FALSE(IsHit(pick.get()));
  pick->Msg(MSG_GPLine2, MpPtr(&hit));
  EXPECT_TRUE(IsHit(pick.get()));
  EXPECT_EQ(pick->Msg(MSG_GPGetHitObj, 0), a);
  // A later hit by b doesn't displace a, but the explicit claim below does, because the flag is
  // set by then.
  pick->Msg(MSG_GPSetObj, MpPtr(b));
  pick->Msg(MSG_GPLine2, MpPtr(&hit));
  EXPECT_EQ(pick->Msg(MSG_GPGetHitObj, 0), a);
  pick->Msg(MSG_GPSetHitObjIfHit, MpPtr(b));
  EXPECT_EQ(pick->Msg(MSG_GPGetHitObj, 0), b);

  pick->Msg(MSG_GPResetHit, 0);
  EXPECT_FALSE(IsHit(pick.get()));
  EXPECT_EQ(pick->Msg(MSG_GPGetHitObj, 0), nullptr);
  EXPECT_EQ(pick->Msg(MSG_GPGetObj, 0), nullptr);

  // The reset cleared the current object too, so it is named again. That way the null hit object
  // below comes from the kind of message and not from a missing object.
  pick->Msg(MSG_GPSetObj, MpPtr(a));
  GPOINT3D p3 = W3(1, 1);
  pick->Msg(MSG_GPPoint3, MpPtr(&p3));
  EXPECT_TRUE(IsHit(pick.get()));
  EXPECT_EQ(pick->Msg(MSG_GPGetHitObj, 0), nullptr);
}

TEST_F(GPickFixture, CurvesAreTestedThroughTheCurveService) {
  // A disc of radius 50 around (100, 0); the aperture's centre three pixels
  // left of it, so only the disc's diameter reaches the aperture.
  GCIR2D disc{W2(100, 0), 50};
  GELIP2D ell{W2(100, 0), 50, 1, 0};
  struct Case {
    int32_t x, y, mode;
    MSGID msg;
    const void* shape;
    bool hit;
  };
  // At (100, 0) the aperture is in the middle of the curve, far from its outline, so only a filled
  // shape in mode 1 hits. At 47 it covers x from 43 to 51 and just takes in the leftmost point at
  // 50, where the disc is hit and the ellipse is not. At (100, -50) it lies on the outline, which
  // is enough in mode 2.
  const Case cases[] = {
      {100, 0, 1, MSG_GPFillCir2, &disc, true}, {100, 0, 2, MSG_GPFillCir2, &disc, false},
      {100, 0, 1, MSG_GPCir2, &disc, false},    {150, 0, 1, MSG_GPCir2, &disc, true},
      {47, 0, 1, MSG_GPFillCir2, &disc, true},  {47, 0, 1, MSG_GPFillElip2, &ell, false},
      {100, 0, 1, MSG_GPFillElip2, &ell, true}, {100, -50, 2, MSG_GPFillElip2, &ell, true},
  };
  for (const auto& c : cases) {
    auto pick = PointPick(c.x, c.y);
    pick->Msg(MSG_GPSetPickMode, static_cast<MPPTR>(c.mode));
    pick->Msg(c.msg, MpPtr(c.shape));
    EXPECT_EQ(IsHit(pick.get()), c.hit)
        << "at " << c.x << "," << c.y << " mode " << c.mode << " msg " << c.msg;
  }
}

// A font stand-in: the text is 10 units per character wide and its baseline
// runs from the origin to the right.
class CFakeFont final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GFontMeasure2 || idMsg == MSG_GFontMeasure3) {
      auto* m = MPARMPTR(const MSGS_GFontMeasure*);
      *m->width = 10.0 * std::char_traits<char16_t>::length(m->text);
    } else if (idMsg == MSG_GFontBaseLine2) {
      // The width comes from the caller, so the baseline ends in the right place only if the
      // processor has measured the text first and passed the result on: "abcd" gives 40.
      auto* q = MPARMPTR(MSGS_GFontBaseLine2*);
      q->out[0] = {q->rec->origin.x, q->rec->origin.y};
      q->out[1] = {q->rec->origin.x + q->width, q->rec->origin.y};
    } else if (idMsg == MSG_GFontBaseLine3) {
      auto* q = MPARMPTR(MSGS_GFontBaseLine3*);
      q->out[0] = q->rec->origin;
      q->out[1] = {q->rec->origin.x + q->width, q->rec->origin.y, q->rec->origin.z};
    }
    return nullptr;
  }
};

TEST_F(GPickFixture, TextBoxesAndImagesAreHitOnTheirLines) {
  CFakeFont font;
  GTEXT2D rec{};
  rec.origin = W3(0, 0);
  MSGS_GPText2 t2{&font, &rec, u"abcd", 0, {}};
  MSGS_GPText3 t3{&font, &rec, u"abcd"};
  GPOINT3D corner{10, -10, 10};
  MSGS_GPImageRect2 img{nullptr, W2(0, 0), W2(10, 5)};
  struct Case {
    int32_t x, y;
    MSGID msg;
    const void* arg;
    bool hit;
  };
  // The baseline runs from x = 0 to 40. An aperture at 35 covers 31 to 39 and hits, while one at
  // 45 starts at 41 and misses by a pixel. The box is hit on its edges only: at (14, 5) the
  // aperture begins at x = 10, right on an edge, but at (5, 5) it covers 1 to 9 and fits between
  // them.
  const Case cases[] = {
      {35, 3, MSG_GPText2, &t2, true},       {45, 0, MSG_GPText2, &t2, false},
      {20, 2, MSG_GPText3, &t3, true},       {20, 20, MSG_GPText3, &t3, false},
      {14, 5, MSG_GPBox3, &corner, true},    {5, 5, MSG_GPBox3, &corner, false},
      {10, 0, MSG_GPImageRect2, &img, true}, {5, 20, MSG_GPImageRect2, &img, false},
  };
  for (const auto& c : cases) {
    auto pick = PointPick(c.x, c.y);
    pick->Msg(c.msg, MpPtr(c.arg));
    EXPECT_EQ(IsHit(pick.get()), c.hit) << "at " << c.x << "," << c.y << " msg " << c.msg;
  }
}

TEST_F(GPickFixture, OutsideTestAndParentServices) {
  auto pick = PointPick(0, 0);
  struct Case {
    GEXT3 box;
    int outside;
  };
  // The aperture covers -4 to 4. The first box starts at x = 10 and can be culled. The third has
  // the same corners but isn't marked valid, so it must not be culled. In the last, world y from 5
  // to 9 becomes device -9 to -5, one pixel short of the aperture.
  const Case cases[] = {
      {{{10, -10, 0}, {20, 10, 0}, 1, {}}, 1},
      {{{-10, -10, 0}, {20, 10, 0}, 1, {}}, 0},
      {{{10, -10, 0}, {20, 10, 0}, 0, {}}, 0},  // not valid
      {{{-3, 5, 0}, {3, 9, 0}, 1, {}}, 1},      // above, in device pixels below
  };
  for (const auto& c : cases) EXPECT_EQ(AsInt(pick->Msg(MSG_GPIsOutside, MpPtr(&c.box))), c.outside);
  // The processor hands out the parent's own transformation stack and passes change notices on, so
  // both work with the same transformation.
  EXPECT_EQ(pick->Msg(MSG_GPGetTMStack, 0), parent.Tms());
  pick->Msg(MSG_GPTMChanged, 0);
  EXPECT_EQ(parent.tmChanged, 1);
  EXPECT_EQ(AsInt(pick->Msg(MSG_GPIsPick, 0)), 1);
  EXPECT_EQ(AsInt(pick->Msg(MSG_GPIsDraw, 0)), 0);
  pick->Msg(MSG_ViewSetObjId, 77);
  EXPECT_EQ(AsU32(pick->Msg(MSG_ViewGetObjId, 0)), 77u);
  const GPOINT3D p{0, 0, 0};
  // The point is valid, so it is the null parent alone that makes the factory return null.
  EXPECT_EQ(MakeGPick(nullptr, &p), nullptr);
}

// In bounds mode every point a test looks at widens the world box, and
// nothing is hit, not even geometry through the aperture's centre.
TEST_F(GPickFixture, BoundsModeRecordsWhatTheTestsLookAt) {
  CFakeFont font;
  GTEXT2D rec{};
  rec.origin = W3(0, 0);
  MSGS_GPText2 text{&font, &rec, u"abcd", 0, {}};
  // At x = 0 this segment is at device y = 0.2, well within the aperture, so only bounds mode can
  // keep it from being a hit.
  const GLINE2D seg{W2(-20, 5), W2(30, -7)};
  // The rectangle hangs down from its origin: in world units y runs from 10 to -10.
  const GPRECT2 rect{-10, 10, 20, 20};  // device (-10, -10) to (10, 10)
  const GCIR2D disc{W2(0, 0), 50};
  const GPOINT3D corner{10, -10, 10};
  // This box is far from the aperture and would normally be reported as outside. In bounds mode
  // the answer has to be null, or the object would hold back its geometry, and the box itself is
  // still recorded.
  const GEXT3 far{{500, -600, 0}, {700, -500, 0}, 1, {}};
  struct Case {
    int32_t mode;
    MSGID msg;
    const void* arg;
    RECT box;
    bool hit;  // out of bounds mode again
  };
  const Case cases[] = {
      {1, MSG_GPLine2, &seg, {-20, -7, 30, 5}, true},
      {1, MSG_GPFillRect2, &rect, {-10, -10, 10, 10}, true},
      {2, MSG_GPFillRect2, &rect, {-10, -10, 10, 10}, false},
      {1, MSG_GPFillCir2, &disc, {-50, -50, 50, 50}, true},
      {2, MSG_GPCir2, &disc, {-50, -50, 50, 50}, false},
      {1, MSG_GPText2, &text, {0, 0, 40, 0}, true},
      {1, MSG_GPBox3, &corner, {0, 0, 10, 10}, true},
      {1, MSG_GPIsOutside, &far, {500, 500, 700, 600}, false},
  };
  for (const auto& c : cases) {
    auto pick = PointPick(0, 0);
    // Recording is switched on through methods of the concrete class and not by a message, so the
    // interface pointer has to be cast.
    auto* p = dynamic_cast<CGPick*>(pick.get());
    ASSERT_NE(p, nullptr);
    pick->Msg(MSG_GPSetPickMode, static_cast<MPPTR>(c.mode));
    p->RecordBounds(true);
    // Nothing has been recorded yet, so the answer is false, and a null output pointer is allowed
    // for just asking.
    EXPECT_FALSE(p->RecordedBounds(nullptr));
    // An object that culls itself by its box is told to send its geometry.
    EXPECT_EQ(pick->Msg(c.msg, MpPtr(c.arg)), nullptr) << c.msg;
    EXPECT_FALSE(IsHit(pick.get())) << c.msg;
    GEXT3 got{};
    ASSERT_TRUE(p->RecordedBounds(&got)) << c.msg;
    // The box is in world units (device y runs the other way here). Curves
    // come as points of the curve service: within a unit of the circle.
    EXPECT_NEAR(got.low.x, c.box.left, 1) << c.msg;
    // Turning y round swaps the limits: the segment's device y from -7 to 5 is world y from -5 to
    // 7, so the low limit is minus the bottom.
    EXPECT_NEAR(got.low.y, -c.box.bottom, 1) << c.msg;
    EXPECT_NEAR(got.high.x, c.box.right, 1) << c.msg;
    EXPECT_NEAR(got.high.y, -c.box.top, 1) << c.msg;
    // The same processor then gets the same message again, which shows that recording leaves
    // nothing behind that changes normal picking.
    p->RecordBounds(false);
    pick->Msg(c.msg, MpPtr(c.arg));
    EXPECT_EQ(IsHit(pick.get()), c.hit) << c.msg;
  }
}

}  // namespace

}  // namespace g_pick_test
