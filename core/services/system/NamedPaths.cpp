#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string_view>

#include "services/system/NamedPathsImpl.h"
#include "services/system/SysTextImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc.h"
#include "tarnc/PlatFiles.h"

namespace sys {
namespace {

// A program started from one of these build-output folders finds its data
// in the folder above it.
constexpr std::string_view kBuildFolders[] = {"/vc9/", "/vc10/", "/win/", "/win15/", "/mswin/"};

std::mutex g_mutex;
const vplat::FolderEnv* g_folderEnv = nullptr;
std::shared_ptr<const NamedPaths> g_current;

// The marker moves the user's folders, so only the user's own file counts:
// a regular file (no link) that the user owns and nobody else may write.
bool OwnMarker(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::u16string Folder(const std::string& folder) {
  std::u16string wide = Wide(folder);
  if (wide.size() >= SYS_MAX_PATH) wide.clear();
  return wide;
}

}  // namespace

uint32_t NamedPathIndex(const char16_t* name) {
  if (!name) return 0;
  for (uint32_t i = 0; i < kNamedPathCount; ++i)
    if (svc::StrICmp(name, kNamedPathNames[i]) == 0) return i + 1;
  return 0;
}

NamedPaths MakeNamedPaths(const vplat::FolderEnv& env, const char16_t* documentsName) {
  const vplat::NamedFolders f = vplat::ResolveNamedFolders(env);
  NamedPaths p;
  std::string logical = f.logicalPgmPath;
  for (std::string_view build : kBuildFolders) {
    size_t at = logical.find(build);
    if (at != std::string::npos) {
      logical.resize(at);
      break;
    }
  }
  p.folders[kAppPath] = Folder(f.appPath);
  p.folders[kInstalledAt] = Folder(f.installedAt);
  p.folders[kLogicalPgmPath] = Folder(logical);
  p.folders[kDesktop] = Folder(f.desktop);
  p.folders[kStartMenu] = Folder(f.startMenu);
  p.folders[kFonts] = Folder(f.fonts);
  p.folders[kHome] = Folder(f.home);
  p.folders[kInstallTo] = Folder(f.installTo);

  const std::string marker = logical + "/debug.ini";
  p.debugMarker = Folder(marker);
  p.debugPaths = !p.debugMarker.empty() && OwnMarker(marker);
  if (p.debugPaths) {
    // The data folders all become the build tree's, the documents still in
    // their own folder below it.
    std::string documents = logical;
    if (documentsName) documents += OsPath(documentsName);
    p.folders[kAppData] = Folder(logical);
    p.folders[kUserAppData] = Folder(logical);
    p.folders[kDocuments] = Folder(documents);
    p.folders[kRscPath] = Folder(logical + "/rsc");
  } else {
    // The per-user folder names are part of these folders already.
    p.folders[kAppData] = Folder(f.appData);
    p.folders[kUserAppData] = Folder(f.userAppData);
    p.folders[kDocuments] = Folder(f.documents);
    p.folders[kRscPath] = Folder(f.rscPath);
  }
  return p;
}

void SetFolderEnv(const vplat::FolderEnv* env) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folderEnv = env;
  g_current.reset();
}

vplat::FolderEnv CurrentFolderEnv() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_folderEnv ? *g_folderEnv : vplat::ProcessFolderEnv();
}

std::shared_ptr<const NamedPaths> CurrentNamedPaths() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_current) {
    const vplat::FolderEnv env = g_folderEnv ? *g_folderEnv : vplat::ProcessFolderEnv();
    g_current = std::make_shared<const NamedPaths>(
        MakeNamedPaths(env, reinterpret_cast<const char16_t*>(pgp[pAppFolderBs])));
  }
  return g_current;
}

}  // namespace sys
