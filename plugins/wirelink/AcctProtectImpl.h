// The mail password at rest: sealed with AES-256-GCM under a key of our own
// that lives in "%UserAppData/mail.key" (32 random bytes, mode 0600, owned by
// the user; made on first use). The sealed text is "vmprot1:" and the Base64
// of nonce, ciphertext and tag; anything else in the file is a value written
// before sealing existed and is taken as the plain password.
#pragma once

#include <string>

constexpr char16_t kSealedPrefix[] = u"vmprot1:";

// The sealed text of a secret; false (out empty) when no key could be had.
bool NetSealSecret(const std::u16string& clear, std::u16string* out);

enum class NetUnseal {
  kPlain,   // not sealed: *clear is the stored text itself
  kOk,      // *clear is the secret
  kFailed,  // sealed, but the key is missing or wrong, or the text damaged: *clear is empty
};
NetUnseal NetUnsealSecret(const std::u16string& stored, std::u16string* clear);

// The key file's path.
std::u16string NetSealKeyPath();
