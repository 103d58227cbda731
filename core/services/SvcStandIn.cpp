// Named folders, clock and time zone straight from the operating system.
#include "SvcStandIn.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "tarnc/Svc.h"
#include "tarnc/Utf.h"

namespace svc::standin {

// The order must match NamedPathIndex, since a name's place in the list is its index. Each name
// ends in its own \0, and the literal's closing null then forms the empty name that ends the list.
const char16_t kNamedPathNames[] =
    u"%AppData\0%UserAppData\0%InstalledAt\0%Documents\0%Desktop\0%RscPath\0%LogicalPgmPath\0"
    u"%AppPath\0%Home\0%StartMenu\0%Fonts\0%InstallTo\0";

namespace {

std::u16string Wide(const std::string& s) {
  // One unit per input byte is enough, because UTF-8 never takes fewer bytes than UTF-16 takes
  // units: a four-byte sequence becomes two units.
  std::u16string out(s.size() + 1, u'\0');
  auto* src = reinterpret_cast<const uint8_t*>(s.data());
  char16_t* dst = out.data();
  // A name that is not UTF-8 stops where it goes wrong: a folder cut short
  // names nothing rather than something else, and ends up refused later.
  Utf8ToUtf16(&src, src + s.size(), &dst, out.data() + out.size());
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

std::string Folder(const std::string& path) {
  // "/opt/app" gives "/opt", "/app" gives "/" rather than an empty string, and a path without a
  // slash gives an empty one.
  size_t k = path.find_last_of('/');
  if (k == std::string::npos) return std::string();
  return path.substr(0, k == 0 ? 1 : k);
}

std::string Join(const std::string& a, const char* b) {
  if (!a.empty() && a.back() == '/') return a + b;
  return a + "/" + b;
}

// XDG_<key>_DIR from user-dirs.dirs: "$HOME/..." or an absolute path.
std::string UserDir(const PathEnv& env, const char* key, const char* fallback) {
  std::string want = std::string("XDG_") + key + "_DIR=";
  size_t pos = 0;
  const std::string& t = env.userDirs;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    // The last line may lack its newline; pos then moves past the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = t.size();
    std::string line = t.substr(pos, end - pos);
    pos = end + 1;
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == '#' || line.compare(b, want.size(), want) != 0) continue;
    std::string v = line.substr(b + want.size());
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    // With home "/home/u", the value "$HOME/Docs" becomes "/home/u/Docs". A value that is neither
    // this nor absolute is passed over, and the search goes on with the next line.
    if (v.compare(0, 5, "$HOME") == 0) return env.home + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return Join(env.home, fallback);
}

std::string ReadSmallFile(const std::string& path) {
  constexpr size_t kMax = 64 * 1024;
  std::string out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that can't be opened reads as empty text, so UserDir ends up with its fallback names.
  if (fd < 0) return out;
  char buf[4096];
  for (;;) {
    ssize_t k = ::read(fd, buf, sizeof buf);
    if (k <= 0 || out.size() + static_cast<size_t>(k) > kMax) break;
    out.append(buf, static_cast<size_t>(k));
  }
  ::close(fd);
  return out;
}

std::string ExePath() {
  char buf[PATH_MAX];
  ssize_t k = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminating null, so the string is built from the returned length.
  return k > 0 ? std::string(buf, static_cast<size_t>(k)) : std::string();
}

std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

NamedPaths BuildNamedPaths(const PathEnv& env) {
  // For "/opt/v/bin/velmora", pgm is "/opt/v/bin" and prefix is "/opt/v". The disk is consulted
  // only through env.isDir.
  std::string pgm = Folder(env.exePath);
  std::string prefix = Folder(pgm);
  // Installed: <prefix>/share/velmora; in the build tree: its resources copy.
  std::string data = Join(prefix, "share/velmora");
  // The resources folder is taken only when it exists and the share folder doesn't; with neither
  // present, the share path stays.
  if (!env.isDir(data) && env.isDir(Join(prefix, "resources"))) data = Join(prefix, "resources");
  std::string config = env.xdgConfigHome.empty() ? Join(env.home, ".config") : env.xdgConfigHome;

  NamedPaths p;
  p[kAppData] = Wide(data);
  p[kUserAppData] = Wide(Join(config, "velmora"));
  p[kInstalledAt] = Wide(prefix);
  p[kDocuments] = Wide(Join(UserDir(env, "DOCUMENTS", "Documents"), "Velmora"));
  p[kDesktop] = Wide(UserDir(env, "DESKTOP", "Desktop"));
  p[kRscPath] = Wide(Join(data, "rsc"));
  p[kLogicalPgmPath] = Wide(pgm);
  p[kAppPath] = Wide(pgm);
  p[kHome] = Wide(env.home);
  p[kStartMenu] = Wide(Join(env.home, ".local/share/applications"));
  p[kFonts] = Wide(Join(env.home, ".local/share/fonts"));
  p[kInstallTo] = Wide(prefix);
  return p;
}

const NamedPaths& ProcessNamedPaths() {
  // The static is initialised on the first call, once even with several threads, so later changes
  // to the environment have no effect on the folders.
  static const NamedPaths paths = [] {
    PathEnv env;
    env.home = EnvOr("HOME");
    env.xdgConfigHome = EnvOr("XDG_CONFIG_HOME");
    // This must follow the same rule as BuildNamedPaths, or user-dirs.dirs would be read from a
    // different configuration folder than the one used there.
    std::string config = env.xdgConfigHome.empty() ? Join(env.home, ".config") : env.xdgConfigHome;
    env.userDirs = ReadSmallFile(Join(config, "user-dirs.dirs"));
    env.exePath = ExePath();
    env.isDir = [](const std::string& p) {
      struct stat st;
      return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    return BuildNamedPaths(env);
  }();
  return paths;
}

std::u16string ProcessProgramFileName() {
  std::string exe = ExePath();
  // Without a slash, npos + 1 wraps to 0 and the whole string is kept, so an empty path gives an
  // empty name.
  return Wide(exe.substr(exe.find_last_of('/') + 1));
}

std::u16string CurDir() {
  char buf[PATH_MAX];
  // A failure, such as a path too long for the buffer, gives an empty string.
  if (!::getcwd(buf, sizeof buf)) return std::u16string();
  return Wide(buf);
}

int64_t Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // Dividing nanoseconds by 100 gives ticks of 100 ns, which are added to the tick count at the
  // Unix epoch.
  return SVC_UNIX_EPOCH_TICKS + static_cast<int64_t>(ts.tv_sec) * SVC_TICKS_PER_SECOND + ts.tv_nsec / 100;
}

// The bias is what must be added to local time to get UTC, so its sign is opposite to tm_gmtoff:
// one hour east of UTC, 3600, gives -3600 seconds in ticks.
int64_t TzBias() {
  time_t now = ::time(nullptr);
  tm local{};
  if (!::localtime_r(&now, &local)) return 0;
  // The offset in force now, daylight time included.
  return -static_cast<int64_t>(local.tm_gmtoff) * SVC_TICKS_PER_SECOND;
}

}  // namespace svc::standin
