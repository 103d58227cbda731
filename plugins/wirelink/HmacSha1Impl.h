// HMAC-SHA1 (RFC 2104) with the 64-byte block of SHA-1.
#pragma once

#include "Sha1Impl.h"

struct HmacSha1Ctx {
  Sha1Ctx inner;
  Sha1Ctx outer;
};

void HmacSha1Init(HmacSha1Ctx* ctx, const void* key, size_t keyLen);
void HmacSha1Update(HmacSha1Ctx* ctx, const void* data, size_t n);
void HmacSha1Final(HmacSha1Ctx* ctx, uint8_t out[kSha1Size]);
void HmacSha1(const void* key, size_t keyLen, const void* data, size_t n, uint8_t out[kSha1Size]);
