// Name trees (sorted, plain or owning their values) and name lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "object/NameListImpl.h"
#include "object/NameTreeImpl.h"
#include "object/StrAllocImpl.h"
#include "tarnc.h"

namespace name_tree_test {

namespace {

using Tree = MRef<INameTree>;
using Names = std::vector<std::u16string>;

// Makes string memory fail for the length of a scope. The setting outlives the object, so the
// destructor must reset it, or the next case couldn't even make its tree.
struct NoMemory {
  explicit NoMemory(int32_t after = 0) { StrMemFailAfter(after); }
  ~NoMemory() { StrMemFailAfter(-1); }
};

// A value object that keeps count of the live ones; copies unless told not to.
class Val : public IMObject {
 public:
  // A copy gets its original's id plus 1000, so a test can tell them apart: 2 becomes 1002.
  explicit Val(int id, bool copyable = true) : m_id(id), m_copyable(copyable) { ++s_live; }
  ~Val() override { --s_live; }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_ObjCopy && m_copyable) return new Val(m_id + 1000);
    return IM_RTN_IGNORED;
  }
  int m_id;
  bool m_copyable;
  static int s_live;
};
int Val::s_live = 0;

// Only the addresses serve, as values for plain trees and lists. An object tree releases its
// values, so these must not be stored in one.
int A, B, C, D;

// The refusal is a number carried in a pointer. It differs from null, which NameAdd gives when it
// stored a new name.
bool Refused(void* r) { return reinterpret_cast<uintptr_t>(r) == NAME_REFUSED; }

// Reads all names by position, and on each call also checks that the position just past the end
// answers null for both name and value.
Names Read(INameTree* t) {
  Names out;
  for (uint32_t i = 0; i < t->NameCount(); ++i) {
    const char16_t* p = t->NameAt(i);
    // Building a string from a null pointer is undefined, so a missing name shows up as text in
    // the comparison.
    out.emplace_back(p ? p : u"<null>");
  }
  EXPECT_EQ(t->NameAt(t->NameCount()), nullptr);
  EXPECT_EQ(t->NameValueAt(t->NameCount()), nullptr);
  return out;
}

struct Kind {
  const char* name;
  INameTree* (*make)();
  bool sorted;
};
// OrderOfEntriesByKind picks its entries by index, so the tree must stay first.
const Kind kKinds[] = {{"tree", MakeNameTree, true}, {"list", MakeNameList, false}};

TEST(NameTree, OrderOfEntriesByKind) {
  struct Case {
    Kind kind;
    Names order;
  } cases[] = {
      {kKinds[0], {u"Alpha", u"beta", u"gamma"}},
      {kKinds[1], {u"beta", u"Alpha", u"gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.name);
    Tree t(c.kind.make());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->NameIsTree());
    EXPECT_EQ(t->NameAdd(u"beta", &B), nullptr);
    EXPECT_EQ(t->NameAdd(u"Alpha", &A), nullptr);
    EXPECT_EQ(t->NameAdd(u"gamma", &C), nullptr);
    EXPECT_EQ(t->NameCount(), 3u);
    EXPECT_EQ(Read(t.get()), c.order);
    EXPECT_EQ(t->NameFind(u"ALPHA"), &A);
    // gamma is last both in sorted order and in order of adding, so one expected index serves both
    // kinds.
    EXPECT_EQ(t->NameIndex(u"GAMMA"), 2);
  }
}

TEST(NameTree, LookupsOnBothKinds) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    Tree t(k.make());
    t->NameAdd(u"one", &A);
    t->NameAdd(u"two", &B);
    t->NameAdd(u"three", &B);
    // The tree sorts to one, three, two and gives 2, while the list keeps the order of adding and
    // gives 1.
    int32_t two = t->NameIndex(u"two");
    struct Case {
      const char* what;
      void* got;
      void* want;
    } ptrs[] = {
        {"find", t->NameFind(u"TWO"), &B},
        {"find absent", t->NameFind(u"four"), nullptr},
        {"find null", t->NameFind(nullptr), nullptr},
        {"value at", t->NameValueAt(static_cast<uint32_t>(two)), &B},
        {"value past the end", t->NameValueAt(3), nullptr},
        {"name past the end", t->NameAt(7), nullptr},
        {"name of absent value", t->NameOfValue(&C), nullptr},
    };
    for (auto& c : ptrs) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(t->NameIndex(u"four"), -1);
    EXPECT_EQ(t->NameIndexOfValue(&C), -1);
    EXPECT_EQ(std::u16string(t->NameOfValue(&A)), u"one");
    EXPECT_EQ(t->NameIndexOfValue(&A), t->NameIndex(u"one"));
    // Of two entries holding the value, the first one's position.
    int32_t firstB = std::min(t->NameIndex(u"two"), t->NameIndex(u"three"));
    // The entry at position 1 is three in the tree and two in the list. Both hold &B, so the
    // answer is 1 either way.
    EXPECT_EQ(t->NameIndexOfValue(&B), firstB);
    EXPECT_EQ(t->Msg(MSG_NameIsTree + 0x60, 0), nullptr);
  }
}

// A plain tree or list hands the replaced value back to the caller, while an object tree releases
// it and answers null.
TEST(NameTree, AddingAKnownNameReplacesItsValue) {
  // The live count is shared by all tests, so each compares against its own starting value.
  int before = Val::s_live;
  struct Case {
    const char* name;
    INameTree* (*make)();
    bool owns;
  } cases[] = {
      {"tree", MakeNameTree, false}, {"list", MakeNameList, false}, {"object tree", MakeObjNameTree, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t(c.make());
    Val* first = new Val(1);
    Val* second = new Val(2);
    EXPECT_EQ(t->NameAdd(u"key", first), nullptr);
    void* answer = t->NameAdd(u"KEY", second);
    EXPECT_EQ(t->NameCount(), 1u);
    EXPECT_EQ(t->NameFind(u"key"), second);
    EXPECT_EQ(std::u16string(t->NameAt(0)), u"key");  // the first spelling stays
    if (c.owns) {
      EXPECT_EQ(answer, nullptr);
      EXPECT_EQ(Val::s_live, before + 1);  // the old one was released
    } else {
      EXPECT_EQ(answer, first);
      // Plain kinds don't release what they hold, so the test must end both values itself.
      first->Release();
      second->Release();
    }
  }
  EXPECT_EQ(Val::s_live, before);
}

TEST(NameTree, NullAndEmptyNames) {
  struct Case {
    const char* name;
    INameTree* (*make)();
    bool emptyStored;
  } cases[] = {{"tree", MakeNameTree, true}, {"list", MakeNameList, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t(c.make());
    // Null is refused by both kinds and adds no entry, as the count further down shows.
    EXPECT_TRUE(Refused(t->NameAdd(nullptr, &A)));
    void* r = t->NameAdd(u"", &B);
    EXPECT_EQ(Refused(r), !c.emptyStored);
    EXPECT_EQ(t->NameCount(), c.emptyStored ? 1u : 0u);
    EXPECT_EQ(t->NameFind(u""), c.emptyStored ? &B : nullptr);
  }
}

TEST(NameTree, RemovingKeepsTheOtherNamesReadableAndFindable) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    Tree t(k.make());
    t->NameAdd(u"alpha", &A);
    t->NameAdd(u"beta", &B);
    t->NameAdd(u"gamma", &C);
    EXPECT_EQ(t->NameRemove(u"absent"), nullptr);
    EXPECT_EQ(t->NameCount(), 3u);
    // Null from a list doesn't mean that nothing was removed, since the next Read no longer finds
    // beta. NameRemoveAt does return the value on both kinds.
    EXPECT_EQ(t->NameRemove(u"BETA"), k.sorted ? &B : nullptr);  // a list answers 0
    EXPECT_EQ(Read(t.get()), (Names{u"alpha", u"gamma"}));
    EXPECT_EQ(t->NameFind(u"gamma"), &C);
    EXPECT_EQ(t->NameValueAt(1), &C);
    EXPECT_EQ(t->NameRemoveAt(0), &A);
    // Only gamma is left, at position 0, so 1 is already past the end.
    EXPECT_EQ(t->NameRemoveAt(1), nullptr);
    EXPECT_EQ(Read(t.get()), Names{u"gamma"});
    EXPECT_EQ(t->NameValueAt(0), &C);
  }
}

TEST(NameTree, ManyNamesInRandomOrderStaySortedThroughRemovals) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::u16string> names;
  for (int i = 0; i < 300; ++i) {
    std::u16string s;
    // Names are 1 to 9 letters long, drawn from A to E in either case. The short ones can
    // therefore repeat in another spelling, which also exercises replacement.
    for (int n = 1 + static_cast<int>(rng() % 9); n; --n)
      s += static_cast<char16_t>((rng() & 1 ? u'a' : u'A') + rng() % 5);
    names.push_back(s);
  }
  // Lowers ASCII letters by adding 32, so A (65) becomes a (97). The map then sorts and merges
  // names as the tree should.
  auto fold = [](std::u16string s) {
    for (auto& ch : s)
      if (ch >= u'A' && ch <= u'Z') ch += 32;
    return s;
  };
  Tree t(MakeNameTree());
  std::map<std::u16string, void*> want;  // by folded name
  for (size_t i = 0; i < names.size(); ++i) {
    // The string's own address is its value. This works because names no longer grows, so its
    // elements don't move.
    void* v = &names[i];
    t->NameAdd(names[i].c_str(), v);
    want[fold(names[i])] = v;
  }
  // A name may already be gone because an equal one was removed earlier. Both sides accept that.
  for (size_t i = 0; i < names.size(); i += 3) {
    t->NameRemove(names[i].c_str());
    want.erase(fold(names[i]));
  }
  ASSERT_EQ(t->NameCount(), want.size());
  uint32_t pos = 0;
  for (auto& [key, v] : want) {
    // The tree keeps the first spelling it was given, so its name must be folded before it can
    // match the key.
    ASSERT_EQ(fold(t->NameAt(pos)), key);
    EXPECT_EQ(t->NameValueAt(pos), v);
    EXPECT_EQ(t->NameFind(key.c_str()), v);
    EXPECT_EQ(t->NameIndex(key.c_str()), static_cast<int32_t>(pos));
    ++pos;
  }
}

TEST(NameTree, SetValueAt) {
  int before = Val::s_live;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    Tree t(k.make());
    t->NameAdd(u"a", &A);
    t->NameAdd(u"b", &B);
    // With two entries, position 2 is just past the end. Setting a value can't append one.
    EXPECT_TRUE(Refused(t->NameSetValueAt(2, &C)));
    EXPECT_EQ(t->NameSetValueAt(1, &C), &B);
    EXPECT_EQ(t->NameFind(u"b"), &C);
  }
  Tree o(MakeObjNameTree());
  o->NameAdd(u"a", new Val(1));
  EXPECT_TRUE(Refused(o->NameSetValueAt(1, &C)));
  // The owning tree releases the old Val and answers null, so one live object remains. Setting
  // null afterwards releases that one too.
  EXPECT_EQ(o->NameSetValueAt(0, new Val(2)), nullptr);
  EXPECT_EQ(Val::s_live, before + 1);
  EXPECT_EQ(o->NameSetValueAt(0, nullptr), nullptr);
  EXPECT_EQ(Val::s_live, before);
}

TEST(NameTree, ObjectTreeReleasesWhatItDrops) {
  int before = Val::s_live;
  {
    Tree t(MakeObjNameTree());
    for (int i = 0; i < 5; ++i) t->NameAdd(std::u16string(1, u'a' + i).c_str(), new Val(i));
    EXPECT_EQ(Val::s_live, before + 5);
    EXPECT_EQ(t->NameRemove(u"b"), nullptr);
    // With b gone, position 0 is a, which leaves c, d and e as the three live values.
    EXPECT_EQ(t->NameRemoveAt(0), nullptr);
    EXPECT_EQ(Val::s_live, before + 3);
    t->NameClear();
    EXPECT_EQ(t->NameCount(), 0u);
    EXPECT_EQ(Val::s_live, before);
    // These two are left for the tree's destructor, which must release the one and cope with the
    // null value of the other.
    t->NameAdd(u"z", new Val(9));
    t->NameAdd(u"y", nullptr);
  }
  EXPECT_EQ(Val::s_live, before);
}

TEST(NameTree, DupOfAnObjectTreeHoldsCopies) {
  int before = Val::s_live;
  Tree t(MakeObjNameTree());
  t->NameAdd(u"one", new Val(1));
  t->NameAdd(u"none", nullptr);
  t->NameAdd(u"two", new Val(2));
  Tree d(static_cast<INameTree*>(t->ObjCopy()));
  ASSERT_TRUE(d);
  EXPECT_EQ(Read(d.get()), Read(t.get()));
  auto* v = static_cast<Val*>(d->NameFind(u"two"));
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v, t->NameFind(u"two"));
  EXPECT_EQ(v->m_id, 1002);
  EXPECT_EQ(d->NameFind(u"none"), nullptr);
  // Two originals and two copies are live. The null value stays null and adds nothing.
  EXPECT_EQ(Val::s_live, before + 4);
  // A value that can't be copied fails the copy and leaves the original.
  t->NameAdd(u"three", new Val(3, false));
  EXPECT_EQ(t->NameDup(), nullptr);
  // The four from before and the new uncopyable value make five, so a failed copy leaves none of
  // its partial work behind.
  EXPECT_EQ(Val::s_live, before + 5);
  d.reset();
  t.reset();
  EXPECT_EQ(Val::s_live, before);
}

TEST(NameTree, DupStandsAlone) {
  struct Case {
    const char* name;
    INameTree* (*make)();
  } cases[] = {{"tree", MakeNameTree}, {"list", MakeNameList}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t(c.make());
    t->NameAdd(u"x", &A);
    t->NameAdd(u"y", &B);
    Tree d(t->NameDup());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->NameCount(), 2u);
    EXPECT_EQ(Read(d.get()), Read(t.get()));
    EXPECT_EQ(d->NameFind(u"y"), &B);
    // Adding to and removing from the copy must not show in the original.
    d->NameAdd(u"z", &C);
    d->NameRemove(u"x");
    EXPECT_EQ(Read(t.get()), (Names{u"x", u"y"}));
    EXPECT_EQ(t->NameFind(u"z"), nullptr);
  }
}

// The second number is the entry's final position: moving 0 to 2 turns abcd into bcad. A target
// past the end means the last place, so 1 to 9 gives acdb, but a source past the end is refused.
TEST(NameList, MoveTakesNamesAndValuesTogether) {
  struct Case {
    uint32_t from, to;
    bool answer;
    Names order;
  } cases[] = {
      {0, 2, true, {u"b", u"c", u"a", u"d"}},  {3, 0, true, {u"d", u"a", u"b", u"c"}},
      {1, 9, true, {u"a", u"c", u"d", u"b"}},  {2, 2, true, {u"a", u"b", u"c", u"d"}},
      {4, 0, false, {u"a", u"b", u"c", u"d"}},
  };
  for (const Case& c : cases) {
    // Both positions show in one number, so 1 to 9 is traced as 109.
    SCOPED_TRACE(c.from * 100 + c.to);
    Tree t(MakeNameList());
    void* vals[] = {&A, &B, &C, &D};
    for (int i = 0; i < 4; ++i) t->NameAdd(std::u16string(1, u'a' + i).c_str(), vals[i]);
    EXPECT_EQ(t->NameMove(c.from, c.to), c.answer);
    EXPECT_EQ(Read(t.get()), c.order);
    // The name's letter finds the value it was added with: b gives 1, hence &B.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(t->NameValueAt(i), vals[c.order[i][0] - u'a']) << i;
  }
  Tree tree(MakeNameTree());
  tree->NameAdd(u"a", &A);
  // A tree's order comes from its names, so it refuses even a move of an entry onto itself.
  EXPECT_FALSE(tree->NameMove(0, 0));
  EXPECT_EQ(tree->NameValueIndex(), nullptr);
  // A list's values are an index, the value of entry i in slot i + 1.
  Tree list(MakeNameList());
  list->NameAdd(u"a", &A);
  IIndex* values = list->NameValueIndex();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->IdxGet(1), &A);
}

TEST(NameList, ClearResetsNamesAndValues) {
  Tree t(MakeNameList());
  t->NameAdd(u"a", &A);
  t->NameAdd(u"b", &B);
  // This pointer is used again after NameClear, so the list must empty its index in place and not
  // replace it.
  IIndex* values = t->NameValueIndex();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->IdxGet(2), &B);
  t->NameClear();
  EXPECT_EQ(t->NameCount(), 0u);
  EXPECT_EQ(t->NameFind(u"a"), nullptr);
  EXPECT_EQ(values->IdxGet(2), nullptr);
  t->NameAdd(u"c", &C);
  EXPECT_EQ(t->NameValueAt(0), &C);
  EXPECT_EQ(values->IdxGet(1), &C);
}

TEST(NameTree, NoMemoryStoresNothing) {
  int before = Val::s_live;
  struct Case {
    const char* name;
    INameTree* (*make)();
  } cases[] = {{"tree", MakeNameTree}, {"list", MakeNameList}, {"object tree", MakeObjNameTree}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t(c.make());
    // Stored while memory is still available, so that the test can check that later failures leave
    // it alone.
    t->NameAdd(u"a", nullptr);
    // Enough names to need more room than the first blocks give.
    std::u16string big(3000, u'n');
    auto* v = new Val(1);
    {
      NoMemory none;
      EXPECT_TRUE(Refused(t->NameAdd(big.c_str(), v)));
      // Some of these may still fit in room already held, so the answers aren't checked. The
      // letters run from b to y, so none of them can stand in for the a looked for below.
      for (int i = 0; i < 300; ++i) t->NameAdd(std::u16string(1 + i / 26, u'b' + i % 24).c_str(), nullptr);
      EXPECT_EQ(t->NameDup(), nullptr);
      EXPECT_EQ(c.make(), nullptr);
    }
    EXPECT_EQ(t->NameFind(big.c_str()), nullptr);
    EXPECT_GE(t->NameCount(), 1u);
    Names got = Read(t.get());
    EXPECT_TRUE(std::find(got.begin(), got.end(), u"a") != got.end());
    v->Release();  // refused, so still the caller's
  }
  EXPECT_EQ(Val::s_live, before);
}

}  // namespace

// Both records keep their fields in the published order after the object
// header: the storage first, then the count (and the tree's ownership flag).
TEST(NameTree, RecordLayoutFollowsTheFieldOrder) {
  // Gives a field's distance in bytes from the start of its object.
  auto at = [](const IMObject* o, const void* field) {
    return reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(o);
  };
  CNameTree* tree = CNameTree::Make(false);
  ASSERT_NE(tree, nullptr);
  // The offsets assume 8-byte pointers: two of them at 16 and 24, a 4-byte count at 32 and the
  // flag right behind it at 36. A field added or moved between them fails here.
  EXPECT_EQ(at(tree, &tree->m_pPool), 16);
  EXPECT_EQ(at(tree, &tree->m_pEntries), 24);
  EXPECT_EQ(at(tree, &tree->m_nCount), 32);
  EXPECT_EQ(at(tree, &tree->m_fOwns), 36);
  tree->Release();
  CNameList* list = CNameList::Make();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(at(list, &list->m_pNames), 16);
  EXPECT_EQ(at(list, &list->m_pValues), 24);
  EXPECT_EQ(at(list, &list->m_nCount), 32);
  list->Release();
}

}  // namespace name_tree_test
