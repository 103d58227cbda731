// The named paths that the path macros stand for.
#include <string_view>

#include "services/text/SvcText.h"
#include "services/system/SysText.h"
#include "services/system/SystemMImpl.h"

namespace {

// The names in the order of their index (1-based in the messages).
constexpr const char16_t* kPathNames[] = {
    u"%AppData",        u"%UserAppData", u"%InstalledAt", u"%Documents", u"%Desktop", u"%RscPath",
    u"%LogicalPgmPath", u"%AppPath",     u"%Home",        u"%StartMenu", u"%Fonts",   u"%InstallTo",
};
enum : uint32_t {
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
};

// The start-up report lists these, "%BundleName" showing only its own name.
constexpr const char16_t* kReportNames[] = {
    u"%InstalledAt", u"%LogicalPgmPath", u"%AppPath", u"%BundleName", u"%InstallTo",
    u"%AppData",     u"%UserAppData",    u"%Home",    u"%Documents",  u"%Desktop",
    u"%RscPath",     u"%StartMenu",      u"%Fonts",
};

// A program started from one of these build-output folders finds its data
// in the folder above it.
constexpr std::string_view kBuildFolders[] = {"/vc9/", "/vc10/", "/win/", "/win15/", "/mswin/"};

const vplat::FolderEnv* g_folderEnv = nullptr;

// 1-based, 0 when the name is none of the named paths.
uint32_t NamedPathIndex(const char16_t* name) {
  if (!name) return 0;
  for (uint32_t i = 0; i < std::size(kPathNames); ++i)
    if (svc::StrICmp(name, kPathNames[i]) == 0) return i + 1;
  return 0;
}

}  // namespace

void CSystemM::SetFolderEnv(const vplat::FolderEnv* env) { g_folderEnv = env; }

void CSystemM::SetNamedPath(uint32_t index, const std::string& folder) {
  // A folder too long for its buffer stays empty, like one that can't be had.
  sys::CopyOut(m_paths[index], SYS_MAX_PATH, sys::Wide(folder));
}

void* CSystemM::OnInitPaths() {
  const vplat::FolderEnv env = g_folderEnv ? *g_folderEnv : vplat::ProcessFolderEnv();
  const vplat::NamedFolders f = vplat::ResolveNamedFolders(env);
  for (auto& path : m_paths) path[0] = 0;

  std::string logical = f.logicalPgmPath;
  for (std::string_view build : kBuildFolders) {
    size_t at = logical.find(build);
    if (at != std::string::npos) {
      logical.resize(at);
      break;
    }
  }
  SetNamedPath(kAppPath, f.appPath);
  SetNamedPath(kInstalledAt, f.installedAt);
  SetNamedPath(kLogicalPgmPath, logical);
  SetNamedPath(kDesktop, f.desktop);
  SetNamedPath(kStartMenu, f.startMenu);
  SetNamedPath(kFonts, f.fonts);
  SetNamedPath(kHome, f.home);
  SetNamedPath(kInstallTo, f.installTo);

  const std::string marker = logical + "/debug.ini";
  m_debugPaths = sys::CopyOut(m_debugMarker, SYS_MAX_PATH, sys::Wide(marker)) && vplat::PathExists(marker);
  if (m_debugPaths) {
    // The data folders all become the build tree's, the documents still in
    // their own folder below it.
    std::string documents = logical;
    if (const auto* name = reinterpret_cast<const char16_t*>(pgp[pAppFolderBs]))
      documents += sys::OsPath(name);
    SetNamedPath(kAppData, logical);
    SetNamedPath(kUserAppData, logical);
    SetNamedPath(kDocuments, documents);
    SetNamedPath(kRscPath, logical + "/rsc");
  } else {
    // The per-user folder names are part of these folders already.
    SetNamedPath(kAppData, f.appData);
    SetNamedPath(kUserAppData, f.userAppData);
    SetNamedPath(kDocuments, f.documents);
    SetNamedPath(kRscPath, f.rscPath);
  }
  return IM_RTN_NOTHING;
}

void* CSystemM::OnGetNamedPath(const MSGS_SysGetNamedPath* r) {
  if (!r) return nullptr;
  const uint32_t index = NamedPathIndex(r->name);
  const char16_t* found = index ? m_paths[index - 1] : r->name;
  if (!r->out) return const_cast<char16_t*>(found);
  // An unknown name longer than a path is cut to the buffer.
  std::u16string_view text(found ? found : u"", sys::Len16(found));
  if (text.size() >= SYS_MAX_PATH) text = text.substr(0, SYS_MAX_PATH - 1);
  sys::CopyOut(r->out, SYS_MAX_PATH, text);
  return r->out + text.size();
}

void* CSystemM::OnDumpPaths(IStr* out) {
  if (!out) return IM_RTN_NOTHING;
  out->StrAppend(u"\nCOMMAND LINE:\n");
  if (MRef<IStr> line{static_cast<IStr*>(OnGetCmdLine())}) out->StrAppendStr(line.get());
  out->StrAppend(u"\n\nNAMED PATHS:");
  for (const char16_t* name : kReportNames) {
    MSGS_SysGetNamedPath r{name, nullptr};
    out->StrAppend(u"\n");
    out->StrAppend(name);
    out->StrAppend(u" = ");
    out->StrAppend(static_cast<const char16_t*>(OnGetNamedPath(&r)));
  }
  out->StrAppend(u"\n\n");
  return IM_RTN_NOTHING;
}
