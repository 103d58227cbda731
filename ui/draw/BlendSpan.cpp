#include <emmintrin.h>

#include "draw/BlendSpanImpl.h"

namespace {

inline uint32_t R(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

// Mode 1's alpha, dst + R((255 - dst) x a), is the blend of 255 over dst: R(255 x a + dst x (255 - a)).
inline uint32_t SourceWithAlpha(uint32_t src) { return src | 0xFF000000u; }

inline uint32_t FixAlpha(uint32_t out, uint32_t dst, uint32_t a, int32_t mode) {
  switch (mode) {
    case 0:
      return out | 0xFF000000u;
    case 1:
      return out;
    case 2:
      return (out & 0xFFFFFFu) | a << 24;
    default:
      return (out & 0xFFFFFFu) | (dst & 0xFF000000u);
  }
}

}  // namespace

void BlendSpanPortable(uint32_t* p, size_t n, uint32_t src, int32_t mode) {
  const uint32_t a = src >> 24, s = SourceWithAlpha(src);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t d = p[i];
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) out |= R(((s >> k) & 0xFF) * a + ((d >> k) & 0xFF) * (255 - a)) << k;
    p[i] = FixAlpha(out, d, a, mode);
  }
}

void BlendSpan(uint32_t* p, size_t n, uint32_t src, int32_t mode) {
  const uint32_t a = src >> 24;
  const __m128i zero = _mm_setzero_si128();
  const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(SourceWithAlpha(src))), zero);
  const __m128i sa =
      _mm_add_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(static_cast<int16_t>(a))), _mm_set1_epi16(128));
  const __m128i ia = _mm_set1_epi16(static_cast<int16_t>(255 - a));
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i alphaSet = mode == 0 ? alphaMask : _mm_set1_epi32(static_cast<int>(a << 24));
  auto blend = [&](__m128i d16) {  // (sa + d x ia) rounded by R, per 16-bit lane; no lane passes 65535
    __m128i t = _mm_add_epi16(sa, _mm_mullo_epi16(d16, ia));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero)), blend(_mm_unpackhi_epi8(d, zero)));
    if (mode == 0 || mode == 2)
      out = _mm_or_si128(_mm_andnot_si128(alphaMask, out), alphaSet);
    else if (mode != 1)
      out = _mm_or_si128(_mm_andnot_si128(alphaMask, out), _mm_and_si128(d, alphaMask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), out);
  }
  BlendSpanPortable(p + i, n - i, src, mode);
}

void FillWords(uint32_t* p, size_t n, uint32_t v) {
  const __m128i w = _mm_set1_epi32(static_cast<int>(v));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), w);
  }
  for (; i < n; ++i) p[i] = v;
}
