// The named paths that the path macros stand for, made in one place: the
// system object keeps what this makes, and the services ask it directly
// while no system object answers, so that both give the same folders.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tarnc/PlatNamedFolders.h"

namespace sys {

enum NamedPathId : uint32_t {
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

// The names in the order of their index (1-based in the messages).
inline constexpr const char16_t* kNamedPathNames[kNamedPathCount] = {
    u"%AppData",        u"%UserAppData", u"%InstalledAt", u"%Documents", u"%Desktop", u"%RscPath",
    u"%LogicalPgmPath", u"%AppPath",     u"%Home",        u"%StartMenu", u"%Fonts",   u"%InstallTo",
};

// 1-based index of a name, ASCII letters without regard to case; 0 when the
// name is none of the named paths.
uint32_t NamedPathIndex(const char16_t* name);

struct NamedPaths {
  // Empty where the folder can't be had or does not fit a path buffer: cut
  // short it would name another folder.
  std::array<std::u16string, kNamedPathCount> folders;
  // The marker file that moves the data folders into the build tree.
  std::u16string debugMarker;
  bool debugPaths = false;
};

// The folders of the environment. With a debug.ini beside the program the
// data folders are the build tree's and the documents are documentsName
// below it ("\Velmora8"; null for none).
NamedPaths MakeNamedPaths(const vplat::FolderEnv& env, const char16_t* documentsName);

// What the folders are made from: a test's stand-in (null: this process's
// own). It must outlive its use.
void SetFolderEnv(const vplat::FolderEnv* env);
vplat::FolderEnv CurrentFolderEnv();

// The folders of the current environment, made on first use and again after
// SetFolderEnv; for the services while no system object answers.
std::shared_ptr<const NamedPaths> CurrentNamedPaths();

}  // namespace sys
