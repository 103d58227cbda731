// The start-up script: its keywords and their failures, the command-line
// document, the document set read at start and written at exit, and what
// the file-mask lines hand to the managers.
#include "DocFixtureImpl.h"
#include "tarnc/RscMgr.h"
#include "tarnc/XPMgr.h"
#include "tarnw/MenuMgr.h"

namespace ini_mgr_test {

using namespace doctest;
namespace {

// Answers MSG_SysGetArgv with the test's arguments and passes the rest on.
class ArgvSystem : public IMObject {
 public:
  // Gets each message except the argument request, so it must be set before this object goes into
  // the system slot.
  IMObject* real = nullptr;
  std::vector<std::u16string> args;
  // Does nothing, because the object is a member of the fixture and must not be freed through a
  // pointer to it.
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SysGetArgv) {
      // Rebuilt on each request, as tests change args between runs. The pointers handed out last
      // until the next request or the next change of args.
      ptrs.clear();
      for (std::u16string& a : args) ptrs.push_back(a.data());
      // The list ends in a null like a C argv, and the count below leaves that null out. A caller
      // that wants no count may pass null for it.
      ptrs.push_back(nullptr);
      if (auto* n = MPARMPTR(int32_t*)) *n = static_cast<int32_t>(args.size());
      return ptrs.data();
    }
    return real->Msg(idMsg, mp);
  }

 private:
  std::vector<char16_t*> ptrs;
};

// Runs scripts from the test folder under a chosen command line. The system slot is swapped only
// around a run, so the rest of the shell meets the real system object.
class IniTest : public DocTest {
 protected:
  ArgvSystem argv;
  void SetUp() override {
    DocTest::SetUp();
    argv.real = pgp[hSystemM];
    // A program name and an option, so by default no document comes from the command line.
    argv.args = {u"velmora", u"--platform=headless"};
  }
  void TearDown() override {
    // Puts the real object back before the base takes the shell down. A slot that holds something
    // else is left alone.
    if (pgp[hSystemM] == &argv) pgp[hSystemM] = argv.real;
    DocTest::TearDown();
  }
  bool Run(const std::string& script, bool withArgv = true) {
    Write("velmora.ini", script);
    if (withArgv) pgp[hSystemM] = &argv;
    const bool ok = ProcessIniFile(Path("velmora.ini").c_str());
    pgp[hSystemM] = argv.real;
    return ok;
  }
  // Reduces the requests to bare file names in order of arrival, so the tables need not know the
  // test folder.
  std::vector<std::string> Opened(const TestOwner& o) {
    std::vector<std::string> names;
    for (const auto& r : o.got) names.push_back(fs::path(Narrow(r.path)).filename().string());
    return names;
  }
};

TEST_F(IniTest, ScriptLinesAndTheirFailures) {
  struct Case {
    const char* what;
    std::string script;  // "@" stands for the test folder
    bool ok;
    std::vector<std::string> opened;
  };
  // A document line needs all five integers; with four it fails and opens nothing. Lines take
  // effect as they are read, so the script without END fails but has already opened a.tdoc.
  // DFLTDOC is passed over when a document was opened before it. The length limit covers the whole
  // line: 3 + 4092 = 4095 units pass, 3 + 4093 = 4096 do not.
  const Case cases[] = {
      {"END alone", "END\n", true, {}},
      {"keywords ignore case", "end\n", true, {}},
      {"no END", "LOADDOC \"@/a.tdoc\" 1 2 3 4 0\n", false, {"a.tdoc"}},
      {"lines after END are not read", "END\nBOGUS\n", true, {}},
      {"unknown keyword", "BOGUS\nEND\n", false, {}},
      {"comments and empty lines", "// END\n\n\r\n// LOADDOC x\nEND\n", true, {}},
      {"LOADDOC then DFLTDOC",
       "LOADDOC \"@/a.tdoc\" 1 2 3 4 0\nDFLTDOC \"@/b.tdoc\" 1 2 3 4 0\nEND\n",
       true,
       {"a.tdoc"}},
      {"DFLTDOC alone", "DFLTDOC \"@/b.tdoc\" 1 2 3 4 0\nEND\n", true, {"b.tdoc"}},
      {"missing integer", "LOADDOC \"@/a.tdoc\" 1 2 3 4\nEND\n", false, {}},
      {"missing path", "LOADDOC\nEND\n", false, {}},
      {"a document that does not open is no failure", "LOADDOC \"@/c.none\" 1 2 3 4 0\nEND\n", true, {}},
      {"line of 4095 units", "// " + std::string(4092, 'x') + "\nEND\n", true, {}},
      {"line of 4096 units", "// " + std::string(4093, 'x') + "\nEND\n", false, {}},
      {"CRLF line ends", "LOADDOC \"@/a.tdoc\" 1 2 3 4 0\r\nEND\r\n", true, {"a.tdoc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh shell, since a document left open by the case before could keep
    // DFLTDOC from opening its own.
    TearDown();
    SetUp();
    // owner belongs to the fixture object and outlives TearDown and SetUp, so it would still hold
    // the requests of the case before.
    owner.got.clear();
    AddType(&owner, u".tdoc");
    std::string script = c.script;
    for (size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, dir.string());
    EXPECT_EQ(Run(script), c.ok);
    EXPECT_EQ(Opened(owner), c.opened);
    if (!owner.got.empty()) {
      EXPECT_TRUE(owner.got[0].placed);
      EXPECT_EQ(owner.got[0].place.x, 1);
      EXPECT_EQ(owner.got[0].place.height, 4);
    }
  }
  EXPECT_FALSE(ProcessIniFile(Path("missing.ini").c_str()));
}

TEST_F(IniTest, CommandLineDocumentReplacesTheScriptsDocumentsAndTheSet) {
  AddType(&owner, u".tdoc");
  // The set exists and names a document of a registered type, so s.tdoc can be absent from the
  // result only because the command line names a document.
  Write("set.ini", "LOADDOC \"" + dir.string() + "/s.tdoc\"\n");
  argv.args = {u"velmora", Path("cmd.tdoc"), u"--platform=headless"};
  ASSERT_TRUE(Run("LOADDOC \"@a.tdoc\" 1 2 3 4 0\nLOADDOCSET \"" + dir.string() + "/set.ini\"\nDFLTDOC \"" +
                  dir.string() + "/b.tdoc\" 1 2 3 4 0\nEND\n"));
  EXPECT_EQ(Opened(owner), std::vector<std::string>{"cmd.tdoc"});
  const TestOwner::Request& r = owner.got[0];
  EXPECT_TRUE(r.placed);
  // None of the script's numbers are used: the command-line document gets 100, 100 and 1060 by
  // 844.
  EXPECT_EQ(r.place.x, 100);
  EXPECT_EQ(r.place.y, 100);
  EXPECT_EQ(r.place.width, 1060);
  EXPECT_EQ(r.place.height, 844);
  char16_t want[SVC_MAX_PATH];
  ASSERT_TRUE(docs::Expand(u"%UserAppData/docset.ini", want));
  // The path of the set is the one in the user's folder, so a save at exit does not write over the
  // set.ini that was passed over.
  EXPECT_EQ(CIniMgr::DocSetPath(), want);

  struct Args {
    std::vector<std::u16string> args;
    std::u16string doc;
  };
  // The last argument without a leading dash wins: of a, b and -c it is b. The program's own name
  // is not taken, so the first two rows give an empty string.
  const Args table[] = {
      {{u"velmora"}, u""},
      {{u"velmora", u"-x"}, u""},
      {{u"velmora", u"a", u"b", u"-c"}, u"b"},
      {{u"velmora", u"a"}, u"a"},
  };
  for (const Args& a : table) {
    argv.args = a.args;
    // No script runs here, so the swap is made by hand around the call.
    pgp[hSystemM] = &argv;
    EXPECT_EQ(docs::CommandLineDoc(), a.doc);
    pgp[hSystemM] = argv.real;
  }
}

// The set read at start reopens its documents with their views; the set
// written at exit lists the documents then open and keeps the lines it
// does not know.
TEST_F(IniTest, DocumentSetIsReadAtStartAndWrittenAtExit) {
  struct Case {
    const char* what;
    bool shift;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"the set replaces DFLTDOC", false, {"one.tdoc", "two.tdoc"}},
      {"Shift skips the set", true, {"dflt.tdoc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    owner.got.clear();
    AddType(&owner, u".tdoc");
    const std::string d = dir.string();
    Write("docset.ini", "LOADDOC \"" + d + "/one.tdoc\"\nVIEW 1 0 0 10 10\nVIEW 2 0 0 10 10\nLOADDOC \"" + d +
                            "/two.tdoc\"\nFUTURE keep me\n");
    if (c.shift) plat->InjectKey(wplat::kVkShift, true);
    ASSERT_TRUE(
        Run("LOADDOCSET \"" + d + "/docset.ini\"\nDFLTDOC \"" + d + "/dflt.tdoc\" 5 5 50 50 0\nEND\n"));
    if (c.shift) plat->InjectKey(wplat::kVkShift, false);
    EXPECT_EQ(Opened(owner), c.opened);
    if (!c.shift) {
      EXPECT_FALSE(owner.got[0].placed);  // the views bring their own places
      EXPECT_EQ(static_cast<TestDoc*>(Send(MSG_DMgrFindDoc, Path("one.tdoc").c_str()))->views, 2);
    }
    // The path is kept even when Shift skipped the reading, so the save below goes to the same
    // file in both cases.
    EXPECT_EQ(CIniMgr::DocSetPath(), Path("docset.ini"));
    pgp[hIniMgr]->Msg(MSG_IniSaveDocSet, 0);
    std::string want;
    for (const std::string& n : c.opened) {
      want += "LOADDOC \"" + d + "/" + n + "\"\n";
      // Both lines say VIEW 1 though the set had 1 and 2: view lines are written afresh for the
      // open document's two views and not copied from the old file.
      if (n == "one.tdoc") want += "VIEW 1 0 0 10 10\nVIEW 1 0 0 10 10\n";
    }
    // With Shift the old LOADDOC and VIEW lines give way to the one open document, but the unknown
    // line survives although the set's documents were never opened.
    EXPECT_EQ(Read(dir / "docset.ini"), want + "FUTURE keep me\n");
  }
}

// b.none has no owner and opens nothing, which leaves VIEW 1 without a document. Reading ends
// there, so c.tdoc is never asked for, yet the answer is 1.
TEST_F(IniTest, DocumentSetStopsAtTheViewsOfADocumentThatDoesNotOpen) {
  AddType(&owner, u".tdoc");
  const std::string d = dir.string();
  MRef<IStr> set(MakeStr(Wide("LOADDOC \"" + d + "/a.tdoc\"\nLOADDOC \"" + d +
                              "/b.none\"\nVIEW 1\nLOADDOC \"" + d + "/c.tdoc\"\n")
                             .c_str()));
  EXPECT_EQ(AsInt(Send(MSG_DMgrLoadDocSet, set.get())), 1);
  EXPECT_EQ(Opened(owner), std::vector<std::string>{"a.tdoc"});
  // A path longer than a path buffer is refused: the set fails.
  MRef<IStr> bad(MakeStr((u"LOADDOC \"/" + std::u16string(300, u'p') + u".tdoc\"\n").c_str()));
  // The path has 1 + 300 + 5 = 306 units. Unlike a document that merely does not open, it turns
  // the answer into 0.
  EXPECT_EQ(AsInt(Send(MSG_DMgrLoadDocSet, bad.get())), 0);
}

TEST_F(IniTest, DocumentSetLeavesOutTheUIDocumentAndNamesThatWouldBreakItsLines) {
  AddType(&owner, u".tdoc");
  Open(Path("plain.tdoc"));
  // A set puts its paths in quotes, so the quote in this name would end the path early when the
  // line is read back.
  Open(Path("quote\".tdoc"));
  pgp[hDfltDoc] = static_cast<IMObject*>(Send(MSG_DMgrLoadDoc, Path("ui.tdoc").c_str()));
  MRef<IStr> text(MakeStr());
  Send(MSG_DMgrSaveDocSet, text.get());
  EXPECT_EQ(Narrow(text->StrPtr()), "LOADDOC \"" + dir.string() + "/plain.tdoc\"\n");
  // Saving the set also empties the slot of the UI document, so code that runs after it must not
  // count on that document.
  EXPECT_EQ(pgp[hDfltDoc], nullptr);
  // Without a path nothing is written.
  CIniMgr::DocSetPath().clear();
  ASSERT_TRUE(Run("END\n"));
  pgp[hIniMgr]->Msg(MSG_IniSaveDocSet, 0);
}

TEST_F(IniTest, FileMaskLinesHandEachFileToItsManager) {
  Recorder rsc, menus, xp;
  std::vector<std::u16string> rscFiles, menuFiles, xpFiles;
  rsc.answer = [&rscFiles](MSGID id, MPPTR mp) -> void* {
    // The resource message carries the path itself, while the menu and plug-in messages below
    // carry a struct that holds it.
    if (id == MSG_RscLoadFile) rscFiles.emplace_back(reinterpret_cast<const char16_t*>(mp));
    return nullptr;
  };
  menus.answer = [&menuFiles](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_MenuLoad) menuFiles.emplace_back(reinterpret_cast<const MSGS_SysOnFile*>(mp)->path);
    return nullptr;
  };
  xp.answer = [&xpFiles](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_XPLoad) xpFiles.emplace_back(reinterpret_cast<const MSGS_XPLoad*>(mp)->path);
    return nullptr;
  };
  Put(hRscMgr, &rsc);
  Put(hMenuMgr, &menus);
  Put(hXPMgr, &xp);
  fs::create_directories(dir / "rsc" / "sub");
  // d.rsc lies one folder deeper and must not turn up: a mask covers its own folder only.
  for (const char* f : {"rsc/a.rsc", "rsc/b.rsc", "rsc/c.mnu", "rsc/sub/d.rsc", "rsc/e.xp"}) Write(f, "x");
  const std::string d = dir.string();
  ASSERT_TRUE(Run("LOADRSC \"" + d + "/rsc/*.rsc\"\nLOADMENU \"" + d + "/rsc/*.mnu\"\nLOADXP \"veldb.xp\"\n" +
                  "LOADXP \"" + d + "/rsc/*.xp\"\nLOADXP \"*.xp\"\nEND\n"));
  // The order in which a folder is listed is not fixed, so the two names are sorted before they
  // are compared.
  std::sort(rscFiles.begin(), rscFiles.end());
  EXPECT_EQ(rscFiles, (std::vector<std::u16string>{Path("rsc/a.rsc"), Path("rsc/b.rsc")}));
  // Once for the whole mask and not once per file, as two files were loaded.
  EXPECT_EQ(rsc.Count(MSG_RscInitAlertVars), 1);
  EXPECT_EQ(menuFiles, std::vector<std::u16string>{Path("rsc/c.mnu")});
  // A bare name is the plug-in manager's to find in its folder; a mask
  // without a folder names nothing.
  EXPECT_EQ(xpFiles, (std::vector<std::u16string>{u"veldb.xp", Path("rsc/e.xp")}));
}

// A plug-in named by a folder of the script is loaded only when that folder
// is the installation's plug-in folder: a copy elsewhere is refused.
TEST_F(IniTest, PluginsOutsideThePluginFolderAreRefused) {
  const fs::path plugin = fs::path(VELMORA_PLUGIN_DIR) / "CipherBox.xp";
  ASSERT_TRUE(fs::exists(plugin)) << plugin << " is built with the program";
  fs::create_directories(dir / "plugins");
  // A copy of a plug-in built with the program, so that the file itself gives no ground for
  // refusal and only its folder is left.
  fs::copy_file(plugin, dir / "plugins" / "CipherBox.xp");
  fs::permissions(dir / "plugins", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // A refused plug-in does not make the script fail; the empty slot below is what shows the
  // refusal.
  ASSERT_TRUE(Run("LOADXP \"" + dir.string() + "/plugins/*.xp\"\nEND\n"));
  EXPECT_EQ(pgp[hCipherBox], nullptr);
}

TEST_F(IniTest, UserInterfaceDocumentLoadsOnceItsTypeIsRegistered) {
  Recorder xp;
  Put(hXPMgr, &xp);
  // The session's UIDOC names a ".vmdwg"; the plug-in registers the type
  // while it loads.
  xp.answer = [this](MSGID id, MPPTR) -> void* {
    if (id == MSG_XPLoad) AddType(&owner, u".vmdwg");
    return nullptr;
  };
  ASSERT_TRUE(Run("END\n"));
  // The extension has no owner yet, so the slot stays empty, and the script succeeds all the same.
  EXPECT_EQ(pgp[hDfltDoc], nullptr);
  ASSERT_TRUE(Run("LOADXP \"veldb.xp\"\nEND\n"));
  auto* ui = static_cast<TestDoc*>(pgp[hDfltDoc]);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->Count(MSG_DocFileSetUIDoc), 1);
  // One request over both runs: the first run never got as far as an owner.
  EXPECT_EQ(owner.got.size(), 1u);
  EXPECT_EQ(owner.got[0].id, MSG_DMgrLoadDoc);
  // The UI document is loaded and not counted, so it is not what keeps the program open when the
  // last counted document closes.
  EXPECT_EQ(Dm()->OpenCount(), 0);
}

}  // namespace

}  // namespace ini_mgr_test
