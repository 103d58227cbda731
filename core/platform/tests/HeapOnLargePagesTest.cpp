#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "tarnc/PlatSystem.h"

namespace heap_on_large_pages_test {

namespace {

// The mappings of the process that lie within [from, to) and are advised
// for large pages ("hg" among their flags in /proc/self/smaps).
[[maybe_unused]] size_t AdvisedBytesWithin(uintptr_t from, uintptr_t to) {
  std::ifstream smaps("/proc/self/smaps");
  size_t advised = 0;
  uintptr_t start = 0, end = 0;
  for (std::string line; std::getline(smaps, line);) {
    if (line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      for (std::string f; flags >> f;)
        if (f == "hg" && start >= from && end <= to) advised += end - start;
      continue;
    }
    // A mapping's first line: "start-end perms ...", in hexadecimal.
    const size_t dash = line.find('-');
    if (dash == std::string::npos || line.find(' ') < dash) continue;
    char* stop = nullptr;
    const uintptr_t s = std::strtoull(line.c_str(), &stop, 16);
    if (stop != line.c_str() + dash) continue;
    start = s;
    end = std::strtoull(line.c_str() + dash + 1, nullptr, 16);
  }
  return advised;
}

// While it lives, what the heap grows by for many small blocks is advised
// for large pages; a growth after it ended is not.
TEST(HeapOnLargePages, AdvisesWhatTheHeapGrewByWhileItLives) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps its own heap, away from the program break";
#else
  constexpr size_t kBlocks = 300000, kBlock = 400;  // 120 MB
  std::vector<void*> blocks;
  blocks.reserve(2 * kBlocks);
  const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
  {
    vplat::HeapOnLargePages heap;
    for (size_t i = 0; i < kBlocks; ++i) {
      blocks.push_back(std::malloc(kBlock));
      heap.Check();
    }
  }
  const auto during = reinterpret_cast<uintptr_t>(::sbrk(0));
  for (size_t i = 0; i < kBlocks; ++i) blocks.push_back(std::malloc(kBlock));
  const auto after = reinterpret_cast<uintptr_t>(::sbrk(0));
  const size_t advised = AdvisedBytesWithin(before, during);
  const size_t later = AdvisedBytesWithin(during, after);
  for (void* b : blocks) std::free(b);
  ASSERT_GT(during - before, kBlocks * kBlock / 2) << "the blocks came from the heap at the program break";
  // All but the first large page of each step of growth.
  EXPECT_GT(advised, (during - before) / 2);
  EXPECT_EQ(later, 0u);
#endif
}

}  // namespace

}  // namespace heap_on_large_pages_test
