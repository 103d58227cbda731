// Base64 encoding in lines of 72 characters, and decoding that skips line
// ends and blanks.
#include "tarnc/Base64.h"

#include <array>
#include <cstring>

#include "object/ArrayImpl.h"
#include "object/Base64Impl.h"
#include "object/StrImpl.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kLineChars = 72;
constexpr uint32_t kLineBytes = kLineChars / 4 * 3;

// The two characters of each 12-bit group, the first in the low byte.
constexpr std::array<uint16_t, 4096> kPairs = [] {
  std::array<uint16_t, 4096> t{};
  for (uint32_t i = 0; i < 4096; ++i)
    t[i] = static_cast<uint16_t>(static_cast<uint8_t>(kAlphabet[i >> 6]) |
                                 static_cast<uint8_t>(kAlphabet[i & 63]) << 8);
  return t;
}();

// Decoding classes of each byte besides the 6-bit values.
constexpr uint8_t kSkip = 0x40, kPad = 0x41, kBad = 0xFF;
constexpr std::array<uint8_t, 256> kValues = [] {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kBad;
  for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
  t['\t'] = t['\n'] = t['\r'] = t[' '] = kSkip;
  t['='] = kPad;
  return t;
}();

// Four characters of three bytes.
inline uint8_t* EncodeGroup(const uint8_t* s, uint8_t* d) {
  uint32_t v = static_cast<uint32_t>(s[0]) << 16 | s[1] << 8 | s[2];
  uint16_t a = kPairs[v >> 12], b = kPairs[v & 0xFFF];
  std::memcpy(d, &a, 2);
  std::memcpy(d + 2, &b, 2);
  return d + 4;
}

// Eight characters of six bytes; reads eight.
inline uint8_t* EncodeGroup2(const uint8_t* s, uint8_t* d) {
  uint64_t v;
  std::memcpy(&v, s, 8);
  v = __builtin_bswap64(v);
  uint64_t out = static_cast<uint64_t>(kPairs[v >> 52]) |
                 static_cast<uint64_t>(kPairs[v >> 40 & 0xFFF]) << 16 |
                 static_cast<uint64_t>(kPairs[v >> 28 & 0xFFF]) << 32 |
                 static_cast<uint64_t>(kPairs[v >> 16 & 0xFFF]) << 48;
  std::memcpy(d, &out, 8);
  return d + 8;
}

uint8_t* EndLine(uint8_t* d) {
  d[0] = '\r';
  d[1] = '\n';
  return d + 2;
}

}  // namespace

size_t Base64EncodedRoom(size_t len) {
  const uint64_t chars = 4 * ((static_cast<uint64_t>(len) + 2) / 3);
  return static_cast<size_t>(chars + 2 * ((chars + kLineChars - 1) / kLineChars) + 1);
}

size_t Base64EncodeInto(const uint8_t* data, size_t len, uint8_t* out) {
  const uint8_t* s = data;
  uint8_t* d = out;
  size_t left = len;
  // Whole lines; the last group of a line reads two bytes past its six, so
  // those bytes must be there.
  while (left >= kLineBytes + 2) {
    for (int i = 0; i < 9; ++i, s += 6) d = EncodeGroup2(s, d);
    d = EndLine(d);
    left -= kLineBytes;
  }
  if (left >= kLineBytes) {
    for (int i = 0; i < 18; ++i, s += 3) d = EncodeGroup(s, d);
    d = EndLine(d);
    left -= kLineBytes;
  }
  // The last, shorter line.
  if (left) {
    for (; left >= 3; left -= 3, s += 3) d = EncodeGroup(s, d);
    if (left) {
      uint32_t v = static_cast<uint32_t>(s[0]) << 16 | (left == 2 ? s[1] << 8 : 0);
      *d++ = kAlphabet[v >> 18];
      *d++ = kAlphabet[v >> 12 & 63];
      *d++ = left == 2 ? kAlphabet[v >> 6 & 63] : '=';
      *d++ = '=';
    }
    d = EndLine(d);
  }
  *d++ = 0;
  return static_cast<size_t>(d - out);
}

IArray* MakeArrayToBase64(const uint8_t* data, uint32_t len) {
  const uint64_t total = Base64EncodedRoom(len);
  if (total > CArray::kMaxBytes || (!data && len)) return nullptr;
  CArray* a = CArray::Make(1, 256, 1);
  if (!a) return nullptr;
  if (!a->Reserve(total)) {
    a->Release();
    return nullptr;
  }
  a->m_nCount = static_cast<uint32_t>(Base64EncodeInto(data, len, a->m_pData));
  return a;
}

namespace {

// The 6-bit value of each character already at its place in a group of four
// (the first character's bits highest), or kGroupStop for a character the
// quick loop leaves to the careful one: skips, padding and bad bytes.
constexpr uint32_t kGroupStop = 0x01000000;
constexpr std::array<std::array<uint32_t, 256>, 4> kPlaced = [] {
  std::array<std::array<uint32_t, 256>, 4> t{};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 256; ++c)
      t[k][c] = kValues[c] < 64 ? static_cast<uint32_t>(kValues[c]) << (18 - 6 * k) : kGroupStop;
  return t;
}();

}  // namespace

bool Base64DecodeInto(const uint8_t* text, size_t len, uint8_t* out, size_t* outLen) {
  uint8_t* d = out;
  uint32_t acc = 0, bits = 0;
  size_t i = 0;
  while (i < len) {
    // Two groups of four while the bits stand at a byte boundary. Each
    // group stores four bytes and keeps three: while more than eight
    // characters are left, the room for their bytes holds the extra one.
    while (bits == 0 && len - i > 8) {
      const uint8_t* s = text + i;
      const uint32_t a = kPlaced[0][s[0]] | kPlaced[1][s[1]] | kPlaced[2][s[2]] | kPlaced[3][s[3]];
      const uint32_t b = kPlaced[0][s[4]] | kPlaced[1][s[5]] | kPlaced[2][s[6]] | kPlaced[3][s[7]];
      if ((a | b) & kGroupStop) break;
      const uint32_t ea = __builtin_bswap32(a << 8), eb = __builtin_bswap32(b << 8);
      std::memcpy(d, &ea, 4);
      std::memcpy(d + 3, &eb, 4);
      d += 6;
      i += 8;
    }
    if (i >= len) break;
    uint8_t v = kValues[text[i++]];
    if (v < 64) {
      acc = acc << 6 | v;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        *d++ = static_cast<uint8_t>(acc >> bits);
      }
    } else if (v == kPad) {
      break;
    } else if (v != kSkip) {
      return false;
    }
  }
  *outLen = static_cast<size_t>(d - out);
  return true;
}

IArray* MakeArrayFromBase64(const uint8_t* text, uint32_t len) {
  if (!text) len = 0;
  CArray* a = CArray::Make(1, 256, 1);
  if (!a) return nullptr;
  uint64_t room = Base64DecodedRoom(len);
  if (!a->Reserve(room)) {
    a->Release();
    return nullptr;
  }
  size_t n = 0;
  if (!Base64DecodeInto(text, len, a->m_pData, &n)) {
    a->Release();
    return nullptr;
  }
  a->m_nCount = static_cast<uint32_t>(n);
  a->ArCompact();
  return a;
}

IStr* MakeStrBase64(const uint8_t* data, uint32_t len) {
  IArray* a = MakeArrayToBase64(data, len);
  if (!a) return nullptr;
  IStr* s = MakeStr(static_cast<const char*>(a->ArData()), a->ArCount() - 1);
  a->Release();
  return s;
}
