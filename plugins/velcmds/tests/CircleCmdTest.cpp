// The circle commands through typed keys over a real drawing document: each
// construction against its worked example, one undo step a run where the
// command chains, and points that give no circle asked again.
#include <cmath>

#include "tests/CmdTestUtil.h"

namespace circle_cmd_test {

using namespace vctest;

namespace {

class CircleCmdTest : public CmdTest {
 protected:
  struct Cir {
    double x, y, r;
  };
  std::vector<Cir> Circles() {
    std::vector<Cir> out;
    for (const Ent& e : Entities()) {
      EXPECT_EQ(e.code, veldb::kClassCir2);
      const GPOINT2D c = P2(e.obj, u"center");
      out.push_back({c.x, c.y, Get<double>(e.obj, u"radius", ENTDATA_DBL)});
    }
    return out;
  }
};

TEST_F(CircleCmdTest, Constructions) {
  struct Case {
    const char16_t* keys;
    std::vector<Cir> want;
  } cases[] = {
      {u"CIR2;0,0;4,0;|", {{2, 0, 2}}},
      {u"CIR3;0,0;2,0;1,1;|", {{1, 0, 1}}},
      // Collinear points give no circle: the third point is asked again.
      {u"CIR3;0,0;1,0;2,0;1,1;|", {{0.5, 0.5, std::sqrt(0.5)}}},
      {u"CIRP;0,0;1,0;2,0;3,0;|", {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}},
      {u"CIRD;10;3,4;-1,-1;|", {{3, 4, 5}, {-1, -1, 5}}},
      {u"CIRR;2;1,1;|", {{1, 1, 2}}},
      {u"CIR2;0,0;4,0;10,10;10,12;|", {{2, 0, 2}, {10, 11, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys)).size());
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    const std::vector<Cir> got = Circles();
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9);
      EXPECT_NEAR(got[i].r, c.want[i].r, 1e-9);
      EXPECT_TRUE(std::isfinite(got[i].r));
    }
    // One undo step per circle for CIR2 and CIR3, one per run for the others.
    for (size_t i = 0; i < got.size(); ++i) {
      Undo();
      if (Entities().empty()) break;
    }
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(CircleCmdTest, ConcentricRunIsOneUndoStep) {
  Type(u"CIRP;0,0;1,0;2,0;3,0;|");
  ASSERT_EQ(Entities().size(), 3u);
  Undo();
  EXPECT_EQ(Entities().size(), 0u);
}

TEST_F(CircleCmdTest, Circle3dFromCentreNormalAndPoint) {
  // A normal point on the centre gives no plane and is asked again.
  Type(u"CIR3D;0,0,0;0,0,0;0,0,5;3,4,0;|");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u) << "the guide line is never added";
  EXPECT_EQ(ents[0].code, veldb::kClassCir3);
  ExpectPt(P3(ents[0].obj, u"center"), 0, 0, 0);
  EXPECT_NEAR(Get<double>(ents[0].obj, u"radius", ENTDATA_DBL), 5, 1e-9);
}

TEST_F(CircleCmdTest, RubberBandOfTheDiameter) {
  Type(u"CIR2;0,0;");
  auto* cmd = static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetParent, 0));
  ASSERT_NE(cmd, nullptr);
  auto* dyn = static_cast<IMObject*>(pgp[hDynEnt]);
  ASSERT_NE(dyn, nullptr);
  GPOINT3D cur{0, 6, 0};
  MSGS_CmdDrawCsr r{nullptr, nullptr, &cur};
  cmd->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  ExpectPt(P2(dyn, u"center"), 0, 3);
  EXPECT_NEAR(Get<double>(dyn, u"radius", ENTDATA_DBL), 3, 1e-9);
  Type(u"|");
  EXPECT_TRUE(Entities().empty());
}

}  // namespace

}  // namespace circle_cmd_test
