/*
 * Exercises the object tree through its wrappers and raw messages: how children lie as spans in
 * one flat chain, how flags, stamps and searches answer, and what becomes of the chain when an
 * owner goes. The tests share a fixture that builds the tree L{A{A1, A2}, B} under new master
 * lists, and many of them compare the chain as a text made by Span. Objects made with a bare new
 * and a parent are held by that parent's list, so they end through the tree or by one Release. The
 * helper entities override the message handler to answer what the searches ask and leave the rest
 * to the base class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tarnc.h"

namespace db_object_test {

namespace {

constexpr MSGID kPing = 0x7701;  // a message of nobody's class

// An entity of a given type that counts what it is sent and its destruction.
class Ent : public CDbObject {
 public:
  // A null pParent leaves the object outside the chain until a test inserts it.
  Ent(IMObject* pParent, uint32_t id, uint32_t type = 0x10001, int* pDestroyed = nullptr)
      : CDbObject(pParent, id), m_type(type), m_pDestroyed(pDestroyed) {}
  ~Ent() override {
    if (m_pDestroyed) ++*m_pDestroyed;
  }
  // Searches by type compare what MSG_DbOType answers, so overriding it here is enough to give an
  // entity its type.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(m_type);
      case kPing:
        ++pings;
        // The default null lets DbSendAtrMsg go on to the next child; a test sets m_answer to make
        // the walk stop here.
        return m_answer;
    }
    MSGFWDBASE(CDbObject);
  }
  // The stamps are read straight from the base's members, so the tests see the stored numbers
  // themselves.
  uint16_t Birth() const { return m_wBirth; }
  uint16_t Death() const { return m_wDeath; }
  int pings = 0;
  void* m_answer = nullptr;

 private:
  uint32_t m_type;
  int* m_pDestroyed;
};

// An attribute of a given kind, answering what the searches ask.
class Atr : public Ent {
 public:
  Atr(IMObject* pParent, uint32_t id, uint32_t atrType, uint32_t event = 0, uint32_t refId = 0,
      std::u16string tag = u"", std::u16string value = u"")
      : Ent(pParent, id, 0x20001),
        m_event(event),
        m_refId(refId),
        m_tag(std::move(tag)),
        m_value(std::move(value)) {
    // The kind is a member of a base class, which an initializer list cannot name, so it is
    // assigned in the body.
    m_nAtrType = atrType;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_AtrGetEvent:
        return RtnU32(m_event);
      case MSG_AtrGetRefId:
        return RtnU32(m_refId);
      case MSG_AtrMatch: {
        auto* r = MPARMPTR(MSGS_AtrMatch*);
        // A toolbar attribute is matched by its value under one fixed name, and its own tag plays
        // no part.
        if (m_nAtrType == DBATR_TOOLBAR)
          return RtnBool(r->name == std::u16string(u"toolbar") && r->value == m_value);
        // A null value accepts whatever the attribute holds, and it is tested first because a null
        // pointer cannot be compared as text.
        return RtnBool(r->name == m_tag && (!r->value || r->value == m_value));
      }
    }
    MSGFWDBASE(Ent);
  }

 private:
  uint32_t m_event, m_refId;
  std::u16string m_tag, m_value;
};

// The flat order from an object to the end of its span: ids, "/id" for the
// end marker of the object with that id, "*" for a scan marker.
std::string Span(IDbObject* pFrom) {
  std::string s;
  // The end is null for an object without a sub-list, and then the text is that object's id alone.
  IDbObject* pEnd = pFrom->DbSLEnd();
  for (IDbObject* p = pFrom; p; p = p->DbNext()) {
    if (!s.empty()) s += ' ';
    const uint32_t type = p->DbOType();
    if (type == DBOT_SLMARKER) {
      // The parent of an end marker is the object whose span it closes, so the name comes from
      // there.
      s += "/" + std::to_string(p->DbParent()->DbId());
    } else if (type == DBOT_SCANMARKER) {
      s += "*";
    } else {
      s += std::to_string(p->DbId());
    }
    // The test stands after the output so that the end marker is printed too: Span(A) gives "10 11
    // 12 /10".
    if (p == pEnd || !pEnd) break;
  }
  return s;
}

class DbObjectTest : public ::testing::Test {
 protected:
  // The master lists are made only after the global pointers are set up, and TearDown sets the
  // pointers up again once the lists are gone, so a test does not start with those of the one
  // before.
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    m_pMaster = MakeMasterLists();
    // L{A{A1, A2}, B}
    L = new Ent(m_pMaster, 1, 0);
    // Each new object goes to the end of its parent's list, so the order of these lines is the
    // order in the chain.
    A = new Ent(L, 10);
    A1 = new Ent(A, 11);
    A2 = new Ent(A, 12);
    B = new Ent(L, 20);
  }
  void TearDown() override {
    FreeMasterLists();
    InitGPPtrs();
  }
  IDbMasterList* m_pMaster = nullptr;
  Ent *L, *A, *A1, *A2, *B;
  // Objects a body leaves alive are released by TearDown, so the count they
  // bump must outlive the body.
  int destroyed = 0;
};

TEST_F(DbObjectTest, ChildrenLieInTheChainAsSpans) {
  // An object with children is followed by them and then by its end marker. B has no sub-list and
  // therefore no "/20".
  EXPECT_EQ(Span(L), "1 10 11 12 /10 20 /1");
  EXPECT_EQ(A1->DbParent(), A);
  EXPECT_EQ(A->DbParent(), L);
  EXPECT_EQ(L->DbParent(), static_cast<IDbObject*>(m_pMaster));
  // The master list is its own parent, so a climb through DbParent must stop there; a loop waiting
  // for null would not end.
  EXPECT_EQ(m_pMaster->DbParent(), static_cast<IDbObject*>(m_pMaster));
  EXPECT_EQ(m_pMaster->DbOType(), DBOT_MASTERLIST);
  EXPECT_EQ(L->DbSLEnd()->DbOType(), DBOT_SLMARKER);
}

TEST_F(DbObjectTest, NavigationAnswers) {
  auto* X = new Ent(L, 30);
  auto* X1 = new Ent(X, 31);
  auto* E = new Ent(L, 40);
  // This gives E an end marker without any child, which is a different state from B, where there
  // is no sub-list at all.
  E->DbNeedSL();
  struct Case {
    const char* what;
    IDbObject* got;
    IDbObject* want;
  };
  // The chain now reads 1 10 11 12 /10 20 30 31 /30 40 /40 /1. Main steps jump over a whole span
  // and flat steps go to the neighbour, so from A they lead to 20 and 11. Entries are counted flat
  // from the one after L, markers included, which makes entry 3 "/10" and entry 4 B. A main step
  // from the last child ends on the parent's marker and not on null.
  const Case cases[] = {
      {"next of A is its first child", A->DbNext(), A1},
      {"next main of A is B", A->DbNextMain(), B},
      {"prior main of B passes A's span", B->DbPriorMain(), A},
      {"prior main of the first child", A->DbPriorMain(), nullptr},
      {"first child", L->DbFirstSL(), A},
      {"last in flat order", X->DbLastSL(), X1},
      {"last main of A", A->DbLastMainSL(), A2},
      {"last main of L skips an empty child's marker", L->DbLastMainSL(), E},
      {"last flat of L is the empty child's marker", L->DbLastSL(), E->DbSLEnd()},
      {"next main of the last child", E->DbNextMain(), L->DbSLEnd()},
      {"first child of an empty sub-list", E->DbFirstSL(), nullptr},
      {"last child of an empty sub-list", E->DbLastSL(), nullptr},
      {"last main of an empty sub-list", E->DbLastMainSL(), nullptr},
      {"first child without sub-list", B->DbFirstSL(), nullptr},
      {"entry 0", L->DbGetSLEnt(0), A},
      {"entry 3 is A's end marker", L->DbGetSLEnt(3), A->DbSLEnd()},
      {"entry 4", L->DbGetSLEnt(4), B},
      {"entry past the end", L->DbGetSLEnt(40), nullptr},
      {"entry without sub-list", B->DbGetSLEnt(0), nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(X->DbLastMainSL(), X1);
  // With a last child that has children itself the two answers part: the last main object is Y,
  // the last flat one is the marker that closes Y.
  auto* Y = new Ent(L, 50);
  new Ent(Y, 51);
  EXPECT_EQ(L->DbLastMainSL(), Y);
  EXPECT_EQ(L->DbLastSL()->DbOType(), DBOT_SLMARKER);
}

// A sub-list that holds only its end marker counts as empty, just as a missing one does, so these
// answers cannot tell E from B.
TEST_F(DbObjectTest, EmptinessOfSubLists) {
  auto* E = new Ent(L, 40);
  E->DbNeedSL();
  struct Case {
    IDbObject* obj;
    bool empty, has;
  } const cases[] = {{B, true, false}, {E, true, false}, {A, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.obj->DbSLEmpty(), c.empty) << c.obj->DbId();
    EXPECT_EQ(c.obj->DbHasSL(), c.has) << c.obj->DbId();
  }
}

TEST_F(DbObjectTest, FlagBitsSetClearAndQuery) {
  // Where on and off are two separate calls, or only a raw message exists, a lambda folds them
  // into one setter with a flag.
  struct Case {
    const char* name;
    std::function<void(IDbObject*, bool)> set;
    std::function<bool(IDbObject*)> get;
    uint16_t bit;
  };
  const Case cases[] = {
      {"erased", &IDbObject::DbSetErased, &IDbObject::DbIsErased, DBF_ERASED},
      {"selected", &IDbObject::DbSetSelected, &IDbObject::DbIsSelected, DBF_SELECTED},
      {"temp", &IDbObject::DbSetTemp, &IDbObject::DbIsTemp, DBF_TEMP},
      {"undoable", &IDbObject::DbSetUndoable, &IDbObject::DbIsUndoable, DBF_UNDOABLE},
      {"edited", &IDbObject::DbSetEdited, &IDbObject::DbIsEdited, DBF_EDITED},
      {"visible", &IDbObject::DbSetVisible, &IDbObject::DbIsVisible, DBF_VISIBLE},
      {"drag frame", [](IDbObject* o, bool f) { f ? o->DbDragFrameOn() : o->DbDragFrameOff(); },
       &IDbObject::DbDragFrame, DBF_DRAGFRAME},
      {"resize frame", [](IDbObject* o, bool f) { f ? o->DbResizeFrameOn() : o->DbResizeFrameOff(); },
       &IDbObject::DbResizeFrame, DBF_RESIZEFRAME},
      {"temp mark", [](IDbObject* o, bool f) { o->Msg(MSG_DbSetTempFlag, f ? 7 : 0); },
       &IDbObject::DbIsTempFlag, DBF_TEMPFLAG},
      {"extents invalid", &IDbObject::DbSetExtInvalid, &IDbObject::DbIsExtInvalid, DBF_EXTINVALID},
      {"visible reference", &IDbObject::DbSetVisRef, &IDbObject::DbIsVisRef, DBF_VISREF},
      {"used", &IDbObject::DbSetUsedFlag, &IDbObject::DbIsUsedFlag, DBF_USED},
  };
  for (const auto& c : cases) {
    c.set(B, true);
    EXPECT_TRUE(c.get(B)) << c.name;
    // The whole flag word is compared and not just the bit, so a setter that touches a
    // neighbouring flag fails here. This needs B to start each case with no flag set, which the
    // clearing below restores.
    EXPECT_EQ(static_cast<uint16_t>(*B->DbFlagsPtr()), c.bit) << c.name;
    c.set(B, false);
    EXPECT_FALSE(c.get(B)) << c.name;
    EXPECT_EQ(*B->DbFlagsPtr(), 0) << c.name;
  }
  // The wrapper without argument clears the temporary mark.
  B->Msg(MSG_DbSetTempFlag, 1);
  B->DbSetTempFlag();
  EXPECT_FALSE(B->DbIsTempFlag());
}

TEST_F(DbObjectTest, SetChangedAlwaysInvalidatesExtentsAndAnswersFalse) {
  EXPECT_FALSE(B->DbSetChanged(true));
  EXPECT_TRUE(B->DbHasChanged());
  // The mark is cleared first, so the last check can only be met by the second DbSetChanged, which
  // invalidates the extents even while it takes the changed mark away.
  B->DbSetExtInvalid(false);
  EXPECT_FALSE(B->DbSetChanged(false));
  EXPECT_FALSE(B->DbHasChanged());
  EXPECT_TRUE(B->DbIsExtInvalid());
}

TEST_F(DbObjectTest, EraseStampsDeathAndUneraseClearsIt) {
  // Two marks bring the operation number from 0 to 2, and that is the number DbErase writes as B's
  // death.
  m_pMaster->DbMLMarkUndo();
  m_pMaster->DbMLMarkUndo();
  B->DbErase(true);
  EXPECT_TRUE(B->DbIsErased());
  EXPECT_EQ(B->Death(), 2);
  B->DbErase(false);
  EXPECT_FALSE(B->DbIsErased());
  EXPECT_EQ(B->Death(), DBOP_NEVER);
  B->DbSetErased(true);  // the flag alone touches no number
  EXPECT_EQ(B->Death(), DBOP_NEVER);
}

TEST_F(DbObjectTest, InsertionsMoveWholeSpans) {
  struct Case {
    const char* what;
    std::function<void(Ent* x)> act;
    const char* span;
  };
  // Each case starts from 1 10 11 12 /10 20 99 98 /99 /1, with the new object last. Inserting
  // after A means behind "/10", since directly behind 10 would be inside A. The last two cases are
  // refused and leave the chain as it was.
  const Case cases[] = {
      {"after a reference with a sub-list", [&](Ent* x) { x->DbInsAfter(A); },
       "1 10 11 12 /10 99 98 /99 20 /1"},
      {"before", [&](Ent* x) { x->DbInsBefore(A); }, "1 99 98 /99 10 11 12 /10 20 /1"},
      {"next to the last child", [&](Ent* x) { x->DbInsNext(B); }, "1 10 11 12 /10 20 99 98 /99 /1"},
      {"to first", [&](Ent* x) { x->DbMoveToFirst(); }, "1 99 98 /99 10 11 12 /10 20 /1"},
      {"to first and back to last",
       [&](Ent* x) {
         x->DbMoveToFirst();
         x->DbMoveToLast();
       },
       "1 10 11 12 /10 20 99 98 /99 /1"},
      {"relative to itself", [&](Ent* x) { x->DbInsAfter(x); }, "1 10 11 12 /10 20 99 98 /99 /1"},
      {"into its own child", [&](Ent* x) { x->DbInsBefore(x->DbFirstSL()); },
       "1 10 11 12 /10 20 99 98 /99 /1"},
  };
  for (const auto& c : cases) {
    auto* x = new Ent(L, 99);
    new Ent(x, 98);
    c.act(x);
    EXPECT_EQ(Span(L), c.span) << c.what;
    EXPECT_EQ(x->DbParent(), L) << c.what;
    // The child 98 and the marker go with x, so the next case finds the fixture's tree again.
    x->Release();
    EXPECT_EQ(Span(L), "1 10 11 12 /10 20 /1") << c.what;
  }
}

TEST_F(DbObjectTest, AppendingAnAncestorIntoItsDescendantIsRefused) {
  // A1 lies inside A, so carrying this out would cut A and its span off from L in a ring.
  A1->DbAppend(A);
  A->DbAppendSL(A);
  // Moving L's children into A's child would move A into itself.
  A1->DbAppendSL(L);
  // Nothing has moved, not even B, which was not an ancestor of A1. The refused calls still leave
  // a trace: A1 now has an empty sub-list, seen as "/11".
  EXPECT_EQ(Span(L), "1 10 11 /11 12 /10 20 /1");
  EXPECT_EQ(A->DbParent(), L);
}

TEST_F(DbObjectTest, InsertionStampsOnlyAnUnsetBirth) {
  // Without a parent no list holds the object, so the MRef does until the insertion; detach then
  // gives that reference over to the list.
  auto pLoose = MRef<Ent>(new Ent(nullptr, 70));
  EXPECT_EQ(pLoose->Birth(), 0);
  m_pMaster->DbMLMarkUndo();
  m_pMaster->DbMLMarkUndo();
  auto* pOld = new Ent(nullptr, 71);  // born at 2
  m_pMaster->DbMLMarkUndo();
  // The operation number is 3 by now. The loose object, with birth 0, takes it on insertion, while
  // the other keeps the 2 it was born with.
  pLoose->DbInsAfter(B);
  pOld->DbInsAfter(B);
  EXPECT_EQ(pLoose->Birth(), 3);
  EXPECT_EQ(pOld->Birth(), 2);
  EXPECT_EQ(pLoose->DbParent(), L);
  pLoose.detach();  // now held by the list
}

TEST_F(DbObjectTest, RemoveUnlinksAndKeepsTheParent) {
  // A leaves with its children and its end marker, still pointing at L. A parent is thus no proof
  // that an object is in the chain; the null from DbPrior shows that it is not.
  A->DbRemove();
  EXPECT_EQ(Span(L), "1 20 /1");
  EXPECT_EQ(A->DbParent(), L);
  EXPECT_EQ(A->DbPrior(), nullptr);
  EXPECT_EQ(Span(A), "10 11 12 /10");
  A->DbInsBefore(B);
  EXPECT_EQ(Span(L), "1 10 11 12 /10 20 /1");
}

TEST_F(DbObjectTest, FindByIdTypeAndAncestry) {
  // C sits three levels below L, so finding it by id or type shows that the search goes down the
  // whole span.
  auto* C = new Ent(A1, 13, 0x30001);
  EXPECT_EQ(L->DbFindChildId(13), C);
  C->DbSetErased(true);
  EXPECT_EQ(L->DbFindChildId(13), nullptr);
  C->DbSetErased(false);
  EXPECT_EQ(B->DbFindChildId(13), nullptr);
  EXPECT_EQ(L->DbFindChild(0x30001, 0xFFFFFFFF), C);
  // The mask is applied to the type before the comparison: 0x10001 & 0xFFFF0000 is 0x10000, and A
  // is the first in flat order to fit.
  EXPECT_EQ(L->DbFindChild(0x10000, 0xFFFF0000), A);
  EXPECT_EQ(L->DbFindChild(0x40000, 0xFFFF0000), nullptr);
  EXPECT_EQ(C->DbFindParent(0x10001, 0xFFFFFFFF), A1);
  // A zero mask makes every type equal to 0, so the nearest parent answers. With a full mask the
  // climb goes on past A1 and A to L.
  EXPECT_EQ(C->DbFindParent(0, 0), A1);
  EXPECT_EQ(C->DbFindParent(0, 0xFFFFFFFF), L);
  // The climb stops short of the master list, which is neither found by its type nor counted as an
  // ancestor below.
  EXPECT_EQ(C->DbFindParent(DBOT_MASTERLIST, 0xFFFFFFFF), nullptr);
  EXPECT_TRUE(C->DbIsChildOf(A));
  EXPECT_TRUE(C->DbIsChildOf(L));
  EXPECT_FALSE(C->DbIsChildOf(reinterpret_cast<IDbObject*>(m_pMaster)));
  EXPECT_FALSE(C->DbIsChildOf(B));
  EXPECT_FALSE(C->DbIsChildOf(C));
}

TEST_F(DbObjectTest, SendAllReachesEveryDepthAndSendImmediateTheLivingDirectChildren) {
  // The object that sends is not among the receivers: after this call and the next, A has one
  // ping, and that came from L.
  A->DbSendAll(kPing, nullptr);
  EXPECT_EQ(A1->pings + A2->pings, 2);
  L->DbSendAll(kPing, nullptr);
  EXPECT_EQ(A->pings, 1);
  EXPECT_EQ(A1->pings, 2);
  EXPECT_EQ(B->pings, 1);
  B->DbSendAll(kPing, nullptr);  // no sub-list: nothing
  EXPECT_EQ(B->pings, 1);

  m_pMaster->DbMLMarkUndo();
  B->DbErase(true);  // dead from now on
  // A gets its second ping. A1 stays at 2 because only direct children are asked, and B stays at 1
  // because it is erased.
  L->DbSendImmediate(kPing, nullptr);
  EXPECT_EQ(A->pings, 2);
  EXPECT_EQ(A1->pings, 2);
  EXPECT_EQ(B->pings, 1);
}

TEST_F(DbObjectTest, SendAllGoesOnWhenTheReceiverLeaves) {
  // A receiver that releases itself must not stop or break the walk.
  class Quitter : public Ent {
   public:
    using Ent::Ent;
    void* Msg(MSGDISPATCH) override {
      if (idMsg == kPing) {
        // The list's reference is the only one, so the object is destroyed inside its own handler,
        // and nothing of it may be touched between here and the return.
        Release();
        return nullptr;
      }
      MSGFWDBASE(Ent);
    }
  };
  new Quitter(B, 21, 0x10001, &destroyed);
  // It stands behind the quitter in the chain, so its ping proves that the walk found its way on
  // from an object that no longer exists.
  auto* pAfter = new Ent(B, 22);
  B->DbSendAll(kPing, nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(pAfter->pings, 1);
}

TEST_F(DbObjectTest, SelectingASubListSelectsListedObjectsAtEveryDepth) {
  // Type 0 keeps this one from being selected and the erased flag does the same for A2, while A1
  // at the same depth is selected.
  auto* pPlain = new Ent(A, 14, 0);
  A2->DbSetErased(true);
  L->DbSetSelectedSL(true);
  EXPECT_TRUE(A->DbIsSelected());
  EXPECT_TRUE(A1->DbIsSelected());
  EXPECT_FALSE(A2->DbIsSelected());
  EXPECT_FALSE(pPlain->DbIsSelected());
  L->DbSetSelectedSL(false);
  EXPECT_FALSE(A1->DbIsSelected());
}

TEST_F(DbObjectTest, DropAppendsTheSourceToTheTarget) {
  // The receiver is what moves and the argument is where it goes: B ends up as A's last child. A
  // null target answers 0.
  EXPECT_EQ(B->DbDropSend(A), 1);
  EXPECT_EQ(Span(L), "1 10 11 12 20 /10 /1");
  EXPECT_EQ(B->DbParent(), A);
  EXPECT_EQ(B->DbDropSend(nullptr), 0);
}

TEST_F(DbObjectTest, AppendSLMovesEveryChildInOrder) {
  auto* D = new Ent(L, 30);
  D->DbAppendSL(A);
  // Only the children change place. A stays where it was with an empty sub-list, and its marker
  // "/10" remains.
  EXPECT_EQ(Span(L), "1 10 /10 20 30 11 12 /30 /1");
  EXPECT_EQ(A1->DbParent(), D);
  EXPECT_TRUE(A->DbSLEmpty());
}

TEST_F(DbObjectTest, AttributeSearches) {
  // The attributes lie in E's list in the order of their ids. The object given as a start is
  // itself left out of the search, so passing the last hit finds the next one; a start from
  // another list finds nothing.
  auto* E = new Ent(L, 30);
  auto* t1 = new Atr(E, 1, DBATR_TOOLTIP);
  auto* ev1 = new Atr(E, 2, DBATR_EVENT, 5, 100);
  auto* ev2 = new Atr(E, 3, DBATR_EVENT, 5, 200);
  auto* tag = new Atr(E, 4, DBATR_TAG, 0, 0, u"colour", u"red");
  auto* bar = new Atr(E, 5, DBATR_TOOLBAR, 0, 0, u"", u"main");
  auto* t2 = new Atr(E, 6, DBATR_TOOLTIP);
  char16_t colour[] = u"colour", red[] = u"red", blue[] = u"blue", mainBar[] = u"main";
  struct Case {
    const char* what;
    IAttribute* got;
    IDbObject* want;
  };
  const Case cases[] = {
      {"first tooltip", E->DbFindAtr(DBATR_TOOLTIP, nullptr), t1},
      {"tooltip after the first", E->DbFindAtr(DBATR_TOOLTIP, t1), t2},
      {"none after the last", E->DbFindAtr(DBATR_TOOLTIP, t2), nullptr},
      {"after an object of another list", E->DbFindAtr(DBATR_TOOLTIP, A), nullptr},
      {"event", E->DbFindEvent(5, nullptr), ev1},
      {"event after", E->DbFindEvent(5, ev1), ev2},
      {"event id", E->DbFindEventId(5, nullptr, 200), ev2},
      {"event id absent", E->DbFindEventId(6, nullptr, 200), nullptr},
      {"tag with value", E->DbFindTag(colour, red, nullptr), tag},
      {"tag, any value", E->DbFindTag(colour, nullptr, nullptr), tag},
      {"tag, other value", E->DbFindTag(colour, blue, nullptr), nullptr},
      {"toolbar", E->DbFindToolbar(mainBar), bar},
  };
  // The searches answer an IAttribute while the expected objects are kept as IDbObject, so plain
  // addresses are compared.
  for (const auto& c : cases) EXPECT_EQ(static_cast<void*>(c.got), static_cast<void*>(c.want)) << c.what;
  EXPECT_EQ(E->DbGetAtrType(), 0u);
  EXPECT_EQ(ev1->DbGetAtrType(), static_cast<uint32_t>(DBATR_EVENT));
}

TEST_F(DbObjectTest, DelAtrReleasesEveryAttributeOfTheType) {
  auto* E = new Ent(L, 30);
  auto* t1 = new Atr(E, 1, DBATR_TOOLTIP);
  auto* n = new Atr(E, 2, DBATR_NOTIFY);
  auto* t2 = new Atr(E, 3, DBATR_TOOLTIP);
  (void)t1;
  (void)t2;
  // Atr has no parameter for Ent's counter, so this type counts its own destruction.
  struct Counted : Atr {
    Counted(IMObject* p, int* d) : Atr(p, 9, DBATR_TOOLTIP), m_d(d) {}
    ~Counted() override { ++*m_d; }
    int* m_d;
  };
  new Counted(E, &destroyed);
  // Of the ids 1, 2, 3 and 9 only the notify attribute 2 remains. The pointers t1 and t2 are dead
  // from here on.
  E->DbDelAtr(DBATR_TOOLTIP);
  EXPECT_EQ(Span(E), "30 2 /30");
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(E->DbFindAtr(DBATR_NOTIFY, nullptr), static_cast<void*>(n));
}

TEST_F(DbObjectTest, SendAtrMsgStopsAtTheFirstAnswer) {
  auto* E = new Ent(L, 30);
  auto* c1 = new Ent(E, 1);
  auto* a2 = new Atr(E, 2, DBATR_TAG);
  auto* c3 = new Ent(E, 3);
  auto* c4 = new Ent(E, 4);
  // These are bare numbers in the shape of pointers, to be compared and not followed.
  c3->m_answer = reinterpret_cast<void*>(33);
  c4->m_answer = reinterpret_cast<void*>(44);
  // Type 0 asks every direct child, attributes or not.
  EXPECT_EQ(E->DbSendAtrMsg(0, kPing, nullptr), reinterpret_cast<void*>(33));
  // The walk passes c1 and a2, which answer null, and ends at c3. With c4 never asked, that makes
  // three pings.
  EXPECT_EQ(c1->pings + a2->pings + c3->pings + c4->pings, 3);
  // With a type given only a2 is asked, which raises its count to 2, and its null becomes the
  // answer.
  EXPECT_EQ(E->DbSendAtrMsg(DBATR_TAG, kPing, nullptr), nullptr);
  EXPECT_EQ(a2->pings, 2);
}

TEST_F(DbObjectTest, HasContentsCountsLivingPlainChildrenOnly) {
  auto* E = new Ent(L, 30);
  // An attribute lies in the chain like any child but does not count as content, and neither does
  // an erased child.
  new Atr(E, 1, DBATR_TAG);
  EXPECT_FALSE(E->DbAskHasContents());
  // An enumerator's position is no content.
  MRef<IDbEnumObj> pEnum(E->DbGetEnum());
  EXPECT_FALSE(E->DbAskHasContents());
  auto* c = new Ent(E, 2);
  EXPECT_TRUE(E->DbAskHasContents());
  c->DbSetErased(true);
  EXPECT_FALSE(E->DbAskHasContents());
}

TEST_F(DbObjectTest, ReleasingTheOwnerEndsTheWholeSpan) {
  auto* X = new Ent(B, 30, 0x10001, &destroyed);
  new Ent(X, 31, 0x10001, &destroyed);
  new Ent(B, 32, 0x10001, &destroyed);
  // The count covers both direct children and the grandchild 31. The end marker goes as well, so B
  // is back to having no sub-list.
  B->DbDelSL();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(B->DbSLEnd(), nullptr);
  EXPECT_EQ(Span(L), "1 10 11 12 /10 20 /1");
  // The reference from new is the one the list holds, so a single Release ends A together with 11,
  // 12 and "/10".
  A->Release();
  EXPECT_EQ(Span(L), "1 20 /1");
}

TEST_F(DbObjectTest, AChildWithOtherHoldersLeavesTheChainWhenItsListEnds) {
  // This second reference keeps A1 alive when A's list gives up its own.
  MRef<IDbObject> pHeld = MRef<IDbObject>::Share(A1);
  A->Release();
  EXPECT_EQ(Span(L), "1 20 /1");
  EXPECT_EQ(pHeld->RefCount(), 1);
  EXPECT_EQ(pHeld->DbPrior(), nullptr);
  EXPECT_EQ(pHeld->DbNext(), nullptr);
  // DbRemove leaves the parent set, but here the parent itself is gone, so the link has to be
  // cleared or it would point at a dead object.
  EXPECT_EQ(pHeld->DbParent(), nullptr);
}

TEST_F(DbObjectTest, ScanMarkersStayWhereTheSubListWas) {
  MRef<IDbEnumObj> pEnum(A->DbGetEnum());
  // The enumerator now has its marker in the chain inside A's sub-list.
  EXPECT_EQ(pEnum->DbEnumNext(), A1);
  A->DbDelSL();
  // Objects 11 and 12 and "/10" are gone but the marker is not, so it now lies between A and B in
  // L's own list.
  EXPECT_EQ(Span(L), "1 10 * 20 /1");
  EXPECT_EQ(pEnum->DbEnumNext(), B);  // the walk goes on from there
  // The marker leaves the chain with its enumerator, which must therefore end before the chain is
  // compared.
  pEnum.reset();
  EXPECT_EQ(Span(L), "1 10 20 /1");
}

TEST_F(DbObjectTest, OTimeGivesTheBirth) {
  m_pMaster->DbMLMarkUndo();
  auto* X = new Ent(L, 30);
  // The start value is no possible birth, so a call that writes nothing would be noticed.
  int64_t t = -1;
  X->DbOTime(&t);
  EXPECT_EQ(t, 1);
  X->DbOTime(nullptr);
}

TEST_F(DbObjectTest, UnknownIdsAnswerZero) {
  for (MSGID id :
       std::initializer_list<MSGID>{MSG_DbIdText, MSG_DbPostChanges, MSG_DbAskIsSheet, MSG_DbAskSheetVis,
                                    MSG_DbAskSheetPrint, MSG_DbAskSheetLocked, MSGID{0x1FF}}) {
    EXPECT_EQ(B->Msg(id, 0), nullptr) << std::hex << id;
  }
  // This is the bare base class, so the type 0 is its own answer and not Ent's. It has no parent,
  // so no list holds a reference to this stack object.
  CDbObject plain(nullptr, 5);
  EXPECT_EQ(plain.DbOType(), 0u);
  EXPECT_EQ(plain.DbId(), 5u);
}

TEST_F(DbObjectTest, PurgeOfAPlainObjectWalksToTheChainEnd) {
  auto* pEarly = new Ent(L, 30, 0x10001, &destroyed);
  pEarly->DbSetUndoable(true);
  m_pMaster->DbMLMarkUndo();
  pEarly->DbErase(true);
  // Its parent is the master list, so it comes after "/1" and outside the span of A and of L.
  auto* pOther = new Ent(m_pMaster, 40, 0x10001, &destroyed);  // after L's span
  pOther->DbSetUndoable(true);
  pOther->DbErase(true);
  // The walk begins at A and is not bounded by A's or L's end marker, so it reaches 30 and then
  // 40, both erased and undoable, and ends them.
  A->Msg(MSG_DbMLPurge, 0);  // only the master list is ever sent it
  EXPECT_EQ(destroyed, 2);
  // The single mark above gave 1. The number stands at 2 by now, and the undo that follows leaves
  // it there.
  EXPECT_EQ(m_pMaster->DbMLOpNow(), 2u);
  m_pMaster->DbMLUndo();
  EXPECT_EQ(m_pMaster->DbMLOpNow(), 2u);
}

}  // namespace

}  // namespace db_object_test
