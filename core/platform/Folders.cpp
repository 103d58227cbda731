/*
 * Makes, removes and lists folders and creates temporary files through POSIX calls, turning each
 * failure into a Status built from errno or a fixed code. DeleteTree opens the top folder and
 * hands the descriptor to DeleteContents, which empties the tree level by level and leaves the top
 * folder itself for DeleteTree to remove. That walk and ListFolder both take their names from
 * ReadNames, then reach each entry relative to the open descriptor, so a rename of the path
 * meanwhile does not lead them elsewhere.
 */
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
  // closedir also closes the descriptor given to fdopendir, so a duplicate goes in and the
  // caller's dirFd stays open. Both share one read position, hence the rewind before reading.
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
    // readdir returns null at the end and on failure alike; only errno tells them apart, so it is
    // cleared before each call and saved before closedir can change it.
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

// One folder of the walk: its identity, its name in the folder above, and
// the names read from it when it was entered.
struct WalkLevel {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;
  std::vector<std::string> names;
  // Index of the next name to handle. It moves on before the entry is worked on, so an entry that
  // failed is not tried again when the walk returns to this level.
  size_t next = 0;
};

// The path of an entry, for messages only: made when something failed, as
// it grows with the depth.
std::string WalkPath(const std::string& root, const std::vector<WalkLevel>& stack, const std::string& name) {
  std::string path = root;
  // Level 0 is the root, whose path is already in place. Root "/a", a level "b" and the name "c"
  // give "/a/b/c".
  for (size_t i = 1; i < stack.size(); ++i) (path += '/') += stack[i].name;
  if (!name.empty()) (path += '/') += name;
  return path;
}

// Removes what is inside the open folder, which the call owns and closes;
// notes the first failure and goes on with the rest. The walk keeps its
// levels on the heap and one folder open at a time, so that the depth of a
// tree costs neither stack nor descriptors: going up opens ".." of the
// folder just emptied and checks that it is still the folder the walk came
// down from, and stops otherwise (the tree was moved under the walk).
void DeleteContents(int fd, const std::string& root, Status* first) {
  auto note = [first](Status st) {
    if (first->Ok()) *first = std::move(st);
  };
  std::vector<WalkLevel> stack;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    note(Status::FromErrno(errno, "delete " + root));
    ::close(fd);
    return;
  }
  stack.push_back({st.st_dev, st.st_ino, std::string(), {}, 0});
  if (Status listed = ReadNames(fd, root, &stack.back().names); !listed) {
    note(listed);
    ::close(fd);
    return;
  }
  for (;;) {
    // Good only until the stack grows or shrinks, so it is taken anew each round and not used
    // after the push below.
    WalkLevel& top = stack.back();
    if (top.next < top.names.size()) {
      const std::string& name = top.names[top.next++];
      struct stat info;
      // Links are not followed: a link to a folder is unlinked as an entry and its target stays
      // untouched.
      if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that vanished since the names were read is already gone as wanted, so it counts
        // as no failure.
        if (errno != ENOENT) note(Status::FromErrno(errno, "delete " + WalkPath(root, stack, name)));
        continue;
      }
      if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT)
          note(Status::FromErrno(errno, "delete " + WalkPath(root, stack, name)));
        continue;
      }
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat opened;
      // The entry may be replaced between fstatat and openat. O_NOFOLLOW turns down a link, and
      // equal device and inode numbers show that the folder opened is the one examined; a
      // different one is skipped with ESTALE.
      if (child < 0 || ::fstat(child, &opened) != 0 || opened.st_dev != info.st_dev ||
          opened.st_ino != info.st_ino) {
        note(Status::FromErrno(child < 0 ? errno : ESTALE, "delete " + WalkPath(root, stack, name)));
        if (child >= 0) ::close(child);
        continue;
      }
      WalkLevel level{opened.st_dev, opened.st_ino, name, {}, 0};
      // Listed with an empty path; the full one is put in the message only on failure, keeping the
      // code and system error.
      if (Status listed = ReadNames(child, std::string(), &level.names); !listed) {
        note(Status(listed.Code(), "list " + WalkPath(root, stack, name), listed.SysError()));
        ::close(child);
        continue;
      }
      ::close(fd);
      // The parent is given up only once the child's names are read, so the failures above leave
      // the walk standing in the parent, ready for its next name.
      fd = child;
      stack.push_back(std::move(level));
      continue;
    }
    if (stack.size() == 1) break;
    // Taken before the pop, as the removal below needs the name relative to the parent.
    std::string name = std::move(stack.back().name);
    stack.pop_back();
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat up;
    if (parent < 0 || ::fstat(parent, &up) != 0 || up.st_dev != stack.back().dev ||
        up.st_ino != stack.back().ino) {
      note(Status(Err::kInvalidArgument,
                  "delete " + WalkPath(root, stack, name) + ": moved while it was deleted", ESTALE));
      if (parent >= 0) ::close(parent);
      break;
    }
    ::close(fd);
    fd = parent;
    // A folder that still holds something fails here too, but the earlier failure that left it so
    // is the one kept.
    if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
      note(Status::FromErrno(errno, "delete " + WalkPath(root, stack, name)));
  }
  ::close(fd);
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
    // Cuts the path at each slash: "a/b/c" makes "a", "a/b", then "a/b/c". The empty part before a
    // leading slash is skipped, and a doubled slash only meets a folder that exists already.
    size_t slash = path.find('/', pos);
    std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    pos = slash == std::string::npos ? path.size() : slash + 1;
    if (!part.empty() && ::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0) {
      int err = errno;
      struct stat st;
      if (err != EEXIST) return Status::FromErrno(err, "make folder " + part);
      // stat follows links, so a link to a folder is accepted as a parent.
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
  // lstat, so that a link to a folder is refused instead of emptying its target; O_NOFOLLOW below
  // covers a swap after this check.
  if (::lstat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "delete tree " + path);
  if (!S_ISDIR(st.st_mode)) {
    return Status(Err::kNotAFolder, "delete tree " + path + ": not a folder", ENOTDIR);
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, "delete tree " + path);
  Status first;
  DeleteContents(fd, path, &first);
  // Tried even after a failure inside, but reported only when nothing failed earlier.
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
  // readdir promises no order; sorting by bytes makes the result repeatable.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    struct stat info;
    bool link = false;
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (S_ISLNK(info.st_mode)) {
      link = true;
      struct stat target;
      // A link shows its target's kind, size and time. If the target cannot be reached, info still
      // describes the link, which then counts as kAttrSystem.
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
    // The mode bit is tested as well because root may pass the access check on a file whose owner
    // bit forbids writing.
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
  // A relative value, or one that names no folder, is passed over for "/tmp".
  if (env && env[0] == '/' && IsFolder(env)) {
    std::string folder = env;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  return "/tmp";
}

Status MakeTempFile(const std::string& folder, std::string_view prefix, std::string* path) {
  path->clear();
  // A slash would put the file in some other folder than the one asked for.
  if (prefix.find('/') != std::string_view::npos) {
    return Status(Err::kInvalidArgument, "temporary file: bad prefix", EINVAL);
  }
  std::string name = Join(folder.empty() ? TempFolder() : folder, std::string(prefix) + "XXXXXX.tmp");
  // The 4 is the length of ".tmp". The six X before it are replaced in name's own buffer, and the
  // file is created under a name not yet taken; it stays on disk for the caller to remove.
  int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0)
    return Status::FromErrno(errno, "temporary file in " + (folder.empty() ? TempFolder() : folder));
  ::close(fd);
  *path = std::move(name);
  return {};
}

}  // namespace vplat
