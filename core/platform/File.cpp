/*
 * Wraps the descriptor of one regular file, which Open locks with flock and which stays locked
 * while the file is open. Open prepares the descriptor in a local guard and fills m_fd as its last
 * step, so a failed Open leaves the object closed. The other operations report an error when m_fd
 * is -1. The lock is advisory: it holds back only those who also ask for it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tarnc/PlatFiles.h"

namespace vplat {

const char* FileKindText(uint32_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The source gives up the descriptor, so that only one object closes it.
File::File(File&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept {
  // Without this test a move onto itself would close the file and then keep a dead descriptor
  // number.
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

// Whatever was open before is closed first, even if the new open then fails. Without either access
// flag the file is opened for reading.
Status File::Open(const std::string& path, uint32_t flags, uint32_t createMode) {
  Close();
  int oflags = O_CLOEXEC | O_NOCTTY;
  // A pipe would block the open until a writer comes; a non-blocking open
  // lets the type check below refuse it first.
  oflags |= O_NONBLOCK;
  if ((flags & kOpenWrite) && (flags & kOpenRead)) {
    oflags |= O_RDWR;
  } else if (flags & kOpenWrite) {
    oflags |= O_WRONLY;
  } else {
    oflags |= O_RDONLY;
  }
  if (flags & kOpenCreate) oflags |= O_CREAT;
  // O_EXCL makes the open fail if the name is already taken.
  if (flags & kOpenNew) oflags |= O_CREAT | O_EXCL;
  // O_TRUNC is not used: truncating before the lock is held would empty a
  // file that another open holds exclusively.
  int fd;
  do {
    fd = ::open(path.c_str(), oflags, static_cast<mode_t>(createMode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Status::FromErrno(errno, "open " + path);
  File guard(fd);

  struct stat st;
  if (::fstat(fd, &st) != 0) return Status::FromErrno(errno, "stat " + path);
  if (S_ISDIR(st.st_mode)) return Status(Err::kIsAFolder, "open " + path + ": is a folder", EISDIR);
  if (!S_ISREG(st.st_mode)) {
    return Status(Err::kInvalidArgument, "open " + path + ": not a regular file", EINVAL);
  }
  int fl = ::fcntl(fd, F_GETFL);
  // The flag was needed for the open alone; reads and writes go on in the normal mode.
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    return Status::FromErrno(errno, "open " + path);
  }

  // Ordinary opens share the lock and kOpenNotShared wants it alone. A conflict is reported as
  // kLocked at once instead of waiting. The lock belongs to the open, so two opens within one
  // process can conflict as well.
  int op = ((flags & kOpenNotShared) ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int rc;
  do {
    rc = ::flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == EWOULDBLOCK) {
      return Status(Err::kLocked, "open " + path + ": the file is in use", EWOULDBLOCK);
    }
    return Status::FromErrno(errno, "lock " + path);
  }
  if ((flags & kOpenTruncate) && (flags & kOpenWrite)) {
    if (::ftruncate(fd, 0) != 0) return Status::FromErrno(errno, "truncate " + path);
  }
  m_fd = guard.Detach();
  return {};
}

// The caller now owns the descriptor and has to close it.
int32_t File::Detach() {
  int32_t fd = m_fd;
  m_fd = -1;
  return fd;
}

void File::Close() {
  if (m_fd >= 0) {
    // Closing the last descriptor of the open also ends its lock.
    ::close(m_fd);
    m_fd = -1;
  }
}

// Goes on after short reads, so success with fewer bytes than asked means the end of the file. On
// an error done still tells how much arrived before it.
Status File::Read(void* buffer, size_t count, size_t* done) {
  *done = 0;
  if (m_fd < 0) return Status(Err::kInvalidArgument, "read: the file is not open", EBADF);
  auto* p = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = ::read(m_fd, p + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, "read");
    }
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return {};
}

// After an error part of the data may already be in the file; the count is not reported.
Status File::Write(const void* data, size_t count) {
  if (m_fd < 0) return Status(Err::kInvalidArgument, "write: the file is not open", EBADF);
  const auto* p = static_cast<const uint8_t*>(data);
  size_t written = 0;
  while (written < count) {
    ssize_t n = ::write(m_fd, p + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, "write");
    }
    // Without this, a write that accepts nothing would loop forever.
    if (n == 0) return Status(Err::kIoError, "write: no progress", EIO);
    written += static_cast<size_t>(n);
  }
  return {};
}

Status File::Seek(int64_t offset, SeekOrigin origin, int64_t* position) {
  if (m_fd < 0) return Status(Err::kInvalidArgument, "seek: the file is not open", EBADF);
  int whence = origin == SeekOrigin::kCurrent ? SEEK_CUR : origin == SeekOrigin::kEnd ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (pos < 0) return Status::FromErrno(errno, "seek");
  if (position) *position = static_cast<int64_t>(pos);
  return {};
}

Status File::Size(uint64_t* size) const {
  *size = 0;
  struct stat st;
  if (m_fd < 0) return Status(Err::kInvalidArgument, "size: the file is not open", EBADF);
  if (::fstat(m_fd, &st) != 0) return Status::FromErrno(errno, "stat");
  *size = static_cast<uint64_t>(st.st_size);
  return {};
}

// A size beyond the end extends the file with zeros, and the file position stays where it was.
Status File::Truncate(uint64_t size) {
  if (m_fd < 0) return Status(Err::kInvalidArgument, "truncate: the file is not open", EBADF);
  if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return Status::FromErrno(errno, "truncate");
  return {};
}

Status File::Sync() {
  if (m_fd < 0) return Status(Err::kInvalidArgument, "sync: the file is not open", EBADF);
  if (::fsync(m_fd) != 0) return Status::FromErrno(errno, "sync");
  return {};
}

}  // namespace vplat
