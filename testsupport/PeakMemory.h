// The process's peak of resident memory, for tests that bound what a piece
// of work takes: reset, do the work, read the peak again.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace vtest {

// Sets the peak to what is resident now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak since the last reset, in MiB.
inline uint64_t PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) / 1024;
  return 0;
}

}  // namespace vtest
