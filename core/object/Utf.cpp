// UTF-16 to UTF-8 and back. Runs of ASCII go sixteen units at a time; every
// other character goes through the checked one-character step.
#include "tarnc/Utf.h"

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

}  // namespace

UTFRESULT Utf16ToUtf8(const char16_t** ppSrc, const char16_t* pSrcEnd, uint8_t** ppDst, uint8_t* pDstEnd) {
  const char16_t* s = *ppSrc;
  uint8_t* d = *ppDst;
  UTFRESULT result = UTF_OK;
  while (s < pSrcEnd) {
#if defined(__SSE2__)
    if (*s < 0x80) {
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
      while (pSrcEnd - s >= 16 && pDstEnd - d >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
        __m128i any = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(a, b));
        s += 16;
        d += 16;
      }
      if (s == pSrcEnd) break;
    }
#endif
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
  while (s < pSrcEnd) {
#if defined(__SSE2__)
    if (*s < 0x80) {
      while (pSrcEnd - s >= 16 && pDstEnd - d >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (_mm_movemask_epi8(a) != 0) break;
        __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(a, zero));
        s += 16;
        d += 16;
      }
      if (s == pSrcEnd) break;
    }
#endif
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
