#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tarnc.h"

namespace {

// An undoable entity that counts the notices of the master list.
class Ent : public CDbObject {
 public:
  Ent(IMObject* pParent, uint32_t id, int* pDestroyed = nullptr)
      : CDbObject(pParent, id), m_pDestroyed(pDestroyed) {
    m_wFlags |= DBF_UNDOABLE;
  }
  ~Ent() override {
    if (m_pDestroyed) ++*m_pDestroyed;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x10001);
      case MSG_DbMLNotifyErased:
        ++erasedNotes;
        return IM_RTN_NOTHING;
      case MSG_DbMLNotifyUnerased:
        ++unerasedNotes;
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
  B->unerasedNotes = 0;  // a mark notices every living object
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

TEST_F(DbMasterListTest, EveryMoveNoticesEveryUndoableObjectAndNoOther) {
  auto* e = new Ent(list, 1);
  auto* fixedObj = new Ent(list, 2);
  fixedObj->DbSetUndoable(false);
  ml->DbMLMarkUndo();
  const int before = e->unerasedNotes;  // the mark revives nothing but notices all
  ml->DbMLUndo();
  ml->DbMLRedo();
  ml->DbMLFlip();
  EXPECT_EQ(e->unerasedNotes - before, 3);
  EXPECT_EQ(fixedObj->unerasedNotes + fixedObj->erasedNotes, 0);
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
