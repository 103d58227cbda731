// AES-256-CBC with the zero IV and block padding over plain byte buffers:
// before encryption n = 16 - (length mod 16) bytes of value n are added
// (PKCS #7 for 16-byte blocks); decryption checks and removes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Aes.h"

// The ciphertext length for a plaintext length: always 1 to 16 bytes more.
constexpr size_t CipherPaddedSize(size_t length) { return length + kAesBlock - length % kAesBlock; }

// Encrypts length bytes of src with the padding into dst, which has room for
// CipherPaddedSize(length) bytes. src is only read; the padding is built in
// the last destination block.
void CipherEncryptPadded(AesCtx* ctx, const uint8_t* key, const uint8_t* src, size_t length, uint8_t* dst);

// Decrypts length bytes (a non-zero multiple of 16) into dst and answers the
// plaintext length, or -1 when the padding is not 1 to 16 bytes all of that
// value (a wrong key or damaged data).
int64_t CipherDecryptPadded(AesCtx* ctx, const uint8_t* key, const uint8_t* src, size_t length, uint8_t* dst);
