/*
 * Tests starting child programs, splitting a command line and reading the process's own arguments
 * and program path. The children that start are short shell scripts, judged by their exit code or
 * by a file they write. Where RunProgram waits, the code comes back through the pointer; where it
 * does not, the test polls for the file.
 */
#include <chrono>
#include <thread>

#include "TestSupport.h"

namespace process_test {

namespace {

using vplat::Err;

// The child under test writes each argument it received on a line of its
// own, so that what arrived can be compared byte for byte.
const char kPrintArgs[] = "printf '%s\\n' \"$@\" > \"$0\"";

TEST(RunProgram, ArgumentsReachTheChildUnchanged) {
  vtest::TempDir dir;
  std::string out = dir / "args.txt";
  std::vector<std::string> args = {
      "plain", "with spaces", "double\"quote",     "single'quote", "$HOME", "`id`", "a;b|c&d", "back\\slash",
      "",      "*",           "\xc3\xa9t\xc3\xa9", "--option",
  };
  // sh -c gives the first argument after the script to $0 and the rest to $@, so out names the
  // file written and args are what is printed into it.
  std::vector<std::string> argv = {"-c", kPrintArgs, out};
  argv.insert(argv.end(), args.begin(), args.end());
  int32_t code = -1;
  ASSERT_TRUE(vplat::RunProgram("/bin/sh", argv, true, &code).Ok());
  EXPECT_EQ(code, 0);
  std::string expected;
  for (const auto& a : args) expected += a + "\n";
  EXPECT_EQ(vtest::ReadText(out), expected);
}

TEST(RunProgram, ExitCodesAndSignals) {
  // $$ is the shell's own process id, so the last script ends itself by SIGTERM, signal 15, which
  // is reported as 128 + 15 = 143.
  struct Case {
    const char* script;
    int32_t code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + 15},
  };
  for (const Case& c : cases) {
    int32_t code = -1;
    ASSERT_TRUE(vplat::RunProgram("/bin/sh", {"-c", c.script}, true, &code).Ok()) << c.script;
    EXPECT_EQ(code, c.code) << c.script;
  }
}

TEST(RunProgram, SearchesPathAndReportsWhatCannotStart) {
  int32_t code = -1;
  EXPECT_TRUE(vplat::RunProgram("sh", {"-c", "exit 7"}, true, &code).Ok());
  EXPECT_EQ(code, 7);

  vtest::TempDir dir;
  vtest::WriteText(dir / "not-executable", "#!/bin/sh\n");
  struct Case {
    std::string program;
    Err expected;
  } cases[] = {
      {dir / "missing", Err::kNotFound},
      {"velmora-no-such-program", Err::kNotFound},
      {dir / "not-executable", Err::kAccessDenied},
      {"", Err::kInvalidArgument},
  };
  for (const Case& c : cases) {
    vplat::Status st = vplat::RunProgram(c.program, {}, true, &code);
    EXPECT_EQ(st.Code(), c.expected) << c.program << ": " << st.Text();
    // code still holds 7 from the run above when the first case starts, so RunProgram itself must
    // set -1 when nothing could start.
    EXPECT_EQ(code, -1);
  }
}

TEST(RunProgram, WithoutWaitingTheChildStillRuns) {
  vtest::TempDir dir;
  std::string out = dir / "done.txt";
  ASSERT_TRUE(vplat::RunProgram("/bin/sh", {"-c", kPrintArgs, out, "ran"}, false).Ok());
  // Waits at most 500 times 10 ms, about 5 seconds, for the whole text to arrive.
  for (int i = 0; i < 500 && vtest::ReadText(out) != "ran\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(vtest::ReadText(out), "ran\n");
}

TEST(SplitCommandLine, Table) {
  // Backslashes are special only before a quote: two become one and the quote still opens, while
  // three become one and a literal quote. Inside quotes, a doubled quote stands for one. A quoted
  // empty string is an argument; blank space alone gives none.
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"\"with space\" x", {"with space", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\\\"quoted\\\"", {"\"quoted\""}},
      {"back\\slash", {"back\\slash"}},
      {"two\\\\\"x y\"", {"two\\x y"}},
      {"three\\\\\\\"x", {"three\\\"x"}},
      {"\"in \"\"quotes\"\"\"", {"in \"quotes\""}},
      {"\"unterminated arg", {"unterminated arg"}},
      {"-update", {"-update"}},
  };
  for (const Case& c : cases) EXPECT_EQ(vplat::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(ProcessFacts, ArgumentsAndProgramFile) {
  std::vector<std::string> args = vplat::ProcessArguments();
  ASSERT_FALSE(args.empty());
  std::string program = vplat::ProgramFile();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program[0], '/');
  // Only the name is searched for, so renaming the test program breaks this test.
  EXPECT_NE(program.find("tarnc_platform_tests"), std::string::npos) << program;
  EXPECT_NE(args[0].find("tarnc_platform_tests"), std::string::npos) << args[0];
}

}  // namespace

}  // namespace process_test
