// The macro manager: reading macro files, the table of macros, running a
// macro through the script manager, and the default macros that only the
// installation's resource folder may hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/macro/MacroImpl.h"

namespace macro_mgr_test {

namespace {

// Checks the macro manager from two sides. The text reader is called directly with a table of
// texts and the definitions that each must give. The manager itself is built by a fixture that
// first fills global slots: the services slot gets a wrapper that sends %RscPath to a temporary
// folder, and the script and system slots share one recorder. Tests then write files, send
// messages to the manager and look at its answers, the script texts it passed on and its log
// lines.
struct ReadCase {
  const char* name;
  std::u16string text;
  std::vector<std::pair<std::u16string, std::u16string>> defs;
  // True when the reader got through the whole text. A false case may still expect the definitions
  // closed before the bad line, as the row with E does.
  bool whole;
};

TEST(MacroRead, DefinitionsAndWhereReadingStops) {
  const ReadCase cases[] = {
      {"lower-case words, CRLF",
       u"macro Zap\r\nLINE;0,0;1,1;\r\nendm\r\n",
       {{u"Zap", u"LINE;0,0;1,1;\n"}},
       true},
      {"comments outside and inside, blanks kept",
       u"// header\n\n  \t\nMACRO A  rest is ignored\n  // not body\n\tZIN;\nENDM trailing\n",
       {{u"A", u"\tZIN;\n"}},
       true},
      {"a line of blanks is a body line", u"MACRO B\nX\n   \nY\nENDM\n", {{u"B", u"X\n   \nY\n"}}, true},
      {"an empty line cuts the definition and the rest",
       u"MACRO C\nX\n\nENDM\nMACRO D\nY\nENDM\n",
       {},
       false},
      {"closed definitions before a bad line stay",
       u"MACRO E\nX\nENDM\nLINE;\nMACRO F\nY\nENDM\n",
       {{u"E", u"X\n"}},
       false},
      {"first line not a definition", u"ZIN;\nMACRO G\nENDM\n", {}, false},
      {"a header without a valid name", u"MACRO 9x\nENDM\n", {}, false},
      {"the end of the text inside a definition", u"MACRO H\nX\n", {}, false},
      {"CR line ends and no final line end", u"MACRO _I1\rA\rENDM", {{u"_I1", u"A\n"}}, true},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const macro::ReadResult r = macro::ReadDefinitions(c.text);
    EXPECT_EQ(r.whole, c.whole);
    // Has to be fatal: the loop below indexes r.defs by the expected count and would run past a
    // shorter result.
    ASSERT_EQ(r.defs.size(), c.defs.size());
    for (size_t i = 0; i < c.defs.size(); ++i) {
      EXPECT_EQ(r.defs[i].name, c.defs[i].first);
      EXPECT_EQ(r.defs[i].body, c.defs[i].second);
    }
  }
}

// Keeps what the macro manager hands on: script texts and log lines.
class Catcher : public IMObject {
 public:
  // One object serves two slots, so the message id tells script text from log line. Both are
  // copied into strings at once, which keeps them readable after the sender's buffers are gone.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_ScriptRunText) ran.emplace_back(MPARMPTR(const char16_t*));
    if (idMsg == MSG_LogLine) log.emplace_back(MPARMPTR(const MSGS_LogLine*)->text);
    return nullptr;
  }
  // Must not delete: the recorder is a plain member of the fixture.
  void Release() override {}
  std::vector<std::u16string> ran, log;
};

// The real services, with "%RscPath" standing for a folder of the test's.
class Services : public IServices {
 public:
  explicit Services(IServices* real) : m_real(real) {}
  // rfind with position 0 is a starts-with test. The prefix is 8 characters long, so
  // %RscPath/default.mac becomes rsc plus /default.mac; other paths and messages go to the real
  // services unchanged.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SvcExpandPath) {
      const auto* r = MPARMPTR(const MSGS_SvcExpandPath*);
      const std::u16string in = r->in;
      if (in.rfind(u"%RscPath", 0) == 0) {
        const std::u16string out = rsc + in.substr(8);
        out.copy(r->out, out.size());
        r->out[out.size()] = 0;
        return r->out;
      }
    }
    return m_real->Msg(idMsg, mp);
  }
  void Release() override {}
  std::u16string rsc;

 private:
  IServices* m_real;
};

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class MacroMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    m_real = MakeCServices();
    ASSERT_NE(m_real, nullptr);
    m_svc = new Services(m_real);
    pgp[hServices] = m_svc;
    pgp[hScriptMgr] = &catcher;
    pgp[hSystemM] = &catcher;
    // An array, not a pointer to a literal: mkdtemp writes the chosen name over the X characters.
    char tmpl[] = "/tmp/velmora-macro-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(::mkdir((dir + "/rsc").c_str(), 0755), 0);
    m_svc->rsc = U16(dir + "/rsc");
    mgr = MakeMacroMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(pgp[hMacroMgr], mgr);
  }
  // The manager goes first, while the slots still hold live services. The wrapper is deleted
  // before the real services it points to.
  void TearDown() override {
    mgr->Release();
    EXPECT_EQ(pgp[hMacroMgr], nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
    delete m_svc;
    m_real->Release();
    InitGPPtrs();
  }
  std::u16string Write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the mode is set. The explicit chmod makes the mode exact whatever the umask is.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return U16(path);
  }
  bool Load(const std::u16string& path) { return AsBool(mgr->Msg(MSG_MacroLoadFile, MpPtr(path.c_str()))); }
  bool Run(const char16_t* name) { return AsBool(mgr->Msg(MSG_MacroRun, MpPtr(name))); }
  bool LogHas(const std::u16string& part) {
    for (const std::u16string& l : catcher.log)
      if (l.find(part) != std::u16string::npos) return true;
    return false;
  }

  Catcher catcher;
  IMObject* mgr = nullptr;
  std::string dir;

 private:
  IServices* m_real = nullptr;
  Services* m_svc = nullptr;
};

TEST_F(MacroMgrTest, AMacroRunsItsBodyByNameInAnyCaseAndTheLastFileWins) {
  EXPECT_TRUE(Load(Write("a.mac", "MACRO ZEXT\nZIN;\nENDM\n")));
  // The second definition is never closed, yet the load counts as a success because zext was read.
  EXPECT_TRUE(Load(Write("b.mac", "macro zext\nZOUT;\nendm\nMACRO Other\n")));  // read in part
  EXPECT_TRUE(Run(u"Zext"));
  // One text only: the body from a.mac was replaced, not run as well.
  ASSERT_EQ(catcher.ran.size(), 1u);
  EXPECT_EQ(catcher.ran[0], u"ZOUT;\n");
  EXPECT_FALSE(Run(u"OTHER"));  // its definition never closed
  EXPECT_FALSE(Run(u"NOSUCH"));
  EXPECT_FALSE(Load(U16(dir + "/missing.mac")));
  EXPECT_FALSE(Load(U16(dir)));  // a folder is no macro file
  EXPECT_TRUE(LogHas(u"macro loaded: ZEXT"));
  EXPECT_TRUE(LogHas(u"macro loaded: zext"));
}

TEST_F(MacroMgrTest, TheErrorFlagIsStoredAsZeroOrOne) {
  EXPECT_EQ(AsInt(mgr->Msg(MSG_MacroGetErr, 0)), 0);
  mgr->Msg(MSG_MacroSetErr, 7);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_MacroGetErr, 0)), 1);
  mgr->Msg(MSG_MacroSetErr, 0);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_MacroGetErr, 0)), 0);
}

// The default macros run whenever the program starts: only a file of the
// resource folder itself, that nobody but root and the user can change,
// is read; every refusal and every macro read is in the log.
TEST_F(MacroMgrTest, DefaultMacrosComeOnlyFromTheResourceFolder) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool loaded;
    std::u16string logged;
  };
  const std::string file = dir + "/rsc/default.mac";
  const std::string body = "MACRO HELLO\nZIN;\nENDM\nMACRO BYE\nZOUT;\nENDM\n";
  const Case cases[] = {
      {"no file: nothing, silently", [] {}, false, u""},
      {"the installation's file", [&] { std::ofstream(file) << body; }, true, u"macro loaded: BYE"},
      {"writable by group",
       [&] {
         std::ofstream(file) << body;
         ::chmod(file.c_str(), 0664);
       },
       false, u"default.mac refused"},
      {"in a folder writable by others",
       [&] {
         // The file is written the same way as in the accepted case, so the refusal comes from the
         // folder's mode.
         std::ofstream(file) << body;
         ::chmod((dir + "/rsc").c_str(), 0777);
       },
       false, u"default.mac refused"},
      {"a link to a file elsewhere",
       [&] {
         std::ofstream(dir + "/elsewhere.mac") << body;
         ASSERT_EQ(::symlink((dir + "/elsewhere.mac").c_str(), file.c_str()), 0);
       },
       false, u"resolves outside the resource folder"},
  };
  // unlink takes away a link without touching its target, and the folder mode is put back to 0755,
  // so no case inherits the file or the folder mode of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(file.c_str());
    ::chmod((dir + "/rsc").c_str(), 0755);
    catcher.log.clear();
    c.arrange();
    EXPECT_EQ(AsBool(mgr->Msg(MSG_MacroLoadDefault, 0)), c.loaded);
    // A refused file must leave the table without HELLO, not just answer false.
    EXPECT_EQ(Run(u"HELLO"), c.loaded);
    if (c.logged.empty()) {
      EXPECT_TRUE(catcher.log.empty());
    } else {
      EXPECT_TRUE(LogHas(c.logged));
    }
    if (c.loaded) {
      EXPECT_TRUE(LogHas(u"macro loaded: HELLO"));
    }
    // Start over with an empty table.
    mgr->Release();
    mgr = MakeMacroMgr();
    ASSERT_NE(mgr, nullptr);
  }
  ::chmod((dir + "/rsc").c_str(), 0755);
}

}  // namespace

}  // namespace macro_mgr_test
