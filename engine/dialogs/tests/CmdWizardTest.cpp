// The command wizard's generated source, piece by piece, byte for byte, and
// the wizard run for real: states chosen through its popups, the file
// written and opened.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/CmdWizardImpl.h"
#include "dialogs/tests/DlgDocTestImpl.h"

namespace cmd_wizard_test {

namespace {

using namespace dlgdoc;

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb"; text that already has
// CR LF would gain a second CR. The generated source mixes both endings, which is why the expected
// parts wrap some lines in Crlf and leave others with a bare LF.
std::u16string Crlf(std::u16string s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}
// A plain substring search: a wrong tab or line ending fails the match, but where the part stands
// in the text is not checked.
bool Has(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

WizChoices TwoPoints() {
  WizChoices c;
  c.className = u"CCmdTest";
  c.comment = u"(What is this class doing?)";
  // The name becomes STATE_First in the source, and a prompt spelled RSC_FIRST comes out as
  // RscText(RSC_FIRST) instead of a quoted string.
  c.states[0] = {u"First", u"RSC_FIRST", 2, 2, false};  // $REQPT3, MSG_GPXHCsr3
  // Without a name the state gets no #define and is written as its index, "case 1:". The true flag
  // gives it a case in OnCmdBreak. It has the same request, 2, as state 0, so both are served by
  // OnCmdGPoint3.
  c.states[1] = {u"", u"Next point", 2, 4, true};       // $REQPT3, MSG_GPLineCsr
  // Cursor 0 leaves this state out of the cursor switch, while the empty prompt still yields a
  // case with L"". STATE_Count is 2 because it is the state's index, not a running number of the
  // named states.
  c.states[2] = {u"Count", u"", 11, 0, false};          // $REQINT
  return c;
}

TEST(CmdWizardGen, ExpandsEachPlaceholderAsSpecified) {
  const std::u16string out = WizGenerate(TwoPoints());
  struct Part {
    const char* what;
    std::u16string text;
  } parts[] = {
      {"head",
       u"//\t==============================================================================\n"
       u"//\tCCmdTest - (What is this class doing?)\n"},
      {"functions",
       Crlf(u"\tvoid* OnCmdGPoint3(MSGP);\n\tvoid* OnCmdInt(MSGP);\n\tvoid* OnCmdBreak(void);\n") +
           u"\tvoid* OnCmdRestore(void);\n"},
      {"defines", Crlf(u"#define STATE_First\t\t0\n#define STATE_Count\t\t2\n")},
      {"factory",
       u"IMObject* Start"
       u"CmdTest(void)\n"},
      {"first request", Crlf(u"\tstate = STATE_First;\n") + u"\tDoRequest();\n"},
      {"calls", Crlf(u"\tcase MSG_CmdGPoint3: return OnCmdGPoint3(MPPTR);\n"
                     u"\tcase MSG_CmdInt: return OnCmdInt(MPPTR);\n"
                     u"\tcase MSG_CmdBreak: return OnCmdBreak();\n") +
                    u"\tcase MSG_CmdRestore: return OnCmdRestore();\n"},
      {"requests", Crlf(u"\tcase STATE_First:\n\t\thCmdMgr->CmdMgrRunCmd(L\"$REQPT3\");\n\t\tbreak;\n"
                        u"\tcase 1:\n\t\thCmdMgr->CmdMgrRunCmd(L\"$REQPT3\");\n\t\tbreak;\n"
                        u"\tcase STATE_Count:\n\t\thCmdMgr->CmdMgrRunCmd(L\"$REQINT\");\n\t\tbreak;\n") +
                       u"\tdefault:\n"},
      {"cursors", Crlf(u"\tcase STATE_First:\n\t\thGDraw->GPXHCsr3(ppt3);\n\t\tbreak;\n"
                       u"\tcase 1:\n\t\thGDraw->GPLineCsr(ppt3 /* change this */,ppt3);\n\t\tbreak;\n")},
      {"prompts", Crlf(u"\tcase STATE_First:\n\t\thCmdMgr->CmdMgrPrompt(RscText(RSC_FIRST));\n\t\tbreak;\n"
                       u"\tcase 1:\n\t\thCmdMgr->CmdMgrPrompt(L\"Next point\");\n\t\tbreak;\n"
                       u"\tcase STATE_Count:\n\t\thCmdMgr->CmdMgrPrompt(L\"\");\n\t\tbreak;\n")},
      // One receiver for the two states that ask for a 3-D point.
      {"receiver",
       Crlf(u"//\t==============================================================================\n"
            u"//\tReceive GPoint3 data\n"
            u"//\t==============================================================================\n"
            u"\n"
            u"void* CCmdTest::OnCmdGPoint3(MSGP)\n"
            u"{\n"
            u"\tMPARMPTR(GPOINT3D*,pPt);\n"
            u"\tswitch(state)\n"
            u"\t{\n"
            u"\tcase STATE_First:\n\n\t\t//\tDo stuff\n\n\t\tstate = 1;\n\t\tDoRequest();\n\t\tbreak;\n\n"
            u"\tcase 1:\n\n\t\t//\tDo stuff\n\n\t\tstate = STATE_Count;\n\t\tDoRequest();\n\t\tbreak;\n\n"
            u"\tdefault:\n"
            u"\t\tERRTRAP(true, L\"The state is returning unhandled type of data\");\n"
            u"\t}\n\n\n\treturn IM_RTN_NOTHING;\n}\n\n")},
      {"int receiver",
       Crlf(u"\tMPARMint32_t(int,nValue);\n\tswitch(state)\n\t{\n"
            u"\tcase STATE_Count:\n\n\t\t//\tDo stuff\n\n\t\t//\tEnd the command\n\t\tRelease();\n"
            u"\t\tbreak;\n\n\tdefault:\n")},
      {"break",
       Crlf(u"//\tReceive break - Use MSG_CmdBreak as accept default or call OnAbort\n"
            u"//\t==============================================================================\n"
            u"\n"
            u"void* CCmdTest::OnCmdBreak(void)\n{\n\tswitch(state)\n\t{\n"
            u"\tcase 1:\n\n\t\t//\tDo stuff\n\n\t\tstate = STATE_Count;\n\t\tDoRequest();\n\t\tbreak;\n\n"
            u"\tdefault:\n\t\treturn OnAbort();\n\t}\n\treturn IM_RTN_NOTHING;\n}\n\n") +
           u"//\t==============================================================================\n"
           u"//\tAbort operation\n"},
  };
  // The parts are looked up independently, so a mismatch is reported under its label and the rest
  // are still checked.
  for (const Part& p : parts) EXPECT_TRUE(Has(out, p.text)) << p.what;
}

TEST(CmdWizardGen, EdgeCases) {
  WizChoices none;
  none.className = u"CCmdNone";
  const std::u16string out = WizGenerate(none);
  // With no state chosen the command still starts in state 0, written as a number because that
  // state has no name.
  EXPECT_TRUE(Has(out, u"\tstate = 0;\r\n\tDoRequest();\n"));
  EXPECT_TRUE(Has(
      out, u"\tswitch(state)\n\t{\n\tdefault:\n\t\tERRTRAP(true, L\"The state has no request to run\");"));
  // No state accepts a break here, so the message goes straight to OnAbort. OnCmdBreak must then
  // be neither declared nor defined; the next check would match either form.
  EXPECT_TRUE(Has(out, u"\tcase MSG_CmdBreak: return OnAbort();\r\n\tcase MSG_CmdRestore:"));
  EXPECT_FALSE(Has(out, u"OnCmdBreak(void)"));
  // The last state always ends the command.
  WizChoices last;
  // Both states share request 1 and so one receiver. State 13 must move on to 14, while 14, the
  // highest index, has no state to move to.
  last.states[13].request = 1;
  last.states[14].request = 1;
  const std::u16string end = WizGenerate(last);
  EXPECT_TRUE(Has(end, u"\tcase 13:\r\n\r\n\t\t//\tDo stuff\r\n\r\n\t\tstate = 14;\r\n"));
  EXPECT_TRUE(Has(end, u"\tcase 14:\r\n\r\n\t\t//\tDo stuff\r\n\r\n\t\t//\tEnd the command\r\n"));
  // "%%" gives "%"; an unknown placeholder vanishes; names ignore case.
  WizChoices c = TwoPoints();
  // The name is read up to the first character that cannot belong to it, so "|" and "." survive.
  // CLASSNAMEEX is taken whole, not as CLASSNAME followed by "EX", and gives the class name
  // without its leading C.
  EXPECT_EQ(WizExpand(c, u"100%% %Nonsense|%classname|%CLASSNAMEEX."), u"100% |CCmdTest|CmdTest.");
}

// The documents folder lies under a home of the test's own.
class CmdWizardDlgTest : public DocDlgTest {
 protected:
  // HOME is changed before the base fixture starts, so whatever looks up the home from then on
  // finds the test's folder. The old value is copied into a string because setenv may invalidate
  // the pointer from getenv.
  void SetUp() override {
    if (const char* h = getenv("HOME")) oldHome = h;
    home = ::testing::TempDir() + "wizhome";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    DocDlgTest::SetUp();
  }
  // Undoes SetUp in reverse: the shell goes down while HOME still names the test's folder.
  void TearDown() override {
    DocDlgTest::TearDown();
    setenv("HOME", oldHome.c_str(), 1);
  }
  std::string home, oldHome;
};

TEST_F(CmdWizardDlgTest, GeneratesTheFileAndOpensIt) {
  shelltest::Recorder docMgr;
  std::u16string opened;
  // The path is copied during the call, since the request need not outlive it.
  docMgr.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DMgrOpenDoc && mp) opened = reinterpret_cast<const MSGS_DMgrOpenDoc*>(mp)->path;
    return nullptr;
  };
  Put(hDocMgr, &docMgr);
  IDialog* d = MakeDlgCmdWizard();
  ASSERT_NE(d, nullptr);
  IDlgCtl* h = d->DlgGetCtl();
  Grid g(Child(h, 600));
  // Row 0 is the header, so state n stands in row n + 1 and the last state, 14, in row 15.
  EXPECT_EQ(std::u16string(g.Get(15, 0)), u"14");
  EXPECT_EQ(std::u16string(g.Get(1, 5)), u"no");
  // State 0 asks for a 3-D point through the request popup.
  MSGS_GrdCellNotify click{g.Ctl(), 1, 2};
  d->Msg(MSG_GrdCellNotify, MpPtr(&click));
  EXPECT_EQ(LastPopup().texts.substr(0, 40), u"-|$REQPT2 - Receive GPoint2 data|$REQPT3");
  // Choices count from 1: "-" is 1, $REQPT2 is 2 and $REQPT3 is 3. The popup is only recorded, so
  // this answer is what fills the cell.
  Choose(3);
  EXPECT_EQ(std::u16string(g.Get(1, 2)), u"$REQPT3");
  MSGS_GrdCellNotify rc{g.Ctl(), 1, 5};
  // The break column opens no popup; a click flips it from "no" to "yes".
  d->Msg(MSG_GrdCellNotify, MpPtr(&rc));
  EXPECT_EQ(std::u16string(g.Get(1, 5)), u"yes");
  // The file is written and the open request sent within this message, so the checks follow
  // without pumping.
  MSGS_BtnNotify gen{604, Child(h, 604), 1};
  d->Msg(MSG_BtnNotify, MpPtr(&gen));
  ASSERT_FALSE(opened.empty());
  std::string path;
  // Narrowing drops the high byte, which is harmless for an ASCII path.
  for (char16_t ch : opened) path += static_cast<char>(ch);
  EXPECT_EQ(path, home + "/Documents/Velmora/cmdwizardtemp.txt");
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // rfind from position 0 tests a prefix, so nothing, not even a byte order mark, may precede the
  // header line.
  EXPECT_EQ(text.str().rfind("//\t====", 0), 0u);
  EXPECT_NE(text.str().find("\tcase MSG_CmdGPoint3: return OnCmdGPoint3(MPPTR);\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("class CCmdTest : public CCmd\n"), std::string::npos);
  // Pumping lets the closing finish while the local recorder still exists.
  h->DlgEnd(0);
  Pump();
}

}  // namespace

}  // namespace cmd_wizard_test
