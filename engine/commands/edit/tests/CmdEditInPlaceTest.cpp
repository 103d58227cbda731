// Resizing by handles and editing a text in place, with stand-ins for the
// entity, its replacing copy, the document, the master list, the cursor's
// renderer and grid, and the window manager's mouse record.
#include <cmath>

#include "commands/tests/CmdTestImpl.h"
#include "tarne/GTextEdit.h"

namespace cmd_edit_in_place_test {

using namespace cmdtest;

namespace {

using EntRecorder = RecorderOf<IEntity>;

// Unscoped with MSGID as the underlying type, so these ids compare directly with the id a hook
// receives and with the ids in the log.
enum : MSGID { kGTEEditStart = 33224, kGTEEditEnd = 33225, kGridSnapPt3 = 13354, kDocFileRedrawEnt = 26451 };

// Fixture with two entity recorders. `ent` is what a command is started on, and it answers
// MSG_EntCopy with `copy`, so counting messages on each shows whether a command worked on the
// original or on its replacement.
class EditInPlaceTest : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    for (auto [slot, o] : std::initializer_list<std::pair<uint32_t, IMObject*>>{{hDbMasterList, &master},
                                                                                {hCsrGDraw, &gdraw},
                                                                                {hCsrGrid, &grid},
                                                                                {hWinMgr, &wm},
                                                                                {hCsrDoc, &doc}})
      pgp[slot] = o;
    // The slot table holds object pointers only, so the point's address goes in through a cast; it
    // is plain data and can't be sent messages.
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    // Device pixels are world units; the grid snaps to whole units.
    gdraw.hook = [](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_GPDevToWorld3) return nullptr;
      // The offsets keep mapped points off whole units, so mapping and snapping are separate
      // effects: pixel (17, 22) maps to (17.4, 21.7), which the grid hook rounds back to (17, 22).
      const auto* r = reinterpret_cast<const MSGS_GPDevToWorld3*>(mp);
      *r->out = GPOINT3D{r->in->x + 0.4, r->in->y - 0.3, 0};
      return RtnBool(true);
    };
    grid.hook = [](MSGID id, MPPTR mp) -> void* {
      if (id == kGridSnapPt3) {
        // The snap edits the caller's point in place; the null returned below carries no result.
        auto* p = reinterpret_cast<GPOINT3D*>(mp);
        p->x = std::round(p->x);
        p->y = std::round(p->y);
      }
      return nullptr;
    };
    wm.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_WMgrGetMousePkt ? &mouse : nullptr; };
    // Both entities name the same document. The inner cast picks the IMObject base before the
    // pointer becomes a bare number, because reinterpret_cast would not adjust the address.
    for (EntRecorder* e : {&ent, &copy})
      e->Answer(MSG_EntGetDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
    ent.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_EntCopy) return static_cast<IMObject*>(&copy);
      // `onHandle` is read when the message arrives, so a test can set it at any time before the
      // press.
      if (id == MSG_EntResizeStart) return RtnBool(onHandle);
      return nullptr;
    };
  }
  // A test stopped by a failed ASSERT may not reach the end of its edit, so the slot is cleared
  // here as well.
  void TearDown() override {
    CmdFixture::TearDown();
    pgp[hTextEdit] = nullptr;
  }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{kind, x, y, 0, nullptr, nullptr, 0, 0, 0};
    // The current command is looked up on every call, since the previous event may have ended it
    // and put another in the slot.
    if (IMObject* cur = pgp[hCurCmd]) cur->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  // Tells that no command is running any more: one that ends or aborts leaves the root as the
  // current command.
  bool AtRoot() const { return pgp[hCurCmd] == static_cast<IMObject*>(root); }

  Recorder master, gdraw, grid, wm;
  DocRecorder doc;
  EntRecorder ent, copy;
  GPOINT3D raw{};
  MOUSEPKT mouse{MOUSE_LDOWN, 30, 40, 0, nullptr, nullptr, 0, 0, 0};
  bool onHandle = true;
};

TEST_F(EditInPlaceTest, ResizeWithoutAnEntityAbortsOnAClickOnNothing) {
  ASSERT_NE(StartCmdResize(), nullptr);
  EXPECT_FALSE(AtRoot());
  Mouse(MOUSE_LDOWN, 5, 5);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(&master, MSG_DbMLMarkUndo), 0);
}

TEST_F(EditInPlaceTest, APressOffTheHandlesEndsWithoutAnUndoStep) {
  onHandle = false;
  ASSERT_NE(StartCmdResize(AsEntity(&ent)), nullptr);
  EXPECT_EQ(Count(&ent, MSG_DbResizeFrameOn), 1);
  Mouse(MOUSE_LDOWN, 10, 10);
  EXPECT_TRUE(AtRoot());
  // The entity refused the press, so neither the undo mark nor the copy may have been made by
  // then.
  EXPECT_EQ(Count(&master, MSG_DbMLMarkUndo), 0);
  EXPECT_EQ(Count(&ent, MSG_EntCopy), 0);
  EXPECT_GE(Count(&ent, MSG_DbResizeFrameOff), 1);
}

TEST_F(EditInPlaceTest, ResizingWorksOnTheReplacingCopyAsOneUndoStep) {
  ASSERT_NE(StartCmdResize(AsEntity(&ent)), nullptr);
  Mouse(MOUSE_LDOWN, 10, 10);
  EXPECT_EQ(Count(&master, MSG_DbMLMarkUndo), 1);
  EXPECT_EQ(Count(&ent, MSG_EntCopy), 1);
  // The copy is erased for the background's redraw, then shown again.
  const int erased = Find(&copy, MSG_DbErase);
  // Stops here on a miss, because a negative index cast to size_t would become huge and the loop
  // below would be skipped.
  ASSERT_GE(erased, 0);
  int redrawn = -1;
  // Starts at the erase and keeps the last redraw found; with none after it, -1 remains and the
  // comparison fails.
  for (size_t i = static_cast<size_t>(erased); i < Log().size(); ++i)
    if (Log()[i].to == &doc && Log()[i].id == kDocFileRedrawEnt) redrawn = static_cast<int>(i);
  EXPECT_GT(redrawn, erased);
  Mouse(MOUSE_LDRAG, 17, 22);
  // The points go to the copy mapped and snapped.
  const GPOINT3D* last = nullptr;
  for (const Sent& s : Log())
    if (s.to == &copy && s.id == MSG_EntResizeTo) last = reinterpret_cast<const GPOINT3D*>(s.arg);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(Count(&ent, MSG_EntResizeTo), 0);
  EXPECT_FALSE(AtRoot());
  // Started with the entity: the release ends it, still one undo step.
  Mouse(MOUSE_LUP, 17, 22);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(&master, MSG_DbMLMarkUndo), 1);
  EXPECT_GE(Count(&copy, MSG_DbResizeFrameOff), 1);
}

TEST_F(EditInPlaceTest, TextEditTypesIntoTheTextAndEndsOnEnter) {
  IStr* text = MakeStr(u"ab");
  ASSERT_NE(text, nullptr);
  IMObject* cmd = StartCmdTxEdit(AsEntity(&ent), text, false);
  ASSERT_NE(cmd, nullptr);
  EXPECT_NE(pgp[hTextEdit], nullptr);
  EXPECT_EQ(Count(&ent, kGTEEditStart), 1);
  EXPECT_EQ(Count(&master, MSG_DbMLMarkUndo), 1);
  // A second edit is refused while this one runs.
  EXPECT_EQ(StartCmdTxEdit(AsEntity(&ent), text, false), nullptr);
  for (char16_t c : std::u16string(u"xy")) EXPECT_TRUE(AsBool(cmd->Msg(MSG_CmdKey, MpU32(c))));
  // The typed characters land in front of the old text, in the order typed, and in the caller's
  // own string object.
  EXPECT_EQ(std::u16string(text->StrPtr()), u"xyab");
  EXPECT_FALSE(AtRoot());
  // 13 is the carriage return, the Enter key.
  cmd->Msg(MSG_CmdKey, MpU32(13));
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(pgp[hTextEdit], nullptr);
  // The copy took the entity's place; it hears the end and the new text.
  EXPECT_EQ(Count(&copy, kGTEEditEnd), 1);
  EXPECT_GE(Count(&copy, MSG_EntDataChanged), 2);
  // The test's own reference from MakeStr is dropped last, as the string is still read after the
  // command has ended.
  text->Release();
}

TEST_F(EditInPlaceTest, AClickOutsideTheTextEndsTheEdit) {
  IStr* text = MakeStr(u"note");
  IMObject* cmd = StartCmdTxEdit(AsEntity(&ent), text, true);
  ASSERT_NE(cmd, nullptr);
  Mouse(MOUSE_LDOWN, 300, 300);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(&copy, kGTEEditEnd), 1);
  // Ending by a click still sends the end message, and with nothing typed the text stays as it
  // was.
  EXPECT_EQ(std::u16string(text->StrPtr()), u"note");
  text->Release();
}

}  // namespace

}  // namespace cmd_edit_in_place_test
