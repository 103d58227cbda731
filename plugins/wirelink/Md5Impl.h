// MD5 (RFC 1321) over bytes given in pieces.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kMd5Size = 16;

struct Md5Ctx {
  uint64_t bits = 0;  // bits processed so far
  uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  uint8_t block[64] = {};
};

void Md5Update(Md5Ctx* ctx, const void* data, size_t n);
void Md5Final(Md5Ctx* ctx, uint8_t out[kMd5Size]);
void Md5(const void* data, size_t n, uint8_t out[kMd5Size]);
