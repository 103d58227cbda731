#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatSystem.h"

namespace vplat {
namespace {

// Reads the open file whole into a buffer that doubles as it fills: the
// size is only a hint, since the file may change while it is read. grow(n)
// makes the buffer n bytes long, keeping what was read, and answers its
// bytes (null when no memory was left).
template <class Grow>
Status ReadAll(File& file, const std::string& path, uint64_t maxSize, Grow grow, size_t* filled) {
  *filled = 0;
  uint64_t size = 0;
  if (Status st = file.Size(&size); !st) return st;
  if (size > maxSize) return Status(Err::kInvalidArgument, "read " + path + ": the file is too large", EFBIG);
  // Files of /proc report a size of 0; start them with one page.
  uint64_t length = size + 1 < 4096 ? 4096 : size + 1;
  if (maxSize < UINT64_MAX && length > maxSize + 1) length = maxSize + 1;
  uint8_t* bytes = grow(static_cast<size_t>(length));
  for (;;) {
    if (!bytes) return Status(Err::kFailed, "read " + path + ": not enough memory", ENOMEM);
    size_t got = 0;
    Status st = file.Read(bytes + *filled, length - *filled, &got);
    if (!st) return Status(st.Code(), "read " + path + ": " + st.Text(), st.SysError());
    *filled += got;
    if (*filled < length) return {};
    if (*filled > maxSize)
      return Status(Err::kInvalidArgument, "read " + path + ": the file is too large", EFBIG);
    length *= 2;
    bytes = grow(static_cast<size_t>(length));
  }
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>* data, uint64_t maxSize) {
  data->clear();
  File file;
  if (Status st = file.Open(path, kOpenRead); !st) return st;
  std::vector<uint8_t> bytes;
  size_t filled = 0;
  const auto grow = [&](size_t n) {
    const bool first = bytes.capacity() == 0;
    bytes.reserve(n);
    if (first) AdviseLargePages(bytes.data(), bytes.capacity());
    bytes.resize(n);
    return bytes.data();
  };
  if (Status st = ReadAll(file, path, maxSize, grow, &filled); !st) return st;
  bytes.resize(filled);
  *data = std::move(bytes);
  return {};
}

Status ReadWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>* data, size_t* size,
                     uint64_t maxSize) {
  data->reset();
  *size = 0;
  File file;
  if (Status st = file.Open(path, kOpenRead); !st) return st;
  std::unique_ptr<uint8_t[]> bytes;
  size_t filled = 0;
  const auto grow = [&](size_t n) -> uint8_t* {
    std::unique_ptr<uint8_t[]> more(new (std::nothrow) uint8_t[n]);
    if (!more) return nullptr;
    AdviseLargePages(more.get(), n);
    if (bytes) std::memcpy(more.get(), bytes.get(), filled);
    bytes = std::move(more);
    return bytes.get();
  };
  if (Status st = ReadAll(file, path, maxSize, grow, &filled); !st) return st;
  *data = std::move(bytes);
  *size = filled;
  return {};
}

Status WriteWholeFile(const std::string& path, const void* data, size_t size) {
  File file;
  Status st = file.Open(path, kOpenWrite | kOpenCreate | kOpenTruncate | kOpenNotShared);
  if (!st) return st;
  st = file.Write(data, size);
  if (!st) return Status(st.Code(), "write " + path + ": " + st.Text(), st.SysError());
  return {};
}

}  // namespace vplat
