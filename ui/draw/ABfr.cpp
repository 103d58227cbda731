#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/ABfrImpl.h"
#include "draw/DrawIImpl.h"

CABfr::~CABfr() {
  if (m_pen) m_pen->Release();
  std::free(m_buf);
}

bool CABfr::Setup(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > IMG_MAX_PIXELS) {
    m_width = m_height = m_pitch = 0;
    return false;
  }
  size_t need = size_t(width) * size_t(height);
  if (need > m_capacity) {
    auto* nb = static_cast<uint8_t*>(std::realloc(m_buf, need));
    if (!nb) {
      m_width = m_height = m_pitch = 0;
      return false;
    }
    m_buf = nb;
    m_capacity = need;
  }
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  m_pitch = width;
  std::memset(m_buf, 0, need);
  return true;
}

bool CABfr::SelectPen(int32_t radius) {
  if (m_pen && m_penRadius == radius) return true;
  CPenAA* pen = CPenAA::Get(radius);
  if (!pen) return false;
  if (m_pen) m_pen->Release();
  m_pen = pen;
  m_penSize = pen->Size();
  m_penRadius = pen->Radius();
  m_penMask = pen->Mask();
  return true;
}

// The one-pixel pen, the outline pen of every anti-aliased shape: one cell, the same rule as Stamp.
inline void CABfr::StampCell(int64_t x, int64_t y, uint32_t w) {
  if (x < m_x || y < m_y || x >= int64_t{m_x} + m_width || y >= int64_t{m_y} + m_height) return;
  const uint32_t m = m_penMask[0];
  if (m == 0) return;
  uint8_t& cell = m_buf[size_t(y - m_y) * size_t(m_pitch) + size_t(x - m_x)];
  const uint32_t t = w == 255 ? m : Div255(w * m), b = cell;
  cell = static_cast<uint8_t>(t == 255 ? 255 : b == 0 ? t : b + Div255(t * (255 - b)));
}

void CABfr::Stamp(int64_t x, int64_t y, uint32_t w) {
  const int64_t r = m_penRadius, s = m_penSize;
  if (s == 1) {
    StampCell(x, y, w);
    return;
  }
  // Only the mask cells that land inside the buffer.
  int64_t i0 = std::max<int64_t>(0, m_y - (y - r)), i1 = std::min<int64_t>(s, m_y + m_height - (y - r));
  int64_t j0 = std::max<int64_t>(0, m_x - (x - r)), j1 = std::min<int64_t>(s, m_x + m_width - (x - r));
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* row = m_buf + size_t(y - r + i - m_y) * size_t(m_pitch) + size_t(x - r - m_x);
    const uint8_t* mrow = m_penMask + size_t(i) * size_t(s);
    // Shortcuts that give the same bytes: an empty cell changes nothing, full coverage saturates, an empty
    // byte takes the cell's weight, and R(255 x m) is m.
    for (int64_t j = j0; j < j1; ++j) {
      const uint32_t m = mrow[j];
      if (m == 0) continue;
      const uint32_t t = w == 255 ? m : Div255(w * m), b = row[j];
      row[j] = static_cast<uint8_t>(t == 255 ? 255 : b == 0 ? t : b + Div255(t * (255 - b)));
    }
  }
}

void CABfr::Segment(IDraw* target, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t r) {
  if (!SelectPen(r)) return;
  const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const int64_t bx = std::min(x1, x2) - r, by = std::min(y1, y2) - r;
  const int64_t bw = dx + 2 * int64_t{r} + 1, bh = dy + 2 * int64_t{r} + 1;
  if (bx < INT32_MIN || by < INT32_MIN || bw > INT32_MAX || bh > INT32_MAX) return;
  // A segment's box is bounded by the target's raster: a caller's far-off points cannot ask for a huge
  // buffer.
  const IMGRASTER* ras = static_cast<IMGRASTER*>(target->Msg(MSG_DrawGetBits, 0));
  if (!ras || !ras->pixels) return;
  int64_t cx1 = std::max<int64_t>(bx, -r), cy1 = std::max<int64_t>(by, -r);
  int64_t cx2 = std::min<int64_t>(bx + bw - 1, int64_t{ras->width} + r),
          cy2 = std::min<int64_t>(by + bh - 1, int64_t{ras->height} + r);
  if (cx1 > cx2 || cy1 > cy2) return;
  if (!Setup(static_cast<int32_t>(cx1), static_cast<int32_t>(cy1), static_cast<int32_t>(cx2 - cx1 + 1),
             static_cast<int32_t>(cy2 - cy1 + 1)))
    return;
  const int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  // Steps whose stamp can reach the buffer: the major coordinate within r of it.
  auto visible = [&](int64_t x, int64_t y) {
    return x + r >= m_x && x - r < m_x + m_width && y + r >= m_y && y - r < m_y + m_height;
  };
  if (dx == 0 && dy == 0) {
    Stamp(x1, y1, 255);
  } else if (dx == 0 || dy == 0 || dx == dy) {
    int64_t n = std::max(dx, dy);
    int64_t ddx = dx ? sx : 0, ddy = dy ? sy : 0;
    for (int64_t i = 0; i < n; ++i) {
      int64_t x = x1 + i * ddx, y = y1 + i * ddy;
      if (visible(x, y))
        Stamp(x, y, 255);
      else if ((ddx > 0 && x - r >= m_x + m_width) || (ddx < 0 && x + r < m_x) ||
               (ddy > 0 && y - r >= m_y + m_height) || (ddy < 0 && y + r < m_y))
        break;
    }
  } else {
    const bool xMajor = dx > dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t slope = (minor << 16) / major, u0 = xMajor ? 0 : 0x7FFF;
    const int64_t sMa = xMajor ? sx : sy, sMi = xMajor ? sy : sx;
    const int64_t ma0 = xMajor ? x1 : y1, mi0 = xMajor ? y1 : x1;
    const int64_t lo0 = xMajor ? m_x : m_y, hi0 = lo0 + (xMajor ? m_width : m_height) - 1;
    // The range of k whose major coordinate lies within r of the buffer.
    int64_t klo = 1, khi = major - 1;
    if (sMa > 0) {
      klo = std::max(klo, lo0 - r - ma0);
      khi = std::min(khi, hi0 + r - ma0);
    } else {
      klo = std::max(klo, ma0 - hi0 - r);
      khi = std::min(khi, ma0 - lo0 + r);
    }
    Stamp(x1, y1, 255);
    if (m_penSize == 1) {
      for (int64_t k = klo; k <= khi; ++k) {
        const int64_t U = u0 + k * slope, u = U & 0xFFFF;
        const int64_t ma = ma0 + k * sMa, mi = mi0 + (U >> 16) * sMi;
        const uint32_t w1 = static_cast<uint32_t>(255 - (u >> 8)), w2 = static_cast<uint32_t>(u >> 8);
        if (xMajor) {
          StampCell(ma, mi, w1);
          StampCell(ma, mi + sMi, w2);
        } else {
          StampCell(mi, ma, w1);
          StampCell(mi + sMi, ma, w2);
        }
      }
      klo = khi + 1;
    }
    for (int64_t k = klo; k <= khi; ++k) {
      int64_t U = u0 + k * slope, u = U & 0xFFFF;
      int64_t ma = ma0 + k * sMa, mi = mi0 + (U >> 16) * sMi;
      uint32_t w1 = static_cast<uint32_t>(255 - (u >> 8)), w2 = static_cast<uint32_t>(u >> 8);
      if (xMajor) {
        Stamp(ma, mi, w1);
        Stamp(ma, mi + sMi, w2);
      } else {
        Stamp(mi, ma, w1);
        Stamp(mi + sMi, ma, w2);
      }
    }
  }
  Stamp(x2, y2, 255);
  Flush(target);
}

void CABfr::Polyline(IDraw* target, const POINT* p, int32_t n, int32_t radius) {
  if (!target || !p || n < 2) return;
  for (int32_t i = 0; i + 1 < n; ++i) Segment(target, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, radius);
}

void CABfr::Flush(IDraw* target) {
  if (!target || !m_buf || m_width <= 0) return;
  uint32_t saved = AsU32(target->Msg(MSG_DrawGetTextColor, 0));
  target->Msg(MSG_DrawSetTextColor, AsU32(target->Msg(MSG_DrawGetPenColor, 0)));
  MSGS_DrawAlphaMask m{m_x, m_y, m_height, m_width, m_pitch, m_buf};
  target->Msg(MSG_DrawAlphaMask, MpPtr(&m));
  target->Msg(MSG_DrawSetTextColor, saved);
}

void* CABfr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ABfrSetup:
      if (auto* r = MPARMPTR(const MSGS_ABfrSetup*)) Setup(r->x, r->y, r->width, r->height);
      return nullptr;
    case MSG_ABfrSelectPen:
      SelectPen(MPARMINT);
      return nullptr;
    case MSG_ABfrPolyline:
      if (auto* r = MPARMPTR(const MSGS_ABfrPolyline*)) Polyline(r->target, r->points, r->n, r->radius);
      return nullptr;
    case MSG_ABfrFlush:
      Flush(MPARMPTR(IDraw*));
      return nullptr;
  }
  return IM_RTN_IGNORED;
}
