// Stand-ins for the system object's named paths, clock and time zone over
// POSIX and the XDG folders, until the system object and the platform layer
// answer them. Replaceable as a whole: nothing but SvcSystem.cpp uses them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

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

// What the folders are made of, in UTF-8 as the operating system gives it.
struct PathEnv {
  std::string home;           // $HOME
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME, may be empty
  std::string userDirs;       // the text of user-dirs.dirs, may be empty
  std::string exePath;        // the running program file
  std::function<bool(const std::string&)> isDir;
};

using NamedPaths = std::array<std::u16string, kNamedPathCount>;

NamedPaths BuildNamedPaths(const PathEnv& env);
// The folders of this process, made once.
const NamedPaths& ProcessNamedPaths();
std::u16string ProcessProgramFileName();

std::u16string CurDir();
int64_t Now();
int64_t TzBias();

}  // namespace svc::standin
