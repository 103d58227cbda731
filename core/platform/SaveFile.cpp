#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatTime.h"

namespace vplat {
namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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
  std::string suffix;
  for (uint8_t b : random) suffix += kAlphabet[b % (sizeof(kAlphabet) - 1)];
  std::string folder = FolderOf(target);
  // The name is cut so that the temporary name stays within the file
  // system's limit of 255 bytes even for the longest target names.
  std::string name = NameOf(target).substr(0, 200);
  return (folder == "/" ? "" : folder) + "/." + name + ".tmp" + suffix;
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

  // Saving through a link updates the file it names; replacing the link by a
  // plain file would quietly part the two.
  std::string target = path;
  struct stat st;
  bool exists = false;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved) {
      target = resolved;
      std::free(resolved);
    }
  }
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Status(Err::kIsAFolder, "save " + path + ": is a folder", EISDIR);
    if (!S_ISREG(st.st_mode)) {
      return Status(Err::kInvalidArgument, "save " + path + ": not a regular file", EINVAL);
    }
    exists = true;
  }

  mode_t mode =
      options.mode >= 0 ? static_cast<mode_t>(options.mode) & 07777 : (exists ? st.st_mode & 07777 : 0666);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempNameFor(target);
    // A new file gets the umask applied; an explicit or kept mode is set
    // exactly below.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                options.mode >= 0 ? (mode & 0600) : (exists ? 0600 : mode));
    if (fd < 0 && errno != EEXIST)
      return Status::FromErrno(errno, "save " + path + ": create temporary file");
  }
  if (fd < 0) return Status(Err::kExists, "save " + path + ": no free temporary file name", EEXIST);
  TempGuard guard(temp);
  File out(fd);

  if (options.mode >= 0 || exists) {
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

}  // namespace vplat
