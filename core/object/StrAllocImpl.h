// The raw buffers of strings and arrays. They come from the one process
// heap; the failure switch lets tests run the out-of-memory paths.
#pragma once

#include <cstddef>
#include <cstdint>

void* StrMemAlloc(size_t bytes);
// On failure the block is left as it was and null is answered.
void* StrMemRealloc(void* block, size_t bytes);
void StrMemFree(void* block);

// After n more successful allocations every allocation fails, until called
// again; n < 0 turns failures off.
void StrMemFailAfter(int32_t n);

// The capacity a buffer of capacity cap takes to hold more than n elements:
// the smallest multiple of the grow step g above n (exactly n + 1 when g is
// 0). Buffers already sixteen steps long grow by at least half, so that a
// text or array built by many small appends is not copied over and over.
inline uint64_t StrGrowCapacity(uint64_t n, uint32_t g, uint64_t cap) {
  if (g == 0) return n + 1;
  uint64_t c = g * ((n + g) / g);
  if (cap >= 16ull * g) {
    uint64_t half = cap + cap / 2;
    half = g * ((half + g - 1) / g);
    if (half > c) c = half;
  }
  return c;
}
