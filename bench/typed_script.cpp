// The cost of a typed command in the running program: the built program on
// an Xvfb server that the benchmark starts, a drawing in a home of its own,
// and "SCRIPT" typed with xdotool to run a script file of N "LINE" commands
// of one segment each, then one of N "UNDO"s, for N = 1,000 and 3,000, and
// for a long session, 10,000 and 30,000. Each script ends with "SAVE": the
// saved file marks its end. The figure is the program's own processor time
// (user and system, from /proc) over the script, printed beside the budget
// of 3 s for 3,000 commands and beside linear growth: three times the steps
// should cost about three times the time (the ratio near 3; for the long
// session's LINEs, within 3.5).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XWindowManager.h"
#include "Xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetS = 3.0;  // for 3,000 commands, and for their 3,000 undos

vtest::Xvfb* Server(std::string* error) {
  static vtest::Xvfb server;
  static bool started = false;
  static std::string failure;
  if (!started && failure.empty()) started = server.Start(1280, 900, &failure);
  *error = failure;
  return started ? &server : nullptr;
}

// The processor time the process used so far, user and system, in seconds.
double ProcessCpuS(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: the fields count from its closing ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(f.c_str(), nullptr, 10);
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

struct Program {
  pid_t pid = -1;
  std::string home, drawing;
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    if (!home.empty()) fs::remove_all(home, ec);
  }
  bool Start(const std::string& display) {
    char tmpl[] = "/tmp/velmora-typed-XXXXXX";
    if (!::mkdtemp(tmpl)) return false;
    home = tmpl;
    drawing = home + "/typed.vmdwg";
    fs::create_directories(home + "/.config/velmora");
    fs::create_directories(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> args = {std::string(VELMORA_BINARY_DIR) + "/bin/velmora", drawing};
    std::vector<std::string> env = {"DISPLAY=" + display,
                                    "HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/.config",
                                    "XDG_DATA_HOME=" + home + "/.local/share",
                                    "XDG_RUNTIME_DIR=" + home + "/run",
                                    "PATH=/usr/bin:/bin",
                                    "LANG=C.UTF-8"};
    std::vector<char*> argv, envp;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) pid = -1;
    return rc == 0;
  }
  bool Alive() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

// The script's file: each line one command.
std::string WriteScript(const std::string& home, const std::string& name, int n, bool lines) {
  const std::string path = home + "/" + name;
  std::ofstream out(path);
  for (int i = 0; i < n; ++i) {
    if (lines)
      out << "LINE;" << i % 100 << ',' << i / 100 << ';' << i % 100 << ".5," << i / 100 << ".7;;\n";
    else
      out << "UNDO;\n";
  }
  out << "SAVE;\n";
  return path;
}

struct Figures {
  double lines = 0, undos = 0;
};
std::map<int, Figures> g_figures;

// Types "SCRIPT" and the file's name, then waits for the drawing the
// script's last command saves; the program's processor time over it, or -1.
double RunScript(const vtest::Xvfb& x, Program& p, const std::string& script) {
  std::error_code ec;
  fs::remove(p.drawing, ec);
  if (!x.Xdotool({"type", "--delay", "5", "SCRIPT"}) || !x.Xdotool({"key", "Return"})) return -1;
  const double before = ProcessCpuS(p.pid);
  if (!x.Xdotool({"type", "--delay", "5", "--", script}) || !x.Xdotool({"key", "Return"})) return -1;
  for (const auto until = Clock::now() + std::chrono::minutes(10); Clock::now() < until && p.Alive();) {
    if (fs::file_size(p.drawing, ec) > 0 && !ec) return ProcessCpuS(p.pid) - before;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

void BM_TypedScript_LinesThenUndos(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string error;
  vtest::Xvfb* x = Server(&error);
  if (!x) return state.SkipWithError(error.c_str());
  if (vtest::FindTool("xdotool").empty())
    return state.SkipWithError("xdotool is missing: install the package xdotool (scripts/deps.sh)");
  Display* d = vtest::OpenWatcherDisplay(x->Display());
  if (!d) return state.SkipWithError("no connection to the Xvfb server");
  for (auto _ : state) {
    Program p;
    if (!p.Start(x->Display())) return XCloseDisplay(d), state.SkipWithError("the program did not start");
    Window w = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(60); !w && Clock::now() < until;)
      if (!(w = vtest::FindTopLevel(d, p.drawing)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!w) return XCloseDisplay(d), state.SkipWithError("no drawing window");
    XWindowAttributes wa;
    Window child = 0;
    int wx = 0, wy = 0;
    XGetWindowAttributes(d, w, &wa);
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &child);
    // A click on the canvas gives it the keys, as the tests of the program do.
    if (!x->Xdotool(
            {"mousemove", std::to_string(wx + wa.width * 8 / 10), std::to_string(wy + wa.height * 2 / 10)}) ||
        !x->Xdotool({"click", "1"}))
      return XCloseDisplay(d), state.SkipWithError("xdotool failed");
    const double lines = RunScript(*x, p, WriteScript(p.home, "lines.scr", n, true));
    const double undos = lines < 0 ? -1 : RunScript(*x, p, WriteScript(p.home, "undos.scr", n, false));
    if (lines < 0 || undos < 0)
      return XCloseDisplay(d), state.SkipWithError("a script did not end with its save");
    state.SetIterationTime(lines + undos);
    state.counters["lines_cpu_s"] = lines;
    state.counters["undos_cpu_s"] = undos;
    g_figures[n] = {lines, undos};
  }
  XCloseDisplay(d);
}
BENCHMARK(BM_TypedScript_LinesThenUndos)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Each pair of runs, the larger three times the smaller: the ratio of their
// times beside 3, linear growth.
void PrintPair(int small, int large, double budget) {
  const auto a = g_figures.find(small), b = g_figures.find(large);
  if (a == g_figures.end() || b == g_figures.end()) return;
  std::printf("\nprocessor time of the running program (s)   %6d steps   %6d steps   ratio (linear: 3)\n",
              small, large);
  std::printf("  LINE commands                              %12.2f   %12.2f   %5.2f\n", a->second.lines,
              b->second.lines, b->second.lines / a->second.lines);
  std::printf("  UNDOs                                      %12.2f   %12.2f   %5.2f\n", a->second.undos,
              b->second.undos, b->second.undos / a->second.undos);
  if (budget > 0)
    std::printf("  budget for %d of each: %.1f s: lines %s, undos %s\n", large, budget,
                b->second.lines <= budget ? "within" : "OVER", b->second.undos <= budget ? "within" : "OVER");
}

void PrintFigures() {
  PrintPair(1000, 3000, kBudgetS);
  PrintPair(10000, 30000, 0);
  const auto a = g_figures.find(10000), b = g_figures.find(30000);
  if (a != g_figures.end() && b != g_figures.end())
    std::printf("  goal: 30,000 LINEs within 3.5 times 10,000: %s\n",
                b->second.lines <= 3.5 * a->second.lines ? "within" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintFigures();
  return 0;
}
