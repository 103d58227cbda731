// Dragging an entity from a mouse press: the tests' world keeps what the
// drag's undo step holds, the document draws the drag cursor when asked,
// and device pixels are drawing units.
#include "commands/edit/EditImpl.h"
#include "commands/edit/tests/EditWorldImpl.h"
#include "tarne/EditCmds.h"

namespace cmd_drag_test {

using namespace cmdtest;

namespace {

enum : MSGID { kDocFileDrawCsr = 26533 };

class DragTest : public EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    pgp[hCsrGDraw] = &gdraw;
    pgp[hCsrDoc] = &doc;
    pgp[hCurDoc] = &doc;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    gdraw.hook = [](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_GPDevToWorld3) return nullptr;
      const auto* r = reinterpret_cast<const MSGS_GPDevToWorld3*>(mp);
      *r->out = GPOINT3D{double(r->in->x), double(r->in->y), 0};
      return RtnBool(true);
    };
    wm.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_WMgrIsCtrlDown) return RtnBool(ctrl);
      return nullptr;
    };
    // The document draws the cursor through the current command at once.
    doc.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == kDocFileDrawCsr && pgp[hCurCmd]) {
        MSGS_CmdDrawCsr d{nullptr, &gdraw, &raw};
        pgp[hCurCmd]->Msg(MSG_CmdDrawCsr, MpPtr(&d));
      }
      return nullptr;
    };
    a = world.Make(1, {1, 2, 0});
  }
  static MOUSEPKT Pkt(int32_t kind, int32_t x, int32_t y) {
    return MOUSEPKT{kind, x, y, 0, nullptr, nullptr, 0, x, y};
  }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p = Pkt(kind, x, y);
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }

  Recorder gdraw;
  GPOINT3D raw{};
  PosEnt* a = nullptr;
  bool ctrl = false;
};

TEST_F(DragTest, HowADragEnds) {
  enum End { kRelease, kEnter, kEscape, kTilde };
  struct Case {
    const char* name;
    int32_t dx, dy;  // the last move, from the press at (10, 10)
    End end;
    bool ctrl;
    bool moved;   // the entity stands moved by (dx, dy)
    bool copied;  // and the original stays where it was
  } cases[] = {
      {"a press and release without moving does nothing", 3, 0, kRelease, false, false, false},
      // The drag starts past 3 pixels in x or in y, each on its own.
      {"3 pixels both ways is no drag", 3, -3, kRelease, false, false, false},
      {"4 pixels up starts the drag", 0, -4, kRelease, false, true, false},
      {"4 pixels left starts the drag", -4, 1, kRelease, false, true, false},
      {"a release drops the entity where it is", 10, 0, kRelease, false, true, false},
      {"Enter drops it too", 10, 0, kEnter, false, true, false},
      {"Esc puts it back and leaves no change", 10, 0, kEscape, false, false, false},
      {"a tilde is an Esc", 10, 0, kTilde, false, false, false},
      {"Ctrl drops a copy and leaves the entity", 10, 0, kRelease, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.Clear();
    a = world.Make(1, {1, 2, 0});
    ctrl = c.ctrl;
    MOUSEPKT press = Pkt(MOUSE_LDOWN, 10, 10);
    ASSERT_NE(StartCmdDrag1New(AsEntity(a), &press), nullptr);
    Mouse(MOUSE_LDRAG, 12, 11);
    Mouse(MOUSE_LDRAG, 10 + c.dx, 10 + c.dy);
    IMObject* cmd = pgp[hCurCmd];
    switch (c.end) {
      case kRelease:
        Mouse(MOUSE_LUP, 10 + c.dx, 10 + c.dy);
        break;
      case kEnter:
        // Not taken as a key: the manager sends the break it means.
        EXPECT_FALSE(AsBool(cmd->Msg(MSG_CmdKey, 13)));
        cmd->Msg(MSG_CmdBreak, 0);
        break;
      case kEscape:
        EXPECT_FALSE(AsBool(cmd->Msg(MSG_CmdKey, 27)));
        cmd->Msg(MSG_CmdAbort, 0);
        break;
      case kTilde:
        EXPECT_TRUE(AsBool(cmd->Msg(MSG_CmdKey, '~')));
        break;
    }
    EXPECT_TRUE(AtRoot());
    const std::vector<PosEnt*> shown = world.Shown();
    ASSERT_EQ(shown.size(), c.copied ? 2u : 1u);
    const PosEnt* placed = shown.back();
    EXPECT_DOUBLE_EQ(placed->at.x, c.moved ? 1 + c.dx : 1);
    EXPECT_DOUBLE_EQ(placed->at.y, c.moved ? 2 + c.dy : 2);
    EXPECT_EQ(placed->id == 1, !c.copied);
    if (c.copied) {
      EXPECT_EQ(shown.front(), a);
    }
    // A change is one undo step that takes it all back.
    EXPECT_EQ(world.marks.size(), c.moved ? 1u : 0u);
    if (c.moved) {
      world.Msg(MSG_DbMLRollbackUndo, 0);
      EXPECT_EQ(world.Shown(), std::vector<PosEnt*>{a});
      EXPECT_DOUBLE_EQ(a->at.x, 1);
    }
  }
}

// The entity a command is still building (the box being typed into) is
// dragged itself: no copy and no undo step of the drag's own; Esc puts it
// back where it was.
TEST_F(DragTest, TheEntityBeingBuiltIsDraggedItself) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    world.Clear();
    a = world.Make(1, {1, 2, 0});
    pgp[hDynEnt] = a;
    MOUSEPKT press = Pkt(MOUSE_LDOWN, 10, 10);
    ASSERT_NE(StartCmdDrag1New(AsEntity(a), &press), nullptr);
    Mouse(MOUSE_LDRAG, 20, 10);
    if (escape)
      pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
    else
      Mouse(MOUSE_LUP, 20, 10);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(world.Shown(), std::vector<PosEnt*>{a});
    EXPECT_EQ(world.ents.size(), 1u) << "no copy";
    EXPECT_DOUBLE_EQ(a->at.x, escape ? 1 : 11);
    EXPECT_TRUE(world.marks.empty());
    EXPECT_EQ(world.rollbacks, 0);
    pgp[hDynEnt] = nullptr;
  }
}

TEST_F(DragTest, APickedSetDroppedOnATargetGoesWhereTheTargetSays) {
  Recorder target;
  pgp[hCsrSheet] = &target;
  struct Case {
    const char* name;
    int32_t result;  // the target's answer to the drop
    double at;       // where the dragged entity stands
    bool copyKept;   // a copy stands at the drop
  } cases[] = {{"taken", 1, 11, false}, {"sent back", 2, 1, false}, {"the target keeps a copy", 3, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.Clear();
    a = world.Make(1, {1, 2, 0});
    Log().clear();
    target.answers.clear();
    target.Answer(MSG_DbDropRcv, static_cast<MPPTR>(c.result));
    IMObject* pick = StartCmdMSelect();
    ASSERT_NE(pick, nullptr);
    ISelSet* set = MakeSelSet(&doc);
    set->SSAdd(a);
    pick->Msg(MSG_CmdSelSet, MpPtr(set));
    // The drag of the set waits for the press.
    ASSERT_FALSE(AtRoot());
    Mouse(MOUSE_LDOWN, 10, 10);
    Mouse(MOUSE_LDRAG, 20, 10);
    Mouse(MOUSE_LUP, 20, 10);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Count(&target, MSG_DbDropRcv), 1);
    const std::vector<PosEnt*> shown = world.Shown();
    ASSERT_EQ(shown.size(), c.copyKept ? 2u : 1u);
    EXPECT_EQ(shown.front()->id, 1u);
    EXPECT_DOUBLE_EQ(shown.front()->at.x, c.at);
    if (c.copyKept) {
      EXPECT_DOUBLE_EQ(shown.back()->at.x, 11);
      EXPECT_NE(shown.back()->id, 1u);
    }
  }
  pgp[hCsrSheet] = nullptr;
}

}  // namespace

}  // namespace cmd_drag_test
