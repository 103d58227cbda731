// The ellipse commands through typed keys over a real drawing document: each
// construction against its worked example, inputs that give no ellipse asked
// again (never an infinite or NaN value in the drawing), one undo step a run,
// and a document that cannot hold ellipses.
#include <cmath>

#include "tests/ShapeCmdTestUtil.h"

namespace ellipse_cmd_test {

using namespace vctest;

namespace {

constexpr double kPi = 3.141592653589793;

class EllipseCmdTest : public ShapeCmdTest {
 protected:
  struct Elip {
    double x, y, major, ratio, rotation;
  };
  std::vector<Elip> Ellipses() {
    std::vector<Elip> out;
    for (const Ent& e : Entities()) {
      EXPECT_EQ(e.code, veldb::kClassElp2);
      const GPOINT2D c = P2(e.obj, u"center");
      out.push_back({c.x, c.y, Dbl(e.obj, u"radius"), Dbl(e.obj, u"eccentricity"),
                     Dbl(e.obj, u"inclination", ENTDATA_BRNG)});
    }
    return out;
  }
};

TEST_F(EllipseCmdTest, Constructions) {
  struct Case {
    const char16_t* keys;
    std::vector<Elip> want;
  } cases[] = {
      {u"ELIPP;0,0;4,0;0,2;|", {{0, 0, 4, 0.5, 0}}},
      {u"ELIPC;0,0;0,3;60;|", {{0, 0, 3, 0.5, kPi / 2}}},
      {u"ELIPC;0,0;0,3;0;|", {{0, 0, 3, 1, kPi / 2}}},
      {u"ELIPI;0,0;1,1;10;4;|", {{0, 0, 10, 0.4, kPi / 4}}},
      // The command returns to the centre after each ellipse.
      {u"ELIPP;0,0;4,0;0,2;5,5;7,5;5,6;|", {{0, 0, 4, 0.5, 0}, {5, 5, 2, 0.5, 0}}},
      // Inputs that give no ellipse are asked again: an axis end on the
      // centre, a point on the axis line, a tilt of a quarter turn or more,
      // a major radius of 0 and a ratio of 0 or less.
      {u"ELIPP;0,0;0,0;4,0;0,2;|", {{0, 0, 4, 0.5, 0}}},
      {u"ELIPP;0,0;4,0;2,0;0,2;|", {{0, 0, 4, 0.5, 0}}},
      {u"ELIPC;0,0;0,0;0,3;90;120;60;|", {{0, 0, 3, 0.5, kPi / 2}}},
      {u"ELIPI;0,0;1,1;0;10;0;-4;4;|", {{0, 0, 10, 0.4, kPi / 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys)).size());
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    const std::vector<Elip> got = Ellipses();
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9);
      EXPECT_NEAR(got[i].major, c.want[i].major, 1e-9);
      EXPECT_NEAR(got[i].ratio, c.want[i].ratio, 1e-9);
      EXPECT_NEAR(got[i].rotation, c.want[i].rotation, 1e-9);
    }
    // All ellipses of one run are one undo step.
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(EllipseCmdTest, EllipticalArcFromFivePoints) {
  // The ratio is the one of the third point entered, wherever the mouse was.
  Type(u"ELIPA;0,0;2,0;");
  MoveTo(Asker(), {5, 5, 0});
  Type(u"0,1;2,0;0,1;|");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u) << "the guide lines are never added";
  EXPECT_EQ(ents[0].code, veldb::kClassElA2);
  IMObject* e = ents[0].obj;
  EXPECT_NEAR(Dbl(e, u"radius"), 2, 1e-9);
  EXPECT_NEAR(Dbl(e, u"eccentricity"), 0.5, 1e-9);
  EXPECT_NEAR(Dbl(e, u"inclination_angle", ENTDATA_BRNG), 0, 1e-9);
  EXPECT_NEAR(Dbl(e, u"starting_angle", ENTDATA_BRNG), 0, 1e-9);
  EXPECT_NEAR(Dbl(e, u"arc_width", ENTDATA_AWID), kPi / 2, 1e-9);
}

TEST_F(EllipseCmdTest, RubberBandShowsTheMajorRadius) {
  Type(u"ELIPI;1,1;");
  IMObject* dyn = pgp[hDynEnt];
  ASSERT_NE(dyn, nullptr);
  MoveTo(Asker(), {4, 5, 0});
  EXPECT_NEAR(Dbl(dyn, u"radius"), 5, 1e-9);
  // On the centre there is no radius to show; nothing becomes infinite.
  MoveTo(Asker(), {1, 1, 0});
  EXPECT_TRUE(std::isfinite(Dbl(dyn, u"radius")));
  Type(u"|");
  EXPECT_TRUE(Entities().empty());
}

TEST_F(EllipseCmdTest, DocumentWithoutEllipsesMakesNoCommand) {
  canvas.doc = nullptr;
  for (const char16_t* k : {u"ELIPP", u"ELIPA", u"ELIPC", u"ELIPI"})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(k)), CMDRUN_REFUSED);
  EXPECT_TRUE(AtRoot());
  canvas.doc = doc;
}

}  // namespace

}  // namespace ellipse_cmd_test
