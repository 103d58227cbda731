// UTF-16 to UTF-8 and back. Away from the ends of source and target a quick
// step takes an ASCII prefix of sixteen units at once or one other character
// without branching on its length; the ends, and whatever the quick step
// does not accept, go through the checked one-character step.
#include "tarnc/Utf.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Continuation bytes that follow a lead byte.
constexpr uint8_t kTrailing[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

constexpr char16_t kReplacement = 0xFFFD;

// Whether the n bytes at s form one well-formed UTF-8 sequence.
bool IsLegal(const uint8_t* s, unsigned n) {
  uint8_t lead = s[0];
  if (n > 4 || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return false;
  for (unsigned i = 2; i < n; ++i)
    if (s[i] < 0x80 || s[i] > 0xBF) return false;
  if (n < 2) return true;
  uint8_t a = s[1];
  if (a < 0x80 || a > 0xBF) return false;
  switch (lead) {
    case 0xE0: return a >= 0xA0;  // overlong
    case 0xED: return a <= 0x9F;  // surrogate
    case 0xF0: return a >= 0x90;  // overlong
    case 0xF4: return a <= 0x8F;  // above U+10FFFF
    default: return true;
  }
}

#if defined(__SSE2__)
// Sequence lengths of the lead bytes the quick step takes: 0 for ASCII and
// for every byte that can't lead a well-formed sequence.
constexpr std::array<uint8_t, 256> kQuickLen = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0xC2; b <= 0xDF; ++b) t[b] = 2;
  for (int b = 0xE0; b <= 0xEF; ++b) t[b] = 3;
  for (int b = 0xF0; b <= 0xF4; ++b) t[b] = 4;
  return t;
}();
// By length: the continuation bits of bytes 1 to L-1, what they must be,
// the lead byte's value bits, and the smallest code point of that length.
constexpr uint32_t kContMask[5] = {0, 0, 0xC000, 0xC0C000, 0xC0C0C000};
constexpr uint32_t kContWant[5] = {0, 0, 0x8000, 0x808000, 0x80808000};
constexpr uint32_t kLeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
constexpr uint32_t kMinCode[5] = {0, 0, 0x80, 0x800, 0x10000};

// ASCII before the first other unit of 16, as a count (16 for all).
inline uint32_t AsciiPrefix(uint32_t nonAsciiMask) {
  return nonAsciiMask ? static_cast<uint32_t>(__builtin_ctz(nonAsciiMask)) : 16;
}
#endif

}  // namespace

UTFRESULT Utf16ToUtf8(const char16_t** ppSrc, const char16_t* pSrcEnd, uint8_t** ppDst, uint8_t* pDstEnd) {
  const char16_t* s = *ppSrc;
  uint8_t* d = *ppDst;
  UTFRESULT result = UTF_OK;
#if defined(__SSE2__)
  // While sixteen units and sixteen bytes are left: an ASCII prefix in one
  // store, or one other character without a branch on its length. The ends
  // are left to the checked step below.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (pSrcEnd - s >= 16 && pDstEnd - d >= 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
    __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                    _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
    uint32_t other = ~static_cast<uint32_t>(_mm_movemask_epi8(ascii)) & 0xFFFF;
    if (!(other & 1)) {
      uint32_t n = AsciiPrefix(other);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
      s += n;
      d += n;
      continue;
    }
    // The characters of a word usually follow one another.
    do {
      uint32_t c = s[0], w;
      if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
        c = ((c - 0xD800) << 10) + (s[1] - 0xDC00) + 0x10000;
        w = (0xF0 | c >> 18) | (0x80 | (c >> 12 & 0x3F)) << 8 | (0x80 | (c >> 6 & 0x3F)) << 16 |
            (0x80 | (c & 0x3F)) << 24;
        std::memcpy(d, &w, 4);
        s += 2;
        d += 4;
        continue;
      }
      uint32_t w2 = (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8;
      uint32_t w3 = (0xE0 | c >> 12) | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16;
      bool two = c < 0x800;
      w = two ? w2 : w3;
      std::memcpy(d, &w, 4);
      s += 1;
      d += two ? 2 : 3;
    } while (pSrcEnd - s >= 2 && pDstEnd - d >= 4 && *s >= 0x80);
  }
#endif
  while (s < pSrcEnd) {
    const char16_t* start = s;
    uint32_t c = *s++;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (s == pSrcEnd) {
        s = start;
        result = UTF_SOURCE_PARTIAL;
        break;
      }
      // A high surrogate not followed by a low one is encoded as it is.
      if (*s >= 0xDC00 && *s <= 0xDFFF) c = ((c - 0xD800) << 10) + (*s++ - 0xDC00) + 0x10000;
    }
    if (c < 0x80) {
      if (d == pDstEnd) {
        s = start;
        result = UTF_TARGET_FULL;
        break;
      }
      *d++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      if (pDstEnd - d < 2) {
        s = start;
        result = UTF_TARGET_FULL;
        break;
      }
      d[0] = static_cast<uint8_t>(0xC0 | c >> 6);
      d[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      d += 2;
    } else if (c < 0x10000) {
      if (pDstEnd - d < 3) {
        s = start;
        result = UTF_TARGET_FULL;
        break;
      }
      d[0] = static_cast<uint8_t>(0xE0 | c >> 12);
      d[1] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
      d[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      d += 3;
    } else {
      if (pDstEnd - d < 4) {
        s = start;
        result = UTF_TARGET_FULL;
        break;
      }
      d[0] = static_cast<uint8_t>(0xF0 | c >> 18);
      d[1] = static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F));
      d[2] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
      d[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      d += 4;
    }
  }
  *ppSrc = s;
  *ppDst = d;
  return result;
}

UTFRESULT Utf8ToUtf16(const uint8_t** ppSrc, const uint8_t* pSrcEnd, char16_t** ppDst, char16_t* pDstEnd) {
  const uint8_t* s = *ppSrc;
  char16_t* d = *ppDst;
  UTFRESULT result = UTF_OK;
#if defined(__SSE2__)
  // While sixteen bytes and sixteen units are left: an ASCII prefix in one
  // store, or one well-formed sequence without a branch on its length.
  // Anything else is left to the checked step below, which reports it.
  const __m128i zero = _mm_setzero_si128();
  while (pSrcEnd - s >= 16 && pDstEnd - d >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    uint32_t other = static_cast<uint32_t>(_mm_movemask_epi8(v));
    if (!(other & 1)) {
      uint32_t n = AsciiPrefix(other);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
      s += n;
      d += n;
      continue;
    }
    // The sequences of a word usually follow one another.
    bool bad = false;
    do {
      uint32_t w;
      std::memcpy(&w, s, 4);
      uint32_t len = kQuickLen[w & 0xFF];
      if (len == 0 || (w & kContMask[len]) != kContWant[len]) {
        bad = true;
        break;
      }
      uint32_t c = (w & kLeadBits[len]) << 18 | (w >> 8 & 0x3F) << 12 | (w >> 16 & 0x3F) << 6 | (w >> 24 & 0x3F);
      c >>= 6 * (4 - len);
      // Overlong forms, surrogates and code points past U+10FFFF.
      if (c < kMinCode[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        bad = true;
        break;
      }
      bool pair = len == 4;
      d[0] = static_cast<char16_t>(pair ? 0xD7C0 + (c >> 10) : c);
      d[1] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      d += pair ? 2 : 1;
      s += len;
    } while (pSrcEnd - s >= 4 && pDstEnd - d >= 2 && *s >= 0x80);
    if (bad) break;
  }
#endif
  while (s < pSrcEnd) {
    uint32_t c = *s;
    if (c < 0x80) {
      if (d == pDstEnd) {
        result = UTF_TARGET_FULL;
        break;
      }
      *d++ = static_cast<char16_t>(c);
      ++s;
      continue;
    }
    unsigned extra = kTrailing[c];
    if (extra >= static_cast<size_t>(pSrcEnd - s)) {
      result = UTF_SOURCE_PARTIAL;
      break;
    }
    if (!IsLegal(s, extra + 1)) {
      result = UTF_SOURCE_ILLEGAL;
      break;
    }
    switch (extra) {
      case 1: c = (c & 0x1F) << 6 | (s[1] & 0x3F); break;
      case 2: c = (c & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F); break;
      default: c = (c & 0x07) << 18 | (s[1] & 0x3F) << 12 | (s[2] & 0x3F) << 6 | (s[3] & 0x3F); break;
    }
    if (c <= 0xFFFF) {
      if (d == pDstEnd) {
        result = UTF_TARGET_FULL;
        break;
      }
      *d++ = c >= 0xD800 && c <= 0xDFFF ? kReplacement : static_cast<char16_t>(c);
    } else if (c <= 0x10FFFF) {
      if (pDstEnd - d < 2) {
        result = UTF_TARGET_FULL;
        break;
      }
      c -= 0x10000;
      d[0] = static_cast<char16_t>(0xD800 + (c >> 10));
      d[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      d += 2;
    } else {
      if (d == pDstEnd) {
        result = UTF_TARGET_FULL;
        break;
      }
      *d++ = kReplacement;
    }
    s += extra + 1;
  }
  *ppSrc = s;
  *ppDst = d;
  return result;
}
