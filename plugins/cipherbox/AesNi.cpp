// AES-256 over the processor's AES instructions. Only these functions are
// compiled for them, so the rest of the build needs no flags; the context
// picks this path at run time when the processor has them.
#include "Aes.h"

#if defined(__x86_64__) || defined(__i386__)

#include <smmintrin.h>
#include <wmmintrin.h>

#include <cstring>

#define AESNI_FN __attribute__((target("aes,sse4.1")))

namespace aes_ni {
namespace {

AESNI_FN inline __m128i LoadU(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
AESNI_FN inline void StoreU(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
AESNI_FN inline __m128i LoadRk(const uint32_t* rk, int r) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(rk) + r);
}
AESNI_FN inline void StoreRk(uint32_t* rk, int r, __m128i v) {
  _mm_store_si128(reinterpret_cast<__m128i*>(rk) + r, v);
}

// The schedule's chain of words within one round key: word j is the xor of
// words 0..j, that is v ^ (v << 32) ^ (v << 64) ^ (v << 96).
AESNI_FN inline __m128i Spread(__m128i v) {
  v = _mm_xor_si128(v, _mm_slli_si128(v, 4));
  return _mm_xor_si128(v, _mm_slli_si128(v, 8));
}

// Even round key: RotWord/SubWord of the last word with the round constant.
#define AESNI_EVEN(prev2, prev1, rcon) \
  _mm_xor_si128(Spread(prev2), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(prev1, rcon), 0xFF))
// Odd round key: SubWord of the last word only.
#define AESNI_ODD(prev2, prev1) \
  _mm_xor_si128(Spread(prev2), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(prev1, 0), 0xAA))

}  // namespace

AESNI_FN void ExpandKey(AesCtx* ctx, const uint8_t* key) {
  __m128i k[15];
  k[0] = LoadU(key);
  k[1] = LoadU(key + 16);
  k[2] = AESNI_EVEN(k[0], k[1], 0x01);
  k[3] = AESNI_ODD(k[1], k[2]);
  k[4] = AESNI_EVEN(k[2], k[3], 0x02);
  k[5] = AESNI_ODD(k[3], k[4]);
  k[6] = AESNI_EVEN(k[4], k[5], 0x04);
  k[7] = AESNI_ODD(k[5], k[6]);
  k[8] = AESNI_EVEN(k[6], k[7], 0x08);
  k[9] = AESNI_ODD(k[7], k[8]);
  k[10] = AESNI_EVEN(k[8], k[9], 0x10);
  k[11] = AESNI_ODD(k[9], k[10]);
  k[12] = AESNI_EVEN(k[10], k[11], 0x20);
  k[13] = AESNI_ODD(k[11], k[12]);
  k[14] = AESNI_EVEN(k[12], k[13], 0x40);
  for (int r = 0; r < 15; ++r) StoreRk(ctx->ek, r, k[r]);
}

AESNI_FN void PrepareDecrypt(AesCtx* ctx, const uint8_t* key) {
  ExpandKey(ctx, key);
  StoreRk(ctx->dk, 0, LoadRk(ctx->ek, 14));
  for (int r = 1; r < 14; ++r) StoreRk(ctx->dk, r, _mm_aesimc_si128(LoadRk(ctx->ek, 14 - r)));
  StoreRk(ctx->dk, 14, LoadRk(ctx->ek, 0));
}

AESNI_FN void EncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  __m128i x = _mm_xor_si128(LoadU(in), LoadRk(ctx->ek, 0));
  for (int r = 1; r < 14; ++r) x = _mm_aesenc_si128(x, LoadRk(ctx->ek, r));
  StoreU(out, _mm_aesenclast_si128(x, LoadRk(ctx->ek, 14)));
}

AESNI_FN void DecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  __m128i x = _mm_xor_si128(LoadU(in), LoadRk(ctx->dk, 0));
  for (int r = 1; r < 14; ++r) x = _mm_aesdec_si128(x, LoadRk(ctx->dk, r));
  StoreU(out, _mm_aesdeclast_si128(x, LoadRk(ctx->dk, 14)));
}

AESNI_FN void CbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  // Each block waits for the one before it, so the round keys stay in
  // registers and the loop is one chain of 14 rounds per block.
  const __m128i k0 = LoadRk(ctx->ek, 0), k1 = LoadRk(ctx->ek, 1), k2 = LoadRk(ctx->ek, 2),
                k3 = LoadRk(ctx->ek, 3), k4 = LoadRk(ctx->ek, 4), k5 = LoadRk(ctx->ek, 5),
                k6 = LoadRk(ctx->ek, 6), k7 = LoadRk(ctx->ek, 7), k8 = LoadRk(ctx->ek, 8),
                k9 = LoadRk(ctx->ek, 9), k10 = LoadRk(ctx->ek, 10), k11 = LoadRk(ctx->ek, 11),
                k12 = LoadRk(ctx->ek, 12), k13 = LoadRk(ctx->ek, 13), k14 = LoadRk(ctx->ek, 14);
  __m128i chain = LoadU(iv);
  for (size_t b = 0; b < blocks; ++b, src += kAesBlock, dst += kAesBlock) {
    // The round-0 key goes onto the plaintext first, so the chain waits for
    // one xor only; the empty asm keeps the compiler from regrouping them.
    __m128i p = _mm_xor_si128(LoadU(src), k0);
    __asm__("" : "+x"(p));
    __m128i x = _mm_xor_si128(p, chain);
    x = _mm_aesenc_si128(x, k1);
    x = _mm_aesenc_si128(x, k2);
    x = _mm_aesenc_si128(x, k3);
    x = _mm_aesenc_si128(x, k4);
    x = _mm_aesenc_si128(x, k5);
    x = _mm_aesenc_si128(x, k6);
    x = _mm_aesenc_si128(x, k7);
    x = _mm_aesenc_si128(x, k8);
    x = _mm_aesenc_si128(x, k9);
    x = _mm_aesenc_si128(x, k10);
    x = _mm_aesenc_si128(x, k11);
    x = _mm_aesenc_si128(x, k12);
    x = _mm_aesenc_si128(x, k13);
    chain = _mm_aesenclast_si128(x, k14);
    StoreU(dst, chain);
  }
  StoreU(iv, chain);
}

AESNI_FN void CbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  // Decryption blocks are independent: eight run interleaved to fill the
  // pipeline of the AES unit. The chaining blocks are read again from the
  // source after the rounds rather than held in registers through them, all
  // before the first store, so that source and destination may be the same
  // buffer.
  constexpr int kLanes = 8;
  const uint32_t* dk = ctx->dk;
  __m128i prev = LoadU(iv);
  for (; blocks >= kLanes; blocks -= kLanes, src += kLanes * kAesBlock, dst += kLanes * kAesBlock) {
    const __m128i k0 = LoadRk(dk, 0);
    __m128i x[kLanes];
    for (int i = 0; i < kLanes; ++i) x[i] = _mm_xor_si128(LoadU(src + i * kAesBlock), k0);
    for (int r = 1; r < 14; ++r) {
      const __m128i k = LoadRk(dk, r);
      for (int i = 0; i < kLanes; ++i) x[i] = _mm_aesdec_si128(x[i], k);
    }
    const __m128i kl = LoadRk(dk, 14);
    for (int i = 0; i < kLanes; ++i) x[i] = _mm_aesdeclast_si128(x[i], kl);
    __m128i c[kLanes];
    for (int i = 0; i < kLanes; ++i) c[i] = LoadU(src + i * kAesBlock);
    StoreU(dst, _mm_xor_si128(x[0], prev));
    for (int i = 1; i < kLanes; ++i) StoreU(dst + i * kAesBlock, _mm_xor_si128(x[i], c[i - 1]));
    prev = c[kLanes - 1];
  }
  for (; blocks > 0; --blocks, src += kAesBlock, dst += kAesBlock) {
    __m128i c = LoadU(src);
    __m128i x = _mm_xor_si128(c, LoadRk(dk, 0));
    for (int r = 1; r < 14; ++r) x = _mm_aesdec_si128(x, LoadRk(dk, r));
    StoreU(dst, _mm_xor_si128(_mm_aesdeclast_si128(x, LoadRk(dk, 14)), prev));
    prev = c;
  }
  StoreU(iv, prev);
}

#undef AESNI_EVEN
#undef AESNI_ODD

}  // namespace aes_ni

#else  // no AES instructions on this processor family: the context never picks this path

namespace aes_ni {
void ExpandKey(AesCtx* ctx, const uint8_t* key) { aes_portable::ExpandKey(ctx, key); }
void PrepareDecrypt(AesCtx* ctx, const uint8_t* key) { aes_portable::PrepareDecrypt(ctx, key); }
void EncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  aes_portable::EncryptBlock(ctx, in, out);
}
void DecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  aes_portable::DecryptBlock(ctx, in, out);
}
void CbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  aes_portable::CbcEncrypt(ctx, iv, src, dst, blocks);
}
void CbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  aes_portable::CbcDecrypt(ctx, iv, src, dst, blocks);
}
}  // namespace aes_ni

#endif
