// INI-style text: sections, data lines, key lines and values set in place;
// variables expanded by a provider; texts split at a separator.
#include <gtest/gtest.h>

#include <map>

#include "StrParseFixture.h"
#include "object/StrImpl.h"

namespace str_ini_test {

namespace {

using strtest::A;
using strtest::Str;
using strtest::Text;

// Runs small tables of texts through the section, key, variable and split calls of a string object
// and compares the answer, the text left behind and, where reading moves it, the cursor. Rows
// build their own strings, so they do not depend on each other; the data line reads are the
// exception and continue on one string. Vars is the provider that StrExpandVars asks, and its
// counter shows where runaway expansion ends.
TEST(StrIni, Sections) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* section;
    // A header with nothing after it is not found, while one followed directly by another header
    // is found with an empty body. False therefore does not prove that the header is absent.
    bool found;
    std::u16string body;
  } cases[] = {
      {"middle", u"\n[A]\nk=1\n[B]\n", u"A", true, u"k=1\n"},
      {"last", u"\n[A]\nk=1\n[B]\r\nx=2", u"B", true, u"x=2"},
      {"needs a line feed before it", u"[A]\nk=1\n", u"A", false, u""},
      {"case counts", u"\n[A]\nk=1\n", u"a", false, u""},
      {"empty at the end", u"\n[A]\n", u"A", false, u""},
      {"empty before the next", u"\n[A]\n[B]\nx=1\n", u"A", true, u""},
      {"blank line before the next", u"\n[A]\n\n[B]\n", u"A", true, u"\n"},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    // The old text shows that a section that is not found empties the string to fill instead of
    // leaving it alone.
    Str out(MakeStr(u"old"));
    IStr* got = s->StrGetSection(c.section, out.get());
    EXPECT_EQ(got, c.found ? out.get() : nullptr) << c.name;
    EXPECT_EQ(Text(out.get()), c.body) << c.name;
    // Without a string to fill, a new one is answered.
    MRef<IStr> made(s->StrGetSection(c.section, nullptr));
    EXPECT_EQ(static_cast<bool>(made), c.found) << c.name;
    if (made) {
      EXPECT_EQ(Text(made.get()), c.body) << c.name;
    }
  }
}

TEST(StrIni, DataLinesAndKeyValues) {
  Str s(MakeStr(u"\n // note\n\nk=1 // c\n\t x\r\n//only\n"));
  Str line(MakeStr());
  // Blank lines and the line with a comment alone are skipped. The comment after k=1 is cut off
  // but the blank before it stays, which gives 4 units.
  EXPECT_EQ(s->StrReadDataLine(line.get()), 4u);
  EXPECT_EQ(Text(line.get()), u"k=1 ");
  // The mark is the start of the line just returned, not the cursor: units 0 to 10 are the skipped
  // lines, so k stands at 11.
  EXPECT_EQ(static_cast<CStr*>(s.get())->m_nLineMark, 11u);
  EXPECT_EQ(s->StrReadDataLine(line.get()), 3u);
  EXPECT_EQ(Text(line.get()), u"\t x");
  EXPECT_EQ(s->StrReadDataLine(line.get()), 0u);
  EXPECT_EQ(Text(line.get()), u"");
  EXPECT_EQ(s->StrGetPos(), s->StrLen());

  struct Case {
    const char16_t* text;
    bool read;
    const char16_t* key;
    const char16_t* value;
    // The cursor passes the line end, CR LF included: 5 + 1 + 7 units and 2 for the line end make
    // 15. Without a key it stays at 0.
    uint32_t pos;
  } cases[] = {
      {u"k=v=w\nnext", true, u"k", u"v=w", 6},
      {u" key = value \r\n", true, u" key ", u" value ", 15},
      {u"k=", true, u"k", u"", 2},
      {u"=x", false, u"", u"", 0},
      {u"novalue\nk=1", false, u"", u"", 0},
      {u"", false, u"", u"", 0},
  };
  for (const Case& c : cases) {
    Str t(MakeStr(c.text)), key(MakeStr(u"old")), value(MakeStr(u"old"));
    EXPECT_EQ(t->StrReadKeyValue(key.get(), value.get()), c.read) << A(c.text);
    EXPECT_EQ(Text(key.get()), c.key) << A(c.text);
    EXPECT_EQ(Text(value.get()), c.value) << A(c.text);
    EXPECT_EQ(t->StrGetPos(), c.pos) << A(c.text);
  }
}

TEST(StrIni, ValuesAreSetInTheirSections) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t *section, *key, *value;
    // The text around an edit is kept, but a replaced line loses its trailing comment: k=1 // one
    // becomes k=3. A new section is set off by a blank line and goes in front of [END] where there
    // is one.
    std::u16string after;
  } cases[] = {
      {"changed", u"\n[A]\nk=1\n[B]\n", u"A", u"k", u"2", u"\n[A]\nk=2\n[B]\n"},
      {"key letters folded", u"\n[A]\nKey=1\n", u"A", u"kEY", u"2", u"\n[A]\nKey=2\n"},
      {"new key ends its section", u"\n[A]\nk=1\n[B]\n", u"A", u"j", u"5", u"\n[A]\nk=1\nj=5\n[B]\n"},
      {"new key in the last section", u"\n[A]\nk=1\n[B]\n", u"B", u"z", u"9", u"\n[A]\nk=1\n[B]\nz=9\n"},
      {"last line without its line end", u"\n[A]\nk=1", u"A", u"j", u"2", u"\n[A]\nk=1\nj=2\n"},
      {"new section before END", u"\n[A]\nk=1\n[END]\n", u"C", u"x", u"1",
       u"\n[A]\nk=1\n[C]\nx=1\n\n[END]\n"},
      {"new section at the end", u"\n[A]\n", u"C", u"x", u"1", u"\n[A]\n\n[C]\nx=1\n"},
      {"comments are passed over", u"\n[A]\n// k=0\nk=1 // one\n", u"A", u"k", u"3", u"\n[A]\n// k=0\nk=3\n"},
      {"a longer key is another key", u"\n[A]\nkk=1\n", u"A", u"k", u"2", u"\n[A]\nkk=1\nk=2\n"},
      {"CR LF kept", u"\n[A]\r\nk=1\r\nz=0\r\n", u"A", u"k", u"22", u"\n[A]\r\nk=22\r\nz=0\r\n"},
      {"empty value", u"\n[A]\nk=1\n", u"A", u"k", nullptr, u"\n[A]\nk=\n"},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    EXPECT_TRUE(s->StrSetIniValue(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(Text(s.get()), c.after) << c.name;
    // What was set reads back.
    Str body(MakeStr());
    ASSERT_TRUE(s->StrGetSection(c.section, body.get())) << c.name;
    EXPECT_NE(Text(body.get()).find(std::u16string(u"=") + (c.value ? c.value : u"")), std::u16string::npos)
        << c.name;
  }
}

// Gives variables from a table and counts the questions.
class Vars : public IMObject {
 public:
  std::map<std::u16string, std::u16string> vars;
  int asked = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_StrGetVar) return IM_RTN_IGNORED;
    auto* r = MPARMPTR(MSGS_StrGetVar*);
    ++asked;
    // The value must arrive empty, because an unknown name leaves it untouched and so expands to
    // nothing: [$(unknown)] becomes [].
    EXPECT_EQ(r->value->StrLen(), 0u);
    auto it = vars.find(Text(r->name));
    if (it != vars.end()) r->value->StrSet(it->second.c_str());
    return IM_RTN_NOTHING;
  }
};

TEST(StrIni, VariablesAreExpanded) {
  Vars v;
  // The value of nest holds a reference itself and has to be expanded again: <$(nest)> becomes
  // <$(b)!> and then <y!>.
  v.vars = {{u"a", u"x"}, {u"b", u"y"}, {u"nest", u"$(b)!"}, {u"empty", u""}};
  struct Case {
    const char16_t* text;
    std::u16string after;
  } cases[] = {
      {u"$(a)/$(b)", u"x/y"},
      {u"<$(nest)>", u"<y!>"},
      {u"[$(unknown)]", u"[]"},
      {u"[$(empty)]", u"[]"},
      {u"$(a) $(b", u"x $(b"},  // no closing parenthesis: the rest stays
      {u"no references", u"no references"},
      {u"$()", u""},
  };
  for (const Case& c : cases) {
    Str s(MakeStr(c.text));
    EXPECT_TRUE(s->StrExpandVars(&v)) << A(c.text);
    EXPECT_EQ(Text(s.get()), c.after) << A(c.text);
  }
  Str s(MakeStr(u"$(a)"));
  EXPECT_FALSE(s->StrExpandVars(nullptr));
  EXPECT_EQ(Text(s.get()), u"$(a)");
}

TEST(StrIni, SelfReferringVariablesEnd) {
  Vars v;
  v.vars = {{u"self", u"<$(self)>"}, {u"ping", u"$(pong)"}, {u"pong", u"$(ping)"}, {u"two", u"$(two)$(two)"}};

  Str s(MakeStr(u"$(self)"));
  EXPECT_FALSE(s->StrExpandVars(&v));  // stopped at the depth limit
  std::u16string deep(STR_MAX_VAR_DEPTH, u'<');
  // Each level puts one more pair of brackets around the reference; a limit of 2 would give
  // <<$(self)>>. The expansion done so far is kept although the answer is false.
  EXPECT_EQ(Text(s.get()), deep + u"$(self)" + std::u16string(STR_MAX_VAR_DEPTH, u'>'));

  Str p(MakeStr(u"[$(ping)]"));
  EXPECT_FALSE(p->StrExpandVars(&v));
  // The two names replace each other, so $(ping) comes back for an even depth limit; an odd one
  // would leave $(pong).
  EXPECT_EQ(Text(p.get()), u"[$(ping)]");

  // A variable that doubles at every level stops at the count of references.
  v.asked = 0;
  Str t(MakeStr(u"$(two)"));
  EXPECT_FALSE(t->StrExpandVars(&v));
  // References double with each level, so the depth limit alone would allow a huge number of
  // questions. The counter was reset because the two earlier expansions had raised it.
  EXPECT_EQ(v.asked, static_cast<int>(STR_MAX_VAR_REFS));
  // Each answer turns 6 units into 12, so n questions give at most 6 + 6n units, which is below 8n
  // once n is above 3.
  EXPECT_LT(t->StrLen(), 8 * STR_MAX_VAR_REFS);
}

TEST(StrIni, LinesAndSplits) {
  Str s(MakeStr(u"head\n")), value(MakeStr(u"v1"));
  EXPECT_TRUE(s->StrAppendLine(u"Name: ", value.get()));
  EXPECT_TRUE(s->StrAppendLine(nullptr, nullptr));
  EXPECT_EQ(Text(s.get()), u"head\nName: v1\n\n");

  struct Case {
    const char16_t* text;
    const char16_t* sep;
    // The separator goes to neither side. The text ab= is found with an empty rest, so the answer,
    // not the length of rest, tells whether there was a split.
    bool found;
    const char16_t* left;
    const char16_t* rest;
  } cases[] = {
      {u"key=value=x", u"=", true, u"key", u"value=x"},
      {u"a::b", u"::", true, u"a", u"b"},
      {u"aXb", u"x", false, u"aXb", u""},
      {u"ab=", u"=", true, u"ab", u""},
      {u"ab", u"", false, u"ab", u""},
  };
  for (const Case& c : cases) {
    Str t(MakeStr(c.text)), rest(MakeStr(u"old"));
    EXPECT_EQ(t->StrSplitAt(c.sep, rest.get()), c.found ? rest.get() : nullptr) << A(c.text);
    EXPECT_EQ(Text(t.get()), c.left) << A(c.text);
    EXPECT_EQ(Text(rest.get()), c.rest) << A(c.text);
    Str u(MakeStr(c.text));
    MRef<IStr> made(u->StrSplitAt(c.sep, nullptr));
    EXPECT_EQ(static_cast<bool>(made), c.found) << A(c.text);
    if (made) {
      EXPECT_EQ(Text(made.get()), c.rest) << A(c.text);
    }
  }
}

}  // namespace

}  // namespace str_ini_test
