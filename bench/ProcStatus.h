// The process's own sizes as the kernel reports them in /proc/self/status.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace benchproc {

// A line of the status in KiB, by its key with the colon: "VmRSS:" (the
// resident size now), "VmHWM:" (the peak resident size so far); -1 when the
// line is missing.
inline long StatusKiB(const char* key) {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

}  // namespace benchproc
