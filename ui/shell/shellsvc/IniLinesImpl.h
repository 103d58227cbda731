// An INI-style file as its lines, edited in place: the lines a change does
// not touch stay as they were, comments and keys we do not know included.
// Sections and keys compare without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnc/PlatStatus.h"

namespace shellsvc {

class IniLines {
 public:
  // A missing file is an empty one; a file larger than maxSize is refused.
  vplat::Status Load(const std::string& path, uint64_t maxSize = 1u << 20);
  void Parse(std::string_view text);
  std::string Text() const;  // each line ended by '\n'
  bool Get(std::string_view section, std::string_view key, std::string* value) const;
  // Replaces the key's line, or adds one at the end of the section, or a new
  // section at the end of the file.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's line; a section left without lines loses its header.
  bool Remove(std::string_view section, std::string_view key);
  bool Empty() const;

  std::vector<std::string> lines;

 private:
  // The section's header line, or -1; end is the line after its last one.
  int64_t FindSection(std::string_view section, size_t* end) const;
  int64_t FindKey(size_t from, size_t to, std::string_view key) const;
};

}  // namespace shellsvc
