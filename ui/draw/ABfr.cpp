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
  m_runs.clear();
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
  if (s >= kRunPen) {
    StampRuns(x, y, w);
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

// A full cell stays full whatever is stamped on it: each buffer row keeps a
// run of full cells that later stamps pass over, so a wide pen costs the
// cells it changes rather than its whole mask at every step.
void CABfr::StampRuns(int64_t x, int64_t y, uint32_t w) {
  const int64_t r = m_penRadius, s = m_penSize;
  if (m_runs.size() != size_t(m_height)) m_runs.assign(size_t(m_height), Run{});
  const int64_t i0 = std::max<int64_t>(0, m_y - (y - r)), i1 = std::min<int64_t>(s, m_y + m_height - (y - r));
  const int64_t left = x - r - m_x, centre = x - m_x;  // buffer columns of mask column 0 and of the centre
  const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(m_width, left + s);
  if (x0 >= x1) return;
  for (int64_t i = i0; i < i1; ++i) {
    const size_t by = size_t(y - r + i - m_y);
    uint8_t* row = m_buf + by * size_t(m_pitch);
    const uint8_t* mrow = m_penMask + size_t(i) * size_t(s);
    Run& run = m_runs[by];
    auto blend = [&](int64_t a, int64_t b) {
      for (int64_t j = a; j < b; ++j) {
        const uint32_t m = mrow[j - left];
        if (m == 0) continue;
        const uint32_t t = w == 255 ? m : Div255(w * m), c = row[j];
        row[j] = static_cast<uint8_t>(t == 255 ? 255 : c == 0 ? t : c + Div255(t * (255 - c)));
      }
    };
    if (run.l < run.r) {
      blend(x0, std::min<int64_t>(x1, run.l));
      blend(std::max<int64_t>(x0, run.r), x1);
    } else {
      blend(x0, x1);
    }
    if (run.l < run.r && x0 <= run.r && x1 >= run.l) {
      while (run.l > x0 && row[run.l - 1] == 255) --run.l;
      while (run.r < x1 && row[run.r] == 255) ++run.r;
    } else if (centre >= x0 && centre < x1 && row[centre] == 255) {
      int64_t a = centre, b = centre + 1;
      while (a > x0 && row[a - 1] == 255) --a;
      while (b < x1 && row[b] == 255) ++b;
      if (b - a > run.r - run.l) run = {static_cast<int32_t>(a), static_cast<int32_t>(b)};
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
  // Cells off the raster are never shown: the buffer covers the raster's
  // part of the box only, whatever the pen's size.
  int64_t cx1 = std::max<int64_t>(bx, 0), cy1 = std::max<int64_t>(by, 0);
  int64_t cx2 = std::min<int64_t>(bx + bw - 1, int64_t{ras->width} - 1),
          cy2 = std::min<int64_t>(by + bh - 1, int64_t{ras->height} - 1);
  if (cx1 > cx2 || cy1 > cy2) return;
  if (!Setup(static_cast<int32_t>(cx1), static_cast<int32_t>(cy1), static_cast<int32_t>(cx2 - cx1 + 1),
             static_cast<int32_t>(cy2 - cy1 + 1)))
    return;
  if (m_penSize == 1)
    SegmentSteps(x1, y1, x2, y2, r, m_x, m_y, m_width, m_height,
                 [this](int64_t x, int64_t y, uint32_t w) { StampCell(x, y, w); });
  else
    SegmentSteps(x1, y1, x2, y2, r, m_x, m_y, m_width, m_height,
                 [this](int64_t x, int64_t y, uint32_t w) { Stamp(x, y, w); });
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
