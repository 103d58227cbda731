// The multi-line box is dragged with the mouse while it is typed into: the
// moved box takes the keys typed after the drag and is the one committed;
// Esc during the drag leaves it where it was.
#include "tarne/ClassCodes.h"
#include "tests/EditCmdTestUtil.h"

namespace m_text_drag_test {

using namespace vctest;

namespace {

class MTextDragTest : public EditCmdTest {
 protected:
  // A mouse event at a device point of the 240 x 240 view (20 pixels a unit).
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = p.screenX = x;
    p.y = p.screenY = y;
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  static std::u16string Text(IMObject* e) {
    IStr* s = nullptr;
    return velcmds::GetData(e, u"text", &s, ENTDATA_STG) && s ? s->StrPtr() : u"";
  }
};

TEST_F(MTextDragTest, DraggedBoxTakesTheKeysAndIsCommitted) {
  struct Case {
    bool escape;  // Esc while dragging
    double dx;    // about how far the committed box moved
  };
  for (const Case c : {Case{false, 2.0}, Case{true, 0.0}}) {
    SCOPED_TRACE(c.escape);
    Type(u"MTEXT;1,5;3,3;");
    ASSERT_NE(pgp[hDynEnt], nullptr);
    Type(u"A");
    Mouse(MOUSE_LDOWN, 60, 60);
    Mouse(MOUSE_LDRAG, 100, 60);  // 40 pixels right: 2 units
    if (c.escape)
      pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
    else
      Mouse(MOUSE_LUP, 100, 60);
    EXPECT_FALSE(AtRoot()) << "typing goes on after the drag";
    Type(u"B");
    RightClick();
    ASSERT_TRUE(AtRoot());
    std::vector<Ent> boxes;
    for (const Ent& e : Entities())
      if (e.code == classcodes::kClassMText) boxes.push_back(e);
    ASSERT_EQ(boxes.size(), 1u) << "the box dragged away is not left behind";
    EXPECT_EQ(Text(boxes[0].obj), u"AB");
    const GPOINT2D at = P2(boxes[0].obj, u"origin");
    EXPECT_NEAR(at.x, 1 + c.dx, 0.25) << "about 20 pixels a unit";
    EXPECT_NEAR(at.y, 5, 1e-9);
    static_cast<IDbObject*>(boxes[0].obj)->DbErase(true);  // out of the next case's way
  }
}

// The box gets its object id at its second corner and keeps it through a
// drag and its commit: the document's index finds the committed box under
// it and under no other.
TEST_F(MTextDragTest, TheBoxKeepsItsIdThroughDragAndCommit) {
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag);
    Type(u"MTEXT;1,5;3,3;A");
    ASSERT_NE(pgp[hDynEnt], nullptr);
    const uint32_t id = Id(pgp[hDynEnt]);
    ASSERT_NE(id, 0u);
    if (drag) {
      Mouse(MOUSE_LDOWN, 60, 60);
      Mouse(MOUSE_LDRAG, 100, 60);
      Mouse(MOUSE_LUP, 100, 60);
      EXPECT_EQ(Id(pgp[hDynEnt]), id) << "the moved copy";
    }
    RightClick();
    ASSERT_TRUE(AtRoot());
    IMObject* box = nullptr;
    for (const Ent& e : Entities())
      if (e.code == classcodes::kClassMText) box = e.obj;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Id(box), id);
    EXPECT_EQ(doc->Msg(MSG_IdxGet, MpU32(id)), box);
    EXPECT_EQ(doc->Msg(MSG_IdxGet, MpU32(id + 1)), nullptr) << "no second id";
    // The drag was part of making the box: one undo takes the box away.
    Undo();
    for (const Ent& e : Entities()) EXPECT_NE(e.code, classcodes::kClassMText);
    IMObject* line = Line(0, 0, 1, 0);
    EXPECT_EQ(Id(line), id + 1) << "the next object takes the next id";
    static_cast<IDbObject*>(line)->DbErase(true);
  }
}

// Esc ends the command with the drawing as it was, whether it comes while
// typing, during a drag (which it takes back first) or after one; the box
// being typed into is the command's alone, so no undo brings it back.
TEST_F(MTextDragTest, EscapeLeavesTheDrawingAsItWas) {
  enum Drag { kNone, kDuring, kAfter };
  for (const Drag d : {kNone, kDuring, kAfter}) {
    SCOPED_TRACE(d);
    IMObject* line = Line(0, 0, 1, 0);
    Type(u"MTEXT;1,5;3,3;A");
    ASSERT_NE(pgp[hDynEnt], nullptr);
    const uintptr_t step = reinterpret_cast<uintptr_t>(pgp[hDbMasterList]->Msg(MSG_DbMLOpNow, 0));
    if (d != kNone) {
      Mouse(MOUSE_LDOWN, 60, 60);
      Mouse(MOUSE_LDRAG, 100, 60);
    }
    if (d == kDuring) {
      Type(u"|");
      ASSERT_FALSE(AtRoot()) << "the drag alone is taken back";
      ASSERT_NE(pgp[hDynEnt], nullptr);
      ExpectPt(P2(pgp[hDynEnt], u"origin"), 1, 5);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(pgp[hDbMasterList]->Msg(MSG_DbMLOpNow, 0)), step);
    }
    if (d == kAfter) Mouse(MOUSE_LUP, 100, 60);
    Type(u"|");
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    for (int undo = 0; undo < 2; ++undo) {
      const std::vector<Ent> ents = Entities();
      ASSERT_LE(ents.size(), 1u) << "no box after " << undo << " undo";
      if (!ents.empty()) {
        EXPECT_EQ(ents[0].obj, line);
      }
      Undo();
    }
    EXPECT_TRUE(Entities().empty()) << "the line's own step is undone";
  }
}

TEST_F(MTextDragTest, EscapeAfterADragEndsTheCommand) {
  Type(u"MTEXT;1,5;3,3;A");
  Mouse(MOUSE_LDOWN, 60, 60);
  Mouse(MOUSE_LDRAG, 100, 60);
  Mouse(MOUSE_LUP, 100, 60);
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  for (const Ent& e : Entities()) EXPECT_EQ(Text(e.obj).find(char16_t{27}), std::u16string::npos);
}

}  // namespace

}  // namespace m_text_drag_test
