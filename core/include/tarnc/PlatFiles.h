// Files: an open file with its lock, whole-file reading and writing, the
// atomic save, and the operations on one file by its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

// Flags of File::Open.
enum OpenFlags : uint32_t {
  kOpenRead = 0x1,
  kOpenWrite = 0x2,
  kOpenCreate = 0x4,      // create the file when it is missing
  kOpenTruncate = 0x8,    // empty it, once the lock is held
  kOpenNotShared = 0x10,  // no other open of the file while this one lives
  kOpenNew = 0x20,        // fail with kExists when the file exists
};

enum class SeekOrigin : int32_t { kBegin, kCurrent, kEnd };

// An open regular file. Every open takes an advisory lock on the file: a
// shared one, or an exclusive one with kOpenNotShared, so that a not-shared
// open and any other open of the same file exclude each other, in this
// process and in others. The lock ends with the open.
class TARNC_API File {
 public:
  File() = default;
  explicit File(int32_t fd) : m_fd(fd) {}  // adopts an open descriptor
  ~File() { Close(); }
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens a regular file; folders, devices and pipes are refused. A new
  // file gets createMode less the umask.
  Status Open(const std::string& path, uint32_t flags, uint32_t createMode = 0666);
  bool IsOpen() const { return m_fd >= 0; }
  int32_t Fd() const { return m_fd; }
  int32_t Detach();  // gives up the descriptor (and its lock) to the caller
  void Close();

  // Reads up to count bytes; fewer only at the end of the file.
  Status Read(void* buffer, size_t count, size_t* done);
  // Writes all count bytes or fails.
  Status Write(const void* data, size_t count);
  Status Seek(int64_t offset, SeekOrigin origin, int64_t* position = nullptr);
  Status Size(uint64_t* size) const;
  Status Truncate(uint64_t size);
  Status Sync();  // flushes data and size to the disk

 private:
  int32_t m_fd = -1;
};

// Reads the whole file. A file larger than maxSize is refused.
TARNC_API Status ReadWholeFile(const std::string& path, std::vector<uint8_t>* data,
                               uint64_t maxSize = UINT64_MAX);

// The same into a buffer that is not cleared before the read fills it: for
// files of many megabytes, where clearing costs as much as the read.
// *size is the number of bytes read.
TARNC_API Status ReadWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>* data, size_t* size,
                               uint64_t maxSize = UINT64_MAX);

// Creates or truncates the file and writes the bytes. Not atomic: a failure
// may leave the file short. Files the user cares about go through SaveFile.
TARNC_API Status WriteWholeFile(const std::string& path, const void* data, size_t size);

struct SaveOptions {
  // Permission bits of the saved file; -1 keeps those of the file it
  // replaces, or gives a new file newMode.
  int32_t mode = -1;
  // Permission bits of a file the save creates; -1 is 0666 less the umask.
  int32_t newMode = -1;
  // A symbolic link in the target's place is refused (kRefused) rather
  // than followed.
  bool refuseLink = false;
  // A symbolic link in the target's place is replaced by the saved file
  // rather than followed: for the user's own files, where a planted link
  // must not redirect the write to the file it names.
  bool replaceLink = false;
};

// The atomic save: the content is written to a new temporary file in the
// target's folder, flushed to the disk, and renamed over the target. Each
// step is checked; on any failure the temporary file is removed and the
// target is untouched. A target that is a symbolic link is saved at the
// file the link names, through any chain of links; when that file does not
// exist yet it is made there, and the link stays.
TARNC_API Status SaveFile(const std::string& path, const void* data, size_t size,
                          const SaveOptions& options = {});
TARNC_API Status SaveFile(const std::string& path, const std::function<Status(File& out)>& writer,
                          const SaveOptions& options = {});

// Removes from the folder the temporary files of saves that were killed half
// way (".<name>.tmp" and eight letters or digits), when they are plain files
// of ours untouched for a minute, so that a save in progress elsewhere keeps
// its own. Answers how many were removed.
TARNC_API int32_t RemoveSaveLeftovers(const std::string& folder);

// Attribute bits of FileInfo (the values the system uses for them).
enum FileAttr : uint32_t {
  kAttrReadOnly = 0x1,  // no write permission for the owner, or for us
  kAttrHidden = 0x2,    // the name begins with '.'
  kAttrSystem = 0x4,    // neither a regular file nor a folder
  kAttrFolder = 0x10,
  kAttrLink = 0x400,  // a symbolic link (the rest describes its target)
};

struct FileInfo {
  uint64_t size = 0;
  int64_t writeTime = 0;  // 100-ns ticks since 1601 UTC
  uint32_t attributes = 0;
  uint32_t mode = 0;  // permission bits
};

// Follows a symbolic link; kAttrLink tells that there was one.
TARNC_API Status GetFileInfo(const std::string& path, FileInfo* info);
TARNC_API bool PathExists(const std::string& path);  // anything, a dangling link included
TARNC_API bool IsFolder(const std::string& path);
// What a path whose file mode (as stat gives it) is not a regular file's
// is, for the user: "a folder", "a pipe", "a character device", ...
TARNC_API const char* FileKindText(uint32_t mode);
// True when the file is read-only for us, and when it does not exist.
TARNC_API bool IsReadOnly(const std::string& path);

// Removes a file or a symbolic link; a folder is refused.
TARNC_API Status DeleteFile(const std::string& path);
// Renames or moves. Without replace an existing target is kExists. A file
// moves across file systems by copy and delete.
TARNC_API Status MoveFile(const std::string& from, const std::string& to, bool replace);
// Copies a file's bytes and permission bits through the atomic save.
TARNC_API Status CopyFile(const std::string& from, const std::string& to, bool replace);

// The last-write time in 100-ns ticks since 1601 UTC.
TARNC_API Status GetFileTime(const std::string& path, int64_t* ticks);
TARNC_API Status SetFileTime(const std::string& path, int64_t ticks);

}  // namespace vplat
