// Boxes, calendars and regular polygons through typed keys over a real
// drawing document: the nodes against the worked examples, the number of
// sides kept between runs and checked, and the calendar's own abort.
#include <cmath>

#include "tests/ShapeCmdTestUtil.h"

namespace box_cmd_test {

using namespace vctest;

namespace {

class BoxCmdTest : public ShapeCmdTest {};

void ExpectNodes(const std::vector<GPOINT2D>& got, const std::vector<GPOINT2D>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPt(got[i], want[i].x, want[i].y);
  }
}

TEST_F(BoxCmdTest, BoxNodesFollowTheCornerOrder) {
  struct Case {
    const char16_t* keys;
    std::vector<GPOINT2D> nodes;
  } cases[] = {
      {u"BOX;0,0;3,2;", {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}},
      {u"BOX;3,2;0,0;", {{3, 2}, {0, 2}, {0, 0}, {3, 0}, {3, 2}}},
  };
  for (const Case& c : cases) {
    Type(c.keys);
    EXPECT_TRUE(AtRoot()) << "one box and the command ends";
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0].code, veldb::kClassPoly2);
    ExpectNodes(Nodes2(ents[0].obj), c.nodes);
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(BoxCmdTest, BoxRubberBandAndEscape) {
  Type(u"BOX;1,1;");
  IMObject* dyn = pgp[hDynEnt];
  ASSERT_NE(dyn, nullptr);
  MoveTo(Asker(), {4, 3, 0});
  ExpectNodes(Nodes2(dyn), {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}});
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Entities().empty());
}

TEST_F(BoxCmdTest, CalendarOriginIsTheTopLeftCorner) {
  Type(u"CALENDAR;5,1;2,4;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, veldb::kClassCalendar);
  ExpectPt(P2(ents[0].obj, u"origin"), 2, 4);
  const GSIZE2 s = Size2(ents[0].obj, u"size");
  EXPECT_DOUBLE_EQ(s.width, 3);
  EXPECT_DOUBLE_EQ(s.height, 3);
  // Esc after the first corner leaves nothing.
  Type(u"CALENDAR;0,0;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Entities().size(), 1u);
  EXPECT_EQ(pgp[hDynEnt], nullptr);
}

TEST_F(BoxCmdTest, RegularPolygons) {
  // A hexagon from its centre and a vertex.
  Type(u"RPOLY;6;0,0;2,0;");
  EXPECT_TRUE(AtRoot());
  std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  std::vector<GPOINT2D> n = Nodes2(ents[0].obj);
  ASSERT_EQ(n.size(), 7u);
  for (size_t i = 0; i < 6; ++i) {
    const double a = 1.047197551196598 * static_cast<double>(i);
    SCOPED_TRACE(i);
    ExpectPt(n[i], 2 * std::cos(a), 2 * std::sin(a));
  }
  EXPECT_EQ(n[6].x, n[0].x);
  EXPECT_EQ(n[6].y, n[0].y);
  Undo();

  // Enter after the centre: the point is the middle of a side.
  Type(u"RPOLY;4;0,0;;1,0;");
  ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  n = Nodes2(ents[0].obj);
  ASSERT_EQ(n.size(), 5u);
  const GPOINT2D square[] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (size_t i = 0; i < 5; ++i) ExpectPt(n[i], square[i].x, square[i].y);
  Undo();

  // Enter at the number of sides takes the last run's; Enter at the centre
  // ends the command without an object.
  Type(u"RPOLY;;0,0;1,0;RPOLY;;;");
  EXPECT_TRUE(AtRoot());
  ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(Nodes2(ents[0].obj).size(), 5u);
}

TEST_F(BoxCmdTest, NumberOfSidesIsChecked) {
  // Fewer than 3 sides divided by nothing or wrote past the nodes; more than
  // 1,024 are refused too. Each refusal asks again.
  Type(u"RPOLY;0;2;-3;1025;5;0,0;1,0;");
  EXPECT_TRUE(AtRoot());
  std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  std::vector<GPOINT2D> n = Nodes2(ents[0].obj);
  ASSERT_EQ(n.size(), 6u);
  for (const GPOINT2D& p : n) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-9);
  Undo();
  Type(u"RPOLY;1024;0,0;1,0;");
  ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  n = Nodes2(ents[0].obj);
  ASSERT_EQ(n.size(), 1025u);
  EXPECT_EQ(n[1024].x, n[0].x);
  EXPECT_EQ(n[1024].y, n[0].y);
  Type(u"RPOLY;");
  // The remembered number stays the last one accepted.
  Type(u";0,0;1,0;");
  EXPECT_EQ(Nodes2(Entities().back().obj).size(), 1025u);
}

}  // namespace

}  // namespace box_cmd_test
