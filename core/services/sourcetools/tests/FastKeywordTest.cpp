// Keyword tables: adding words, feeding them character by character and the
// built-in set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/sourcetools/FastKeywordImpl.h"
#include "tarnc.h"

namespace fast_keyword_test {

namespace {

MRef<CFastKeyword> Table(bool builtIn) {
  MRef<CFastKeyword> t(CFastKeyword::Make(0));
  if (builtIn) t->FKLoadBuiltIn();
  return t;
}

// Feeds the word and its terminating 0 after a reset; answers what each
// character answered.
std::vector<uint16_t> FeedAll(IFastKeyword* t, const std::u16string& word) {
  std::vector<uint16_t> got;
  t->FKReset();
  for (char16_t c : word) got.push_back(t->FKFeed(c));
  got.push_back(t->FKFeed(0));
  return got;
}

uint16_t Lookup(IFastKeyword* t, const std::u16string& word) {
  std::vector<uint16_t> got = FeedAll(t, word);
  for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i], 0) << "character " << i;
  return got.back();
}

TEST(FastKeyword, BuiltInSet) {
  auto t = Table(true);
  struct Case {
    const char16_t* word;
    uint16_t cls;
  };
  const Case cases[] = {
      {u"#include", 1},
      {u"#define", 2},
      {u"#error", 2},
      {u"do", 100},  // added after "double"
      {u"double", 100},
      {u"int", 100},
      {u"inline", 100},
      {u"if", 100},
      {u"in", 0},
      {u"doubles", 0},
      {u"dou", 0},
      {u"extern", 100},  // added twice
      {u"return", 100},
      {u"Return", 0},  // case counts
      {u"MPPTR", 1000},
      {u"MPTYPE", 1000},
      {u"IM_RTN_TRUE", 2000},
      {u"MSGFWD", 3000},
      {u"MSGFWDBASE", 3000},  // its class stays that of the first add
      {u"@synchronized", 4000},
      {u"@sychronized", 0},  // the misspelling is not a keyword
      {u"@private", 4000},
      {u"SEL", 4000},
      {u"#import", 4000},
      {u"x", 0},
      {u"\u00e9t\u00e9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(t.get(), c.word), c.cls) << std::string(c.word, c.word + 1);
}

TEST(FastKeyword, MissStaysUntilReset) {
  auto t = Table(true);
  t->FKReset();
  EXPECT_EQ(t->FKFeed(u'd'), 0);
  EXPECT_EQ(t->FKFeed(u'x'), 0);
  // Even characters that would spell a keyword from here answer 0.
  for (char16_t c : std::u16string(u"o") + char16_t{0}) EXPECT_EQ(t->FKFeed(c), 0);
  EXPECT_EQ(Lookup(t.get(), u"do"), 100);
}

TEST(FastKeyword, NothingAfterTheClassUntilReset) {
  auto t = Table(true);
  EXPECT_EQ(FeedAll(t.get(), u"for").back(), 100);
  EXPECT_EQ(t->FKFeed(0), 0);
  EXPECT_EQ(t->FKFeed(u'f'), 0);
  EXPECT_EQ(Lookup(t.get(), u"for"), 100);
}

TEST(FastKeyword, AddAnswersAndNodeCounts) {
  auto t = Table(false);
  struct Step {
    const char16_t* word;
    uint16_t cls;
    bool added;
    uint32_t nodes;  // after the step
  };
  const Step steps[] = {
      {u"abc", 7, true, 4},                            // a b c 0
      {u"abc", 9, false, 4},                           // already there: no node
      {u"ab", 8, true, 5},                             // one 0 node below c
      {u"abd", 6, true, 7},                            // d hangs beside c, then its 0
      {u"b", 5, true, 9},                              // beside the root
      {u"", 4, true, 10},                              // the empty word is a lone 0 node
      {u"", 3, false, 10},   {nullptr, 1, false, 10},  // no word at all
  };
  for (const Step& s : steps) {
    EXPECT_EQ(t->FKAdd(s.word, s.cls), s.added) << (s.word ? s.word[0] : '-');
    EXPECT_EQ(t->NodeCount(), s.nodes);
  }
  struct Look {
    const char16_t* word;
    uint16_t cls;
  };
  for (const Look& l : {Look{u"abc", 7}, Look{u"ab", 8}, Look{u"abd", 6}, Look{u"b", 5}, Look{u"", 4},
                        Look{u"a", 0}, Look{u"abcd", 0}, Look{u"c", 0}})
    EXPECT_EQ(Lookup(t.get(), l.word), l.cls) << (l.word[0] ? char(l.word[0]) : '0');
}

TEST(FastKeyword, EmptyTableAnswersNothing) {
  auto t = Table(false);
  EXPECT_EQ(FeedAll(t.get(), u"if"), (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ(FeedAll(t.get(), u""), (std::vector<uint16_t>{0}));
}

TEST(FastKeyword, LongWordsAndManyWords) {
  // Words longer than the room reserved for one add, and enough words that
  // the node array grows many times over.
  auto t = Table(false);
  std::u16string longWord(70000, u'q');
  EXPECT_TRUE(t->FKAdd(longWord.c_str(), 11));
  std::u16string longer = longWord + u"r";
  EXPECT_TRUE(t->FKAdd(longer.c_str(), 12));
  for (int i = 0; i < 3000; ++i) {
    std::u16string w = u"w";
    for (int v = i; v; v /= 7) w.push_back(static_cast<char16_t>(u'a' + v % 7));
    t->FKAdd(w.c_str(), static_cast<uint16_t>(i % 500 + 1));
  }
  EXPECT_EQ(Lookup(t.get(), longWord), 11);
  EXPECT_EQ(Lookup(t.get(), longer), 12);
  EXPECT_EQ(Lookup(t.get(), u"wb"), 2);
  EXPECT_EQ(Lookup(t.get(), u"w"), 1);     // i = 0
  EXPECT_EQ(Lookup(t.get(), u"wgb"), 14);  // i = 13: digits of base 7, lowest first
}

TEST(FastKeyword, MessagesOfOtherBlocksAnswerNothing) {
  auto t = Table(true);
  EXPECT_EQ(t->Msg(MSG_FKLoadBuiltIn + 1, 0), nullptr);
  EXPECT_EQ(t->ObjDType(), DATATYPE_OTHER);
}

}  // namespace

}  // namespace fast_keyword_test
