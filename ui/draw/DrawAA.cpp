// Anti-aliased rings, arc bands, discs and rounded rectangles, the pen
// polyline and the alpha mask.
#include <algorithm>
#include <cmath>

#include "draw/ABfrImpl.h"
#include "draw/BlendSpanImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/GDevice.h"

// One shape of the coverage family: a band around a core rectangle (a point
// for circles) with an optional inner edge and an optional pair of half-planes.
struct CDrawI::Coverage {
  int64_t l, t, r, b;  // the core: corner circles' centres
  double inner;        // used when hasInner
  double outer;
  bool hasInner;
  uint32_t colour;  // pixel order; its alpha scales the coverage when scale is set
  bool scale;
  const HALFPLANE* h1 = nullptr;  // arc bands only
  const HALFPLANE* h2 = nullptr;
  bool narrow = true;  // the sweep is at most half a turn
};

void CDrawI::CoverageShape(const Coverage& c) {
  if (!m_raster.pixels) return;
  const double reach = c.outer + 0.5;
  const auto ext = static_cast<int64_t>(std::ceil(reach));
  const int64_t x1 = std::max<int64_t>(c.l - ext, 0), x2 = std::min<int64_t>(c.r + ext, m_raster.width - 1);
  const int64_t y1 = std::max<int64_t>(c.t - ext, 0), y2 = std::min<int64_t>(c.b + ext, m_raster.height - 1);
  const double outerSq = reach * reach, outerIn = (c.outer - 0.5) * (c.outer - 0.5);
  const double innerLo = (c.inner - 0.5) * (c.inner - 0.5), innerHi = (c.inner + 0.5) * (c.inner + 0.5);
  const double outerEdge = c.outer - 0.5;
  const uint32_t rgb = c.colour & 0xFFFFFFu, ca = c.colour >> 24;
  // The pixel at squared distance v from the core rectangle: its colour with
  // the coverage as alpha, or nothing (false) when it lies outside the band.
  auto shade = [&](double v, uint32_t* px) {
    if (v >= outerSq || (c.hasInner && v < innerLo)) return false;
    int32_t cov;
    if (c.hasInner && v < innerHi)
      cov = static_cast<int32_t>((std::sqrt(v) - c.inner) * 254 + 127);
    else if (v > outerIn || outerEdge < 0)
      cov = static_cast<int32_t>((c.outer - std::sqrt(v)) * 254 + 127);
    else
      cov = 255;
    cov = std::clamp(cov, 0, 255);
    const uint32_t a = c.scale ? uint32_t(cov) * ca / 255 : uint32_t(cov);
    *px = rgb | a << 24;
    return true;
  };
  // Between the core's left and right edges every pixel of a row lies at the
  // same distance: without half planes that run is one span.
  const int64_t midLo = std::max<int64_t>(c.l, x1), midHi = std::min<int64_t>(c.r, x2);
  const bool runs = !c.h1 && midLo <= midHi;
  for (int64_t y = y1; y <= y2; ++y) {
    const int64_t ddy = y < c.t ? c.t - y : (y > c.b ? y - c.b : 0);
    for (int64_t x = x1; x <= x2; ++x) {
      uint32_t px;
      if (runs && x == midLo) {
        if (shade(double(ddy) * ddy, &px))
          Span(static_cast<int32_t>(y), static_cast<int32_t>(midLo), static_cast<int32_t>(midHi), px);
        x = midHi;
        continue;
      }
      const int64_t ddx = x < c.l ? c.l - x : (x > c.r ? x - c.r : 0);
      if (!shade(double(ddx) * ddx + double(ddy) * ddy, &px)) continue;
      if (c.h1) {
        const auto hx = static_cast<int32_t>(x), hy = static_cast<int32_t>(y);
        const bool in1 = TestHalfPlane(c.h1, hx, hy), in2 = TestHalfPlane(c.h2, hx, hy);
        if (c.narrow ? !(in1 && !in2) : !(in1 || !in2)) continue;
      }
      Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), px);
    }
  }
}

namespace {
// The band's width: 0 counts as a half pixel on either side.
double BandWidth(int32_t w) { return w == 0 ? 0.5 : double(w); }
// A band whose width reaches its radius has no hole: the inner edge only exists above half a pixel.
bool HasInner(double inner) { return inner > 0.5; }
}  // namespace

void* CDrawI::OnCircleAA(const MSGS_DrawCircleAA* a) {
  if (!a || a->r < 0 || a->width < 0) return nullptr;
  const double w = BandWidth(a->width), inner = a->r - w;
  CoverageShape({a->cx, a->cy, a->cx, a->cy, inner, a->r + w, HasInner(inner), m_penPx, true});
  return nullptr;
}

void* CDrawI::OnArcAA(const MSGS_DrawArcAA* a) {
  if (!a || a->width < 0 || a->r > uint32_t(INT32_MAX) || !std::isfinite(a->start) || !std::isfinite(a->end))
    return nullptr;
  const double w = BandWidth(a->width), inner = double(a->r) - w;
  HALFPLANE h1, h2;
  SetHalfPlane(&h1, a->start, a->cx, a->cy);
  SetHalfPlane(&h2, a->end, a->cx, a->cy);
  double span = a->start > a->end ? a->end + 2 * M_PI - a->start : a->end - a->start;
  Coverage c{a->cx, a->cy, a->cx, a->cy, inner, double(a->r) + w, HasInner(inner), m_penPx, false};
  c.h1 = &h1;
  c.h2 = &h2;
  c.narrow = span <= M_PI;
  CoverageShape(c);
  return nullptr;
}

void* CDrawI::OnFillCircleAA(const MSGS_DrawCircle* a) {
  if (!a || a->r < 0) return nullptr;
  CoverageShape({a->cx, a->cy, a->cx, a->cy, 0, a->r + 1.5, false, m_fillPx, true});
  return nullptr;
}

namespace {
// Corners ordered and the largest radius n with room for straight parts
// longer than 0 on both axes; 0 when none fits.
int64_t FitRadius(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, int32_t radius) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int64_t n = std::min<int64_t>({radius, (x2 - x1 - 1) / 2, (y2 - y1 - 1) / 2});
  return n > 0 ? n : 0;
}
}  // namespace

void* CDrawI::OnRoundRectAA(const MSGS_DrawRoundRectAA* a) {
  if (!a || a->width < 0) return nullptr;
  int64_t x1 = a->x1, y1 = a->y1, x2 = a->x2, y2 = a->y2;
  const int64_t n = FitRadius(x1, y1, x2, y2, a->radius);
  if (n == 0) {
    RectOutline(a->x1, a->y1, a->x2, a->y2);
    return nullptr;
  }
  const double w = BandWidth(a->width), inner = double(n) - w;
  CoverageShape({x1 + n, y1 + n, x2 - n, y2 - n, inner, double(n) + w, HasInner(inner), m_penPx, true});
  return nullptr;
}

void* CDrawI::OnFillRoundRectEx(const MSGS_DrawFillRoundRectEx* a) {
  if (!a) return nullptr;
  int64_t x1 = a->x1, y1 = a->y1, x2 = a->x2, y2 = a->y2;
  if (a->outlined) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    ++x1, ++y1, --x2, --y2;
  }
  int64_t fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
  const int64_t n = FitRadius(fx1, fy1, fx2, fy2, a->radius);
  if (n == 0) {
    if (x1 <= x2 && y1 <= y2 && x1 >= INT32_MIN && x2 <= INT32_MAX && y1 >= INT32_MIN && y2 <= INT32_MAX)
      FillRect(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
               static_cast<int32_t>(y2), m_fillPx);
  } else {
    CoverageShape({fx1 + n, fy1 + n, fx2 - n, fy2 - n, 0, double(n), false, m_fillPx, true});
  }
  if (a->outlined) {
    MSGS_DrawRoundRectAA o{a->x1, a->y1, a->x2, a->y2, a->radius, a->width};
    OnRoundRectAA(&o);
  }
  return nullptr;
}

void* CDrawI::OnPolylinePen(const MSGS_DrawPolylinePen* a) {
  if (!a || !a->points || a->n < 2) return nullptr;
  // The one-pixel pen never stamps a cell twice within a segment, so where a coverage mask would blend by
  // the plain rule, each cell blends straight into the raster: the same pixels without the buffer.
  const bool quick = m_clip->Count() == 1 && !m_dotPeriod && !m_saveXchg && !m_useMask && !m_noBlend;
  if (a->radius != 0 || !quick || !m_raster.pixels) {
    m_abfr->Polyline(this, a->points, a->n, a->radius);
    return nullptr;
  }
  const uint32_t rgb = m_penPx & 0xFFFFFFu;
  const int64_t W = m_raster.width, H = m_raster.height;
  for (int32_t i = 0; i + 1 < a->n; ++i) {
    const POINT p = a->points[i], q = a->points[i + 1];
    // The buffer a segment would get: its bounding box, cut to the raster; stamps outside it are dropped.
    const int64_t bw = std::llabs(int64_t{q.x} - p.x) + 1, bh = std::llabs(int64_t{q.y} - p.y) + 1;
    if (bw > INT32_MAX || bh > INT32_MAX) continue;  // as the buffer refuses such a segment
    const int64_t x0 = std::max<int64_t>(std::min(p.x, q.x), 0),
                  y0 = std::max<int64_t>(std::min(p.y, q.y), 0);
    const int64_t x1 = std::min<int64_t>(int64_t{std::min(p.x, q.x)} + bw, W);
    const int64_t y1 = std::min<int64_t>(int64_t{std::min(p.y, q.y)} + bh, H);
    if (x0 >= x1 || y0 >= y1) continue;
    SegmentSteps(p.x, p.y, q.x, q.y, 0, x0, y0, x1 - x0, y1 - y0, [&](int64_t x, int64_t y, uint32_t w) {
      if (x >= x0 && y >= y0 && x < x1 && y < y1)
        MaskCell(PixelAt(static_cast<int32_t>(x), static_cast<int32_t>(y)), w, rgb);
    });
  }
  return nullptr;
}

void* CDrawI::OnAlphaMask(const MSGS_DrawAlphaMask* a) {
  if (!a || !a->coverage || !m_raster.pixels) return nullptr;
  if (a->rows <= 0 || a->cols <= 0 || a->pitch < 0) return nullptr;
  if (a->x >= m_raster.width || a->y >= m_raster.height || int64_t{a->x} + a->cols < 0 ||
      int64_t{a->y} + a->rows < 0)
    return nullptr;
  const int32_t saved = m_mode;
  m_mode = DRAW_MODE_OVER;
  const uint32_t rgb = m_textPx & 0xFFFFFFu;
  // Rows and columns off the raster are dropped by the clip stack; they are not visited.
  const int64_t i0 = std::max<int64_t>(0, -int64_t{a->y}),
                i1 = std::min<int64_t>(a->rows, m_raster.height - int64_t{a->y});
  const int64_t j0 = std::max<int64_t>(0, -int64_t{a->x}),
                j1 = std::min<int64_t>(a->cols, m_raster.width - int64_t{a->x});
  // Zero coverage leaves a pixel as it is in this mode, unless dots count it or the source is the save-under
  // buffer.
  const bool quick = m_clip->Count() == 1 && !m_dotPeriod && !m_saveXchg;
  if (quick && PlainRule() && !m_noBlend) {
    // Rows go up the raster: the next row down the mask is one row step lower in memory.
    MaskRows(PixelAt(static_cast<int32_t>(a->x + j0), static_cast<int32_t>(a->y + i0)), -ptrdiff_t{m_rowStep},
             a->coverage + size_t(i0) * size_t(a->pitch) + size_t(j0), size_t(a->pitch), size_t(i1 - i0),
             size_t(j1 - j0), rgb);
    m_mode = saved;
    return nullptr;
  }
  for (int64_t i = i0; i < i1; ++i) {
    const uint8_t* cov = a->coverage + size_t(i) * size_t(a->pitch);
    const auto y = static_cast<int32_t>(a->y + i);
    if (quick) {
      uint32_t* row = PixelAt(static_cast<int32_t>(a->x + j0), y);
      for (int64_t j = j0; j < j1; ++j, ++row)
        if (cov[j]) Apply(row, rgb | uint32_t(cov[j]) << 24);
    } else {
      for (int64_t j = j0; j < j1; ++j) Plot(static_cast<int32_t>(a->x + j), y, rgb | uint32_t(cov[j]) << 24);
    }
  }
  m_mode = saved;
  return nullptr;
}
