// AES (128-bit blocks) with 256-bit keys and its CBC mode: a portable
// table-driven path and a path over the processor's AES instructions, which
// give the same bytes. The context is chosen to use the instructions when
// the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

enum class AesPath : uint32_t {
  Portable = 0,
  AesNi = 1,
};

struct AesCtx {
  uint32_t nb = 4;  // block length in words
  uint32_t nk = 8;  // key length in words
  uint32_t nr = 14;
  AesPath path = AesPath::Portable;
  // Round keys in memory order, byte 0 of a column in a word's lowest byte:
  // the encryption schedule, then the equivalent inverse cipher's schedule.
  alignas(16) uint32_t ek[60] = {};
  alignas(16) uint32_t dk[60] = {};
};

constexpr size_t kAesBlock = 16;
constexpr size_t kAes256Key = 32;

// True when the processor has the AES instructions.
bool AesNiAvailable();

// Sets Nb = 4, Nk = 8, Nr = 14 and the fastest path the processor offers.
// The tables (AesEnsureTables) must be built before a portable context is used.
void AesSetAes256(AesCtx* ctx);
// Forces a path; AesPath::AesNi must only be chosen when AesNiAvailable().
void AesSetPath(AesCtx* ctx, AesPath path);

// Fills the encryption round keys from 32 key bytes.
void AesExpandKey(AesCtx* ctx, const uint8_t* key);
// Fills both schedules: encryption, then the equivalent inverse cipher's.
void AesPrepareDecrypt(AesCtx* ctx, const uint8_t* key);

void AesEncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out);
void AesDecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out);

// CBC over whole blocks. iv holds the 16-byte chaining value on entry and the
// next one on return, so that a message can be done in pieces. Source and
// destination may be the same buffer; 0 blocks does nothing.
void AesCbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks);
void AesCbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks);

// The two implementations behind the calls above.
namespace aes_portable {
void ExpandKey(AesCtx* ctx, const uint8_t* key);
void PrepareDecrypt(AesCtx* ctx, const uint8_t* key);
void EncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out);
void DecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out);
void CbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks);
void CbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks);
}  // namespace aes_portable

namespace aes_ni {
void ExpandKey(AesCtx* ctx, const uint8_t* key);
void PrepareDecrypt(AesCtx* ctx, const uint8_t* key);
void EncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out);
void DecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out);
void CbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks);
void CbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks);
}  // namespace aes_ni
