// Facts about the machine and the user, and the debugger output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

// The IPv4 addresses of the interfaces that are up and running, loopback
// left out, in the system's order; the first octet is the most significant
// byte.
TARNC_API std::vector<uint32_t> LocalIPv4Addresses();

struct NetAdapter {
  std::string name;
  uint8_t mac[6] = {};
};

// The network adapters with a 6-byte hardware address, loopback left out,
// in the order of their interface index. sysNetRoot is for tests.
TARNC_API std::vector<NetAdapter> NetworkAdapters(const std::string& sysNetRoot = "/sys/class/net");

TARNC_API Status HostName(std::string* name);
TARNC_API Status UserName(std::string* name);

struct MemoryStatus {
  uint32_t loadPercent = 0;
  uint64_t totalPhys = 0;
  uint64_t availPhys = 0;
  uint64_t totalPageFile = 0;  // memory and swap
  uint64_t availPageFile = 0;
  uint64_t totalVirtual = 0;  // the process's address space
  uint64_t availVirtual = 0;
};

TARNC_API Status GetMemoryStatus(MemoryStatus* status);

// Advises the whole large pages within a buffer of many megabytes that is
// about to be filled once (a large drawing, a long text): its first touch
// then costs a fault for each 2 MiB rather than for each 4 KiB. Only
// advice: where the kernel has no large pages to give, nothing changes.
TARNC_API void AdviseLargePages(void* data, size_t size) noexcept;

// While it lives, the heap of the calling thread grows in steps of many
// megabytes, each step advised to the kernel for large pages as soon as it
// is seen (Check): a reader that makes millions of small blocks (a large
// drawing) then takes a fault for each 2 MiB of fresh memory rather than
// for each 4 KiB, which on some machines costs more than the blocks' own
// work. Only advice: where the kernel has no large pages, or the thread's
// heap is not the one that grows by the program break, nothing changes.
// One at a time, on one thread (the user-interface thread's reader).
class TARNC_API HeapOnLargePages {
 public:
  HeapOnLargePages();
  ~HeapOnLargePages();
  HeapOnLargePages(const HeapOnLargePages&) = delete;
  HeapOnLargePages& operator=(const HeapOnLargePages&) = delete;

  // Advises what the heap grew by since the last call; cheap enough for
  // every record read.
  void Check() noexcept;

 private:
  uintptr_t m_seen = 0;  // the program break last seen
  bool m_on = false;
};

// The debugger output goes to stderr while VELMORA_DEBUG_OUTPUT is set to
// something other than "" or "0", and nowhere otherwise.
TARNC_API bool DebugOutputOn();
TARNC_API void DebugOutput(std::string_view text);

// The keyboard belongs to the window system, which this library does not
// reach: the window framework registers what answers for it. Without a
// provider no key counts as down.
class TARNC_API KeyStateProvider {
 public:
  virtual ~KeyStateProvider() = default;
  virtual bool KeyDown(uint32_t virtualKey) = 0;
};
TARNC_API void SetKeyStateProvider(KeyStateProvider* provider);  // null: none
TARNC_API bool KeyDown(uint32_t virtualKey);

}  // namespace vplat
