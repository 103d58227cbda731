/*
 * Runs the code tools through the ICodeTools object the system hands out, mostly from tables of
 * cases. The reading calls take the address of a cursor into a text, so the cases check both the
 * answer and where the cursor is left; a failed match or parse is expected to leave it where it
 * was. The early tests cover lines, words, tokens and argument lists. The later ones build on
 * these forms: documentation blocks, the search for a class in a file group, and a class scan that
 * sends each wrapper as a message to a Collector.
 */
#include <cstring>
#include <vector>

#include "services/sourcetools/tests/FileGroupTestUtil.h"

namespace code_tools_test {

namespace {

using fgtest::A;

// The tools as the system object made them.
class CodeToolsTest : public fgtest::TreeTest {
 protected:
  // The base goes first, as its tree must stand before a test puts files in it. A fatal failure in
  // SetUp keeps the test body from running, so the tests can use m_tools without a null check.
  void SetUp() override {
    TreeTest::SetUp();
    m_tools = GPObj<ICodeTools>(hCodeTools);
    ASSERT_NE(m_tools, nullptr);
    ASSERT_TRUE(m_tools->CodeIsCodeTools());
  }
  // Borrowed from the system object: the fixture does not release it.
  ICodeTools* m_tools = nullptr;
};

std::string Rest(const char16_t* cursor) { return A(cursor); }

TEST_F(CodeToolsTest, ReadsLinesByKind) {
  const char16_t* text =
      u"//==========\n"
      u"  // ---------\n"
      u"// word  \n"
      u"\n"
      u" \t \n"
      u"  code(); \r\n"
      u"int x;\n"
      u"//\n";
  // For borders and separators out is not compared, so what the reader leaves in the string there
  // is left open.
  struct Step {
    int32_t kind;
    const char* out;
    int32_t line;
  };
  const std::vector<Step> steps[2] = {
      {{CODE_LINE_BORDER, "", 1},
       {CODE_LINE_SEPARATOR, "", 2},
       {CODE_LINE_TEXT, "word", 3},
       {CODE_LINE_CODE, "code(); ", 6},
       {CODE_LINE_CODE, "int x;", 7},
       {CODE_LINE_TEXT, "", 8},
       {CODE_LINE_END, "", 8},
       {CODE_LINE_END, "", 8}},
      {{CODE_LINE_BORDER, "", 1},
       {CODE_LINE_SEPARATOR, "", 2},
       {CODE_LINE_TEXT, "word", 3},
       {CODE_LINE_CODE, "  code(); ", 6},
       {CODE_LINE_CODE, "int x;", 7},
       {CODE_LINE_TEXT, "", 8},
       {CODE_LINE_END, "", 8}},
  };
  for (bool skipBlanks : {true, false}) {
    const char16_t* cursor = text;
    int32_t line = 0;
    MRef<IStr> out(MakeStr());
    for (const Step& s : steps[skipBlanks ? 0 : 1]) {
      // The junk shows that a text, code or end line replaces the string; an empty text line has
      // to clear it.
      out->StrSet(u"junk");
      const int32_t kind = m_tools->CodeReadLine(&cursor, out.get(), &line, skipBlanks);
      EXPECT_EQ(kind, s.kind) << s.out;
      if (kind == CODE_LINE_TEXT || kind == CODE_LINE_CODE || kind == CODE_LINE_END) {
        EXPECT_EQ(A(out.get()), s.out);
      }
      EXPECT_EQ(line, s.line) << s.out;
    }
  }
  // The string and the line counter are optional, and a null cursor address reads as the end of
  // the text.
  const char16_t* cursor = text;
  EXPECT_EQ(m_tools->CodeReadLine(&cursor, nullptr, nullptr, true), CODE_LINE_BORDER);
  EXPECT_EQ(m_tools->CodeReadLine(nullptr, nullptr, nullptr, true), CODE_LINE_END);
}

// The three calls differ in what may surround the word. A word match is a prefix test, so "classy"
// matches "class" and leaves "y". A token match also needs the token to end there, so "abc" fails
// for "ab". The search in the line finds the word further on but stops at the line break. All
// three ignore ASCII case and step over blanks after a match.
TEST_F(CodeToolsTest, MatchesWordsAndTokens) {
  enum Kind { kWord, kToken, kInLine };
  struct Case {
    Kind kind;
    const char16_t* text;
    const char16_t* word;
    bool match;
    const char16_t* rest;
  } cases[] = {
      {kWord, u"  Class Foo", u"class", true, u"Foo"},
      {kWord, u"classy", u"class", true, u"y"},
      {kWord, u"\tclass", u"class", true, u""},
      {kWord, u"x class", u"class", false, u"x class"},
      {kWord, u"cla", u"class", false, u"cla"},
      {kWord, u"class", u"", false, u"class"},
      {kToken, u"abc", u"ab", false, u"abc"},
      {kToken, u"ab(", u"ab", true, u"("},
      {kToken, u"AB  x", u"ab", true, u"x"},
      {kToken, u"ab", u"ab", true, u""},
      {kToken, u"ab(x", u"ab(", true, u"(x"},
      {kToken, u"ab\u0100", u"ab", true, u"\u0100"},  // above '}' a multiple of 256 ends a token
      {kToken, u"ab\u00e9", u"ab", false, u"ab\u00e9"},
      {kToken, u"ab", u"(", false, u"ab"},
      {kInLine, u"int Foo(x)\nbar", u"foo(", true, u"x)\nbar"},
      {kInLine, u"a  INLINE  void", u"inline", true, u"void"},
      {kInLine, u"int x\nfoo", u"foo", false, u"int x\nfoo"},
      {kInLine, u"fo", u"foo", false, u"fo"},
  };
  for (const Case& c : cases) {
    const char16_t* cursor = c.text;
    const bool got = c.kind == kWord    ? m_tools->CodeMatchWord(&cursor, c.word)
                     : c.kind == kToken ? m_tools->CodeMatchToken(&cursor, c.word)
                                        : m_tools->CodeFindInLine(&cursor, c.word);
    EXPECT_EQ(got, c.match) << c.kind << " " << A(c.text) << " / " << A(c.word);
    // Each case that misses lists its whole text as the rest, so this also proves that a miss does
    // not move the cursor.
    EXPECT_EQ(std::u16string(cursor), c.rest) << A(c.text);
  }
  EXPECT_FALSE(m_tools->CodeMatchWord(nullptr, u"a"));
}

// The answer is the delimiter that ended the token, or 0 at the end of the text, and the cursor
// moves past it. A tab is reported as a space. Only one delimiter is taken when another follows at
// once: "a::b" answers ':' and leaves ":b", and "a ,b" answers a space and leaves ",b".
TEST_F(CodeToolsTest, ReadsTokens) {
  struct Case {
    const char16_t* text;
    const char* token;
    char16_t delim;
    const char* rest;
  } cases[] = {
      {u"  int a", "int", u' ', "a"},     {u"Name(int", "Name", u'(', "int"},
      {u"a\tb", "a", u' ', "b"},          {u"x", "x", 0, ""},
      {u"IStr* s)", "IStr*", u' ', "s)"}, {u"", "", 0, ""},
      {u"a ,b", "a", u' ', ",b"},         {u"a\nb", "a", u'\n', "b"},
      {u"a::b", "a", u':', ":b"},         {u"x}; y", "x", u'}', "; y"},
  };
  MRef<IStr> out(MakeStr());
  for (const Case& c : cases) {
    const char16_t* cursor = c.text;
    EXPECT_EQ(m_tools->CodeReadToken(&cursor, out.get()), c.delim) << A(c.text);
    EXPECT_EQ(A(out.get()), c.token) << A(c.text);
    EXPECT_EQ(Rest(cursor), c.rest) << A(c.text);
  }
}

// The return type and the function's name take slot 0 of the two arrays, and the arguments follow,
// so types[i] belongs to names[i]. Stars go with the type, a default such as "= 0" is dropped, and
// the comma inside "Pair<int, int>" does not split the argument. When the parse fails both arrays
// are empty and the cursor is at the start, even if some arguments were read well.
TEST_F(CodeToolsTest, ParsesArguments) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::vector<std::string> types, names;
    const char* rest;
  } cases[] = {
      {u"void Name(int a, int b);", true, {"void", "int", "int"}, {"Name", "a", "b"}, ";"},
      {u"bool DbFindTag(const char16_t* tag, IStr** out)",
       true,
       {"bool", "const char16_t*", "IStr**"},
       {"DbFindTag", "tag", "out"},
       ""},
      {u"int Count() const", true, {"int"}, {"Count"}, "const"},
      {u"void Set(int a = 0, Pair<int, int> p)",
       true,
       {"void", "int", "Pair<int, int>"},
       {"Set", "a", "p"},
       ""},
      {u"void Name(int a", false, {}, {}, "void Name(int a"},
      {u"Name(int a)", false, {}, {}, "Name(int a)"},
      {u"void Name(int a,)", false, {}, {}, "void Name(int a,)"},
      {u"void Name(, int a)", false, {}, {}, "void Name(, int a)"},
      {u"no parens", false, {}, {}, "no parens"},
  };
  for (const Case& c : cases) {
    MRef<IArray> types(MakeObjArray(8, true)), names(MakeObjArray(8, true));
    const char16_t* cursor = c.text;
    EXPECT_EQ(m_tools->CodeParseArgs(&cursor, types.get(), names.get()), c.ok) << A(c.text);
    EXPECT_EQ(Rest(cursor), c.rest) << A(c.text);
    std::vector<std::string> gotTypes, gotNames;
    // ArAt answers the address of the slot, which holds an IStr*, hence the extra level of
    // pointer.
    for (uint32_t i = 0; i < types->ArCount(); ++i)
      gotTypes.push_back(A(*static_cast<IStr**>(types->ArAt(i))));
    for (uint32_t i = 0; i < names->ArCount(); ++i)
      gotNames.push_back(A(*static_cast<IStr**>(names->ArAt(i))));
    EXPECT_EQ(gotTypes, c.types) << A(c.text);
    EXPECT_EQ(gotNames, c.names) << A(c.text);
  }
}

// The string is rewritten in place: the return type goes, the name gets the MSGS_ prefix, and the
// commas between arguments become semicolons. The last semicolon is written even without
// arguments, which gives "{;}" for DbRemove. A text that is no full declaration stays as it was.
TEST_F(CodeToolsTest, MakesArgumentRecords) {
  struct Case {
    const char16_t* decl;
    bool ok;
    const char* record;
  } cases[] = {
      {u"void Name(int a, int b)", true, "struct MSGS_Name{int a; int b;};"},
      {u"IDbObject* DbFindChild(unsigned type, unsigned mask)", true,
       "struct MSGS_DbFindChild{unsigned type; unsigned mask;};"},
      {u"void DbRemove()", true, "struct MSGS_DbRemove{;};"},
      {u"int x;", false, "int x;"},
      {u"void Name(int a", false, "void Name(int a"},
  };
  for (const Case& c : cases) {
    MRef<IStr> s(MakeStr(c.decl));
    EXPECT_EQ(m_tools->CodeMakeMsgs(s.get()), c.ok) << A(c.decl);
    EXPECT_EQ(A(s.get()), c.record);
  }
  EXPECT_FALSE(m_tools->CodeMakeMsgs(nullptr));
}

// The library is told by a name found anywhere in the text. tarnc wins over tarnw even when it
// comes later, as the last case shows, and a text with neither name, an empty one or null counts
// as the engine.
TEST_F(CodeToolsTest, TellsTheLibrary) {
  struct Case {
    const char16_t* text;
    int32_t lib;
  } cases[] = {
      {u"/src/tarnc/Str.h", CODE_LIB_CORE}, {u"tarnw/Win.h", CODE_LIB_WINDOWS},
      {u"tarne/Cmd.h", CODE_LIB_ENGINE},    {u"", CODE_LIB_ENGINE},
      {u"tarnw and tarnc", CODE_LIB_CORE},
  };
  for (const Case& c : cases) {
    MRef<IStr> s(MakeStr(c.text));
    EXPECT_EQ(m_tools->CodeLibOf(s.get()), c.lib) << A(c.text);
  }
  EXPECT_EQ(m_tools->CodeLibOf(nullptr), CODE_LIB_ENGINE);
}

// The description is what follows the dash on the name line; without a dash it is empty, yet the
// block is still good. The body starts only after the separator, so the second case drops its
// extra line. The "singleton handle" line fills handle and is left out of the body, whose lines
// end in CRLF.
TEST_F(CodeToolsTest, ParsesDocumentationBlocks) {
  struct Case {
    const char16_t* text;
    bool ok;
    const char* description;
    const char* body;
    const char* handle;
  } cases[] = {
      {u"//=====\n// CStr - the string object\n//-----\n// Holds UTF-16 text.\n"
       u"// singleton handle hStr\n// Second line.\n//=====\n",
       true, "the string object", "Holds UTF-16 text.\r\nSecond line.\r\n", "hStr"},
      {u"//=====\n// CList - a list\n// not in the body\n//=====\n", true, "a list", "", ""},
      {u"//=====\n// NoDash\n//=====\n", true, "", "", ""},
      {u"class X;\n", false, "", "", ""},
      {u"//=====\nclass X;\n", false, "", "", ""},
      {u"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // The old texts show that all three strings are cleared, also when the parse fails.
    MRef<IStr> text(MakeStr(c.text)), desc(MakeStr(u"old")), body(MakeStr(u"old")), handle(MakeStr(u"old"));
    EXPECT_EQ(m_tools->CodeParseDoc(text.get(), desc.get(), body.get(), handle.get()), c.ok) << A(c.text);
    EXPECT_EQ(A(desc.get()), c.description) << A(c.text);
    EXPECT_EQ(A(body.get()), c.body) << A(c.text);
    EXPECT_EQ(A(handle.get()), c.handle) << A(c.text);
  }
}

// The whole name must match, ignoring case: "CStrL" does not find CStrList, and "CSTR" passes over
// CStrList to reach cstr. CBroken is cut off by a code line, so the border further down, which
// opens the next block, does not close it; that next block must still be found. The cursor is left
// on the opening border of a hit and does not move on a miss.
TEST_F(CodeToolsTest, FindsDocumentationBlocksByName) {
  const std::u16string text =
      u"//=====\n"
      u"// CStrList - lists\n"
      u"//=====\n"
      u"class CStrList;\n"
      u"//=====\n"
      u"// CBroken - no closing border\n"
      u"int x;\n"
      u"//=====\n"
      u"// cstr - strings\n"
      u"//-----\n"
      u"// body\n"
      u"//=====\n";
  struct Case {
    const char16_t* name;
    bool found;
    size_t at;  // where the cursor is left
  } cases[] = {
      {u"CStrList", true, 0}, {u"CSTR", true, text.find(u"//=====\n// cstr")},
      {u"CStrL", false, 0},   {u"CBroken", false, 0},
      {u"Missing", false, 0}, {u"", false, 0},
  };
  for (const Case& c : cases) {
    const char16_t* cursor = text.c_str();
    EXPECT_EQ(m_tools->CodeFindDoc(&cursor, c.name), c.found) << A(c.name);
    EXPECT_EQ(static_cast<size_t>(cursor - text.c_str()), c.at) << A(c.name);
  }
}

// Receives the wrappers of a class scan.
class Collector : public IMObject {
 public:
  struct Wrapper {
    std::string decl, first, note, comment;
    int32_t line;
  };
  // In the order of arrival, which is the order in the class.
  std::vector<Wrapper> got;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_CodeOnClass) return nullptr;
    const auto* r = MPARMPTR(const MSGS_CodeOnClass*);
    // Copies the texts instead of keeping the pointers, since the scan goes on using its strings:
    // decl is empty again when the scan is over.
    got.push_back({A(r->decl), A(r->first), A(r->note), A(r->comment), r->line});
    return nullptr;
  }
};

TEST_F(CodeToolsTest, FindsAndScansAClass) {
  Put("a.h", "// Halvern Computing\nclass CFoo;\nclass CBar: public IMObject {\n};\n");
  const std::string foo =
      "// Halvern Computing\n"
      "//==========\n"
      "// IFoo - the foo interface\n"
      "//==========\n"
      "class DLLEXPORT IFoo : public IMObject {\n"
      " public:\n"
      "  //==========\n"
      "  // FooNext - the next foo\n"
      "  //----------\n"
      "  // Answers null at the end.\n"
      "  // More text.\n"
      "  //==========\n"
      "  inline IFoo* FooNext()\n"
      "    { return (IFoo*)Msg(MSG_FooNext, 0); }\n"
      "  // Sets the id.\n"
      "  inline void FooSetId(unsigned id,\n"
      "\t\t\t\t\t\t\t int\tflags)\n"
      "    { Msg(MSG_FooSetId, id); }\n"
      "};\n"
      "inline void Outside(int a)\n";
  Put("b.h", foo);
  MRef<IFileGroup> g(MakeFileGroup());
  g->FGAddSpec((Path() + u"/*.h").c_str());
  ASSERT_EQ(g->FGLoad(), 2u);

  struct Case {
    const char16_t* name;
    int32_t file;  // index in the group, -1 for none
    const char* declaration;
  } cases[] = {
      {u"IFoo", 1, "class DLLEXPORT IFoo"},
      {u"cbar", 0, "class CBar:"},
      {u"CFoo", -1, nullptr},
      {u"", -1, nullptr},
  };
  for (const Case& c : cases) {
    // A pointer that is neither null nor a record shows that a miss sets the file to null. The
    // empty name is not held to this. CFoo is a miss because a.h only declares it forward, without
    // a body.
    FGFILE* f = reinterpret_cast<FGFILE*>(1);
    const int32_t at = m_tools->CodeFindClass(g.get(), c.name, &f);
    if (c.file < 0) {
      EXPECT_EQ(at, -1) << A(c.name);
      if (*c.name) {
        EXPECT_EQ(f, nullptr) << A(c.name);
      }
      continue;
    }
    EXPECT_EQ(f, g->FGGetFile(c.file)) << A(c.name);
    // The position is that of the word "class" in the file's held text, not that of the name.
    EXPECT_EQ(A(f->text).substr(at, strlen(c.declaration)), c.declaration) << A(c.name);
  }

  FGFILE* f = nullptr;
  const int32_t at = m_tools->CodeFindClass(g.get(), u"IFoo", &f);
  ASSERT_NE(f, nullptr);
  Collector requester;
  MRef<IStr> comment(MakeStr()), first(MakeStr()), note(MakeStr()), decl(MakeStr());
  // line goes in as the line of the class and comes out as the line where the scan stopped. Lines
  // count from 0 here: the class is on the fifth line of b.h, so 4.
  MSGS_CodeScanClass rec{&requester,
                         f->text,
                         comment.get(),
                         first.get(),
                         note.get(),
                         decl.get(),
                         static_cast<int32_t>(f->text->StrLineOfPos(static_cast<uint32_t>(at)))};
  EXPECT_EQ(rec.line, 4);
  EXPECT_TRUE(m_tools->CodeScanClass(&rec));
  // Two, not three: Outside stands after the closing "};" and is not sent.
  ASSERT_EQ(requester.got.size(), 2u);
  EXPECT_EQ(requester.got[0].decl, "IFoo* FooNext()");
  // A bordered block is split up: its name line goes to first, the first line below the separator
  // to note, and the others to comment. The plain comment above FooSetId has no such parts and
  // goes to comment whole.
  EXPECT_EQ(requester.got[0].first, "FooNext - the next foo");
  EXPECT_EQ(requester.got[0].note, "Answers null at the end.");
  EXPECT_EQ(requester.got[0].comment, "More text.\r\n");
  EXPECT_EQ(requester.got[0].line, 12);
  // The declaration spans two lines in the header; the line break and the tabs shrink to single
  // blanks, and "inline" is dropped. The line reported is the one where the declaration begins.
  EXPECT_EQ(requester.got[1].decl, "void FooSetId(unsigned id, int flags)");
  EXPECT_EQ(requester.got[1].first, "");
  EXPECT_EQ(requester.got[1].note, "");
  EXPECT_EQ(requester.got[1].comment, "Sets the id.\r\n");
  EXPECT_EQ(requester.got[1].line, 15);
  EXPECT_EQ(A(decl.get()), "");  // cleared after each wrapper
  EXPECT_EQ(rec.line, 18);       // the line of the closing "};"

  // The wrapper's record follows from its declaration.
  MRef<IStr> record(MakeStr(requester.got[1].decl.c_str()));
  EXPECT_TRUE(m_tools->CodeMakeMsgs(record.get()));
  EXPECT_EQ(A(record.get()), "struct MSGS_FooSetId{unsigned id; int flags;};");

  // A class without wrappers, and a scan without a header.
  Collector none;
  MSGS_CodeScanClass bar{&none, g->FGGetFile(0)->text, nullptr, nullptr, nullptr, nullptr, 2};
  EXPECT_FALSE(m_tools->CodeScanClass(&bar));
  EXPECT_TRUE(none.got.empty());
  MSGS_CodeScanClass empty{&none, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_FALSE(m_tools->CodeScanClass(&empty));
}

// A declaration that never closes inside its class sends nothing.
TEST_F(CodeToolsTest, AnUnclosedDeclarationIsNotAWrapper) {
  // The "int b)" after "};" would complete the declaration if the scan read on past the end of the
  // class.
  MRef<IStr> header(MakeStr(u"class X {\n  inline void F(int a,\n};\nint b)\n"));
  Collector requester;
  MSGS_CodeScanClass rec{&requester, header.get(), nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_FALSE(m_tools->CodeScanClass(&rec));
  EXPECT_TRUE(requester.got.empty());
}

}  // namespace

}  // namespace code_tools_test
