// Whole files as the tests read and write them: bytes as they stand, no
// line-end translation.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vtest {

// The file's bytes; "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the bytes, making the folders on the way.
inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace vtest
