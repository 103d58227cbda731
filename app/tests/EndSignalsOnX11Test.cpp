// The program ended from outside (a logout's SIGHUP, a kill's SIGTERM) with
// unsaved work, on an Xvfb server and driven by xdotool: it ends by its own
// quit path, as when the display is lost. The drawing's recovery copy
// holds the line drawn, the outside python3 reader says so, the document
// set is kept and standard error says why the program ended.
#include <csignal>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace end_signals_on_x11_test {

using namespace apptest;
namespace {

const char kLines[] = R"(
def visit(r):
    if r['type'] == 2:
        print('line')
every_record(visit)
)";

class EndSignalsOnX11 : public ProgramOnX11 {
 protected:
  EndSignalsOnX11() : ProgramOnX11("velmora-signal", "plan.vmdwg", kLines) {}

  // What the outside reader finds in the drawing on disk.
  std::string ReadBack() {
    const std::string script = ReadBackScript(drawing, kLines);
    std::string out, err;
    if (!vtest::RunPython(script, "", &out, &err, "the recovery copy is read by the outside python3 reader"))
      return out + err;
    return out;
  }
};

TEST_F(EndSignalsOnX11, SigtermAndSighupWriteTheRecoveryCopyFirst) {
  const struct {
    int sig;
    const char* said;
  } cases[] = {
      {SIGTERM, "velmora: ended by SIGTERM; writing recovery copies and ending"},
      {SIGHUP, "velmora: ended by SIGHUP; writing recovery copies and ending"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::error_code ec;
    fs::remove(drawing, ec);
    const std::string set = home + "/.config/velmora/docset.ini";
    fs::remove(set, ec);
    Pt a{}, b{};
    ASSERT_NO_FATAL_FAILURE(StartWithLine(&a, &b));
    std::string why;
    // The line on the screen: the program has made it, and the drawing is
    // changed and not saved.
    ASSERT_TRUE(DarkAt({{(a.x + b.x) / 2, (a.y + b.y) / 2}}, &why)) << why << "\n" << Said();
    EXPECT_FALSE(fs::exists(drawing));
    ASSERT_EQ(::kill(program.Pid(), c.sig), 0);
    EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 128 + c.sig)
        << "(-1: ended by the signal, -2: still running) " << Said();
    EXPECT_NE(Said().find(c.said), std::string::npos) << Said();
    EXPECT_NE(ReadBack().find("line"), std::string::npos) << ReadBack() << "\n" << Said();
    EXPECT_TRUE(fs::exists(set)) << "the quit path keeps the document set";
  }
}

}  // namespace

}  // namespace end_signals_on_x11_test
