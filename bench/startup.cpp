// Start-up of the program to its first shown window on an Xvfb server,
// beside the start of a program that does nothing (the limit a process start
// sets). Each repetition is one start; the median is the figure.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Xvfb.h"

namespace {

vtest::Xvfb* Server() {
  static vtest::Xvfb server;
  static bool started = false;
  static std::string error;
  if (!started && error.empty()) started = server.Start(1280, 900, &error);
  return started ? &server : nullptr;
}

std::string ProgramBeside(const char* name) {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string dir(self, static_cast<size_t>(n));
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

pid_t Spawn(const std::string& path, const std::string& display) {
  std::string env = "DISPLAY=" + display;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  char* envp[] = {env.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

void BM_StartToFirstWindow(benchmark::State& state) {
  vtest::Xvfb* x = Server();
  if (!x) return state.SkipWithError("Xvfb did not start: install the package xvfb (scripts/deps.sh)");
  const std::string velmora = ProgramBeside("velmora");
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(velmora, x->Display());
    if (pid < 0) return state.SkipWithError("velmora did not start");
    // Asked again and again: xdotool's own --sync waits in steps of half a second.
    bool shown = false;
    const auto until = t0 + std::chrono::seconds(10);
    while (!shown && std::chrono::steady_clock::now() < until)
      shown = x->Xdotool({"search", "--onlyvisible", "--name", "^Velmora$"});
    const auto t1 = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!shown) return state.SkipWithError("no window was shown (is xdotool installed?)");
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_StartToFirstWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->Unit(benchmark::kMillisecond);

void BM_StartOfAnEmptyProgram(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = Spawn("/bin/true", ":0");
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_StartOfAnEmptyProgram)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
