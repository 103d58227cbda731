// The anti-aliasing buffer and its round pens. Invariants: the buffer holds
// at least width x height bytes once set up and only grows; the selected
// pen's size, radius and mask are copies of the pen object's, which the
// buffer holds a reference to. Pens of radius 1 to 11 are made once and
// shared for the rest of the run.
#pragma once

#include <cstdint>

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
  void Segment(IDraw* target, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t radius);

  int32_t m_penSize = 0;
  int32_t m_penRadius = -1;
  const uint8_t* m_penMask = nullptr;
  CPenAA* m_pen = nullptr;
  int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0, m_pitch = 0;
  size_t m_capacity = 0;
  uint8_t* m_buf = nullptr;
};
