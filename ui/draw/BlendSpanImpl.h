// The blend of one colour over a run of pixels, the hot loop of translucent
// fills: each colour byte := R(src x a + dst x (255 - a)); the alpha byte by
// the pixel mode (0: 255; 1: dst + R((255 - dst) x a); 2: a; others: kept).
// BlendSpan is the SSE2 form, BlendSpanPortable the reference it is tested
// against.
#pragma once

#include <cstddef>
#include <cstdint>

void BlendSpan(uint32_t* p, size_t n, uint32_t src, int32_t mode);
// n pixels set to one value (opaque spans).
void FillWords(uint32_t* p, size_t n, uint32_t v);
void BlendSpanPortable(uint32_t* p, size_t n, uint32_t src, int32_t mode);

// The blend of one colour through a row of coverage bytes (text masks): each
// pixel as BlendSpan mode 1 with a = cov[i] and the colour's own alpha
// ignored, so zero coverage keeps the pixel and full coverage writes the
// colour opaque. MaskSpan picks the widest form the processor runs; the
// others are exposed so that tests hold them to the portable one.
void MaskSpan(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb);
// MaskSpan over rows: row r at p + r x step (in pixels) with coverage at cov + r x pitch.
void MaskRows(uint32_t* p, ptrdiff_t step, const uint8_t* cov, size_t pitch, size_t rows, size_t n,
              uint32_t rgb);
void MaskSpanPortable(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb);
// One pixel of MaskSpan, inline: coverage a (0 leaves the pixel) of the opaque colour rgb. Two channels share
// each multiply; a lane never passes 16 bits, so the rounding is the same per channel.
inline void MaskCell(uint32_t* p, uint32_t a, uint32_t rgb) {
  if (a == 0) return;
  const uint32_t s = rgb | 0xFF000000u;
  if (a == 255) {
    *p = s;
    return;
  }
  const uint32_t d = *p, b = 255 - a;
  uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * b + 0x00800080u;
  uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * b + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  *p = rb | ag;
}
void MaskSpanSse2(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb);
// False when the processor has no AVX2; MaskSpanAvx2 must not run then.
bool HaveAvx2();
void MaskSpanAvx2(uint32_t* p, const uint8_t* cov, size_t n, uint32_t rgb);
