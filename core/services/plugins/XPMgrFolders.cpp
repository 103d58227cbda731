/*
 * Works out which folders plug-ins may come from and whether a path names a file lying directly in
 * one of them. The folder list is rebuilt on each call, from the test override when one is set,
 * otherwise from where the library holding this code lies. Both sides of the comparison are
 * resolved real paths, so plain string equality decides. The module file checks then run only on
 * the resolved path, never on the caller's spelling.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/PathPartsImpl.h"
#include "services/plugins/XPMgrFoldersImpl.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatModule.h"

namespace xpmgr {
namespace {

using vplat::FolderOf;

// Guards g_testFolders.
std::mutex g_lock;
std::vector<std::string> g_testFolders;

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the file that holds this code: the core library.
std::string OwnLibraryFolder() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) || !info.dli_fname || !info.dli_fname[0])
    return {};
  // The loader may report a relative name or a link, so it is resolved before its folder is taken.
  const std::string file = vplat::RealPath(info.dli_fname);
  return file.empty() ? std::string() : FolderOf(file);
}

void AddFolder(std::vector<std::string>* folders, const std::string& path) {
  const std::string real = vplat::RealPath(path);
  if (real.empty() || !IsFolder(real)) return;
  for (const std::string& f : *folders)
    if (f == real) return;
  folders->push_back(real);
}

}  // namespace

std::vector<std::string> PluginFolders() {
  {
    std::lock_guard lk(g_lock);
    // An override replaces the real folder entirely: if none of its entries exist, the result is
    // empty.
    if (!g_testFolders.empty()) {
      std::vector<std::string> folders;
      for (const std::string& f : g_testFolders) AddFolder(&folders, f);
      return folders;
    }
  }
  std::vector<std::string> folders;
  const std::string own = OwnLibraryFolder();
  if (!own.empty()) AddFolder(&folders, own + "/velmora");
#ifdef VELMORA_PLUGIN_DIR
  if (own.empty()) AddFolder(&folders, VELMORA_PLUGIN_DIR);
#endif
  return folders;
}

void SetPluginFoldersForTest(std::vector<std::string> folders) {
  std::lock_guard lk(g_lock);
  g_testFolders = std::move(folders);
}

vplat::Status ResolvePlugin(const std::string& path, std::string* resolved) {
  // Cleared before path is read, so the two must not be the same string.
  resolved->clear();
  const std::vector<std::string> folders = PluginFolders();
  if (folders.empty()) return vplat::Status(vplat::Err::kNotFound, "no plug-in folder exists", ENOENT);
  if (path.empty()) return vplat::Status(vplat::Err::kInvalidArgument, "empty plug-in path", EINVAL);
  if (!vplat::ExtensionIs(path, ".xp"))
    return vplat::Status(vplat::Err::kRefused, "plug-in " + path + " refused: not an .xp file", 0);

  std::string named = path;
  if (path.find('/') == std::string::npos) {
    named.clear();
    for (const std::string& folder : folders) {
      const std::string candidate = folder + "/" + path;
      struct stat st;
      // lstat also finds a dangling link, which ends the search here and fails at RealPath below.
      if (::lstat(candidate.c_str(), &st) == 0) {
        named = candidate;
        break;
      }
    }
    if (named.empty()) {
      return vplat::Status(vplat::Err::kNotFound,
                           "plug-in " + path + " is not in the plug-in folder " + folders[0], ENOENT);
    }
  }

  // Compared as a real path, so that neither a link (to the file or to a
  // folder) nor ".." leads out of the plug-in folder.
  const std::string file = vplat::RealPath(named);
  if (file.empty()) return vplat::Status::FromErrno(errno, "plug-in " + path);
  const std::string folder = FolderOf(file);
  for (const std::string& allowed : folders) {
    // Subfolders don't count: /p/velmora/sub/a.xp gives /p/velmora/sub, which differs from
    // /p/velmora.
    if (folder == allowed) {
      *resolved = file;
      return {};
    }
  }
  return vplat::Status(vplat::Err::kRefused,
                       "plug-in " + path + " refused: not in the plug-in folder " + folders[0], 0);
}

vplat::Status CheckPlugin(const std::string& path, std::string* resolved) {
  vplat::Status st = ResolvePlugin(path, resolved);
  if (st) st = vplat::CheckModuleFile(*resolved);
  // ResolvePlugin has already filled this in when only the file checks failed.
  if (!st) resolved->clear();
  return st;
}

}  // namespace xpmgr
