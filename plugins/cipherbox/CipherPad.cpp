/*
 * Encrypts the whole blocks straight from the source and the padded tail from a local block, with
 * iv carrying the chain between the two calls.
 */
#include "CipherPad.h"

#include <cstring>

void CipherEncryptPadded(AesCtx* ctx, const uint8_t* key, const uint8_t* src, size_t length, uint8_t* dst) {
  AesExpandKey(ctx, key);
  uint8_t iv[kAesBlock] = {};
  size_t whole = length / kAesBlock;
  AesCbcEncrypt(ctx, iv, src, dst, whole);
  size_t tail = length % kAesBlock;
  uint8_t last[kAesBlock];
  if (tail) std::memcpy(last, src + whole * kAesBlock, tail);
  // Length 20 gives tail 4 and twelve bytes of 12; length 32 gives tail 0 and a full block of 16s.
  std::memset(last + tail, static_cast<int>(kAesBlock - tail), kAesBlock - tail);
  AesCbcEncrypt(ctx, iv, last, dst + whole * kAesBlock, 1);
}

int64_t CipherDecryptPadded(AesCtx* ctx, const uint8_t* key, const uint8_t* src, size_t length,
                            uint8_t* dst) {
  if (length == 0 || length % kAesBlock) return -1;
  AesPrepareDecrypt(ctx, key);
  uint8_t iv[kAesBlock] = {};
  AesCbcDecrypt(ctx, iv, src, dst, length / kAesBlock);
  uint8_t n = dst[length - 1];
  // Also keeps the loop below inside the last block.
  if (n < 1 || n > kAesBlock) return -1;
  // Every padding byte is looked at, whatever the first mismatch.
  uint8_t diff = 0;
  for (size_t i = length - n; i < length; ++i) diff |= dst[i] ^ n;
  return diff ? -1 : static_cast<int64_t>(length - n);
}
