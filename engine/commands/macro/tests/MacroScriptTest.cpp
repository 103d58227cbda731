// Macro bodies and scripts fed as typed keys through the real script
// manager and command manager: the statements that read variables, the
// jumps, macros standing in for keywords, and the commands that take a file
// name, with the question before a modified document is switched out.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "commands/macro/MacroImpl.h"
#include "commands/tests/ScriptRunImpl.h"

namespace macro_script_test {

using namespace cmdtest;

namespace {

class MacroScriptTest : public ScriptFixture {
 protected:
  MacroScriptTest() : ScriptFixture("velmora-script") {}
  void SetUp() override {
    ScriptFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the slots are used.
    if (HasFatalFailure()) return;
    ASSERT_NE(pgp[hMacroMgr], nullptr);
  }
  // Gives a marker text for a variable that does not exist or has no text, so a test can expect
  // that nothing was stored.
  std::u16string Var(const char16_t* name) {
    auto* v = static_cast<IStr*>(scripts->Msg(MSG_ScriptGetVar, MpPtr(name)));
    return v && v->StrPtr() ? v->StrPtr() : u"<unset>";
  }
  IMObject* AtTop() { return pgp[hCurCmd]; }
};

struct ScriptCase {
  const char* name;
  std::u16string script;
  std::vector<std::pair<const char16_t*, std::u16string>> vars;
};

TEST_F(MacroScriptTest, StatementsStoreValuesAndJumpsFollowThem) {
  // In the loop case i goes 0, 1, 2, 3: IFN sees -2, then -1, and jumps back; at 3 it sees 0 and
  // falls through. In the IFZ case 0.000001 is passed over and 0 jumps to two, past the assignment
  // under one, so r stays none.
  const ScriptCase cases[] = {
      {"a word, then given back by reference in any case",
       u"GW;greeting;hello;\nGW;copy;$(GREETING);\n",
       {{u"greeting", u"hello"}, {u"copy", u"hello"}}},
      {"a text line keeps its blanks",
       u"GL;line;two words;GW;w;x;\n",
       {{u"line", u"two words"}, {u"w", u"x"}}},
      {"numbers in their forms", u"GV;v;2.5;GN;k;42;", {{u"v", u"2.5"}, {u"k", u"42"}}},
      {"Enter at a number sets the error flag and IFERR jumps",
       u"GN;n;;\nIFERR;bad;\nGW;r;ok;\nGOTO;end;\n:bad\nGW;r;error;\n:end\n",
       {{u"r", u"error"}, {u"n", u"<unset>"}}},
      {"a value given clears the flag again",
       u"GN;n;;\nGN;n;3;\nIFERR;bad;\nGW;r;ok;\n:bad\n",
       {{u"r", u"ok"}}},
      {"IFZ jumps on 0 only",
       u"GW;r;none;\nIFZ;0.000001;one;\nIFZ;0;two;\n:one\nGW;r;one;\n:two\n",
       {{u"r", u"none"}}},
      {"IFP and IFN do not jump on 0",
       u"GW;r;none;\nIFP;0;x;\nIFN;0;x;\nGW;r;fell;\n:x\n",
       {{u"r", u"fell"}}},
      {"a label above a jump makes a loop",
       u"GV;i;0;\n:top\nGV;i;$(i)+1;\nIFN;$(i)-3;top;\n",
       {{u"i", u"3"}}},
      {"a label that is not there: the text goes on", u"GOTO;nowhere;\nGW;r;after;\n", {{u"r", u"after"}}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases store r; without this a value left by an earlier case could satisfy a later
    // one.
    scripts->Msg(MSG_ScriptClearVars, 0);
    Run(c.script);
    for (const auto& [name, value] : c.vars) EXPECT_EQ(Var(name), value) << std::string(name, name + 1);
    EXPECT_EQ(AtTop(), pgp[hRootCmd]);
  }
}

TEST_F(MacroScriptTest, AMacroStandsInForAKeywordAndReturnsToItsCaller) {
  EXPECT_EQ(AsInt(pgp[hMacroMgr]->Msg(MSG_MacroAddText, MpPtr(u"macro zext\nGL;m;from macro;\nendm\n"))), 1);
  // The body runs to its end before the caller goes on with GW, and the lower-case definition
  // answers to the upper-case word.
  Run(u"ZEXT;GW;after;done;");
  EXPECT_EQ(Var(u"m"), u"from macro");
  EXPECT_EQ(Var(u"after"), u"done");
}

TEST_F(MacroScriptTest, ListVarsWritesTheVariablesInNameOrderAndOpensThem) {
  // Stored in the opposite order. Plain code order would put Banana first, as B is 0x42 and a is
  // 0x61, so the listing must ignore case.
  Run(u"GW;Banana;b;GW;apple;a;LISTVARS;");
  std::ifstream in(dir + "/listvars.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "apple = a\nBanana = b\n\n");
  EXPECT_EQ(Count(&docmgr, MSG_DMgrOpenDoc), 1);
  // With no variables the file is down to its closing empty line, which also shows that it is
  // rewritten, not added to.
  Run(u"CLEARVARS;LISTVARS;");
  std::ifstream again(dir + "/listvars.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), "\n");
}

TEST_F(MacroScriptTest, ScriptAndLoadMacTakeNamesAsGivenAndSayWhatIsMissing) {
  const std::string scr = dir + "/inner.scr";
  std::ofstream(scr) << "GW;inner;ran;\n";
  Run(u"SCRIPT;\"" + U16(scr) + u"\";GW;outer;after;");
  EXPECT_EQ(Var(u"inner"), u"ran");
  EXPECT_EQ(Var(u"outer"), u"after");
  EXPECT_FALSE(DropAlert());
  // The name is tested as given: a path macro is not expanded.
  Run(u"SCRIPT;\"%Documents/inner.scr\";");
  EXPECT_TRUE(DropAlert());
  const std::string mac = dir + "/more.mac";
  std::ofstream(mac) << "MACRO SAYHI\nGW;hi;there;\nENDM\n";
  Run(u"LOADMAC;'" + U16(mac) + u"';SAYHI;");
  EXPECT_EQ(Var(u"hi"), u"there");
  EXPECT_FALSE(DropAlert());
  Run(u"LOADMAC;\"" + U16(dir) + u"/none.mac\";");
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(AtTop(), pgp[hRootCmd]);
}

// A document with unsaved changes is not switched out before the user
// chose to save or to discard them; closing the question switches nothing.
TEST_F(MacroScriptTest, SwitchingAModifiedDocumentAsksFirst) {
  const std::string path = dir + "/a.vmdwg";
  // A prior copy exists from the start, so SWITCHPRIOR has a target even when the document writes
  // no backup.
  std::ofstream(dir + "/a.prior.vmdwg") << "x";
  struct Case {
    const char* name;
    const char16_t* keyword;
    bool modified;
    // 2 saves, 1 discards and 0 closes the question without a choice.
    int32_t button;  // -1: no question expected
    bool saved, switched;
    bool quiet = false;  // the document writes its backup without saying so
  };
  // Numbers the quiet backups so that each one's text differs from the file it replaces: x, then
  // backup 1, then backup 2.
  int backups = 0;
  const Case cases[] = {
      {"unmodified: switched at once", u"SWITCH;b.vmdwg;", false, -1, false, true},
      {"modified, saved first", u"SWITCH;b.vmdwg;", true, 2, true, true},
      {"modified, changes discarded", u"SWITCH;b.vmdwg;", true, 1, false, true},
      {"modified, question closed", u"SWITCH;b.vmdwg;", true, 0, false, false},
      {"to the prior copy, unmodified", u"SWITCHPRIOR;", false, -1, false, true},
      {"to the prior copy, modified and saved", u"SWITCHPRIOR;", true, 2, true, true},
      {"to the prior copy, question closed", u"SWITCHPRIOR;", true, 0, false, false},
      {"modified, told by its backup", u"SWITCH;b.vmdwg;", true, 0, false, false, true},
      {"to the prior copy, told by its backup", u"SWITCHPRIOR;", true, 1, false, true, true},
  };
  // The question, standing in for the dialog framework.
  static RecorderOf<IDialog> question;
  static std::u16string asked;
  static IMObject* owner = nullptr;
  macro::MakeAsk = [](IMObject* o, void*, const char16_t*, const char16_t* text) -> IDialog* {
    asked = text;
    owner = o;
    return &question;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    DocRecorder doc;
    const std::u16string docPath = U16(path);
    doc.Answer(MSG_DocFileGetPath, reinterpret_cast<MPPTR>(docPath.c_str()));
    // A modified document writes its ".prior" backup; whether it says so
    // in its answer or not, the question comes.
    doc.hook = [&](MSGID id, MPPTR) -> void* {
      // An unmodified document answers null and writes nothing. A quiet one answers null too but
      // changes the file, and the command has to ask all the same.
      if (id != MSG_DocFileSavePrior || !c.modified) return nullptr;
      if (c.quiet) {
        std::ofstream(dir + "/a.prior.vmdwg") << "backup " << ++backups;
        return nullptr;
      }
      return RtnBool(true);
    };
    docmgr.answers.clear();
    docmgr.Answer(MSG_DMgrGetCurDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
    std::u16string target;
    docmgr.hook = [&](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_DMgrSwitchDoc) target = reinterpret_cast<const MSGS_DMgrSwitchDoc*>(mp)->path;
      return nullptr;
    };
    Log().clear();
    Run(c.keyword);
    if (c.button >= 0) {
      EXPECT_EQ(Count(&docmgr, MSG_DMgrSwitchDoc), 0) << "switched before the answer";
      EXPECT_NE(asked.find(U16(path)), std::u16string::npos);
      ASSERT_NE(AtTop(), pgp[hRootCmd]);
      ASSERT_NE(owner, nullptr);
      MSGS_DlgResult r{c.button, nullptr, nullptr};
      // Emptied in the same step, so the check above cannot pass in a later case with the command
      // of this one.
      std::exchange(owner, nullptr)->Msg(MSG_DlgResult, MpPtr(&r));
    }
    EXPECT_EQ(AtTop(), pgp[hRootCmd]);
    EXPECT_EQ(Count(&doc, MSG_DocFileSave), c.saved ? 1 : 0);
    if (c.saved) {
      // Order matters as much as the count: the save has to reach the old document before it is
      // switched out.
      EXPECT_LT(Find(&doc, MSG_DocFileSave), Find(&docmgr, MSG_DMgrSwitchDoc));
    }
    EXPECT_EQ(Count(&docmgr, MSG_DMgrSwitchDoc), c.switched ? 1 : 0);
    if (c.switched) {
      EXPECT_EQ(target, std::u16string(c.keyword).rfind(u"SWITCH;", 0) == 0 ? u"b.vmdwg"
                                                                            : U16(dir + "/a.prior.vmdwg"));
    }
    if (c.button < 0) {
      EXPECT_TRUE(asked.empty());
    }
    // The hook refers to locals of this round.
    docmgr.hook = nullptr;
  }
  macro::MakeAsk = MakeDlgAsk;
}

TEST_F(MacroScriptTest, SwitchWithoutADocumentSaysSoAndReturnGoesBack) {
  Run(u"SWITCH;b.vmdwg;");
  EXPECT_TRUE(DropAlert());
  EXPECT_EQ(Count(&docmgr, MSG_DMgrSwitchDoc), 0);
  DocRecorder doc;
  docmgr.Answer(MSG_DMgrGetCurDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
  const MSGS_DMgrSwitchDoc* back = nullptr;
  docmgr.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DMgrSwitchDoc) {
      back = reinterpret_cast<const MSGS_DMgrSwitchDoc*>(mp);
      EXPECT_EQ(back->path, nullptr);
    }
    return nullptr;
  };
  // RETURN finishes at once, so the runner gives a code in place of a command object.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(u"RETURN")), CMDRUN_DONE);
  // Also proves that the hook ran; its check for a null path counts for nothing if no message
  // came.
  EXPECT_EQ(Count(&docmgr, MSG_DMgrSwitchDoc), 1);
  docmgr.hook = nullptr;
}

}  // namespace

}  // namespace macro_script_test
