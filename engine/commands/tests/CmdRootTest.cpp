// The root command: typed lines through the command manager, the root
// keywords, repeating the last line, unknown keywords and the Escape line.
#include <string>

#include "commands/tests/CmdTestImpl.h"

namespace cmd_root_test {

using namespace cmdtest;

namespace {

IMObject* g_made = nullptr;
IMObject* StartDone() { return reinterpret_cast<IMObject*>(uintptr_t{1}); }
IMObject* StartDrawing() {
  g_made = new TestCmd(CMDTYPE_NORMAL);
  return g_made;
}

class CmdRootTest : public MgrFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MgrFixture::SetUp());
    top = pgp[hRootCmd];
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(pgp[hCurCmd], top);
    EXPECT_TRUE(AsBool(top->Msg(MSG_CmdIsRoot, 0)));
    for (auto [slot, obj] : {std::pair<uint32_t, IMObject*>{hDbMasterList, &ml},
                             {hDocMgr, &docmgr},
                             {hScriptMgr, &scripts},
                             {hSystemM, &sys},
                             {hCmdRcvr, &prompt}})
      pgp[slot] = obj;
    MSGS_CmdMgrAddCmd t{u"TEST", &StartDone};
    mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&t));
    MSGS_CmdMgrAddCmd l{u"LINE", &StartDrawing};
    mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&l));
  }
  void TearDown() override {
    for (uint32_t s : {hDbMasterList, hDocMgr, hScriptMgr, hSystemM, hCmdRcvr}) pgp[s] = nullptr;
    MgrFixture::TearDown();
  }
  void Type(const std::u16string& keys) {
    for (char16_t k : keys) mgr->Msg(MSG_CtlKey, k);
  }
  // An alert without a window framework stays in its slot; the test drops it.
  bool DropAlert() {
    IMObject* a = pgp[hCurAlert];
    pgp[hCurAlert] = nullptr;
    if (a) a->Release();
    return a != nullptr;
  }
  std::u16string Cur() { return static_cast<const char16_t*>(mgr->Msg(MSG_CmdMgrCurLine, 0)); }
  IMObject* top = nullptr;
  Recorder ml, docmgr, scripts, sys, prompt;
};

TEST_F(CmdRootTest, TypedKeywordRunsAndEnterRepeatsIt) {
  Type(u"undo\r");
  EXPECT_EQ(Count(&ml, MSG_DbMLUndo), 1);
  Type(u"\r");  // an empty line repeats
  EXPECT_EQ(Count(&ml, MSG_DbMLUndo), 2);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(mgr->Msg(MSG_CmdMgrLastLine, 0))), u"undo");
  // The program's test keyword runs through the command table in any case.
  Log().clear();
  EXPECT_EQ(AsInt(top->Msg(MSG_CmdText, MpPtr(u"Test"))), 1);
  EXPECT_GE(Count(&prompt, MSG_CmdMgrPrompt), 1) << "the root prompts again";
}

TEST_F(CmdRootTest, UnknownKeywordStopsScriptsAndIsNotRepeated) {
  EXPECT_EQ(AsInt(top->Msg(MSG_CmdText, MpPtr(u"NOSUCH"))), 0);
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(Cur(), u"");
  EXPECT_EQ(Count(&scripts, MSG_ScriptAbortAll), 1);
  Log().clear();
  Type(u"\r");
  EXPECT_EQ(Count(&cmdmgr, 0), 0);
  EXPECT_EQ(Count(&scripts, MSG_ScriptAbortAll), 0) << "Enter does not repeat the unknown line";
}

TEST_F(CmdRootTest, RootKeywords) {
  struct Case {
    const char16_t* line;
    Recorder* to;
    MSGID sent;
    int answer;
  } cases[] = {
      {u"redo", &ml, MSG_DbMLRedo, 1},
      {u"REDOA", &ml, MSG_DbMLRedoAll, 1},
      {u"flip", &ml, MSG_DbMLFlip, 1},
      {u"NEW", &docmgr, MSG_DMgrNewDlg, 1},
      {u"open", &docmgr, MSG_DMgrOpenDlg, 1},
      {u"SAVE", &docmgr, MSG_DMgrSave, 1},
      {u"quit", &sys, MSG_SysQuit, 0},
      {u"CLOSEW", &sys, MSG_SysQuit, 0},  // nothing to close: nothing sent
  };
  for (const Case& c : cases) {
    Log().clear();
    EXPECT_EQ(AsInt(top->Msg(MSG_CmdText, MpPtr(c.line))), c.answer) << static_cast<int>(Cur().size());
    EXPECT_EQ(Count(c.to, c.sent), std::u16string(c.line) == u"CLOSEW" ? 0 : 1)
        << static_cast<int>(Cur().size());
  }
}

TEST_F(CmdRootTest, NewEndsTheRunningCommandFirst) {
  Type(u"LINE\r");
  ASSERT_NE(g_made, nullptr);
  EXPECT_EQ(pgp[hCurCmd], g_made);
  docmgr.hook = [&](MSGID id, MPPTR) -> void* {
    if (id == MSG_DMgrNewDlg) {
      EXPECT_EQ(pgp[hCurCmd], top);
    }
    return nullptr;
  };
  // The line goes to the root, as a menu or script would send it.
  EXPECT_EQ(AsInt(top->Msg(MSG_CmdText, MpPtr(u"NEW"))), 1);
  EXPECT_EQ(pgp[hCurCmd], top);
  EXPECT_EQ(Count(&docmgr, MSG_DMgrNewDlg), 1);
  docmgr.hook = nullptr;
}

TEST_F(CmdRootTest, DollarLineKeepsTheCurrentDocument) {
  top->Msg(MSG_CmdText, MpPtr(u"$NOSUCH"));
  DropAlert();
  EXPECT_EQ(Count(&docmgr, MSG_DMgrSetCurDoc), 0);
  top->Msg(MSG_CmdText, MpPtr(u"NOSUCH"));
  DropAlert();
  EXPECT_EQ(Count(&docmgr, MSG_DMgrSetCurDoc), 1);
}

// A line that starts with Escape leaves the way EXIT does: backups of the
// open documents and the document set are written before the quit.
TEST_F(CmdRootTest, EscapeLineTakesTheExitPath) {
  Recorder ini;
  pgp[hIniMgr] = &ini;
  CDbObject docs(nullptr, 0);
  struct Doc : CDbObject {
    using CDbObject::CDbObject;
    void* Msg(MSGDISPATCH) override {
      Log().push_back({this, idMsg, mp});
      if (idMsg == MSG_DbOType) return RtnU32(0x10002);
      return CDbObject::Msg(idMsg, mp);
    }
  };
  auto* d1 = new Doc(&docs, 0);
  auto* d2 = new Doc(&docs, 0);
  pgp[hDocumentList] = &docs;
  for (const char16_t* line : {u"\x1b", u"\x1bxyz", u"exit"}) {
    Log().clear();
    EXPECT_EQ(AsInt(top->Msg(MSG_CmdText, MpPtr(line))), 0);
    const int b1 = Find(d1, MSG_DocFileSavePrior), b2 = Find(d2, MSG_DocFileSavePrior);
    const int set = Find(&ini, MSG_IniSaveDocSet), quit = Find(&sys, MSG_SysQuit);
    ASSERT_GE(b1, 0);
    ASSERT_GE(b2, 0);
    ASSERT_GE(set, 0);
    ASSERT_GE(quit, 0);
    EXPECT_LT(b2, quit);
    EXPECT_LT(set, quit);
    EXPECT_EQ(Count(&sys, MSG_SysQuit), 1);
  }
  pgp[hDocumentList] = nullptr;
  pgp[hIniMgr] = nullptr;
}

}  // namespace

}  // namespace cmd_root_test
