// The line commands driven through the command manager with typed keys over
// a real drawing document: chained lines, one undo step a run, the pending
// line dropped on Escape, the rubber band, and refusals.
#include "tests/CmdTestUtil.h"

namespace line_cmd_test {

using namespace vctest;

namespace {

class LineCmdTest : public CmdTest {};

TEST_F(LineCmdTest, ChainedLinesShareTheirEnds) {
  for (const char16_t* keyword : {u"LINE", u"LINE2"}) {
    SCOPED_TRACE(std::u16string(keyword).size());
    const size_t before = Entities().size();
    Type(std::u16string(keyword) + u";0,0;10,0;10,10;|");
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr) << "the pending line is released";
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), before + 2);
    const Ent& a = ents[before];
    const Ent& b = ents[before + 1];
    EXPECT_EQ(a.code, veldb::kClassLine2);
    EXPECT_EQ(b.code, veldb::kClassLine2);
    ExpectPt(P2(a.obj, u"p1"), 0, 0);
    ExpectPt(P2(a.obj, u"p2"), 10, 0);
    ExpectPt(P2(b.obj, u"p1"), 10, 0);
    ExpectPt(P2(b.obj, u"p2"), 10, 10);
  }
}

TEST_F(LineCmdTest, OneUndoRemovesTheWholeRun) {
  Type(u"LINE;0,0;1,0;1,1;0,1;|");
  ASSERT_EQ(Entities().size(), 3u);
  Undo();
  EXPECT_EQ(Entities().size(), 0u);
}

TEST_F(LineCmdTest, OnePointLeavesNothing) {
  Type(u"LINE;3,4;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Entities().size(), 0u);
}

TEST_F(LineCmdTest, RubberBandFollowsTheCursor) {
  Type(u"LINE;1,2;");
  auto* dyn = static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetDynEnt, 0));
  ASSERT_NE(dyn, nullptr);
  EXPECT_TRUE(AsBool(dyn->Msg(MSG_DbIsTemp, 0)));
  // The point request hands the cursor to its asker.
  auto* req = pgp[hCurCmd];
  auto* line = static_cast<IMObject*>(req->Msg(MSG_CmdGetParent, 0));
  ASSERT_NE(line, nullptr);
  GPOINT3D cur{5, 6, 7};
  MSGS_CmdDrawCsr r{nullptr, nullptr, &cur};
  line->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  ExpectPt(P2(dyn, u"p2"), 5, 6);
  Type(u"8,9;|");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  ExpectPt(P2(ents[0].obj, u"p2"), 8, 9);  // the typed end, not the cursor
}

TEST_F(LineCmdTest, Line3TakesTypedPointsExactly) {
  Type(u"LINE3;0,0,0;1,2,3;4,5,6;|");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_EQ(ents[0].code, veldb::kClassLine3);
  ExpectPt(P3(ents[0].obj, u"p1"), 0, 0, 0);
  ExpectPt(P3(ents[0].obj, u"p2"), 1, 2, 3);
  ExpectPt(P3(ents[1].obj, u"p1"), 1, 2, 3);
  ExpectPt(P3(ents[1].obj, u"p2"), 4, 5, 6);
  Undo();
  EXPECT_EQ(Entities().size(), 0u);
}

// A document that takes the class but makes nothing.
class EmptyDoc : public IDocFile {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileCanMake) return RtnBool(true);
    return nullptr;
  }
  void Release() override {}
};

TEST_F(LineCmdTest, NoEntityFromTheDocumentEndsTheCommand) {
  EmptyDoc empty;
  pgp[hCsrDoc] = &empty;
  for (const char16_t* line : {u"LINE;0,0;", u"LINE3;0,0,0;"}) {
    Type(line);
    EXPECT_TRUE(AtRoot()) << "the command ends";
    EXPECT_TRUE(DropAlert()) << "the user is told";
    EXPECT_EQ(pgp[hDynEnt], nullptr);
  }
  pgp[hCsrDoc] = doc;
}

TEST_F(LineCmdTest, RefusingDocumentAlertsOnce) {
  pgp[hCsrDoc] = nullptr;
  Type(u"LINE;0,0;");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(Entities().size(), 0u);
  pgp[hCsrDoc] = doc;
}

}  // namespace

namespace {

// A view of 10 device units to the drawing unit whose plane lies at z = 5.
class ClickView : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPDevToWorld3) {
      const auto* r = MPARMPTR(const MSGS_GPDevToWorld3*);
      *r->out = GPOINT3D{r->in->x / 10.0, r->in->y / 10.0, 5};
    } else if (idMsg == MSG_GPToXYPlane) {
      MPARMPTR(GPOINT3D*)->z = 0;
    }
    return nullptr;
  }
  void Release() override {}
};

TEST_F(LineCmdTest, ClickedPointsMakeTheLine) {
  ClickView view;
  pgp[hCsrGDraw] = &view;
  Type(u"LINE;");
  for (auto [x, y] : {std::pair{13, 27}, {50, 0}}) {
    MOUSEPKT p{};
    p.kind = 2;  // a button press
    p.x = x;
    p.y = y;
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  Type(u"|");
  pgp[hCsrGDraw] = nullptr;
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  ExpectPt(P2(ents[0].obj, u"p1"), 1.3, 2.7);
  ExpectPt(P2(ents[0].obj, u"p2"), 5, 0);
}

}  // namespace

}  // namespace line_cmd_test
