// The one rule by which every primitive writes a pixel.
#include <algorithm>
#include <cstring>

#include "draw/BlendSpanImpl.h"
#include "draw/DrawIImpl.h"

namespace {

inline uint32_t B(uint32_t p, int k) { return (p >> (8 * k)) & 0xFF; }

// Colour bytes blended as src x a + dst x (255 - a); alpha given.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t a, uint32_t alpha) {
  uint32_t out = alpha << 24;
  for (int k = 0; k < 3; ++k) out |= Div255(B(s, k) * a + B(d, k) * (255 - a)) << (8 * k);
  return out;
}

}  // namespace

void CDrawI::Span(int32_t row, int32_t x1, int32_t x2, uint32_t src) {
  // Without stencils or extra clip entries and without dots, the clip test of
  // every pixel of the row reduces to cutting the span to the raster.
  if (m_clip->Count() != 1 || m_dotPeriod) {
    // Only pixels that pass the clip count for the dots, so cutting the run
    // to what the clip can pass first changes no pixel: a span reaching far
    // past the raster costs what its visible part costs.
    int64_t a = x1, b = x2;
    if (!m_clip->CutRun(row, &a, &b)) return;
    if (m_dotPeriod || !m_clip->RectsOnly()) {
      for (int64_t x = a; x <= b; ++x) Plot(static_cast<int32_t>(x), row, src);
      return;
    }
    // Clipped by rectangles only: the cut run is all inside, as a whole row.
    x1 = static_cast<int32_t>(a);
    x2 = static_cast<int32_t>(b);
  }
  if (!m_raster.pixels || row < 0 || row >= m_raster.height) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, m_raster.width - 1);
  if (x1 > x2) return;
  uint32_t* p = PixelAt(x1, row);
  uint32_t* e = p + (x2 - x1 + 1);
  if (m_mode != DRAW_MODE_REVEAL && !m_useMask && !m_saveXchg && ((src >> 24) == 255 || m_noBlend)) {
    FillWords(p, size_t(e - p), src);
    return;
  }
  if (PlainRule() && !m_noBlend) {
    BlendSpan(p, size_t(e - p), src, m_mode);
    return;
  }
  while (p < e) Apply(p++, src);
}

void CDrawI::SpanColours(int32_t row, int32_t x1, const uint32_t* src, size_t n) {
  if (m_clip->Count() != 1 || m_dotPeriod) {
    for (size_t i = 0; i < n; ++i) Plot(x1 + static_cast<int32_t>(i), row, src[i]);
    return;
  }
  uint32_t* d = PixelAt(x1, row);
  if (m_mode != DRAW_MODE_REVEAL && !m_useMask && !m_saveXchg && m_noBlend) {
    std::memcpy(d, src, n * sizeof *d);
    return;
  }
  for (size_t i = 0; i < n; ++i) Apply(d + i, src[i]);
}

void CDrawI::ApplySpecial(uint32_t* d, uint32_t src) {
  if (m_mode == DRAW_MODE_REVEAL) {
    if (!m_save) return;
    uint32_t a = src >> 24, s = m_save[d - m_raster.pixels];
    uint32_t sa = s >> 24;
    *d = Mix(*d, s, a, sa + Div255((255 - sa) * a));
    return;
  }
  if (!m_useMask && !m_saveXchg && ((src >> 24) == 255 || m_noBlend)) {
    *d = src;
    return;
  }
  if (m_saveXchg && m_save) src = m_save[d - m_raster.pixels];
  uint32_t a = src >> 24, dp = *d;
  if (m_mode == DRAW_MODE_MASK) {
    uint32_t da = dp >> 24;
    if (da == 0) {
      *d = 0;
      return;
    }
    uint32_t n = Div255(da * a), out = n << 24;
    for (int k = 0; k < 3; ++k) out |= (B(dp, k) * n / da) << (8 * k);
    *d = out;
    return;
  }
  if (m_useMask) {
    if (a == 0) return;
    if (a < 255) {
      if (B(dp, 0) == 0) {
        *d = (dp & 0xFFFFFF00u) | B(m_maskA, 0);
        return;
      }
      uint32_t da = dp >> 24;
      *d = Mix(m_maskA, dp, a, da + Div255((255 - da) * (m_maskA >> 24)));
      return;
    }
    uint32_t p = m_maskA, q = m_maskB, w[3] = {B(src, 0), B(src, 1), B(src, 2)};
    if (m_maskB == 0) {
      if (src == 0xFFFFFFFFu) return;
      p = dp;
      if ((src & 0xFFFFFF) != 0xFFFFFF) {
        q = (B(m_maskA, 0) << 24) | 0xFFFFFFu;
        w[0] = w[1] = w[2] = B(m_maskA, 0);
      }
    }
    uint32_t pa = p >> 24, out = (pa + Div255((255 - pa) * (q >> 24))) << 24;
    for (int k = 0; k < 3; ++k) out |= Div255(B(p, k) * (255 - w[k]) + B(q, k) * w[k]) << (8 * k);
    *d = out;
    return;
  }
  uint32_t da = dp >> 24, alpha;
  switch (m_mode) {
    case DRAW_MODE_OPAQUE:
      alpha = 255;
      break;
    case DRAW_MODE_OVER:
      alpha = da + Div255((255 - da) * a);
      break;
    case DRAW_MODE_SOURCE:
      alpha = a;
      break;
    default:
      alpha = da;
      break;
  }
  *d = Mix(src, dp, a, alpha);
}

void CDrawI::SpanOpaque(int32_t row, int32_t x1, int32_t x2, uint32_t px) {
  if (!m_raster.pixels || row < 0 || row >= m_raster.height) return;
  if (x1 < 0) x1 = 0;
  if (x2 >= m_raster.width) x2 = m_raster.width - 1;
  if (x1 > x2) return;
  FillWords(PixelAt(x1, row), size_t(x2 - x1 + 1), px);
}
