// The string object: storage rules, factories, setting and editing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/StrAllocImpl.h"
#include "object/StrImpl.h"
#include "tarnc.h"
#include "tarnc/StrSized.h"

namespace str_test {

namespace {

using Str = MRef<IStr>;

std::u16string Text(IStr* s) { return std::u16string(s->StrPtr(), s->StrLen()); }

// Gives the tests the capacity and cursor fields behind the interface. The cast is unchecked, so
// it is valid just for strings that really are a CStr.
CStr* Impl(IStr* s) { return static_cast<CStr*>(s); }

// Turns allocation failures on for one scope.
struct NoMemory {
  // The number is how many allocations still succeed before they fail: 0 fails the first, 1 lets
  // one through.
  explicit NoMemory(int32_t after = 0) { StrMemFailAfter(after); }
  // Failing is a global switch, so it has to be turned off even when an ASSERT leaves the scope
  // early. Otherwise later tests would run without memory.
  ~NoMemory() { StrMemFailAfter(-1); }
};

TEST(Str, NewStringAndReserveFollowTheGrowStep) {
  Str s(MakeStr());
  // The capacity counts units with the terminator, so an empty new string holds up to 259 units of
  // text.
  EXPECT_EQ(Impl(s.get())->m_nCap, 260u);
  EXPECT_EQ(s->StrLen(), 0u);
  EXPECT_EQ(s->StrPtr()[0], 0);
  EXPECT_EQ(s->ObjDType(), DATATYPE_STRING);
  EXPECT_TRUE(s->StrIsStr());
  EXPECT_TRUE(s->StrReserve(259));
  EXPECT_EQ(Impl(s.get())->m_nCap, 260u);
  // 260 units and a terminator need 261, which is rounded up to two grow steps, 520. The request
  // for 259 before it still fitted exactly.
  EXPECT_TRUE(s->StrReserve(260));
  EXPECT_EQ(Impl(s.get())->m_nCap, 520u);
  // Clear gives back a buffer larger than two grow steps.
  EXPECT_TRUE(s->StrReserve(2000));
  s->StrClear();
  EXPECT_EQ(Impl(s.get())->m_nCap, 260u);
  // Compacting drops the spare room down to the text and its terminator, here a single unit of two
  // bytes.
  EXPECT_TRUE(s->StrCompact());
  EXPECT_EQ(Impl(s.get())->m_nCap, 1u);
  EXPECT_EQ(s->StrByteSize(), 2u);
}

TEST(Str, WithoutAGrowStepReserveIsExactAndClearKeepsRoomForTheTerminator) {
  Str s(MakeStr(u"abc"));
  // With a step of 0 nothing is rounded: 1000 units and the terminator give 1001.
  s->StrSetGrowBy(0);
  EXPECT_TRUE(s->StrReserve(1000));
  EXPECT_EQ(Impl(s.get())->m_nCap, 1001u);
  // A buffer cut down to a grow step of 0 would have no place for the terminator, so at least one
  // unit must remain.
  s->StrClear();
  EXPECT_EQ(s->StrLen(), 0u);
  EXPECT_GE(Impl(s.get())->m_nCap, 1u);
  EXPECT_EQ(s->StrAppendChar(u'x'), 1u);
  EXPECT_EQ(Text(s.get()), u"x");
  // A grow step too large to reserve still lets the text be cleared.
  s->StrSetGrowBy(0xFFFFFFFF);
  // Clearing may swap the buffer for one of a grow step, which cannot be had at this size. The
  // text must be emptied all the same, and the append shows that the string is still usable.
  s->StrClear();
  EXPECT_EQ(s->StrLen(), 0u);
  EXPECT_TRUE(s->StrAppend(u"ok"));
}

TEST(Str, LongTextsGrowByHalvesInWholeGrowSteps) {
  Str s(MakeStr());
  std::u16string piece(100, u'p');
  uint32_t reallocs = 0, cap = Impl(s.get())->m_nCap;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(s->StrAppend(piece.c_str()));
    if (Impl(s.get())->m_nCap != cap) ++reallocs, cap = Impl(s.get())->m_nCap;
    // Capacities are still rounded to whole steps of 260 when the growth is by halves.
    ASSERT_EQ(cap % 260, 0u);
  }
  EXPECT_EQ(s->StrLen(), 2000000u);
  // Two million units in steps of 260 would take about 7700 reallocations. Growing by half of the
  // size each time needs a little over twenty from 260, so 60 leaves slack but catches a fall back
  // to fixed steps.
  EXPECT_LT(reallocs, 60u);
}

TEST(Str, Factories) {
  // The zero in the middle tells factories that trust the count from those that stop at a zero:
  // MakeStr16 keeps three units, while the counted 8-bit MakeStr cuts "ab\0cd" to "ab".
  const uint16_t units[] = {u'a', 0, u'b'};
  // More than twice the first buffer of 260 units, and passed with a count of 0, which means up to
  // the terminator.
  std::u16string long600(600, u'z');
  struct Case {
    const char* name;
    // A raw pointer that carries the one reference from its factory. The temporary source strings
    // in the table live until the whole array is set up, so the factories can still read them.
    IStr* s;
    std::u16string text;
  } cases[] = {
      {"empty", MakeStr(), u""},
      {"8-bit", MakeStr("h\xe9"), u"h\u00e9"},
      {"null 8-bit", MakeStr(static_cast<const char*>(nullptr)), u""},
      {"text", MakeStr(u"hello"), u"hello"},
      {"null text", MakeStr(static_cast<const char16_t*>(nullptr)), u""},
      {"8-bit n", MakeStr("abcdef", 3u), u"abc"},
      {"8-bit n stops at zero", MakeStr("ab\0cd", 5u), u"ab"},
      {"text n", MakeStr(u"abcdef", 4u), u"abcd"},
      {"sub", MakeSubStr(u"abcdef", 2, 3), u"cde"},
      {"sub clipped", MakeSubStr(u"abcdef", 4, 10), u"ef"},
      {"sub past end", MakeSubStr(u"abc", 7, 1), u""},
      {"sub null", MakeSubStr(static_cast<const char16_t*>(nullptr), 0, 3), u""},
      {"sub of string", MakeSubStr(Str(MakeStr(u"abcdef")).get(), 1, 2), u"bc"},
      {"copy", MakeStr(Str(MakeStr(u"copy me")).get()), u"copy me"},
      {"copy null", MakeStr(static_cast<IStr*>(nullptr)), u""},
      {"reserved", MakeStr(1000u), u""},
      {"16 exact", MakeStr16(units, 3), std::u16string(u"a\0b", 3)},
      {"16 to zero", MakeStr16(reinterpret_cast<const uint16_t*>(long600.c_str()), 0), long600},
      {"base64", MakeStrBase64(reinterpret_cast<const uint8_t*>("Man"), 3), u"TWFu\r\n"},
  };
  for (auto& c : cases) {
    // Takes over the factory's reference without adding one, which is why the count is still 1
    // below.
    Str s(c.s);
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(Text(s.get()), c.text) << c.name;
    EXPECT_EQ(s->RefCount(), 1) << c.name;
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << c.name;
  }
  Str r(MakeStr(1000u));
  // Reserving 1000 units must leave room for the terminator on top, and the length stays 0.
  EXPECT_GE(Impl(r.get())->m_nCap, 1001u);
}

TEST(Str, SizedStringsHoldTheirTextExactlyAndGrowByTheStep) {
  const std::u16string long600(600, u'z');
  struct Case {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"empty", u""},
      {"short", u"Room 12"},
      {"zero units kept", std::u16string(u"a\0b", 3)},
      {"longer than a grow step", long600},
  };
  for (const auto& c : cases) {
    Str s(MakeStrSized(c.text.data(), static_cast<uint32_t>(c.text.size())));
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(Text(s.get()), c.text) << c.name;
    // No spare room at all: "Room 12" has seven units and gets a capacity of eight.
    EXPECT_EQ(Impl(s.get())->m_nCap, c.text.size() + 1) << c.name;
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << c.name;
    EXPECT_EQ(s->RefCount(), 1) << c.name;
    // Edits grow it by whole grow steps, as any string.
    EXPECT_TRUE(s->StrAppend(u"+"));
    EXPECT_EQ(Text(s.get()), c.text + u"+") << c.name;
    // The next edit leaves the exact size behind: "Room 12+" needs nine units with its terminator
    // and gets a multiple of the grow step.
    EXPECT_EQ(Impl(s.get())->m_nCap % CStr::kGrowStep, 0u) << c.name;
    // Set anew into a sized string and into one of whole grow steps, each
    // ends up sized to the text.
    for (IStr* made : {MakeStrSized(u"before", 6), MakeStr(u"before")}) {
      Str t(made);
      ASSERT_TRUE(StrSetSized(t.get(), c.text.data(), static_cast<uint32_t>(c.text.size()))) << c.name;
      EXPECT_EQ(Text(t.get()), c.text) << c.name;
      EXPECT_EQ(Impl(t.get())->m_nCap, c.text.size() + 1) << c.name;
      EXPECT_EQ(t->StrPtr()[t->StrLen()], 0) << c.name;
    }
  }
  // Refused, the string unchanged: its own text, units that are not there,
  // no memory for a larger buffer.
  Str t(MakeStrSized(u"abc", 3));
  // The source lies inside the buffer that would be replaced, so it is refused, unlike StrSet,
  // which accepts a tail of its own text.
  EXPECT_FALSE(StrSetSized(t.get(), t->StrPtr() + 1, 2));
  EXPECT_FALSE(StrSetSized(t.get(), nullptr, 2));
  EXPECT_FALSE(StrSetSized(nullptr, u"x", 1));
  {
    NoMemory none;
    // 600 units cannot fit the four units held now, so the call needs a new buffer and must fail
    // before it touches the old one.
    EXPECT_FALSE(StrSetSized(t.get(), long600.data(), 600));
  }
  EXPECT_EQ(Text(t.get()), u"abc");
  // Null is accepted together with a count of 0 and empties the string. Just null with units to
  // read is refused.
  EXPECT_TRUE(StrSetSized(t.get(), nullptr, 0));
  EXPECT_EQ(Text(t.get()), u"");
  EXPECT_FALSE(Str(MakeStrSized(nullptr, 3))) << "units that are not there";
  EXPECT_TRUE(Str(MakeStrSized(nullptr, 0)));
  {
    NoMemory none;
    EXPECT_FALSE(Str(MakeStrSized(u"abc", 3)));
  }
}

TEST(Str, SettersAnswerTheNewLength) {
  Str s(MakeStr(u"old text"));
  EXPECT_EQ(s->StrSet(u"abc"), 3u);
  // The answer is 0 although three units remain, so a 0 from StrSet does not prove that the string
  // is empty.
  EXPECT_EQ(s->StrSet(s->StrPtr()), 0u);  // its own text: nothing
  EXPECT_EQ(Text(s.get()), u"abc");
  EXPECT_EQ(s->StrSet(nullptr), 0u);
  EXPECT_EQ(Text(s.get()), u"");
  EXPECT_EQ(s->StrCopy(u"xyz"), 3u);
  // Bytes are widened one to one, so 0xFF becomes the unit 0x00FF.
  EXPECT_EQ(s->StrSetA("A\xff"), 2u);
  EXPECT_EQ(Text(s.get()), u"A\u00ff");
  // The stop character is left out. When it is absent the whole text is taken, 7 units for
  // "novalue".
  EXPECT_EQ(s->StrSetUntil(u"key=value", u'='), 3u);
  EXPECT_EQ(Text(s.get()), u"key");
  EXPECT_EQ(s->StrSetUntil(u"novalue", u'='), 7u);
  EXPECT_EQ(s->StrSetAN("abcdef", 2), 2u);
  // The count is an upper bound and the terminator ends the copy after two units. Reserving by the
  // count would fail here.
  EXPECT_EQ(s->StrSetAN("ab", 0xFFFFFFFF), 2u);  // the maximum is not reserved
  EXPECT_EQ(s->StrSetN(u"abcdef", 5), 5u);
  EXPECT_EQ(Text(s.get()), u"abcde");
  // A tail of its own text moves down.
  EXPECT_EQ(s->StrSet(s->StrPtr() + 2), 3u);
  EXPECT_EQ(Text(s.get()), u"cde");

  // Made with a count, so that the zero inside shows StrSetStr copying by length and not up to the
  // first zero.
  Str other(MakeStr16(reinterpret_cast<const uint16_t*>(u"a\0b"), 3));
  EXPECT_EQ(s->StrSetStr(other.get()), 3u);
  EXPECT_EQ(Text(s.get()), std::u16string(u"a\0b", 3));
  EXPECT_EQ(s->StrSetStr(nullptr), 0u);
  EXPECT_EQ(s->StrLen(), 0u);
}

TEST(Str, EditsFromTheTable) {
  struct Case {
    const char* name;
    std::u16string start;
    // The edit checks its own answer where it has one, and the loop checks the text. For inserts,
    // a negative position or one past the end appends, and a count of 0 takes the whole source. A
    // delete is clipped to the end: 100 units from 3 in "abcdef" remove three.
    void (*edit)(IStr*);
    // Texts with zeros inside are built with a count here, since a plain literal would end at the
    // first zero. For StrReplace, the answer is the place behind the last replacement: in "aXa"
    // the first "aa" ends at 2, the search goes on from there, and the second ends at 5. If fewer
    // matches exist than asked for, the answer is -1, but the replacements already made stay, as
    // in "a::b".
    std::u16string text;
  } cases[] = {
      {"delete clipped", u"abcdef", [](IStr* s) { EXPECT_EQ(s->StrDelete(3, 100), 3u); }, u"abc"},
      {"delete at end", u"abcdef", [](IStr* s) { EXPECT_EQ(s->StrDelete(6, 1), 6u); }, u"abcdef"},
      {"delete none", u"abcdef", [](IStr* s) { EXPECT_EQ(s->StrDelete(1, 0), 6u); }, u"abcdef"},
      {"delete middle", u"abcdef", [](IStr* s) { EXPECT_EQ(s->StrDelete(1, 2), 4u); }, u"adef"},
      {"insert char past end", u"ab", [](IStr* s) { s->StrInsertChar(u'x', 99); }, u"abx"},
      {"insert char negative", u"ab", [](IStr* s) { s->StrInsertChar(u'x', -1); }, u"abx"},
      {"insert char front", u"ab", [](IStr* s) { s->StrInsertChar(u'x', 0); }, u"xab"},
      {"insert text", u"ab", [](IStr* s) { s->StrInsert(u"XY", 1, 0); }, u"aXYb"},
      {"insert text n", u"ab", [](IStr* s) { s->StrInsert(u"XYZ", 2, 2); }, u"abXY"},
      {"insert null", u"ab", [](IStr* s) { s->StrInsert(nullptr, 0, 0); }, u"ab"},
      {"insert string", u"ab", [](IStr* s) { s->StrInsertStr(Str(MakeStr(u"123")).get(), 1, 0); }, u"a123b"},
      {"insert string n beyond it", u"ab",
       [](IStr* s) { s->StrInsertStr(Str(MakeStr(u"12")).get(), -5, 10); }, u"ab12"},
      {"insert itself", u"ab", [](IStr* s) { s->StrInsertStr(s, 1, 0); }, u"aabb"},
      {"append", u"ab", [](IStr* s) { s->StrAppend(u"cd"); }, u"abcd"},
      {"append null", u"ab", [](IStr* s) { s->StrAppend(nullptr); }, u"ab"},
      {"append 8-bit", u"ab", [](IStr* s) { s->StrAppendA("c\xe9"); }, u"abc\u00e9"},
      {"append string", u"ab", [](IStr* s) { s->StrAppendStr(Str(MakeStr(u"!")).get()); }, u"ab!"},
      {"append itself", u"ab", [](IStr* s) { s->StrAppendStr(s); }, u"abab"},
      {"append n with zeros", u"a", [](IStr* s) { s->StrAppendN(u"b\0c", 3); }, std::u16string(u"ab\0c", 4)},
      {"append n zero", u"a", [](IStr* s) { s->StrAppendN(u"bc", 0); }, u"a"},
      {"append 8-bit n", u"a", [](IStr* s) { s->StrAppendAN("b\0c", 3); }, std::u16string(u"ab\0c", 4)},
      {"append CR LF", u"a", [](IStr* s) { s->StrAppendCRLF(); }, u"a\r\n"},
      {"append LF", u"a", [](IStr* s) { s->StrAppendLF(); }, u"a\n"},
      {"append char", u"a", [](IStr* s) { EXPECT_EQ(s->StrAppendChar(u'\u20ac'), 2u); }, u"a\u20ac"},
      {"replace twice", u"aXa", [](IStr* s) { EXPECT_EQ(s->StrReplace(u"a", u"aa", 0, 2), 5); }, u"aaXaa"},
      {"replace folds ASCII case", u"xAby", [](IStr* s) { EXPECT_EQ(s->StrReplace(u"ab", u"-", 0, 1), 2); },
       u"x-y"},
      {"replace not found", u"abc", [](IStr* s) { EXPECT_EQ(s->StrReplace(u"q", u"z", 0, 1), -1); }, u"abc"},
      {"replace stops when absent", u"a.b", [](IStr* s) { EXPECT_EQ(s->StrReplace(u".", u"::", 0, 5), -1); },
       u"a::b"},
      {"replace zero times", u"abc", [](IStr* s) { EXPECT_EQ(s->StrReplace(u"a", u"z", 2, 0), 2); }, u"abc"},
      {"type backspace", u"ab", [](IStr* s) { EXPECT_FALSE(s->StrTypeChar(STR_KEY_BACKSPACE)); }, u"a"},
      {"type backspace empty", u"", [](IStr* s) { EXPECT_FALSE(s->StrTypeChar(STR_KEY_BACKSPACE)); }, u""},
      {"type enter", u"a", [](IStr* s) { EXPECT_TRUE(s->StrTypeChar(STR_KEY_ENTER)); }, u"a\n"},
      {"type esc", u"abc", [](IStr* s) { EXPECT_TRUE(s->StrTypeChar(STR_KEY_ESC)); }, u"\x1b"},
      {"type letter", u"a", [](IStr* s) { EXPECT_FALSE(s->StrTypeChar(u'q')); }, u"aq"},
      {"set length shorter", u"abcdef", [](IStr* s) { EXPECT_TRUE(s->StrSetLength(2)); }, u"ab"},
      {"set length longer zeroes", u"ab", [](IStr* s) { EXPECT_TRUE(s->StrSetLength(4)); },
       std::u16string(u"ab\0\0", 4)},
      {"add length", u"ab",
       [](IStr* s) {
         EXPECT_TRUE(s->StrAddLength(2));
         s->StrPtr()[2] = u'c';
         s->StrPtr()[3] = u'd';
         // StrAddLength raises the length from 2 to 4 and leaves the new units to the caller, who
         // also writes the terminator here, at index 4.
         s->StrPtr()[4] = 0;
       },
       u"abcd"},
      {"clear", u"abc", [](IStr* s) { s->StrClear(); }, u""},
  };
  for (auto& c : cases) {
    Str s(MakeStr(c.start.c_str()));
    c.edit(s.get());
    EXPECT_EQ(Text(s.get()), c.text) << c.name;
    // The terminator sits right behind the counted length, whatever zeros the text itself holds.
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << c.name;
  }
}

TEST(Str, GettersCopyOut) {
  Str s(MakeStr(u"a\u00e9\u20ac"));
  char16_t wide[8];
  char narrow[8];
  EXPECT_EQ(s->StrGetText(wide), 3u);
  EXPECT_EQ(std::u16string(wide), u"a\u00e9\u20ac");
  EXPECT_EQ(s->StrCopyOut(wide), 3u);
  EXPECT_EQ(s->StrGetTextA(narrow), 3u);
  // A unit that fits a byte is kept, so 0xE9 passes through. The euro sign does not fit and
  // becomes an underscore.
  EXPECT_STREQ(narrow, "a\xe9_");
  EXPECT_EQ(s->StrCharAt(2), u'\u20ac');
  // Index 3 is the length, and reading there gives 0.
  EXPECT_EQ(s->StrCharAt(3), 0);
  // Three units and the terminator at two bytes each make 8.
  EXPECT_EQ(s->StrByteSize(), 8u);
  EXPECT_EQ(s->StrDataSize(), 8u);
}

TEST(Str, CopiesAreIndependent) {
  Str s(MakeStr(u"one"));
  Str d(s->StrDup());
  // ObjCopy answers a more general type than IStr, hence the cast, and hands over a reference that
  // the smart pointer releases.
  Str c(static_cast<IStr*>(s->ObjCopy()));
  // The source is changed after both copies were made. A shared buffer would show the new mark in
  // them.
  s->StrAppend(u"!");
  EXPECT_EQ(Text(d.get()), u"one");
  EXPECT_EQ(Text(c.get()), u"one");
  EXPECT_EQ(Text(s.get()), u"one!");
}

TEST(Str, CursorStaysInsideTheTextWhenItShrinks) {
  Str s(MakeStr(u"abcdef"));
  // The cursor is set directly to 5. Deleting four units leaves "af", where 5 would lie outside
  // the text.
  Impl(s.get())->m_nPos = 5;
  s->StrDelete(1, 4);
  EXPECT_LE(Impl(s.get())->m_nPos, s->StrLen());
  s->StrSet(u"xy");
  // A new text starts with the cursor at 0, not at the old position cut to fit.
  EXPECT_EQ(Impl(s.get())->m_nPos, 0u);
}

// Every write that needs memory keeps the string as it was when there is
// none, and says so. The fixture fills the first buffer to its last unit.
TEST(Str, FailedAllocationsKeepTheOldBufferAndReportFailure) {
  std::u16string full;
  while (full.size() < 259) full += u"a\n";
  // The loop ends at 260 units, so this cuts back to 259, which with the terminator fill the first
  // buffer. One more unit then needs an allocation. The pattern also serves two cases: StrReplace
  // finds an a, and each LF must grow to CR LF.
  full.resize(259);
  // Larger than the 260 units held, so the setters cannot reuse the buffer. The counted ones take
  // 500 of it, which is too much as well.
  std::u16string big(1000, u'b');
  std::string big8(1000, 'b');
  struct Case {
    const char* name;
    // Answers true when the write succeeded. The calls report a lack of memory in different ways,
    // as false, STR_NOMEM or a negative position, and each case turns its own into this one form.
    bool (*write)(IStr*, const char16_t* big, const char* big8);
  } cases[] = {
      {"append", [](IStr* s, const char16_t*, const char*) { return s->StrAppend(u"x"); }},
      {"append 8-bit", [](IStr* s, const char16_t*, const char*) { return s->StrAppendA("x"); }},
      {"append n", [](IStr* s, const char16_t*, const char*) { return s->StrAppendN(u"xy", 2); }},
      {"append 8-bit n", [](IStr* s, const char16_t*, const char*) { return s->StrAppendAN("xy", 2); }},
      {"append itself", [](IStr* s, const char16_t*, const char*) { return s->StrAppendStr(s); }},
      {"append CR LF", [](IStr* s, const char16_t*, const char*) { return s->StrAppendCRLF(); }},
      {"append LF", [](IStr* s, const char16_t*, const char*) { return s->StrAppendLF(); }},
      {"append char",
       [](IStr* s, const char16_t*, const char*) { return s->StrAppendChar(u'c') != STR_NOMEM; }},
      {"type enter", [](IStr* s, const char16_t*, const char*) { return s->StrTypeChar(STR_KEY_ENTER); }},
      {"insert", [](IStr* s, const char16_t*, const char*) { return s->StrInsert(u"xy", 1, 0); }},
      {"insert itself", [](IStr* s, const char16_t*, const char*) { return s->StrInsertStr(s, 3, 0); }},
      {"insert char", [](IStr* s, const char16_t*, const char*) { return s->StrInsertChar(u'c', 0); }},
      {"set", [](IStr* s, const char16_t* b, const char*) { return s->StrSet(b) != STR_NOMEM; }},
      {"copy", [](IStr* s, const char16_t* b, const char*) { return s->StrCopy(b) != STR_NOMEM; }},
      {"set 8-bit", [](IStr* s, const char16_t*, const char* b) { return s->StrSetA(b) != STR_NOMEM; }},
      {"set 8-bit n",
       [](IStr* s, const char16_t*, const char* b) { return s->StrSetAN(b, 500) != STR_NOMEM; }},
      {"set n", [](IStr* s, const char16_t* b, const char*) { return s->StrSetN(b, 500) != STR_NOMEM; }},
      {"set until",
       [](IStr* s, const char16_t* b, const char*) { return s->StrSetUntil(b, u'=') != STR_NOMEM; }},
      {"reserve", [](IStr* s, const char16_t*, const char*) { return s->StrReserve(5000); }},
      {"set length", [](IStr* s, const char16_t*, const char*) { return s->StrSetLength(5000); }},
      {"add length", [](IStr* s, const char16_t*, const char*) { return s->StrAddLength(1); }},
      {"replace", [](IStr* s, const char16_t* b, const char*) { return s->StrReplace(u"a", b, 0, 1) >= 0; }},
      {"line ends",
       [](IStr* s, const char16_t*, const char*) { return s->StrSetLineEnds(STR_LINEENDS_CRLF); }},
  };
  for (auto& c : cases) {
    Str s(MakeStr(full.c_str()));
    // The whole table rests on a full buffer of this size. With a larger first buffer the small
    // writes would succeed without memory.
    ASSERT_EQ(Impl(s.get())->m_nCap, 260u);
    char16_t* buf = s->StrPtr();
    {
      NoMemory none;
      EXPECT_FALSE(c.write(s.get(), big.c_str(), big8.c_str())) << c.name;
    }
    // The same address, capacity and text show that the new buffer is obtained before the old one
    // is given up or changed.
    EXPECT_EQ(s->StrPtr(), buf) << c.name;
    EXPECT_EQ(Impl(s.get())->m_nCap, 260u) << c.name;
    EXPECT_EQ(Text(s.get()), full) << c.name;
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << c.name;
    // With memory back, the same write works.
    EXPECT_TRUE(c.write(s.get(), big.c_str(), big8.c_str())) << c.name;
  }
  // Factories and copies answer null.
  {
    NoMemory none;
    EXPECT_EQ(MakeStr(), nullptr);
    EXPECT_EQ(MakeStr(u"x"), nullptr);
  }
  {
    // The first buffer can still be had, but the 1000 units need a larger one, which fails. The
    // factory must then answer null and not a string that is empty or cut short.
    NoMemory afterObjectBuffer(1);
    EXPECT_EQ(MakeStr(big.c_str()), nullptr);
  }
  Str s(MakeStr(big.c_str()));
  // Declared after the string, so it is destroyed first and allocation works again by the time the
  // string goes away. It stays in force for both copies below.
  NoMemory afterCopyBuffer(1);
  EXPECT_EQ(s->StrDup(), nullptr);
  EXPECT_EQ(s->ObjCopy(), nullptr);
}

TEST(Str, RequestsBeyondTheLargestTextFail) {
  Str s(MakeStr(u"abc"));
  // Adding one for the terminator would wrap to 0 in 32 bits, so a careless check would take this
  // for a tiny request.
  EXPECT_FALSE(s->StrReserve(0xFFFFFFFF));
  EXPECT_FALSE(s->StrAddLength(0xFFFFFFF0));
  // At two bytes a unit this is 0x100000000 bytes, which is 0 in 32 bits.
  EXPECT_FALSE(s->StrSetLength(0x80000000));
  EXPECT_EQ(Text(s.get()), u"abc");
}

TEST(Str, SerialisedFormIsCountThenUnits) {
  Str s(MakeStr(u"A\u20ac"));
  MRef<IArray> ar(MakeArray(0u));
  s->Serialize(ar.get());
  // The count is four bytes with the low byte first and counts units, not bytes. Then come the
  // units, also low byte first, so 0x20AC is stored as AC 20. No terminator is written: 4 + 2 * 2
  // = 8 bytes.
  const uint8_t want[] = {2, 0, 0, 0, 0x41, 0, 0xAC, 0x20};
  ASSERT_EQ(ar->ArCount(), sizeof want);
  EXPECT_EQ(std::memcmp(ar->ArData(), want, sizeof want), 0);
  EXPECT_EQ(ar->ArGetPos(), sizeof want);
  // Writing left the cursor behind the last byte, and reading starts at the cursor, so it has to
  // go back first.
  ar->ArSetPos(0);
  Str back(MakeStr(ar.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(back.get()), u"A\u20ac");
  EXPECT_EQ(ar->ArGetPos(), sizeof want);
}

TEST(Str, DeserialisingBadDataChangesNothing) {
  struct Case {
    const char* name;
    // The first has two of the four count bytes, the second promises three units and holds one. In
    // the third, the count doubled plus the four count bytes would wrap to 2 in 32 bits and seem
    // to fit.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no count", {1, 0}},
      {"count past the data", {3, 0, 0, 0, 0x41, 0}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0}},
  };
  for (auto& c : cases) {
    MRef<IArray> ar(MakeArray(0u));
    ar->ArAppend(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    Str s(MakeStr(u"keep"));
    EXPECT_FALSE(s->Deserialize(ar.get())) << c.name;
    EXPECT_EQ(Text(s.get()), u"keep") << c.name;
    // The cursor ends on the count, not behind it, although the count itself could be read in two
    // of the cases.
    EXPECT_EQ(ar->ArGetPos(), 0u) << c.name;
    // The failure is also kept in the array, where a caller that reads several values can ask for
    // it.
    EXPECT_TRUE(ar->ArGetFailed()) << c.name;
    // The factory answers null on such data, so a bad array can be told from a stored empty
    // string.
    EXPECT_EQ(MakeStr(ar.get()), nullptr) << c.name;
  }
}

TEST(Str, UnknownMessagesAnswerZero) {
  Str s(MakeStr(u"x"));
  // A message number the string has no answer for gives null, so a sender must be ready for that.
  EXPECT_EQ(s->Msg(0x21FF, 0), nullptr);
  EXPECT_EQ(s->Msg(MSG_DbNext, 0), nullptr);
}

}  // namespace

}  // namespace str_test
