#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatTime.h"

namespace vplat {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names in an open folder, read before anything in it changes.
Status ReadNames(int dirFd, const std::string& path, std::vector<std::string>* names) {
  names->clear();
  int fd = ::dup(dirFd);
  if (fd < 0) return Status::FromErrno(errno, "list " + path);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int err = errno;
    ::close(fd);
    return Status::FromErrno(err, "list " + path);
  }
  ::rewinddir(dir);
  for (;;) {
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (!entry) {
      int err = errno;
      ::closedir(dir);
      if (err != 0) return Status::FromErrno(err, "list " + path);
      return {};
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names->emplace_back(name);
  }
}

// Removes what is inside the open folder; notes the first failure and goes
// on with the rest.
void DeleteContents(int dirFd, const std::string& path, Status* first) {
  std::vector<std::string> names;
  Status st = ReadNames(dirFd, path, &names);
  if (!st) {
    if (first->Ok()) *first = st;
    return;
  }
  for (const std::string& name : names) {
    std::string full = Join(path, name);
    struct stat info;
    if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT && first->Ok()) *first = Status::FromErrno(errno, "delete " + full);
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        if (first->Ok()) *first = Status::FromErrno(errno, "delete " + full);
        continue;
      }
      DeleteContents(child, full, first);
      ::close(child);
      if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && first->Ok()) {
        *first = Status::FromErrno(errno, "delete " + full);
      }
    } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT && first->Ok()) {
      *first = Status::FromErrno(errno, "delete " + full);
    }
  }
}

}  // namespace

bool FolderEntry::IsFolder() const { return (attributes & kAttrFolder) != 0; }

Status MakeFolder(const std::string& path, bool parents, uint32_t mode) {
  if (path.empty()) return Status(Err::kInvalidArgument, "make folder: no name", EINVAL);
  if (!parents) {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0)
      return Status::FromErrno(errno, "make folder " + path);
    return {};
  }
  size_t pos = 0;
  for (;;) {
    size_t slash = path.find('/', pos);
    std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    pos = slash == std::string::npos ? path.size() : slash + 1;
    if (!part.empty() && ::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0) {
      int err = errno;
      struct stat st;
      if (err != EEXIST) return Status::FromErrno(err, "make folder " + part);
      if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::string text = "make folder " + path;
        text += ": " + part + " is not a folder";
        return Status(Err::kNotAFolder, std::move(text), ENOTDIR);
      }
    }
    if (slash == std::string::npos) return {};
  }
}

Status RemoveFolder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) return Status::FromErrno(errno, "remove folder " + path);
  return {};
}

Status DeleteTree(const std::string& path) {
  if (path.empty()) return Status(Err::kInvalidArgument, "delete tree: no name", EINVAL);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "delete tree " + path);
  if (!S_ISDIR(st.st_mode)) {
    return Status(Err::kNotAFolder, "delete tree " + path + ": not a folder", ENOTDIR);
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, "delete tree " + path);
  Status first;
  DeleteContents(fd, path, &first);
  ::close(fd);
  if (::rmdir(path.c_str()) != 0 && first.Ok()) first = Status::FromErrno(errno, "delete tree " + path);
  return first;
}

Status ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::string where = folder.empty() ? "." : folder;
  int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, "list " + where);
  std::vector<std::string> names;
  Status st = ReadNames(fd, where, &names);
  if (!st) {
    ::close(fd);
    return st;
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    struct stat info;
    bool link = false;
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (S_ISLNK(info.st_mode)) {
      link = true;
      struct stat target;
      if (::fstatat(fd, name.c_str(), &target, 0) == 0) info = target;
    }
    FolderEntry entry;
    if (S_ISDIR(info.st_mode)) {
      entry.attributes |= kAttrFolder;
    } else if (!S_ISREG(info.st_mode)) {
      entry.attributes |= kAttrSystem;
    } else {
      entry.size = static_cast<uint64_t>(info.st_size);
    }
    if (link) entry.attributes |= kAttrLink;
    if (name[0] == '.') entry.attributes |= kAttrHidden;
    if (!(info.st_mode & S_IWUSR) || ::faccessat(fd, name.c_str(), W_OK, AT_EACCESS) != 0) {
      entry.attributes |= kAttrReadOnly;
    }
    entry.writeTime = TicksFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    entry.name = std::move(name);
    entries->push_back(std::move(entry));
  }
  ::close(fd);
  return {};
}

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/' && IsFolder(env)) {
    std::string folder = env;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  return "/tmp";
}

Status MakeTempFile(const std::string& folder, std::string_view prefix, std::string* path) {
  path->clear();
  if (prefix.find('/') != std::string_view::npos) {
    return Status(Err::kInvalidArgument, "temporary file: bad prefix", EINVAL);
  }
  std::string name = Join(folder.empty() ? TempFolder() : folder, std::string(prefix) + "XXXXXX.tmp");
  int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0)
    return Status::FromErrno(errno, "temporary file in " + (folder.empty() ? TempFolder() : folder));
  ::close(fd);
  *path = std::move(name);
  return {};
}

}  // namespace vplat
