/*
 * Exercises the system object's messages for running programs, reading the environment and command
 * line, loading modules and announcing the update check, using real child processes and files. The
 * fixture starts the system object over a temporary folder and puts a shell script there that
 * records the arguments it receives; the tests start it through Run and read the record back. The
 * current folder, the plug-in folders and the control list slot are process-wide, so a test that
 * changes one undoes that before it ends.
 */
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "services/plugins/XPMgrFoldersImpl.h"
#include "services/system/tests/SysTestSupport.h"

namespace sys_process_test {

namespace {

using vtest::U16;
using vtest::U8;

class SysProcess : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Start();
    // A program whose path holds a blank; it writes its arguments, one a
    // line, beside itself.
    m_program = Tmp("my prog.sh");
    // printf repeats its format for each argument and still prints one empty line when there are
    // none, so a null argument text is expected to give "\n". The dirname of $0 keeps args.txt
    // beside the script whatever the current folder is.
    vtest::WriteText(m_program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    ::chmod(m_program.c_str(), 0755);
  }
  // Answers 1 when the program was started and 0 when it was not. The request holds bare pointers,
  // so the wide copy of the path has to live until Msg returns.
  uint32_t Run(const std::string& program, const char16_t* args, bool wait) {
    std::u16string p = U16(program);
    MSGS_SysRunProcess r{p.c_str(), args, wait ? 1u : 0u};
    return AsU32(Sys()->Msg(MSG_SysRunProcess, MpPtr(&r)));
  }
  std::string m_program;
};

// The arguments reach the program as the command line splits them, and no
// shell ever sees them: quotes group, and ';', '$(...)' and '|' stay text.
TEST_F(SysProcess, ProgramGetsItsArgumentsWithoutAShell) {
  // In the third case the quotes keep "a b" together and blanks split the rest, giving seven
  // arguments: a b, c;touch, pwned, $(touch, pwned2), | and x.
  struct Case {
    const char16_t* args;
    std::string lines;
  } cases[] = {
      {nullptr, "\n"},
      {u"one", "one\n"},
      {u"\"a b\" c;touch pwned $(touch pwned2) | x", "a b\nc;touch\npwned\n$(touch\npwned2)\n|\nx\n"},
      {u"-update", "-update\n"},
  };
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  // A shell would run the touch commands in the current folder, so that folder is made the one
  // where pwned and pwned2 are looked for below.
  ASSERT_EQ(::chdir(m_tmp.Path().c_str()), 0);
  for (const Case& c : cases) {
    // Without this, a run that wrote nothing could pass on the record of the case before.
    vplat::DeleteFile(Tmp("args.txt"));
    EXPECT_EQ(Run(m_program, c.args, true), 1u) << U8(c.args);
    EXPECT_EQ(vtest::ReadText(Tmp("args.txt")), c.lines) << U8(c.args);
  }
  EXPECT_FALSE(vplat::PathExists(Tmp("pwned")));
  EXPECT_FALSE(vplat::PathExists(Tmp("pwned2")));
  ASSERT_EQ(::chdir(saved), 0);
}

TEST_F(SysProcess, StartWithoutWaitingAndFailures) {
  EXPECT_EQ(Run(m_program, u"late", false), 1u);
  // The message may return before the script has written, so this polls for up to 500 times 10 ms,
  // about 5 seconds. Comparing the whole text also waits out a file that exists but is still
  // empty.
  for (int i = 0; i < 500 && vtest::ReadText(Tmp("args.txt")) != "late\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(vtest::ReadText(Tmp("args.txt")), "late\n");

  EXPECT_EQ(Run(Tmp("missing"), nullptr, true), 0u);
  EXPECT_EQ(Run("", nullptr, true), 0u);
  // The program text is one path, not a command line to split.
  EXPECT_EQ(Run("/bin/echo hello", nullptr, true), 0u);
}

TEST_F(SysProcess, EnvironmentAndCommandLine) {
  {
    // The two bytes C3 A9 are the UTF-8 form of the single unit U+00E9. The variable lasts only
    // for this block, so the same question after it meets an unset name and must get an empty
    // string object, not null.
    vtest::ScopedEnv set("VELMORA_SYS_TEST", "value \xC3\xA9");
    MRef<IStr> v(static_cast<IStr*>(Sys()->Msg(MSG_SysGetEnv, MpPtr(u"VELMORA_SYS_TEST"))));
    ASSERT_TRUE(v);
    EXPECT_EQ(std::u16string(v->StrPtr()), u"value \u00e9");
  }
  MRef<IStr> unset(static_cast<IStr*>(Sys()->Msg(MSG_SysGetEnv, MpPtr(u"VELMORA_SYS_TEST"))));
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->StrLen(), 0u);

  int32_t count = 0;
  auto** argv = static_cast<char16_t**>(Sys()->Msg(MSG_SysGetArgv, MpPtr(&count)));
  const std::vector<std::string> args = vplat::ProcessArguments();
  ASSERT_EQ(count, static_cast<int32_t>(args.size()));
  std::string joined;
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(U8(argv[i]), args[static_cast<size_t>(i)]);
    // The expected command line has a blank after each argument, the last one included.
    joined += args[static_cast<size_t>(i)] + " ";
  }
  EXPECT_EQ(argv[count], nullptr);
  MRef<IStr> line(static_cast<IStr*>(Sys()->Msg(MSG_SysGetCmdLine, 0)));
  EXPECT_EQ(U8(line->StrPtr()), joined);
}

// Modules load as plug-ins do: only from the plug-in folder, past the same
// checks, a bare name meaning that folder whatever the current folder.
TEST_F(SysProcess, ModulesLoadOnlyFromThePluginFolderWhenSafe) {
  Dl_info info = {};
  // cos is overloaded in <cmath>, so the typed pointer picks the double version. dladdr then names
  // the library that holds it, which serves as a real module to copy.
  double (*cosine)(double) = &::cos;
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(cosine), &info), 0);
  vtest::TempDir safe(vtest::PrivateTempParent());
  for (const char* folder : {"/plugins", "/other"}) {
    vplat::MakeFolder(safe.Path() + folder, false, 0755);
    ::chmod((safe.Path() + folder).c_str(), 0755);
    const std::string file = safe.Path() + folder + "/maths.xp";
    ASSERT_TRUE(vplat::CopyFile(info.dli_fname, file, false).Ok());
    ::chmod(file.c_str(), 0644);
  }
  // Only /plugins is registered. The copy in /other has the same content and modes, so its refusal
  // can come only from where it lies.
  xpmgr::SetPluginFoldersForTest({safe.Path() + "/plugins"});
  ASSERT_EQ(::symlink((safe.Path() + "/other/maths.xp").c_str(), (safe.Path() + "/plugins/away.xp").c_str()),
            0);
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  // From here "other/maths.xp" names an existing file, while "maths.xp" does not; the bare name
  // can load only by way of the plug-in folder.
  ASSERT_EQ(::chdir(safe.Path().c_str()), 0);

  struct Case {
    std::string path;
    bool loads;
  } cases[] = {
      {"maths.xp", true},
      {safe.Path() + "/plugins/maths.xp", true},
      {safe.Path() + "/other/maths.xp", false},  // safe, but elsewhere
      {"other/maths.xp", false},
      {"away.xp", false},  // a link out of the plug-in folder
      {"none.xp", false},
  };
  for (const Case& c : cases) {
    const std::u16string path = U16(c.path);
    void* module = Sys()->Msg(MSG_SysLoadLibrary, MpPtr(path.c_str()));
    EXPECT_EQ(module != nullptr, c.loads) << c.path;
    if (!module) continue;
    EXPECT_NE(::dlsym(module, "cos"), nullptr);
    Sys()->Msg(MSG_SysFreeLibrary, MpPtr(module));
  }
  ::chmod((safe.Path() + "/plugins/maths.xp").c_str(), 0666);  // anyone could swap the code in
  // This is the file that loaded above with mode 0644; only its mode has changed.
  EXPECT_EQ(Sys()->Msg(MSG_SysLoadLibrary, MpPtr(u"maths.xp")), nullptr);
  ASSERT_EQ(::chdir(before), 0);
  xpmgr::SetPluginFoldersForTest({});
}

// The controls hear of the update check through their list.
TEST_F(SysProcess, UpdateCheckGoesToTheControlList) {
  struct Controls : IDbObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_DbSendAll) sent.push_back(MPARMPTR(const MSGS_DbSendMsg*)->msg);
      return nullptr;
    }
    std::vector<uint32_t> sent;
  } controls;
  // The recorder lives on the stack, so the real list goes back into its slot before the test ends
  // and TearDown shuts the system down.
  IMObject* saved = pgp[hControlList];
  pgp[hControlList] = &controls;
  Sys()->Msg(MSG_SysBroadcastUpdateCheck, 0);
  pgp[hControlList] = saved;
  EXPECT_EQ(controls.sent, std::vector<uint32_t>{MSG_SysStartUpdateCheck});
}

}  // namespace

}  // namespace sys_process_test
