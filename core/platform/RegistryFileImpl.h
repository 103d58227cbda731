// The text form of the registry store: sections by root and key, one line
// per value with its type.
//
//   [HKEY_CURRENT_USER\Software\Velmora]
//   @=sz:"the default value"
//   "Count"=dword:0000002a
//   "Blob"=hex(3):01,ff
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tarnc/PlatRegistry.h"

namespace vplat {

struct RegEntry {
  std::string name;
  RegValue value;
};

struct RegKey {
  uint32_t root = 0;
  std::string path;  // levels joined by '\', none at either end
  std::vector<RegEntry> values;
};

struct RegFile {
  std::vector<RegKey> keys;

  RegKey* FindKey(uint32_t root, std::string_view path);
  RegKey& AddKey(uint32_t root, std::string_view path);
  static RegEntry* FindValue(RegKey& key, std::string_view name);
};

// Leading and trailing '\' dropped; '/' is a character of a key name.
std::string NormalizeKeyPath(std::string_view path);
bool SameName(std::string_view a, std::string_view b);  // without regard to ASCII case

// Stops at the first bad line with kBadData naming it.
Status ParseRegistry(std::string_view text, RegFile* file);
std::string FormatRegistry(const RegFile& file);

}  // namespace vplat
