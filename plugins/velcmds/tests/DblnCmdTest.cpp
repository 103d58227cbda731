// Double lines through typed keys over a real drawing document: mitred
// corners, square far ends, the remembered width, and one undo step a run.
#include "tests/CmdTestUtil.h"

namespace dbln_cmd_test {

using namespace vctest;

namespace {

class DblnCmdTest : public CmdTest {
 protected:
  struct Seg {
    double x1, y1, x2, y2;
  };
  void Expect(const std::vector<Seg>& want) {
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), want.size());
    for (size_t i = 0; i < ents.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ents[i].code, veldb::kClassLine2);
      ExpectPt(P2(ents[i].obj, u"p1"), want[i].x1, want[i].y1);
      ExpectPt(P2(ents[i].obj, u"p2"), want[i].x2, want[i].y2);
    }
  }
};

TEST_F(DblnCmdTest, MitredCornerAndSquareEnds) {
  Type(u"DBLN;2;0,0;10,0;10,10;;");
  EXPECT_TRUE(AtRoot());
  // The inner corner meets at (9,1), the outer at (11,-1).
  Expect({{0, 1, 9, 1}, {0, -1, 11, -1}, {9, 1, 9, 10}, {11, -1, 11, 10}});
  Undo();
  EXPECT_TRUE(Entities().empty()) << "one undo step for the run";
}

TEST_F(DblnCmdTest, EnterTakesTheRememberedWidth) {
  Type(u"DBLN;4;0,0;1,0;;");
  Expect({{0, 2, 1, 2}, {0, -2, 1, -2}});
  Undo();
  Type(u"DBLN;;0,30;10,30;;");
  Expect({{0, 32, 10, 32}, {0, 28, 10, 28}});
}

TEST_F(DblnCmdTest, EscapeKeepsTheGivenSegmentsOnly) {
  Type(u"DBLN;2;0,0;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Entities().empty()) << "one point gives no segment";
  Type(u"DBLN;2;0,0;10,0;|");
  Expect({{0, 1, 10, 1}, {0, -1, 10, -1}});
}

}  // namespace

}  // namespace dbln_cmd_test
