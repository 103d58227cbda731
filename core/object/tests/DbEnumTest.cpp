/*
 * Checks which objects an enumerator answers, in what order, and how it holds up when objects are
 * erased, released, moved or added during the walk. It also checks DbEnumSelectedAhead, which
 * finds the selected objects without walking, against a plain walk or a record of selections kept
 * by the test. Each test starts from the same small tree of plain objects, groups and sheets, and
 * results are compared by id. An enumerator is set up with its options first and then stepped
 * until it answers null; a restart is needed to walk again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "object/tests/DbListFixture.h"
#include "tarnc.h"
#include "tarnc/DbEnumSelected.h"

namespace db_enum_test {

namespace {

using objtest::Ent;

// A test sheet whose visible and printed flags are fixed when it is made. It answers the three
// sheet questions itself and leaves every other message to Ent.
class Sheet : public Ent {
 public:
  Sheet(IMObject* pParent, uint32_t id, bool bVisible, bool bPrinted)
      : Ent(pParent, id, 0x60024), m_bVisible(bVisible), m_bPrinted(bPrinted) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbAskIsSheet:
        return RtnBool(true);
      case MSG_DbAskSheetVis:
        return RtnBool(m_bVisible);
      case MSG_DbAskSheetPrint:
        return RtnBool(m_bPrinted);
    }
    // Messages not answered above must reach Ent, or the sheet would lose the ordinary behaviour
    // of an object.
    MSGFWDBASE(Ent);
  }

 private:
  bool m_bVisible, m_bPrinted;
};

// The ids an enumerator answers, in order.
std::string Walk(IDbEnumObj* pEnum) {
  std::string s;
  // Runs to the first null, so the enumerator is at its end afterwards and a second call gives an
  // empty string unless DbEnumRestart comes between.
  while (IDbObject* p = pEnum->DbEnumNext()) {
    if (!s.empty()) s += ' ';
    s += std::to_string(p->DbId());
  }
  return s;
}

// Ids show the nesting: containers have round tens and their members count up from there, so 21
// and 22 belong to group 20. Object 40 is unlisted and appears in none of the expected walks, not
// even the nested one.
class DbEnumTest : public objtest::DbListTest {
 protected:
  // L: e1, S1{s11, s12}, g{g1, g2}, h{h1}, plain p, S2 hidden{s21}, S3 not printed{s31}, e2
  void SetUp() override {
    DbListTest::SetUp();
    e1 = new Ent(L, 1);
    auto* S1 = new Sheet(L, 10, true, true);
    new Ent(S1, 11);
    s12 = new Ent(S1, 12);
    g = new Ent(L, 20, 0x10002);
    g1 = new Ent(g, 21);
    new Ent(g, 22);
    auto* h = new Ent(L, 30, 0x10002);
    h1 = new Ent(h, 31);
    new Ent(L, 40, 0);
    auto* S2 = new Sheet(L, 50, false, true);
    new Ent(S2, 51);
    auto* S3 = new Sheet(L, 60, true, false);
    new Ent(S3, 61);
    e2 = new Ent(L, 2);
  }
  // Kept for the tests that select, move or compare these objects; the others are reached by id.
  IDbObject *e1, *s12, *g, *g1, *h1, *e2;
};

TEST_F(DbEnumTest, OptionsChooseWhatIsAnswered) {
  struct Case {
    const char* name;
    // Holds either a lambda or a pointer to a member function, which std::function calls on the
    // enumerator it is given.
    std::function<void(IDbEnumObj*)> options;
    const char* ids;
  };
  const Case cases[] = {
      {"default: contents of visible sheets, groups whole", [](IDbEnumObj*) {}, "1 11 12 20 30 61 2"},
      {"printing passes over unprinted sheets", &IDbEnumObj::DbEnumPrinting, "1 11 12 20 30 2"},
      {"nested: every listed object, sheets too", &IDbEnumObj::DbEnumNested,
       "1 10 11 12 20 21 22 30 31 50 51 60 61 2"},
      {"only sheets", &IDbEnumObj::DbEnumOnlySheets, "10 50 60"},
      {"selected: a selected group once, selected members of others", &IDbEnumObj::DbEnumSelected,
       "12 20 31 2"},
      {"selected and nested",
       [](IDbEnumObj* e) {
         e->DbEnumSelected();
         e->DbEnumNested();
       },
       "12 20 21 31 2"},
  };
  // These flags stay set for all cases; walks without DbEnumSelected ignore them. With it,
  // selected group 20 is answered whole and its selected member 21 is not repeated, while group 30
  // is not selected and so its member 31 is answered. Adding nested brings 21 in as well.
  for (IDbObject* p : {s12, g, g1, h1, e2}) p->DbSetSelected(true);
  for (const auto& c : cases) {
    MRef<IDbEnumObj> pEnum(L->DbGetEnum());
    ASSERT_TRUE(pEnum);
    c.options(pEnum.get());
    EXPECT_EQ(Walk(pEnum.get()), c.ids) << c.name;
    EXPECT_EQ(pEnum->DbEnumNext(), nullptr) << c.name;
  }
}

// The selected objects a fresh plain walk would answer are found from the
// selected objects themselves: the same ones the walk answers selected.
TEST_F(DbEnumTest, TheSelectedAheadAreWhatThePlainWalkAnswersSelected) {
  auto* other = DbMakeList(GPObj(hDocumentList), 0x20098, u"other");
  // A selectable object outside L. Selecting it shows that the shortcut keeps to the range of its
  // enumerator.
  auto* elsewhere = new Ent(other, 99);
  // Looks among the direct children of L first, then through a nested walk for members of sheets
  // and groups. Erased objects are let through because the clean-up at the end of each case must
  // find them again by id.
  const auto byId = [&](uint32_t id) -> IDbObject* {
    if (id == 99) return elsewhere;
    if (auto* top = static_cast<IDbObject*>(L->DbFindChildId(id))) return top;
    MRef<IDbEnumObj> all(L->DbGetEnum());
    all->DbEnumNested();
    all->DbEnumErasedOk();
    while (IDbObject* p = all->DbEnumNext())
      if (p->DbId() == id) return p;
    return nullptr;
  };
  struct Case {
    const char* name;
    std::vector<uint32_t> selected, erased;
    bool printing;
  };
  const Case cases[] = {
      {"nothing selected", {}, {}, false},
      {"every object", {1, 10, 11, 12, 20, 21, 22, 30, 31, 40, 50, 51, 60, 61, 2, 99}, {}, false},
      {"every object, printing", {1, 10, 11, 12, 20, 21, 22, 30, 31, 40, 50, 51, 60, 61, 2, 99}, {}, true},
      {"erased ones are not answered", {1, 11, 2, 21}, {1, 11}, false},
      {"members of groups and of hidden sheets", {21, 22, 31, 51}, {}, false},
      {"a sheet and an unlisted object", {10, 40, 60}, {}, false},
  };
  for (const auto& c : cases) {
    // Selecting comes before erasing, so the erased objects carry the selected flag and it is the
    // erased state that keeps them out. In that case 1, 11, 2 and 21 are selected and 1 and 11
    // erased; 21 is a group member, so only 2 remains.
    for (uint32_t id : c.selected) byId(id)->DbSetSelected(true);
    for (uint32_t id : c.erased) byId(id)->DbSetErased(true);
    std::vector<uint32_t> want, got;
    {
      // Ends with this block, before the comparison walk is started.
      MRef<IDbEnumObj> ahead(L->DbGetEnum());
      if (c.printing) ahead->DbEnumPrinting();
      std::vector<IDbObject*> found;
      ASSERT_TRUE(DbEnumSelectedAhead(ahead.get(), &found)) << c.name;
      for (IDbObject* p : found) got.push_back(p->DbId());
    }
    MRef<IDbEnumObj> walk(L->DbGetEnum());
    if (c.printing) walk->DbEnumPrinting();
    while (IDbObject* p = walk->DbEnumNext())
      if (p->DbIsSelected()) want.push_back(p->DbId());
    // Both lists are sorted because the test promises which objects are found, not their order.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.name;
    // All cases share one tree, so the flags are put back before the next one.
    for (uint32_t id : c.selected) byId(id)->DbSetSelected(false);
    for (uint32_t id : c.erased) byId(id)->DbSetErased(false);
  }
  // Walks the shortcut does not model, or has begun, are left to the walk.
  s12->DbSetSelected(true);
  const std::function<void(IDbEnumObj*)> declined[] = {
      &IDbEnumObj::DbEnumNested,
      &IDbEnumObj::DbEnumSelected,
      &IDbEnumObj::DbEnumOnlySheets,
      [](IDbEnumObj* e) { e->DbEnumNext(); },
  };
  for (const auto& options : declined) {
    MRef<IDbEnumObj> e(L->DbGetEnum());
    options(e.get());
    // Starts with an entry in it to show that a refusal also empties the vector, so a caller
    // cannot mistake old contents for an answer.
    std::vector<IDbObject*> found{s12};
    EXPECT_FALSE(DbEnumSelectedAhead(e.get(), &found));
    EXPECT_TRUE(found.empty());
  }
  // An object that ends leaves the selected objects.
  {
    auto* gone = new Ent(L, 77);
    gone->DbSetSelected(true);
    // Taken out of its list and then released while still selected, with no deselect first. Only
    // s12 may be left among the selected.
    gone->DbRemove();
    gone->Release();
    MRef<IDbEnumObj> e(L->DbGetEnum());
    std::vector<IDbObject*> found;
    ASSERT_TRUE(DbEnumSelectedAhead(e.get(), &found));
    EXPECT_EQ(found, std::vector<IDbObject*>{s12});
  }
  s12->DbSetSelected(false);
}

// Whatever the order objects are selected, deselected and ended in, the
// selected objects answered ahead are exactly those whose flag is set. Each
// script is read as: +n selects object n, -n deselects it, xn ends it.
TEST_F(DbEnumTest, TheSelectedAheadFollowEverySelectDeselectAndEndOrder) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"the only one leaves", "+1 -1 +1"},
      {"the last leaves", "+1 +2 +3 -3 +4"},
      {"the first leaves", "+1 +2 +3 -1 -3 -2"},
      {"the middle leaves, then the one that took its place", "+1 +2 +3 +4 -2 -4 -3 +2 -1"},
      {"selected twice, deselected twice", "+1 +1 +2 -1 -1 -2 -2"},
      {"never selected is deselected", "-3 +1 -3"},
      {"the only one ends", "+1 x1"},
      {"the middle ends, then the one that took its place leaves", "+1 +2 +3 +4 x2 -4 +5 -1"},
      {"the last ends", "+1 +2 +3 x3 -1 +4"},
      {"unselected ones end among selected ones", "+1 +2 x3 -1 x4 +5"},
      {"all leave in the order they came", "+1 +2 +3 +4 +5 -1 -2 -3 -4 -5 +3"},
  };
  for (const auto& c : cases) {
    // Slot 0 stays unused so that the digit in the script is the index. Object n has the id 100 +
    // n.
    IDbObject* objs[6] = {};
    for (uint32_t n = 1; n <= 5; ++n) objs[n] = new Ent(L, 100 + n);
    std::vector<uint32_t> want;
    std::string step;
    // Each step is one operator and one digit, so scripts can name objects 1 to 5 and no more.
    for (const char* q = c.script; *q;) {
      const char op = *q++;
      const auto n = static_cast<uint32_t>(*q++ - '0');
      while (*q == ' ') ++q;
      step += std::string(step.empty() ? "" : " ") + op + std::to_string(n);
      IDbObject* p = objs[n];
      // Dropping the id before adding it again keeps it single: "+1 +1" leaves one 101 in want. It
      // also covers deselecting or ending an object that was never selected, where nothing is
      // removed.
      std::erase(want, 100 + n);
      if (op == 'x') {
        p->DbRemove();
        p->Release();
        // The object is gone; the null makes the flag check and the clean-up below pass over it. A
        // script must not name it again after its x.
        objs[n] = nullptr;
      } else {
        p->DbSetSelected(op == '+');
        if (op == '+') want.push_back(100 + n);
      }
      std::vector<uint32_t> got;
      {
        MRef<IDbEnumObj> ahead(L->DbGetEnum());
        std::vector<IDbObject*> found;
        ASSERT_TRUE(DbEnumSelectedAhead(ahead.get(), &found)) << c.name;
        for (IDbObject* f : found) got.push_back(f->DbId());
      }
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      // Checked after every step and not just at the end, so the message names the shortest
      // failing run. For "+1 +2 +3 -3 +4" the last comparison expects 101, 102 and 104.
      ASSERT_EQ(got, want) << c.name << " after " << step;
      for (uint32_t m = 1; m <= 5; ++m) {
        if (!objs[m]) continue;
        EXPECT_EQ(objs[m]->DbIsSelected(), std::count(want.begin(), want.end(), 100 + m) == 1)
            << c.name << " after " << step << ": object " << m;
      }
    }
    // The next case uses the same ids and expects no selected objects, so the survivors must leave
    // L first.
    for (IDbObject* p : objs) {
      if (!p) continue;
      p->DbRemove();
      p->Release();
    }
  }
}

// Long runs of selects, deselects and ends, answered as a plain set of ids
// answers them. An undo mark now and then stamps the objects born after
// it, so that some records hold a stamp slot beside the place.
TEST_F(DbEnumTest, TheSelectedAheadMatchASetOverRandomSelectsDeselectsAndEnds) {
  struct Case {
    const char* name;
    uint32_t seed;
    int objects;
    // A roll from 0 to 99 picks the action. With 70 and 25, rolls 0 to 69 select, 70 to 94
    // deselect and 95 to 99 end an object.
    int selectPercent, deselectPercent;  // the rest end an object
  };
  const Case cases[] = {
      {"mostly selects", 1, 40, 70, 25},
      {"mostly deselects", 2, 40, 35, 60},
      {"many ends", 3, 25, 45, 35},
      {"a wide world, even mix", 4, 300, 50, 45},
  };
  for (const auto& c : cases) {
    // A fixed seed makes each run repeat the same steps, so a failure at a given step can be
    // reproduced.
    std::mt19937 rng(c.seed);
    std::vector<IDbObject*> objs;
    std::set<uint32_t> want;
    // Counts up without reuse, so a new object can never be taken for the ended one whose slot it
    // fills.
    uint32_t nextId = 1000;
    for (int i = 0; i < c.objects; ++i) objs.push_back(new Ent(L, nextId++));
    for (int step = 0; step < 4000; ++step) {
      // Marks at steps 0, 500 and so on up to 3500, eight in each case, so objects born before and
      // after a mark are mixed.
      if (step % 500 == 0) pgp[hDbMasterList]->Msg(MSG_DbMLMarkUndo, 0);
      const size_t k = rng() % objs.size();
      const int roll = static_cast<int>(rng() % 100);
      IDbObject* p = objs[k];
      if (roll < c.selectPercent) {
        p->DbSetSelected(true);
        want.insert(p->DbId());
      } else if (roll < c.selectPercent + c.deselectPercent) {
        p->DbSetSelected(false);
        want.erase(p->DbId());
      } else {
        // The id has to be read before Release, after which p must not be used.
        want.erase(p->DbId());
        p->DbRemove();
        p->Release();
        // Refills the slot at once, so the number of objects stays constant and objs holds no
        // null.
        objs[k] = new Ent(L, nextId++);
      }
      MRef<IDbEnumObj> ahead(L->DbGetEnum());
      std::vector<IDbObject*> found;
      ASSERT_TRUE(DbEnumSelectedAhead(ahead.get(), &found)) << c.name;
      std::vector<uint32_t> got;
      for (IDbObject* f : found) got.push_back(f->DbId());
      std::sort(got.begin(), got.end());
      // A std::set is already in ascending order, so sorting got is enough.
      ASSERT_EQ(got, std::vector<uint32_t>(want.begin(), want.end())) << c.name << " at step " << step;
    }
    for (IDbObject* p : objs) {
      EXPECT_EQ(p->DbIsSelected(), want.count(p->DbId()) == 1) << c.name << ": object " << p->DbId();
      p->DbRemove();
      p->Release();
    }
  }
}

// Erasing the object just answered must not make the walk lose its place. After a restart the
// erased ones are passed over and the walk is empty; with DbEnumErasedOk and another restart they
// are all answered again.
TEST_F(DbEnumTest, ErasingEachAnsweredObjectKeepsTheWalk) {
  MRef<IDbEnumObj> pEnum(L->DbGetEnum());
  std::string s;
  while (IDbObject* p = pEnum->DbEnumNext()) {
    s += std::to_string(p->DbId()) + ' ';
    p->DbSetErased(true);
  }
  EXPECT_EQ(s, "1 11 12 20 30 61 2 ");
  pEnum->DbEnumRestart();
  EXPECT_EQ(Walk(pEnum.get()), "");
  pEnum->DbEnumErasedOk();
  pEnum->DbEnumRestart();
  EXPECT_EQ(Walk(pEnum.get()), "1 11 12 20 30 61 2");
}

TEST_F(DbEnumTest, ReleasingEachAnsweredObjectKeepsTheWalkAndTheRestart) {
  MRef<IDbEnumObj> pEnum(L->DbGetEnum());
  std::string s;
  while (IDbObject* p = pEnum->DbEnumNext()) {
    s += std::to_string(p->DbId()) + ' ';
    // Releases 1, 20, 30 and 2, the answered objects directly under L. Those inside sheets have
    // another parent and survive, which is why the second walk gives 11, 12 and 61.
    if (p->DbParent() == L) p->Release();
  }
  EXPECT_EQ(s, "1 11 12 20 30 61 2 ");
  pEnum->DbEnumRestart();
  EXPECT_EQ(Walk(pEnum.get()), "11 12 61");
}

TEST_F(DbEnumTest, RestartAfterTheEndWalksAgain) {
  MRef<IDbEnumObj> pEnum(L->DbGetEnum());
  EXPECT_EQ(Walk(pEnum.get()), "1 11 12 20 30 61 2");
  EXPECT_EQ(pEnum->DbEnumNext(), nullptr);
  pEnum->DbEnumRestart();
  EXPECT_EQ(Walk(pEnum.get()), "1 11 12 20 30 61 2");
}

TEST_F(DbEnumTest, ObjectsAddedAheadOfTheMarkerAreFound) {
  MRef<IDbEnumObj> pEnum(L->DbGetEnum());
  EXPECT_EQ(pEnum->DbEnumNext(), e1);
  new Ent(L, 3);
  // Object 1 was already answered, but it now stands behind the walk's position, after the new
  // object 3, and so is answered a second time.
  e1->DbMoveToLast();
  EXPECT_EQ(Walk(pEnum.get()), "11 12 20 30 61 2 3 1");
}

TEST_F(DbEnumTest, EmptyRangesAndCutRangesAnswerNull) {
  IDbList* pEmpty = DbMakeList(L, 7, u"empty");
  MRef<IDbEnumObj> pEnum(pEmpty->DbGetEnum());
  ASSERT_TRUE(pEnum);
  EXPECT_EQ(pEnum->DbEnumNext(), nullptr);
  EXPECT_EQ(e2->DbGetEnum(), nullptr);  // no sub-list

  // An owner outside every chain loses its sub-list under a running walk.
  MRef<Ent> pLoose(new Ent(nullptr, 90));
  new Ent(pLoose.get(), 91);
  new Ent(pLoose.get(), 92);
  MRef<IDbEnumObj> pCut(pLoose->DbGetEnum());
  EXPECT_EQ(pCut->DbEnumNext()->DbId(), 91u);
  // Takes the sub-list away when 91 has been answered and 92 has not. The walk must end with null,
  // and keep answering null, instead of going on to 92.
  pLoose->DbDelSL();
  EXPECT_EQ(pCut->DbEnumNext(), nullptr);
  EXPECT_EQ(pCut->DbEnumNext(), nullptr);
  pCut.reset();
  // With the enumerator gone, nothing may be left linked behind the loose owner.
  EXPECT_EQ(pLoose->DbNext(), nullptr);
}

TEST_F(DbEnumTest, ASheetAlwaysGetsASubList) {
  auto* pBare = new Sheet(L, 70, true, true);
  EXPECT_EQ(pBare->DbSLEnd(), nullptr);
  MRef<IDbEnumObj> pEnum(L->DbGetEnum());
  // The ids do not matter here: it is the walk itself that gives the bare sheet its sub-list.
  Walk(pEnum.get());
  EXPECT_NE(pBare->DbSLEnd(), nullptr);
}

TEST_F(DbEnumTest, TheWholeWorldAndAGivenRange) {
  // An object in another list, which the walk over everything answers ahead of the objects under
  // L.
  new Ent(GPObj(hControlList), 100);
  MRef<IDbEnumObj> pAll(DbMakeEnumObjAll());
  ASSERT_TRUE(pAll);
  pAll->DbEnumNested();
  EXPECT_EQ(Walk(pAll.get()), "100 1 10 11 12 20 21 22 30 31 50 51 60 61 2");

  // Both ends belong to the range: it starts with group 20 and stops after 2. The default rules
  // still hold inside it, so the groups come whole and hidden sheet 50 is passed over. A restart
  // goes back to g, not to the start of L.
  MRef<IDbEnumObj> pRange(DbMakeEnumObj(g, e2));
  EXPECT_EQ(Walk(pRange.get()), "20 30 61 2");
  pRange->DbEnumRestart();
  EXPECT_EQ(Walk(pRange.get()), "20 30 61 2");
  EXPECT_EQ(DbMakeEnumObj(nullptr, nullptr), nullptr);
}

TEST_F(DbEnumTest, MarkersAnswerTheirTypesAndOptionsAnswerZero) {
  MRef<IMObject> pSL(DbMakeSLMarker());
  MRef<IMObject> pScan(DbMakeScanMarker());
  EXPECT_EQ(static_cast<IDbObject*>(pSL.get())->DbOType(), DBOT_SLMARKER);
  EXPECT_EQ(static_cast<IDbObject*>(pScan.get())->DbOType(), DBOT_SCANMARKER);
  EXPECT_EQ(static_cast<IDbObject*>(pScan.get())->DbParent(), nullptr);
  CDbScanMarker child(nullptr, 0);
  auto* pMarkerChild = new CDbScanMarker(e2, 5);  // a constructor with a parent makes a last child
  EXPECT_EQ(e2->DbLastMainSL(), pMarkerChild);
  pMarkerChild->Release();  // lists pass over scan markers: their makers end them
  MRef<IDbEnumObj> pEnum(L->DbGetEnum());
  for (MSGID id :
       std::initializer_list<MSGID>{MSG_DbEnumNested, MSG_DbEnumErasedOk, MSG_DbEnumSelected,
                                    MSG_DbEnumRestart, MSG_DbEnumOnlySheets, MSG_DbEnumPrinting, MSG_DbId}) {
    // Sent as raw messages because the point is the answer itself: setting an option or restarting
    // answers null, and so does asking an enumerator for its id.
    EXPECT_EQ(pEnum->Msg(id, 0), nullptr) << std::hex << id;
  }
}

}  // namespace

}  // namespace db_enum_test
