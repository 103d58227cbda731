// The arc commands through typed keys over a real drawing document: each
// construction against its worked example, the Insert key between the two
// three-point modes, Escape in the middle, and collinear points asked again.
#include <cmath>

#include "tests/CmdTestUtil.h"

namespace arc_cmd_test {

using namespace vctest;

namespace {

constexpr double kPi = 3.141592653589793;

struct Arc {
  double x, y, r, start, sweep;
};

class ArcCmdTest : public CmdTest {
 protected:
  std::vector<Arc> Arcs() {
    std::vector<Arc> out;
    for (const Ent& e : Entities()) {
      EXPECT_EQ(e.code, veldb::kClassArc2);
      const GPOINT2D c = P2(e.obj, u"center");
      out.push_back({c.x, c.y, Get<double>(e.obj, u"radius", ENTDATA_DIST),
                     Get<double>(e.obj, u"starting_angle", ENTDATA_BRNG),
                     Get<double>(e.obj, u"arc_width", ENTDATA_AWID)});
    }
    return out;
  }
  void Expect(const std::vector<Arc>& want) {
    const std::vector<Arc> got = Arcs();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
      EXPECT_NEAR(got[i].r, want[i].r, 1e-9);
      EXPECT_NEAR(got[i].start, want[i].start, 1e-9);
      EXPECT_NEAR(got[i].sweep, want[i].sweep, 1e-9);
    }
  }
  void Clear() {
    while (!Entities().empty()) Undo();
  }
};

TEST_F(ArcCmdTest, Constructions) {
  struct Case {
    const char16_t* keys;
    std::vector<Arc> want;
  } cases[] = {
      // Counter-clockwise from (2,0) through (1,1) to (0,0).
      {u"ARC3;0,0;1,1;2,0;", {{1, 0, 1, 0, kPi}}},
      // Collinear points give no arc: the third point is asked again.
      {u"ARC3;0,0;1,1;2,2;2,0;", {{1, 0, 1, 0, kPi}}},
      // The lower half circle from (0,0) to (2,0).
      {u"ARCB;0,0;2,0;1,-1;", {{1, 0, 1, kPi, kPi}}},
      {u"ARCS;0,0;1,0;0,1;|", {{0, 0, 1, 0, kPi / 2}}},
      {u"ARCS;0,0;1,0;0,-1;|", {{0, 0, 1, 0, 3 * kPi / 2}}},
      // The start point gives only the angle.
      {u"ARCR;0,0;2;10,0;0,5;|", {{0, 0, 2, 0, kPi / 2}}},
      {u"ARCS;0,0;1,0;0,1;5,5;7,5;5,7;|", {{0, 0, 1, 0, kPi / 2}, {5, 5, 2, 0, kPi / 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::char_traits<char16_t>::length(c.keys));
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    Expect(c.want);
    Clear();
  }
}

TEST_F(ArcCmdTest, InsertKeySwitchesThreePointModes) {
  Type(u"ARCB;0,0;2,0;");
  auto* cmd = static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetParent, 0));
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(AsInt(cmd->Msg(MSG_CtlKey, 'a')), 0);
  EXPECT_EQ(AsInt(cmd->Msg(MSG_CtlKey, 0xF009)), 1);
  // Now "ARC3": from (0,0) through (2,0) to the third point.
  Type(u"4,2;");
  GARC2D want{};
  const GPOINT2D a{0, 0}, b{2, 0}, q{4, 2};
  ASSERT_TRUE(Calc3PtArc2(&a, &b, &q, &want));
  Expect({{want.circle.centre.x, want.circle.centre.y, want.circle.radius, want.start, want.sweep}});
}

TEST_F(ArcCmdTest, EscapeLeavesFinishedArcsOnly) {
  for (const char16_t* keys : {u"ARCB;0,0;2,0;|", u"ARC3;0,0;|"}) {
    Type(keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(Entities().empty());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
  }
  // Pending arcs and their guide lines go; finished arcs stay.
  for (const char16_t* keys : {u"ARCS;0,0;1,0;0,1;3,3;4,3;|", u"ARCR;0,0;1;1,0;0,1;3,3;2;|"}) {
    Type(keys);
    EXPECT_TRUE(AtRoot());
    Expect({{0, 0, 1, 0, kPi / 2}});
    Clear();
  }
}

TEST_F(ArcCmdTest, GuideLineFollowsTheCursor) {
  Type(u"ARCS;0,0;2,0;");
  auto* cmd = static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetParent, 0));
  ASSERT_NE(cmd, nullptr);
  auto* arc = static_cast<IMObject*>(pgp[hDynEnt]);
  ASSERT_NE(arc, nullptr);
  GPOINT3D cur{0, 5, 0};
  MSGS_CmdDrawCsr r{nullptr, nullptr, &cur};
  cmd->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  EXPECT_NEAR(Get<double>(arc, u"arc_width", ENTDATA_AWID), kPi / 2, 1e-9);
  EXPECT_NEAR(Get<double>(arc, u"radius", ENTDATA_DIST), 2, 1e-9);
  Type(u"|");
}

}  // namespace

namespace {

TEST_F(ArcCmdTest, Arc3dInTheXYPlane) {
  // A normal point on the centre gives no plane and is asked again; Escape
  // drops the pending arc and its guide line.
  Type(u"ARC3D;0,0,0;0,0,0;0,0,5;1,0,0;0,1,0;5,5,0;|");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, veldb::kClassArc3);
  EXPECT_NEAR(Get<double>(ents[0].obj, u"radius", ENTDATA_DBL), 1, 1e-9);
  EXPECT_NEAR(Get<double>(ents[0].obj, u"starting_angle", ENTDATA_BRNG), 0, 1e-9);
  EXPECT_NEAR(Get<double>(ents[0].obj, u"arc_width", ENTDATA_AWID), kPi / 2, 1e-9);
}

}  // namespace

}  // namespace arc_cmd_test
