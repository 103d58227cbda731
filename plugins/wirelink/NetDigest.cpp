/*
 * Answers digest requests with a new string. A text is first turned into UTF-8, while a byte block
 * is hashed as it stands; the digest is then spelled in hex, or for the SHA-1 kinds in Base64 when
 * the request asks for it. Missing arguments are refused before anything is hashed.
 */
#include <string>

#include "HmacSha1Impl.h"
#include "Md5Impl.h"
#include "NetDigestImpl.h"
#include "NetTextImpl.h"
#include "Sha1Impl.h"

namespace {

IStr* HexText(const uint8_t* d, size_t n) {
  IStr* s = MakeStr(static_cast<uint32_t>(2 * n));
  if (!s) return nullptr;
  for (size_t i = 0; i < n; ++i) s->StrAppendHexByte(d[i]);
  return s;
}

// The Base64 text of a digest: one line, no terminator.
IStr* Base64Str(const uint8_t* d, size_t n) {
  MRef<IArray> b64(MakeArrayToBase64(d, static_cast<uint32_t>(n)));
  if (!b64) return nullptr;
  // The text without its terminating zero and the line end after it.
  const char* p = static_cast<const char*>(b64->ArData());
  uint32_t len = b64->ArByteCount();
  while (len && (p[len - 1] == 0 || p[len - 1] == '\r' || p[len - 1] == '\n')) --len;
  return MakeStr(p, len);
}

// Despite its brackets d is a pointer here, so sizeof would not give the digest's length. The 20
// bytes become 40 hex digits or 28 Base64 characters.
IStr* Sha1Answer(const uint8_t d[kSha1Size], uint8_t base64) {
  return base64 ? Base64Str(d, kSha1Size) : HexText(d, kSha1Size);
}

}  // namespace

std::string NetUtf8Of(IStr* s) { return s ? NetUtf8(s->StrPtr(), s->StrLen()) : std::string(); }

IStr* NetMd5Text(IStr* text) {
  if (!text) return nullptr;
  std::string u = NetUtf8Of(text);
  uint8_t d[kMd5Size];
  Md5(u.data(), u.size(), d);
  return HexText(d, sizeof d);
}

IStr* NetMd5Bytes(const MSGS_NetBytes* r) {
  // Null data with a count of 0 is an empty block and gets its digest; null is refused only when
  // bytes are claimed.
  if (!r || (!r->data && r->count)) return nullptr;
  uint8_t d[kMd5Size];
  Md5(r->data, r->count, d);
  return HexText(d, sizeof d);
}

IStr* NetSha1Text(const MSGS_NetSha1Text* r) {
  if (!r || !r->text) return nullptr;
  std::string u = NetUtf8Of(r->text);
  uint8_t d[kSha1Size];
  Sha1(u.data(), u.size(), d);
  return Sha1Answer(d, r->base64);
}

IStr* NetSha1Bytes(const MSGS_NetSha1Bytes* r) {
  if (!r || (!r->data && r->count)) return nullptr;
  uint8_t d[kSha1Size];
  Sha1(r->data, r->count, d);
  return Sha1Answer(d, r->base64);
}

IStr* NetHmacSha1(const MSGS_NetHmacSha1* r) {
  // NetUtf8Of would turn a null key into an empty one, so null has to be refused first. An empty
  // key is accepted.
  if (!r || !r->key || !r->text) return nullptr;
  std::string k = NetUtf8Of(r->key), t = NetUtf8Of(r->text);
  uint8_t d[kSha1Size];
  HmacSha1(k.data(), k.size(), t.data(), t.size(), d);
  return Sha1Answer(d, r->base64);
}
