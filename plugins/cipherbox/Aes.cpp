/*
 * Sends each AES call to the portable or the AES-instruction implementation, by the path stored in
 * the context. AesSetAes256 comes first, then a key call, then block or CBC calls; decryption
 * needs AesPrepareDecrypt, as AesExpandKey fills only the encryption keys.
 */
#include "Aes.h"

bool AesNiAvailable() {
#if defined(__x86_64__) || defined(__i386__)
  // SSE4.1 is required too because the aes_ni functions are compiled for both features. The static
  // keeps the answer after the first call.
  static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
  return has;
#else
  return false;
#endif
}

void AesSetAes256(AesCtx* ctx) {
  ctx->nb = 4;
  ctx->nk = 8;
  ctx->nr = 14;
  ctx->path = AesNiAvailable() ? AesPath::AesNi : AesPath::Portable;
}

void AesSetPath(AesCtx* ctx, AesPath path) { ctx->path = path; }

void AesExpandKey(AesCtx* ctx, const uint8_t* key) {
  if (ctx->path == AesPath::AesNi)
    aes_ni::ExpandKey(ctx, key);
  else
    aes_portable::ExpandKey(ctx, key);
}

void AesPrepareDecrypt(AesCtx* ctx, const uint8_t* key) {
  if (ctx->path == AesPath::AesNi)
    aes_ni::PrepareDecrypt(ctx, key);
  else
    aes_portable::PrepareDecrypt(ctx, key);
}

void AesEncryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  if (ctx->path == AesPath::AesNi)
    aes_ni::EncryptBlock(ctx, in, out);
  else
    aes_portable::EncryptBlock(ctx, in, out);
}

void AesDecryptBlock(const AesCtx* ctx, const uint8_t* in, uint8_t* out) {
  if (ctx->path == AesPath::AesNi)
    aes_ni::DecryptBlock(ctx, in, out);
  else
    aes_portable::DecryptBlock(ctx, in, out);
}

// iv ends as the last ciphertext block, so 3 blocks and then 2 give the same bytes as 5 at once.
void AesCbcEncrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  if (ctx->path == AesPath::AesNi)
    aes_ni::CbcEncrypt(ctx, iv, src, dst, blocks);
  else
    aes_portable::CbcEncrypt(ctx, iv, src, dst, blocks);
}

void AesCbcDecrypt(const AesCtx* ctx, uint8_t* iv, const uint8_t* src, uint8_t* dst, size_t blocks) {
  if (ctx->path == AesPath::AesNi)
    aes_ni::CbcDecrypt(ctx, iv, src, dst, blocks);
  else
    aes_portable::CbcDecrypt(ctx, iv, src, dst, blocks);
}
