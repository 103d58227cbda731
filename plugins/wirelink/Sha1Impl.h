// SHA-1 (FIPS 180-1) over bytes given in pieces. The block function uses the
// processor's SHA instructions when it has them and the portable code
// otherwise; both give the same digests.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSha1Size = 20;

struct Sha1Ctx {
  uint32_t state[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
  uint64_t bits = 0;  // bits processed so far
  uint8_t block[64] = {};
};

void Sha1Update(Sha1Ctx* ctx, const void* data, size_t n);
void Sha1Final(Sha1Ctx* ctx, uint8_t out[kSha1Size]);
void Sha1(const void* data, size_t n, uint8_t out[kSha1Size]);

// The block functions, for the tests that hold the two paths side by side.
using Sha1BlockFn = void (*)(uint32_t state[5], const uint8_t* p, size_t blocks);
void Sha1BlocksPortable(uint32_t state[5], const uint8_t* p, size_t blocks);
// Null when the processor lacks the instructions.
Sha1BlockFn Sha1BlocksNi();
// Forces the portable path (true) or the best one (false) for later digests.
void Sha1UsePortable(bool portable);
