// Lines, polylines, rectangle outlines and frames.
//
// Long lines are walked only over the steps whose major coordinate lies on
// the raster: the state at the first such step is computed directly, so a
// line between far-away points costs no more than one across the image and
// writes exactly the pixels the full walk would.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/DrawFontImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/GPoint.h"
#include "tarnc/GlobalPtrs.h"

namespace {

// The steps i in [lo, hi] with min <= start + i x step <= max (step is +1 or -1).
void CutSteps(int64_t start, int64_t step, int64_t min, int64_t max, int64_t* lo, int64_t* hi) {
  if (step > 0) {
    *lo = std::max(*lo, min - start);
    *hi = std::min(*hi, max - start);
  } else {
    *lo = std::max(*lo, start - max);
    *hi = std::min(*hi, start - min);
  }
}

// The first step j >= 0 at which floor((c + j step) / den) reaches t, for
// c >= 0, step >= 0 and den > 0; past any step a line has when it never does.
int64_t FirstReaching(int64_t c, int64_t step, int64_t den, int64_t t) {
  const __int128 need = static_cast<__int128>(t) * den - c;
  if (need <= 0) return 0;
  if (step == 0) return INT64_MAX;
  const __int128 j = (need + step - 1) / step;
  return j > INT64_MAX ? INT64_MAX : static_cast<int64_t>(j);
}

// Cuts [lo, hi] to the steps whose value floor((c + j step) / den) lies in
// [vLo, vHi]: the steps of a line whose minor coordinate is in the window.
void CutValues(int64_t c, int64_t step, int64_t den, int64_t vLo, int64_t vHi, int64_t* lo, int64_t* hi) {
  if (vLo > vHi) {
    *hi = *lo - 1;
    return;
  }
  *lo = std::max(*lo, FirstReaching(c, step, den, vLo));
  const int64_t past = FirstReaching(c, step, den, vHi + 1);
  if (past != INT64_MAX) *hi = std::min(*hi, past - 1);
}

// A line of more than one pixel whose pixels all lie in the window, stored
// in the pen's colour from d, its start, as the general walk stores it:
// rows, columns and diagonals up to the end, which they leave out, and
// any other line through its end. rowStep is the raster's step from one
// row to the next; device rows run down the raster.
void StoreInside(uint32_t* d, int64_t dx, int64_t dy, ptrdiff_t rowStep, uint32_t px) {
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const ptrdiff_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? -rowStep : rowStep;
  if (adx == 0 || ady == 0 || adx == ady) {
    const ptrdiff_t step = (adx ? sx : 0) + (ady ? sy : 0);
    for (int64_t i = std::max(adx, ady); i > 0; --i, d += step) *d = px;
    return;
  }
  const bool xMajor = adx > ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const ptrdiff_t maStep = xMajor ? sx : sy, miStep = xMajor ? sy : sx;
  int64_t e = (minor - major) >> 1;
  *d = px;
  for (int64_t j = 0; j < major; ++j) {
    if (e >= 0) {
      d += miStep;
      e -= major;
    }
    e += minor;
    d += maStep;
    *d = px;
  }
}

bool SessionAntialiasing() {
  IMObject* sess = pgp[hSessionMgr];
  if (!sess) return true;
  auto* rec = static_cast<const uint8_t*>(sess->Msg(MSG_SessGetSettings, 0));
  if (!rec) return true;
  int32_t on;
  std::memcpy(&on, rec + kSessAntialiasingOffset, sizeof on);
  return on != 0;
}

}  // namespace

void* CDrawI::OnLine(const RECT* r) {
  if (r) Line(r->left, r->top, r->right, r->bottom);
  return nullptr;
}

// The raster, or where the clip is rectangles only, their common part.
bool CDrawI::LineWindow(RECT* box) const {
  const bool rects = m_clip->RectsOnly();
  *box = m_clip->Bounds();
  if (rects) m_clip->CommonRect(box);
  return rects;
}

void CDrawI::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RECT box;
  const bool rects = LineWindow(&box);
  LineIn(x1, y1, x2, y2, box, rects);
}

void CDrawI::LineIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RECT& box, bool rects) {
  const uint32_t px = m_penPx;
  if ((px >> 24) == 0 || !m_raster.pixels) return;
  const int64_t dx = std::llabs(int64_t{x2} - x1), dy = std::llabs(int64_t{y2} - y1);
  const int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  if (dx == 0 && dy == 0) {
    Plot(x1, y1, px);
    return;
  }
  // Only the steps of the line inside the window are walked; the clip
  // passes each of them when rects.
  // A line inks nothing a pixel beyond the box of its ends (the second pixel
  // of an anti-aliased pair may lie one past the end): one clear of the
  // window costs no set-up.
  if (std::max(x1, x2) < int64_t{box.left} - 1 || std::min(x1, x2) > int64_t{box.right} + 1 ||
      std::max(y1, y2) < int64_t{box.top} - 1 || std::min(y1, y2) > int64_t{box.bottom} + 1)
    return;
  // A line whose box (and a pixel around it) lies in the window needs no cut.
  const bool inside = std::min(x1, x2) > box.left && std::max(x1, x2) < box.right &&
                      std::min(y1, y2) > box.top && std::max(y1, y2) < box.bottom;
  if (dx == 0 || dy == 0 || dx == dy) {
    // dx (or dy) pixels from the start; the end point is not written.
    int64_t n = std::max(dx, dy), lo = 0, hi = n - 1;
    if (dx) CutSteps(x1, sx, box.left, box.right, &lo, &hi);
    if (dy) CutSteps(y1, sy, box.top, box.bottom, &lo, &hi);
    if (!dx && (x1 < box.left || x1 > box.right)) return;
    if (!dy && (y1 < box.top || y1 > box.bottom)) return;
    const int64_t stepX = dx ? sx : 0, stepY = dy ? sy : 0;
    if (rects && PlainRule() && m_dotPeriod == 0) {
      // Every pixel left passes the clip: the rule is applied in place. The
      // short sides of curves' polylines are mostly such lines.
      if (lo > hi) return;
      const ptrdiff_t step = stepX - stepY * m_rowStep;
      auto run = [&](auto write) {
        uint32_t* d = PixelAt(static_cast<int32_t>(x1 + lo * stepX), static_cast<int32_t>(y1 + lo * stepY));
        write(d);
        for (int64_t i = lo + 1; i <= hi; ++i) write(d += step);
      };
      if ((px >> 24) == 255 || m_noBlend)
        run([px](uint32_t* d) { *d = px; });
      else
        run([this, px](uint32_t* d) { Apply(d, px); });
      return;
    }
    for (int64_t i = lo; i <= hi; ++i)
      Plot(static_cast<int32_t>(x1 + i * stepX), static_cast<int32_t>(y1 + i * stepY), px);
    return;
  }
  const bool xMajor = dx > dy;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int64_t ma0 = xMajor ? x1 : y1, mi0 = xMajor ? y1 : x1;
  const int64_t sMa = xMajor ? sx : sy, sMi = xMajor ? sy : sx;
  const int64_t maMin = xMajor ? box.left : box.top, maMax = xMajor ? box.right : box.bottom;
  const int64_t miMin = xMajor ? box.top : box.left, miMax = xMajor ? box.bottom : box.right;
  const ptrdiff_t maStep = xMajor ? sMa : -sMa * m_rowStep, miStep = xMajor ? -sMi * m_rowStep : sMi;
  auto at = [&](int64_t ma, int64_t mi) {
    return xMajor ? PixelAt(static_cast<int32_t>(ma), static_cast<int32_t>(mi))
                  : PixelAt(static_cast<int32_t>(mi), static_cast<int32_t>(ma));
  };
  auto put = [&](int64_t ma, int64_t mi, uint32_t c) {
    if (xMajor)
      Plot(static_cast<int32_t>(ma), static_cast<int32_t>(mi), c);
    else
      Plot(static_cast<int32_t>(mi), static_cast<int32_t>(ma), c);
  };
  const bool aa = m_aa && (px >> 24) == 255 && m_dotPeriod == 0 && SessionAntialiasing();
  if (!aa) {
    // Bresenham; after step j the minor coordinate has moved
    // m(j) = floor((e0 + (j-1) dy) / dx) + 1 = floor((c + j dy) / dx) times, with c = e0 + dx - dy >= 0.
    const int64_t e0 = (minor - major) >> 1, c = e0 + major - minor;
    int64_t lo = 0, hi = major, m = 0, e = e0;
    if (!inside) {
      CutSteps(ma0, sMa, maMin, maMax, &lo, &hi);
      if (sMi > 0)
        CutValues(c, minor, major, miMin - mi0, miMax - mi0, &lo, &hi);
      else
        CutValues(c, minor, major, mi0 - miMax, mi0 - miMin, &lo, &hi);
      if (lo > hi) return;
      const auto m128 = (static_cast<__int128>(lo) * minor + c) / major;
      m = static_cast<int64_t>(m128);
      e = static_cast<int64_t>(e0 + static_cast<__int128>(lo) * minor - m128 * major);
    }
    if (rects && PlainRule() && m_dotPeriod == 0) {
      // Every pixel walked passes the clip: it is stored, or blended, in place.
      auto walk = [&](auto write) {
        uint32_t* d = at(ma0 + lo * sMa, mi0 + m * sMi);
        write(d);
        for (int64_t j = lo + 1; j <= hi; ++j) {
          if (e >= 0) {
            d += miStep;
            e -= major;
          }
          e += minor;
          d += maStep;
          write(d);
        }
      };
      if ((px >> 24) == 255 || m_noBlend) {
        walk([px](uint32_t* d) { *d = px; });
        return;
      }
      // The pixel rule's blend with the pen's share taken once: a selection
      // drawn in its see-through colour blends every pixel of every line.
      const uint32_t a = px >> 24, keep = 255 - a;
      const uint64_t pen = Spread(px) * a;
      // Over a busy drawing such a line mostly meets pixels of one value in
      // a row (the background, or where earlier lines of its colour have
      // settled): the blend of the last value met is kept and reused.
      auto blend = [&](auto alpha) {
        auto mix = [&](uint32_t dp) { return Pack(pen + Spread(dp) * keep) | alpha(dp >> 24) << 24; };
        uint32_t seen = 0, made = mix(0);
        walk([&](uint32_t* d) {
          const uint32_t dp = *d;
          if (dp != seen) {
            seen = dp;
            made = mix(dp);
          }
          *d = made;
        });
      };
      switch (m_mode) {
        case DRAW_MODE_OPAQUE:
          blend([](uint32_t) { return 255u; });
          break;
        case DRAW_MODE_OVER:
          blend([a](uint32_t da) { return da + Div255((255 - da) * a); });
          break;
        case DRAW_MODE_SOURCE:
          blend([a](uint32_t) { return a; });
          break;
        default:
          blend([](uint32_t da) { return da; });
          break;
      }
      return;
    }
    put(ma0 + lo * sMa, mi0 + m * sMi, px);
    for (int64_t j = lo + 1; j <= hi; ++j) {
      if (e >= 0) {
        ++m;
        e -= major;
      }
      e += minor;
      put(ma0 + j * sMa, mi0 + m * sMi, px);
    }
    return;
  }
  // 16.16 stepping: the start and the end opaque, the steps between as pairs.
  const int64_t slope = (minor << 16) / major;
  const int64_t u0 = xMajor ? 0 : 0x7FFF;
  const uint32_t rgb = px & 0xFFFFFFu;
  if (ma0 >= maMin && ma0 <= maMax) put(ma0, mi0, px);
  int64_t lo = 1, hi = major - 1;
  // Step k covers the minor coordinate q(k) = floor((u0 + k slope) / 2^16)
  // and the one after it: only the steps where either is in the window.
  if (!inside) {
    CutSteps(ma0, sMa, maMin, maMax, &lo, &hi);
    if (sMi > 0)
      CutValues(u0, slope, 0x10000, miMin - mi0 - 1, miMax - mi0, &lo, &hi);
    else
      CutValues(u0, slope, 0x10000, mi0 - miMax - 1, mi0 - miMin, &lo, &hi);
  }
  if (rects && PlainRule() && !m_noBlend) {
    // The common rule: the pairs are blended in place.
    const uint64_t sp = Spread(px);
    auto blend = [&](uint32_t* d, uint32_t a) {
      const uint32_t dp = *d;
      *d = Pack(sp * a + Spread(dp) * (255 - a)) | BlendAlpha(dp >> 24, a) << 24;
    };
    for (int64_t k = lo; k <= hi; ++k) {
      const int64_t U = u0 + k * slope, u = U & 0xFFFF;
      const int64_t ma = ma0 + k * sMa, mi = mi0 + (U >> 16) * sMi;
      const auto a2 = static_cast<uint32_t>(u >> 8);
      const bool first = mi >= miMin && mi <= miMax, second = mi + sMi >= miMin && mi + sMi <= miMax;
      if (first) {
        uint32_t* d = at(ma, mi);
        blend(d, 255 - a2);
        if (second) blend(d + miStep, a2);
      } else if (second) {
        blend(at(ma, mi + sMi), a2);
      }
    }
    Plot(x2, y2, px);
    return;
  }
  for (int64_t k = lo; k <= hi; ++k) {
    int64_t U = u0 + k * slope, u = U & 0xFFFF;
    int64_t mi = mi0 + (U >> 16) * sMi, ma = ma0 + k * sMa;
    put(ma, mi, rgb | static_cast<uint32_t>(255 - (u >> 8)) << 24);
    put(ma, mi + sMi, rgb | static_cast<uint32_t>(u >> 8) << 24);
  }
  Plot(x2, y2, px);
}

void* CDrawI::OnPolyline(const POINT* p, int32_t n) {
  if (!p || n < 2) return nullptr;
  // A segment of no length plots its one pixel in the pen's colour, and
  // every line plots its first pixel in the pen's colour before any other
  // (nothing when that pixel is off the raster or clipped, as for the
  // segment of no length). When the pixel rule only writes that colour (no
  // dots to count, nothing blended, no masks, exchange or reveal), plotting
  // it again changes nothing, so a segment of no length that another
  // segment follows from the same point is left to that one. A polyline of
  // a curve far below a pixel is mostly such segments.
  //
  // A segment to a neighbouring pixel (or of no length) writes only its
  // first pixel, as Line does for it; it is plotted here without the line's
  // set-up.
  const uint32_t px = m_penPx;
  if ((px >> 24) == 0 || !m_raster.pixels) return nullptr;
  const bool writesOnly = m_dotPeriod == 0 && PlainRule() && ((px >> 24) == 255 || m_noBlend);
  // The window is the polyline's: the clip does not change while it draws.
  // Under rectangles and without dots a pixel passes when it lies in it.
  RECT box;
  const bool rects = LineWindow(&box);
  const bool byWindow = rects && m_dotPeriod == 0;
  // A segment with a pixel of room in the window all round, drawn without
  // anti-aliasing, needs no cut and passes the clip: it is stored in place.
  // The sides of a curve's polyline are mostly such segments.
  const bool store = writesOnly && rects && !m_aa;
  auto inside = [&box](POINT a, POINT b) {
    return std::min(a.x, b.x) > box.left && std::max(a.x, b.x) < box.right && std::min(a.y, b.y) > box.top &&
           std::max(a.y, b.y) < box.bottom;
  };
  auto plot = [&](POINT q) {
    if (!byWindow)
      Plot(q.x, q.y, px);
    else if (q.x >= box.left && q.x <= box.right && q.y >= box.top && q.y <= box.bottom)
      Apply(PixelAt(q.x, q.y), px);
  };
  for (int32_t i = 0; i + 1 < n; ++i) {
    const POINT a = p[i], b = p[i + 1];
    if (a.x == b.x && a.y == b.y) {
      if (!writesOnly || i + 2 >= n) plot(a);
      continue;
    }
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    if (static_cast<uint64_t>(dx + 1) <= 2 && static_cast<uint64_t>(dy + 1) <= 2)
      plot(a);
    else if (store && inside(a, b))
      StoreInside(PixelAt(a.x, a.y), dx, dy, m_rowStep, px);
    else
      LineIn(a.x, a.y, b.x, b.y, box, rects);
  }
  return nullptr;
}

void* CDrawI::OnPolyPolyline(const MSGS_DrawPolyPoly* r) {
  if (!r || !r->points || !r->counts || r->n <= 0) return nullptr;
  const POINT* p = r->points;
  for (int32_t i = 0; i < r->n; ++i) {
    if (r->counts[i] < 0) return nullptr;
    OnPolyline(p, r->counts[i]);
    p += r->counts[i];
  }
  return nullptr;
}

void* CDrawI::OnCrossHair(const MSGS_DrawXY* r) {
  if (!r) return nullptr;
  Line(0, r->y, m_raster.width, r->y);
  Line(r->x, 0, r->x, m_raster.height);
  return nullptr;
}

void CDrawI::RectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Each edge is a run from its corner toward the next, that corner excluded.
  auto run = [&](int64_t x, int64_t y, int64_t ddx, int64_t ddy, int64_t n) {
    if ((!ddx && (x < 0 || x >= m_raster.width)) || (!ddy && (y < 0 || y >= m_raster.height))) return;
    int64_t lo = 0, hi = n - 1;
    if (ddx) CutSteps(x, ddx, 0, m_raster.width - 1, &lo, &hi);
    if (ddy) CutSteps(y, ddy, 0, m_raster.height - 1, &lo, &hi);
    for (int64_t i = lo; i <= hi; ++i)
      Plot(static_cast<int32_t>(x + i * ddx), static_cast<int32_t>(y + i * ddy), m_penPx);
  };
  int64_t w = std::llabs(int64_t{x2} - x1), h = std::llabs(int64_t{y2} - y1);
  int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  if (w) {
    run(x1, y1, sx, 0, w);
    run(x2, y2, -sx, 0, w);
  }
  if (h) {
    run(x2, y1, 0, sy, h);
    run(x1, y2, 0, -sy, h);
  }
}

void* CDrawI::OnRect(const RECT* r) {
  if (r) RectOutline(r->left, r->top, r->right, r->bottom);
  return nullptr;
}

void* CDrawI::OnNestedRects(const MSGS_DrawNestedRects* r) {
  if (!r || !r->rect || r->n <= 0) return nullptr;
  const RECT a = *r->rect;
  // Past half the larger side the outlines would only turn inside out.
  int64_t most =
      std::max(std::llabs(int64_t{a.right} - a.left), std::llabs(int64_t{a.bottom} - a.top)) / 2 + 1;
  const int64_t n = std::min<int64_t>(r->n, most);
  // Outline i has its edges at left + i, right - i, top + i and bottom - i; only the
  // steps where an edge crosses the raster can write a pixel.
  const int64_t W = m_raster.width, H = m_raster.height;
  std::pair<int64_t, int64_t> spans[4] = {{-int64_t{a.left}, W - 1 - a.left},
                                          {int64_t{a.right} - (W - 1), a.right},
                                          {-int64_t{a.top}, H - 1 - a.top},
                                          {int64_t{a.bottom} - (H - 1), a.bottom}};
  std::sort(std::begin(spans), std::end(spans));
  int64_t next = 0;
  for (auto [lo, hi] : spans) {
    lo = std::max({lo, next, int64_t{0}});
    hi = std::min(hi, n - 1);
    for (int64_t i = lo; i <= hi; ++i)
      RectOutline(static_cast<int32_t>(a.left + i), static_cast<int32_t>(a.top + i),
                  static_cast<int32_t>(a.right - i), static_cast<int32_t>(a.bottom - i));
    next = std::max(next, hi + 1);
  }
  return nullptr;
}

void CDrawI::VRun(int64_t x, int64_t from, int64_t to, uint32_t c) {
  if (x < 0 || x >= m_raster.width) return;
  int64_t s = to >= from ? 1 : -1, lo = 0, hi = std::llabs(to - from);
  CutSteps(from, s, 0, m_raster.height - 1, &lo, &hi);
  for (int64_t i = lo; i <= hi; ++i) Plot(static_cast<int32_t>(x), static_cast<int32_t>(from + i * s), c);
}

void CDrawI::HRun(int64_t y, int64_t from, int64_t to, uint32_t c) {
  if (y < 0 || y >= m_raster.height) return;
  int64_t s = to >= from ? 1 : -1, lo = 0, hi = std::llabs(to - from);
  CutSteps(from, s, 0, m_raster.width - 1, &lo, &hi);
  for (int64_t i = lo; i <= hi; ++i) Plot(static_cast<int32_t>(from + i * s), static_cast<int32_t>(y), c);
}

void* CDrawI::OnRect4Color(const MSGS_DrawRect4Color* r) {
  if (!r || !r->rect) return nullptr;
  RECT a = *r->rect;
  OrderRect(&a);
  const uint32_t cl = Resolve(r->left), ct = Resolve(r->top), cr = Resolve(r->right), cb = Resolve(r->bottom);
  VRun(a.left, a.bottom, a.top, cl);
  HRun(a.top, a.left, a.right, ct);
  VRun(a.right, a.top, a.bottom, cr);
  HRun(a.bottom, a.right, a.left, cb);
  return nullptr;
}

void* CDrawI::OnFrame3D(const MSGS_DrawFrame3D* r) {
  if (!r || !r->rect) return nullptr;
  RECT a = *r->rect;
  OrderRect(&a);
  // The palette's frame entries, or their usual colours without a palette.
  auto entry = [](uint32_t ref, uint32_t dflt) { return GPObj(hPaletteMgr) ? Resolve(ref) : SwapRB(dflt); };
  const uint32_t K = entry(31, 0xFF000000u), S = entry(30, 0xFF808080u), L = entry(29, 0xFFC0C0C0u),
                 Hc = entry(28, 0xFFFFFFFFu);
  auto single = [&](const RECT& b, uint32_t first, uint32_t second) {
    // Runs in their stated direction only: a frame too small for an edge leaves it out.
    if (int64_t{b.bottom} - 1 >= int64_t{b.top} + 1)
      VRun(b.left, int64_t{b.bottom} - 1, int64_t{b.top} + 1, first);
    if (int64_t{b.right} - 1 >= b.left) HRun(b.top, b.left, int64_t{b.right} - 1, first);
    if (int64_t{b.bottom} - 1 >= b.top) VRun(b.right, b.top, int64_t{b.bottom} - 1, second);
    if (b.right >= b.left) HRun(b.bottom, b.right, b.left, second);
  };
  struct Style {
    bool dbl;
    uint32_t c[4];
  };
  Style s;
  switch (r->style) {
    case 2:
      s = {true, {Hc, K, K, Hc}};
      break;
    case 3:
      s = {true, {S, Hc, Hc, S}};
      break;
    case 4:
      s = {true, {L, K, Hc, S}};
      break;
    case 5:
      s = {true, {S, Hc, K, L}};
      break;
    case 6:
      s = {false, {Hc, K, 0, 0}};
      break;
    case 7:
      s = {false, {K, Hc, 0, 0}};
      break;
    case 8:
      s = {true, {S, S, L, L}};
      break;
    case 9:
      s = {true, {K, K, K, K}};
      break;
    default:
      s = {false, {K, K, 0, 0}};
      break;
  }
  single(a, s.c[0], s.c[1]);
  if (s.dbl) single(RECT{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1}, s.c[2], s.c[3]);
  return nullptr;
}
