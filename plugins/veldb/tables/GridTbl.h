// The grid table (kind 2): the drawing's grids, one of them current; snap
// messages sent to the table go to the current grid.
#pragma once

#include "tables/Grid.h"

namespace veldb {

class CVelGridTbl final : public CVelTable {
 public:
  static constexpr uint8_t kFormat = 4;

  // fromFile false: a new drawing's table with one rectangular grid
  // "Rectangular", current.
  CVelGridTbl(ITableDoc* doc, bool fromFile);

  // kind 0 to 3; null for another kind.
  CVelGrid* Add(int32_t kind, std::u16string_view name, int32_t position);
  CVelGrid* Grid(size_t i) const { return static_cast<CVelGrid*>(At(i)); }
  CVelGrid* CurGrid() const { return static_cast<CVelGrid*>(Cur()); }
  // A grid's delete answer: 0 after deleting, 1 when protected.
  int32_t Delete(CVelGrid* grid);

  // To the current grid; without one (a stored id naming no grid) the point
  // stays and the answer is 0.
  int32_t Snap(GPOINT2D* pt) const { return CurGrid() ? CurGrid()->Snap(pt) : 0; }
  int32_t SnapPt3(GPOINT3D* pt) const { return CurGrid() ? CurGrid()->SnapPt3(pt) : 0; }

  bool ReadRecord(CBDScan& rec, uint32_t version) override;
  void Loaded(uint32_t version) override;

 protected:
  std::unique_ptr<CVelEntry> MakeEntry(uint32_t kind) override;
  uint32_t FixedSize(uint32_t) const override { return 5; }
  void WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const override;
  uint32_t NestedKind(const uint8_t* body, size_t size, uint32_t version) const override;

 private:
  uint32_t m_foundCur = 0;  // the grid read at the stored offset
};

// Makes a grid of a kind (0 to 3), or null.
std::unique_ptr<CVelGrid> MakeVelGrid(ITableDoc* doc, int32_t kind);

}  // namespace veldb
