/*
 * Computes SHA-1 digests of input that arrives in pieces. Sha1Update sends whole 64-byte blocks to
 * the block function and keeps the remainder in the context; Sha1Final pads through the same path
 * and writes the digest. The block function is chosen on first use and shared by all contexts.
 * Finishing changes the context, so another message needs a fresh one.
 */
#include <atomic>
#include <cstring>

#include "Sha1Impl.h"

namespace {

inline uint32_t Sha1Rol(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline uint32_t Load32BE(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::atomic<Sha1BlockFn> g_blocks{nullptr};

// Threads that race on the first call each find a usable function, and the pointer guards no other
// data, so relaxed order is enough.
Sha1BlockFn Blocks() {
  Sha1BlockFn fn = g_blocks.load(std::memory_order_relaxed);
  if (!fn) {
    fn = Sha1BlocksNi();
    if (!fn) fn = Sha1BlocksPortable;
    g_blocks.store(fn, std::memory_order_relaxed);
  }
  return fn;
}

}  // namespace

void Sha1BlocksPortable(uint32_t st[5], const uint8_t* p, size_t blocks) {
  uint32_t a, b, c, d, e;
  for (; blocks; --blocks, p += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = Load32BE(p + 4 * i);
    a = st[0];
    b = st[1];
    c = st[2];
    d = st[3];
    e = st[4];
    // A ring of 16 words holds the schedule.
    for (int t = 0; t < 80; ++t) {
      uint32_t x;
      if (t < 16) {
        x = w[t];
      } else {
        // Modulo 16, these are the words t-3, t-8, t-14 and t-16. At t = 16 they are words 13, 8,
        // 2 and 0, and word 0 is then overwritten because no later round needs it.
        x = Sha1Rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = x;
      }
      uint32_t f, k;
      if (t < 20) {
        // Picks the bits of c where b is set and those of d elsewhere.
        f = d ^ (b & (c ^ d));
        k = 0x5a827999u;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ed9eba1u;
      } else if (t < 60) {
        // The majority of the three bits at each position.
        f = (b & c) | (d & (b | c));
        k = 0x8f1bbcdcu;
      } else {
        f = b ^ c ^ d;
        k = 0xca62c1d6u;
      }
      uint32_t tmp = Sha1Rol(a, 5) + f + e + k + x;
      e = d;
      d = c;
      c = Sha1Rol(b, 30);
      b = a;
      a = tmp;
    }
    st[0] += a;
    st[1] += b;
    st[2] += c;
    st[3] += d;
    st[4] += e;
  }
}

void Sha1UsePortable(bool portable) {
  Sha1BlockFn fn = portable ? Sha1BlocksPortable : Sha1BlocksNi();
  g_blocks.store(fn ? fn : Sha1BlocksPortable, std::memory_order_relaxed);
}

void Sha1Update(Sha1Ctx* ctx, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  // The bit count also tells how much of the block is filled: 800 bits are 100 bytes, so 36 are
  // waiting.
  size_t have = size_t(ctx->bits >> 3) & 63;
  ctx->bits += uint64_t(n) << 3;
  Sha1BlockFn blocks = Blocks();
  if (have) {
    size_t take = 64 - have < n ? 64 - have : n;
    std::memcpy(ctx->block + have, p, take);
    p += take;
    n -= take;
    if (have + take < 64) return;
    blocks(ctx->state, ctx->block, 1);
  }
  if (n >= 64) {
    blocks(ctx->state, p, n / 64);
    p += n & ~size_t(63);
    n &= 63;
  }
  if (n) std::memcpy(ctx->block, p, n);
}

void Sha1Final(Sha1Ctx* ctx, uint8_t out[kSha1Size]) {
  // Saved first, because the padding goes through Sha1Update and raises the count.
  const uint64_t bits = ctx->bits;
  static const uint8_t kPad[64] = {0x80};
  size_t have = size_t(bits >> 3) & 63;
  // Pads to 56 bytes modulo 64, leaving eight for the length. With 3 bytes waiting it adds 53;
  // with 60 it adds 60 and runs into a further block. At least one byte is added, and never more
  // than the 64 of kPad.
  Sha1Update(ctx, kPad, have < 56 ? 56 - have : 120 - have);
  uint8_t len[8];
  for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (56 - 8 * i));
  Sha1Update(ctx, len, 8);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(ctx->state[i] >> (24 - 8 * j));
}

void Sha1(const void* data, size_t n, uint8_t out[kSha1Size]) {
  Sha1Ctx ctx;
  Sha1Update(&ctx, data, n);
  Sha1Final(&ctx, out);
}
