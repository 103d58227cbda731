// Launchers on the desktop and in the applications menu, judged by
// desktop-file-validate.
#include "shell/shellsvc/tests/ShellSvcFixtureImpl.h"

namespace launcher_test {

using namespace svctest;
namespace {

// Checks how shortcuts become .desktop launchers. Two table tests cover the pure text helpers,
// which quote Exec arguments and choose the launcher's path. The fixture tests send shortcut
// messages to the window manager, then read the files back from the test's own folders and compare
// single lines. Where a launcher is written, Validate also runs the external validator on it.
// Refused requests are judged by what must be absent on disk.
TEST(LauncherText, ExecArgumentsAreQuotedWhereTheyMustBe) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/usr/bin/prog", "/usr/bin/prog"},
      {"/opt/my prog/run", "\"/opt/my prog/run\""},
      {"a\"b", "\"a\\\"b\""},
      {"$HOME", "\"\\$HOME\""},
      {"`id`", "\"\\`id\\`\""},
      {"a;b", "\"a;b\""},
      {"50%", "50%%"},
      {"", "\"\""},
      {"C:\\x", "\"C:\\\\x\""},
  };
  for (const Case& c : cases) EXPECT_EQ(shellsvc::ExecArg(c.in), c.out) << c.in;
}

// The link ending is replaced in upper or lower case, and a .desktop ending stays as it is.
// Another dot belongs to the name: "v1.2" becomes "v1.2.desktop", not "v1.desktop".
TEST(LauncherText, LinkPathsBecomeDesktopFiles) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/d/Velmora.LNK", "/d/Velmora.desktop"},
      {"/d/Velmora.lnk", "/d/Velmora.desktop"},
      {"/d/Velmora.desktop", "/d/Velmora.desktop"},
      {"/d/Velmora", "/d/Velmora.desktop"},
      {"/d/v1.2", "/d/v1.2.desktop"},
  };
  for (const Case& c : cases) EXPECT_EQ(shellsvc::LauncherPath(c.in), c.out) << c.in;
}

class LauncherTest : public ShellSvcTest {
 protected:
  // Both the exit status and the text must be free of errors. The 2>&1 is needed because the pipe
  // carries standard output alone. When the tool is absent, HaveTool has already failed the test,
  // so returning here hides nothing.
  void Validate(const fs::path& file) {
    if (!HaveTool("desktop-file-validate")) return;
    int status = 0;
    std::string out = Output("desktop-file-validate " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out << ReadText(file);
    EXPECT_EQ(out.find("error"), std::string::npos) << out << ReadText(file);
  }
};

TEST_F(LauncherTest, ShortcutsPassTheValidator) {
  const fs::path dir = Root() / "links";
  fs::create_directories(dir);
  // The space forces quotes around the program's path and the dollar sign forces an escape, so one
  // name exercises both rules.
  const fs::path program = dir / "my prog $1";
  WriteText(program, "#!/bin/sh\n");
  // The program gets the owner's execute right and is expected as an Application; plan.vmdwg
  // exists without it and is expected as a Link.
  fs::permissions(program, fs::perms::owner_all);
  WriteText(dir / "plan.vmdwg", "x");

  struct Case {
    const char16_t* link;
    const char16_t* description;
    std::u16string target;
    const char16_t* args;
    const char* type;   // the launcher's Type line
    const char* value;  // its Exec or URL line
  } cases[] = {
      {u"prog.LNK", u"My \"prog\"", shellsvc::Utf16(program.string()), u"-open \"a b\" 50%",
       "Type=Application", "Exec=\"/"},
      {u"plan", u"A plan", shellsvc::Utf16((dir / "plan.vmdwg").string()), nullptr, "Type=Link",
       "URL=file:///"},
      {u"web", u"Site", u"https://example.org/a?b=c", nullptr, "Type=Link", "URL=https://example.org/a?b=c"},
      {u"gone", u"", shellsvc::Utf16((dir / "gone doc.txt").string()), nullptr, "Type=Link",
       "gone%20doc.txt"},
  };
  for (const Case& c : cases) {
    std::u16string link = shellsvc::Utf16(dir.string()) + u"/" + c.link;
    MSGS_WMgrMakeShortcut r{link.c_str(), c.description, c.target.c_str(), c.args};
    ASSERT_TRUE(AsBool(Send(MSG_WMgrMakeShortcut, MpPtr(&r)))) << shellsvc::Utf8(c.link);
    // The test works out the launcher's path with the same helper, so "prog.LNK" and the bare
    // "plan" are looked up as prog.desktop and plan.desktop.
    fs::path file = shellsvc::LauncherPath(shellsvc::Utf8(link));
    std::string text = ReadText(file);
    EXPECT_NE(text.find(c.type), std::string::npos) << text;
    EXPECT_NE(text.find(c.value), std::string::npos) << text;
    Validate(file);
  }
  // The arguments stay separate words, quoted and with '%' doubled.
  std::string prog = ReadText(dir / "prog.desktop");
  // The dollar sign is escaped twice in the file: quoting the argument gives \$, and the entry's
  // string value doubles that backslash, so the line holds \\$1.
  EXPECT_NE(prog.find("Exec=\"" + (dir / "my prog \\\\$1").string() + "\" -open \"a b\" 50%%"),
            std::string::npos)
      << prog;
}

// Each row spoils one thing: a line break in the description, an empty target, a line break in the
// arguments that would add a second Exec line, and a null link. The rows with a link share its
// name, so one look for bad.desktop covers them.
TEST_F(LauncherTest, ShortcutWithLineBreakOrNoTargetFails) {
  const std::u16string link = shellsvc::Utf16((Root() / "links/bad").string());
  MSGS_WMgrMakeShortcut cases[] = {
      {link.c_str(), u"two\nlines", u"/bin/sh", nullptr},
      {link.c_str(), u"x", u"", nullptr},
      {link.c_str(), u"x", u"/bin/sh", u"a\nExec=rm"},
      {nullptr, u"x", u"/bin/sh", nullptr},
  };
  for (MSGS_WMgrMakeShortcut& r : cases) EXPECT_FALSE(AsBool(Send(MSG_WMgrMakeShortcut, MpPtr(&r))));
  EXPECT_FALSE(fs::exists(Root() / "links/bad.desktop"));
}

// The replies are null for making and removing alike, so the file's presence is the evidence. Both
// folders run through the same steps.
TEST_F(LauncherTest, DesktopAndMenuShortcutsAreMadeAndRemoved) {
  struct Case {
    MSGID make, remove;
    fs::path folder;
  } cases[] = {
      {MSG_WMgrDesktopShortcut, MSG_WMgrRemoveDesktopShortcut, Desktop()},
      {MSG_WMgrStartMenuShortcut, MSG_WMgrRemoveStartMenuShortcut, StartMenu()},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.folder.empty());
    MSGS_WMgrShortcut r{u"Velmora", u"%Home"};
    EXPECT_EQ(Send(c.make, MpPtr(&r)), nullptr);
    const fs::path file = c.folder / "Velmora.desktop";
    ASSERT_TRUE(fs::exists(file)) << file;
    // The target was expanded: the home folder, opened as a link.
    std::string text = ReadText(file);
    EXPECT_NE(text.find("URL=file://" + (Root() / "home").string()), std::string::npos) << text;
    EXPECT_NE(text.find("Name=Velmora"), std::string::npos) << text;
    Validate(file);
    EXPECT_EQ(Send(c.remove, MpPtr(&r)), nullptr);
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(LauncherTest, ShortcutNamesStayInTheirFolder) {
  const char16_t* names[] = {u"../escape", u"a/b", u"..", u".", u"", u"x\ny"};
  // The folder may not exist yet, and fs::is_empty throws on a missing path. The test folders are
  // shared by the whole process, so the emptiness check also needs earlier tests to have removed
  // their launchers.
  fs::create_directories(Desktop());
  for (const char16_t* name : names) {
    MSGS_WMgrShortcut r{name, u"/bin/sh"};
    Send(MSG_WMgrDesktopShortcut, MpPtr(&r));
  }
  EXPECT_FALSE(fs::exists(Desktop().parent_path() / "escape.desktop"));
  EXPECT_FALSE(fs::exists(Desktop() / "a"));
  EXPECT_TRUE(fs::is_empty(Desktop()));
  // Removal refuses the same names, so nothing outside goes either.
  const fs::path outside = Desktop().parent_path() / "keep.desktop";
  WriteText(outside, "x");
  // Taken as a path from the desktop folder, "../keep" would lead to the keep.desktop written just
  // above.
  MSGS_WMgrShortcut r{u"../keep", nullptr};
  Send(MSG_WMgrRemoveDesktopShortcut, MpPtr(&r));
  EXPECT_TRUE(fs::exists(outside));
}

}  // namespace

}  // namespace launcher_test
