/*
 * Works out the program's folders in two steps: ProcessFolderEnv gathers the environment, the home
 * folder and the program's path, and ResolveNamedFolders turns them into paths. The second step
 * takes these as an argument but still looks at the disk, for the build tree's marker and for the
 * user's own folder settings. It only computes paths and creates none of them.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/PathPartsImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatNamedFolders.h"
#include "tarnc/PlatProcess.h"

namespace vplat {
namespace {

constexpr char kAppFolder[] = "velmora";        // under the data and configuration folders
constexpr char kDocumentsFolder[] = "Velmora";  // under the user's documents folder
constexpr uint64_t kMaxUserDirsSize = uint64_t{64} * 1024;

std::string JoinFolder(const std::string& folder, const std::string& name) {
  // The root already ends in a slash, so adding another would give "//name".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string StripSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A user folder named in "user-dirs.dirs" (XDG_DOCUMENTS_DIR="$HOME/Docs"):
// only "$HOME/..." and absolute paths count, as that file's readers agree.
std::string UserDir(const std::string& configHome, const std::string& home, std::string_view key) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read gives an empty result, and the caller falls back to its default
  // folder.
  if (!ReadWholeFile(configHome + "/user-dirs.dirs", &bytes, kMaxUserDirsSize)) return {};
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string found;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, key.size()) != key) continue;
    line.remove_prefix(key.size());
    // The key was matched as a prefix only; requiring =" right after it drops longer keys that
    // start alike.
    if (line.size() < 3 || line.substr(0, 2) != "=\"") continue;
    size_t close = line.find('"', 2);
    if (close == std::string_view::npos) continue;
    std::string_view value = line.substr(2, close - 2);
    // The system would read a path only up to a zero byte: another folder.
    if (value.find('\0') != std::string_view::npos) continue;
    // "$HOME" must end there or meet a slash: with home "/home/u", "$HOME/Docs" gives
    // "/home/u/Docs", while "$HOMEWORK/x" is skipped. A later valid line replaces an earlier one.
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
      found = home + std::string(value.substr(5));
    } else if (!value.empty() && value[0] == '/') {
      found = std::string(value);
    }
  }
  return found.empty() ? found : StripSlashes(found);
}

}  // namespace

FolderEnv ProcessFolderEnv() {
  FolderEnv env;
  env.home = Env("HOME");
  // Without an absolute HOME, the user database supplies the folder. The strings in pw lie in
  // buffer, so the path is copied while buffer lives. A user without an entry leaves found null
  // although the call returns 0.
  if (env.home.empty() || env.home[0] != '/') {
    env.home.clear();
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
      env.home = found->pw_dir;
    }
  }
  env.configHome = Env("XDG_CONFIG_HOME");
  env.dataHome = Env("XDG_DATA_HOME");
  env.programFile = ProgramFile();
  return env;
}

NamedFolders ResolveNamedFolders(const FolderEnv& env) {
  NamedFolders f;
  f.home = env.home.empty() ? "/" : StripSlashes(env.home);
  // Relative values are to be ignored, as if unset.
  std::string configHome = !env.configHome.empty() && env.configHome[0] == '/'
                               ? StripSlashes(env.configHome)
                               : JoinFolder(f.home, ".config");
  std::string dataHome = !env.dataHome.empty() && env.dataHome[0] == '/' ? StripSlashes(env.dataHome)
                                                                         : JoinFolder(f.home, ".local/share");

  f.programFile = env.programFile;
  // An empty program path gives "." here and for the prefix as well.
  f.appPath = FolderOf(env.programFile);
  f.logicalPgmPath = f.appPath;
  // The program sits in <prefix>/bin, in an installation as in the build tree.
  std::string prefix = FolderOf(f.appPath);
  // For "/opt/v/bin/x" the prefix is "/opt/v". With CMakeCache.txt in it the data is in
  // "/opt/v/resources", otherwise in "/opt/v/share/velmora".
  f.buildTree = PathExists(JoinFolder(prefix, "CMakeCache.txt"));
  f.installedAt = prefix;
  f.installTo = prefix;
  f.appData =
      f.buildTree ? JoinFolder(prefix, "resources") : JoinFolder(prefix, std::string("share/") + kAppFolder);
  f.rscPath = JoinFolder(f.appData, "rsc");

  f.userAppData = JoinFolder(configHome, kAppFolder);
  std::string documents = UserDir(configHome, f.home, "XDG_DOCUMENTS_DIR");
  if (documents.empty()) documents = JoinFolder(f.home, "Documents");
  f.documents = JoinFolder(documents, kDocumentsFolder);
  f.desktop = UserDir(configHome, f.home, "XDG_DESKTOP_DIR");
  if (f.desktop.empty()) f.desktop = JoinFolder(f.home, "Desktop");
  f.startMenu = JoinFolder(dataHome, "applications");
  f.fonts = JoinFolder(dataHome, "fonts");
  return f;
}

}  // namespace vplat
