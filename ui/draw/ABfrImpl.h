// The anti-aliasing buffer and its round pens. Invariants: the buffer holds
// at least width x height bytes once set up and only grows; the selected
// pen's size, radius and mask are copies of the pen object's, which the
// buffer holds a reference to. Pens of radius 1 to 11 are made once and
// shared for the rest of the run.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnw/Draw.h"

class CPenAA final : public IMObject {
 public:
  ~CPenAA() override;
  void* Msg(MSGDISPATCH) override;

  // A pen with a reference for the caller: the shared one for radius 1 to 11,
  // a new one otherwise; null for a negative or too large radius.
  static CPenAA* Get(int32_t radius);

  int32_t Size() const { return m_size; }
  int32_t Radius() const { return m_radius; }
  const uint8_t* Mask() const { return m_mask; }

  static constexpr int32_t kMaxRadius = 4096;

 private:
  CPenAA() = default;
  static CPenAA* Make(int32_t radius);

  int32_t m_size = 0;
  int32_t m_radius = 0;
  uint8_t* m_mask = nullptr;
};

// The stamps of one segment, in order: fn(x, y, weight) for each step whose
// stamp of radius r can reach the box [bx, bx + bw) x [by, by + bh). With
// the one-pixel pen no two stamps of a segment fall on one cell, except the
// two ends of a segment of length 0.
template <class Fn>
void SegmentSteps(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t r, int64_t bx, int64_t by,
                  int64_t bw, int64_t bh, Fn&& stamp) {
  const int64_t dx = x2 >= x1 ? x2 - x1 : x1 - x2, dy = y2 >= y1 ? y2 - y1 : y1 - y2;
  const int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  // Steps whose stamp can reach the box: the major coordinate within r of it.
  auto visible = [&](int64_t x, int64_t y) {
    return x + r >= bx && x - r < bx + bw && y + r >= by && y - r < by + bh;
  };
  if (dx == 0 && dy == 0) {
    stamp(x1, y1, 255u);
  } else if (dx == 0 || dy == 0 || dx == dy) {
    const int64_t n = dx > dy ? dx : dy;
    const int64_t ddx = dx ? sx : 0, ddy = dy ? sy : 0;
    for (int64_t i = 0; i < n; ++i) {
      const int64_t x = x1 + i * ddx, y = y1 + i * ddy;
      if (visible(x, y))
        stamp(x, y, 255u);
      else if ((ddx > 0 && x - r >= bx + bw) || (ddx < 0 && x + r < bx) || (ddy > 0 && y - r >= by + bh) ||
               (ddy < 0 && y + r < by))
        break;
    }
  } else {
    const bool xMajor = dx > dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t slope = (minor << 16) / major, u0 = xMajor ? 0 : 0x7FFF;
    const int64_t sMa = xMajor ? sx : sy, sMi = xMajor ? sy : sx;
    const int64_t ma0 = xMajor ? x1 : y1, mi0 = xMajor ? y1 : x1;
    const int64_t lo0 = xMajor ? bx : by, hi0 = lo0 + (xMajor ? bw : bh) - 1;
    // The range of k whose major coordinate lies within r of the box.
    int64_t klo = 1, khi = major - 1;
    if (sMa > 0) {
      klo = klo > lo0 - r - ma0 ? klo : lo0 - r - ma0;
      khi = khi < hi0 + r - ma0 ? khi : hi0 + r - ma0;
    } else {
      klo = klo > ma0 - hi0 - r ? klo : ma0 - hi0 - r;
      khi = khi < ma0 - lo0 + r ? khi : ma0 - lo0 + r;
    }
    stamp(x1, y1, 255u);
    for (int64_t k = klo; k <= khi; ++k) {
      const int64_t U = u0 + k * slope, u = U & 0xFFFF;
      const int64_t ma = ma0 + k * sMa, mi = mi0 + (U >> 16) * sMi;
      const auto w1 = static_cast<uint32_t>(255 - (u >> 8)), w2 = static_cast<uint32_t>(u >> 8);
      if (xMajor) {
        stamp(ma, mi, w1);
        stamp(ma, mi + sMi, w2);
      } else {
        stamp(mi, ma, w1);
        stamp(mi + sMi, ma, w2);
      }
    }
  }
  stamp(x2, y2, 255u);
}

class CABfr final : public IMObject {
 public:
  ~CABfr() override;
  void* Msg(MSGDISPATCH) override;

  bool Setup(int32_t x, int32_t y, int32_t width, int32_t height);
  bool SelectPen(int32_t radius);
  void Polyline(IDraw* target, const POINT* points, int32_t n, int32_t radius);
  void Flush(IDraw* target);

 private:
  void Stamp(int64_t x, int64_t y, uint32_t w);
  void StampCell(int64_t x, int64_t y, uint32_t w);
  void StampRuns(int64_t x, int64_t y, uint32_t w);
  void Segment(IDraw* target, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t radius);

  int32_t m_penSize = 0;
  int32_t m_penRadius = -1;
  const uint8_t* m_penMask = nullptr;
  CPenAA* m_pen = nullptr;
  int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0, m_pitch = 0;
  size_t m_capacity = 0;
  uint8_t* m_buf = nullptr;
  // Pens at least this wide stamp through the rows' runs of full cells.
  static constexpr int32_t kRunPen = 48;
  struct Run {
    int32_t l = 0, r = 0;  // buffer columns [l, r) hold 255
  };
  std::vector<Run> m_runs;  // one a buffer row while a wide pen stamps
};
