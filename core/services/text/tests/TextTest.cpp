// Copying, comparing, wildcards, multi-string lists and the small helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/svc/tests/ServicesTestUtil.h"

namespace {

using svctest::A;

MRef<CServices> Svc() { return MRef<CServices>(CServices::Make()); }

TEST(Text, CopyingAndMeasuring) {
  auto s = Svc();
  EXPECT_EQ(s->SvcStrLen(u"abc"), 3u);
  EXPECT_EQ(s->SvcStrLenA("abcd"), 4u);
  char16_t d[32];
  // The copy returns the address of the terminator it wrote, which is what lets a caller go on
  // writing from there.
  EXPECT_EQ(s->SvcStrCopy(d, u"xyz"), d + 3);
  char a[8];
  EXPECT_EQ(s->SvcStrCopyA(a, "ab"), a + 2);

  struct CopyN {
    const char16_t* src;
    uint32_t n;
    const char16_t* want;
  };
  // n is an upper limit, not a length to fill: 5 units of "ab" stop at its terminator, and 0 units
  // still leave a terminated empty string.
  for (const CopyN& c : {CopyN{u"abcdef", 3, u"abc"}, CopyN{u"ab", 5, u"ab"}, CopyN{u"ab", 0, u""}}) {
    s->SvcStrCopyN(d, c.src, c.n);
    EXPECT_EQ(std::u16string(d), c.want);
  }
  // The separator itself is not copied or counted. Without one in the text, the whole string is
  // taken, as the 7 units of "novalue" show.
  EXPECT_EQ(s->SvcStrCopyTo(d, u"key=value", u'='), 3u);
  EXPECT_EQ(std::u16string(d), u"key");
  EXPECT_EQ(s->SvcStrCopyTo(d, u"novalue", u'='), 7u);
  s->SvcStrCat(d, u"+x");
  EXPECT_EQ(std::u16string(d), u"novalue+x");

  struct Sub {
    uint32_t start, count;
    const char16_t* want;
  };
  // A count that runs past the end is cut to what is left, so 99 units from 4 give "ef"; a start
  // at or past the end gives an empty string.
  for (const Sub& c : {Sub{2, 3, u"cde"}, Sub{6, 1, u""}, Sub{4, 99, u"ef"}, Sub{99, 1, u""}}) {
    s->SvcSubStr(d, u"abcdef", c.start, c.count);
    EXPECT_EQ(std::u16string(d), c.want) << c.start;
  }
  // The result points at the terminator in the destination, not at the next line of the source.
  EXPECT_EQ(s->SvcCopyLine(d, u"one\r\ntwo"), d + 3);
  EXPECT_EQ(std::u16string(d), u"one");
}

TEST(Text, NextLineCountsEachLineEndOnce) {
  auto s = Svc();
  const char16_t* text = u"ab\r\ncd\ref\ngh";
  const char16_t* p = text;
  // The lengths leave out the line end, and "\r\n" passes as one; counted as two it would add an
  // empty line after "ab". The fifth call finds the end of the text, returns 0 and leaves the
  // pointer on the terminator at offset 12.
  const uint32_t want[] = {2, 2, 2, 2, 0};
  for (uint32_t n : want) EXPECT_EQ(s->SvcNextLine(&p), n);
  EXPECT_EQ(*p, 0);
  EXPECT_EQ(p, text + 12);
}

TEST(Text, WidenAndNarrow) {
  auto s = Svc();
  char16_t w[8];
  // A count of 0 means the whole string, while 2 stops after two characters and still terminates.
  // The byte E9 becomes the unit of the same value.
  EXPECT_EQ(s->SvcWidenA(w, "a\xE9z", 0), 3u);
  EXPECT_EQ(std::u16string(w), u"a\u00E9z");
  EXPECT_EQ(s->SvcWidenA(w, "abcdef", 2), 2u);
  EXPECT_EQ(std::u16string(w), u"ab");
  char n[8];
  // A unit that does not fit in a byte turns into '_', as U+20AC does; U+00FF just fits and is
  // kept.
  EXPECT_EQ(s->SvcNarrowW(n, u"a\u20ACb\u00FF", 0), 4u);
  EXPECT_EQ(std::string(n), "a_b\xFF");
}

TEST(Text, ComparisonsFollowTheNullRules) {
  auto s = Svc();
  const char16_t* same = u"x";
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int icmp, cmp;
  };
  // Null equals null and sorts before a string. The "_" row fixes the direction of folding in
  // SvcStrICmp: '_' lies between 'A' and 'a', so it sorts first only against the lower-case
  // letter, unlike in SvcStrNICmp below.
  const Case cases[] = {
      {nullptr, nullptr, 0, 0}, {same, same, 0, 0},     {nullptr, u"a", -1, -1},
      {u"a", nullptr, 1, 1},    {u"abc", u"ABC", 0, 1}, {u"a", u"b", -1, -1},
      {u"ab", u"a", 1, 1},      {u"_", u"a", -1, -1},   {u"\u00E9", u"e", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s->SvcStrICmp(c.a, c.b), c.icmp) << A(c.a) << " " << A(c.b);
    EXPECT_EQ(s->SvcStrCmp(c.a, c.b), c.cmp) << A(c.a) << " " << A(c.b);
  }
  EXPECT_EQ(s->SvcStrNICmp(u"abcX", u"ABCy", 3), 0);
  // The count does not carry the comparison past a terminator: "ab" ends where "abc" has its 'c',
  // so it is the smaller one.
  EXPECT_EQ(s->SvcStrNICmp(u"ab", u"abc", 3), -1);
  EXPECT_EQ(s->SvcStrNICmp(u"_", u"a", 1), 1);  // folded to upper case: '_' > 'A'
  EXPECT_EQ(s->SvcStrNICmp(same, same, 5), 0);
  EXPECT_EQ(s->SvcStrICmpA("abc", "ABC"), 0);
  EXPECT_EQ(s->SvcStrICmpAAlt("b", "A"), 1);
  EXPECT_EQ(s->SvcStrCmpA("abc", "ABC"), 1);
  EXPECT_EQ(s->SvcStrCmpAAlt("\xE9", "e"), 1);  // bytes compare unsigned
  EXPECT_EQ(s->SvcStrCmpA(nullptr, "a"), -1);
  EXPECT_EQ(s->SvcStrNICmpA("abX", "ABy", 2), 0);
  // The third characters differ, so a result of 0 shows that a negative count is not taken as "no
  // limit".
  EXPECT_EQ(s->SvcStrNICmpA("abX", "ABy", -4), 0);
}

TEST(Text, FindAndWildcards) {
  auto s = Svc();
  // Positions are returned from 1 so that 0 can mean not found, but the start offset counts from
  // 0. "de" begins at offset 3 and gives 4; a search from offset 4 misses it. An empty needle is
  // found right at the start offset, here 2, giving 3.
  EXPECT_EQ(s->SvcStrFind(u"de", u"abcdef", 0), 4u);
  EXPECT_EQ(s->SvcStrFind(u"de", u"abcdef", 4), 0u);
  EXPECT_EQ(s->SvcStrFind(u"", u"abc", 2), 3u);
  EXPECT_EQ(s->SvcStrFind(u"a", u"abc", 99), 0u);
  EXPECT_EQ(s->SvcStrFind(u"C", u"abc", 0), 0u);

  struct Wild {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
  };
  const Wild cases[] = {
      {u"*.TXT", u"notes.txt", true},
      {u"A?C", u"abc", true},
      {u"A?C", u"ab", false},
      {u"*", u"", true},
      {u"a*", u"a", true},
      {u"abc*d", u"abc", false},
      {u"*a*b", u"xaybzb", true},
      {u"*a*b", u"xaybzc", false},
      {u"?", u"", false},
      {u"", u"", true},
      {u"", u"a", false},
      {u"**x", u"x", true},
  };
  for (const Wild& c : cases)
    EXPECT_EQ(s->SvcMatchWild(c.pattern, c.name), c.match) << A(c.pattern) << " " << A(c.name);
  // Many stars against a long name end quickly.
  std::u16string name(5000, u'a');
  // The final 'b' never occurs, so each way of sharing out the 'a's fails. The matcher only moves
  // the last '*' along the name, which keeps this to about one pass; trying each position for each
  // '*' would not finish in useful time.
  EXPECT_FALSE(s->SvcMatchWild(u"*a*a*a*a*a*a*a*a*b", name.c_str()));

  // The name is converted to UTF-16 before matching, so the bytes C3 A9 meet the pattern as the
  // single unit U+00E9.
  EXPECT_TRUE(s->SvcMatchWildA(u"*\u00E9.png", "caf\xC3\xA9.png"));
  EXPECT_FALSE(s->SvcMatchWildA(u"*", "bad\xC3"));  // not UTF-8
  std::string longName(20000, 'a');
  // The converted name does not fit the fixed buffer of 16386 units in MatchWildA, so even "*"
  // does not match.
  EXPECT_FALSE(s->SvcMatchWildA(u"*", longName.c_str()));
  EXPECT_TRUE(s->SvcHasWildcard(u"a?"));
  EXPECT_FALSE(s->SvcHasWildcard(u"abc"));
  // The prefix is anchored at the offset and may leave text over: "AB" covers the "ab" of "abc"
  // there and the 'c' is ignored.
  EXPECT_TRUE(s->SvcMatchPrefix(u"AB", u"xabc", 1));
  EXPECT_TRUE(s->SvcMatchPrefix(u"a?c", u"abcdef", 0));
  EXPECT_FALSE(s->SvcMatchPrefix(u"b", u"abc", 0));
  // An offset past the end of the text fails before any matching, even for an empty prefix that
  // would otherwise match.
  EXPECT_FALSE(s->SvcMatchPrefix(u"", u"abc", 9));
}

// '?' is one character: one unit, or a surrogate pair as a whole; a '*'
// gives back whole characters too. Only the ASCII letters fold.
TEST(Text, WildcardCharactersAndCase) {
  struct Wild {
    const char16_t* pattern;
    const char16_t* name;
    bool match;     // ASCII letters without regard to case
    bool keepCase;  // every unit as it is
  } cases[] = {
      {u"?.txt", u"\U0001F600.txt", true, true},    {u"??.txt", u"\U0001F600.txt", false, false},
      {u"?.txt", u"\u00E9.txt", true, true},        {u"??.txt", u"\u00E9.txt", false, false},
      {u"?x", u"\U0001F600x", true, true},          {u"*?", u"\U0001F600", true, true},
      {u"*\U0001F600", u"a\U0001F600", true, true}, {u"?", u"\xD800", true, true},  // a lone surrogate is one
      {u"*.TXT", u"notes.txt", true, false},        {u"A?C", u"abc", true, false},
      {u"\u00E9", u"\u00C9", false, false},         {u"*.xp", u"plugin.xp.bak", false, false},
      {u"*a*b*c*", u"xaybzc", true, true},          {u"*a*b*c*", u"xaybz", false, false},
  };
  for (const Wild& c : cases) {
    EXPECT_EQ(svc::MatchWild(c.pattern, c.name), c.match) << A(c.pattern) << " " << A(c.name);
    EXPECT_EQ(svc::MatchWildKeepCase(c.pattern, c.name), c.keepCase) << A(c.pattern) << " " << A(c.name);
  }
}

TEST(Text, FindWildInEightBitText) {
  auto s = Svc();
  struct Case {
    const char* text;
    const char* pattern;
    int end;  // offset just past the match, -1 for none
  };
  // The run a '*' covers may not cross a newline: "key*;" finds its ';' in both texts, but is
  // rejected where '\n' lies between. An empty pattern finds nothing.
  const Case cases[] = {
      {"hello world", "WOR", 9},    {"hello world", "w?r", 9},     {"hello", "xyz", -1}, {"abc", "", -1},
      {"key: value;", "key*;", 11}, {"key\n value;", "key*;", -1}, {"ab", "abc", -1},    {"xab", "ab*", 3},
  };
  for (const Case& c : cases) {
    const char* r = s->SvcFindWildA(c.text, static_cast<int32_t>(std::strlen(c.text)), c.pattern,
                                    static_cast<int32_t>(std::strlen(c.pattern)));
    // The function returns a pointer just past the match, not to its start: "WOR" begins at 6 and
    // yields 9.
    EXPECT_EQ(r ? static_cast<int>(r - c.text) : -1, c.end) << c.text << " / " << c.pattern;
  }
}

TEST(Text, MultiStringLists) {
  auto s = Svc();
  // The written "\0" ends "RIGHT" and the literal's own terminator is the empty entry that ends
  // the list, at offset 15.
  const char16_t list[] = u"LEFT\0TOP\0RIGHT\0";
  EXPECT_EQ(s->SvcMultiStrFind(list, u"top"), 2u);
  // The walk stops at the empty entry that ends the list, so an empty text is never compared with
  // it.
  EXPECT_EQ(s->SvcMultiStrFind(list, u""), 0u);
  EXPECT_EQ(s->SvcMultiStrFind(list, u"x"), 0u);
  EXPECT_EQ(s->SvcMultiStrCount(list), 3u);
  EXPECT_EQ(std::u16string(s->SvcMultiStrNth(list, 2)), u"RIGHT");
  EXPECT_EQ(s->SvcMultiStrNth(list, 3), nullptr);
  EXPECT_EQ(s->SvcMultiStrNth(list, -1), nullptr);
  EXPECT_EQ(s->SvcMultiStrNth(u"", 0), nullptr);
  EXPECT_EQ(std::u16string(s->SvcMultiStrNext(list)), u"TOP");
  EXPECT_EQ(s->SvcMultiStrNext(list + 15), nullptr);
  EXPECT_EQ(s->SvcMultiStrSize(u"ab\0cd\0"), 7u);
  EXPECT_EQ(s->SvcMultiStrSize(u""), 1u);
  EXPECT_EQ(s->SvcMultiStrFindPrefix(list, u"R", false), 3u);
  EXPECT_EQ(s->SvcMultiStrFindPrefix(list, u"?O", false), 2u);
  // With the flag set, only every second entry is tried, beginning with the second: "LEFT" is
  // skipped although it matches, while "TOP" is still reported as 2.
  EXPECT_EQ(s->SvcMultiStrFindPrefix(list, u"L", true), 0u);
  EXPECT_EQ(s->SvcMultiStrFindPrefix(list, u"T", true), 2u);

  // The buffer must start zeroed, because appending looks for the end of the list already in it.
  char16_t buf[32] = {0};
  EXPECT_EQ(s->SvcMultiStrAppend(buf, u"ab"), 1u);
  // The comparison has a fixed length because a plain string would stop at the first zero and miss
  // the one that ends the list.
  EXPECT_EQ(std::u16string(buf, 4), std::u16string(u"ab\0\0", 4));
  EXPECT_EQ(s->SvcMultiStrAppend(buf, u"cd"), 2u);
  // "ef" is written over the terminator of "cd", which joins the two into the entry "cdef" and
  // leaves "ab" alone.
  EXPECT_EQ(s->SvcMultiStrExtendLast(buf, u"ef"), 3u);
  EXPECT_EQ(std::u16string(buf, 9), std::u16string(u"ab\0cdef\0\0", 9));
  char16_t empty[8] = {0};
  // With no last entry to extend, the text becomes the first entry.
  EXPECT_EQ(s->SvcMultiStrExtendLast(empty, u"x"), 1u);
  EXPECT_EQ(std::u16string(empty, 3), std::u16string(u"x\0\0", 3));
  char16_t copy[32];
  s->SvcMultiStrCopy(copy, buf);
  EXPECT_EQ(std::u16string(copy, 9), std::u16string(buf, 9));

  // The -1 ends the table and is not a value in it, so looking up -1 below finds no name.
  const int32_t values[] = {10, 20, 30, -1};
  const char16_t names[] = u"ten\0twenty\0thirty\0";
  EXPECT_EQ(std::u16string(s->SvcEnumText(20, values, names)), u"twenty");
  EXPECT_EQ(s->SvcEnumText(-1, values, names), nullptr);
  EXPECT_EQ(s->SvcEnumText(40, values, names), nullptr);
  // Without a value table the number is itself the index into the names, counted from 0.
  EXPECT_EQ(std::u16string(s->SvcEnumText(2, nullptr, names)), u"thirty");
  EXPECT_EQ(s->SvcEnumText(3, nullptr, names), nullptr);
}

TEST(Text, RectanglesAndSmallHelpers) {
  auto s = Svc();
  const int32_t r[4] = {0, 0, 10, 5};
  struct Pt {
    int32_t x, y;
    bool in;
  };
  for (const Pt& p : {Pt{0, 0, true}, Pt{10, 5, true}, Pt{11, 5, false}, Pt{5, -1, false}})
    EXPECT_EQ(s->SvcPtInRect(p.x, p.y, r), p.in) << p.x << "," << p.y;
  // inner shares three edges with r and still lies inside; outside sticks out by one on the left.
  // touch meets r only in the corner (10, 5), which counts as overlap, while apart begins one unit
  // beyond the right edge.
  const int32_t inner[4] = {0, 1, 10, 5}, outside[4] = {-1, 1, 3, 3}, touch[4] = {10, 5, 20, 20},
                apart[4] = {11, 0, 20, 5};
  EXPECT_TRUE(s->SvcRectInRect(r, inner));
  EXPECT_FALSE(s->SvcRectInRect(r, outside));
  EXPECT_TRUE(s->SvcRectsOverlap(r, touch));
  EXPECT_FALSE(s->SvcRectsOverlap(r, apart));

  const char16_t* t = u"a\nb";
  EXPECT_TRUE(s->SvcAtLineStart(t, t));
  // Offset 1 is the newline itself and still belongs to the first line; the line starts only after
  // it, at offset 2.
  EXPECT_FALSE(s->SvcAtLineStart(t, t + 1));
  EXPECT_TRUE(s->SvcAtLineStart(t, t + 2));

  uint32_t code = s->SvcDigitCode('X', 123);
  // Reading the code's bytes in memory order gives "321X" where the lowest byte is stored first,
  // as on little-endian machines.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4), "321X");
  code = s->SvcDigitCode('Q', 98765);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4), "567Q");
  char16_t d[16];
  s->SvcAppendDigits(d, u"T", 42, 3);
  EXPECT_EQ(std::u16string(d), u"T240");
  // A count of 0 writes the prefix and its terminator only, so no digit of the earlier "T240"
  // shows through.
  s->SvcAppendDigits(d, u"N", 7, 0);
  EXPECT_EQ(std::u16string(d), u"N");
}

}  // namespace
