// UTF-8 copies of strings for the network service and the resource packs.
#include <cstring>

#include "services/svc/SvcFilesImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Array.h"
#include "tarnc/PlatSystem.h"
#include "tarnc/Str.h"
#include "tarnc/Utf.h"

namespace svc {
namespace {

// A unit becomes at most three bytes: a pair of them, four.
constexpr uint64_t kUtf8PerUnit = 3;
constexpr uint32_t kUtf8GrowBy = 1024;
// Bytes from which a decoded text is worth large pages (an exchange file).
constexpr uint32_t kLargeText = 4u << 20;

}  // namespace

IArray* StrToUtf8(IStr* text) {
  if (!text) return nullptr;
  const char16_t* src = text->StrPtr();
  uint32_t n = src ? text->StrLen() : 0;
  uint64_t room = uint64_t{n} * kUtf8PerUnit + 1;
  if (room > INT32_MAX) return nullptr;
  IArray* a = MakeArray(1, kUtf8GrowBy, 0);
  if (!a || !a->ArSetCount(static_cast<uint32_t>(room))) {
    if (a) a->Release();
    return nullptr;
  }
  auto* start = static_cast<uint8_t*>(a->ArData());
  uint8_t* dst = start;
  // The text is whole: a high surrogate at its end is written as it stands,
  // as a lone one anywhere else is.
  if (n && Utf16ToUtf8(&src, src + n, &dst, start + room - 1) == UTF_SOURCE_PARTIAL) {
    *dst++ = static_cast<uint8_t>(0xE0 | *src >> 12);
    *dst++ = static_cast<uint8_t>(0x80 | (*src >> 6 & 0x3F));
    *dst++ = static_cast<uint8_t>(0x80 | (*src & 0x3F));
  }
  *dst++ = 0;
  a->ArSetCount(static_cast<uint32_t>(dst - start));
  return a;
}

IStr* Utf8ToStr(const uint8_t* utf8, uint32_t count) {
  if (!utf8) count = 0;
  // A zero byte ends the text, as the counted terminator of StrToUtf8 does.
  // It is never part of a longer sequence, and no byte decodes to zero.
  if (const void* zero = count ? std::memchr(utf8, 0, count) : nullptr)
    count = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - utf8);
  // Never more units than bytes: the text is decoded straight into the
  // string's own buffer.
  IStr* s = MakeStr(count);
  if (!s) return nullptr;
  char16_t* buf = s->StrPtr();
  if (count >= kLargeText) vplat::AdviseLargePages(buf, (size_t{count} + 1) * sizeof(char16_t));
  char16_t* dst = buf;
  if (count) dst = Utf8ToUtf16LenientTo(utf8, utf8 + count, buf, buf + count);
  *dst = 0;
  const auto n = static_cast<uint32_t>(dst - buf);
  s->StrAddLength(n);
  // Text of mostly longer sequences gives back the room it did not take.
  if (n < count / 2) s->StrCompact();
  return s;
}

IStr* Utf8ArrayToStr(IArray* bytes) {
  if (!bytes) return nullptr;
  return Utf8ToStr(static_cast<const uint8_t*>(bytes->ArData()), bytes->ArByteCount());
}

uint32_t ToUtf8Buf(const char16_t* text, char* out, uint32_t outSize) {
  if (!out || outSize == 0) return 0;
  const char16_t* src = text;
  auto* start = reinterpret_cast<uint8_t*>(out);
  uint8_t* dst = start;
  if (text) Utf16ToUtf8(&src, text + StrLen(text), &dst, start + outSize - 1);
  *dst = 0;
  return static_cast<uint32_t>(dst - start);
}

uint32_t FromUtf8Buf(const char* utf8, char16_t* out, uint32_t outSize) {
  if (!out || outSize == 0) return 0;
  const auto* src = reinterpret_cast<const uint8_t*>(utf8);
  char16_t* dst = out;
  if (utf8) dst = Utf8ToUtf16LenientTo(src, src + StrLenA(utf8), dst, out + outSize - 1);
  *dst = 0;
  return static_cast<uint32_t>(dst - out);
}

}  // namespace svc
