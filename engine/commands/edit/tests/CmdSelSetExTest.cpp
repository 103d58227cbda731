// Extended selection sets over stand-in entities that keep their flags and
// answer copies: highlighting, drawing under a transform, moving (the ids
// stay), copying (new ids), erasing, previews and applied copies.
#include <vector>

#include "commands/edit/tests/EditWorldImpl.h"
#include "tarne/SelSetEx.h"

namespace cmd_sel_set_ex_test {

using namespace cmdtest;

namespace {

// Makes each entity's copy for previews, as a stretching command would.
class Maker : public Recorder {
 public:
  // The hook answers MSG_SSTransformEnt by adding one new copy to the caller's set, with no undo
  // entry for it; other messages get null. The copies take ids from the world's counter, so the
  // first one made in a test is 1000.
  explicit Maker(EditWorld* w) : world(w) {
    hook = [this](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_SSTransformEnt) return nullptr;
      const auto* t = reinterpret_cast<const MSGS_SSTransformEnt*>(mp);
      PosEnt* c = world->Make(world->nextId++);
      // The copy starts out erased, so the checks for a cleared flag prove that the command under
      // test showed it.
      c->erased = true;
      made.push_back(c);
      t->copies->SSAdd(static_cast<IEntity*>(c));
      return nullptr;
    };
  }
  EditWorld* world;
  // Holds the copies in the order made, over several runs: in the preview test 0 and 1 are the
  // previews, 2 and 3 the applied copies.
  std::vector<PosEnt*> made;
};

class SelSetExTest : public EditFixture {
 protected:
  // The entity with id 3 hangs below b and is not added to the set, so the set counts two while
  // the world holds three.
  void SetUp() override {
    EditFixture::SetUp();
    // Redraw requests go to this slot, where the tests count them.
    pgp[hDocMgr] = &docmgr;
    a = world.Make(1);
    b = world.Make(2);
    b->sub = world.Make(3);
    set = MakeSelSet(&doc);
    set->SSAdd(static_cast<IEntity*>(a));
    set->SSAdd(static_cast<IEntity*>(b));
    ex = MakeSelSetEx(&doc, set);
    ASSERT_NE(ex, nullptr);
  }
  void TearDown() override {
    ex->Release();
    EditFixture::TearDown();
  }
  PosEnt *a = nullptr, *b = nullptr;
  ISelSet* set = nullptr;
  ISelSetEx* ex = nullptr;
  Recorder docmgr;
};

}  // namespace

TEST_F(SelSetExTest, MoveKeepsIdsAndCopyMakesNewOnes) {
  EXPECT_EQ(AsU32(ex->Msg(MSG_SSCount, 0)), 2u);  // a set's message goes to the set
  a->selected = true;
  ex->Msg(MSG_SSHighlight, 0);
  EXPECT_FALSE(a->selected);
  EXPECT_TRUE(a->visref && b->visref && b->sub->visref);
  TMATD m{};
  TMIdentity(&m);
  m.m[3][0] = 3;
  m.m[3][1] = -2;
  // Three entities exist here, so the move's copies land at indexes 3 and 4 and the later copies
  // at 5 and 6. The one below b gets no copy of its own.
  const size_t before = world.ents.size();
  ex->Msg(MSG_SSMoveAll, MpPtr(&m));
  ASSERT_EQ(world.ents.size(), before + 2);
  PosEnt* movedA = world.ents[before].get();
  EXPECT_EQ(movedA->id, 1u);
  EXPECT_DOUBLE_EQ(movedA->at.x, 3);
  EXPECT_DOUBLE_EQ(movedA->at.y, -2);
  EXPECT_TRUE(world.ErasedWithUndo(a));
  EXPECT_FALSE(a->visref || b->sub->visref);
  EXPECT_EQ(Count(&doc, MSG_DocFileEraseCsr), 1);

  ex->Msg(MSG_SSCopyAll, MpPtr(&m));
  PosEnt* copyA = world.ents[before + 2].get();
  // A move reuses the source's id and leaves the counter alone, so the first real copy still gets
  // 1000.
  EXPECT_EQ(copyA->id, 1000u);
  EXPECT_EQ(copyA->transforms, 1);
  // The set still holds the original at x = 0, which gives 0 + 3 = 3. Copying the moved entity
  // would have given 6.
  EXPECT_DOUBLE_EQ(copyA->at.x, 3);
  // Highlight, move and copy ask for one redraw each.
  EXPECT_EQ(Count(&docmgr, MSG_DMgrRedrawAll), 3);
}

TEST_F(SelSetExTest, DrawingLeavesTheTransformAsFound) {
  RecorderOf<ITMStack> tms;
  Recorder gp;
  gp.Answer(MSG_GPGetTMStack, reinterpret_cast<MPPTR>(static_cast<ITMStack*>(&tms)));
  TMATD m{};
  // Highlighting comes first, so that the check after drawing can tell whether the reference look
  // was put back.
  ex->Msg(MSG_SSHighlight, 0);
  MSGS_SSDraw d{&gp, &m};
  ex->Msg(MSG_SSDrawMoved, MpPtr(&d));
  EXPECT_EQ(Count(&tms, MSG_TMSPush), 1);
  EXPECT_EQ(Count(&tms, MSG_TMSPop), 1);
  EXPECT_EQ(Count(&gp, MSG_GPTMChanged), 2);
  EXPECT_EQ(a->drawn, 1);
  EXPECT_TRUE(a->visref);  // shown as a reference again after its moved image
  ex->Msg(MSG_SSDrawCopies, MpPtr(&d));
  // One draw comes from the moved image and one from the copies.
  EXPECT_EQ(b->drawn, 2);
  ex->Msg(MSG_SSUnhighlight, 0);
  EXPECT_FALSE(a->visref || b->visref || b->sub->visref);
}

TEST_F(SelSetExTest, PreviewsAndAppliedCopies) {
  Maker maker(&world);
  Recorder view;
  ex->Msg(MSG_SSEraseAll, 0);
  EXPECT_TRUE(a->erased && b->erased);
  MSGS_SSDrawPreview p{&maker, &view};
  ex->Msg(MSG_SSDrawPreview, MpPtr(&p));
  ASSERT_EQ(maker.made.size(), 2u);
  EXPECT_EQ(Count(&view, 26451), 2);
  for (PosEnt* c : maker.made) {
    EXPECT_TRUE(c->temp);
    EXPECT_FALSE(c->erased);
    EXPECT_EQ(c->released, 1);  // dropped after drawing
    // The preview replaced the id that Maker gave the copy.
    EXPECT_EQ(c->id, 0u);
  }
  a->erased = b->erased = false;
  MSGS_SSApplyCopies apply{&maker, 1, 0};
  ex->Msg(MSG_SSApplyCopies, MpPtr(&apply));
  ASSERT_EQ(maker.made.size(), 4u);
  EXPECT_TRUE(world.ErasedWithUndo(a) && world.ErasedWithUndo(b));
  EXPECT_FALSE(maker.made[2]->erased || maker.made[3]->erased);
  EXPECT_EQ(maker.made[2]->released, 0);  // the applied copies stay
}

TEST_F(SelSetExTest, AnEmptySetOnlyRedraws) {
  ISelSetEx* empty = MakeSelSetEx(&doc, nullptr);
  ASSERT_NE(empty, nullptr);
  TMATD m{};
  for (MSGID id : {MSG_SSHighlight, MSG_SSUnhighlight, MSG_SSDeselectAll, MSG_SSEraseAll}) empty->Msg(id, 0);
  empty->Msg(MSG_SSMoveAll, MpPtr(&m));
  // Four messages from the loop and the move make five, so a redraw is asked for even with nothing
  // to change.
  EXPECT_EQ(Count(&docmgr, MSG_DMgrRedrawAll), 5);
  EXPECT_EQ(AsU32(empty->Msg(MSG_SSCount, 0)), 0u);
  empty->Release();
}

}  // namespace cmd_sel_set_ex_test
