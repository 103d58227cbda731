/*
 * Queries, deletes, moves and copies files by path. MoveFile is a rename where possible; between
 * file systems it becomes CopyFile followed by removing the original. CopyFile reads through File
 * and lets SaveFile produce the target. Modification times pass through TicksFromUnix and
 * UnixFromTicks, so callers see ticks only.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatTime.h"

namespace vplat {
namespace {

uint32_t AttributesOf(const std::string& path, const struct stat& st, bool link) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrFolder;
  } else if (!S_ISREG(st.st_mode)) {
    attributes |= kAttrSystem;
  }
  if (link) attributes |= kAttrLink;
  size_t slash = path.find_last_of('/');
  std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  // The entries . and .. are not hidden; the size test leaves out the first.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kAttrHidden;
  // Both tests are needed: root may write to a file whatever its mode, so for root only the
  // owner's write bit shows that it is marked read-only.
  if (!(st.st_mode & S_IWUSR) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    attributes |= kAttrReadOnly;
  }
  return attributes;
}

}  // namespace

Status GetFileInfo(const std::string& path, FileInfo* info) {
  *info = FileInfo();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "stat " + path);
  bool link = S_ISLNK(st.st_mode);
  // The first look only finds out whether the path is a link; size, time and mode then come from
  // its target. A link that leads nowhere is an error.
  if (link && ::stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "stat " + path);
  info->size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  info->writeTime = TicksFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  info->attributes = AttributesOf(path, st, link);
  info->mode = st.st_mode & 07777;
  return {};
}

// Does not follow links, so a dangling link counts as existing: its name is taken.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadOnly(const std::string& path) {
  FileInfo info;
  // A path that cannot be examined, such as a missing one, counts as read-only.
  if (!GetFileInfo(path, &info)) return true;
  return (info.attributes & kAttrReadOnly) != 0;
}

Status DeleteFile(const std::string& path) {
  struct stat st;
  // A link to a folder is not a folder here, so the link itself is removed.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Status(Err::kIsAFolder, "delete " + path + ": is a folder", EISDIR);
  }
  if (::unlink(path.c_str()) != 0) return Status::FromErrno(errno, "delete " + path);
  return {};
}

Status MoveFile(const std::string& from, const std::string& to, bool replace) {
  int rc = replace ? ::rename(from.c_str(), to.c_str())
                   : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && !replace && errno == EINVAL) {
    // A file system without RENAME_NOREPLACE: check, then rename.
    if (PathExists(to))
      return Status(Err::kExists, "move " + from + " to " + to + ": the target exists", EEXIST);
    rc = ::rename(from.c_str(), to.c_str());
  }
  if (rc == 0) return {};
  // Saved because the lstat below may change errno.
  int err = errno;
  struct stat st;
  // Only a regular file is copied across file systems; for a folder or a link the EXDEV error is
  // returned.
  if (err == EXDEV && ::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    Status copied = CopyFile(from, to, replace);
    if (!copied) return copied;
    // The original goes only after the copy has succeeded. If removing it fails, both files
    // remain.
    if (::unlink(from.c_str()) != 0)
      return Status::FromErrno(errno, "move " + from + ": remove the original");
    return {};
  }
  return Status::FromErrno(err, "move " + from + " to " + to);
}

Status CopyFile(const std::string& from, const std::string& to, bool replace) {
  File in;
  Status st = in.Open(from, kOpenRead);
  if (!st) return st;
  struct stat info;
  // Asks the open descriptor, so the mode belongs to the very file being read.
  if (::fstat(in.Fd(), &info) != 0) return Status::FromErrno(errno, "copy " + from);
  if (!replace && PathExists(to)) {
    return Status(Err::kExists, "copy " + from + " to " + to + ": the target exists", EEXIST);
  }
  SaveOptions options;
  // Keeps the nine permission bits and drops set-user-ID, set-group-ID and sticky.
  options.mode = static_cast<int32_t>(info.st_mode & 0777);
  return SaveFile(
      to,
      [&](File& out) -> Status {
        std::vector<uint8_t> buffer(size_t{64} * 1024);
        for (;;) {
          size_t got = 0;
          Status r = in.Read(buffer.data(), buffer.size(), &got);
          // Read does not know its path, so the name is added here; it also tells a source error
          // from one of the target.
          if (!r) return Status(r.Code(), "read " + from + ": " + r.Text(), r.SysError());
          // Read fills the buffer unless the file ends, so zero bytes mean that everything has
          // been copied.
          if (got == 0) return {};
          r = out.Write(buffer.data(), got);
          if (!r) return r;
        }
      },
      options);
}

Status GetFileTime(const std::string& path, int64_t* ticks) {
  *ticks = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "stat " + path);
  *ticks = TicksFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return {};
}

Status SetFileTime(const std::string& path, int64_t ticks) {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  UnixFromTicks(ticks, &seconds, &nanoseconds);
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(nanoseconds);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Status::FromErrno(errno, "set time " + path);
  return {};
}

}  // namespace vplat
