// Stand-ins for the system object's named paths, clock and time zone, from
// the platform layer, for when no system object answers them. Replaceable
// as a whole: nothing but SvcSystem.cpp uses them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tarnc/PlatNamedFolders.h"

namespace svc::standin {

// The twelve named paths, in the order of their index.
enum NamedPathIndex : uint32_t {
  kAppData,
  kUserAppData,
  kInstalledAt,
  kDocuments,
  kDesktop,
  kRscPath,
  kLogicalPgmPath,
  kAppPath,
  kHome,
  kStartMenu,
  kFonts,
  kInstallTo,
  kNamedPathCount
};

// The names as a multi-string list, in index order.
extern const char16_t kNamedPathNames[];

using NamedPaths = std::array<std::u16string, kNamedPathCount>;

// The platform's folders behind the names, in UTF-16.
NamedPaths NamedPathsFrom(const vplat::NamedFolders& folders);
// The folders of this process, made once.
const NamedPaths& ProcessNamedPaths();
std::u16string ProcessProgramFileName();

std::u16string CurDir();
int64_t Now();
int64_t TzBias();

}  // namespace svc::standin
