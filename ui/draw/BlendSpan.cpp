#include <immintrin.h>

#include <cstring>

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

namespace {

// Stores that straddle cache lines cost twice: one unaligned store covers
// the head, the body goes in aligned 64-byte lines, one store that overlaps
// words already written covers the tail. n >= 8.
void FillWordsSse2(uint32_t* p, size_t n, uint32_t v) {
  const __m128i w = _mm_set1_epi32(static_cast<int>(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), w);
  size_t i = (16 - (reinterpret_cast<uintptr_t>(p) & 15)) / 4 & 3;
  for (; i + 16 <= n; i += 16) {
    auto* q = reinterpret_cast<__m128i*>(p + i);
    _mm_store_si128(q, w);
    _mm_store_si128(q + 1, w);
    _mm_store_si128(q + 2, w);
    _mm_store_si128(q + 3, w);
  }
  for (; i + 4 <= n; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p + i), w);
  if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), w);
}

// The same in 32-byte words, where the processor has them.
__attribute__((target("avx2"))) void FillWordsAvx2(uint32_t* p, size_t n, uint32_t v) {
  if (n < 16) {
    FillWordsSse2(p, n, v);
    return;
  }
  const __m256i w = _mm256_set1_epi32(static_cast<int>(v));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), w);
  size_t i = (32 - (reinterpret_cast<uintptr_t>(p) & 31)) / 4 & 7;
  for (; i + 16 <= n; i += 16) {
    auto* q = reinterpret_cast<__m256i*>(p + i);
    _mm256_store_si256(q, w);
    _mm256_store_si256(q + 1, w);
  }
  if (i + 8 <= n) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p + i), w);
    i += 8;
  }
  if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), w);
}

using FillFn = void (*)(uint32_t*, size_t, uint32_t);
const FillFn kFillWide = __builtin_cpu_supports("avx2") ? FillWordsAvx2 : FillWordsSse2;

}  // namespace

void FillWords(uint32_t* p, size_t n, uint32_t v) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) p[i] = v;
    return;
  }
  kFillWide(p, n, v);
}

namespace {

inline void MaskPixel(uint32_t* p, uint32_t a, uint32_t s) {
  const uint32_t d = *p;
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) out |= R(((s >> k) & 0xFF) * a + ((d >> k) & 0xFF) * (255 - a)) << k;
  *p = out;
}

// Per 16-bit lane R(s x a + d x (255 - a)); a = 0 gives d back and a = 255 gives s, so mixed groups need no
// special case.
inline __m128i MaskBlend(__m128i s16, __m128i d16, __m128i a16) {
  const __m128i t = _mm_add_epi16(
      _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(255), a16))),
      _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i MaskBlend256(__m256i s16, __m256i d16, __m256i a16) {
  const __m256i t = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(s16, a16),
                       _mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a16))),
      _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

}  // namespace

void MaskSpanPortable(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb) {
  const uint32_t s = rgb | 0xFF000000u;
  for (size_t i = 0; i < n; ++i) {
    if (cov[i] == 0) continue;
    if (cov[i] == 255)
      p[i] = s;
    else
      MaskPixel(p + i, cov[i], s);
  }
}

namespace {

inline __attribute__((always_inline)) void MaskRowSse2(uint32_t* p, const uint8_t* cov, size_t n,
                                                       uint32_t rgb) {
  const uint32_t s = rgb | 0xFF000000u;
  const __m128i zero = _mm_setzero_si128();
  const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
  const __m128i s16 = _mm_unpacklo_epi8(sv, zero);
  auto group = [&](uint32_t* q, uint32_t c) {
    if (c == 0) return;  // most of a glyph's box is empty
    if (c == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), sv);
      return;
    }
    __m128i a8 = _mm_cvtsi32_si128(static_cast<int>(c));
    a8 = _mm_unpacklo_epi8(a8, a8);
    a8 = _mm_unpacklo_epi16(a8, a8);  // each pixel's coverage in all four of its bytes
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i lo = MaskBlend(s16, _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a8, zero));
    const __m128i hi = MaskBlend(s16, _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a8, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(lo, hi));
  };
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t c;
    std::memcpy(&c, cov + i, 4);
    group(p + i, c);
  }
  if (i < n) {  // the tail through a padded copy: glyph rows are short, so tails are common
    uint32_t tmp[4] = {}, c = 0;
    for (size_t j = i; j < n; ++j) {
      c |= uint32_t{cov[j]} << (8 * (j - i));
      tmp[j - i] = p[j];
    }
    group(tmp, c);
    for (size_t j = i; j < n; ++j) p[j] = tmp[j - i];
  }
}

}  // namespace

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

namespace {

// avail: the coverage bytes that may be read from cov on (at least n).
__attribute__((target("avx2"), always_inline)) inline void MaskRowAvx2(uint32_t* p, const uint8_t* cov,
                                                                       size_t n, size_t avail, uint32_t rgb) {
  const uint32_t s = rgb | 0xFF000000u;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i sv = _mm256_set1_epi32(static_cast<int>(s));
  const __m256i s16 = _mm256_unpacklo_epi8(sv, zero);
  auto blend = [&](__m256i d, uint64_t c) __attribute__((target("avx2"))) {
    __m256i a = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(c)));
    a = _mm256_or_si256(a, _mm256_slli_epi32(a, 8));
    a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    // Unpacks work within 128-bit halves; d and a are split the same way, so lanes stay paired.
    const __m256i lo = MaskBlend256(s16, _mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(a, zero));
    const __m256i hi = MaskBlend256(s16, _mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(a, zero));
    return _mm256_packus_epi16(lo, hi);
  };
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t c;
    std::memcpy(&c, cov + i, 8);
    if (c == 0) continue;
    auto* q = reinterpret_cast<__m256i*>(p + i);
    if (c == ~uint64_t{0})
      _mm256_storeu_si256(q, sv);
    else
      _mm256_storeu_si256(q, blend(_mm256_loadu_si256(q), c));
  }
  if (i < n) {  // glyph rows are short, so tails are common: masked loads and stores, no copies
    const size_t k = n - i;
    uint64_t c = 0;
    if (i + 8 <= avail) {
      // Rows below follow in the same block: one load, the bytes past the row cut off.
      std::memcpy(&c, cov + i, 8);
      c &= ~uint64_t{0} >> (64 - 8 * k);
    } else {
      for (size_t j = 0; j < k; ++j) c |= uint64_t{cov[i + j]} << (8 * j);
    }
    if (c != 0) {
      const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(k)),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      int* q = reinterpret_cast<int*>(p + i);
      _mm256_maskstore_epi32(q, m, blend(_mm256_maskload_epi32(q, m), c));
    }
  }
}

void MaskRowsSse2(uint32_t* p, ptrdiff_t step, const uint8_t* cov, size_t pitch, size_t rows, size_t n,
                  uint32_t rgb) {
  for (size_t r = 0; r < rows; ++r) MaskRowSse2(p + ptrdiff_t(r) * step, cov + r * pitch, n, rgb);
}

__attribute__((target("avx2"))) void MaskRowsAvx2(uint32_t* p, ptrdiff_t step, const uint8_t* cov,
                                                  size_t pitch, size_t rows, size_t n, uint32_t rgb) {
  for (size_t r = 0; r < rows; ++r)
    MaskRowAvx2(p + ptrdiff_t(r) * step, cov + r * pitch, n, (rows - 1 - r) * pitch + n, rgb);
  // The compiler may leave out the upper-state reset on return; SSE code run after dirty upper state is many
  // times slower.
  _mm256_zeroupper();
}

}  // namespace

void MaskSpanSse2(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb) { MaskRowSse2(p, cov, n, rgb); }

void MaskSpanAvx2(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb) {
  MaskRowsAvx2(p, 0, cov, 0, 1, n, rgb);
}

namespace {

using MaskFn = void (*)(uint32_t*, ptrdiff_t, const uint8_t*, size_t, size_t, size_t, uint32_t);
MaskFn PickMask() {
  static const MaskFn fn = HaveAvx2() ? MaskRowsAvx2 : MaskRowsSse2;
  return fn;
}

}  // namespace

void MaskSpan(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb) {
  PickMask()(p, 0, cov, 0, 1, n, rgb);
}

void MaskRows(uint32_t* p, ptrdiff_t step, const uint8_t* cov, size_t pitch, size_t rows, size_t n,
              uint32_t rgb) {
  PickMask()(p, step, cov, pitch, rows, n, rgb);
}
