// session.ini: the defaults, the reader's rules, the writer's order, and the
// Ctrl key that makes a start ignore the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/SessionMgrImpl.h"
#include "tarnw.h"
#include "tarnw_testkit/SettingsDirImpl.h"

namespace session_mgr_test {

namespace {

std::string ToUtf8(const char16_t* t) {
  std::string s;
  for (; t && *t; ++t) s.push_back(static_cast<char>(*t));
  return s;
}

// Answers MSG_WMgrIsCtrlDown from the slot of the window manager.
class CtrlStub : public IMObject {
 public:
  bool down = true;
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_WMgrIsCtrlDown ? RtnBool(down) : nullptr; }
  void Release() override {}
};

class SessionMgr : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    ::unlink(SessionPath().c_str());
  }
  void TearDown() override {
    pgp[hWinMgr] = nullptr;
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    ::unlink(SessionPath().c_str());
  }
  static std::string SessionPath() { return shelltest::SettingsDir() + "/session.ini"; }
  static void WriteIni(const std::string& text) { std::ofstream(SessionPath(), std::ios::binary) << text; }
  static std::string ReadIni() {
    std::ifstream f(SessionPath(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static const SESSSETTINGS& Rec(IMObject* m) {
    return *static_cast<const SESSSETTINGS*>(m->Msg(MSG_SessGetSettings, 0));
  }
};

TEST_F(SessionMgr, DefaultsWhenThereIsNoFile) {
  IMObject* m = MakeSessionMgr();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pgp[hSessionMgr], m);
  const SESSSETTINGS& s = Rec(m);
  struct Case {
    const char* name;
    int32_t got, want;
  };
  const Case cases[] = {
      {"weekStart", s.weekStart, 0},
      {"rbType", s.rbType, 1},
      {"mbType", s.mbType, 1},
      {"mainMenu", s.mainMenu, 1},
      {"saveCompressed", s.saveCompressed, 0},
      {"editRedraw", s.editRedraw, 1},
      {"objActions", s.objActions, 1},
      {"reserved2", s.reserved2, 1},
      {"rolloverAlways", s.rolloverAlways, 1},
      {"rolloverDrag", s.rolloverDrag, 1},
      {"rolloverDelay", s.rolloverDelay, 800},
      {"cvtMergeLayer", s.cvtMergeLayer, 1},
      {"ttWaitMs", s.ttWaitMs, 200},
      {"ttShowMs", s.ttShowMs, 2500},
      {"defaultFontIndex", s.defaultFontIndex, 2},
      {"canAnimate", s.canAnimate, 0},
      {"cvtOldEnts", s.cvtOldEnts, 1},
      {"antialiasing", s.antialiasing, 1},
      {"insideToolbars", s.insideToolbars, 1},
      {"untitledDocWins", s.untitledDocWins, 0},
      {"sysFileDlgs", s.sysFileDlgs, 1},
      {"psMenuWidth", s.psMenuWidth, 0},
      {"clipWidth", s.clipWidth, 500},
      {"clipHeight", s.clipHeight, 400},
      {"textHeight", s.textHeight, 18},
      {"noSave", s.noSave, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  EXPECT_EQ(s.autoSaveMin, 1.0);
  EXPECT_EQ(ToUtf8(s.defaultFont->StrPtr()), "trebuc.ttf");
  EXPECT_EQ(ToUtf8(s.uiDoc->StrPtr()), "%Documents/ui.vmdwg");
  EXPECT_EQ(ToUtf8(s.newsDate->StrPtr()), "12-27-09");
  EXPECT_EQ(ToUtf8(s.uiStyleName->StrPtr()), "Default");
  EXPECT_GT(s.startTime, 116444736000000000LL);
  EXPECT_EQ(AsInt(m->Msg(MSG_SessGetCvtMergeLayer, 0)), 1);
  m->Release();
  EXPECT_EQ(pgp[hSessionMgr], nullptr);
  // Saving was never allowed: a start that failed leaves no file behind.
  EXPECT_EQ(::access(SessionPath().c_str(), F_OK), -1);
}

TEST_F(SessionMgr, ReaderRules) {
  struct Case {
    const char* file;
    int32_t rolloverDelay, ttWaitMs, rbType;
    double autoSaveMin;
    const char* styleName;
  };
  const Case cases[] = {
      // A stored 1 is the old "short" setting.
      {"ROLLOVERDELAY=1\nEND\n", 400, 200, 1, 1.0, "Default"},
      {"ROLLOVERDELAY=650\nEND\n", 650, 200, 1, 1.0, "Default"},
      // Any order; later lines win; case of the key ignored.
      {"ttwaitms=10\nRBTYPE=2\nTTWAITMS=20\nEND\n", 800, 20, 2, 1.0, "Default"},
      // Lines after END are not read.
      {"RBTYPE=0\nEND\nRBTYPE=2\nTTWAITMS=5\n", 800, 200, 0, 1.0, "Default"},
      // No END: reading stops at the end of the text.
      {"ASAVEMIN=2.5\nRBTYPE=2", 800, 200, 2, 2.5, "Default"},
      // An unquoted name leaves the style name alone; a quoted one is read.
      {"UISTYLENAME=Light Blue\nEND\n", 800, 200, 1, 1.0, "Default"},
      {"UISTYLENAME=\"Light Blue\"\nEND\n", 800, 200, 1, 1.0, "Light Blue"},
      // A bad value keeps the field and costs only its own line; unknown keys are skipped.
      {"TTWAITMS=abc\nFOO=1\nRBTYPE=0\r\nASAVEMIN=x\nEND\n", 800, 200, 0, 1.0, "Default"},
      {"", 800, 200, 1, 1.0, "Default"},
      // Integers in the fields' own range: INT32_MAX is read, anything above
      // it (or negative) is no value for an int32 setting read unsigned.
      {"TTWAITMS=2147483647\nEND\n", 800, 2147483647, 1, 1.0, "Default"},
      {"TTWAITMS=2147483648\nROLLOVERDELAY=4294967295\nRBTYPE=-1\nEND\n", 800, 200, 1, 1.0, "Default"},
  };
  for (const Case& c : cases) {
    WriteIni(c.file);
    IMObject* m = MakeSessionMgr();
    ASSERT_NE(m, nullptr);
    const SESSSETTINGS& s = Rec(m);
    EXPECT_EQ(s.rolloverDelay, c.rolloverDelay) << c.file;
    EXPECT_EQ(s.ttWaitMs, c.ttWaitMs) << c.file;
    EXPECT_EQ(s.rbType, c.rbType) << c.file;
    EXPECT_EQ(s.autoSaveMin, c.autoSaveMin) << c.file;
    EXPECT_EQ(ToUtf8(s.uiStyleName->StrPtr()), c.styleName) << c.file;
    m->Release();
  }
}

TEST_F(SessionMgr, WrittenFileForTheDefaults) {
  IMObject* m = MakeSessionMgr();
  m->Msg(MSG_SessAllowSave, 0);
  m->Release();
  EXPECT_EQ(
      ReadIni(),
      "RBTYPE=1\nMBTYPE=1\nMAINMENU=1\nSAVECOMPRESSED=0\nEDITREDRAW=1\nOBJACTIONS=1\nCVTMERGELAYER=1\n"
      "ROLLOVERALWAYS=1\nROLLOVERDRAG=1\nROLLOVERDELAY=800\nUNTITLEDDOCWINS=0\nTTWAITMS=200\nTTSHOWMS=2500\n"
      "ASAVEMIN=1\nDFLTFONT=\"trebuc.ttf\"\nCANANIMATE=0\nCVTOLDENTS=1\nANTIALIASING=1\nPSMENUWIDTH=0\n"
      "UIDOC=\"%Documents/ui.vmdwg\"\nINSIDETOOLBARS=1\nCLIPBDWIDTH=500\nCLIPBDHEIGHT=400\n"
      "NEWSDATE=\"12-27-09\"\nUISTYLENAME=\"Default\"\nTEXTHEIGHT=18\nWEEKSTARTS=0\nSYSFILEDLGS=1\nEND\n");
}

TEST_F(SessionMgr, RoundTripKeepsValuesAndUnknownLines) {
  WriteIni("FUTUREKEY=7\nTEXTHEIGHT=22\nUIDOC=\"/tmp/a \\\"b\\\".vmdwg\"\nASAVEMIN=0.25\nEND\n");
  IMObject* m = MakeSessionMgr();
  m->Msg(MSG_SessAllowSave, 0);
  m->Release();
  const std::string written = ReadIni();
  EXPECT_NE(written.find("TEXTHEIGHT=22\n"), std::string::npos);
  EXPECT_NE(written.find("ASAVEMIN=0.25\n"), std::string::npos);
  EXPECT_NE(written.find("UIDOC=\"/tmp/a \\\"b\\\".vmdwg\"\n"), std::string::npos);
  EXPECT_NE(written.find("FUTUREKEY=7\n"), std::string::npos);
  EXPECT_EQ(written.substr(written.size() - 4), "END\n");
  // And it reads back the same.
  m = MakeSessionMgr();
  EXPECT_EQ(ToUtf8(Rec(m).uiDoc->StrPtr()), "/tmp/a \"b\".vmdwg");
  EXPECT_EQ(Rec(m).textHeight, 22);
  m->Release();
}

// The largest value an integer setting holds is written as it was read, and
// read again as the same value at the next start.
TEST_F(SessionMgr, TheLargestIntegerSurvivesTwoStarts) {
  WriteIni("CLIPBDWIDTH=2147483647\nEND\n");
  for (int start = 0; start < 2; ++start) {
    IMObject* m = MakeSessionMgr();
    EXPECT_EQ(Rec(m).clipWidth, INT32_MAX) << start;
    m->Msg(MSG_SessAllowSave, 0);
    m->Release();
    EXPECT_NE(ReadIni().find("\nCLIPBDWIDTH=2147483647\n"), std::string::npos) << start;
  }
}

TEST_F(SessionMgr, CtrlHeldIgnoresTheFile) {
  WriteIni("TEXTHEIGHT=30\nEND\n");
  CtrlStub ctrl;
  pgp[hWinMgr] = &ctrl;
  IMObject* m = MakeSessionMgr();
  EXPECT_EQ(Rec(m).textHeight, 18);
  m->Msg(MSG_SessLoad, 0);
  EXPECT_EQ(Rec(m).textHeight, 18);
  ctrl.down = false;
  m->Msg(MSG_SessLoad, 0);
  EXPECT_EQ(Rec(m).textHeight, 30);
  m->Release();

  // A session started with Ctrl held never writes its defaults over the
  // user's file, unknown lines included.
  WriteIni("FUTUREKEY=7\nTEXTHEIGHT=30\nEND\n");
  ctrl.down = true;
  m = MakeSessionMgr();
  m->Msg(MSG_SessAllowSave, 0);
  m->Release();
  EXPECT_EQ(ReadIni(), "FUTUREKEY=7\nTEXTHEIGHT=30\nEND\n");
}

TEST_F(SessionMgr, TimesAndFonts) {
  IMObject* m = MakeSessionMgr();
  int32_t tenths = 15;
  int64_t at = 0;
  MSGS_SessToTime r{&tenths, &at};
  m->Msg(MSG_SessToTime, MpPtr(&r));
  EXPECT_EQ(at, Rec(m).startTime + 15000000);
  int32_t elapsed = -1;
  m->Msg(MSG_SessGetElapsed, MpPtr(&elapsed));
  EXPECT_GE(elapsed, 0);
  EXPECT_LT(elapsed, 100);
  // Without a font registry the name stays as set.
  m->Msg(MSG_SessSetDefaultFont, MpPtr(u"verdana.ttf"));
  EXPECT_EQ(ToUtf8(static_cast<const char16_t*>(m->Msg(MSG_SessGetDefaultFont, 0))), "verdana.ttf");
  m->Release();
}

}  // namespace

}  // namespace session_mgr_test
