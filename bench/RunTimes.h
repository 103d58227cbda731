// Timing a piece of work run a few times in a row: the best and the mean of
// its elapsed and processor times. Processor time is the thread's, kernel
// time included: on a busy machine the measure of work that waits for no
// device.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>

namespace benchtime {

inline double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct RunTimes {
  double bestWall = 1e30, bestCpu = 1e30;
  double meanWall = 0, meanCpu = 0;
};

template <class Fn>
RunTimes TimeRuns(int runs, Fn fn) {
  RunTimes r;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    fn();
    const double cpu = CpuSeconds() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.bestWall = std::min(r.bestWall, wall);
    r.bestCpu = std::min(r.bestCpu, cpu);
    r.meanWall += wall / runs;
    r.meanCpu += cpu / runs;
  }
  return r;
}

}  // namespace benchtime
