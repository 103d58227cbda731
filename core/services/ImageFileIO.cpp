/*
 * Finds extensions and reads and writes whole files for paths given in UTF-16. Reading and writing
 * both convert the path to UTF-8 first and fail if that fails. A read hands over its block only
 * when complete, and a write reaches the target's name only through a final rename.
 */
#include "ImageFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// UTF-16 to UTF-8 for the operating system; false for a broken surrogate pair
// or an embedded zero, so that no other file is opened than the one named.
bool PathToUtf8(const char16_t* path, std::string* out) {
  out->clear();
  if (!path || !*path) return false;
  for (const char16_t* p = path; *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Looking one unit ahead stays within the string: at its end p[1] is the terminating zero,
      // which fails this range check.
      if (p[1] < 0xDC00 || p[1] > 0xDFFF) return false;
      // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c == '\\') c = '/';
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | c >> 6));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | c >> 12));
      out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | c >> 18));
      out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// A write may take only part of the data, so the loop goes on from where it stopped. A result of
// zero counts as failure, or the loop might never end.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

const char16_t* ImgFindExt(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* end = path;
  while (*end) ++end;
  const char16_t* name = path;
  for (const char16_t* p = path; p < end; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  // Nothing follows the last separator, so "/dir.x/" yields ".x/".
  if (name == end) name = path;
  for (const char16_t* p = end; p > name;) {
    --p;
    if (*p == '.') return p;
  }
  return end;
}

// The old block is freed first, so after a failure the caller holds an empty one.
bool ImgReadFile(const char16_t* path, ImgFileBlock* out) {
  std::free(out->data);
  out->data = nullptr;
  out->size = 0;
  std::string name;
  if (!PathToUtf8(path, &name)) return false;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= UINT32_MAX;
  size_t size = ok ? static_cast<size_t>(st.st_size) : 0;
  // An empty file still gets one byte, because malloc(0) may return null, which would count as
  // failure here.
  auto* data = ok ? static_cast<uint8_t*>(std::malloc(size ? size : 1)) : nullptr;
  size_t got = 0;
  while (data && got < size) {
    ssize_t r = ::read(fd, data + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  // A file that shrank after fstat ends up short and is refused.
  if (!data || got != size) {
    std::free(data);
    return false;
  }
  out->data = data;
  out->size = static_cast<uint32_t>(size);
  return true;
}

bool ImgWriteFile(const char16_t* path, const void* data, uint32_t size) {
  std::string name;
  if (!PathToUtf8(path, &name) || name.back() == '/') return false;
  static std::atomic<uint32_t> s_serial{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char tail[48];
    // The process id and the serial keep processes and threads from choosing the same name.
    std::snprintf(tail, sizeof tail, ".%d-%u.tmp", static_cast<int>(::getpid()), s_serial.fetch_add(1));
    temp = name + tail;
    // O_EXCL refuses an existing file; only that case is retried with the next serial.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The data is flushed before the rename, so that a crash can't leave the target's name on
  // unwritten contents.
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
  // close comes first in the condition so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), name.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
