// Helpers on path text that the core's readers of folders share.
#pragma once

#include <cstdlib>
#include <string>

namespace vplat {

// The folder part of a path: "." for a bare name, "/" for a name in the root.
inline std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The absolute path with every link resolved; empty when the path does not
// resolve.
inline std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

}  // namespace vplat
