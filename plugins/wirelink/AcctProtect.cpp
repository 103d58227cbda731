/*
 * Seals a text with AES-256-GCM under a per-user key file and opens it again. A sealed value is
 * kSealedPrefix followed by the base64 of nonce, ciphertext and tag, in that order. Sealing may
 * create the key, while unsealing only reads it, since a new key could not open old values. Text
 * without the prefix is handed back unchanged as kPlain.
 */
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AcctProtectImpl.h"
#include "NetTextImpl.h"
#include "tarnc.h"

namespace {

constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
// Authenticated with each value but not stored in it, so changing this text makes existing sealed
// values fail to open.
constexpr char kAad[] = "velmora mail password";

// Wipes the key when it goes.
struct Key {
  uint8_t bytes[kKeySize] = {};
  ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// getrandom may return fewer bytes than asked or be interrupted by a signal, hence the loop.
bool FillRandom(uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t r = getrandom(p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Reads the key from an open descriptor: a regular file of ours that nobody
// else may read, holding exactly the key.
bool ReadKey(int fd, Key* key) {
  struct stat st {};
  // Checks the open descriptor, not the path, so the file tested is the file read. Mode 0600
  // passes; 0640 leaves 040 under the mask and is refused.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) ||
      st.st_size != static_cast<off_t>(kKeySize))
    return false;
  size_t got = 0;
  while (got < kKeySize) {
    ssize_t r = read(fd, key->bytes + got, kKeySize - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// Only kMissing lets GetKey make a key. A file that is there but unacceptable is kRefused and is
// never replaced, as values may be sealed under it.
enum class KeyFile { kOk, kMissing, kRefused };

KeyFile OpenKey(const std::string& path, Key* key) {
  // With O_NOFOLLOW a symbolic link in the key's place fails to open and counts as refused.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? KeyFile::kMissing : KeyFile::kRefused;
  bool ok = ReadKey(fd, key);
  close(fd);
  return ok ? KeyFile::kOk : KeyFile::kRefused;
}

// The key, made on first use. A new key is written to a private temporary
// file and linked into place only when no key is there yet, so two
// programs starting at once end up with the same key.
bool GetKey(bool create, Key* key) {
  const std::string folder = NetUtf8(NetUserAppData());
  const std::string path = NetUtf8(NetSealKeyPath());
  KeyFile found = OpenKey(path, key);
  if (found != KeyFile::kMissing || !create) return found == KeyFile::kOk;
  // The result is not needed: the folder usually exists, and if it cannot be used mkostemp fails
  // next.
  mkdir(folder.c_str(), 0700);
  std::string tmpl = folder + "/.mail.key.XXXXXX";
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return false;
  Key fresh;
  // A short write counts as failure, and fsync comes before the link, so the final name is given
  // only to a complete key.
  bool ok = fchmod(fd, 0600) == 0 && FillRandom(fresh.bytes, kKeySize) &&
            write(fd, fresh.bytes, kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
  close(fd);
  if (ok) link(tmpl.c_str(), path.c_str());  // fails harmlessly when another made it first
  unlink(tmpl.c_str());
  // Read back from the path rather than taken from fresh, because another program's key may have
  // won.
  return OpenKey(path, key) == KeyFile::kOk;
}

std::u16string BlobBase64(const std::vector<uint8_t>& b) {
  MRef<IArray> a(MakeArrayToBase64(b.data(), static_cast<uint32_t>(b.size())));
  std::u16string out;
  if (!a) return out;
  const char* p = static_cast<const char*>(a->ArData());
  for (uint32_t i = 0, n = a->ArByteCount(); i < n; ++i)
    if (p[i] && p[i] != '\r' && p[i] != '\n') out.push_back(static_cast<char16_t>(p[i]));
  return out;
}

// Serves both directions: tag is written when sealing and read when opening. The nonce length must
// be set before the nonce, and the extra data passed before the text. When opening, out is filled
// before the tag is checked, so callers must discard it on false.
bool Gcm(bool seal, const Key& key, const uint8_t* nonce, const uint8_t* in, size_t n, uint8_t* out,
         uint8_t* tag) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  int len = 0;
  bool ok =
      EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, seal ? 1 : 0) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_CipherInit_ex(ctx, nullptr, nullptr, key.bytes, nonce, seal ? 1 : 0) == 1 &&
      EVP_CipherUpdate(ctx, nullptr, &len, reinterpret_cast<const uint8_t*>(kAad), sizeof kAad - 1) == 1 &&
      (n == 0 || EVP_CipherUpdate(ctx, out, &len, in, static_cast<int>(n)) == 1);
  if (ok && !seal) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1;
  if (ok) ok = EVP_CipherFinal_ex(ctx, out + n, &len) == 1;
  if (ok && seal) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

}  // namespace

std::u16string NetSealKeyPath() { return NetUserAppData() + u"/mail.key"; }

bool NetSealSecret(const std::u16string& clear, std::u16string* out) {
  out->clear();
  Key key;
  if (!GetKey(true, &key)) return false;
  std::string plain = NetUtf8(clear);
  // Five bytes of text make a blob of 12 + 5 + 16 = 33 bytes.
  std::vector<uint8_t> blob(kNonceSize + plain.size() + kTagSize);
  // Each call draws a new nonce, because GCM loses its protection if one repeats under the same
  // key.
  bool ok = FillRandom(blob.data(), kNonceSize) &&
            Gcm(true, key, blob.data(), reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                blob.data() + kNonceSize, blob.data() + kNonceSize + plain.size());
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!ok) return false;
  *out = kSealedPrefix + BlobBase64(blob);
  return true;
}

NetUnseal NetUnsealSecret(const std::u16string& stored, std::u16string* clear) {
  clear->clear();
  const std::u16string prefix = kSealedPrefix;
  if (stored.compare(0, prefix.size(), prefix) != 0) {
    *clear = stored;
    return NetUnseal::kPlain;
  }
  std::string b64;
  for (size_t i = prefix.size(); i < stored.size(); ++i) {
    // The cast to char below would cut such a character down to a different one.
    if (stored[i] > 0x7F) return NetUnseal::kFailed;
    b64.push_back(static_cast<char>(stored[i]));
  }
  MRef<IArray> blob(MakeArrayFromBase64(reinterpret_cast<const uint8_t*>(b64.data()), uint32_t(b64.size())));
  // Keeps the subtraction below from wrapping: 27 bytes are refused, while 28 give n = 0, an empty
  // text.
  if (!blob || blob->ArByteCount() < kNonceSize + kTagSize) return NetUnseal::kFailed;
  Key key;
  if (!GetKey(false, &key)) return NetUnseal::kFailed;
  auto* p = static_cast<uint8_t*>(blob->ArData());
  const size_t n = blob->ArByteCount() - kNonceSize - kTagSize;
  std::string plain(n + 16, '\0');  // room for the final call's output
  if (!Gcm(false, key, p, p + kNonceSize, n, reinterpret_cast<uint8_t*>(plain.data()), p + kNonceSize + n)) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return NetUnseal::kFailed;
  }
  plain.resize(n);
  *clear = NetFromUtf8(plain);
  OPENSSL_cleanse(plain.data(), plain.size());
  return NetUnseal::kOk;
}
