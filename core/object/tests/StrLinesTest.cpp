// The string object: comparing, finding, lines, case and trimming.
#include <gtest/gtest.h>

#include <string>

#include "tarnc.h"

namespace str_lines_test {

namespace {

using Str = MRef<IStr>;

// Runs the compare, find, line and edit calls of the string object from tables, with a fresh
// string for each row. Text copies exactly StrLen units instead of stopping at the first zero
// unit, so a wrong length shows in the comparison. Where rows use different methods they carry the
// call as a lambda without captures, so one loop serves them all.
std::u16string Text(IStr* s) { return std::u16string(s->StrPtr(), s->StrLen()); }

TEST(StrCompare, AnswersFromTheTable) {
  struct Case {
    const char* name;
    std::u16string text;
    int32_t (*compare)(IStr*);
    // The answers are exactly -1, 0 and 1. Null sorts before even an empty text, and a prefix
    // length of 0 stands for the whole given text, so AB matches abc.
    int32_t want;
  } cases[] = {
      {"no case equal", u"Hello", [](IStr* s) { return s->StrCompare(u"hELLO"); }, 0},
      {"no case less", u"abc", [](IStr* s) { return s->StrCompare(u"ABD"); }, -1},
      {"no case greater", u"abd", [](IStr* s) { return s->StrCompare(u"ABC"); }, 1},
      {"no case shorter", u"ab", [](IStr* s) { return s->StrCompare(u"abc"); }, -1},
      {"no case null", u"", [](IStr* s) { return s->StrCompare(nullptr); }, 1},
      {"no case string", u"Path", [](IStr* s) { return s->StrCompareStr(Str(MakeStr(u"PATH")).get()); }, 0},
      {"case counts", u"abc", [](IStr* s) { return s->StrCompareCase(u"ABC"); }, 1},
      {"case equal", u"abc", [](IStr* s) { return s->StrCompareCase(u"abc"); }, 0},
      {"case units unsigned", u"\u20ac", [](IStr* s) { return s->StrCompareCase(u"a"); }, 1},
      {"case null", u"a", [](IStr* s) { return s->StrCompareCase(nullptr); }, 1},
      {"prefix", u"abc", [](IStr* s) { return s->StrCompareN(u"AB", 0); }, 0},
      {"prefix n", u"abc", [](IStr* s) { return s->StrCompareN(u"ABX", 2); }, 0},
      {"prefix differs", u"abc", [](IStr* s) { return s->StrCompareN(u"AC", 0); }, -1},
  };
  for (auto& c : cases) {
    Str s(MakeStr(c.text.c_str()));
    EXPECT_EQ(c.compare(s.get()), c.want) << c.name;
  }
}

TEST(StrCompare, CompareNFillsInTheLengthItUsed) {
  Str s(MakeStr(u"abc"));
  // Sent as a message because the block is input and output at once: the 0 is replaced by the
  // length of AB, 2, which the answer of StrCompareN does not show.
  MSGS_StrCompareN r{u"AB", 0};
  EXPECT_EQ(AsInt(s->Msg(MSG_StrCompareN, MpPtr(&r))), 0);
  EXPECT_EQ(r.n, 2u);
}

TEST(StrFind, PositionsFromTheTable) {
  struct Case {
    const char16_t* text;
    const char16_t* find;
    uint32_t start;
    // A start at or past the end finds nothing for these texts, and null is not found either, but
    // an empty text is found at the start position itself.
    int32_t want;
  } cases[] = {
      {u"abc", u"B", 0, 1},      {u"abc", u"c", 3, -1}, {u"abc", u"abcd", 0, -1},
      {u"abcabc", u"abc", 1, 3}, {u"abc", u"", 1, 1},   {u"abc", nullptr, 0, -1},
      {u"aXbx", u"x", 2, 3},     {u"abc", u"c", 2, 2},  {u"abc", u"a", 99, -1},
  };
  for (auto& c : cases) {
    Str s(MakeStr(c.text));
    // The label takes three units of the text, so a row with a text of one unit or none would read
    // past its array.
    EXPECT_EQ(s->StrFind(c.find, c.start), c.want) << std::string(c.text, c.text + 3);
  }
}

TEST(StrLines, CountsAndPositions) {
  struct Case {
    std::u16string text;
    // A line end closes a line without opening another, so abc with a line feed is one line. CR LF
    // is one end, and a CR before it is one more: CR CR LF counts two.
    uint32_t lines;
  } cases[] = {
      {u"", 0},       {u"abc", 1},  {u"abc\n", 1}, {u"a\r\nb", 2},
      {u"\r\r\n", 2}, {u"a\rb", 2}, {u"\n\n", 2},  {u"a\n\nb", 3},
  };
  for (auto& c : cases) {
    Str s(MakeStr(c.text.c_str()));
    EXPECT_EQ(s->StrLineCount(), c.lines) << c.lines;
  }
  Str s(MakeStr(u"ab\ncd\nef"));
  EXPECT_EQ(s->StrLineStart(0), 0u);
  EXPECT_EQ(s->StrLineStart(1), 3u);
  EXPECT_EQ(s->StrLineStart(2), 6u);
  // A line past the last one starts at the text length, 8; in the same way position 99 below
  // belongs to the last line.
  EXPECT_EQ(s->StrLineStart(3), 8u);
  EXPECT_EQ(s->StrLineOfPos(0), 0u);
  EXPECT_EQ(s->StrLineOfPos(3), 1u);
  EXPECT_EQ(s->StrLineOfPos(99), 2u);
}

TEST(StrLines, SetLineEnds) {
  struct Case {
    std::u16string text;
    uint32_t style;
    // CR CR LF becomes a single line end here, although StrLineCount counts two lines for it; CR
    // CR stays two. The unknown style 7 leaves the text alone and still answers true.
    std::u16string want;
  } cases[] = {
      {u"a\r\r\nb\rc", STR_LINEENDS_LF, u"a\nb\nc"},
      {u"a\nb", STR_LINEENDS_CRLF, u"a\r\nb"},
      {u"a\nb", STR_LINEENDS_CRLF2, u"a\r\nb"},
      {u"a\r\nb\n", STR_LINEENDS_CR, u"a\rb\r"},
      {u"\r\r", STR_LINEENDS_LF, u"\n\n"},
      {u"a\nb", 7, u"a\nb"},
      {u"", STR_LINEENDS_CRLF, u""},
  };
  for (auto& c : cases) {
    Str s(MakeStr(c.text.c_str()));
    EXPECT_TRUE(s->StrSetLineEnds(c.style));
    EXPECT_EQ(Text(s.get()), c.want);
  }
}

TEST(StrLines, UnitEdits) {
  struct Case {
    const char* name;
    std::u16string start;
    void (*edit)(IStr*);
    std::u16string want;
  } cases[] = {
      {"trim right empty", u"", [](IStr* s) { s->StrTrimRight(); }, u""},
      {"trim right blanks", u"   ", [](IStr* s) { s->StrTrimRight(); }, u""},
      {"trim right", u" a \t\r\n", [](IStr* s) { s->StrTrimRight(); }, u" a"},
      {"trim left", u"\n\t a b ", [](IStr* s) { s->StrTrimLeft(); }, u"a b "},
      {"trim", u" \ta\r\n", [](IStr* s) { s->StrTrim(); }, u"a"},
      {"cut at char", u"c:/x", [](IStr* s) { EXPECT_TRUE(s->StrCutAtChar(u':')); }, u"c"},
      {"cut absent recounts", std::u16string(u"ab\0cd", 5),
       [](IStr* s) { EXPECT_FALSE(s->StrCutAtChar(u':')); }, u"ab"},
      {"drop last any", u"ab", [](IStr* s) { EXPECT_TRUE(s->StrDropLast(0)); }, u"a"},
      {"drop last match", u"a/", [](IStr* s) { EXPECT_TRUE(s->StrDropLast(u'/')); }, u"a"},
      {"drop last other", u"ab", [](IStr* s) { EXPECT_FALSE(s->StrDropLast(u'/')); }, u"ab"},
      {"drop last empty", u"", [](IStr* s) { EXPECT_FALSE(s->StrDropLast(0)); }, u""},
      {"remove char", u"a-b-c", [](IStr* s) { s->StrRemoveChar(u'-'); }, u"abc"},
      {"remove zero", u"abc", [](IStr* s) { s->StrRemoveChar(0); }, u"abc"},
      {"lower", u"AbZ[\u00c9", [](IStr* s) { EXPECT_EQ(s->StrLower(), s->StrPtr()); }, u"abz[\u00c9"},
      {"upper", u"aBz{\u00e9", [](IStr* s) { s->StrUpper(); }, u"ABZ{\u00e9"},
      {"swap bytes", std::u16string(u"\u4100\u4200"), [](IStr* s) { s->StrSwapBytes(); }, u"AB"},
      {"swap empty", u"", [](IStr* s) { s->StrSwapBytes(); }, u""},
  };
  for (auto& c : cases) {
    // Built with a length, because a zero-terminated copy would lose the units behind the zero in
    // ab\0cd. That row shows that a cut that finds nothing still sets the length to the first
    // zero, 2.
    Str s(
        MakeStr16(reinterpret_cast<const uint16_t*>(c.start.data()), static_cast<uint32_t>(c.start.size())));
    if (c.start.empty()) s.reset(MakeStr());
    c.edit(s.get());
    EXPECT_EQ(Text(s.get()), c.want) << c.name;
    // The text must stay zero-terminated, so an edit that shortens it has to place a new closing
    // zero unit as well.
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << c.name;
  }
}

TEST(StrLines, IsWideWhenAUnitNeedsMoreThanEightBits) {
  // The accented letter is 0xE9 and fits in eight bits; 0x100 is the first unit that does not.
  EXPECT_FALSE(Str(MakeStr(u"caf\u00e9")).get()->StrIsWide());
  EXPECT_TRUE(Str(MakeStr(u"\u0100")).get()->StrIsWide());
  EXPECT_FALSE(Str(MakeStr()).get()->StrIsWide());
}

}  // namespace

}  // namespace str_lines_test
