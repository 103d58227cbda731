#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

#include "tarnc/PlatFiles.h"

namespace vplat {
namespace {

// A buffer of many megabytes (a large drawing) is filled once, straight
// after it is made: on large pages its first touch costs a fault for each 2
// MiB rather than for each 4 KiB. Only advice: where the kernel has no large
// pages to give, nothing changes.
void AdviseLargePages(uint8_t* data, size_t size) {
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t to = (start + size) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>* data, uint64_t maxSize) {
  data->clear();
  File file;
  Status st = file.Open(path, kOpenRead);
  if (!st) return st;
  uint64_t size = 0;
  st = file.Size(&size);
  if (!st) return st;
  if (size > maxSize) return Status(Err::kInvalidArgument, "read " + path + ": the file is too large", EFBIG);
  // The size is only a hint: the file may change while it is read.
  std::vector<uint8_t> bytes;
  // Files of /proc report a size of 0; start them with one page.
  uint64_t start = size + 1 < 4096 ? 4096 : size + 1;
  if (maxSize < UINT64_MAX && start > maxSize + 1) start = maxSize + 1;
  bytes.reserve(static_cast<size_t>(start));
  AdviseLargePages(bytes.data(), bytes.capacity());
  bytes.resize(static_cast<size_t>(start));
  size_t filled = 0;
  for (;;) {
    size_t got = 0;
    st = file.Read(bytes.data() + filled, bytes.size() - filled, &got);
    if (!st) return Status(st.Code(), "read " + path + ": " + st.Text(), st.SysError());
    filled += got;
    if (filled < bytes.size()) break;
    if (filled > maxSize)
      return Status(Err::kInvalidArgument, "read " + path + ": the file is too large", EFBIG);
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(filled);
  *data = std::move(bytes);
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
