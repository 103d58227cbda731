#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tarnc.h"

namespace script_mgr_test {

namespace {

// The question FakeWinMgr answers. The two messages below travel the other way: the manager sends
// them to the command manager, where Receiver counts them among the others.
constexpr MSGID kKeyBreakPending = MSGC_KEY | 0x00;
constexpr MSGID kKeyScriptLive = MSGC_KEY | 0x0A;
constexpr MSGID kKeyScriptBreak = MSGC_KEY | 0x0B;

// Stands for the command manager, a target or the application object: keeps
// the keys and the other messages it is sent.
class Receiver : public IMObject {
 public:
  // Grows over all scripts run in a test until Feed or the test clears it, so some expectations
  // hold the output of several runs.
  std::u16string keys;
  std::vector<MSGID> others;
  std::vector<std::u16string> lines;
  // Called while the manager is still delivering the key, which lets a test start a script from
  // inside another one.
  std::function<void(char16_t)> onKey;

  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_ScriptKey) {
      // The key is stored before the hook runs, so whatever a script started by the hook feeds
      // comes after the key that started it.
      keys.push_back(static_cast<char16_t>(mp));
      if (onKey) onKey(static_cast<char16_t>(mp));
    } else if (idMsg == MSG_ScriptTypedLine) {
      lines.emplace_back(MPARMPTR(const char16_t*));
    } else {
      others.push_back(idMsg);
    }
    return nullptr;
  }
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (MSGID m : others) n += m == id;
    return n;
  }
};

// Answers whether Esc is pending, after a number of questions.
class FakeWinMgr : public IMObject {
 public:
  // How many questions are answered with no before the one yes; negative means Esc is never
  // pending.
  int escAfter = -1;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != kKeyBreakPending) return nullptr;
    if (escAfter < 0) return nullptr;
    // With escAfter at 2 the questions see 2, 1 and 0: no, no, yes. The count is then -1, and the
    // check above answers no from there on, so Esc is reported once.
    return RtnBool(escAfter-- == 0);
  }
};

// Holds the manager under test and the objects it talks to. The slots keep plain addresses of
// m_cmds and m_win, so these members must outlive the manager.
class ScriptMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    m_queue = MakeMsgQueue2(MQTYPE_MAIN);
    pgp[hMsgQueue] = m_queue;
    pgp[hCmdMgr] = &m_cmds;
    pgp[hWinMgr] = &m_win;
    m_mgr = MakeScriptMgr();
    ASSERT_NE(m_mgr, nullptr);
  }
  void TearDown() override {
    // Null when a test has released the manager itself; releasing it here again would be one
    // release too many.
    if (m_mgr) m_mgr->Release();
    // The manager must have emptied its own slot and the live text slot on its way out. The check
    // stands before InitGPPtrs so that it sees what the manager left.
    EXPECT_EQ(pgp[hScriptMgr], nullptr);
    EXPECT_EQ(pgp[pLiveText], nullptr);
    if (m_queue) m_queue->Release();
    InitGPPtrs();
  }

  void Run(const char16_t* text) { m_mgr->Msg(MSG_ScriptRunText, MpPtr(text)); }
  void Pump() { m_queue->Msg(MSG_MQDispatch, 0); }
  // Runs one script and answers only its keys, since the earlier ones are cleared first. One Pump
  // is enough: it feeds the script to its end or to the next wait for live input.
  std::u16string Feed(const char16_t* text) {
    m_cmds.keys.clear();
    Run(text);
    Pump();
    return m_cmds.keys;
  }
  bool Running() { return AsBool(m_mgr->Msg(MSG_ScriptIsRunning, 0)); }
  // An empty slot reads as "(null)", which keeps a wait without preset text apart from one with
  // it.
  std::u16string LiveSlot() {
    const auto* p = reinterpret_cast<const char16_t*>(pgp[pLiveText]);
    return p ? std::u16string(p) : u"(null)";
  }

  IMsgQueue* m_queue = nullptr;
  Receiver m_cmds;
  FakeWinMgr m_win;
  IScriptMgr* m_mgr = nullptr;
};

// Feeding rules outside raw mode: a semicolon becomes Enter, line ends vanish, a bar becomes Esc
// (0x1b), and a backslash makes the next character plain. Quoted text passes unchanged. A slash or
// a colon drops the rest of its line, so "a/b;c", a line end and "d" give "ad", with the semicolon
// lost too. A backslash at the very end feeds nothing.
TEST_F(ScriptMgrTest, FeedsAsTyped) {
  struct Case {
    const char16_t* text;
    const char16_t* keys;
  };
  const Case cases[] = {
      {u"LINE;0,0;10,10;;", u"LINE\r0,0\r10,10\r\r"},
      {u"TEXT \"a;b|c/d:e\";", u"TEXT \"a;b|c/d:e\"\r"},
      {u"'x;y';", u"'x;y'\r"},
      {u"A\n// note\nB\n:start\nC", u"ABC"},
      {u"L1\r\nL2;\r\n", u"L1L2\r"},
      {u"X|Y", u"X\x1bY"},
      {u"a\\;b\\|c\\\\d\\\"e", u"a;b|c\\d\"e"},
      {u"ab\\", u"ab"},
      {u"a/b;c\nd", u"ad"},
      {u"a:label\n", u"a"},
      {u"// only a comment", u""},
  };
  for (const Case& c : cases) {
    // The failure text narrows each UTF-16 unit to a char, which is enough for the plain ASCII
    // texts in the table.
    EXPECT_EQ(Feed(c.text), c.keys) << std::string(c.text,
                                                   c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_FALSE(Running());
  }
}

// Raw mode lets bars, colons and slashes through as they are. Semicolons still become Enter,
// quotes and backslashes still protect them, and line ends are still dropped.
TEST_F(ScriptMgrTest, RawModeKeepsCommentsAndBars) {
  m_mgr->Msg(MSG_ScriptSetRaw, 1);
  EXPECT_EQ(Feed(u"a|b:c//d;\"x;\"\\;\r\n"), u"a|b:c//d\r\"x;\";");
  m_mgr->Msg(MSG_ScriptSetRaw, 0);
  // The expected text is split in two because "\x1b" directly followed by b would be read as one
  // longer hex escape.
  EXPECT_EQ(Feed(u"a|b:c"),
            u"a\x1b"
            u"b");
}

TEST_F(ScriptMgrTest, StartingTellsTheCommandManagerAndFeedsThroughTheQueue) {
  Run(u"ABC;");
  EXPECT_EQ(m_cmds.Count(MSG_ScriptStart), 1u);
  EXPECT_TRUE(Running());
  // Run has only posted the feed; no key arrives before the queue is dispatched.
  EXPECT_EQ(m_cmds.keys, u"");
  Pump();
  EXPECT_EQ(m_cmds.keys, u"ABC\r");
  EXPECT_FALSE(Running());

  // Empty and null texts start no script: the start count stays at 1 and nothing is left running.
  Run(u"");
  Run(nullptr);
  EXPECT_EQ(m_cmds.Count(MSG_ScriptStart), 1u);
  EXPECT_FALSE(Running());
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptCmdEnded, 1), nullptr);
}

// Both $(LIVE) and ^D stop the feed until a resume. Preset text follows "live=" up to the bracket,
// or ^D up to the semicolon. That semicolon only closes the preset: "A^Dabc;B;" feeds A, waits
// with "abc" in the slot, then feeds B and a single Enter.
TEST_F(ScriptMgrTest, PausesForLiveInput) {
  struct Case {
    const char16_t* text;
    const char16_t* live;  // what slot pLiveText holds while waiting
  };
  const Case cases[] = {
      {u"A$(LIVE)B;", u"(null)"}, {u"A$(live=abc)B;", u"abc"}, {u"A^D;B;", u"(null)"},
      {u"A^Dabc;B;", u"abc"},     {u"A$(Live=)B;", u"(null)"},
  };
  for (const Case& c : cases) {
    const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // Feed clears the keys but not the other messages, so they are emptied here to make the count
    // of 1 below hold for each case.
    m_cmds.others.clear();
    EXPECT_EQ(Feed(c.text), u"A") << name;
    EXPECT_TRUE(Running()) << name;
    EXPECT_EQ(m_cmds.Count(kKeyScriptLive), 1u) << name;
    EXPECT_EQ(LiveSlot(), c.live) << name;

    // A held script ignores the resume.
    m_mgr->Msg(MSG_ScriptHold, 1);
    m_mgr->Msg(MSG_ScriptResume, 0);
    Pump();
    EXPECT_EQ(m_cmds.keys, u"A") << name;
    m_mgr->Msg(MSG_ScriptHold, 0);
    // The resume sent during the hold was not remembered, so lifting the hold needs a new one.
    m_mgr->Msg(MSG_ScriptResume, 0);
    // The resume itself empties the slot, before the queue feeds the rest of the script.
    EXPECT_EQ(LiveSlot(), u"(null)") << name;
    Pump();
    EXPECT_EQ(m_cmds.keys, u"AB\r") << name;
    EXPECT_FALSE(Running()) << name;
  }
}

// While a script waits for live input, MSG_ScriptEnter sends the Enter straight on and the wait
// goes on. With no script waiting it runs an Enter as a script, which arrives only after Pump.
TEST_F(ScriptMgrTest, EnterAnswersLiveInputOrRunsAnEnter) {
  EXPECT_EQ(Feed(u"A$(LIVE)B"), u"A");
  m_mgr->Msg(MSG_ScriptEnter, 0);
  EXPECT_EQ(m_cmds.keys, u"A\r");  // at once, not through the queue
  EXPECT_TRUE(Running());
  m_mgr->Msg(MSG_ScriptAbortAll, 0);
  EXPECT_FALSE(Running());
  EXPECT_EQ(pgp[pLiveText], nullptr);

  // An aborted wait does not hold up the next script.
  m_cmds.keys.clear();
  m_mgr->Msg(MSG_ScriptEnter, 0);
  Pump();
  EXPECT_EQ(m_cmds.keys, u"\r");
}

// A script started in the middle of another goes on top of it, and the outer one continues when it
// ends. For "aNb;" the N starts "in;", so a and N are followed by "in" and Enter, and only then by
// b and its Enter.
TEST_F(ScriptMgrTest, AScriptStartedByAKeyRunsFirst) {
  m_cmds.onKey = [this](char16_t ch) {
    if (ch == u'N') Run(u"in;");
  };
  EXPECT_EQ(Feed(u"aNb;"), u"aNin\rb\r");
  // The last character of a script starts the next one after the first
  // has ended.
  EXPECT_EQ(Feed(u"aN"), u"aNin\r");
  EXPECT_FALSE(Running());
  // Two outer scripts and two started by the N, one in each.
  EXPECT_EQ(m_cmds.Count(MSG_ScriptStart), 4u);
}

TEST_F(ScriptMgrTest, PopAndAbort) {
  Run(u"outer;");
  Run(u"inner;");
  // Takes off only the top script, "inner;", before any of it was fed; "outer;" stays and is fed
  // by the next Pump.
  m_mgr->Msg(MSG_ScriptPop, 0);
  Pump();
  EXPECT_EQ(m_cmds.keys, u"outer\r");

  Run(u"x;");
  Run(u"y;");
  m_mgr->Msg(MSG_ScriptAbortAll, 0);
  EXPECT_FALSE(Running());
  m_mgr->Msg(MSG_ScriptPop, 0);  // nothing to pop
  Pump();
  // The keys were not cleared since the first half, so the unchanged text shows that neither x nor
  // y was fed.
  EXPECT_EQ(m_cmds.keys, u"outer\r");
}

// Esc is asked about before each character. The first two questions are answered no and let i and
// n through; the third is answered yes and ends the outer script along with the inner one, with a
// single break message.
TEST_F(ScriptMgrTest, EscBreaksEveryScript) {
  m_win.escAfter = 2;
  Run(u"outer;");
  Run(u"inner;");
  Pump();
  EXPECT_EQ(m_cmds.keys, u"in");
  EXPECT_FALSE(Running());
  EXPECT_EQ(m_cmds.Count(kKeyScriptBreak), 1u);
}

// Once SCRIPT_MAX_DEPTH scripts are stacked, a further one is refused: it sends no start message
// and its b is never fed.
TEST_F(ScriptMgrTest, NestingIsBounded) {
  for (int32_t i = 0; i < SCRIPT_MAX_DEPTH; ++i) Run(u"a");
  Run(u"b");
  EXPECT_EQ(m_cmds.Count(MSG_ScriptStart), size_t(SCRIPT_MAX_DEPTH));
  Pump();
  EXPECT_EQ(m_cmds.keys, std::u16string(SCRIPT_MAX_DEPTH, u'a'));
}

TEST_F(ScriptMgrTest, KeysGoToTheTargetElseTheCommandManagerElseTheApplication) {
  Receiver target, app;
  m_mgr->Msg(MSG_ScriptSetTarget, MpPtr(&target));
  // Feed answers the command manager's keys, so the empty text shows that the target took them
  // instead.
  EXPECT_EQ(Feed(u"t;"), u"");
  EXPECT_EQ(target.keys, u"t\r");
  m_mgr->Msg(MSG_ScriptSetTarget, 0);
  EXPECT_EQ(Feed(u"c;"), u"c\r");

  // Without either the manager builds typed lines for the application.
  pgp[hCmdMgr] = nullptr;
  pgp[hApplication] = &app;
  // The semicolon completes "abc" as a line. "de" has no Enter behind it, so it stays in the line
  // being built and is not sent.
  Run(u"abc;de");
  Pump();
  EXPECT_EQ(app.lines, std::vector<std::u16string>{u"abc"});
  Run(u"f;");
  Pump();
  // A new script empties the line typed so far.
  EXPECT_EQ(app.lines, (std::vector<std::u16string>{u"abc", u"f"}));

  // Typed characters beyond the line are dropped.
  Run((std::u16string(300, u'x') + u";").c_str());
  Pump();
  ASSERT_EQ(app.lines.size(), 3u);
  // Of 300 characters the first SCRIPT_TYPED_LINE - 1 are kept. The Enter after the dropped ones
  // still sends the line.
  EXPECT_EQ(app.lines[2], std::u16string(SCRIPT_TYPED_LINE - 1, u'x'));
}

// Variable names ignore case. Setting a new name answers 0, setting a known one answers 1 and
// changes its string in place, so the pointer got for W before the second set shows "7" after it.
TEST_F(ScriptMgrTest, Variables) {
  MSGS_ScriptSetVar w{u"W", u"12.5"};
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptSetVar, MpPtr(&w)), nullptr);
  auto* value = static_cast<IStr*>(m_mgr->Msg(MSG_ScriptGetVar, MpPtr(u"W")));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::u16string(value->StrPtr()), u"12.5");
  MSGS_ScriptSetVar w2{u"w", u"7"};
  EXPECT_EQ(AsU32(m_mgr->Msg(MSG_ScriptSetVar, MpPtr(&w2))), 1u);
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptGetVar, MpPtr(u"W")), value);
  EXPECT_EQ(std::u16string(value->StrPtr()), u"7");

  struct Case {
    const char16_t* text;
    const char16_t* value;  // null: answers 0
  };
  // MSG_ScriptExpandVar takes a whole "$(name)" text. LIVE is kept for live input and is not
  // looked up as a variable; a bare, unknown, empty or cut-off name answers 0 as well.
  const Case cases[] =
      {
          {u"$(W)", u"7"}, {u"$(w)", u"7"},    {u"$(LIVE)", nullptr}, {u"$(live=W)", nullptr},
          {u"W", nullptr}, {u"$(X)", nullptr}, {u"$()", nullptr},     {u"$(", nullptr},
          {u"$(W]", u"7"},  // the name ends before the last character, whatever it is
      };
  for (const Case& c : cases) {
    const auto* got = static_cast<const char16_t*>(m_mgr->Msg(MSG_ScriptExpandVar, MpPtr(c.text)));
    const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    if (!c.value)
      EXPECT_EQ(got, nullptr) << name;
    else
      EXPECT_EQ(std::u16string(got ? got : u"(null)"), c.value) << name;
  }
  auto* tree = static_cast<INameTree*>(m_mgr->Msg(MSG_ScriptGetVarTree, 0));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->NameCount(), 1u);
  m_mgr->Msg(MSG_ScriptClearVars, 0);
  // Clearing empties the tree but keeps the tree object, so the pointer fetched before is still
  // usable.
  EXPECT_EQ(tree->NameCount(), 0u);
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptGetVar, MpPtr(u"W")), nullptr);
}

// A label counts only at the start of a line and as a whole name, in any case: ":targetX" does not
// match "target". The jump is made before the first Pump, so a found label skips all text before
// it, and a missing one leaves the script to be fed from its start. In the last case the colon
// stands inside a line, so it is no goto target, yet it still drops the rest of that line.
TEST_F(ScriptMgrTest, GotoMovesToTheLabelLine) {
  struct Case {
    const char16_t* text;
    const char16_t* label;
    bool found;
    const char16_t* keys;
  };
  const Case cases[] = {
      {u"A;\n:skip\nB;\n:Target\nC;", u"target", true, u"C\r"},
      {u"A;\r\n:target\r\nC;\r\n", u"TARGET", true, u"C\r"},
      {u"A;\n:targetX\nB;\n:target", u"target", true, u""},
      {u"A;\n:targetX\nB;", u"target", false, u"A\rB\r"},
      {u"A; :target\nB;", u"target", false, u"A\r B\r"},
  };
  for (const Case& c : cases) {
    const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    m_cmds.keys.clear();
    Run(c.text);
    EXPECT_EQ(AsBool(m_mgr->Msg(MSG_ScriptGoto, MpPtr(c.label))), c.found) << name;
    Pump();
    EXPECT_EQ(m_cmds.keys, c.keys) << name;
  }
  // All scripts have ended by now, and without a running one there is nothing to search.
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptGoto, MpPtr(u"target")), nullptr);
}

TEST_F(ScriptMgrTest, RunsAFile) {
  char path[] = "/tmp/scriptXXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  // 15 bytes: 6 for the first line with its line end, 5 for the comment line, 4 for "1,2;". The
  // terminating zero is not written.
  ASSERT_EQ(::write(fd, "LINE;\n// c\n1,2;", 15), 15);
  ::close(fd);
  // Taken after mkstemp has put the real name into path; the - 1 leaves out the terminating zero.
  const std::u16string wide(path, path + sizeof path - 1);
  EXPECT_EQ(AsU32(m_mgr->Msg(MSG_ScriptRunFile, MpPtr(wide.c_str()))), 1u);
  Pump();
  EXPECT_EQ(m_cmds.keys, u"LINE\r1,2\r");
  std::remove(path);
  // A file that is gone and a null path both answer 0 and start nothing, so the start count below
  // is still 1.
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptRunFile, MpPtr(wide.c_str())), nullptr);
  EXPECT_EQ(m_mgr->Msg(MSG_ScriptRunFile, 0), nullptr);
  EXPECT_EQ(m_cmds.Count(MSG_ScriptStart), 1u);
}

// Without a main queue the script is fed at once.
TEST_F(ScriptMgrTest, WithoutAQueueFeedsAtOnce) {
  // The slot is emptied after the manager was made, so the manager must look the queue up when a
  // script is run. The order of the keys is the same as with a queue.
  pgp[hMsgQueue] = nullptr;
  m_cmds.onKey = [this](char16_t ch) {
    if (ch == u'N') Run(u"in;");
  };
  Run(u"aNb;");
  EXPECT_EQ(m_cmds.keys, u"aNin\rb\r");
  pgp[hMsgQueue] = m_queue;
}

// Releases the manager while one script waits for live input and another lies on top of it with
// its feed still posted.
TEST_F(ScriptMgrTest, EndsWithScriptsRunning) {
  Run(u"A^Dpreset;B");
  Pump();
  EXPECT_EQ(LiveSlot(), u"preset");
  Run(u"more");
  m_mgr->Release();
  // Keeps TearDown from releasing the manager a second time; its checks that the slots are empty
  // still run.
  m_mgr = nullptr;
  Pump();  // the posted feed finds no manager to reach
  EXPECT_EQ(m_cmds.keys, u"A");
}

}  // namespace

}  // namespace script_mgr_test
