// UTF-16 to UTF-8 and back. A quick path converts the bulk of the text while
// both ranges are far from their ends; the checked one-character step takes
// the ends and whatever the quick path does not accept, and it alone decides
// why a conversion stops.
#include "tarnc/Utf.h"

#include <array>
#include <cstring>

#include "object/UtfSimdImpl.h"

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
    case 0xE0:
      return a >= 0xA0;  // overlong
    case 0xED:
      return a <= 0x9F;  // surrogate
    case 0xF0:
      return a >= 0x90;  // overlong
    case 0xF4:
      return a <= 0x8F;  // above U+10FFFF
    default:
      return true;
  }
}

// One character from UTF-16 to UTF-8; the pointers move only over a
// converted character.
UTFRESULT Step16To8(const char16_t*& s, const char16_t* sEnd, uint8_t*& d, uint8_t* dEnd) {
  const char16_t* next = s + 1;
  uint32_t c = *s;
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (next == sEnd) return UTF_SOURCE_PARTIAL;
    // A high surrogate not followed by a low one is encoded as it is.
    if (*next >= 0xDC00 && *next <= 0xDFFF) c = ((c - 0xD800) << 10) + (*next++ - 0xDC00) + 0x10000;
  }
  if (c < 0x80) {
    if (d == dEnd) return UTF_TARGET_FULL;
    *d++ = static_cast<uint8_t>(c);
  } else if (c < 0x800) {
    if (dEnd - d < 2) return UTF_TARGET_FULL;
    d[0] = static_cast<uint8_t>(0xC0 | c >> 6);
    d[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    d += 2;
  } else if (c < 0x10000) {
    if (dEnd - d < 3) return UTF_TARGET_FULL;
    d[0] = static_cast<uint8_t>(0xE0 | c >> 12);
    d[1] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
    d[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    d += 3;
  } else {
    if (dEnd - d < 4) return UTF_TARGET_FULL;
    d[0] = static_cast<uint8_t>(0xF0 | c >> 18);
    d[1] = static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F));
    d[2] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
    d[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    d += 4;
  }
  s = next;
  return UTF_OK;
}

// One character from UTF-8 to UTF-16; the pointers move only over a
// converted character.
UTFRESULT Step8To16(const uint8_t*& s, const uint8_t* sEnd, char16_t*& d, char16_t* dEnd) {
  uint32_t c = *s;
  if (c < 0x80) {
    if (d == dEnd) return UTF_TARGET_FULL;
    *d++ = static_cast<char16_t>(c);
    ++s;
    return UTF_OK;
  }
  unsigned extra = kTrailing[c];
  if (extra >= static_cast<size_t>(sEnd - s)) return UTF_SOURCE_PARTIAL;
  if (!IsLegal(s, extra + 1)) return UTF_SOURCE_ILLEGAL;
  switch (extra) {
    case 1:
      c = (c & 0x1F) << 6 | (s[1] & 0x3F);
      break;
    case 2:
      c = (c & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F);
      break;
    default:
      c = (c & 0x07) << 18 | (s[1] & 0x3F) << 12 | (s[2] & 0x3F) << 6 | (s[3] & 0x3F);
      break;
  }
  if (c <= 0xFFFF) {
    if (d == dEnd) return UTF_TARGET_FULL;
    *d++ = c >= 0xD800 && c <= 0xDFFF ? kReplacement : static_cast<char16_t>(c);
  } else if (c <= 0x10FFFF) {
    if (dEnd - d < 2) return UTF_TARGET_FULL;
    c -= 0x10000;
    d[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    d[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    d += 2;
  } else {
    if (d == dEnd) return UTF_TARGET_FULL;
    *d++ = kReplacement;
  }
  s += extra + 1;
  return UTF_OK;
}

#if defined(__SSE2__)
// Sequence lengths of the lead bytes the plain quick path takes: 0 for ASCII
// and for every byte that can't lead a well-formed sequence.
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

// The quick path every x86-64 runs: an ASCII prefix of sixteen units in one
// store, or one other character without a branch on its length.
size_t Utf16ToUtf8Plain(const char16_t*& sRef, const char16_t* sEnd, uint8_t*& dRef, uint8_t* dEnd) {
#if defined(__SSE2__)
  // Kept in registers: the stores below may alias anything.
  const char16_t* s = sRef;
  uint8_t* d = dRef;
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (sEnd - s >= 16 && dEnd - d >= 16) {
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
    } while (sEnd - s >= 2 && dEnd - d >= 4 && *s >= 0x80);
  }
  sRef = s;
  dRef = d;
#endif
  return SIZE_MAX;
}

// The UTF-8 counterpart; a sequence it does not accept goes to the checked
// step, which reports it.
size_t Utf8ToUtf16Plain(const uint8_t*& sRef, const uint8_t* sEnd, char16_t*& dRef, char16_t* dEnd) {
  size_t checked = SIZE_MAX;
#if defined(__SSE2__)
  const uint8_t* s = sRef;
  char16_t* d = dRef;
  const __m128i zero = _mm_setzero_si128();
  while (sEnd - s >= 16 && dEnd - d >= 16) {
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
    do {
      uint32_t w;
      std::memcpy(&w, s, 4);
      uint32_t len = kQuickLen[w & 0xFF];
      if (len == 0 || (w & kContMask[len]) != kContWant[len]) {
        checked = 1;
        break;
      }
      uint32_t c =
          (w & kLeadBits[len]) << 18 | (w >> 8 & 0x3F) << 12 | (w >> 16 & 0x3F) << 6 | (w >> 24 & 0x3F);
      c >>= 6 * (4 - len);
      // Overlong forms, surrogates and code points past U+10FFFF.
      if (c < kMinCode[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        checked = 1;
        break;
      }
      bool pair = len == 4;
      d[0] = static_cast<char16_t>(pair ? 0xD7C0 + (c >> 10) : c);
      d[1] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      d += pair ? 2 : 1;
      s += len;
    } while (sEnd - s >= 4 && dEnd - d >= 2 && *s >= 0x80);
    if (checked != SIZE_MAX) break;
  }
  sRef = s;
  dRef = d;
#endif
  return checked;
}

// Alternates the quick path and the checked step until the source is done
// or the checked step stops.
template <class Src, class Dst, class Quick, class Step>
UTFRESULT Convert(const Src** ppSrc, const Src* sEnd, Dst** ppDst, Dst* dEnd, Quick quick, Step step) {
  const Src* s = *ppSrc;
  Dst* d = *ppDst;
  UTFRESULT result = UTF_OK;
  while (s < sEnd && result == UTF_OK) {
    size_t checked = quick(s, sEnd, d, dEnd);
    const Src* resume = checked >= static_cast<size_t>(sEnd - s) ? sEnd : s + checked;
    while (s < resume && (result = step(s, sEnd, d, dEnd)) == UTF_OK) {
    }
  }
  *ppSrc = s;
  *ppDst = d;
  return result;
}

UtfKernel FindBestKernel() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("sse4.1"))
    return __builtin_cpu_supports("avx2") ? UtfKernel::kAvx2 : UtfKernel::kSse41;
#endif
  return UtfKernel::kPlain;
}

const UtfKernel kBest = FindBestKernel();

}  // namespace

UtfKernel UtfBestKernel() { return kBest; }

UTFRESULT Utf16ToUtf8With(UtfKernel k, const char16_t** ppSrc, const char16_t* pSrcEnd, uint8_t** ppDst,
                          uint8_t* pDstEnd) {
#if defined(__x86_64__) || defined(__i386__)
  if (k == UtfKernel::kAvx2) return Convert(ppSrc, pSrcEnd, ppDst, pDstEnd, Utf16ToUtf8Avx2, Step16To8);
  if (k == UtfKernel::kSse41) return Convert(ppSrc, pSrcEnd, ppDst, pDstEnd, Utf16ToUtf8Sse41, Step16To8);
#endif
  return Convert(ppSrc, pSrcEnd, ppDst, pDstEnd, Utf16ToUtf8Plain, Step16To8);
}

UTFRESULT Utf8ToUtf16With(UtfKernel k, const uint8_t** ppSrc, const uint8_t* pSrcEnd, char16_t** ppDst,
                          char16_t* pDstEnd) {
#if defined(__x86_64__) || defined(__i386__)
  if (k == UtfKernel::kAvx2) return Convert(ppSrc, pSrcEnd, ppDst, pDstEnd, Utf8ToUtf16Avx2, Step8To16);
  if (k == UtfKernel::kSse41) return Convert(ppSrc, pSrcEnd, ppDst, pDstEnd, Utf8ToUtf16Sse41, Step8To16);
#endif
  return Convert(ppSrc, pSrcEnd, ppDst, pDstEnd, Utf8ToUtf16Plain, Step8To16);
}

UTFRESULT Utf16ToUtf8(const char16_t** ppSrc, const char16_t* pSrcEnd, uint8_t** ppDst, uint8_t* pDstEnd) {
  return Utf16ToUtf8With(kBest, ppSrc, pSrcEnd, ppDst, pDstEnd);
}

UTFRESULT Utf8ToUtf16(const uint8_t** ppSrc, const uint8_t* pSrcEnd, char16_t** ppDst, char16_t* pDstEnd) {
  return Utf8ToUtf16With(kBest, ppSrc, pSrcEnd, ppDst, pDstEnd);
}
