// Named folders, clock and time zone from the platform layer.
#include "services/svc/SvcStandIn.h"

#include <limits.h>
#include <unistd.h>

#include "tarnc/PlatProcess.h"
#include "tarnc/PlatTime.h"
#include "tarnc/Utf.h"

namespace svc::standin {

const char16_t kNamedPathNames[] =
    u"%AppData\0%UserAppData\0%InstalledAt\0%Documents\0%Desktop\0%RscPath\0%LogicalPgmPath\0"
    u"%AppPath\0%Home\0%StartMenu\0%Fonts\0%InstallTo\0";

namespace {

std::u16string Wide(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  auto* src = reinterpret_cast<const uint8_t*>(s.data());
  char16_t* dst = out.data();
  // A name that is not UTF-8 stops where it goes wrong: a folder cut short
  // names nothing rather than something else, and ends up refused later.
  Utf8ToUtf16(&src, src + s.size(), &dst, out.data() + out.size());
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

}  // namespace

NamedPaths NamedPathsFrom(const vplat::NamedFolders& f) {
  NamedPaths p;
  p[kAppData] = Wide(f.appData);
  p[kUserAppData] = Wide(f.userAppData);
  p[kInstalledAt] = Wide(f.installedAt);
  p[kDocuments] = Wide(f.documents);
  p[kDesktop] = Wide(f.desktop);
  p[kRscPath] = Wide(f.rscPath);
  p[kLogicalPgmPath] = Wide(f.logicalPgmPath);
  p[kAppPath] = Wide(f.appPath);
  p[kHome] = Wide(f.home);
  p[kStartMenu] = Wide(f.startMenu);
  p[kFonts] = Wide(f.fonts);
  p[kInstallTo] = Wide(f.installTo);
  return p;
}

const NamedPaths& ProcessNamedPaths() {
  static const NamedPaths paths = NamedPathsFrom(vplat::ResolveNamedFolders(vplat::ProcessFolderEnv()));
  return paths;
}

std::u16string ProcessProgramFileName() {
  std::string exe = vplat::ProgramFile();
  return Wide(exe.substr(exe.find_last_of('/') + 1));
}

std::u16string CurDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return std::u16string();
  return Wide(buf);
}

int64_t Now() { return vplat::SystemTimeTicks(); }

int64_t TzBias() {
  // The offset in force now, daylight time included.
  return int64_t{vplat::LocalTimeZone().biasMinutes} * 60 * vplat::kTicksPerSecond;
}

}  // namespace svc::standin
