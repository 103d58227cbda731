#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/PathPartsImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatTime.h"

namespace vplat {
namespace {

constexpr size_t kTempLetters = 8;

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name nobody else is using, in the target's folder so that the rename
// stays on one file system; hidden so that folder listings do not show it.
std::string TempNameFor(const std::string& target) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t random[8] = {};
  if (::getrandom(random, sizeof(random), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(random))) {
    // Uniqueness, not secrecy, is what matters here; O_EXCL checks it.
    uint64_t mix = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                   reinterpret_cast<uintptr_t>(&target) ^ static_cast<uint64_t>(MonotonicNs());
    for (uint8_t& b : random) {
      b = static_cast<uint8_t>(mix);
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  static_assert(sizeof(random) == kTempLetters);
  std::string suffix;
  for (uint8_t b : random) suffix += kAlphabet[b % (sizeof(kAlphabet) - 1)];
  std::string folder = FolderOf(target);
  // The name is cut so that the temporary name stays within the file
  // system's limit of 255 bytes even for the longest target names.
  std::string name = NameOf(target).substr(0, 200);
  return (folder == "/" ? "" : folder) + "/." + name + ".tmp" + suffix;
}

// The file a path names through any chain of links: the path itself when
// it is no link, else what the last link names, which need not exist yet.
Status FileBehindLinks(const std::string& path, std::string* file) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return Status::FromErrno(errno, "save " + path);
      *file = std::move(current);  // made by the save
      return {};
    }
    if (!S_ISLNK(st.st_mode)) {
      *file = std::move(current);
      return {};
    }
    std::string named(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), named.data(), named.size());
    if (n < 0) return Status::FromErrno(errno, "save " + path + ": read link");
    if (static_cast<size_t>(n) >= named.size())
      return Status(Err::kInvalidArgument, "save " + path + ": link too long", ENAMETOOLONG);
    named.resize(static_cast<size_t>(n));
    if (named.empty()) return Status(Err::kNotFound, "save " + path + ": empty link", ENOENT);
    if (named[0] != '/') named = (FolderOf(current) == "/" ? "" : FolderOf(current)) + "/" + named;
    current = std::move(named);
  }
  return Status(Err::kInvalidArgument, "save " + path + ": too many levels of links", ELOOP);
}

// Removes the temporary file unless the save went through.
class TempGuard {
 public:
  explicit TempGuard(std::string path) : m_path(std::move(path)) {}
  ~TempGuard() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  void Keep() { m_path.clear(); }

 private:
  std::string m_path;
};

}  // namespace

Status SaveFile(const std::string& path, const void* data, size_t size, const SaveOptions& options) {
  return SaveFile(
      path, [&](File& out) { return out.Write(data, size); }, options);
}

Status SaveFile(const std::string& path, const std::function<Status(File& out)>& writer,
                const SaveOptions& options) {
  if (path.empty()) return Status(Err::kInvalidArgument, "save: no file name", EINVAL);
  if (path.back() == '/') return Status(Err::kIsAFolder, "save " + path + ": is a folder", EISDIR);

  struct stat st;
  if (options.refuseLink && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return Status(Err::kRefused, "save " + path + " refused: it is a symbolic link", ELOOP);
  // Saving through a link updates the file it names; replacing the link by a
  // plain file would quietly part the two.
  std::string target = path;
  if (!options.replaceLink) {
    if (Status found = FileBehindLinks(path, &target); !found) return found;
  }
  bool exists = false;
  // With replaceLink a link is no file to keep: the save makes a new one in
  // its place, with the new file's mode.
  if ((options.replaceLink ? ::lstat(target.c_str(), &st) : ::stat(target.c_str(), &st)) == 0 &&
      !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return Status(Err::kIsAFolder, "save " + path + ": is a folder", EISDIR);
    if (!S_ISREG(st.st_mode)) {
      return Status(Err::kInvalidArgument, "save " + path + ": not a regular file", EINVAL);
    }
    exists = true;
  }

  const bool fixedMode = options.mode >= 0 || (!exists && options.newMode >= 0);
  mode_t mode = options.mode >= 0      ? static_cast<mode_t>(options.mode) & 07777
                : exists               ? st.st_mode & 07777
                : options.newMode >= 0 ? static_cast<mode_t>(options.newMode) & 07777
                                       : 0666;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempNameFor(target);
    // A new file gets the umask applied; an explicit or kept mode is set
    // exactly below.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                fixedMode ? (mode & 0600) : (exists ? 0600 : mode));
    if (fd < 0 && errno != EEXIST)
      return Status::FromErrno(errno, "save " + path + ": create temporary file");
  }
  if (fd < 0) return Status(Err::kExists, "save " + path + ": no free temporary file name", EEXIST);
  TempGuard guard(temp);
  File out(fd);

  if (fixedMode || exists) {
    if (exists) {
      // Keeping the owner can fail for an ordinary user; the bits matter more.
      [[maybe_unused]] int ignored = ::fchown(fd, st.st_uid, st.st_gid);
    }
    if (::fchmod(fd, mode) != 0) return Status::FromErrno(errno, "save " + path + ": set permissions");
  }

  Status result = writer(out);
  if (!result) return Status(result.Code(), "save " + path + ": " + result.Text(), result.SysError());
  result = out.Sync();
  if (!result) return Status(result.Code(), "save " + path + ": " + result.Text(), result.SysError());
  out.Close();

  if (::rename(temp.c_str(), target.c_str()) != 0)
    return Status::FromErrno(errno, "save " + path + ": replace");
  guard.Keep();

  // Make the rename itself durable. The target is in place by now, so a
  // folder that cannot be flushed is not reported as a failed save.
  int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

int32_t RemoveSaveLeftovers(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return 0;
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return 0;
  }
  constexpr size_t kSuffix = 4 + kTempLetters;  // ".tmp" and the letters
  const int64_t now = static_cast<int64_t>(::time(nullptr));
  int32_t removed = 0;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(listing)) {
    const std::string name = e->d_name;
    if (name.size() < 2 + kSuffix || name[0] != '.' || name.compare(name.size() - kSuffix, 4, ".tmp") != 0)
      continue;
    bool letters = true;
    for (size_t i = name.size() - kTempLetters; i < name.size(); ++i)
      letters = letters && std::isalnum(static_cast<unsigned char>(name[i]));
    if (letters) names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || now - static_cast<int64_t>(st.st_mtime) < 60)
      continue;
    if (::unlinkat(dir, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace vplat
