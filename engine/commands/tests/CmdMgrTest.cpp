// The command manager: keyword tables, keys and the command line, the
// clipboard typed into the line, transparent and dialog keywords, undo and
// redo, URL commands and deferred automatic saves.
#include <algorithm>
#include <string>

#include "commands/tests/CmdTestImpl.h"

namespace cmd_mgr_test {

using namespace cmdtest;

namespace {

int g_started = 0;
IMObject* StartA() {
  ++g_started;
  return reinterpret_cast<IMObject*>(uintptr_t{1});
}
IMObject* StartB() {
  g_started += 10;
  return reinterpret_cast<IMObject*>(uintptr_t{1});
}

class CmdMgrTest : public MgrFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MgrFixture::SetUp());
    EXPECT_EQ(pgp[hCmdMgr], mgr);
    // The manager starts with an empty stack; the fixture's root goes back on.
    pgp[hRootCmd] = root;
    pgp[hCurCmd] = root;
    pgp[hCmdRcvr] = &prompt;
    pgp[hWinMgr] = &winmgr;
    pgp[hScriptMgr] = &scripts;
    g_started = 0;
  }
  void Type(const std::u16string& keys) {
    for (char16_t k : keys) mgr->Msg(MSG_CtlKey, k);
  }
  std::u16string Line() { return static_cast<const char16_t*>(mgr->Msg(MSG_CmdMgrGetLine, 0)); }
  Recorder prompt, winmgr, scripts;
};

TEST_F(CmdMgrTest, KeywordsIgnoreCaseAndTheLastRegistrationWins) {
  MSGS_CmdMgrAddCmd a{u"LINE", &StartA};
  mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&a));
  EXPECT_EQ(CmdMgrRunCmd(u"line"), reinterpret_cast<IMObject*>(uintptr_t{1}));
  EXPECT_EQ(g_started, 1);
  MSGS_CmdMgrAddCmd b{u"Line", &StartB};
  mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&b));
  CmdMgrRunCmd(u"LINE");
  EXPECT_EQ(g_started, 11);
  EXPECT_EQ(CmdMgrRunCmd(u"NOSUCH"), nullptr);
  // A macro of the same name stands in for the keyword.
  Recorder macros;
  macros.Answer(29188, 1);
  pgp[hMacroMgr] = &macros;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(u"LINE")), CMDRUN_MACRO);
  EXPECT_EQ(g_started, 11);
  pgp[hMacroMgr] = nullptr;
  // The transparent table is not consulted by a plain run, only by its own entry.
  MSGS_CmdMgrAddCmd t{u"ZIN", &StartA};
  mgr->Msg(MSG_CmdMgrAddTransCmd, MpPtr(&t));
  EXPECT_EQ(CmdMgrRunCmd(u"ZIN"), nullptr);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"zin"))), 1);
  EXPECT_EQ(g_started, 12);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"LINE"))), 0);
}

// What a key sequence hands the current command, and what stays on the line.
struct KeyCase {
  const char* name;
  std::u16string keys;
  bool spaceIsEnter;
  std::vector<std::u16string> lines;
  int breaks, aborts;
  std::u16string left;
};

TEST_F(CmdMgrTest, KeysBuildAndEnterTheLine) {
  const KeyCase cases[] = {
      {"enter", u"line\r", false, {u"line"}, 0, 0, u""},
      {"backspace", u"linx\bE\r", false, {u"linE"}, 0, 0, u""},
      {"empty enter", u"\r", false, {}, 1, 0, u""},
      {"escape", u"li\x1b", false, {}, 0, 1, u""},
      {"space typed", u"a b", false, {}, 0, 0, u"a b"},
      {"space enters", u"a b", true, {u"a"}, 0, 0, u"b"},
      {"ctrl+z on empty line", u"\x1a", false, {u"UNDO"}, 0, 0, u""},
      {"ctrl+z after text is no text", u"a\x1a", false, {}, 0, 0, u"a"},
      {"ctrl+n outside the map", u"\x0e", false, {}, 0, 0, u""},
      {"function key", u"b\xF107", false, {}, 0, 0, u"b"},
      {"ctrl+o", u"\x0f", false, {u"OPEN"}, 0, 0, u""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    auto* cmd = new TestCmd(CMDTYPE_NORMAL);
    cmd->takes = {MSG_CmdText, MSG_CmdBreak, MSG_CmdAbort};
    if (c.spaceIsEnter) cmd->takes.push_back(MSG_CmdSpaceIsEnter);
    Type(c.keys);
    EXPECT_EQ(cmd->lines, c.lines);
    EXPECT_EQ(Count(cmd, MSG_CmdBreak), c.breaks);
    EXPECT_EQ(Count(cmd, MSG_CmdAbort), c.aborts);
    EXPECT_EQ(Line(), c.left);
    mgr->Msg(MSG_CmdMgrClearTyped, 0);
    cmd->Release();
  }
}

// Ctrl+V types the clipboard's text into the line; nothing runs until the
// user presses Enter, however many separators or line breaks the text holds.
TEST_F(CmdMgrTest, PasteIsTypedNotRun) {
  struct Case {
    const char* name;
    std::u16string clip;
    std::u16string shown;
  } cases[] = {
      {"plain", u"LINE", u"LINE"},
      {"separators", u"ERASE;ALL;", u"ERASE;ALL;"},
      {"line breaks", u"ERASE\r\nALL\nX\r", u"ERASE;ALL;X;"},
      {"escape and enter keys",
       u"A\x1b\x08"
       u"B\x0d",
       u"AB;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    auto* cmd = new TestCmd(CMDTYPE_NORMAL);
    cmd->takes = {MSG_CmdText, MSG_CmdBreak, MSG_CmdAbort};
    winmgr.hook = [&](MSGID id, MPPTR) -> void* {
      return id == MSG_WMgrPasteText ? MakeStr(c.clip.c_str()) : nullptr;
    };
    Type(u"X");
    mgr->Msg(MSG_CtlKey, 22);
    EXPECT_EQ(Line(), u"X" + c.shown);
    EXPECT_EQ(Count(cmd, MSG_CmdText), 0);
    EXPECT_EQ(Count(&scripts, MSG_ScriptRunText), 0);
    EXPECT_EQ(Count(cmd, MSG_CmdAbort), 0);
    mgr->Msg(MSG_CtlKey, 13);
    EXPECT_EQ(cmd->lines, std::vector<std::u16string>{u"X" + c.shown});
    cmd->Release();
  }
  winmgr.hook = nullptr;
}

TEST_F(CmdMgrTest, DialogKeywordsUndoAndRedo) {
  Recorder ml, docmgr;
  pgp[hDbMasterList] = &ml;
  pgp[hDocMgr] = &docmgr;
  std::vector<IMObject*> ended;
  auto* asker = new TestCmd(CMDTYPE_NORMAL, &ended);
  asker->takes = {MSG_CmdUndo};
  new TestCmd(CMDTYPE_REQUEST, &ended);
  // The keyword ends the request, whose asker gets the undo as its reply.
  EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"undo"))), 1);
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(pgp[hCurCmd], asker);
  EXPECT_EQ(Count(asker, MSG_CmdUndo), 1);
  // The manager's own undo ends everything above the root before the master list undoes.
  ml.hook = [&](MSGID id, MPPTR) -> void* {
    if (id == MSG_DbMLUndo) {
      EXPECT_EQ(pgp[hCurCmd], root);
    }
    return nullptr;
  };
  mgr->Msg(MSG_CmdUndo, 0);
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(Count(&ml, MSG_DbMLUndo), 1);
  EXPECT_GE(Find(root, MSG_CmdRestore), 0);
  mgr->Msg(MSG_CmdRedo, 0);
  EXPECT_EQ(Count(&ml, MSG_DbMLRedo), 1);
  EXPECT_EQ(Count(&docmgr, MSG_DMgrRedrawAll), 2);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"REDRAW"))), 1);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"REDRAWX"))), 0);
  pgp[hDbMasterList] = nullptr;
  pgp[hDocMgr] = nullptr;
}

// Only the program's own pages run commands, and the page's name goes into
// the script text with the feed's characters escaped.
TEST_F(CmdMgrTest, UrlCommands) {
  RecorderOf<IServices> svc;
  svc.hook = [](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_SvcExpandPath) return nullptr;
    auto* r = reinterpret_cast<MSGS_SvcExpandPath*>(mp);
    const std::u16string in(r->in);
    const std::u16string out = in == u"%RscPath" ? u"/opt/vm/rsc" : in;
    std::copy(out.begin(), out.end(), r->out);
    r->out[out.size()] = 0;
    return r->out;
  };
  pgp[hServices] = &svc;
  struct Case {
    std::u16string url;
    int answer;
    std::u16string run;
  } cases[] = {
      {u"/opt/vm/rsc/page.htm", 0, u""},
      {u"/opt/vm/rsc/x?cmd=A%URLB", 1, u"A\\/opt\\/vm\\/rsc\\/xB"},
      {u"/opt/vm/rsc/help/p.htm?cmd=LINE", 1, u"LINE"},
      {u"file:///opt/vm/rsc/p.htm?cmd=OPEN %URL", 1, u"OPEN file\\:\\/\\/\\/opt\\/vm\\/rsc\\/p.htm"},
      // Names that would end the command and start another stay one name.
      {u"/opt/vm/rsc/a;ERASE|b?cmd=OPEN %URL", 1, u"OPEN \\/opt\\/vm\\/rsc\\/a\\;ERASE\\|b"},
      // Pages from anywhere else run nothing.
      {u"http://example.org/p.htm?cmd=ERASE", 0, u""},
      {u"page.htm?cmd=OPEN %URL", 0, u""},
      {u"/home/u/Documents/cache/p.htm?cmd=ERASE", 0, u""},
      {u"/opt/vm/rsc/../../../tmp/p.htm?cmd=ERASE", 0, u""},
      {u"/opt/vm/rscx/p.htm?cmd=ERASE", 0, u""},
  };
  for (const Case& c : cases) {
    std::u16string ran;
    scripts.hook = [&](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_ScriptRunText) ran = reinterpret_cast<const char16_t*>(mp);
      return nullptr;
    };
    std::u16string url = c.url;
    EXPECT_EQ(AsInt(mgr->Msg(MSG_WebUrlCommand, MpPtr(url.data()))), c.answer)
        << std::string(c.url.begin(), c.url.end());
    EXPECT_EQ(ran, c.run) << std::string(c.url.begin(), c.url.end());
  }
  scripts.hook = nullptr;
  pgp[hServices] = nullptr;
}

TEST_F(CmdMgrTest, AutomaticSaveWaitsForTheRoot) {
  Recorder docmgr;
  pgp[hDocMgr] = &docmgr;
  auto* cmd = new TestCmd(CMDTYPE_NORMAL);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_DMgrAutoSaveTick, 0)), 1);
  EXPECT_EQ(Count(&docmgr, MSG_DMgrAutoSaveNow), 0);
  cmd->Release();  // back at the root: the manager runs what it put off
  EXPECT_EQ(Count(&docmgr, MSG_DMgrAutoSaveNow), 1);
  mgr->Msg(MSG_DMgrAutoSaveTick, 0);
  EXPECT_EQ(Count(&docmgr, MSG_DMgrAutoSaveNow), 2);
  pgp[hDocMgr] = nullptr;
}

}  // namespace

}  // namespace cmd_mgr_test
