// COPY, MOVE, ERASE, LIKE and KEEP over stand-in entities that keep their
// positions and flags, with the tests' world as the master list so that an
// undo step can be rolled back and looked at.
#include <algorithm>

#include "commands/edit/EditImpl.h"
#include "commands/edit/tests/EditWorldImpl.h"
#include "tarne/SelSetEx.h"

namespace cmd_copy_move_test {

using namespace cmdtest;

namespace {

enum : MSGID {
  kEvtObjErased = 6403,
  kDocFileGetEnum = 26448,
  kDocFileRedraw = 26450,
  kDocFileRedrawEnt = 26451
};

// Walks the given entities that are marked selected.
class SelEnum : public IDbEnumObj {
 public:
  explicit SelEnum(std::vector<PosEnt*> e) : ents(std::move(e)) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_DbEnumNext) return nullptr;
    while (pos < ents.size()) {
      PosEnt* e = ents[pos++];
      if (e->selected && !e->erased) return static_cast<IMObject*>(e);
    }
    return nullptr;
  }
  void Release() override {}
  std::vector<PosEnt*> ents;
  size_t pos = 0;
};

class EditCmdTest : public EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    pgp[hDocMgr] = &docmgr;
    pgp[hSubscribe] = &subscribe;
    docmgr.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_DMgrGetCurCanvas ? &canvas : nullptr; };
    canvas.hook = [this](MSGID id, MPPTR) -> void* {
      return id == MSG_CtlGetDoc ? static_cast<IMObject*>(&doc) : nullptr;
    };
    a = world.Make(1, {1, 2, 0});
    b = world.Make(2, {5, 5, 0});
  }
  ISelSet* SetOfAB() {
    ISelSet* s = MakeSelSet(&doc);
    s->SSAdd(a);
    s->SSAdd(b);
    return s;
  }

  Recorder docmgr, canvas, subscribe;
  PosEnt* a = nullptr;
  PosEnt* b = nullptr;
};

TEST_F(EditCmdTest, CopyPlacesOneCopyPerDestinationEachInItsOwnUndoStep) {
  IMObject* cmd = StartCmdCopy();
  ASSERT_NE(cmd, nullptr);
  cmd->Msg(MSG_CmdSelSet, MpPtr(SetOfAB()));
  GPOINT3D base{1, 1, 0};
  cmd->Msg(MSG_CmdGPoint3, MpPtr(&base));
  EXPECT_TRUE(world.marks.empty());
  const GPOINT3D dests[] = {{11, 1, 0}, {1, 21, 0}, {6, 7, 0}};
  for (GPOINT3D d : dests) cmd->Msg(MSG_CmdGPoint3, MpPtr(&d));
  EXPECT_EQ(world.marks.size(), 3u);
  ASSERT_EQ(world.Shown().size(), 8u);
  // Each copy has a new id and lies at its source moved by destination - base.
  for (size_t i = 2; i < world.ents.size(); ++i) {
    const PosEnt* c = world.ents[i].get();
    ASSERT_NE(c->source, nullptr);
    EXPECT_FALSE(c->replacing);
    EXPECT_GE(c->id, 1000u);
    const GPOINT3D& d = dests[(i - 2) / 2];
    EXPECT_DOUBLE_EQ(c->at.x, c->source->at.x + d.x - base.x);
    EXPECT_DOUBLE_EQ(c->at.y, c->source->at.y + d.y - base.y);
  }
  EXPECT_FALSE(a->erased);
  cmd->Msg(MSG_CmdBreak, 0);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(world.rollbacks, 0);
  // The last undo step takes only the last pair of copies.
  world.Msg(MSG_DbMLRollbackUndo, 0);
  EXPECT_EQ(world.Shown().size(), 6u);
}

TEST_F(EditCmdTest, MoveIsOneUndoStepAndACancelLeavesNone) {
  struct Case {
    const char* name;
    bool cancel;
  } cases[] = {{"moved", false}, {"cancelled at the destination", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.Clear();
    a = world.Make(1, {1, 2, 0});
    b = world.Make(2, {5, 5, 0});
    IMObject* cmd = StartCmdMove();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(world.marks.size(), 1u);
    cmd->Msg(MSG_CmdSelSet, MpPtr(SetOfAB()));
    GPOINT3D base{1, 1, 0}, dest{4, -1, 0};
    cmd->Msg(MSG_CmdGPoint3, MpPtr(&base));
    EXPECT_TRUE(a->visref);
    if (c.cancel) {
      cmd->Msg(MSG_CmdAbort, 0);
      EXPECT_TRUE(AtRoot());
      EXPECT_EQ(world.rollbacks, 1);
      EXPECT_TRUE(world.marks.empty());
      EXPECT_FALSE(a->visref);
      EXPECT_EQ(world.Shown(), (std::vector<PosEnt*>{a, b}));
      continue;
    }
    cmd->Msg(MSG_CmdGPoint3, MpPtr(&dest));
    EXPECT_TRUE(AtRoot());
    // The moved copies hold the ids; the sources wait in the undo step.
    const std::vector<PosEnt*> shown = world.Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (PosEnt* e : shown) {
      EXPECT_TRUE(e->replacing);
      EXPECT_EQ(e->id, e->source->id);
      EXPECT_DOUBLE_EQ(e->at.x, e->source->at.x + 3);
      EXPECT_DOUBLE_EQ(e->at.y, e->source->at.y - 2);
    }
    EXPECT_EQ(world.marks.size(), 1u);
    world.Msg(MSG_DbMLRollbackUndo, 0);
    EXPECT_EQ(world.Shown(), (std::vector<PosEnt*>{a, b}));
  }
}

TEST_F(EditCmdTest, EraseKeepsTheIndexEntrySoThatAnUndoFindsTheEntityById) {
  SelEnum en({a, b});
  doc.hook = [&en](MSGID id, MPPTR) -> void* { return id == kDocFileGetEnum ? &en : nullptr; };
  a->selected = true;
  IMObject* cmd = StartCmdErase();
  ASSERT_NE(cmd, nullptr);
  cmd->Msg(MSG_CmdSelected, 1);
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(a->erased);
  EXPECT_FALSE(a->selected);
  EXPECT_FALSE(b->erased);
  EXPECT_EQ(Count(&subscribe, kEvtObjErased), 1);
  // Nothing asked the document to forget the id.
  EXPECT_EQ(Count(&doc, MSG_IdxReplace), 0);
  EXPECT_EQ(Count(&doc, MSG_IdxSet), 0);
  world.Msg(MSG_DbMLRollbackUndo, 0);
  EXPECT_FALSE(a->erased);
}

// A few erased entities are redrawn each where they were; many make one
// redraw of the drawing instead, and every one is still erased and told.
TEST_F(EditCmdTest, EraseRedrawsEachOfAFewEntitiesAndTheDrawingOnceForMany) {
  struct Case {
    size_t count;
    int redrawEnt, invalidate;
  } const cases[] = {{1, 1, 0}, {256, 256, 0}, {257, 0, 1}, {3000, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<PosEnt*> ents;
    for (size_t i = 0; i < c.count; ++i) {
      ents.push_back(world.Make(static_cast<uint32_t>(10 + i), {double(i), 0, 0}));
      ents.back()->selected = true;
    }
    SelEnum en(ents);
    doc.hook = [&en](MSGID id, MPPTR) -> void* { return id == kDocFileGetEnum ? &en : nullptr; };
    Log().clear();
    IMObject* cmd = StartCmdErase();
    ASSERT_NE(cmd, nullptr);
    cmd->Msg(MSG_CmdSelected, static_cast<MPPTR>(c.count));
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(std::all_of(ents.begin(), ents.end(), [](PosEnt* e) { return e->erased && !e->selected; }));
    EXPECT_EQ(Count(&subscribe, kEvtObjErased), static_cast<int>(c.count));
    EXPECT_EQ(Count(&doc, kDocFileRedrawEnt), c.redrawEnt);
    EXPECT_EQ(Count(&doc, MSG_DocFileInvalidate), c.invalidate);
    world.Msg(MSG_DbMLRollbackUndo, 0);
    EXPECT_TRUE(std::none_of(ents.begin(), ents.end(), [](PosEnt* e) { return e->erased; }));
  }
}

TEST_F(EditCmdTest, LikeGivesThePropertiesToTheDrawnEntityAndKeepAlsoToTheDocument) {
  ENTPROPS props{3, 0xff, 7, 9, 0};
  Recorder picked, dyn, cur;
  picked.Answer(MSG_EntGetProps, reinterpret_cast<MPPTR>(&props));
  dyn.Answer(MSG_EntGetDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
  struct Case {
    const char* name;
    IMObject* (*start)();
    int toDoc;
  } cases[] = {{"LIKE", &StartCmdLike, 0}, {"KEEP", &StartCmdKeep, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    // The command being interrupted is drawing dyn.
    auto* drawing = new TestCmd(CMDTYPE_NORMAL);
    pgp[hDynEnt] = &dyn;
    pgp[hCurDoc] = &cur;
    IMObject* cmd = c.start();
    ASSERT_NE(cmd, nullptr);
    cmd->Msg(MSG_CmdEnt, MpPtr(&picked));
    EXPECT_EQ(pgp[hCurCmd], static_cast<IMObject*>(drawing));
    EXPECT_EQ(Count(&dyn, MSG_EntInitAttr), 1);
    EXPECT_EQ(Count(&cur, MSG_EntInitAttr), c.toDoc);
    EXPECT_EQ(Count(&doc, MSG_DocFileInvalidate), 1);
    pgp[hDynEnt] = nullptr;
    drawing->Release();
  }
}

TEST_F(EditCmdTest, ACommandWhoseFirstRequestEndsAtOnceAnswersDone) {
  // With no document to pick in, a request ends as it starts and its asker
  // with it: the starter must not answer the command that is gone.
  cmdmgr.hook = [](MSGID id, MPPTR) -> void* {
    if (id != MSG_CmdMgrRunCmd) return nullptr;
    (new TestCmd(CMDTYPE_REQUEST))->Release();
    return nullptr;
  };
  const struct {
    const char* name;
    IMObject* (*start)();
  } starters[] = {{"COPY", &StartCmdCopy},       {"MOVE", &StartCmdMove}, {"ERASE", &StartCmdErase},
                  {"MSELECT", &StartCmdMSelect}, {"LIKE", &StartCmdLike}, {"KEEP", &StartCmdKeep},
                  {"DYNEDIT", &StartCmdDynEdit}, {"DRAG", &StartCmdDrag}, {"DROP", &StartCmdDrop},
                  {"PATH2", &StartCmdPath2}};
  for (const auto& s : starters) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.start(), reinterpret_cast<IMObject*>(CMDRUN_DONE));
    EXPECT_TRUE(AtRoot());
  }
  cmdmgr.hook = nullptr;
}

}  // namespace

}  // namespace cmd_copy_move_test
