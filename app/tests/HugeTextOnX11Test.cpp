// A drawing whose one text is far taller than the window opens and draws as
// quickly, and in as little memory, as the same drawing with a text of an
// ordinary height: the program draws only the parts of the glyphs that land
// in its window. The program makes the drawing; the outside python3 reader
// and writer change the text's height. A script that writes a text of a
// hundred thousand characters leaves the program ready for the next command
// within seconds, and the saved drawing holds the whole text.
#include <fstream>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace huge_text_on_x11_test {

using namespace apptest;
namespace {

// The saved drawing's texts and lines, as the outside reader finds them.
constexpr char kReadBack[] = R"(
import velbodies
def visit(r):
    if r['type'] == 5 and 'header' in r:
        f = velbodies.decode(5, d['header']['version'], bytes.fromhex(r['body']))
        print('text', f['text'], f['txstyle']['height'])
    if r['type'] == 2:
        f = velbodies.decode(2, d['header']['version'], bytes.fromhex(r['body']))
        print('line', *('%g' % v for v in nums([f['p1'], f['p2']])))
every_record(visit)
)";

// Sets the height of every text of the drawing at PATH to HEIGHT, through
// the outside reader and writer; prints "set". Runs after kRewritePrelude.
constexpr char kSetHeight[] = R"(
texts = 0
def visit(recs):
    global texts
    for r in recs:
        if r.get('type') == 5 and 'header' in r:
            f = velbodies.decode_record(r, version, exact=True)
            f['txstyle']['height'] = HEIGHT
            r['body'] = velbodies.encode(5, version, f).hex()
            texts += 1
        visit(r['children'])
visit(d['records'])
write_back()
print('set' if texts == 1 else 'texts: %d' % texts)
)";

// The CPU seconds a process has used, and its peak of resident memory in MiB.
struct Use {
  double cpu = -1;
  double peakMiB = -1;
};

Use UseOf(pid_t pid) {
  Use u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis: utime and stime are
  // the 12th and 13th of them.
  const size_t close = all.rfind(')');
  if (close != std::string::npos) {
    std::istringstream in(all.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && in >> field; ++i)
      if (i >= 12) ticks += std::stod(field);
    u.cpu = ticks / double(::sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) u.peakMiB = std::stod(line.substr(6)) / 1024;
  return u;
}

class HugeTextOnX11 : public ProgramOnX11 {
 protected:
  HugeTextOnX11() : ProgramOnX11("velmora-hugetext", "text.vmdwg", kReadBack) {}

  void SetHeight(double height) {
    std::string out, err;
    std::ostringstream h;
    h.precision(17);
    h << height;
    ASSERT_TRUE(
        vtest::RunPython(PeerPaths(drawing) + "HEIGHT = " + h.str() + "\n" + kRewritePrelude + kSetHeight, "",
                         &out, &err, "the outside writer sets the text's height"))
        << err;
    ASSERT_EQ(out, "set\n") << err;
  }

  // Opens the drawing and waits until the program has used no more than a
  // few milliseconds of CPU for a second (it has drawn its window and waits
  // for input), for at most two minutes; what it used by then.
  Use OpenAndSettle() {
    Start();
    if (HasFatalFailure()) {
      const Use u = UseOf(program.Pid());
      ADD_FAILURE() << "no window after " << u.cpu << " s of CPU, at " << u.peakMiB << " MiB";
      return u;
    }
    return Settle();
  }
  // Waits until the running program has used no more than a few
  // milliseconds of CPU for a second, for at most two minutes; what it used
  // by then.
  Use Settle() {
    Use u;
    const pid_t pid = program.Pid();
    double last = UseOf(pid).cpu;
    for (const auto until = Clock::now() + std::chrono::minutes(2); Clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      u = UseOf(pid);
      if (u.cpu >= 0 && u.cpu - last < 0.05) return u;
      last = u.cpu;
    }
    ADD_FAILURE() << "the program was still busy after two minutes, at " << u.cpu << " s of CPU and "
                  << u.peakMiB << " MiB\n"
                  << Said();
    return u;
  }
};

// A text typed at the origin of a new drawing, which the program saves; then
// the same drawing with the text 1,000 and 1,000,000 units high (the window
// shows a few units across). Each opens in a run of its own of the program,
// which takes at most a few CPU seconds more than with the typed text (its
// whole start included) and at most 50 MB more memory.
TEST_F(HugeTextOnX11, ATextOfAnyHeightDrawsInLittleTimeAndMemory) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  FocusCanvas();
  ASSERT_TRUE(Type("TEXT2;HelloWorld!;0,0;|"));
  const std::string saved = SavedHolding("text HelloWorld!");
  ASSERT_NE(saved.find("text HelloWorld!"), std::string::npos) << saved << "\n" << Said();
  program.Kill();

  const Use ordinary = OpenAndSettle();
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(ordinary.cpu, 0);
  ASSERT_GT(ordinary.peakMiB, 0);
  program.Kill();
  for (double height : {1000.0, 1e6}) {
    SCOPED_TRACE(height);
    ASSERT_NO_FATAL_FAILURE(SetHeight(height));
    const Use huge = OpenAndSettle();
    EXPECT_LE(huge.cpu, ordinary.cpu + 3) << "CPU seconds, against " << ordinary.cpu << "\n" << Said();
    EXPECT_LE(huge.peakMiB, ordinary.peakMiB + 50) << "MiB at the peak, against " << ordinary.peakMiB;
    std::printf("text height %g: %.2f s of CPU and %.0f MiB at the peak (typed text: %.2f s, %.0f MiB)\n",
                height, huge.cpu, huge.peakMiB, ordinary.cpu, ordinary.peakMiB);
    program.Kill();
  }
}

// A script types a text of 100,000 characters (words run together, as a
// long list of part codes) and then draws a line. The program
// answers the next command after a few CPU seconds (it once took most of a
// minute, and minutes with the address checks), and the saved drawing holds
// the whole text and the line.
TEST_F(HugeTextOnX11, AScriptsHundredThousandCharacterTextLeavesTheProgramReady) {
  // About a second and a half here in the optimised build (13 s before),
  // about 27 s with the address checks (minutes before).
#if defined(__SANITIZE_ADDRESS__)
  constexpr double kScriptCpu = 60;
#else
  constexpr double kScriptCpu = 6;
#endif
  std::string text;
  static constexpr const char* kWords[] = {"Wall", "beam", "2x4", "north", "detail", "A-12", "sill", "grade"};
  for (size_t i = 0; text.size() < 100000; ++i) text += std::string(kWords[i * 7 % 8]) + "_";
  text.resize(100000);
  text.back() = 'Z';
  const std::string scr = home + "/long.scr";
  {
    std::ofstream out(scr, std::ios::binary);
    out << "TEXT2;\n" << text << ";\n0,0;\nLINE;\n1,2;\n30,40;\n;\n";
    ASSERT_TRUE(out.flush()) << "cannot write " << scr;
  }
  Start();
  ASSERT_FALSE(HasFatalFailure());
  FocusCanvas();
  const Use before = Settle();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Type("SCRIPT;" + scr + ";"));
  const Use after = Settle();
  ASSERT_FALSE(HasFailure());
  std::printf("a script with a text of %zu characters: %.2f s of CPU\n", text.size(), after.cpu - before.cpu);
  EXPECT_LE(after.cpu - before.cpu, kScriptCpu) << "CPU seconds for the script\n" << Said();
  const std::string saved = SavedHolding("line");
  EXPECT_NE(saved.find("text " + text + " "), std::string::npos)
      << "the saved text is not the typed one: " << saved.substr(0, 300) << "\n"
      << Said();
  EXPECT_NE(saved.find("line 1 2 30 40"), std::string::npos) << saved.substr(0, 300) << "\n" << Said();
  // The saved drawing opens again as quickly, in a run of its own.
  program.Kill();
  const Use opened = OpenAndSettle();
  ASSERT_FALSE(HasFailure());
  std::printf("the saved drawing opens in %.2f s of CPU\n", opened.cpu);
  EXPECT_LE(opened.cpu, 20) << "CPU seconds to open the saved drawing\n" << Said();
}

}  // namespace

}  // namespace huge_text_on_x11_test
