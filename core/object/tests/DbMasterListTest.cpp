#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tarnc.h"

namespace db_master_list_test {

namespace {

// The notices of the master list in the order they came, as id and kind.
std::vector<std::string>* g_noticeLog = nullptr;

// An undoable entity that counts the notices of the master list.
class Ent : public CDbObject {
 public:
  Ent(IMObject* pParent, uint32_t id, int* pDestroyed = nullptr)
      : CDbObject(pParent, id), m_pDestroyed(pDestroyed) {
    m_wFlags |= DBF_UNDOABLE;
  }
  Ent(const Ent&) = delete;
  Ent& operator=(const Ent&) = delete;
  ~Ent() override {
    if (m_pDestroyed) ++*m_pDestroyed;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x10001);
      case MSG_DbMLNotifyErased:
        ++erasedNotes;
        if (g_noticeLog) g_noticeLog->push_back(std::to_string(m_nId) + " erased");
        return IM_RTN_NOTHING;
      case MSG_DbMLNotifyUnerased:
        ++unerasedNotes;
        if (g_noticeLog) g_noticeLog->push_back(std::to_string(m_nId) + " unerased");
        return IM_RTN_NOTHING;
    }
    MSGFWDBASE(CDbObject);
  }
  uint16_t Birth() const { return m_wBirth; }
  uint16_t Death() const { return m_wDeath; }
  int erasedNotes = 0, unerasedNotes = 0;

 private:
  int* m_pDestroyed;
};

class DbMasterListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ml = MakeMasterLists();
    ASSERT_NE(ml, nullptr);
    list = GPObj<IDbObject>(hDocumentList);
  }
  void TearDown() override {
    FreeMasterLists();
    InitGPPtrs();
  }
  uint32_t Now() { return ml->DbMLOpNow(); }

  IDbMasterList* ml = nullptr;
  IDbObject* list = nullptr;
  // Objects still alive when the body returns are released by TearDown, so
  // the count they bump must outlive the body.
  int destroyed = 0;
};

TEST_F(DbMasterListTest, NothingToUndoOrRedoAtTheStart) {
  auto* e = new Ent(list, 1);
  ml->DbMLUndo();
  EXPECT_EQ(Now(), 0u);
  ml->DbMLRedo();
  ml->DbMLRedoAll();
  EXPECT_EQ(Now(), 0u);
  EXPECT_EQ(e->erasedNotes + e->unerasedNotes, 0);
}

TEST_F(DbMasterListTest, WorkedExample) {
  auto* B = new Ent(list, 2);
  ml->DbMLMarkUndo();
  EXPECT_EQ(Now(), 1u);
  auto* A = new Ent(list, 1, &destroyed);
  EXPECT_EQ(A->Birth(), 1);
  B->DbErase(true);
  EXPECT_EQ(B->Death(), 1);

  ml->DbMLUndo();
  EXPECT_EQ(Now(), 0u);
  EXPECT_TRUE(A->DbIsErased());
  EXPECT_FALSE(B->DbIsErased());
  EXPECT_EQ(A->erasedNotes, 1);
  EXPECT_EQ(B->unerasedNotes, 1);

  ml->DbMLRedo();
  EXPECT_EQ(Now(), 1u);
  EXPECT_FALSE(A->DbIsErased());
  EXPECT_TRUE(B->DbIsErased());
  EXPECT_EQ(A->unerasedNotes, 1);
  EXPECT_EQ(B->erasedNotes, 1);

  ml->DbMLUndo();
  ml->DbMLMarkUndo();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(B->DbIsErased());
  EXPECT_EQ(B->Death(), DBOP_NEVER);
  EXPECT_EQ(Now(), 1u);
  ml->DbMLRedo();
  EXPECT_EQ(Now(), 1u);
  EXPECT_FALSE(B->DbIsErased());
}

// A move tells the undoable objects whose state it changes, and no other:
// what a step did not touch is not visited.
TEST_F(DbMasterListTest, AMoveNoticesOnlyTheObjectsItChanges) {
  auto* old = new Ent(list, 1);
  auto* fixedObj = new Ent(list, 2);
  fixedObj->DbSetUndoable(false);
  ml->DbMLMarkUndo();
  auto* made = new Ent(list, 3);
  fixedObj->DbErase(true);
  ml->DbMLMarkUndo();
  auto* gone = new Ent(list, 4);
  old->DbErase(true);
  ml->DbMLMarkUndo();
  struct Case {
    const char* name;
    void (IDbMasterList::*move)();
    int madeErased, madeUnerased, goneErased, goneUnerased, oldErased, oldUnerased;
  } const cases[] = {
      // now 3 -> 2: the last step (which made nothing) is undone.
      {"undo an empty step", &IDbMasterList::DbMLUndo, 0, 0, 0, 0, 0, 0},
      // 2 -> 1: "gone" was born at 2, "old" died at 2.
      {"undo", &IDbMasterList::DbMLUndo, 0, 0, 1, 0, 0, 1},
      // 1 -> 2.
      {"redo", &IDbMasterList::DbMLRedo, 0, 0, 1, 1, 1, 1},
      // 2 -> 1 -> 0: "made" was born at 1.
      {"undo", &IDbMasterList::DbMLUndo, 0, 0, 2, 1, 1, 2},
      {"undo", &IDbMasterList::DbMLUndo, 1, 0, 2, 1, 1, 2},
      // 0 -> 3 at once.
      {"redo all", &IDbMasterList::DbMLRedoAll, 1, 1, 2, 2, 2, 2},
      // A mark with nothing to redo revives and drops nothing.
      {"mark", &IDbMasterList::DbMLMarkUndo, 1, 1, 2, 2, 2, 2},
  };
  for (const auto& c : cases) {
    (ml->*c.move)();
    EXPECT_EQ(made->erasedNotes, c.madeErased) << c.name << " at " << Now();
    EXPECT_EQ(made->unerasedNotes, c.madeUnerased) << c.name << " at " << Now();
    EXPECT_EQ(gone->erasedNotes, c.goneErased) << c.name << " at " << Now();
    EXPECT_EQ(gone->unerasedNotes, c.goneUnerased) << c.name << " at " << Now();
    EXPECT_EQ(old->erasedNotes, c.oldErased) << c.name << " at " << Now();
    EXPECT_EQ(old->unerasedNotes, c.oldUnerased) << c.name << " at " << Now();
    EXPECT_EQ(fixedObj->erasedNotes + fixedObj->unerasedNotes, 0) << c.name;
  }
  EXPECT_EQ(Now(), 4u);
  EXPECT_FALSE(made->DbIsErased());
  EXPECT_FALSE(gone->DbIsErased());
  EXPECT_TRUE(old->DbIsErased());
  EXPECT_TRUE(fixedObj->DbIsErased());
}

// A command that hides or shows objects by their erased flag alone (a
// preview, a drag) leaves them to the clock, which tells them their state
// at its next move as a walk of every object would: a mark tells the living
// ones, an undo or a redo every one of them, whatever step they were made
// or erased in. Objects that are not undoable keep what they were given.
TEST_F(DbMasterListTest, AnObjectWhoseFlagWasSetAsideIsToldItsStateAtTheNextMove) {
  auto* hidden = new Ent(list, 1);
  auto* fixedObj = new Ent(list, 2);
  fixedObj->DbSetUndoable(false);
  auto* gone = new Ent(list, 4);
  ml->DbMLMarkUndo();
  auto* made = new Ent(list, 3);
  gone->DbErase(true);
  ml->DbMLMarkUndo();
  struct State {
    bool erased;
    int erasedNotes, unerasedNotes;
  };
  struct Case {
    const char* name;
    void (IDbMasterList::*move)();
    bool hide;  // hidden's and fixedObj's flags are set just before the move
    bool show;  // gone's flag is cleared just before the move
    State hidden, gone;
  } const cases[] = {
      {"mark", &IDbMasterList::DbMLMarkUndo, true, true, {false, 0, 1}, {false, 0, 0}},
      {"undo an empty step", &IDbMasterList::DbMLUndo, false, false, {false, 0, 1}, {true, 1, 0}},
      {"undo", &IDbMasterList::DbMLUndo, true, false, {false, 0, 2}, {true, 1, 0}},
      {"undo again, untouched", &IDbMasterList::DbMLUndo, false, false, {false, 0, 2}, {false, 1, 1}},
      {"redo all", &IDbMasterList::DbMLRedoAll, true, false, {false, 0, 3}, {true, 2, 1}},
  };
  for (const auto& c : cases) {
    if (c.hide) {
      hidden->DbSetErased(true);
      fixedObj->DbSetErased(true);
    }
    if (c.show) gone->DbSetErased(false);
    (ml->*c.move)();
    EXPECT_EQ(hidden->DbIsErased(), c.hidden.erased) << c.name;
    EXPECT_EQ(hidden->erasedNotes, c.hidden.erasedNotes) << c.name;
    EXPECT_EQ(hidden->unerasedNotes, c.hidden.unerasedNotes) << c.name;
    EXPECT_EQ(gone->DbIsErased(), c.gone.erased) << c.name;
    EXPECT_EQ(gone->erasedNotes, c.gone.erasedNotes) << c.name;
    EXPECT_EQ(gone->unerasedNotes, c.gone.unerasedNotes) << c.name;
    EXPECT_TRUE(fixedObj->DbIsErased()) << c.name;
    EXPECT_EQ(fixedObj->erasedNotes + fixedObj->unerasedNotes, 0) << c.name;
  }
  EXPECT_FALSE(made->DbIsErased());
}

// An object that took over another's place and id: undoing its step erases
// it and revives the other, redoing does the reverse. Erasures are told
// first, so a list that maps ids to objects ends up with the living one
// whichever of the two the chain holds first.
TEST_F(DbMasterListTest, ErasuresAreToldBeforeRevivals) {
  for (const bool copyFirst : {false, true}) {
    SCOPED_TRACE(copyFirst ? "the copy before the original" : "the copy after the original");
    ml->DbMLMarkUndo();
    auto* orig = new Ent(list, 7);
    ml->DbMLMarkUndo();
    auto* copy = new Ent(nullptr, 7);
    if (copyFirst) {
      copy->DbInsBefore(orig);
    } else {
      copy->DbInsAfter(orig);
    }
    orig->DbErase(true);
    std::vector<std::string> log;
    g_noticeLog = &log;
    ml->DbMLUndo();
    ml->DbMLRedo();
    g_noticeLog = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"7 erased", "7 unerased", "7 erased", "7 unerased"}));
    EXPECT_TRUE(orig->DbIsErased());
    EXPECT_FALSE(copy->DbIsErased());
    EXPECT_EQ(copy->unerasedNotes, 1);
    EXPECT_EQ(orig->unerasedNotes, 1);
    ml->DbMLMarkLimit();
    copy->DbRemove();
    copy->Release();
    orig->DbRemove();
    orig->Release();
  }
}

// An object made while the clock stood at 0 is born when it is first linked
// or moved, and undoing that step takes it away, whichever way it came in.
TEST_F(DbMasterListTest, AnObjectBornWhenLinkedGoesWithItsStep) {
  auto* ref = new Ent(list, 1);
  ref->DbSetUndoable(false);
  struct Case {
    const char* name;
    bool loose;
    void (*link)(Ent* e, IDbObject* list, IDbObject* ref);
  } const cases[] = {
      {"appended", true, [](Ent* e, IDbObject* l, IDbObject*) { l->DbAppend(e); }},
      {"inserted next", true, [](Ent* e, IDbObject*, IDbObject* r) { e->DbInsNext(r); }},
      {"inserted after", true, [](Ent* e, IDbObject*, IDbObject* r) { e->DbInsAfter(r); }},
      {"moved to the end", false, [](Ent* e, IDbObject*, IDbObject*) { e->DbMoveToLast(); }},
  };
  std::vector<Ent*> made;
  for (const auto& c : cases) made.push_back(new Ent(c.loose ? nullptr : list, 10));
  ml->DbMLMarkUndo();
  for (size_t i = 0; i < made.size(); ++i) {
    cases[i].link(made[i], list, ref);
    EXPECT_EQ(made[i]->Birth(), 1) << cases[i].name;
  }
  ml->DbMLUndo();
  for (size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(made[i]->DbIsErased()) << cases[i].name;
  ml->DbMLRedo();
  for (size_t i = 0; i < made.size(); ++i) EXPECT_FALSE(made[i]->DbIsErased()) << cases[i].name;
}

// Objects the chain does not hold are not the clock's: an undone step's
// object that someone took out of its list and still holds is neither
// noticed nor released by the next mark.
TEST_F(DbMasterListTest, ObjectsOutsideTheChainAreLeftAlone) {
  ml->DbMLMarkUndo();
  MRef<Ent> loose(new Ent(nullptr, 1));  // stamped, never linked
  MRef<Ent> taken(new Ent(list, 2));
  taken->AddRef();  // the list's and ours
  taken->DbRemove();
  auto* kept = new Ent(list, 3, &destroyed);
  ml->DbMLUndo();
  EXPECT_EQ(loose->erasedNotes + taken->erasedNotes, 0);
  EXPECT_FALSE(loose->DbIsErased());
  EXPECT_TRUE(kept->DbIsErased());
  ml->DbMLMarkUndo();
  EXPECT_EQ(destroyed, 1);
  EXPECT_GE(loose->RefCount(), 1);
  EXPECT_GE(taken->RefCount(), 1);
  EXPECT_EQ(loose->erasedNotes + taken->erasedNotes, 0);
  taken->Release();  // the list's reference, which the removal left to us
}

// Objects made and ended between the moves (enumerators' markers, commands)
// leave nothing behind that a later move could reach.
TEST_F(DbMasterListTest, ObjectsEndedBeforeTheMoveAreNotReached) {
  ml->DbMLMarkUndo();
  auto* e = new Ent(list, 1);
  for (int i = 0; i < 20000; ++i) {
    auto* t = new Ent(list, 100);
    if (i % 2) t->DbErase(true);
    if (i % 3) t->DbSetErased(true);
    t->DbRemove();
    t->Release();
    MRef<IDbEnumObj> walk(list->DbGetEnum());
    if (i % 1000 == 0) ml->DbMLMarkUndo();
  }
  while (Now() > 0) ml->DbMLUndo();
  EXPECT_TRUE(e->DbIsErased());
  EXPECT_EQ(e->erasedNotes, 1);
  ml->DbMLRedoAll();
  EXPECT_FALSE(e->DbIsErased());
  EXPECT_EQ(list->DbFirstSL(), e);
  EXPECT_EQ(list->DbLastMainSL(), e);
}

// A child that joined a parent made later in the same step goes with the
// parent's span when a mark drops the undone step: it is released once and
// the mark tells only the parent.
TEST_F(DbMasterListTest, AMarkDropsAnUndoneSpanWholeWhateverOrderItsObjectsWereMadeIn) {
  ml->DbMLMarkUndo();
  auto* child = new Ent(list, 2, &destroyed);
  auto* parent = new Ent(list, 1, &destroyed);
  child->AddRef();
  child->DbRemove();
  parent->DbAppend(child);
  child->Release();
  ml->DbMLUndo();
  EXPECT_TRUE(child->DbIsErased());
  EXPECT_TRUE(parent->DbIsErased());
  const int childNotes = child->erasedNotes;
  std::vector<std::string> log;
  g_noticeLog = &log;
  ml->DbMLMarkUndo();
  g_noticeLog = nullptr;
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(log, std::vector<std::string>{"1 erased"});
  EXPECT_EQ(childNotes, 1);
  EXPECT_TRUE(list->DbSLEmpty());
}

// Passes everything on to the master list, as a caller that counts the
// marks does from the master-list slot.
class Relay : public IMObject {
 public:
  explicit Relay(IMObject* inner) : m_inner(inner) {}
  void* Msg(MSGDISPATCH) override { return m_inner->Msg(idMsg, mp); }
  void Release() override {}

 private:
  IMObject* m_inner;
};

// Objects stamped while a relay stands in the slot carry the list's own
// numbers: its undos, redos and marks reach them.
TEST_F(DbMasterListTest, ObjectsStampedThroughARelayAreUndone) {
  auto* e = new Ent(list, 1);
  Relay relay(ml);
  pgp[hDbMasterList] = &relay;
  relay.Msg(MSG_DbMLMarkUndo, 0);
  auto* made = new Ent(list, 2);
  e->DbErase(true);
  relay.Msg(MSG_DbMLMarkUndo, 0);
  auto* undone = new Ent(list, 3, &destroyed);
  relay.Msg(MSG_DbMLUndo, 0);
  relay.Msg(MSG_DbMLUndo, 0);
  EXPECT_TRUE(made->DbIsErased());
  EXPECT_TRUE(undone->DbIsErased());
  EXPECT_FALSE(e->DbIsErased());
  relay.Msg(MSG_DbMLRedo, 0);
  EXPECT_FALSE(made->DbIsErased());
  EXPECT_TRUE(e->DbIsErased());
  relay.Msg(MSG_DbMLMarkUndo, 0);
  EXPECT_EQ(destroyed, 1);
  pgp[hDbMasterList] = ml;
}

// A master list that lost the slot to another one still undoes, by walking
// its chain.
TEST_F(DbMasterListTest, AListWithoutTheIndexStillUndoes) {
  auto* e = new Ent(list, 1);
  auto* other = new CDbMasterList();  // takes the slot and the index
  pgp[hDbMasterList] = ml;
  other->Release();
  ml->DbMLMarkUndo();
  auto* made = new Ent(list, 2);
  e->DbErase(true);
  ml->DbMLUndo();
  EXPECT_TRUE(made->DbIsErased());
  EXPECT_FALSE(e->DbIsErased());
  ml->DbMLRedo();
  EXPECT_FALSE(made->DbIsErased());
  EXPECT_TRUE(e->DbIsErased());
  ml->DbMLUndo();
  ml->DbMLMarkUndo();
  EXPECT_EQ(list->DbFirstSL(), e);
  EXPECT_EQ(list->DbLastMainSL(), e);
  EXPECT_FALSE(e->DbIsErased());
}

TEST_F(DbMasterListTest, FlipAlternatesAndUndoAtTheFloorCountsAsUndo) {
  ml->DbMLMarkUndo();
  auto* e = new Ent(list, 1);
  ml->DbMLUndo();
  EXPECT_TRUE(e->DbIsErased());
  ml->DbMLFlip();
  EXPECT_FALSE(e->DbIsErased());
  ml->DbMLFlip();
  EXPECT_TRUE(e->DbIsErased());
  // At the floor the undo does nothing, yet the next flip redoes.
  ml->DbMLUndo();
  EXPECT_EQ(Now(), 0u);
  ml->DbMLFlip();
  EXPECT_EQ(Now(), 1u);
  EXPECT_FALSE(e->DbIsErased());
}

TEST_F(DbMasterListTest, LimitAndPurgeMakeEarlierStepsPermanent) {
  struct Case {
    const char* name;
    std::function<void(IDbMasterList*)> op;
  } const cases[] = {
      {"mark limit", &IDbMasterList::DbMLMarkLimit},
      {"purge", &IDbMasterList::DbMLPurge},
  };
  for (const auto& c : cases) {
    ml->DbMLMarkUndo();
    auto* e = new Ent(list, 1);
    ml->DbMLMarkUndo();
    const uint32_t now = Now();
    c.op(ml);
    EXPECT_EQ(Now(), now + 1) << c.name;
    ml->DbMLUndo();
    EXPECT_EQ(Now(), now + 1) << c.name;
    EXPECT_FALSE(e->DbIsErased()) << c.name;
    e->Release();
  }
}

TEST_F(DbMasterListTest, PurgeReleasesTheDeadAndKeepsTheLiving) {
  auto* pKept = new Ent(list, 1, &destroyed);
  auto* pGone = new Ent(list, 2, &destroyed);
  new Ent(pGone, 3, &destroyed);
  auto* pFixed = new Ent(list, 4, &destroyed);
  pFixed->DbSetUndoable(false);
  ml->DbMLMarkUndo();
  pGone->DbErase(true);
  pFixed->DbErase(true);
  ml->DbMLPurge();
  EXPECT_EQ(destroyed, 2);  // the erased object with its child
  EXPECT_EQ(pKept->erasedNotes, 0);
  EXPECT_EQ(list->DbFirstSL(), pKept);
  EXPECT_EQ(pKept->DbNextMain(), pFixed);
}

TEST_F(DbMasterListTest, AnObjectErasedThenUndoneIsRevivedForGoodByTheNextMark) {
  auto* e = new Ent(list, 1);
  ml->DbMLMarkUndo();
  e->DbErase(true);
  ml->DbMLUndo();
  EXPECT_FALSE(e->DbIsErased());
  EXPECT_EQ(e->Death(), 1);
  ml->DbMLMarkUndo();
  EXPECT_EQ(e->Death(), DBOP_NEVER);
  ml->DbMLMarkUndo();
  ml->DbMLUndo();
  ml->DbMLUndo();
  EXPECT_FALSE(e->DbIsErased());
}

TEST_F(DbMasterListTest, AnObjectMadeInAnUndoneStepEndsWithItsSpanAtTheNextMark) {
  ml->DbMLMarkUndo();
  auto* e = new Ent(list, 1, &destroyed);
  auto* child = new Ent(e, 2, &destroyed);
  child->DbSetUndoable(false);
  ml->DbMLUndo();
  EXPECT_EQ(destroyed, 0);
  ml->DbMLMarkUndo();
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(list->DbSLEmpty());
}

TEST_F(DbMasterListTest, AnEditedObjectGetsNoEraseNotice) {
  ml->DbMLMarkUndo();
  auto* e = new Ent(list, 1);
  e->DbSetEdited(true);
  ml->DbMLUndo();
  EXPECT_TRUE(e->DbIsErased());
  EXPECT_EQ(e->erasedNotes, 0);
  ml->DbMLRedo();
  EXPECT_EQ(e->unerasedNotes, 1);
}

TEST_F(DbMasterListTest, RollbackTakesBackTheStepAndForgetsIt) {
  auto* B = new Ent(list, 2);
  ml->DbMLMarkUndo();
  ml->DbMLMarkUndo();
  new Ent(list, 1, &destroyed);
  B->DbErase(true);
  ml->DbMLRollbackUndo();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(B->DbIsErased());
  EXPECT_EQ(B->Death(), DBOP_NEVER);
  EXPECT_EQ(Now(), 1u);
  ml->DbMLRedo();
  ml->DbMLRedoAll();
  EXPECT_EQ(Now(), 1u);
}

TEST_F(DbMasterListTest, RedoAllGoesToTheLimit) {
  ml->DbMLMarkUndo();
  auto* a = new Ent(list, 1);
  ml->DbMLMarkUndo();
  auto* b = new Ent(list, 2);
  ml->DbMLUndo();
  ml->DbMLUndo();
  EXPECT_TRUE(a->DbIsErased());
  EXPECT_TRUE(b->DbIsErased());
  ml->DbMLRedoAll();
  EXPECT_EQ(Now(), 2u);
  EXPECT_FALSE(a->DbIsErased());
  EXPECT_FALSE(b->DbIsErased());
}

// An undone object must not come back after a limit was marked.
TEST_F(DbMasterListTest, MarkLimitDropsWhatCouldBeRedone) {
  ml->DbMLMarkUndo();
  auto* pUndone = new Ent(list, 1, &destroyed);
  ml->DbMLUndo();
  ml->DbMLMarkLimit();
  EXPECT_EQ(destroyed, 1);
  ml->DbMLMarkUndo();
  new Ent(list, 2);
  ml->DbMLUndo();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list->DbFindChildId(1), nullptr);
  (void)pUndone;
}

// An object brought back by undo must stay after a purge.
TEST_F(DbMasterListTest, PurgeKeepsWhatAnUndoRevived) {
  auto* e = new Ent(list, 1);
  ml->DbMLMarkUndo();
  e->DbErase(true);
  ml->DbMLUndo();
  ml->DbMLPurge();
  ml->DbMLMarkUndo();
  new Ent(list, 2);
  ml->DbMLUndo();
  EXPECT_FALSE(e->DbIsErased());
}

// A purge that follows one with nothing to do still finds what each of these
// left: an object erased, one made in an undone step, one erased in an
// undone step (mended: alive for good), one made undoable after its erasure.
TEST_F(DbMasterListTest, APurgeAfterAnIdleOneStillFindsWhatWasLeft) {
  struct Case {
    const char* name;
    // Makes the object, purges, then leaves it for the next purge.
    std::function<Ent*(IDbMasterList*, IDbObject*, uint32_t, int*)> leave;
    bool released;
  };
  const Case cases[] = {
      {"erased",
       [](IDbMasterList* m, IDbObject* l, uint32_t id, int* d) {
         auto* e = new Ent(l, id, d);
         m->DbMLPurge();
         m->DbMLMarkUndo();
         e->DbErase(true);
         return e;
       },
       true},
      {"made in an undone step",
       [](IDbMasterList* m, IDbObject* l, uint32_t id, int* d) {
         m->DbMLPurge();
         m->DbMLMarkUndo();
         auto* e = new Ent(l, id, d);
         m->DbMLUndo();
         return e;
       },
       true},
      {"erased in an undone step",
       [](IDbMasterList* m, IDbObject* l, uint32_t id, int* d) {
         auto* e = new Ent(l, id, d);
         m->DbMLPurge();
         m->DbMLMarkUndo();
         e->DbErase(true);
         m->DbMLUndo();
         return e;
       },
       false},
      {"made undoable after its erasure",
       [](IDbMasterList* m, IDbObject* l, uint32_t id, int* d) {
         auto* e = new Ent(l, id, d);
         e->DbSetUndoable(false);
         m->DbMLMarkUndo();
         e->DbErase(true);
         m->DbMLPurge();  // passes over it: not undoable
         e->DbSetUndoable(true);
         return e;
       },
       true},
  };
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = destroyed;
    Ent* e = c.leave(ml, list, id++, &destroyed);
    ml->DbMLPurge();
    EXPECT_EQ(destroyed - before, c.released ? 1 : 0);
    if (!c.released) {
      EXPECT_EQ(e->Death(), DBOP_NEVER);
      EXPECT_FALSE(e->DbIsErased());
    }
  }
}

// Operation numbers are 16-bit and 0xFFFF means never erased.
TEST_F(DbMasterListTest, LongSessionsRenumberBeforeTheWrapAndKeepRecentUndo) {
  auto* pOld = new Ent(list, 1, &destroyed);
  ml->DbMLMarkUndo();
  pOld->DbErase(true);  // erased long before the steps that stay undoable
  auto* pKept = new Ent(list, 2, &destroyed);
  while (Now() < CDbMasterList::kRenumberAt - 3) ml->DbMLMarkUndo();
  auto* pLate = new Ent(list, 3, &destroyed);  // born 3 steps before the renumbering
  ml->DbMLMarkUndo();
  pKept->DbErase(true);
  uint32_t highest = 0;
  for (int i = 0; i < 5; ++i) {
    ml->DbMLMarkUndo();
    highest = std::max(highest, Now());
  }
  EXPECT_LT(highest, 0xFFFFu);
  EXPECT_LT(Now(), 0x8000u);
  EXPECT_EQ(destroyed, 1);  // pOld, whose step can no longer be undone
  EXPECT_TRUE(pKept->DbIsErased());

  for (int i = 0; i < 6; ++i) ml->DbMLUndo();
  EXPECT_FALSE(pLate->DbIsErased());
  EXPECT_FALSE(pKept->DbIsErased());
  ml->DbMLUndo();
  EXPECT_TRUE(pLate->DbIsErased());
  ml->DbMLRedoAll();
  EXPECT_FALSE(pLate->DbIsErased());
  EXPECT_TRUE(pKept->DbIsErased());

  // Far more steps than the numbers hold: undo and redo still work.
  for (int i = 0; i < 70000; ++i) {
    ml->DbMLMarkUndo();
    ASSERT_LT(Now(), 0xFFFFu);
  }
  auto* pLast = new Ent(list, 4, &destroyed);
  ml->DbMLMarkUndo();
  ml->DbMLUndo();
  ml->DbMLUndo();
  EXPECT_TRUE(pLast->DbIsErased());
  EXPECT_FALSE(pLate->DbIsErased());
  ml->DbMLRedoAll();
  EXPECT_FALSE(pLast->DbIsErased());
}

// Thousands of objects made, erased and ended around a compaction of the
// index and a renumbering (which makes the index again from the chain),
// with new objects taking the places of ended ones: every undo and redo
// still answers each living object's state.
TEST_F(DbMasterListTest, ManyObjectsKeepTheirStatesAcrossCompactionAndRenumbering) {
  struct Tracked {
    Ent* p;
    int made, erased;  // marks done when made and erased; erased -1: never
    bool ended = false;
  };
  std::vector<Tracked> objs;
  int marks = 0;
  const auto mark = [&] {
    ml->DbMLMarkUndo();
    ++marks;
  };
  const auto make = [&](int n) {
    for (int i = 0; i < n; ++i)
      objs.push_back({new Ent(list, static_cast<uint32_t>(objs.size() + 1)), marks, -1});
  };
  const auto erase = [&](Tracked& t) {
    t.p->DbErase(true);
    t.erased = marks;
  };
  const auto end = [&](Tracked& t) {
    t.p->DbRemove();
    t.p->Release();
    t.ended = true;
  };
  // The states at `at` marks: alive from the mark it was made at until the
  // one it was erased at.
  const auto check = [&](int at, const char* what) {
    int wrong = 0;
    for (const Tracked& t : objs) {
      if (t.ended) continue;
      const bool alive = t.made <= at && (t.erased < 0 || at < t.erased);
      if (t.p->DbIsErased() == alive) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << what << " at " << at << " marks";
  };

  while (Now() < CDbMasterList::kRenumberAt - 8) mark();
  const int first = marks;
  make(9000);
  mark();
  // Most of the first objects end: the next mark compacts the index.
  for (size_t i = 0; i < 9000; ++i) {
    if (i % 3) {
      end(objs[i]);
    } else if (i % 6 == 0) {
      erase(objs[i]);
    }
  }
  mark();
  make(3000);
  for (size_t i = 0; i < 9000; i += 6) erase(objs[i + 3]);
  for (size_t i = 9000; i < objs.size(); i += 4) end(objs[i]);
  for (size_t i = 9001; i < objs.size(); i += 4) erase(objs[i]);
  make(1000);  // in the same step: likely at the addresses of those just ended
  mark();
  for (int i = 0; i < 2; ++i) ml->DbMLUndo();
  check(first + 1, "undo before the renumbering");
  ml->DbMLRedoAll();
  check(marks, "redo all before the renumbering");
  // On past the renumbering.
  const uint32_t before = Now();
  for (int i = 0; i < 11; ++i) mark();
  ASSERT_LT(Now(), before);
  check(marks, "after the marks");
  const int last = marks;
  for (int at = last - 1; at >= first - 1; --at) {
    ml->DbMLUndo();
    check(at, "undo");
  }
  for (int at = first; at <= first + 3; ++at) {
    ml->DbMLRedo();
    check(at, "redo");
  }
  ml->DbMLRedoAll();
  check(last, "redo all");
  // A mark after an undo drops what was made in the undone step.
  for (int i = 0; i < 13; ++i) ml->DbMLUndo();
  check(first + 1, "undo again");
  mark();
  for (Tracked& t : objs)
    if (!t.ended && t.made > first + 1) t.ended = true;  // released by the mark
  for (Tracked& t : objs)
    if (t.erased > first + 1) t.erased = -1;  // revived for good
  marks = first + 2;
  check(marks, "after the mark");
  ml->DbMLUndo();
  ml->DbMLUndo();
  check(first, "undo after the mark");
  ml->DbMLRedoAll();
  check(first + 2, "redo all after the mark");
  // A limit makes every step so far permanent, and the next mark compacts
  // the index down to nothing: the objects it held are stamped afresh.
  ml->DbMLMarkLimit();
  ++marks;
  mark();
  for (size_t i = 0; i < objs.size(); i += 5)
    if (!objs[i].ended && !objs[i].p->DbIsErased()) erase(objs[i]);
  mark();
  check(marks, "after the limit");
  ml->DbMLUndo();
  ml->DbMLUndo();
  check(marks - 2, "undo to the limit");
  ml->DbMLRedoAll();
  check(marks, "redo after the limit");
}

TEST_F(DbMasterListTest, MasterListAnswersItsOwnAndDatabaseMessagesOnly) {
  EXPECT_EQ(ml->DbOType(), DBOT_MASTERLIST);
  EXPECT_EQ(ml->Msg(MSG_DbMLNotifyErased, 0), nullptr);
  EXPECT_EQ(ml->Msg(MSG_DbMLDebugScan, 0), nullptr);
  EXPECT_EQ(ml->Msg(0x7701, 0), nullptr);
  EXPECT_EQ(ml->DbFirstSL(), GPObj<IDbObject>(hControlList));
  EXPECT_EQ(ml->DbParent(), static_cast<IDbObject*>(ml));
}

TEST(DbSysLists, MadeInOrderInTheirSlotsAndTakenDown) {
  GetGPAdr();
  InitGPPtrs();
  IDbMasterList* ml = MakeMasterLists();
  ASSERT_NE(ml, nullptr);
  EXPECT_EQ(GPObj(hDbMasterList), static_cast<IMObject*>(ml));
  EXPECT_EQ(MakeMasterLists(), ml);  // a second call makes nothing
  struct Case {
    const char16_t* name;
    uint32_t type;
    uint32_t slot;
  } const cases[] = {
      {u"Controls", 0x20001, 71},           {u"Commands", 0x20005, 73},
      {u"Documents", 0x20006, 74},          {u"Images", 0x20007, 75},
      {u"XP Plug-Ins", 0x20004, 72},        {u"Integer Fonts", 0x2000A, 78},
      {u"Integer Font Faces", 0x2000A, 79}, {u"UI Styles", 0x2000C, 80},
  };
  IDbObject* p = ml->DbFirstSL();
  for (const auto& c : cases) {
    auto* l = GPObj<IDbList>(c.slot);
    ASSERT_NE(l, nullptr) << c.slot;
    EXPECT_EQ(static_cast<IDbObject*>(l), p) << c.slot;
    EXPECT_EQ(std::u16string(l->DbListName()), c.name);
    EXPECT_EQ(l->DbListType(), c.type);
    EXPECT_EQ(l->DbId(), c.type);
    EXPECT_EQ(l->DbOType(), 0u);
    EXPECT_TRUE(l->DbSLEmpty());
    EXPECT_NE(l->DbSLEnd(), nullptr);
    p = p->DbNextMain();
  }
  EXPECT_EQ(p, ml->DbSLEnd());
  EXPECT_EQ(GPObj(76), nullptr);
  EXPECT_EQ(GPObj(77), nullptr);

  int destroyed = 0;
  new Ent(GPObj(hControlList), 1, &destroyed);
  FreeMasterLists();
  EXPECT_EQ(destroyed, 1);
  for (uint32_t slot = 70; slot <= 80; ++slot) EXPECT_EQ(GPObj(slot), nullptr) << slot;
}

TEST(DbSysLists, ReleasingTheMasterListAloneClearsTheSlots) {
  GetGPAdr();
  InitGPPtrs();
  IDbMasterList* ml = MakeMasterLists();
  // A list that the window manager released before the master list.
  GPObj(hIntFaceList)->Release();
  pgp[hIntFaceList] = nullptr;
  ml->Release();
  for (uint32_t slot = 70; slot <= 80; ++slot) EXPECT_EQ(GPObj(slot), nullptr) << slot;
  FreeMasterLists();  // nothing left to do
}

TEST(DbSysLists, EndingTheMasterListSparesHeldObjectsAndEnumerators) {
  GetGPAdr();
  InitGPPtrs();
  MakeMasterLists();
  auto* l = GPObj<IDbObject>(hControlList);
  MRef<Ent> pHeld(new Ent(l, 1));
  pHeld->AddRef();  // one for the list, one for us
  MRef<IDbEnumObj> pAll(DbMakeEnumObjAll());
  ASSERT_TRUE(pAll);
  FreeMasterLists();
  EXPECT_EQ(pHeld->RefCount(), 1);
  EXPECT_EQ(pHeld->DbParent(), nullptr);
  EXPECT_EQ(pAll->DbEnumNext(), nullptr);
}

TEST(DbSysLists, DbMakeListWithoutParentUsesTheMasterList) {
  GetGPAdr();
  InitGPPtrs();
  IDbMasterList* ml = MakeMasterLists();
  IDbList* l = DbMakeList(nullptr, 0x20099, u"Extra");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->DbParent(), static_cast<IDbObject*>(ml));
  EXPECT_EQ(ml->DbLastMainSL(), static_cast<IDbObject*>(l));
  EXPECT_NE(l->DbSLEnd(), nullptr);
  FreeMasterLists();

  // Without a master list the caller owns the list.
  IDbList* loose = DbMakeList(nullptr, 5, u"Loose");
  EXPECT_EQ(loose->DbParent(), nullptr);
  EXPECT_TRUE(loose->DbSLEmpty());
  loose->Release();
}

}  // namespace

}  // namespace db_master_list_test
