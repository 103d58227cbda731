// The registry store: what Windows keeps in the registry, kept in a key file
// of our own ("<UserAppData>/registry.ini") by root, key and value name,
// with each value's type. Keys and value names compare without regard to
// ASCII case. Every change is written at once through the atomic save, with
// mode 0600; every operation reads the file afresh, so several instances of
// the program see each other's changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

// Value types, by the numbers the system uses for them.
enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
  kRegQword = 11,
};

// Roots.
enum RegRoot : uint32_t {
  kRegClassesRoot = 0x80000000u,
  kRegCurrentUser = 0x80000001u,
  kRegLocalMachine = 0x80000002u,
  kRegUsers = 0x80000003u,
  kRegCurrentConfig = 0x80000005u,
};

// A value: text for the text types (UTF-8; a multi-string keeps its zero
// bytes), number for kRegDword and kRegQword, bytes for every other type.
struct RegValue {
  uint32_t type = kRegNone;
  std::string text;
  uint64_t number = 0;
  std::vector<uint8_t> bytes;
};

TARNC_API bool RegIsText(uint32_t type);
TARNC_API bool RegIsNumber(uint32_t type);

class TARNC_API RegistryStore {
 public:
  explicit RegistryStore(std::string path) : m_path(std::move(path)) {}
  const std::string& Path() const { return m_path; }

  // Key paths use '\' between levels; leading and trailing ones are ignored.
  Status KeyExists(uint32_t root, std::string_view key, bool* exists) const;
  Status CreateKey(uint32_t root, std::string_view key);
  // An empty name is the key's default value. kNotFound when missing.
  Status Read(uint32_t root, std::string_view key, std::string_view name, RegValue* value) const;
  Status Write(uint32_t root, std::string_view key, std::string_view name, const RegValue& value);
  // kNotFound when the value is missing.
  Status Delete(uint32_t root, std::string_view key, std::string_view name);

 private:
  std::string m_path;
};

}  // namespace vplat
