// The transform commands over lines: each picked line is replaced by a
// transformed copy with its object id, one undo a run, the remembered
// angle and factor, dynamic previews that follow the cursor, mirror lines,
// and stretch windows that move only the points inside.
#include "tests/EditCmdTestUtil.h"

namespace transform_cmd_test {

using namespace vctest;

namespace {

class TransformCmdTest : public EditCmdTest {
 protected:
  // The line now holding the id, by its end points.
  void ExpectLine(uint32_t id, double x1, double y1, double x2, double y2) {
    IMObject* e = ById(id);
    ASSERT_NE(e, nullptr) << "id " << id;
    EXPECT_EQ(doc->Msg(MSG_IdxGet, MpU32(id)), e) << "the document's index follows the copy";
    ExpectPt(P2(e, u"p1"), x1, y1);
    ExpectPt(P2(e, u"p2"), x2, y2);
  }
};

TEST_F(TransformCmdTest, TypedTransformsReplaceByCopiesInOneUndo) {
  struct Case {
    const char16_t* keyword;
    const char16_t* after;  // keys after the pick
    GPOINT2D p1, p2;        // of the line (1, 0)-(2, 0) afterwards
  };
  const Case cases[] = {
      {u"ROTATE", u"90;0,0,0;;", {0, 1}, {0, 2}},  // Enter at the axis: about the vertical
      {u"ROTATE", u";0,0,0;;", {0, 1}, {0, 2}},    // Enter keeps the last angle
      {u"SCALE", u"2;0,0,0;", {2, 0}, {4, 0}},
      {u"SCALE", u";1,0,0;", {1, 0}, {3, 0}},  // Enter keeps the last factor
      {u"ROTALN", u"0,0;0,0;1,1;|", {0, 1}, {0, 2}},
      {u"MIRROR", u"0,5;10,5;", {1, 10}, {2, 10}},
      {u"DYNROT", u"0,0;0,3;", {0, 1}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.keyword).size() * 100 + std::u16string(c.after).size());
    IMObject* line = Line(1, 0, 2, 0);
    const uint32_t id = Id(line);
    const size_t count = Entities().size();
    Type(std::u16string(c.keyword) + u";" + PickIds({line}) + c.after);
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(static_cast<IDbObject*>(line)->DbIsErased()) << "replaced, not edited";
    ExpectLine(id, c.p1.x, c.p1.y, c.p2.x, c.p2.y);
    EXPECT_EQ(Entities().size(), count);
    Undo();
    EXPECT_EQ(ById(id), line) << "one undo brings the line back";
    static_cast<IDbObject*>(line)->DbErase(true);  // out of the way of the next case
  }
}

TEST_F(TransformCmdTest, MirrorCopyAddsCopiesBesideTheOriginals) {
  IMObject* line = Line(1, 1, 2, 3);
  Type(u"MIRCPY;" + PickIds({line}) + u"0,5;10,5;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_EQ(ents[0].obj, line);
  ExpectPt(P2(ents[1].obj, u"p1"), 1, 9);
  ExpectPt(P2(ents[1].obj, u"p2"), 2, 7);
  EXPECT_NE(Id(ents[1].obj), Id(line));
  Undo();
  EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(TransformCmdTest, DynamicPreviewsFollowTheCursor) {
  // Rotation: the copies show the direction of the cursor seen from the
  // base; Esc takes everything back.
  IMObject* line = Line(1, 0, 2, 0);
  const uint32_t id = Id(line);
  Type(u"DYNROT;" + PickIds({line}) + u"0,0;");
  Cursor(0, 5);
  ExpectLine(id, 0, 1, 0, 2);
  Cursor(-5, 0);
  ExpectLine(id, -1, 0, -2, 0);
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(ById(id), line);
  ExpectLine(id, 1, 0, 2, 0);

  // Scaling: 0.5 right of the base shows 1.5 times the size, however the
  // cursor got there; the final point keeps the last shown factor.
  Type(u"DYNSCL;" + PickIds({line}) + u"0,0,0;");
  Cursor(3, 1);
  Cursor(0.5, 7);
  ExpectLine(id, 1.5, 0, 3, 0);
  Cursor(-1, 0);  // a factor of 0 is passed over
  ExpectLine(id, 1.5, 0, 3, 0);
  Type(u"9,9,9;");
  EXPECT_TRUE(AtRoot());
  ExpectLine(id, 1.5, 0, 3, 0);
}

TEST_F(TransformCmdTest, RotAlnKeepsEachRotationWhenEnded) {
  IMObject* line = Line(1, 0, 2, 0);
  const uint32_t id = Id(line);
  Type(u"ROTALN;" + PickIds({line}) + u"0,0;0,0;1,1;");
  EXPECT_FALSE(AtRoot()) << "it asks for the next pick";
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  ExpectLine(id, 0, 1, 0, 2);
}

TEST_F(TransformCmdTest, StretchMovesOnlyPointsInsideTheWindow) {
  for (const char16_t* keyword : {u"STRETCH", u"QSTRETCH"}) {
    SCOPED_TRACE(std::u16string(keyword).size());
    IMObject* line = Line(0, 0, 4, 0);
    IMObject* away = Line(0, 8, 1, 8);
    const uint32_t id = Id(line);
    Type(std::u16string(keyword) + u";3,-1,0;5,1,0;");
    Cursor(5.5, 1.5);  // the preview
    Type(u"6,2,0;");
    EXPECT_TRUE(AtRoot());
    ExpectLine(id, 0, 0, 5, 1);
    ExpectLine(Id(away), 0, 8, 1, 8);
    Undo();
    ExpectLine(id, 0, 0, 4, 0);
    static_cast<IDbObject*>(line)->DbErase(true);
    static_cast<IDbObject*>(away)->DbErase(true);
  }
}

// Esc or Enter while the target is asked leaves the window's entities as
// they were, shown: the stretch hid them while it previewed.
TEST_F(TransformCmdTest, StretchEndedBeforeItsTargetShowsTheEntitiesAgain) {
  for (const char16_t* end : {u"|", u";"}) {
    SCOPED_TRACE(end[0] == u'|' ? "Esc" : "Enter");
    IMObject* line = Line(0, 0, 4, 0);
    const uint32_t id = Id(line);
    Type(u"STRETCH;3,-1,0;5,1,0;");
    EXPECT_TRUE(static_cast<IDbObject*>(line)->DbIsErased()) << "hidden while the target is asked";
    Cursor(5.5, 1.5);
    Type(end);
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(static_cast<IDbObject*>(line)->DbIsErased());
    ExpectLine(id, 0, 0, 4, 0);
    static_cast<IDbObject*>(line)->DbErase(true);
  }
}

TEST_F(TransformCmdTest, ReSnapReplacesEachPickedEntity) {
  IMObject* line = Line(0.25, 0.5, 2.75, 0.5);
  const uint32_t id = Id(line);
  Type(u"RESNAP;" + PickIds({line}));
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(static_cast<IDbObject*>(line)->DbIsErased());
  ASSERT_NE(ById(id), nullptr);
  Undo();
  EXPECT_EQ(ById(id), line);
}

}  // namespace

// A typed factor, angle or point that would carry a line past the range of
// a double is refused with an alert: the line keeps its place and id, and
// the document keeps its entities.
TEST_F(TransformCmdTest, TransformsThatWouldLeaveTheRangeOfADoubleAreRefused) {
  const char16_t* const cases[] = {
      // %s is the pick
      u"SCALE;%s1.0e300;0,0,0;",
      u"ROTATE;%s90;-1.0e308,0,0;;",
      u"ROTALN;%s-1.0e308,0;0,0;0,1;",
      u"MIRROR;%s-1.0e308,0;-1.0e308,10;",
      u"MOVE;%s0,0,0;1.0e308,0,0;",
      u"COPY;%s0,0,0;1.0e308,0,0;",
      u"STRETCH;1.1e308,-1,0;0.9e308,1,0;1.79e308,0,0;",
  };
  for (const char16_t* c : cases) {
    std::u16string keys = c;
    SCOPED_TRACE(std::string(keys.begin(), keys.end()));
    IMObject* line = Line(1, 0, 1.0e308, 0);
    const uint32_t id = Id(line);
    const GPOINT2D p1 = P2(line, u"p1"), p2 = P2(line, u"p2");
    ASSERT_GT(p2.x, 9.0e307);
    const size_t count = Entities().size();
    const size_t at = keys.find(u"%s");
    if (at != std::u16string::npos) keys.replace(at, 2, PickIds({line}));
    Type(keys);
    EXPECT_TRUE(DropAlert()) << "the refusal is shown";
    if (!AtRoot()) Type(u"|");
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(static_cast<IDbObject*>(line)->DbIsErased());
    EXPECT_EQ(ById(id), line) << "not replaced by a copy";
    EXPECT_EQ(P2(line, u"p1").x, p1.x);
    EXPECT_EQ(P2(line, u"p2").x, p2.x);
    EXPECT_EQ(P2(line, u"p2").y, p2.y);
    EXPECT_EQ(Entities().size(), count);
    static_cast<IDbObject*>(line)->DbErase(true);
    if (IMObject* copy = ById(id); copy && copy != line) static_cast<IDbObject*>(copy)->DbErase(true);
  }
}

// The dynamic scaling follows the cursor; a position whose factor would
// carry the copy past the range of a double is passed over, as a factor of
// 0 is, and the next one scales from what is shown.
TEST_F(TransformCmdTest, DynamicScalingPassesOverAFactorOutOfRange) {
  IMObject* line = Line(1, 0, 1.0e308, 0);
  const uint32_t id = Id(line);
  const GPOINT2D p2 = P2(line, u"p2");
  Type(u"DYNSCL;" + PickIds({line}) + u"0,0,0;");
  Cursor(1.0e308, 0);
  ASSERT_NE(ById(id), nullptr);
  EXPECT_EQ(P2(ById(id), u"p2").x, p2.x) << "passed over";
  Cursor(-0.5, 0);
  EXPECT_EQ(P2(ById(id), u"p2").x, p2.x * 0.5);
  Type(u"9,9,9;");
  EXPECT_TRUE(AtRoot());
  ExpectPt(P2(ById(id), u"p1"), 0.5, 0);
}

}  // namespace transform_cmd_test
