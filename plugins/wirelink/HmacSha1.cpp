/*
 * Computes HMAC-SHA1 over data given whole or in pieces: Init feeds the padded key to two SHA-1
 * states, Update extends only the inner one, and Final runs the inner digest through the outer,
 * after which the context needs a new Init.
 */
#include <cstring>

#include "HmacSha1Impl.h"

void HmacSha1Init(HmacSha1Ctx* ctx, const void* key, size_t keyLen) {
  // The zero fill extends a short key to the block: a 20-byte key leaves 44 zero bytes.
  uint8_t block[64] = {};
  if (keyLen > sizeof block)
    Sha1(key, keyLen, block);  // a long key stands in by its digest
  else if (keyLen)
    std::memcpy(block, key, keyLen);
  uint8_t pad[64];
  ctx->inner = Sha1Ctx{};
  ctx->outer = Sha1Ctx{};
  for (size_t i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
  Sha1Update(&ctx->inner, pad, 64);
  for (size_t i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5C;
  Sha1Update(&ctx->outer, pad, 64);
}

void HmacSha1Update(HmacSha1Ctx* ctx, const void* data, size_t n) { Sha1Update(&ctx->inner, data, n); }

void HmacSha1Final(HmacSha1Ctx* ctx, uint8_t out[kSha1Size]) {
  uint8_t inner[kSha1Size];
  Sha1Final(&ctx->inner, inner);
  Sha1Update(&ctx->outer, inner, sizeof inner);
  Sha1Final(&ctx->outer, out);
}

void HmacSha1(const void* key, size_t keyLen, const void* data, size_t n, uint8_t out[kSha1Size]) {
  HmacSha1Ctx ctx;
  HmacSha1Init(&ctx, key, keyLen);
  HmacSha1Update(&ctx, data, n);
  HmacSha1Final(&ctx, out);
}
