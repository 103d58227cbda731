// The table-driven AES-256: whole 32-bit columns, four lookups per column and
// round, the rounds written out.
#include <bit>
#include <cstring>
#include <utility>

#include "Aes.h"
#include "AesTables.h"

// Load and Store copy bytes unchanged and the lookups take byte 0 from the low eight bits, which
// is right only on little-endian.
static_assert(std::endian::native == std::endian::little, "round keys are kept in memory byte order");

namespace aes_portable {
namespace {

// Binding the reference needs only the address; the tables must be built by AesEnsureTables before
// any function below is used.
const AesTables& T = g_aesTables;

uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

uint32_t SubWord(uint32_t w) {
  return uint32_t(T.sbox[w & 0xFF]) | uint32_t(T.sbox[(w >> 8) & 0xFF]) << 8 |
         uint32_t(T.sbox[(w >> 16) & 0xFF]) << 16 | uint32_t(T.sbox[w >> 24]) << 24;
}

// InvMixColumns of one word: the decryption tables hold InvMixColumns of
// Si[x], so looking them up at S[b] gives the column of b.
uint32_t InvMixWord(uint32_t w) {
  return T.td[0][T.sbox[w & 0xFF]] ^ T.td[1][T.sbox[(w >> 8) & 0xFF]] ^ T.td[2][T.sbox[(w >> 16) & 0xFF]] ^
         T.td[3][T.sbox[w >> 24]];
}

}  // namespace

// Reads 4 * nk key bytes into ctx->ek. The context's sizes must be set beforehand: nk = 8, nr = 14
// and nb = 4 give 60 words, which is 15 round keys of four words.
void ExpandKey(AesCtx* ctx, const uint8_t* key) {
  const uint32_t nk = ctx->nk;
  const uint32_t total = (ctx->nr + 1) * ctx->nb;
  uint32_t* w = ctx->ek;
  for (uint32_t i = 0; i < nk; ++i) w[i] = Load(key + size_t{4} * i);
  for (uint32_t i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    // Byte 0 is the low byte, so the right shift turns bytes 01 02 03 04 into 02 03 04 01 and the
    // constant lands in the first one. With nk = 8, word 8 uses rcon[0] and word 56 rcon[6]; words
    // 12, 20 and so on are substituted without rotation.
    if (i % nk == 0)
      temp = SubWord((temp >> 8) | (temp << 24)) ^ T.rcon[i / nk - 1];
    else if (nk > 6 && i % nk == 4)
      temp = SubWord(temp);
    w[i] = w[i - nk] ^ temp;
  }
}

// Fills ek as well as dk. The inner round keys pass through InvMixColumns and the order is
// reversed, so that a decryption round can use combined tables just as encryption does.
void PrepareDecrypt(AesCtx* ctx, const uint8_t* key) {
  ExpandKey(ctx, key);
  const uint32_t nb = ctx->nb, nr = ctx->nr;
  uint32_t* d = ctx->dk;
  std::memcpy(d, ctx->ek, sizeof(uint32_t) * nb * (nr + 1));
  // The first and last round keys stay as they are, being XORed where no columns are mixed: with
  // nb = 4 and nr = 14, words 4 to 55 change.
  for (uint32_t i = nb; i < nb * nr; ++i) d[i] = InvMixWord(d[i]);
  // With nr = 14, rounds 0 to 6 trade places with 14 to 8 and round 7 stays.
  for (uint32_t r = 0; r < nr - r; ++r)
    for (uint32_t j = 0; j < nb; ++j) std::swap(d[r * nb + j], d[(nr - r) * nb + j]);
}

// Uses the caller's s0..s3 and t0..t3. Byte k of a new column i comes from column i + k, which
// does ShiftRows; the table does SubBytes and MixColumns. The s values change only at the end,
// since each t needs all four.
#define AES_EROUND(rk)                                                                                   \
  t0 = T.te[0][s0 & 0xFF] ^ T.te[1][(s1 >> 8) & 0xFF] ^ T.te[2][(s2 >> 16) & 0xFF] ^ T.te[3][s3 >> 24] ^ \
       (rk)[0];                                                                                          \
  t1 = T.te[0][s1 & 0xFF] ^ T.te[1][(s2 >> 8) & 0xFF] ^ T.te[2][(s3 >> 16) & 0xFF] ^ T.te[3][s0 >> 24] ^ \
       (rk)[1];                                                                                          \
  t2 = T.te[0][s2 & 0xFF] ^ T.te[1][(s3 >> 8) & 0xFF] ^ T.te[2][(s0 >> 16) & 0xFF] ^ T.te[3][s1 >> 24] ^ \
       (rk)[2];                                                                                          \
  t3 = T.te[0][s3 & 0xFF] ^ T.te[1][(s0 >> 8) & 0xFF] ^ T.te[2][(s1 >> 16) & 0xFF] ^ T.te[3][s2 >> 24] ^ \
       (rk)[3];                                                                                          \
  s0 = t0, s1 = t1, s2 = t2, s3 = t3

// Undoes ShiftRows by going the other way, from column i - k: t0 reads s0, s3, s2 and s1.
#define AES_DROUND(rk)                                                                                   \
  t0 = T.td[0][s0 & 0xFF] ^ T.td[1][(s3 >> 8) & 0xFF] ^ T.td[2][(s2 >> 16) & 0xFF] ^ T.td[3][s1 >> 24] ^ \
       (rk)[0];                                                                                          \
  t1 = T.td[0][s1 & 0xFF] ^ T.td[1][(s0 >> 8) & 0xFF] ^ T.td[2][(s3 >> 16) & 0xFF] ^ T.td[3][s2 >> 24] ^ \
       (rk)[1];                                                                                          \
  t2 = T.td[0][s2 & 0xFF] ^ T.td[1][(s1 >> 8) & 0xFF] ^ T.td[2][(s0 >> 16) & 0xFF] ^ T.td[3][s3 >> 24] ^ \
       (rk)[2];                                                                                          \
  t3 = T.td[0][s3 & 0xFF] ^ T.td[1][(s2 >> 8) & 0xFF] ^ T.td[2][(s1 >> 16) & 0xFF] ^ T.td[3][s0 >> 24] ^ \
       (rk)[3];                                                                                          \
  s0 = t0, s1 = t1, s2 = t2, s3 = t3

// The 14 rounds are written out, so ctx->nr is not looked at and ek must hold 60 words. in and out
// may be the same block, as all input is loaded first.
void EncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  const uint32_t* rk = ctx->ek;
  uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2],
           s3 = Load(in + 12) ^ rk[3];
  uint32_t t0, t1, t2, t3;
  AES_EROUND(rk + 4);
  AES_EROUND(rk + 8);
  AES_EROUND(rk + 12);
  AES_EROUND(rk + 16);
  AES_EROUND(rk + 20);
  AES_EROUND(rk + 24);
  AES_EROUND(rk + 28);
  AES_EROUND(rk + 32);
  AES_EROUND(rk + 36);
  AES_EROUND(rk + 40);
  AES_EROUND(rk + 44);
  AES_EROUND(rk + 48);
  AES_EROUND(rk + 52);
  // The final round has no MixColumns, hence the fe tables with the bare S-box byte.
  rk += 56;
  Store(out, T.fe[0][s0 & 0xFF] ^ T.fe[1][(s1 >> 8) & 0xFF] ^ T.fe[2][(s2 >> 16) & 0xFF] ^ T.fe[3][s3 >> 24] ^
                 rk[0]);
  Store(out + 4, T.fe[0][s1 & 0xFF] ^ T.fe[1][(s2 >> 8) & 0xFF] ^ T.fe[2][(s3 >> 16) & 0xFF] ^
                     T.fe[3][s0 >> 24] ^ rk[1]);
  Store(out + 8, T.fe[0][s2 & 0xFF] ^ T.fe[1][(s3 >> 8) & 0xFF] ^ T.fe[2][(s0 >> 16) & 0xFF] ^
                     T.fe[3][s1 >> 24] ^ rk[2]);
  Store(out + 12, T.fe[0][s3 & 0xFF] ^ T.fe[1][(s0 >> 8) & 0xFF] ^ T.fe[2][(s1 >> 16) & 0xFF] ^
                      T.fe[3][s2 >> 24] ^ rk[3]);
}

// Needs the dk that PrepareDecrypt makes; ExpandKey alone does not fill it.
void DecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  const uint32_t* rk = ctx->dk;
  uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2],
           s3 = Load(in + 12) ^ rk[3];
  uint32_t t0, t1, t2, t3;
  AES_DROUND(rk + 4);
  AES_DROUND(rk + 8);
  AES_DROUND(rk + 12);
  AES_DROUND(rk + 16);
  AES_DROUND(rk + 20);
  AES_DROUND(rk + 24);
  AES_DROUND(rk + 28);
  AES_DROUND(rk + 32);
  AES_DROUND(rk + 36);
  AES_DROUND(rk + 40);
  AES_DROUND(rk + 44);
  AES_DROUND(rk + 48);
  AES_DROUND(rk + 52);
  rk += 56;
  Store(out, T.fd[0][s0 & 0xFF] ^ T.fd[1][(s3 >> 8) & 0xFF] ^ T.fd[2][(s2 >> 16) & 0xFF] ^ T.fd[3][s1 >> 24] ^
                 rk[0]);
  Store(out + 4, T.fd[0][s1 & 0xFF] ^ T.fd[1][(s0 >> 8) & 0xFF] ^ T.fd[2][(s3 >> 16) & 0xFF] ^
                     T.fd[3][s2 >> 24] ^ rk[1]);
  Store(out + 8, T.fd[0][s2 & 0xFF] ^ T.fd[1][(s1 >> 8) & 0xFF] ^ T.fd[2][(s0 >> 16) & 0xFF] ^
                     T.fd[3][s3 >> 24] ^ rk[2]);
  Store(out + 12, T.fd[0][s3 & 0xFF] ^ T.fd[1][(s2 >> 8) & 0xFF] ^ T.fd[2][(s1 >> 16) & 0xFF] ^
                      T.fd[3][s0 >> 24] ^ rk[3]);
}

#undef AES_EROUND
#undef AES_DROUND

// Leaves the last ciphertext block in iv, so a later call can continue the chain; with no blocks
// iv is unchanged. src and dst may be the same buffer.
void CbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  uint8_t chain[kAesBlock];
  std::memcpy(chain, iv, kAesBlock);
  for (size_t b = 0; b < blocks; ++b, src += kAesBlock, dst += kAesBlock) {
    for (size_t i = 0; i < kAesBlock; ++i) chain[i] ^= src[i];
    EncryptBlock(ctx, chain, dst);
    std::memcpy(chain, dst, kAesBlock);
  }
  std::memcpy(iv, chain, kAesBlock);
}

void CbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  uint8_t prev[kAesBlock], cur[kAesBlock], plain[kAesBlock];
  std::memcpy(prev, iv, kAesBlock);
  for (size_t b = 0; b < blocks; ++b, src += kAesBlock, dst += kAesBlock) {
    // The source block is kept before the destination is written, so that
    // both may be the same buffer.
    std::memcpy(cur, src, kAesBlock);
    DecryptBlock(ctx, cur, plain);
    for (size_t i = 0; i < kAesBlock; ++i) dst[i] = plain[i] ^ prev[i];
    // The kept copy, not src, becomes the next chain value: when working in place, src now holds
    // plaintext.
    std::memcpy(prev, cur, kAesBlock);
  }
  std::memcpy(iv, prev, kAesBlock);
}

}  // namespace aes_portable
