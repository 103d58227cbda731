// The string list and the multi-string helpers it stands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/StrAllocImpl.h"
#include "object/StrListImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc.h"

namespace str_list_test {

namespace {

using List = MRef<IStrList>;
using Items = std::vector<std::u16string>;

// Tests the string list by its answers and by the bytes of its buffer, and then the text helpers.
// The buffer is one block of zero-terminated items closed by an empty end item. Of builds a list,
// the test changes it, and Read rebuilds the expected block from the items, which catches a wrong
// size or a missing zero unit. Impl reaches the fields by an unchecked cast, so it needs a pointer
// to a real CStrList. NoMemory makes allocations fail for the length of a scope.
CStrList* Impl(IStrList* l) { return static_cast<CStrList*>(l); }

// The setting outlives the object unless it is put back, so the destructor passes -1 even when a
// failed ASSERT leaves the scope early. Guards do not nest: the end of an inner one also ends the
// outer one's effect.
struct NoMemory {
  explicit NoMemory(int32_t after = 0) { StrMemFailAfter(after); }
  ~NoMemory() { StrMemFailAfter(-1); }
};

List Of(const Items& items) {
  List l(MakeStrList());
  // SLAdd refuses an empty text, so an empty item given here would be missing from the list.
  for (auto& t : items) l->SLAdd(t.c_str());
  return l;
}

// The items as SLGet reads them; checks on the way that the buffer is the
// items with their zero units and one end item, and that used says so.
Items Read(IStrList* l) {
  Items out;
  for (uint32_t i = 0; i < l->SLCount(); ++i) {
    const char16_t* p = l->SLGet(i);
    // Building a string from null is undefined behaviour; the marker makes the comparison fail
    // instead.
    out.emplace_back(p ? p : u"<null>");
  }
  std::u16string want;
  for (auto& t : out) want += t + u'\0';
  // Items a and b give a, 0, b, 0, 0: five units, so m_nUsed, which counts bytes, is 10. An empty
  // list is the end item alone, 2 bytes.
  want += u'\0';
  const CStrList* c = Impl(l);
  EXPECT_EQ(c->m_nUsed, want.size() * 2);
  EXPECT_EQ(std::u16string(c->m_pBuf, c->m_nUsed / 2), want);
  EXPECT_EQ(l->SLGet(l->SLCount()), nullptr);
  return out;
}

TEST(StrList, NewListIsEmpty) {
  List l(MakeStrList());
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->SLIsStrList());
  EXPECT_EQ(l->SLCount(), 0u);
  EXPECT_EQ(l->SLGet(0), nullptr);
  EXPECT_EQ(l->SLNext(l->SLPtr()), nullptr);
  EXPECT_EQ(l->SLPtr()[0], 0);
  // The second zero unit lies beyond the 2 bytes that m_nUsed counts, so a reader that looks for a
  // double zero also ends at once.
  EXPECT_EQ(l->SLPtr()[1], 0);
  EXPECT_EQ(Impl(l.get())->m_nCap, 5200u);
  EXPECT_EQ(Read(l.get()), Items{});
}

TEST(StrList, EditsOfThreeItems) {
  struct Case {
    const char* name;
    MSGID id;
    MSGS_SLMove move;  // or swap: the same layout
    const char16_t* text;
    int32_t index;
    // Find answers the index plus one, add the new count, and both answer 0 for nothing. An insert
    // inside the list answers 0 on success too, so it looks like one that changed nothing, while
    // one that appends answers the new count. Extending the last item answers the count plus one.
    uint32_t answer;
    Items after;
  } cases[] = {
      {"find other case", MSG_SLFind, {}, u"B", 0, 2, {u"a", u"b", u"c"}},
      {"find absent", MSG_SLFind, {}, u"d", 0, 0, {u"a", u"b", u"c"}},
      {"find empty", MSG_SLFind, {}, u"", 0, 0, {u"a", u"b", u"c"}},
      {"find null", MSG_SLFind, {}, nullptr, 0, 0, {u"a", u"b", u"c"}},
      {"add", MSG_SLAdd, {}, u"dd", 0, 4, {u"a", u"b", u"c", u"dd"}},
      {"add empty is no item", MSG_SLAdd, {}, u"", 0, 0, {u"a", u"b", u"c"}},
      {"add null", MSG_SLAdd, {}, nullptr, 0, 0, {u"a", u"b", u"c"}},
      {"remove 1", MSG_SLRemove, {}, nullptr, 1, 0, {u"a", u"c"}},
      {"remove last", MSG_SLRemove, {}, nullptr, 2, 0, {u"a", u"b"}},
      {"remove past the end", MSG_SLRemove, {}, nullptr, 3, 0, {u"a", u"b", u"c"}},
      {"insert at 1", MSG_SLInsert, {}, u"x", 1, 0, {u"a", u"x", u"b", u"c"}},
      {"insert at 0", MSG_SLInsert, {}, u"x", 0, 0, {u"x", u"a", u"b", u"c"}},
      {"insert past the end appends", MSG_SLInsert, {}, u"y", 5, 4, {u"a", u"b", u"c", u"y"}},
      {"insert at the count appends", MSG_SLInsert, {}, u"y", 3, 4, {u"a", u"b", u"c", u"y"}},
      {"insert below 0 appends", MSG_SLInsert, {}, u"y", -1, 4, {u"a", u"b", u"c", u"y"}},
      {"insert empty changes nothing", MSG_SLInsert, {}, u"", 1, 0, {u"a", u"b", u"c"}},
      {"extend the last", MSG_SLAppendToLast, {}, u"zz", 0, 4, {u"a", u"b", u"czz"}},
      {"extend by nothing", MSG_SLAppendToLast, {}, u"", 0, 4, {u"a", u"b", u"c"}},
      {"swap 0 and 2", MSG_SLSwap, {0, 2}, nullptr, 0, 1, {u"c", u"b", u"a"}},
      {"swap 2 and 1", MSG_SLSwap, {2, 1}, nullptr, 0, 1, {u"a", u"c", u"b"}},
      {"swap with itself", MSG_SLSwap, {1, 1}, nullptr, 0, 1, {u"a", u"b", u"c"}},
      {"swap past the end", MSG_SLSwap, {0, 3}, nullptr, 0, 0, {u"a", u"b", u"c"}},
      {"move 0 to 1", MSG_SLMove, {0, 1}, nullptr, 0, 1, {u"b", u"a", u"c"}},
      {"move 0 past the end", MSG_SLMove, {0, 9}, nullptr, 0, 1, {u"b", u"c", u"a"}},
      {"move 2 to 0", MSG_SLMove, {2, 0}, nullptr, 0, 1, {u"c", u"a", u"b"}},
      {"move to itself", MSG_SLMove, {1, 1}, nullptr, 0, 1, {u"a", u"b", u"c"}},
      {"move from past the end", MSG_SLMove, {3, 0}, nullptr, 0, 0, {u"a", u"b", u"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Items of different lengths show shifted neighbours.
    List l = Of({u"a", u"b", u"c"});
    MSGS_SLMove mv = c.move;
    MSGS_SLInsert ins{c.text, c.index};
    // The parameter differs by message: swap and move take a block of two numbers, insert one of
    // text and index, remove the bare index, and the others the text pointer itself.
    MPPTR mp = c.id == MSG_SLSwap || c.id == MSG_SLMove ? MpPtr(&mv)
               : c.id == MSG_SLInsert                   ? MpPtr(&ins)
               : c.id == MSG_SLRemove                   ? MpU32(static_cast<uint32_t>(c.index))
                                                        : MpPtr(c.text);
    EXPECT_EQ(AsU32(l->Msg(c.id, mp)), c.answer);
    EXPECT_EQ(Read(l.get()), c.after);
  }
}

TEST(StrList, SwapAndMoveOfItemsOfDifferentLengths) {
  List l = Of({u"one", u"tw", u"three", u"f"});
  EXPECT_TRUE(l->SLSwap(0, 2));
  EXPECT_EQ(Read(l.get()), (Items{u"three", u"tw", u"one", u"f"}));
  // The target is the index after the move: "three" leaves 0, the others slide down by one, and it
  // lands at 3, the end.
  EXPECT_TRUE(l->SLMove(0, 3));
  EXPECT_EQ(Read(l.get()), (Items{u"tw", u"one", u"f", u"three"}));
  EXPECT_TRUE(l->SLMove(3, 1));
  EXPECT_EQ(Read(l.get()), (Items{u"tw", u"three", u"one", u"f"}));
}

TEST(StrList, ExtendingAnEmptyListAddsTheFirstItem) {
  List l(MakeStrList());
  // The answer is again the count plus one, taken after the first item has been added.
  EXPECT_EQ(l->SLAppendToLast(u"ab"), 2u);
  EXPECT_EQ(Read(l.get()), Items{u"ab"});
}

TEST(StrList, FindPrefixWithWildcardsAndOddItems) {
  List l = Of({u"KEY", u"value", u"Keel", u"other", u"kind"});
  struct Case {
    const char16_t* pattern;
    bool odd;
    // The answer is the index of the first match plus one. With odd set, KEY and Keel at indexes 0
    // and 2 are passed over, so ke finds nothing, while "other" at index 3 answers 4.
    uint32_t answer;
  } cases[] = {
      {u"ke", false, 1}, {u"KEE", false, 3}, {u"k?n", false, 5}, {u"*th", false, 4},
      {u"", false, 1},   {u"ke", true, 0},   {u"o", true, 4},    {u"zz", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
    EXPECT_EQ(l->SLFindPrefix(c.pattern, c.odd), c.answer);
  }
}

TEST(StrList, NextWalksTheItemsAndStopsAtTheEnd) {
  List l = Of({u"ab", u"c"});
  char16_t* p = l->SLPtr();
  EXPECT_EQ(p, l->SLGet(0));
  p = l->SLNext(p);
  EXPECT_EQ(p, l->SLGet(1));
  p = l->SLNext(p);
  ASSERT_NE(p, nullptr);
  // SLNext gives the end item after the last one and null at the step after that, so a walk over
  // the items has to stop at an empty text.
  EXPECT_EQ(*p, 0);  // the end item
  EXPECT_EQ(l->SLNext(p), nullptr);
  // This text ends in two zero units as a list does, so it is refused for where it lies, not for
  // its form.
  char16_t foreign[] = u"zz\0";
  EXPECT_EQ(l->SLNext(foreign), nullptr);
}

TEST(StrList, DupStandsAlone) {
  List l = Of({u"a", u"b", u"c"});
  List d(l->SLDup());
  ASSERT_TRUE(d);
  EXPECT_EQ(Read(d.get()), Read(l.get()));
  d->SLRemove(0);
  l->SLAdd(u"x");
  EXPECT_EQ(Read(l.get()), (Items{u"a", u"b", u"c", u"x"}));
  EXPECT_EQ(Read(d.get()), (Items{u"b", u"c"}));
}

TEST(StrList, ClearKeepsTheCapacity) {
  List l(MakeStrList());
  // 3000 units are 6000 bytes, more than the 5200 of a new list, so the buffer has grown before it
  // is cleared.
  std::u16string big(3000, u'w');
  l->SLAdd(big.c_str());
  uint32_t cap = Impl(l.get())->m_nCap;
  l->SLClear();
  EXPECT_EQ(Read(l.get()), Items{});
  EXPECT_EQ(Impl(l.get())->m_nCap, cap);
}

TEST(StrList, GrowsInWholeStepsAndKeepsEveryItem) {
  List l(MakeStrList());
  Items want;
  std::vector<uint32_t> caps;
  for (int i = 0; i < 400; ++i) {
    want.push_back(u"item " + std::u16string(i % 17, u'a' + i % 26));
    l->SLAdd(want.back().c_str());
    uint32_t cap = Impl(l.get())->m_nCap;
    if (caps.empty() || caps.back() != cap) caps.push_back(cap);
  }
  ASSERT_GT(caps.size(), 2u);
  EXPECT_EQ(caps[0], 5200u);
  // Starts at 1 because the first capacity, 5200, is not a multiple of 512.
  for (size_t i = 1; i < caps.size(); ++i) EXPECT_EQ(caps[i] % 512, 0u) << caps[i];
  EXPECT_EQ(Read(l.get()), want);
  // The first growth takes the rounded size, no more.
  List m(MakeStrList());
  std::u16string t(2575, u'q');  // 5152 bytes with its zero unit, plus the end item
  m->SLAdd(t.c_str());
  // The 5154 bytes would fit in 5200, but rounded up to steps of 512 they become 11 steps, 5632,
  // so the list grows all the same.
  EXPECT_EQ(Impl(m.get())->m_nCap, 5632u);
}

TEST(StrList, ItemsTakenFromTheListItself) {
  List l = Of({u"first", u"second"});
  std::u16string big(6000, u'b');
  l->SLAdd(big.c_str());
  // The buffer grows while the text is read from it.
  for (int i = 0; i < 3; ++i) EXPECT_GT(l->SLAdd(l->SLGet(2)), 0u);
  // The text lies in the part of the buffer that the insert shifts, so it must not be read from
  // its old place after the shift.
  EXPECT_EQ(l->SLInsert(l->SLGet(1), 0), 0u);
  EXPECT_EQ(l->SLAppendToLast(l->SLGet(0)), 8u);
  Items got = Read(l.get());
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], u"second");
  EXPECT_EQ(got[2], u"second");
  EXPECT_EQ(got[5], big);
  EXPECT_EQ(got[6], big + u"second");
}

TEST(StrList, SwapAndMoveRefuseItemsBeyondTheirBuffers) {
  // SL_ITEM_MAX includes the zero unit, so the longest item that can be swapped or moved has one
  // unit less.
  std::u16string fits(SL_ITEM_MAX - 1, u'f'), over(SL_ITEM_MAX, u'o');
  struct Case {
    const char* name;
    MSGID id;
    std::u16string first;
    bool answer;
  } cases[] = {
      {"swap, longest item", MSG_SLSwap, fits, true},
      {"swap, one unit over", MSG_SLSwap, over, false},
      {"move, longest item", MSG_SLMove, fits, true},
      {"move, one unit over", MSG_SLMove, over, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List l = Of({c.first, u"x"});
    // With two items, moving 0 to 1 gives the same order as swapping them, so one expected list
    // serves both messages.
    MSGS_SLMove r{0, 1};
    EXPECT_EQ(AsBool(l->Msg(c.id, MpPtr(&r))), c.answer);
    EXPECT_EQ(Read(l.get()), c.answer ? (Items{u"x", c.first}) : (Items{c.first, u"x"}));
  }
}

TEST(StrList, NoMemoryLeavesTheListAsItWas) {
  List l = Of({u"a"});
  // 10000 bytes do not fit in the first 5200, so each edit has to ask for memory; a short text
  // would go in without asking.
  std::u16string big(5000, u'g');
  {
    NoMemory none;
    EXPECT_EQ(l->SLAdd(big.c_str()), 0u);
    EXPECT_EQ(l->SLInsert(big.c_str(), 0), 0u);
    EXPECT_EQ(l->SLAppendToLast(big.c_str()), 0u);
    EXPECT_EQ(l->SLDup(), nullptr);
    EXPECT_EQ(MakeStrList(), nullptr);
  }
  EXPECT_EQ(Read(l.get()), Items{u"a"});
}

TEST(StrListSvc, WildcardMatches) {
  struct Case {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
  } cases[] = {
      {u"*", u"", true},
      {u"a*", u"a", true},
      {u"abc*d", u"abc", false},
      {u"*.TXT", u"notes.txt", true},
      {u"A?C", u"abc", true},
      {u"A?C", u"ab", false},
      {u"a*b*c", u"aXbYbc", true},
      {u"a*b", u"aXbY", false},
      {u"", u"", true},
      {u"", u"a", false},
      {u"**", u"xyz", true},
      {u"?", u"", false},
  };
  // The pattern must cover the whole name: abc*d fails on abc because d is left over. Case is
  // ignored, * may match nothing, and ? needs one unit.
  for (const Case& c : cases) EXPECT_EQ(svc::MatchWild(c.pattern, c.name), c.match);
  EXPECT_TRUE(svc::MatchPrefix(u"ab", u"abc", 0));
  EXPECT_FALSE(svc::MatchPrefix(u"abd", u"abc", 0));
}

TEST(StrListSvc, EnumTextWithAndWithoutValues) {
  const char16_t names[] = u"zero\0one\0two\0";
  // 5 stands twice and the first wins, so it gives "zero". The -1 ends the table and cannot be
  // looked up itself. Without a table the value is the index of the name.
  const int32_t values[] = {5, 7, 5, -1};
  struct Case {
    int32_t value;
    const int32_t* values;
    const char16_t* answer;
  } cases[] = {
      {2, nullptr, u"two"}, {3, nullptr, nullptr}, {-1, nullptr, nullptr}, {7, values, u"one"},
      {5, values, u"zero"}, {6, values, nullptr},  {-1, values, nullptr},
  };
  for (const Case& c : cases) {
    const char16_t* got = svc::EnumText(c.value, c.values, names);
    if (!c.answer) {
      EXPECT_EQ(got, nullptr) << c.value;
    } else {
      ASSERT_NE(got, nullptr) << c.value;
      EXPECT_EQ(std::u16string(got), c.answer);
    }
  }
  EXPECT_EQ(svc::MultiStrFind(u"LEFT\0TOP\0RIGHT\0", u"top"), 2u);
}

}  // namespace

}  // namespace str_list_test
