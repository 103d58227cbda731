// Arrows, splines, spline polygons and 3-D paths built point by point: the
// node lists and the values each keyword gives its entity, break with too
// few nodes, and nodes taken back by undo and given again by redo.
#include "tests/ShapeCmdTestUtil.h"

namespace path_cmd_test {

using namespace vctest;

namespace {

class PathCmdTest : public ShapeCmdTest {
 protected:
  static uint8_t Flag(IMObject* e, const char16_t* n) { return Get<uint8_t>(e, n, ENTDATA_BOOL); }
  static uint32_t Kind(IMObject* e) { return Get<uint32_t>(e, u"smtype", ENTDATA_UINT); }
  // The command's reply to a typed undo or redo at its point request.
  void Send(MSGID id) { pgp[hCurCmd]->Msg(id, 0); }
};

TEST_F(PathCmdTest, TwoDimensionalKeywords) {
  struct Case {
    const char16_t* keys;
    uint32_t code;
    size_t nodes;              // 0: nothing committed
    int startArrow, asSpline;  // -1: the class has no such flag
    uint32_t kind;
    double endparm;
  } cases[] = {
      {u"ARROW;0,0;1,0;1,1;;", veldb::kClassArrow, 3, 0, 0, 0, 0},
      {u"DARROW;0,0;1,0;1,1;;", veldb::kClassArrow, 3, 1, 0, 0, 0},
      {u"SARROW;0,0;1,0;1,1;;", veldb::kClassArrow, 3, 0, 1, 0, 0},
      {u"SDARROW;0,0;1,0;1,1;;", veldb::kClassArrow, 3, 1, 1, 0, 0},
      {u"SPLINE2;0,0;1,0;1,1;;", veldb::kClassSpline2, 3, -1, -1, 1, 2.0},
      {u"PSPLINE;0,0;1,0;1,1;;", veldb::kClassSpline2, 3, -1, -1, 2, 2.0},
      {u"SPOLY2;0,0;1,0;1,1;;", veldb::kClassSPoly2, 3, -1, -1, 1, 3.0},
      {u"PSPOLY;0,0;1,0;1,1;;", veldb::kClassSPoly2, 3, -1, -1, 2, 3.0},
      // Too few nodes: nothing is committed and the command ends.
      {u"SPOLY2;0,0;1,0;;", 0, 0, 0, 0, 0, 0},
      {u"ARROW;0,0;;", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys)).size());
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    const std::vector<Ent> ents = Entities();
    if (c.nodes == 0) {
      EXPECT_TRUE(ents.empty());
      continue;
    }
    ASSERT_EQ(ents.size(), 1u);
    IMObject* e = ents[0].obj;
    EXPECT_EQ(ents[0].code, c.code);
    const std::vector<GPOINT2D> n = Nodes2(e);
    ASSERT_EQ(n.size(), c.nodes);
    ExpectPt(n[0], 0, 0);
    ExpectPt(n[1], 1, 0);
    ExpectPt(n[2], 1, 1);
    if (c.startArrow >= 0) {
      EXPECT_EQ(Flag(e, u"hasStartArrow"), c.startArrow);
      EXPECT_EQ(Flag(e, u"DrawAsSpline"), c.asSpline);
    } else {
      EXPECT_EQ(Kind(e), c.kind);
      EXPECT_DOUBLE_EQ(Dbl(e, u"endparm"), c.endparm);
    }
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(PathCmdTest, ClosedPolygonIn3dKeepsItsClosingNode) {
  Type(u"POLY3;1,2,3;");
  IMObject* dyn = pgp[hDynEnt];
  ASSERT_NE(dyn, nullptr);
  const std::vector<GPOINT3D> first = Nodes3(dyn);
  ASSERT_EQ(first.size(), 3u) << "fixed, moving and closing";
  for (const GPOINT3D& p : first) ExpectPt(p, 1, 2, 3);
  Type(u"4,5,6;7,8,9;;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, veldb::kClassPoly3);
  const std::vector<GPOINT3D> n = Nodes3(ents[0].obj);
  ASSERT_EQ(n.size(), 4u);
  ExpectPt(n[1], 4, 5, 6);
  ExpectPt(n[2], 7, 8, 9);
  ExpectPt(n[3], 1, 2, 3);
}

TEST_F(PathCmdTest, ThreeDimensionalKeywords) {
  struct Case {
    const char16_t* keyword;
    uint32_t code;
    uint32_t kind;
  } cases[] = {
      {u"PATH3", veldb::kClassPath3, 1},    {u"SPLINE3", veldb::kClassSpline3, 1},
      {u"SPOLY3", veldb::kClassSPoly3, 1},  {u"PSPLINE3", veldb::kClassSpline3, 2},
      {u"PSPOLY3", veldb::kClassSPoly3, 2},
  };
  for (const Case& c : cases) {
    Type(std::u16string(c.keyword) + u";0,0,1;1,0,2;1,1,3;;");
    EXPECT_TRUE(AtRoot());
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0].code, c.code);
    const std::vector<GPOINT3D> n = Nodes3(ents[0].obj);
    ASSERT_EQ(n.size(), 3u);
    ExpectPt(n[2], 1, 1, 3);
    if (c.code != veldb::kClassPath3) {
      EXPECT_EQ(Kind(ents[0].obj), c.kind);
    }
    Undo();
    EXPECT_TRUE(Entities().empty()) << "the starter's undo step covers the run";
  }
  canvas.doc = nullptr;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(u"PATH3")), CMDRUN_REFUSED);
  canvas.doc = doc;
}

// A drawing file counts an entity's nodes in 16 signed bits: the point
// that would make more is refused with an alert, the entity keeps what it
// has and is ended with 32,767 nodes, the most a file holds (with the
// closing node of a polygon).
TEST_F(PathCmdTest, APointPastTheNodeCountIsRefused) {
  struct Case {
    const char16_t* keyword;
    bool threeD;
    size_t typed;  // the points typed that are taken
  } cases[] = {
      {u"SPLINE2", false, 32767},
      {u"ARROW", false, 32767},
      {u"POLY3", true, 32766},
  };
  for (const Case& c : cases) {
    std::u16string keys = std::u16string(c.keyword) + u";";
    for (size_t i = 0; i <= c.typed; ++i) {
      const std::string p = std::to_string(i) + (c.threeD ? ",0,0;" : ",0;");
      keys.append(p.begin(), p.end());
    }
    Type(keys);
    EXPECT_TRUE(DropAlert()) << "the point past the count is refused with an alert";
    EXPECT_FALSE(AtRoot()) << "the command goes on";
    Type(u";");
    EXPECT_TRUE(AtRoot());
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), 1u);
    const size_t n = c.threeD ? Nodes3(ents[0].obj).size() : Nodes2(ents[0].obj).size();
    EXPECT_EQ(n, 32767u);
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(PathCmdTest, UndoTakesNodesBackAndRedoGivesThemAgain) {
  Type(u"SPLINE2;0,0;1,0;2,1;");
  IMObject* e = pgp[hDynEnt];
  ASSERT_NE(e, nullptr);
  Send(MSG_CmdUndo);
  // The rubber band is back at the third point, the last point is the second.
  std::vector<GPOINT2D> n = Nodes2(e);
  ASSERT_EQ(n.size(), 3u);
  ExpectPt(n[2], 2, 1);
  EXPECT_DOUBLE_EQ(Dbl(e, u"endparm"), 2.0);
  GPOINT3D last{};
  mgr->Msg(MSG_CmdMgrGetLastPt, MpPtr(&last));
  ExpectPt(last, 1, 0, 0);
  Send(MSG_CmdRedo);
  n = Nodes2(e);
  ASSERT_EQ(n.size(), 4u);
  ExpectPt(n[2], 2, 1);
  EXPECT_DOUBLE_EQ(Dbl(e, u"endparm"), 3.0);
  // A new point after an undo drops the node kept for redo.
  Send(MSG_CmdUndo);
  Type(u"5,5;");
  Send(MSG_CmdRedo);
  EXPECT_EQ(Nodes2(e).size(), 4u) << "nothing left to redo";
  Type(u";");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  n = Nodes2(ents[0].obj);
  ASSERT_EQ(n.size(), 3u);
  ExpectPt(n[2], 5, 5);
}

TEST_F(PathCmdTest, UndoAfterTheFirstPointStartsOver) {
  Type(u"ARROW;3,4;");
  ASSERT_NE(pgp[hDynEnt], nullptr);
  Send(MSG_CmdUndo);
  EXPECT_EQ(pgp[hDynEnt], nullptr) << "the entity is dropped";
  EXPECT_FALSE(AtRoot()) << "the first point is asked again";
  Send(MSG_CmdRedo);
  IMObject* e = pgp[hDynEnt];
  ASSERT_NE(e, nullptr) << "a new entity at the point taken back";
  ExpectPt(Nodes2(e)[0], 3, 4);
  Type(u"6,4;;");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  const std::vector<GPOINT2D> n = Nodes2(ents[0].obj);
  ASSERT_EQ(n.size(), 2u);
  ExpectPt(n[0], 3, 4);
  ExpectPt(n[1], 6, 4);
}

}  // namespace

}  // namespace path_cmd_test
