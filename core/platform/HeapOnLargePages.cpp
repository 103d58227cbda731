#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tarnc/PlatSystem.h"

namespace vplat {
namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
// Each growth of the heap while a reader runs: large enough that most of
// it lies in whole large pages (the first, where the growing block's
// neighbour was already written, may stay small pages).
constexpr int kGrowthStep = 64 << 20;
// The C library's own padding, put back afterwards.
constexpr int kUsualPad = 128 << 10;

uintptr_t Break() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

}  // namespace

void AdviseLargePages(void* data, size_t size) noexcept {
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t to = (start + size) & ~(kLargePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

HeapOnLargePages::HeapOnLargePages() {
  // The address sanitizer keeps its own heap, away from the break.
#if !defined(__SANITIZE_ADDRESS__)
  m_on = ::mallopt(M_TOP_PAD, kGrowthStep) == 1;
  m_seen = Break();
#endif
}

HeapOnLargePages::~HeapOnLargePages() {
  if (m_on) ::mallopt(M_TOP_PAD, kUsualPad);
}

void HeapOnLargePages::Check() noexcept {
  if (!m_on) return;
  const uintptr_t now = Break();
  if (now <= m_seen) {
    m_seen = now;
    return;
  }
  const uintptr_t from = (m_seen + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t to = now & ~(kLargePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  m_seen = now;
}

}  // namespace vplat
