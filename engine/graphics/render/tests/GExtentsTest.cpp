// The extents processor on tables of primitives, and its bounds kernel
// against the portable loop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "graphics/render/BoundsKernelImpl.h"
#include "tarnc/GCurve.h"
#include "tarnc/GlobalPtrs.h"
#include "tarne/GFont.h"

namespace g_extents_test {

namespace {

// Gives a text box whose fifth point lies far away: only four corners count.
class CBoxFont final : public IMObject {
 public:
  // Measuring always gives a width of 8, whatever the string. With the record's origin of (1, 1)
  // and height of 2 the text must span (1, 1) to (9, 3).
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GFontMeasure2 || idMsg == MSG_GFontMeasure3) {
      *MPARMPTR(const MSGS_GFontMeasure*)->width = 8.0;
    } else if (idMsg == MSG_GFontBox2) {
      auto* b = MPARMPTR(MSGS_GFontBox2*);
      const GPOINT2D o{b->rec->origin.x, b->rec->origin.y};
      b->out[0] = o;
      b->out[1] = {o.x + b->width, o.y};
      b->out[2] = {o.x + b->width, o.y + b->rec->height};
      b->out[3] = {o.x, o.y + b->rec->height};
      // If the processor took in this point as well, the text's box would reach 1000.
      b->out[4] = {1000, 1000};
    } else if (idMsg == MSG_GFontBox3) {
      auto* b = MPARMPTR(MSGS_GFontBox3*);
      const GPOINT3D o = b->rec->origin;
      b->out[0] = o;
      b->out[1] = {o.x + b->width, o.y, o.z};
      // Only this corner is raised in z, so the expected high z of 2 is reached only if each
      // corner's own z is read.
      b->out[2] = {o.x + b->width, o.y + b->rec->height, o.z + 1};
      b->out[3] = {o.x, o.y + b->rec->height, o.z};
      b->out[4] = {1000, 1000, 1000};
    }
    return nullptr;
  }
};

// send makes the calls on a fresh processor and want is the box it must then hold. A tol of 0 asks
// for equal bounds; curves get a little room for rounding.
struct Case {
  const char* name;
  std::function<void(IGeoProc*)> send;
  GEXT3 want;
  double tol;
};

// Gives each test its own curve object and leaves the global slot as it was found.
class GExtentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    // Saved before MakeGCurve runs, so that whatever happens to the slot afterwards can be undone.
    m_oldCurve = pgp[hGCurve];
    m_curve.reset(MakeGCurve());
  }
  void TearDown() override {
    // The test's object is released first and the old pointer written last, so the slot ends with
    // the value it had before SetUp.
    m_curve.reset();
    pgp[hGCurve] = m_oldCurve;
  }
  MRef<IGCurve> m_curve;
  // Only remembered, not owned: no reference is taken or released through it.
  IMObject* m_oldCurve = nullptr;
};

GEXT3 Box(GPOINT3D lo, GPOINT3D hi) { return {lo, hi, 1, {}}; }

TEST_F(GExtentsTest, PrimitivesGiveTheirBoxes) {
  static GPOINT2D p34{3, 4}, o2{0, 0};
  static GLINE2D l2{{-1, 2}, {5, -3}};
  static GLINE3D l3{{1, 2, 3}, {-4, 5, -6}};
  static GPOINT2D poly[] = {{0, 0}, {7, 1}, {-2, 9}, {3, -4}};
  static GPOINT3D poly3[] = {{0, 0, 1}, {7, 1, -2}, {-2, 9, 5}};
  static GCIR2D cir{{0, 0}, 1};
  // From 0 to a quarter turn with radius 2. Its box is (0, 0) to (2, 2), where the full circle
  // would give -2 to 2.
  static GARC2D arc{{{0, 0}, 2}, 0, 1.5707963267948966};
  // Half width 4 and ratio 0.5 give a half height of 2, so the box is 6 to 14 by -2 to 2.
  static GELIP2D ell{{10, 0}, 4, 0.5, 0};
  // Left, top, width and height come first. The height runs down from the top, so y spans 3 to 5.
  static GPRRECT2 rr{1, 5, 4, 2, 1};
  static GPRECT2 rc{-1, 0, 2, 3};
  static GPOINT3D corner{2, 3, 4}, v3{1, 1, 1};
  // The corners are given high first, so the processor has to sort them.
  static MSGS_GPImageRect2 img{nullptr, {5, 5}, {-1, 2}};
  static MSGS_GPPoints2 pp{4, 0, poly};
  static MSGS_GPPoints3 pp3{3, 0, poly3};
  // A usable pointer with a count of zero: the list must leave the box invalid and not take in its
  // first point.
  static MSGS_GPPoints2 none{0, 0, poly};
  static CBoxFont font;
  static GTEXT2D rec = [] {
    GTEXT2D t{};
    t.height = 2;
    // The z of 1 counts for text in space only; flat text must still give z = 0.
    t.origin = {1, 1, 1};
    return t;
  }();
  static MSGS_GPText2 t2{&font, &rec, u"x", 0, {}};
  static MSGS_GPText3 t3{&font, &rec, u"x"};
  static GCIR3D cir3{{0, 0, 5}, 3, {1, 0, 0, 0}};
  const GEXT3 invalid{};
  // The function keeps just the pointer, so the argument must still exist when the loop below runs
  // it.
  auto send = [](MSGID id, const void* arg) { return [id, arg](IGeoProc* e) { e->Msg(id, MpPtr(arg)); }; };
  const Case cases[] = {
      {"nothing yet", [](IGeoProc*) {}, invalid, 0},
      {"one 2-D point", send(MSG_GPPoint2, &p34), Box({3, 4, 0}, {3, 4, 0}), 0},
      {"line", send(MSG_GPLine2, &l2), Box({-1, -3, 0}, {5, 2, 0}), 0},
      {"polyline", send(MSG_GPPoly2, &pp), Box({-2, -4, 0}, {7, 9, 0}), 0},
      {"filled polygon", send(MSG_GPFillPgon2, &pp), Box({-2, -4, 0}, {7, 9, 0}), 0},
      {"empty list", send(MSG_GPPoly2, &none), invalid, 0},
      {"circle", send(MSG_GPCir2, &cir), Box({-1, -1, 0}, {1, 1, 0}), 1e-12},
      {"quarter arc", send(MSG_GPArc2, &arc), Box({0, 0, 0}, {2, 2, 0}), 1e-12},
      {"filled ellipse", send(MSG_GPFillElip2, &ell), Box({6, -2, 0}, {14, 2, 0}), 1e-12},
      {"rounded rectangle", send(MSG_GPRRect2, &rr), Box({1, 3, 0}, {5, 5, 0}), 0},
      {"filled rectangle", send(MSG_GPFillRect2, &rc), Box({-1, -3, 0}, {1, 0, 0}), 0},
      {"image", send(MSG_GPImageRect2, &img), Box({-1, 2, 0}, {5, 5, 0}), 0},
      {"text, four corners", send(MSG_GPText2, &t2), Box({1, 1, 0}, {9, 3, 0}), 0},
      {"text in space", send(MSG_GPText3, &t3), Box({1, 1, 1}, {9, 3, 2}), 0},
      {"3-D line", send(MSG_GPLine3, &l3), Box({-4, 2, -6}, {1, 5, 3}), 0},
      {"3-D polygon", send(MSG_GPFillPgon3, &pp3), Box({-2, 0, -2}, {7, 9, 5}), 0},
      {"circle in space", send(MSG_GPCir3, &cir3), Box({-3, -3, 5}, {3, 3, 5}), 1e-12},
      {"box", send(MSG_GPBox3, &corner), Box({0, 0, 0}, {2, 3, 4}), 0},
      {"path vertex", send(MSG_GPPathVertex, &v3), Box({1, 1, 1}, {1, 1, 1}), 0},
      {"2-D after 3-D keeps z",
       [&](IGeoProc* e) {
         // The flat point widens x and y but leaves z at 4. Taken as z = 0 it would pull the low
         // bound down to 0.
         e->Msg(MSG_GPPoint3, MpPtr(&corner));
         e->Msg(MSG_GPPoint2, MpPtr(&p34));
       },
       Box({2, 3, 4}, {3, 4, 4}), 0},
      {"reset starts a new box",
       [&](IGeoProc* e) {
         // After the reset the earlier z is gone too, so the flat point gives z = 0 again.
         e->Msg(MSG_GPPoint3, MpPtr(&corner));
         e->Msg(MSG_GPResetExt, 0);
         e->Msg(MSG_GPPoint2, MpPtr(&p34));
       },
       Box({3, 4, 0}, {3, 4, 0}), 0},
      {"through the stack",
       [&](IGeoProc* e) {
         ITMStack* s = e->GPGetTMStack();
         s->Msg(MSG_TMSPush, 0);
         GPOINT3D d{10, 0, 0};
         s->Msg(MSG_TMSPreTranslate, MpPtr(&d));
         // A single point and a list are both sent, as each must go through the stack: the point
         // lands at x = 10, and the list's -2 to 7 becomes 8 to 17.
         e->Msg(MSG_GPPoint2, MpPtr(&o2));
         e->Msg(MSG_GPPoly2, MpPtr(&pp));
         s->Msg(MSG_TMSPop, 0);
       },
       Box({8, -4, 0}, {17, 9, 0}), 0},
      {"a box measured before, taken with a point",
       [&](IGeoProc* e) {
         const GEXT3 kept = Box({-2, 1, 0}, {5, 3, 0});
         e->Msg(MSG_GPPoint2, MpPtr(&p34));
         EXPECT_TRUE(AsBool(e->Msg(MSG_GPTakeWorldBox, MpPtr(&kept))));
         // An invalid box is refused and must leave the collected bounds alone.
         const GEXT3 stale = invalid;
         EXPECT_FALSE(AsBool(e->Msg(MSG_GPTakeWorldBox, MpPtr(&stale))));
       },
       Box({-2, 1, 0}, {5, 4, 0}), 0},
      {"a box measured before, refused under a placing stack",
       [&](IGeoProc* e) {
         ITMStack* s = e->GPGetTMStack();
         s->Msg(MSG_TMSPush, 0);
         GPOINT3D d{10, 0, 0};
         s->Msg(MSG_TMSPreTranslate, MpPtr(&d));
         // The kept box is in world coordinates, while contents drawn now would be moved by 10. It
         // must be refused, and the processor stays empty.
         const GEXT3 kept = Box({-2, 1, 0}, {5, 3, 0});
         EXPECT_FALSE(AsBool(e->Msg(MSG_GPTakeWorldBox, MpPtr(&kept))));
         s->Msg(MSG_TMSPop, 0);
       },
       invalid, 0},
      {"attributes, groups, null vertex measure nothing",
       [&](IGeoProc* e) {
         e->Msg(MSG_GPSetLColor, 5);
         e->Msg(MSG_GPBeginFill, 0);
         e->Msg(MSG_GPPathVertex, 0);
         e->Msg(MSG_GPEndFill, 0);
         // The handle is given a real point, so a processor that measured handles would end with a
         // valid box.
         e->Msg(MSG_GPDrawHandle, MpPtr(&p34));
         e->Msg(MSG_GPPoint2, 0);
       },
       invalid, 0},
  };
  for (const Case& c : cases) {
    MRef<IGeoProc> e(MakeGExtents());
    ASSERT_TRUE(e);
    c.send(e.get());
    // The answer points to the processor's own box, so e must stay alive while it is read.
    auto* b = static_cast<const GEXT3*>(e->Msg(MSG_GPGetExt, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->valid, c.want.valid) << c.name;
    // Corners mean nothing in an invalid box; the check of the flag above has already judged such
    // a case.
    if (!b->valid || !c.want.valid) continue;
    const double got[6] = {b->low.x, b->low.y, b->low.z, b->high.x, b->high.y, b->high.z};
    const double want[6] = {c.want.low.x,  c.want.low.y,  c.want.low.z,
                            c.want.high.x, c.want.high.y, c.want.high.z};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], c.tol) << c.name << ", bound " << k;
  }
}

TEST_F(GExtentsTest, AnswersOnlyItsOwnKind) {
  MRef<IGeoProc> e(MakeGExtents());
  EXPECT_EQ(AsInt(e->Msg(MSG_GPIsExtents, 0)), 1);
  EXPECT_EQ(AsInt(e->Msg(MSG_GPIsDraw, 0)), 0);
  EXPECT_EQ(AsInt(e->Msg(MSG_GPIsPick, 0)), 0);
}

// The SSE2 kernel and the portable loop give the same bounds, also for runs
// of every length around the unrolled step and with coordinates that are
// not numbers.
TEST(BoundsKernel, AgreesWithThePortableLoop) {
  // A fixed seed, so that a failure comes back on the next run.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> v(-1e6, 1e6);
  std::uniform_int_distribution<int> odd(0, 40);
  // Starts at 0: an empty run must leave the bounds it was given.
  for (uint32_t n = 0; n < 40; ++n) {
    std::vector<GPOINT2D> p2(n);
    std::vector<GPOINT3D> p3(n);
    for (uint32_t k = 0; k < n; ++k) {
      p2[k] = {v(rng), v(rng)};
      p3[k] = {v(rng), v(rng), v(rng)};
      // About one point in 41 gets a NaN, which compares false with everything and so shows up
      // differences in how the two loops order their comparisons.
      if (odd(rng) == 0) p2[k].x = std::numeric_limits<double>::quiet_NaN();
      if (odd(rng) == 0) p3[k].z = std::numeric_limits<double>::quiet_NaN();
    }
    // Both versions start from the same bounds, so a bound that no point moves compares equal too.
    double lo2[2] = {1, 2}, hi2[2] = {1, 2}, lo2p[2] = {1, 2}, hi2p[2] = {1, 2};
    BoundsPts2(p2.data(), n, lo2, hi2);
    BoundsPts2Portable(p2.data(), n, lo2p, hi2p);
    double lo3[3] = {1, 2, 3}, hi3[3] = {1, 2, 3}, lo3p[3] = {1, 2, 3}, hi3p[3] = {1, 2, 3};
    BoundsPts3(p3.data(), n, lo3, hi3);
    BoundsPts3Portable(p3.data(), n, lo3p, hi3p);
    for (int k = 0; k < 2; ++k) {
      // Equality is exact. As a NaN never equals itself, this also fails if one reaches the bounds
      // of both versions.
      EXPECT_EQ(lo2[k], lo2p[k]) << n;
      EXPECT_EQ(hi2[k], hi2p[k]) << n;
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lo3[k], lo3p[k]) << n;
      EXPECT_EQ(hi3[k], hi3p[k]) << n;
    }
  }
}

}  // namespace

}  // namespace g_extents_test
