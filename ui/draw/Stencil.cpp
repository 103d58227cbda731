/*
 * Keeps a mask of one bit per pixel over a rectangle and changes it on request by messages.
 * Rectangles and scanned polygons both end in Span, which sets or clears bits depending on m_add,
 * so a caller of Span has to set that field first. Filling and combining work on whole bytes
 * instead. The two Make functions build a stencil and add their polygons to the still empty mask.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw/ClipRgnImpl.h"

CStencil::~CStencil() { std::free(m_mask); }

CStencil* CStencil::Create(const RECT& bounds) {
  // The bounds include their right and bottom edges, hence the + 1: left 0 and right 9 make 10
  // columns. The 64-bit sums keep extreme coordinates from overflowing.
  int64_t w = int64_t{bounds.right} - bounds.left + 1, h = int64_t{bounds.bottom} - bounds.top + 1;
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > IMG_MAX_PIXELS) return nullptr;
  // Rows follow one another without padding, and the bit count is rounded up to bytes: 10 by 3
  // pixels are 30 bits in 4 bytes.
  size_t bytes = (size_t(w) * size_t(h) + 7) / 8;
  auto* mask = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!mask) return nullptr;
  auto* st = new (std::nothrow) CStencil;
  if (!st) {
    std::free(mask);
    return nullptr;
  }
  st->m_bounds = bounds;
  st->m_width = static_cast<int32_t>(w);
  st->m_height = static_cast<int32_t>(h);
  st->m_bytes = bytes;
  st->m_mask = mask;
  return st;
}

// Both ends are included. Bits count from the low end of a byte: with a width of 10, row 1 and
// column 3 give i = 13, which is bit 5 of byte 1.
void CStencil::Span(int32_t row, int32_t x1, int32_t x2) {
  // row and columns are mask coordinates, already cut to the mask.
  size_t i = size_t(row) * size_t(m_width) + size_t(x1), end = size_t(row) * size_t(m_width) + size_t(x2);
  for (; i <= end; ++i) {
    auto bit = static_cast<uint8_t>(1u << (i & 7));
    if (m_add)
      m_mask[i >> 3] |= bit;
    else
      m_mask[i >> 3] &= static_cast<uint8_t>(~bit);
  }
}

void CStencil::Polygons(const POINT* points, const uint32_t* counts, uint32_t n, bool add) {
  m_add = add;
  // The mask's own coordinates: shift by the bounds' corner (0 for the clip stack's stencils).
  if (m_bounds.left == 0 && m_bounds.top == 0) {
    ScanPolygons(m_cross, m_edges, m_active, points, counts, n, m_width, m_height, ScanRule::Stencil,
                 [this](int32_t row, int32_t x1, int32_t x2) { Span(row, x1, x2); });
    return;
  }
  // Without counts, n is the number of points in a single polygon; with counts it is the number of
  // polygons.
  uint32_t polys = counts ? n : 1;
  uint64_t total = 0;
  for (uint32_t k = 0; k < polys; ++k) total += counts ? counts[k] : n;
  if (!points || total == 0 || total > (uint64_t{1} << 31)) return;
  POINT* shifted = static_cast<POINT*>(std::malloc(size_t(total) * sizeof(POINT)));
  if (!shifted) return;
  // The difference is taken in 64 bits and clamped, since a far point less a negative corner may
  // not fit in 32 bits.
  for (uint64_t i = 0; i < total; ++i)
    shifted[i] = {
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{points[i].x} - m_bounds.left, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{points[i].y} - m_bounds.top, INT32_MIN, INT32_MAX))};
  ScanPolygons(m_cross, m_edges, m_active, shifted, counts, n, m_width, m_height, ScanRule::Stencil,
               [this](int32_t row, int32_t x1, int32_t x2) { Span(row, x1, x2); });
  std::free(shifted);
}

void CStencil::SetRect(const RECT& r, bool add) {
  m_add = add;
  int32_t x1 = std::max(r.left, m_bounds.left), x2 = std::min(r.right, m_bounds.right);
  int32_t y1 = std::max(r.top, m_bounds.top), y2 = std::min(r.bottom, m_bounds.bottom);
  for (int32_t y = y1; y <= y2 && x1 <= x2; ++y)
    Span(y - m_bounds.top, x1 - m_bounds.left, x2 - m_bounds.left);
}

void CStencil::FillAll(bool on) { std::memset(m_mask, on ? 0xFF : 0, m_bytes); }

// Sizes must match so that equal byte positions mean equal pixels; the positions of the bounds are
// not compared.
void CStencil::Combine(const CStencil* other, bool andNot) {
  if (!other || other->m_width != m_width || other->m_height != m_height) return;
  for (size_t i = 0; i < m_bytes; ++i)
    m_mask[i] = static_cast<uint8_t>(andNot ? m_mask[i] & ~other->m_mask[i] : m_mask[i] & other->m_mask[i]);
}

void* CStencil::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DrawClipTest: {
      auto* r = MPARMPTR(const MSGS_DrawXY*);
      return RtnBool(r && Test(r->x, r->y));
    }
    case MSG_DrawClipRect:
    case MSG_DrawClipExcludeRect:
      if (auto* r = MPARMPTR(const RECT*)) SetRect(*r, idMsg == MSG_DrawClipRect);
      return nullptr;
    case MSG_DrawClipPolygon:
    case MSG_DrawClipPolygon2:
      if (auto* r = MPARMPTR(const MSGS_DrawPoints*); r && r->n > 0) {
        auto n = static_cast<uint32_t>(r->n);
        Polygons(r->points, &n, 1, idMsg == MSG_DrawClipPolygon);
      }
      return nullptr;
    case MSG_DrawClipPolyPolygon:
    case MSG_DrawClipExcludePolyPolygon:
      if (auto* r = MPARMPTR(const MSGS_DrawClipPolyPoly*); r && r->n > 0 && r->counts)
        Polygons(r->points, r->counts, static_cast<uint32_t>(r->n), idMsg == MSG_DrawClipPolyPolygon);
      return nullptr;
    case MSG_DrawClipBounds:
      return &m_bounds;
    case MSG_StencilFillAll:
      FillAll(MPARMBOOL);
      return nullptr;
    case MSG_StencilAnd:
    case MSG_StencilAndNot:
      // An object that is not a stencil casts to null, and Combine then leaves the mask as it is.
      Combine(dynamic_cast<CStencil*>(MPARMPTR(IMObject*)), idMsg == MSG_StencilAndNot);
      return nullptr;
  }
  return IM_RTN_IGNORED;
}

IMObject* MakeStencilPoly(const RECT* bounds, const POINT* points, uint32_t n) {
  if (!bounds) return nullptr;
  CStencil* st = CStencil::Create(*bounds);
  if (st) st->Polygons(points, &n, 1, true);
  return st;
}

IMObject* MakeStencilPolyPoly(const RECT* bounds, const POINT* points, const uint32_t* counts, uint32_t n) {
  // Null counts would make Polygons read n as a number of points.
  if (!bounds || !counts) return nullptr;
  CStencil* st = CStencil::Create(*bounds);
  if (st) st->Polygons(points, counts, n, true);
  return st;
}
