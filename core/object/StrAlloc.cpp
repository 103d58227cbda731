/*
 * Passes buffer requests on to the C heap once a shared countdown lets them through; frees skip
 * the countdown.
 */
#include <atomic>
#include <cstdlib>

#include "object/StrAllocImpl.h"

namespace {

std::atomic<int32_t> g_nFailAfter{-1};

bool AllocAllowed() {
  int32_t n = g_nFailAfter.load(std::memory_order_relaxed);
  if (n < 0) return true;
  if (n == 0) return false;
  g_nFailAfter.store(n - 1, std::memory_order_relaxed);
  return true;
}

}  // namespace

void* StrMemAlloc(size_t bytes) { return AllocAllowed() ? std::malloc(bytes ? bytes : 1) : nullptr; }

void* StrMemRealloc(void* block, size_t bytes) {
  // At least one byte is asked for, since realloc to zero bytes may free the block and answer
  // null.
  return AllocAllowed() ? std::realloc(block, bytes ? bytes : 1) : nullptr;
}

void StrMemFree(void* block) { std::free(block); }

void StrMemFailAfter(int32_t n) { g_nFailAfter.store(n, std::memory_order_relaxed); }
