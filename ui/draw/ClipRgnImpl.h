// The clip stack and stencils. Invariants: entry 0 is the surface bounds and
// is never removed; entries are stored in the order of their levels, so a pop
// removes a tail; entries past the fixed capacity are not stored but counted
// by level, so that pushes and pops stay balanced; the level never goes below
// 0. A stencil's mask holds exactly (width x height + 7) / 8 bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/ScanFillImpl.h"
#include "tarnw/Draw.h"

class CStencil final : public IMObject {
 public:
  ~CStencil() override;
  void* Msg(MSGDISPATCH) override;

  // A stencil over the bounds, every bit 0; null for empty or too large bounds.
  static CStencil* Create(const RECT& bounds);

  bool Test(int32_t x, int32_t y) const {
    if (x < m_bounds.left || y < m_bounds.top || x > m_bounds.right || y > m_bounds.bottom) return false;
    size_t i = size_t(x - m_bounds.left) + size_t(y - m_bounds.top) * size_t(m_width);
    return (m_mask[i >> 3] >> (i & 7)) & 1;
  }
  const RECT& Bounds() const { return m_bounds; }
  void Polygons(const POINT* points, const uint32_t* counts, uint32_t n, bool add);
  void SetRect(const RECT& r, bool add);

 private:
  CStencil() = default;
  void Span(int32_t row, int32_t x1, int32_t x2);
  void FillAll(bool on);
  void Combine(const CStencil* other, bool andNot);

  RECT m_bounds{};
  int32_t m_width = 0;
  int32_t m_height = 0;
  size_t m_bytes = 0;
  uint8_t* m_mask = nullptr;
  bool m_add = true;
  ScanCrossings m_cross;
  std::vector<ScanEdge> m_edges;
  std::vector<uint32_t> m_active;
};

class CClipRgn final : public IMObject {
 public:
  static constexpr uint32_t kCapacity = 1024;

  CClipRgn();
  ~CClipRgn() override;
  void* Msg(MSGDISPATCH) override;

  bool Test(int32_t x, int32_t y) const {
    for (uint32_t i = 0; i < m_count; ++i) {
      const Entry& e = m_entries[i];
      const bool inside = x >= e.rect.left && x <= e.rect.right && y >= e.rect.top && y <= e.rect.bottom;
      if (!e.exclude) {
        if (!inside || (e.stencil && !e.stencil->Test(x, y))) return false;
      } else if (inside && (!e.stencil || e.stencil->Test(x, y))) {
        return false;
      }
    }
    return true;
  }
  // Cuts the run x1..x2 of the row to the columns the including entries
  // (and their stencils' bounds) can pass: no pixel cut off passes Test.
  // False when nothing of the run is left.
  bool CutRun(int32_t row, int64_t* x1, int64_t* x2) const {
    for (uint32_t i = 0; i < m_count; ++i) {
      const Entry& e = m_entries[i];
      if (e.exclude) continue;
      RECT r = e.rect;
      if (e.stencil) {
        const RECT& s = e.stencil->Bounds();
        r = {std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
             std::min(r.bottom, s.bottom)};
      }
      if (row < r.top || row > r.bottom) return false;
      *x1 = std::max<int64_t>(*x1, r.left);
      *x2 = std::min<int64_t>(*x2, r.right);
    }
    return *x1 <= *x2;
  }
  // True when every entry is a plain including rectangle: CutRun's run then
  // passes Test in every pixel.
  bool RectsOnly() const {
    for (uint32_t i = 0; i < m_count; ++i)
      if (m_entries[i].exclude || m_entries[i].stencil) return false;
    return true;
  }
  // The part all entries share, for a clip of rectangles only (RectsOnly):
  // exactly the pixels that pass Test. Empty when right < left or bottom < top.
  void CommonRect(RECT* r) const {
    *r = m_entries[0].rect;
    for (uint32_t i = 1; i < m_count; ++i) {
      const RECT& e = m_entries[i].rect;
      *r = {std::max(r->left, e.left), std::max(r->top, e.top), std::min(r->right, e.right),
            std::min(r->bottom, e.bottom)};
    }
  }
  void Reset(int32_t width, int32_t height);
  const RECT& Bounds() const { return m_entries[0].rect; }
  uint32_t Level() const { return m_level; }
  uint32_t Count() const { return m_count; }

 private:
  struct Entry {
    CStencil* stencil;
    RECT rect;
    uint32_t level;
    uint8_t exclude;
  };
  void Push() { ++m_level; }
  void Pop();
  void Add(const RECT& r, CStencil* st, bool exclude);
  void AddPolygons(const POINT* points, const uint32_t* counts, uint32_t n, bool exclude);

  Entry m_entries[kCapacity];
  uint32_t m_count = 1;
  uint32_t m_level = 0;
  // Entries beyond the capacity: (level, how many), levels ascending.
  std::vector<std::pair<uint32_t, uint32_t>> m_dropped;
};
