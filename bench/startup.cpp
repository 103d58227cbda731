// Start-up of the installed program to its first painted window, and its
// shut-down after the window manager's close request, on an Xvfb server;
// beside the same two steps of xlogo, a small program of the X toolkit that
// opens one window and paints it. The program is installed with
// `cmake --install` into a prefix of the benchmark's own and runs with a
// home of its own. Each repetition is one start; the median is the figure.
// The peak resident size after start-up is the counter peak_rss_MiB.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <string>
#include <thread>
#include <vector>

#include "XWindowManager.h"
#include "Xvfb.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

vtest::Xvfb* Server() {
  static vtest::Xvfb server;
  static bool started = false;
  static std::string error;
  if (!started && error.empty()) started = server.Start(1280, 900, &error);
  return started ? &server : nullptr;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  std::vector<std::string> a = args, e = env;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, a[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Folders the benchmark made, removed when it ends.
struct TempFolders {
  std::vector<std::string> made;
  ~TempFolders() {
    std::error_code ec;
    for (const std::string& f : made) fs::remove_all(f, ec);
  }
};
TempFolders& Temps() {
  static TempFolders temps;
  return temps;
}

// The installed program, made once.
const std::string& Installed() {
  static std::string program = [] {
    char tmpl[] = "/tmp/velmora-bench-XXXXXX";
    const char* prefix = ::mkdtemp(tmpl);
    if (!prefix) return std::string();
    Temps().made.emplace_back(prefix);
    const pid_t pid =
        Spawn({VELMORA_CMAKE, "--install", VELMORA_BINARY_DIR, "--prefix", prefix}, {"PATH=/usr/bin:/bin"});
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return std::string();
    return std::string(prefix) + "/bin/velmora";
  }();
  return program;
}

std::vector<std::string> SessionEnv(const std::string& display) {
  static const std::string home = [] {
    char tmpl[] = "/tmp/velmora-bench-home-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (made) Temps().made.emplace_back(made);
    return std::string(made ? made : "/tmp");
  }();
  fs::create_directories(home + "/run");
  fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
  return {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
          "XDG_RUNTIME_DIR=" + home + "/run", "PATH=/usr/bin:/bin"};
}

// A window of the given name, mapped, that shows anything but black; 0 until
// there is one. The server starts black and a window shows black until its
// program paints it.
Window PaintedWindow(Display* d, const char* name) {
  return vtest::FindTopLevel(d, name, [d](Window w, const XWindowAttributes& wa) {
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(wa.width), static_cast<unsigned>(wa.height),
                            AllPlanes, ZPixmap);
    if (!img) return false;
    bool painted = false;
    for (int y = 0; y < wa.height && !painted; y += 7)
      for (int x = 0; x < wa.width && !painted; x += 7)
        if (XGetPixel(img, x, y) & 0xFFFFFF) painted = true;
    XDestroyImage(img);
    return painted;
  });
}

double PeakRssMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// One start: to the first painted window (the iteration's time), then the
// close request to the end of the process.
void StartAndClose(benchmark::State& state, const std::vector<std::string>& args, const char* title) {
  vtest::Xvfb* x = Server();
  if (!x) return state.SkipWithError("Xvfb did not start: install the package xvfb (scripts/deps.sh)");
  Display* d = XOpenDisplay(x->Display().c_str());
  if (!d) return state.SkipWithError("no connection to the Xvfb server");
  double startMs = 0, closeMs = 0, rss = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(args, SessionEnv(x->Display()));
    if (pid < 0) return state.SkipWithError("the program did not start");
    Window w = 0;
    const auto until = t0 + std::chrono::seconds(20);
    while (!(w = PaintedWindow(d, title)) && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto t1 = Clock::now();
    if (!w) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      XCloseDisplay(d);
      return state.SkipWithError("no painted window");
    }
    rss += PeakRssMiB(pid);
    const auto t2 = Clock::now();
    vtest::AskToClose(d, w);
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < t2 + std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto t3 = Clock::now();
    if (got != pid) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      XCloseDisplay(d);
      return state.SkipWithError("the program did not end after the close request");
    }
    const double start = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(start);
    startMs += start * 1000;
    closeMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    ++runs;
  }
  XCloseDisplay(d);
  if (runs) {
    state.counters["shutdown_ms"] = closeMs / runs;
    state.counters["peak_rss_MiB"] = rss / runs;
  }
}

void BM_Velmora_StartToFirstPaint(benchmark::State& state) {
  const std::string& program = Installed();
  if (program.empty()) return state.SkipWithError("cmake --install failed");
  StartAndClose(state, {program}, "Velmora");
}
BENCHMARK(BM_Velmora_StartToFirstPaint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_Xlogo_StartToFirstPaint(benchmark::State& state) {
  const std::string xlogo = vtest::FindTool("xlogo");
  if (xlogo.empty())
    return state.SkipWithError("xlogo is missing: install the package x11-apps (scripts/deps.sh)");
  StartAndClose(state, {xlogo}, "xlogo");
}
BENCHMARK(BM_Xlogo_StartToFirstPaint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
