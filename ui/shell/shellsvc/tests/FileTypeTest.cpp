// File associations, judged by update-mime-database and xdg-mime in the
// tests' own data and configuration folders.
#include "shell/shellsvc/tests/ShellSvcFixtureImpl.h"

namespace file_type_test {

using namespace svctest;
namespace {

// The expected names show how a type name is reduced: letters go to lower case, a dot stays, and a
// run of other characters becomes one hyphen, with none at either end. "--Odd//Name--" gives
// "odd-name", while "///" leaves nothing and is refused. The extension may come with or without
// its dot.
TEST(FileTypeNames, ExtensionAndTypeNameAreChecked) {
  struct Case {
    const char* ext;
    const char* type;
    bool ok;
    const char* mime;
    const char* entry;
  } cases[] = {
      {".vmdwg", "Velmora.Drawing", true, "application/x-velmora.drawing", "velmora-velmora.drawing.desktop"},
      {"vmtpl", "Velmora Template", true, "application/x-velmora-template",
       "velmora-velmora-template.desktop"},
      {".a+b", "--Odd//Name--", true, "application/x-odd-name", "velmora-odd-name.desktop"},
      {"", "T", false, "", ""},
      {".", "T", false, "", ""},
      {".a/b", "T", false, "", ""},
      {".a*", "T", false, "", ""},
      {".ok", "", false, "", ""},
      {".ok", "///", false, "", ""},
  };
  for (const Case& c : cases) {
    shellsvc::FileTypeNames n;
    vplat::Status st = shellsvc::FileTypeNamesOf(c.ext, c.type, &n);
    EXPECT_EQ(st.Ok(), c.ok) << c.ext << " " << c.type << ": " << st.Text();
    // The names are compared only when success was both expected and reported; a wrong verdict has
    // already failed above.
    if (!c.ok || !st) continue;
    EXPECT_EQ(n.mimeType, c.mime);
    EXPECT_EQ(n.entryId, c.entry);
  }
}

class FileTypeTest : public ShellSvcTest {
 protected:
  // Strips the line end from the tool's output, so that a result compares with a bare name and no
  // result compares with "".
  std::string Query(const std::string& args) {
    std::string cmd = "xdg-mime query " + args + " 2>/dev/null";
    std::string out = Output(cmd);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
};

TEST_F(FileTypeTest, RegisteredTypeIsKnownAndOpensWithTheProgram) {
  // Without the desktop tools the test ends here and counts as passed.
  if (!HaveTool("xdg-mime") || !HaveTool("update-mime-database") || !HaveTool("desktop-file-validate"))
    return;
  const fs::path config = Root() / "config/mimeapps.list";
  // A choice of the user's own, which must survive both steps.
  WriteText(config, "[Default Applications]\ntext/plain=my-editor.desktop\n# keep me\n");

  MSGS_WMgrFileType r{u".vmft", u"Velmora.FileTypeTest", u"/opt/velmora dir/bin/velmora"};
  Send(MSG_WMgrRegisterFileType, MpPtr(&r));
  const fs::path launcher = StartMenu() / "velmora-velmora.filetypetest.desktop";
  ASSERT_TRUE(fs::exists(launcher));
  // The validator prints nothing for a valid entry, so any output is a failure and appears in the
  // message.
  EXPECT_EQ(Output("desktop-file-validate " + Quote(launcher) + " 2>&1"), "");
  std::string entry = ReadText(launcher);
  // The space in the program's path calls for the quotes, and %f must stay outside them to be
  // replaced by the file. The second Exec line passes /P before the file.
  EXPECT_NE(entry.find("Exec=\"/opt/velmora dir/bin/velmora\" %f"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Exec=\"/opt/velmora dir/bin/velmora\" /P %f"), std::string::npos) << entry;
  // The database that update-mime-database built maps the extension to the type.
  const fs::path globs = Root() / "data/mime/globs2";
  // Lines of globs2 begin with a weight, so the search starts at the colon after it.
  EXPECT_NE(ReadText(globs).find(":application/x-velmora.filetypetest:*.vmft"), std::string::npos);
  EXPECT_EQ(Query("default application/x-velmora.filetypetest"), "velmora-velmora.filetypetest.desktop");

  // The same request undoes the registration: launcher, package, default handler and database
  // entry must all be gone, while the user's own line and comment remain.
  Send(MSG_WMgrUnregisterFileType, MpPtr(&r));
  EXPECT_FALSE(fs::exists(launcher));
  EXPECT_FALSE(fs::exists(Root() / "data/mime/packages/velmora-velmora.filetypetest.xml"));
  EXPECT_EQ(Query("default application/x-velmora.filetypetest"), "");
  EXPECT_EQ(ReadText(globs).find("application/x-velmora.filetypetest"), std::string::npos);
  std::string defaults = ReadText(config);
  EXPECT_NE(defaults.find("text/plain=my-editor.desktop"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("# keep me"), std::string::npos) << defaults;
  EXPECT_EQ(defaults.find("velmora-velmora.filetypetest"), std::string::npos) << defaults;
}

// The four requests are a line break in the program path, an empty path, a slash in the extension
// and a null path.
TEST_F(FileTypeTest, BadProgramPathWritesNothing) {
  MSGS_WMgrFileType cases[] = {
      {u".vmbad", u"Velmora.Bad", u"/bin/prog\nExec=/bin/rm"},
      {u".vmbad", u"Velmora.Bad", u""},
      {u".vm/bad", u"Velmora.Bad", u"/bin/prog"},
      {u".vmbad", u"Velmora.Bad", nullptr},
  };
  for (MSGS_WMgrFileType& r : cases) Send(MSG_WMgrRegisterFileType, MpPtr(&r));
  // The handler returns no verdict, so the files are the evidence. All four cases share one type
  // name, so these two paths cover them all.
  EXPECT_FALSE(fs::exists(StartMenu() / "velmora-velmora.bad.desktop"));
  EXPECT_FALSE(fs::exists(Root() / "data/mime/packages/velmora-velmora.bad.xml"));
}

}  // namespace

}  // namespace file_type_test
