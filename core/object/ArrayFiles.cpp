/*
 * Reads regular files whole into allocated blocks and replaces files whole, with text variants on
 * top. Each entry point first converts its UTF-16 path to UTF-8 and gives up when nothing comes
 * out. A block that was read belongs to the caller, who frees it with StrMemFree. Writes go to a
 * temporary file beside the target, which is renamed over it only after everything was written,
 * synced and closed. The counter for temporary names is the only shared state.
 */
#include "ArrayFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "Str.h"
#include "StrAlloc.h"
#include "tarnc/Utf.h"

namespace {

// The path as the operating system takes it; empty when there is none.
std::string OsPath(const char16_t* path) {
  std::string out;
  if (!path || !*path) return out;
  const char16_t* src = path;
  const char16_t* end = path + StrLen16(path);
  // One UTF-16 unit takes at most three bytes; a surrogate pair takes four for its two units.
  out.resize(static_cast<size_t>(end - src) * 3 + 1);
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, end, &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// A write may take only part of the data, so the loop goes on from where it stopped; an
// interrupted call is repeated.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

std::atomic<uint32_t> g_nTemp{0};

}  // namespace

uint32_t SysGetFileSize(const char16_t* path) {
  std::string p = OsPath(path);
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint32_t>(st.st_size);
}

bool SvcReadFile(const char16_t* path, uint8_t** data, uint32_t* size) {
  *data = nullptr;
  std::string p = OsPath(path);
  if (p.empty()) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // An empty file counts as a failure. The upper limit leaves room for the two bytes added below
  // within 32 bits.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > 0xFFFFFFF0) {
    ::close(fd);
    return false;
  }
  auto n = static_cast<size_t>(st.st_size);
  auto* block = static_cast<uint8_t*>(StrMemAlloc(n + 2));
  size_t got = 0;
  while (block && got < n) {
    ssize_t k = ::read(fd, block + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    got += static_cast<size_t>(k);
  }
  ::close(fd);
  // Falling short, as when the file shrank after its size was taken, discards the block.
  if (!block || got < n) {
    StrMemFree(block);
    return false;
  }
  // Two zero bytes, not counted in the size, terminate both 8-bit and 16-bit text.
  block[n] = block[n + 1] = 0;
  *data = block;
  *size = static_cast<uint32_t>(n);
  return true;
}

bool SvcWriteFile(const char16_t* path, const void* data, uint32_t size) {
  std::string p = OsPath(path);
  if (p.empty()) return false;
  std::string tmp;
  int fd = -1;
  // O_EXCL never opens an existing file; a name already taken leads to the next number, up to 16
  // tries.
  for (int tries = 0; fd < 0 && tries < 16; ++tries) {
    tmp = p + ".~" + std::to_string(::getpid()) + "-" + std::to_string(g_nTemp++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // A file that exists keeps its permissions.
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

IStr* SvcReadTextFile(const char16_t* path) {
  uint8_t* block;
  uint32_t size;
  if (!SvcReadFile(path, &block, &size)) return nullptr;
  IStr* s = MakeStr();
  bool ok = s != nullptr;
  bool le = size >= 2 && block[0] == 0xFF && block[1] == 0xFE;
  bool be = size >= 2 && block[0] == 0xFE && block[1] == 0xFF;
  if (ok && (le || be)) {
    // The two mark bytes don't count and an odd last byte is dropped: 7 bytes give 2 units.
    uint32_t n = (size - 2) / 2;
    ok = s->StrSetLength(n);
    if (ok) {
      char16_t* t = s->StrPtr();
      for (uint32_t i = 0; i < n; ++i) t[i] = static_cast<char16_t>(block[2 + 2 * i] | block[3 + 2 * i] << 8);
      if (be) s->StrSwapBytes();
    }
  } else if (ok) {
    ok = s->StrAppendAN(reinterpret_cast<const char*>(block), size);
  }
  StrMemFree(block);
  if (!ok && s) {
    s->Release();
    s = nullptr;
  }
  return s;
}

bool SvcWriteTextFile(const char16_t* path, IStr* text) {
  if (!text) return false;
  uint32_t n = text->StrLen();
  const char16_t* t = text->StrPtr();
  bool wide = text->StrIsWide();
  size_t bytes = wide ? 2 + static_cast<size_t>(n) * 2 : n;
  auto* buf = static_cast<uint8_t*>(StrMemAlloc(bytes));
  if (!buf) return false;
  if (wide) {
    buf[0] = 0xFF;
    buf[1] = 0xFE;
    for (uint32_t i = 0; i < n; ++i) {
      buf[2 + 2 * i] = static_cast<uint8_t>(t[i]);
      buf[3 + 2 * i] = static_cast<uint8_t>(t[i] >> 8);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(t[i]);
  }
  bool ok = bytes <= 0xFFFFFFFFu && SvcWriteFile(path, buf, static_cast<uint32_t>(bytes));
  StrMemFree(buf);
  return ok;
}
