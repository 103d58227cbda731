// The parse cursor and the token readers.
#include <gtest/gtest.h>

#include <functional>

#include "StrParseFixture.h"

namespace str_parse_test {

namespace {

using strtest::A;
using strtest::Str;
using strtest::Text;
using strtest::WithServices;

// One reader on a text: what it answers, what it read and where the cursor stays.
struct ReadCase {
  const char* name;
  std::u16string text;
  // The first argument is the text under the cursor and the second is the string to fill. The
  // cases share this one shape so that RunReads can check answer, text and cursor together.
  std::function<uint32_t(IStr* s, IStr* out)> read;
  uint32_t answer;
  std::u16string got;
  // The cursor position in units after the read, whether it succeeded or not. A refused read may
  // still have moved past blanks: "ident at end" reads two blanks, answers 0 and stays at 2.
  uint32_t pos;
};

void RunReads(const ReadCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const ReadCase& c = cases[i];
    // The length is passed on its own, so the string gets exactly the units of the case.
    Str s(MakeStr16(reinterpret_cast<const uint16_t*>(c.text.data()), static_cast<uint32_t>(c.text.size())));
    // The output starts with "old" so that a refusing reader is seen to empty it. "ident must not
    // start with a digit" expects an empty text, not the old one.
    Str out(MakeStr(u"old"));
    EXPECT_EQ(c.read(s.get(), out.get()), c.answer) << c.name;
    EXPECT_EQ(Text(out.get()), c.got) << c.name;
    EXPECT_EQ(s->StrGetPos(), c.pos) << c.name;
  }
}

// The readers take the address of a string pointer. Here that is the address of the parameter, a
// local copy, so RunReads still looks at the string it made itself, and the text must have been
// filled in there.
uint32_t Ident(IStr* s, IStr* out) { return s->StrParseIdent(&out); }
uint32_t Quoted(IStr* s, IStr* out) { return s->StrParseQuoted(&out); }
uint32_t Arg(IStr* s, IStr* out) { return s->StrParseArg(&out); }
// The stop text comes last here but first in StrReadUntil. The lambdas in the table bind it, which
// leaves the two arguments that ReadCase expects.
uint32_t Until(IStr* s, IStr* out, const char16_t* end) { return s->StrReadUntil(end, &out); }

TEST(StrParse, CursorMovesAndPeeks) {
  Str s(MakeStr(u"ab"));
  EXPECT_TRUE(s->StrParseChar(u'a'));
  EXPECT_EQ(s->StrGetPos(), 1u);
  // A mismatch leaves the cursor at 1, which is why the peek and the read after it both still see
  // the b.
  EXPECT_FALSE(s->StrParseChar(u'a'));
  EXPECT_EQ(s->StrPeekChar(), u'b');
  EXPECT_EQ(s->StrGetChar(), u'b');
  EXPECT_EQ(s->StrGetChar(), 0);  // the terminator is never passed
  EXPECT_EQ(s->StrGetPos(), 2u);
  // The unit under the cursor is the terminator here, yet asking for a zero does not match it, so
  // a parse loop cannot step over the end this way.
  EXPECT_FALSE(s->StrParseChar(0));
  EXPECT_EQ(s->StrPosPtr(), s->StrPtr() + 2);
  s->StrRewind();
  EXPECT_EQ(s->StrGetPos(), 0u);

  Str five(MakeStr(u"12345"));
  // A position past the end is cut to the length: 99 becomes 5 in a text of five units.
  five->StrSetPos(99);
  EXPECT_EQ(five->StrGetPos(), 5u);
  five->StrSetPos(3);
  EXPECT_EQ(*five->StrPosPtr(), u'4');
  // A shorter text keeps the cursor inside it.
  five->StrSetLength(2);
  EXPECT_EQ(five->StrGetPos(), 2u);
  five->StrSetPos(1);
  // The cursor is put on 1 first, so the 0 below comes from the clearing.
  five->StrClear();
  EXPECT_EQ(five->StrGetPos(), 0u);
}

TEST(StrParse, BlanksLinesAndEnds) {
  struct Case {
    const char* name;
    const char16_t* text;
    // Decides whether CR and LF count as blanks for StrSkipSpaces. On " \r\n x" the cursor stops
    // at 1 without it and at 4 with it.
    bool skipLines;
    std::function<void(IStr*)> op;
    // The expected cursor. StrSkipLine takes one line end: in "ab\r\rcd" it passes the first CR
    // and stops at 3, while CR LF counts as one and gives 4. StrSeek stops behind what it found,
    // so "=" in "a=b=c" gives 2. StrParseWordI needs no word boundary: on "  LOADdoc x" it passes
    // two blanks and four letters and stops at 6.
    uint32_t pos;
  } cases[] = {
      {"blanks and tabs", u" \t x", false, [](IStr* s) { s->StrSkipSpaces(); }, 3},
      {"stops on line ends", u" \r\n x", false, [](IStr* s) { s->StrSkipSpaces(); }, 1},
      {"line ends are blanks", u" \r\n x", true, [](IStr* s) { s->StrSkipSpaces(); }, 4},
      {"skip line CR LF", u"ab\r\ncd", false, [](IStr* s) { s->StrSkipLine(); }, 4},
      {"skip line lone CR", u"ab\r\rcd", false, [](IStr* s) { s->StrSkipLine(); }, 3},
      {"skip line LF", u"ab\ncd", false, [](IStr* s) { s->StrSkipLine(); }, 3},
      {"skip last line", u"abc", false, [](IStr* s) { s->StrSkipLine(); }, 3},
      {"seek", u"a=b=c", false, [](IStr* s) { EXPECT_TRUE(s->StrSeek(u"=")); }, 2},
      {"seek case counts", u"aBc", false, [](IStr* s) { EXPECT_FALSE(s->StrSeek(u"b")); }, 0},
      {"seek absent", u"abc", false, [](IStr* s) { EXPECT_FALSE(s->StrSeek(u"x")); }, 0},
      {"seek at end", u"", false, [](IStr* s) { EXPECT_FALSE(s->StrSeek(u"")); }, 0},
      {"word folds case", u"  LOADdoc x", false, [](IStr* s) { EXPECT_TRUE(s->StrParseWordI(u"load")); }, 6},
      {"word absent keeps blanks skipped", u"  load", false,
       [](IStr* s) { EXPECT_FALSE(s->StrParseWordI(u"loadx")); }, 2},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    s->StrSetSkipLines(c.skipLines);
    c.op(s.get());
    EXPECT_EQ(s->StrGetPos(), c.pos) << c.name;
  }

  // With blanks allowed, the rest may hold blanks and at most one line end, be it CR LF, CR or LF.
  // "  \r\n" is therefore at the end, but " \n\n" and "\r\r" are not, since a second line follows.
  // Without it a single blank is enough to answer false.
  struct AtEndCase {
    const char16_t* text;
    bool blanksAllowed;
    bool atEnd;
  } ends[] = {
      {u"", false, true},      {u" ", false, false}, {u"  \r\n", true, true}, {u"  x", true, false},
      {u" \n\n", true, false}, {u" \r", true, true}, {u"\n", true, true},     {u"\r\r", true, false},
  };
  for (const AtEndCase& c : ends) {
    Str s(MakeStr(c.text));
    EXPECT_EQ(s->StrAtEnd(c.blanksAllowed), c.atEnd) << A(c.text) << " " << c.blanksAllowed;
    // Asking is a pure look ahead: the cursor stays at 0 even where blanks had to be passed to
    // find the answer.
    EXPECT_EQ(s->StrGetPos(), 0u);
  }
}

TEST(StrParse, TokenReaders) {
  // In quoted text a doubled quote stands for one quote, and a backslash before an unknown letter
  // yields that letter, so \q reads as q. An unclosed quote answers 0 but leaves what was read so
  // far in the output: "ab" for the text broken by a line end, with the cursor at 4, behind that
  // line end. StrReadUntil works the other way when the stop text is absent: it empties the output
  // and does not move.
  const ReadCase cases[] = {
      {"ident", u"  _a9Zz+", Ident, 1, u"_a9Zz", 7},
      {"ident must not start with a digit", u"9a", Ident, 0, u"", 0},
      {"ident at end", u"  ", Ident, 0, u"", 2},
      {"quoted with doubled quote and escapes", u"\"a\"\"b\\n\"x", Quoted, 1, u"a\"b\n", 8},
      {"quoted escapes", u" \"\\\"\\\\\\r\\q\"", Quoted, 1, u"\"\\\rq", 11},
      {"quoted unterminated", u"\"abc", Quoted, 0, u"abc", 4},
      {"quoted backslash at the end", u"\"a\\", Quoted, 0, u"a", 3},
      {"quoted line end", u"\"ab\ncd\"", Quoted, 0, u"ab", 4},
      {"not quoted", u"  abc", Quoted, 0, u"", 2},
      {"arg", u" name(x)", Arg, 1, u"name", 5},
      {"arg stops at comma", u"a,b", Arg, 1, u"a", 1},
      {"arg empty", u" (x)", Arg, 0, u"", 1},
      {"until", u"key: value", [](IStr* s, IStr* o) { return Until(s, o, u": "); }, 1, u"key", 5},
      {"until absent", u"key value", [](IStr* s, IStr* o) { return Until(s, o, u":"); }, 0, u"", 0},
      {"until case counts", u"aXb", [](IStr* s, IStr* o) { return Until(s, o, u"x"); }, 0, u"", 0},
  };
  RunReads(cases, std::size(cases));

  // A reader never fills the string it reads.
  Str s(MakeStr(u"abc"));
  IStr* self = s.get();
  EXPECT_FALSE(s->StrParseIdent(&self));
  // A null place for the output is refused as well, and the text read from is still whole
  // afterwards.
  EXPECT_FALSE(s->StrParseQuoted(nullptr));
  EXPECT_EQ(Text(s.get()), u"abc");
}

TEST(StrParse, KeywordsAndBooleans) {
  struct Case {
    const char16_t* text;
    // Words follow one another, closed by a zero each, and an empty word ends the list. The
    // literal's own terminator supplies that last zero, so the written \0 after the last word must
    // stay.
    const char16_t* list;
    // Counted from 1, with 0 for no match. The first word that is a prefix of the text wins, not
    // the longest: "LOADDOC x" against LOAD, LOADDOC answers 1 and stops at 4, but with LOADDOC
    // listed first it stops at 7. Longer words must therefore come before their own prefixes. Case
    // counts, so "load" does not match LOAD.
    uint32_t index;
    uint32_t pos;
  } cases[] = {
      {u"LOADDOC x", u"LOAD\0LOADDOC\0", 1, 4},
      {u"LOADDOC x", u"LOADDOC\0LOAD\0", 1, 7},
      {u"  LOADRSC", u"LOADDOC\0LOADRSC\0", 2, 9},
      {u"load", u"LOAD\0", 0, 0},
      {u"  ", u"A\0", 0, 2},
      {u"x", u"\0", 0, 0},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    EXPECT_EQ(s->StrParseKeyword(c.list), c.index) << A(c.text);
    EXPECT_EQ(s->StrGetPos(), c.pos) << A(c.text);
  }

  struct BoolCase {
    const char16_t* text;
    bool read;
    uint8_t value;
  } bools[] = {{u" true", true, 1}, {u"false", true, 0}, {u"TRUE", false, 7}, {u"yes", false, 7}};
  for (const BoolCase& c : bools) {
    Str s(MakeStr(c.text));
    // The 7 shows whether the value was written: "TRUE" and "yes" are refused and must leave it.
    // The 9 behind it would change if the reader wrote more than a byte.
    uint8_t v[2] = {7, 9};
    EXPECT_EQ(s->StrParseBool(v), c.read) << A(c.text);
    EXPECT_EQ(v[0], c.value) << A(c.text);
    EXPECT_EQ(v[1], 9) << "one byte only";
  }
}

TEST(StrParse, LinesFieldsAndKeys) {
  Str s(MakeStr(u"ab\r\ncd"));
  Str line(MakeStr(u"old"));
  // The answer is the length without the line end, while the cursor moves past both CR and LF, so
  // the peek below sees the c.
  EXPECT_EQ(s->StrReadLine(line.get()), 2u);
  EXPECT_EQ(Text(line.get()), u"ab");
  EXPECT_EQ(s->StrPeekChar(), u'c');
  EXPECT_EQ(s->StrReadLine(line.get()), 2u);
  EXPECT_EQ(Text(line.get()), u"cd");
  EXPECT_EQ(s->StrGetPos(), 6u);
  // At the end of the text the answer is 0 and the output is emptied, so the previous line does
  // not linger in it.
  EXPECT_EQ(s->StrReadLine(line.get()), 0u);
  EXPECT_EQ(Text(line.get()), u"");

  Str f(MakeStr(u" a b ,c"));
  char16_t buf[STR_MAX_FIELD];
  // Blanks before a field are skipped but those behind it are kept, so " a b ,c" gives "a b " with
  // 4 units. The comma is consumed too, which puts the cursor on the c.
  EXPECT_EQ(f->StrParseField(buf), 4u);
  EXPECT_EQ(std::u16string(buf), u"a b ");
  EXPECT_EQ(f->StrPeekChar(), u'c');
  EXPECT_EQ(f->StrParseField(buf), 1u);
  EXPECT_EQ(std::u16string(buf), u"c");
  buf[0] = u'?';
  EXPECT_EQ(f->StrParseField(buf), 0u);
  EXPECT_EQ(buf[0], u'?');  // at the end nothing is written

  Str k(MakeStr(u"name=  x y\r\nsize=\r\n"));
  IStr* out = line.get();
  // The value is the rest of the line behind the key, without its leading blanks and its line end:
  // "  x y" reads as "x y".
  EXPECT_TRUE(k->StrReadKey(u"name=", &out, false));
  EXPECT_EQ(Text(line.get()), u"x y");
  EXPECT_FALSE(k->StrReadKey(u"size=", &out, false));  // an empty rest of the line
  EXPECT_FALSE(k->StrReadKey(u"name=", &out, false));  // the cursor is past it
  // With true the search starts from the beginning of the text, so the key that was just out of
  // reach is found again.
  EXPECT_TRUE(k->StrReadKey(u"name=", &out, true));
}

TEST(StrParse, OverLongFieldIsRefused) {
  // STR_MAX_FIELD counts the terminator, so a field of exactly that many units is one too long.
  std::u16string longField(STR_MAX_FIELD, u'f');
  Str s(MakeStr((u" " + longField + u",next").c_str()));
  // The eight spare units, filled with a mark, make a write beyond STR_MAX_FIELD visible without
  // leaving the array.
  char16_t buf[STR_MAX_FIELD + 8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(s->StrParseField(buf), 0u);
  // A refused field leaves an empty text in the buffer, unlike a read at the end, which does not
  // touch it.
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[STR_MAX_FIELD], u'#');  // nothing written past the buffer
  EXPECT_EQ(s->StrGetPos(), 1u);        // the cursor stays on the field

  // One unit less fits.
  longField.pop_back();
  Str fits(MakeStr((longField + u",x").c_str()));
  // STR_MAX_FIELD - 1 units and the terminator fill the buffer to its last place, and the comma is
  // still consumed.
  EXPECT_EQ(fits->StrParseField(buf), STR_MAX_FIELD - 1);
  EXPECT_EQ(fits->StrPeekChar(), u'x');
}

TEST(StrParse, PathsAreReadAndExpanded) {
  WithServices svc;
  // Expand calls through this pointer, so the test has to stop here if no services object could be
  // made.
  ASSERT_TRUE(svc.svc);
  struct Case {
    const char* name;
    std::u16string text;
    bool read;
    std::u16string path;  // before expansion
    // An unquoted name takes the blank or tab that ends it along: "abc def" stops at 4, not 3. A
    // quoted one stops right behind its closing quote, at 21 in the first case. An empty name is a
    // success when quoted and a failure when not.
    uint32_t pos;
  } cases[] = {
      {"quoted with a blank", u"  \"%Home/my file.txt\" more", true, u"%Home/my file.txt", 21},
      {"unquoted ends at a blank", u"abc def", true, u"abc", 4},
      {"unquoted ends at a tab", u"#x.txt\tdef", true, u"#x.txt", 7},
      {"unquoted to the end of the text", u" /a/b.vmdwg", true, u"/a/b.vmdwg", 11},
      {"empty quoted name", u"\"\" x", true, u"", 2},
      {"quote not closed", u"\"/a b", false, u"", 5},
      {"quote at the end", u" \"", false, u"", 2},
      {"nothing left", u"   ", false, u"", 3},
      {"unquoted empty name", u"\r\nx", false, u"", 0},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text.c_str()));
    Str out(MakeStr(u"old"));
    IStr* o = out.get();
    EXPECT_EQ(s->StrParsePath(&o), c.read) << c.name;
    // The expected text comes from the same services object. On a refused read the output must be
    // empty, not "old".
    EXPECT_EQ(Text(out.get()), c.read ? svc.Expand(c.path.c_str()) : u"") << c.name;
    EXPECT_EQ(s->StrGetPos(), c.pos) << c.name;
  }
  // If expansion gave its input back, the loop above could not tell an expanded path from a raw
  // one.
  EXPECT_NE(svc.Expand(u"%Home/x"), u"%Home/x");  // the macro really was expanded
}

TEST(StrParse, OverLongPathsAreRefused) {
  WithServices svc;
  Str out(MakeStr());
  IStr* o = out.get();
  // A name beyond the reader's buffer is refused without reading it.
  std::u16string name = u"/" + std::u16string(STR_MAX_PATHNAME, u'n');
  // The slash makes the name STR_MAX_PATHNAME + 1 units long. The two blanks are skipped and the
  // cursor stays on the name.
  Str s(MakeStr((u"  " + name + u" next").c_str()));
  EXPECT_FALSE(s->StrParsePath(&o));
  EXPECT_EQ(s->StrGetPos(), 2u);
  EXPECT_EQ(Text(out.get()), u"");
  // A name that fits the reader but not a path once expanded.
  Str t(MakeStr((u"\"/" + std::u16string(SVC_MAX_PATH, u'p') + u"\"").c_str()));
  EXPECT_FALSE(t->StrParsePath(&o));
  // Here the name was read before the expansion failed, so the cursor has to go back to the
  // opening quote at 0.
  EXPECT_EQ(t->StrGetPos(), 0u);
  // The longest path that fits is read.
  std::u16string longest = u"/" + std::u16string(SVC_MAX_PATH - 2, u'q');
  Str u(MakeStr(longest.c_str()));
  // The slash and SVC_MAX_PATH - 2 letters make SVC_MAX_PATH - 1 units, which leaves room for just
  // the terminator.
  EXPECT_TRUE(u->StrParsePath(&o));
  EXPECT_EQ(Text(out.get()), longest);
}

}  // namespace

}  // namespace str_parse_test
