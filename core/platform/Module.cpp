#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/PathPartsImpl.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatModule.h"

namespace vplat {
namespace {

std::string Octal(uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", mode & 07777u);
  return text;
}

bool OwnedByRootOrUser(const struct stat& st) { return st.st_uid == 0 || st.st_uid == ::geteuid(); }

Status CheckNotWritableByOthers(const std::string& module, const std::string& path, const char* what) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return Status::FromErrno(errno, "module " + module + ": " + what + " " + path);
  if (!OwnedByRootOrUser(st)) {
    return Status(Err::kRefused,
                  "module " + module + " refused: its " + what + " " + path + " belongs to user " +
                      std::to_string(st.st_uid) + ", neither root nor the user running the program",
                  0);
  }
  // A folder of root with the sticky bit (/tmp) lets nobody else rename or
  // remove the entries below it that belong to root or the user, which the
  // next step down checks.
  const bool stickyRootFolder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !stickyRootFolder) {
    return Status(Err::kRefused,
                  "module " + module + " refused: its " + what + " " + path +
                      " is writable by group or others (mode " + Octal(st.st_mode) + ")",
                  0);
  }
  return {};
}

// The folder and each one above it, up to the root.
Status CheckFoldersUpToRoot(const std::string& module, std::string folder) {
  for (;;) {
    Status s = CheckNotWritableByOthers(module, folder, "folder");
    if (!s || folder == "/") return s;
    folder = FolderOf(folder);
  }
}

}  // namespace

Module::Module(Module&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }

Module& Module::operator=(Module&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = other.m_handle;
    other.m_handle = nullptr;
  }
  return *this;
}

Status CheckModuleFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "module " + path);
  if (!S_ISREG(st.st_mode))
    return Status(Err::kRefused, "module " + path + " refused: not a regular file", 0);
  // The file that really holds the code, and every folder above it and
  // above the name given: whoever may write any of them could swap the code.
  const std::string resolved = RealPath(path);
  if (resolved.empty()) return Status::FromErrno(errno, "module " + path);
  Status s = CheckNotWritableByOthers(path, resolved, "file");
  if (!s) return s;
  s = CheckFoldersUpToRoot(path, FolderOf(resolved));
  if (!s) return s;
  const std::string given = RealPath(FolderOf(path));
  if (given.empty()) return Status::FromErrno(errno, "module " + path);
  return given == FolderOf(resolved) ? Status() : CheckFoldersUpToRoot(path, given);
}

Status Module::Open(const std::string& path) {
  Close();
  Status st = CheckModuleFile(path);
  if (!st) return st;
  // A name without '/' would make dlopen search the library path.
  std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    return Status(Err::kFailed, "load " + path + ": " + (error ? error : "unknown error"), 0);
  }
  m_handle = handle;
  return {};
}

void* Module::Detach() {
  void* handle = m_handle;
  m_handle = nullptr;
  return handle;
}

void* Module::Symbol(const char* name) const { return m_handle ? ::dlsym(m_handle, name) : nullptr; }

void Module::Close() {
  CloseModule(m_handle);
  m_handle = nullptr;
}

void CloseModule(void* handle) {
  if (handle) ::dlclose(handle);
}

Status ListModules(const std::string& folder, std::vector<std::string>* paths) {
  paths->clear();
  std::vector<FolderEntry> entries;
  Status st = ListFolder(folder, &entries);
  if (!st) return st;
  for (const FolderEntry& entry : entries) {
    if (entry.attributes & (kAttrFolder | kAttrSystem)) continue;
    if (!ExtensionIs(entry.name, ".xp")) continue;
    paths->push_back(folder.empty() || folder.back() == '/' ? folder + entry.name
                                                            : folder + "/" + entry.name);
  }
  return {};
}

}  // namespace vplat
