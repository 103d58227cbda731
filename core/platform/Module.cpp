#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tarnc/PlatFolders.h"
#include "tarnc/PlatModule.h"

namespace vplat {
namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Octal(uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", mode & 07777u);
  return text;
}

Status CheckNotWritableByOthers(const std::string& module, const std::string& path, const char* what) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return Status::FromErrno(errno, "module " + module + ": " + what + " " + path);
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    return Status(Err::kRefused,
                  "module " + module + " refused: its " + what + " " + path +
                      " is writable by group or others (mode " + Octal(st.st_mode) + ")",
                  0);
  }
  return {};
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
  Status s = CheckNotWritableByOthers(path, path, "file");
  if (!s) return s;
  s = CheckNotWritableByOthers(path, FolderOf(path), "folder");
  if (!s) return s;
  // Through a link, the file and folder that really hold the code count too.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return Status::FromErrno(errno, "module " + path);
  std::string resolved = real;
  std::free(real);
  if (resolved != path) {
    s = CheckNotWritableByOthers(path, resolved, "file");
    if (!s) return s;
    s = CheckNotWritableByOthers(path, FolderOf(resolved), "folder");
  }
  return s;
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
