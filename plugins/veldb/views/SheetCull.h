// Draws a sheet's children into a renderer, sending MSG_EntDraw only to the
// children that can show: those whose kept box lies in a cell of the sheet
// that the renderer does not place wholly off its device are sent it, in
// list order, as are all children that do not test their kept box first
// and give no ink box.
//
// Invariants:
// - kids holds the sheet's children in list order as they were at the last
//   full walk, when the entity change count was `changes`; any change to an
//   entity or a list since (noted by the entity base) makes the next draw a
//   full walk again, which takes the kept boxes afresh. An erasure or its
//   undoing is no such change: a child keeps its place and its cell, and a
//   draw leaves it out while it is erased.
// - A child is in a cell only if it tests its kept box before it does
//   anything else (CVelEntity::CullsByKeptBox) and it had a kept box, or it
//   gives an ink box (CVelEntity::InkBox); the cell's box holds the
//   boxes of all its children, so a cell off the device (MSG_GPBoxOffDevice;
//   by the widest pen's radius and kFringe pixels when it holds inked boxes)
//   holds only children that would draw nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"

namespace veldb {

class CSheetCull {
 public:
  // Sends MSG_EntDraw to the sheet's children that are not erased.
  void Draw(IDbObject* sheet, IGeoProc* gp);
  // The next draw walks every child.
  void Drop() { m_built = false; }
  // The number of children sent MSG_EntDraw by the last draw.
  size_t LastSent() const { return m_sent; }

 private:
  static constexpr uint32_t kNoCell = UINT32_MAX;
  // Classes of box sizes, each twice the last; the last takes the rest.
  static constexpr uint32_t kClasses = 40;
  // How far a stroke's pixels may reach past its ink box besides its
  // pen's radius: the centre pixel's rounding, and the anti-aliased edge.
  static constexpr int64_t kFringe = 2;
  // How a child gives its box.
  enum : uint8_t { kNone, kKept, kInk };
  // The bounds of the boxes' centres, and how many boxes there were.
  struct Bounds {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    size_t boxed = 0;
    void Take(double x, double y) {
      x0 = boxed ? std::min(x0, x) : x;
      y0 = boxed ? std::min(y0, y) : y;
      x1 = boxed ? std::max(x1, x) : x;
      y1 = boxed ? std::max(y1, y) : y;
      ++boxed;
    }
  };
  static bool KidBox(IDbObject* o, uint8_t kind, GEXT3* box, int64_t* weight);
  void Walk(IDbObject* sheet, IGeoProc* gp);
  void Build(const Bounds& bounds);

  bool m_built = false;
  bool m_busy = false;  // inside a draw
  uint64_t m_changes = 0;
  IDbObject* m_sheet = nullptr;
  std::vector<IDbObject*> m_kids;
  std::vector<uint8_t> m_kind;     // while building: by child, how it gives its box
  std::vector<uint32_t> m_cellOf;  // by child; kNoCell: always sent
  std::vector<GEXT3> m_cells;
  std::vector<int64_t> m_cellWeight;  // by cell: its widest pen's weight, -1 for no ink box
  std::vector<uint8_t> m_off;         // by cell, for the draw at hand
  size_t m_sent = 0;
};

}  // namespace veldb
