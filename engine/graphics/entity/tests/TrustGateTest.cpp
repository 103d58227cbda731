// The trust gate in front of every event action that starts a program,
// hands a target to the desktop's opener or runs script text: asked once per
// document with the exact target, answered once, for the document, or
// refused; refused without asking where nobody can be asked.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "graphics/entity/tests/EntityTestImpl.h"

namespace trust_gate_test {

using namespace enttest;

namespace {

// Answers every question with a fixed choice, at once or later.
class Asker : public IMObject {
 public:
  int32_t choice = TRUSTCHOICE_ONCE;
  bool later = false;
  std::vector<std::u16string> questions;
  std::vector<uint32_t> tickets;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_TrustAsk) return nullptr;
    const auto* a = MPARMPTR(const TRUSTASK*);
    questions.emplace_back(a->text);
    tickets.push_back(a->ticket);
    return later ? RtnInt(TRUST_ASKING) : RtnInt(16 + choice);
  }
  void Release() override {}
};

class TrustGateTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    Put(hWinMgr, &wm);
    Put(hScriptMgr, &scripts);
  }
  // A left click on an entity whose one left-click action is given.
  bool Click(TestEnt* e) {
    MOUSEPKT pkt{MOUSE_LDOWN, 10, 20, 0, nullptr, nullptr, 0, 0, 0};
    return AsBool(e->Msg(MSG_EntLeftClick, MpPtr(&pkt)));
  }
  TestEnt* WithAction(uint32_t action, const char16_t* script, TestDoc* d = nullptr) {
    TestEnt* e = d ? new TestEnt(d, root) : Make();
    EXPECT_NE(MakeAtrEvent(e->Ent(), EVENT_LCLICK, action, script, nullptr), nullptr);
    return e;
  }

  Recorder wm, scripts, sys;
  Asker asker;
};

struct GateCase {
  const char* name;
  uint32_t action;
  const char16_t* script;
  int kind;               // 0 shell open, 1 script, 2 program
  const char16_t* shown;  // what the user is shown and what then runs
};

const GateCase kGated[] = {
    {"open url", ACTION_OPENURL, u"https://example.org/a?b=c", 0, u"https://example.org/a?b=c"},
    {"mail", ACTION_OPENURL, u"mailto:someone@example.org", 0, u"mailto:someone@example.org"},
    {"run script", ACTION_RUNSCRIPT, u"LINE 0,0 1,1;", 1, u"LINE 0,0 1,1;"},
    {"program", ACTION_DOSCMD, u"/bin/echo hello", 2, u"/bin/echo hello"},
    {"program and wait", ACTION_DOSCMDWAIT, u"/bin/echo hi", 2, u"/bin/echo hi"},
};

size_t Runs(const Recorder& wm, const Recorder& scripts, const Recorder& sys, int kind) {
  return kind == 0   ? wm.Count(MSG_WMgrShellOpen)
         : kind == 1 ? scripts.Count(MSG_ScriptRunText)
                     : sys.Count(MSG_SysRunProcess);
}

// Nobody to ask (no display, no asker): nothing runs.
TEST_F(TrustGateTest, HeadlessRefusesWithoutAsking) {
  Put(hSystemM, &sys);
  for (const GateCase& c : kGated) {
    SCOPED_TRACE(c.name);
    TestEnt* e = WithAction(c.action, c.script);
    Click(e);
    EXPECT_EQ(Runs(wm, scripts, sys, c.kind), 0u);
  }
}

TEST_F(TrustGateTest, AllowOnceRunsTheShownTargetAndAsksAgainNextTime) {
  TrustGateSetAsker(&asker);
  Put(hSystemM, &sys);
  for (const GateCase& c : kGated) {
    SCOPED_TRACE(c.name);
    wm.log.clear();
    wm.texts.clear();
    scripts.log.clear();
    scripts.texts.clear();
    sys.log.clear();
    sys.texts.clear();
    asker.questions.clear();
    TestEnt* e = WithAction(c.action, c.script);
    EXPECT_TRUE(Click(e));
    EXPECT_TRUE(Click(e));
    ASSERT_EQ(asker.questions.size(), 2u);
    EXPECT_NE(asker.questions[0].find(c.shown), std::u16string::npos);
    EXPECT_EQ(Runs(wm, scripts, sys, c.kind), 2u);
    const Recorder& r = c.kind == 0 ? wm : c.kind == 1 ? scripts : sys;
    ASSERT_FALSE(r.texts.empty());
    if (c.kind == 2) {
      // The program and its argument line go apart to the process start.
      const std::u16string s(c.shown);
      const size_t blank = s.find(u' ');
      EXPECT_EQ(r.texts[0], s.substr(0, blank) + u"|" + s.substr(blank));
    } else {
      EXPECT_EQ(r.texts[0], c.shown);
    }
  }
}

TEST_F(TrustGateTest, AllowForTheDocumentAsksOncePerDocument) {
  TrustGateSetAsker(&asker);
  asker.choice = TRUSTCHOICE_DOCUMENT;
  TestEnt* a = WithAction(ACTION_OPENURL, u"https://example.org/");
  TestEnt* b = WithAction(ACTION_RUNSCRIPT, u"REDRAW;");
  Click(a);
  Click(a);
  Click(b);
  EXPECT_EQ(asker.questions.size(), 1u);
  EXPECT_EQ(wm.Count(MSG_WMgrShellOpen), 2u);
  EXPECT_EQ(scripts.Count(MSG_ScriptRunText), 1u);

  // Another document, and the same document under another path, ask anew.
  TestDoc other;
  TestEnt* c = WithAction(ACTION_OPENURL, u"https://example.org/", &other);
  Click(c);
  EXPECT_EQ(asker.questions.size(), 2u);
  doc.path = u"/tmp/elsewhere.vmdwg";
  Click(a);
  EXPECT_EQ(asker.questions.size(), 3u);
  c->Release();
}

TEST_F(TrustGateTest, RefuseRunsNothing) {
  TrustGateSetAsker(&asker);
  asker.choice = TRUSTCHOICE_REFUSE;
  Put(hSystemM, &sys);
  for (const GateCase& c : kGated) Click(WithAction(c.action, c.script));
  EXPECT_EQ(asker.questions.size(), std::size(kGated));
  EXPECT_EQ(wm.Count(MSG_WMgrShellOpen) + scripts.Count(MSG_ScriptRunText) + sys.Count(MSG_SysRunProcess),
            0u);
}

// The question is answered later; the text then run is the one shown, even
// when the drawing changed the attribute meanwhile.
TEST_F(TrustGateTest, LaterAnswerRunsWhatWasShown) {
  TrustGateSetAsker(&asker);
  asker.later = true;
  TestEnt* e = WithAction(ACTION_RUNSCRIPT, u"ZOOM;");
  EXPECT_TRUE(Click(e));
  EXPECT_EQ(scripts.Count(MSG_ScriptRunText), 0u);
  MSGS_DbFindAtr f{DBATR_EVENT, nullptr};
  auto* ev = static_cast<IMObject*>(e->Msg(MSG_DbFindAtr, MpPtr(&f)));
  ev->Msg(MSG_AtrSetText, MpPtr(u"QUIT;"));
  ASSERT_EQ(asker.tickets.size(), 1u);
  TrustGateAnswer(asker.tickets[0], TRUSTCHOICE_ONCE);
  ASSERT_EQ(scripts.texts.size(), 1u);
  EXPECT_EQ(scripts.texts[0], u"ZOOM;");
  // A ticket is answered once.
  TrustGateAnswer(asker.tickets[0], TRUSTCHOICE_ONCE);
  EXPECT_EQ(scripts.texts.size(), 1u);
}

// Targets that are never opened are refused before anyone is asked.
TEST_F(TrustGateTest, UnsafeTargetsAreRefusedUnasked) {
  TrustGateSetAsker(&asker);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vel-trust-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path prog = dir / "tool.sh";
  const std::filesystem::path launcher = dir / "app.desktop";
  const std::filesystem::path plain = dir / "notes.txt";
  for (const auto& p : {prog, launcher, plain}) std::ofstream(p) << "x\n";
  ::chmod(prog.c_str(), 0755);
  auto wide = [](const std::filesystem::path& p) { return p.u16string(); };

  const struct {
    uint32_t action;
    std::u16string script;
    bool asks;
  } cases[] = {
      {ACTION_OPENURL, u"file:///etc/passwd", false}, {ACTION_OPENURL, u"javascript:alert(1)", false},
      {ACTION_OPENURL, u"/etc/passwd", false},        {ACTION_SHELLOPEN, wide(prog), false},
      {ACTION_SHELLOPEN, wide(launcher), false},      {ACTION_SHELLOPEN, u"smb://host/share", false},
      {ACTION_SHELLOPEN, wide(plain), true},
  };
  for (const auto& c : cases) {
    asker.questions.clear();
    Click(WithAction(c.action, c.script.c_str()));
    EXPECT_EQ(asker.questions.size(), c.asks ? 1u : 0u) << std::string(c.script.begin(), c.script.end());
  }
  EXPECT_EQ(wm.Count(MSG_WMgrShellOpen), 1u);
  std::filesystem::remove_all(dir);
}

// A program starts by argument vector: what a shell would read as a second
// command is only an argument.
TEST_F(TrustGateTest, ProgramStartsWithoutAShell) {
  TrustGateSetAsker(&asker);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vel-spawn-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::u16string d = dir.u16string();
  const std::u16string line = u"/usr/bin/touch " + d + u"/made;touch " + d + u"/injected";
  Click(WithAction(ACTION_DOSCMDWAIT, line.c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir / "made;touch"));
  EXPECT_TRUE(std::filesystem::exists(dir / "injected"));  // the second argument of touch, nothing more
  const std::u16string line2 = u"/usr/bin/touch " + d + u"/a$(touch " + d + u"/b)";
  Click(WithAction(ACTION_DOSCMDWAIT, line2.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir / "b"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b)"));
  std::filesystem::remove_all(dir);
}

// "Open All" lists every target of the children in one question.
TEST_F(TrustGateTest, OpenAllAsksOnceForEveryTarget) {
  TrustGateSetAsker(&asker);
  TestEnt* box = Make();
  TestEnt* a = Make(box);
  TestEnt* b = Make(box);
  TestEnt* c = Make(box);
  MakeAtrEvent(a->Ent(), EVENT_LCLICK, ACTION_OPENURL, u"https://one.example/", nullptr);
  MakeAtrEvent(b->Ent(), EVENT_LCLICK, ACTION_OPENURL, u"https://two.example/", nullptr);
  MakeAtrEvent(c->Ent(), EVENT_LCLICK, ACTION_OPENURL, u"ftp://three.example/", nullptr);
  EXPECT_TRUE(AsBool(box->Msg(MSG_ScriptRunText, MpPtr(u"OPENALL;"))));
  ASSERT_EQ(asker.questions.size(), 1u);
  EXPECT_NE(asker.questions[0].find(u"https://one.example/"), std::u16string::npos);
  EXPECT_NE(asker.questions[0].find(u"https://two.example/"), std::u16string::npos);
  EXPECT_EQ(asker.questions[0].find(u"ftp://"), std::u16string::npos);
  ASSERT_EQ(wm.texts.size(), 2u);
  EXPECT_EQ(wm.texts[0], u"https://one.example/");
  EXPECT_EQ(wm.texts[1], u"https://two.example/");
}

// Object commands run only after the gate; the first ancestor that takes
// the text ends the walk.
TEST_F(TrustGateTest, ObjectCommandIsGated) {
  TrustGateSetAsker(&asker);
  TestEnt* e = WithAction(ACTION_OBJCMD, u"FACTORY;");
  asker.choice = TRUSTCHOICE_REFUSE;
  EXPECT_FALSE(Click(e));
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntIsReadOnly, 0)));
  asker.choice = TRUSTCHOICE_ONCE;
  EXPECT_TRUE(Click(e));
  EXPECT_TRUE(AsBool(e->Msg(MSG_EntIsReadOnly, 0)));
  EXPECT_EQ(asker.questions.size(), 2u);
}

}  // namespace

}  // namespace trust_gate_test
