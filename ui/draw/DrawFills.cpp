// Filled rectangles, patterns, gradients, polygons and triangles, and the
// cleaning of point arrays.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/BlendSpanImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GDevice.h"
#include "tarnc/GPoint.h"

// Both corners are inclusive and must come ordered: with x1 > x2 or y1 > y2 nothing is drawn. Only
// the rows are cut here; the columns go to Span as given.
void CDrawI::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t px) {
  int64_t r1 = std::max<int64_t>(y1, 0), r2 = std::min<int64_t>(y2, int64_t{m_raster.height} - 1);
  for (int64_t y = r1; y <= r2 && x1 <= x2; ++y) Span(static_cast<int32_t>(y), x1, x2, px);
}

void* CDrawI::OnFillRect(const RECT* r) {
  if (r) FillRect(r->left, r->top, r->right, r->bottom, m_fillPx);
  return nullptr;
}

void* CDrawI::OnPatternRect(const MSGS_DrawPatternRect* a) {
  if (!a || !a->rect || !a->pattern) return nullptr;
  const RECT& r = *a->rect;
  int64_t y1 = std::max<int64_t>(r.top, 0), y2 = std::min<int64_t>(r.bottom, int64_t{m_raster.height} - 1);
  int64_t x1 = std::max<int64_t>(r.left, 0), x2 = std::min<int64_t>(r.right, int64_t{m_raster.width} - 1);
  // The pattern is anchored to the raster's origin, not to the rectangle, so adjoining rectangles
  // continue it without a seam. The high bit is the leftmost column: x = 10 gives 10 & 7 = 2 and
  // tests 0x20.
  for (int64_t y = y1; y <= y2; ++y)
    for (int64_t x = x1; x <= x2; ++x)
      if (a->pattern[y & 7] & (0x80 >> (x & 7)))
        Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), m_fillPx);
  return nullptr;
}

namespace {

// The distance between two points rounded to the nearest whole pixel, as
// the gradients measure it (the integer root floors).
int32_t RoundDist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // In doubles: the squares of far-apart coordinates overflow any integer.
  const double d = std::hypot(static_cast<double>(int64_t{x2} - x1), static_cast<double>(int64_t{y2} - y1));
  // Opposite corners of the int32_t range lie about 6.07e9 apart, more than the result can hold,
  // so the distance saturates.
  return d >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(std::lround(d));
}

}  // namespace

void* CDrawI::OnGradientRect(const MSGS_DrawGradientRect* a) {
  if (!a || !a->rect || a->kind < 0 || a->kind > 6) return nullptr;
  RECT r = *a->rect;
  OrderRect(&r);
  const uint32_t c1 = Resolve(a->c1), c2 = Resolve(a->c2);
  // Both edges count, hence the + 1. W, H and D come from the whole rectangle, before the cut to
  // the raster, so a partly visible gradient keeps its colours in place.
  const double W = double(r.right) - r.left + 1, H = double(r.bottom) - r.top + 1;
  const double D = RoundDist(r.left, r.top, r.right, r.bottom);
  const int32_t mx = static_cast<int32_t>((int64_t{r.left} + r.right) / 2);
  const int32_t my = static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2);
  const int64_t y1 = std::max<int64_t>(r.top, 0),
                y2 = std::min<int64_t>(r.bottom, int64_t{m_raster.height} - 1);
  const int64_t x1 = std::max<int64_t>(r.left, 0),
                x2 = std::min<int64_t>(r.right, int64_t{m_raster.width} - 1);
  if (x1 > x2 || y1 > y2) return nullptr;
  // Mixes all four bytes, alpha included, from c1 at t = 0 to c2 at t = 1, and drops the fraction:
  // 10 to 20 at t = 0.25 is 12.5, stored as 12.
  auto colour = [c1, c2](double t) {
    uint32_t px = 0;
    for (int k = 0; k < 4; ++k) {
      double b1 = (c1 >> (8 * k)) & 0xFF, b2 = (c2 >> (8 * k)) & 0xFF;
      auto v = static_cast<int32_t>(b1 + (b2 - b1) * t);
      px |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * k);
    }
    return px;
  };
  const auto left = static_cast<int32_t>(x1), right = static_cast<int32_t>(x2);
  switch (a->kind) {
    case 0:
    case 5:
      // One colour a row.
      for (int64_t y = y1; y <= y2; ++y) {
        // Kind 0 stops short of c2: four rows get t = 0, 0.25, 0.5 and 0.75. Kind 5 has c1 at the
        // middle row and nears c2 at both edges: for rows 0 to 9, my is 4, so row 0 gets 4 / 5 and
        // row 9 gets 5 / 5.
        const double t = a->kind == 0 ? double(y - r.top) / H
                         : H >= 2     ? std::min(H / 2, std::fabs(double(y - my))) / (H / 2)
                                      : 0;
        Span(static_cast<int32_t>(y), left, right, colour(t));
      }
      return nullptr;
    case 1:
    case 6: {
      // One colour a column: the row of colours is worked out once.
      m_gradRow.resize(size_t(x2 - x1 + 1));
      for (int64_t x = x1; x <= x2; ++x)
        m_gradRow[size_t(x - x1)] = colour(a->kind == 1 ? double(x - r.left) / W
                                           : W >= 2     ? std::min(W / 2, std::fabs(double(x - mx))) / (W / 2)
                                                        : 0);
      for (int64_t y = y1; y <= y2; ++y)
        SpanColours(static_cast<int32_t>(y), left, m_gradRow.data(), m_gradRow.size());
      return nullptr;
    }
    default:
      break;
  }
  for (int64_t y64 = y1; y64 <= y2; ++y64)
    for (int64_t x64 = x1; x64 <= x2; ++x64) {
      const auto x = static_cast<int32_t>(x64), y = static_cast<int32_t>(y64);
      double t = 0;
      // Kinds 2 and 3 run from a top corner to the one diagonally opposite, where the distance
      // equals D and t is 1. Kind 4 runs outwards from the centre and needs the cap, as rounding
      // can overshoot: for corners (0,0) and (3,3), D is 4 and the centre (1,1), so pixel (3,3)
      // lies 3 away and would get t = 1.5.
      if (a->kind == 2)
        t = D > 0 ? RoundDist(r.left, r.top, x, y) / D : 0;
      else if (a->kind == 3)
        t = D > 0 ? RoundDist(r.right, r.top, x, y) / D : 0;
      else
        t = D >= 2 ? std::min(D / 2, double(RoundDist(mx, my, x, y))) / (D / 2) : 0;
      Plot(x, y, colour(t));
    }
  return nullptr;
}

void* CDrawI::OnFillPolyPolygon(const POINT* p, const int32_t* counts, int32_t n) {
  if (!p || !counts || n <= 0 || !m_raster.pixels) return nullptr;
  // The counts are read as unsigned below, where -1 would become 4294967295 points.
  for (int32_t i = 0; i < n; ++i)
    if (counts[i] < 0) return nullptr;
  const uint32_t px = m_fillPx;
  const auto* ucounts = reinterpret_cast<const uint32_t*>(counts);
  // Stored in place only where Span would store: a clip of rectangles, which
  // cuts each span to one window, no dots and the plain store rule.
  RECT box;
  // With alpha 255 the old pixel's share of a colour byte is 255 - 255 = 0, so a plain store gives
  // the blended colour.
  const bool store = LineWindow(&box) && !m_dotPeriod && m_mode != DRAW_MODE_REVEAL && !m_useMask &&
                     !m_saveXchg && ((px >> 24) == 255 || m_noBlend);
  if (store)
    ScanPolygons(m_cross, m_edges, m_active, p, ucounts, static_cast<uint32_t>(n), m_raster.width,
                 m_raster.height, ScanRule::Fill, [&](int32_t row, int32_t x1, int32_t x2) {
                   // Spans come cut to the raster, and are cut here to the clip's
                   // window; the rim of a spiky outline is mostly spans of a few
                   // pixels, written here without a call.
                   if (row < box.top || row > box.bottom) return;
                   x1 = std::max(x1, box.left);
                   x2 = std::min(x2, box.right);
                   // Must precede the length: x1 = 10 and x2 = 7 would give -2, a huge value as
                   // size_t.
                   if (x1 > x2) return;
                   uint32_t* d = PixelAt(x1, row);
                   const auto len = static_cast<size_t>(x2 - x1 + 1);
                   if (len < 8)
                     for (size_t i = 0; i < len; ++i) d[i] = px;
                   else
                     FillWords(d, len, px);
                 });
  else
    ScanPolygons(m_cross, m_edges, m_active, p, ucounts, static_cast<uint32_t>(n), m_raster.width,
                 m_raster.height, ScanRule::Fill,
                 [&](int32_t row, int32_t x1, int32_t x2) { Span(row, x1, x2, px); });
  return nullptr;
}

void* CDrawI::OnFillTriangles(const MSGS_DrawTriangles* a) {
  if (!a || !a->corners || a->n <= 0 || !m_raster.pixels) return nullptr;
  const uint32_t c = m_fillPx;
  const double W = m_raster.width;
  for (int32_t i = 0; i < a->n; ++i) {
    POINT v[3] = {a->corners[3 * size_t(i)], a->corners[3 * size_t(i) + 1], a->corners[3 * size_t(i) + 2]};
    // Sorts the local copy, so the caller's corners keep their order. The long edge then runs from
    // top to bot, and mid splits the triangle into an upper and a lower part.
    std::sort(v, v + 3, [](const POINT& p, const POINT& q) { return p.y < q.y; });
    const POINT &top = v[0], &mid = v[1], &bot = v[2];
    auto slope = [](const POINT& p, const POINT& q) {
      // Columns gained per row. A flat edge returns 0 to avoid dividing by zero; its part of the
      // triangle has no rows.
      return q.y == p.y ? 0.0 : (double(q.x) - p.x) / (double(q.y) - p.y);
    };
    // Cross product of bottom->middle and bottom->top: its sign puts the long edge left or right.
    double cross =
        (double(mid.x) - bot.x) * (double(top.y) - bot.y) - (double(mid.y) - bot.y) * (double(top.x) - bot.x);
    // For top (0,0), mid (5,5), bot (0,10) the product is 5 x -10 - (-5 x 0) = -50: mid lies to
    // the right, so the long edge is on the left.
    const bool longLeft = cross < 0;
    const double sLong = slope(top, bot);
    auto row = [&](int64_t y, const POINT& s0, double sShort) {
      // Edges are taken at y + 1, the lower side of the row: with top at (0,0) and a slope of 0.5,
      // row 0 has its edge at 0.5.
      double xl = top.x + (double(y) + 1 - top.y) * sLong;
      double xs = s0.x + (double(y) + 1 - s0.y) * sShort;
      double left = longLeft ? xl : xs, right = longLeft ? xs : xl;
      // Start at the first step whose column can reach the raster.
      double k0 = left < -1 ? std::floor(-1 - left) : 0;
      // Skipping whole steps keeps the fraction of left, and with it the columns hit: left = -5.5
      // skips 4 steps to -1.5, and the next x, -0.5, truncates to column 0.
      for (double x = left + k0; x < right && x < W; x += 1)
        Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), c);
    };
    const int64_t H = m_raster.height;
    // Each part leaves out its last row, so mid's row is drawn once and bot's not at all: y values
    // 0, 4 and 10 give rows 0 to 3, then 4 to 9.
    for (int64_t y = std::max<int64_t>(top.y, 0); y < std::min<int64_t>(mid.y, H); ++y)
      row(y, top, slope(top, mid));
    for (int64_t y = std::max<int64_t>(mid.y, 0); y < std::min<int64_t>(bot.y, H); ++y)
      row(y, mid, slope(mid, bot));
  }
  return nullptr;
}

// Edits the array and the counts in place: repeated neighbouring points go, and each polygon that
// does not end on its first point gets that point appended.
void* CDrawI::OnCleanPolygons(const MSGS_DrawCleanPolygons* a) {
  if (!a || !a->points || !a->counts || a->n <= 0) return nullptr;
  IArray* ar = a->points;
  if (ar->ArElemSize() != sizeof(POINT)) return nullptr;
  // All counts are checked before the first edit, so rejected input stays unchanged. The sum is
  // 64-bit because a few large counts would wrap 32 bits.
  uint64_t total = 0;
  for (int32_t i = 0; i < a->n; ++i) {
    if (a->counts[i] < 0) return nullptr;
    total += uint64_t(a->counts[i]);
  }
  if (total > ar->ArCount()) return nullptr;  // counts that claim more points than the array holds
  uint32_t base = 0;
  for (int32_t i = 0; i < a->n; ++i) {
    // After a delete the next point has moved into slot k, so k stays: A A A B loses two points at
    // k = 1 and ends as A B. Counts of 0 and 1 skip the loop.
    uint32_t k = 1;
    while (k < uint32_t(a->counts[i])) {
      auto* p = static_cast<POINT*>(ar->ArAt(base + k));
      auto* q = static_cast<POINT*>(ar->ArAt(base + k - 1));
      if (p->x == q->x && p->y == q->y) {
        ar->ArDelete(1, base + k);
        --a->counts[i];
      } else {
        ++k;
      }
    }
    if (a->counts[i] > 0) {
      // Copied out, so the insert is not handed a pointer into the array it changes. A B becomes A
      // B A, while a lone point already equals its own end and stays single.
      POINT first = *static_cast<POINT*>(ar->ArAt(base));
      POINT last = *static_cast<POINT*>(ar->ArAt(base + uint32_t(a->counts[i]) - 1));
      if (first.x != last.x || first.y != last.y) {
        ar->ArInsert(&first, 1, base + uint32_t(a->counts[i]));
        ++a->counts[i];
      }
    }
    // Uses the corrected count, since the deletes and inserts have shifted the next polygon's
    // start by the same amount.
    base += uint32_t(a->counts[i]);
  }
  return nullptr;
}
