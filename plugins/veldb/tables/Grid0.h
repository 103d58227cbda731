// The rectangular grid: lines every spacing with every n-th one major, snap
// positions a division of the spacing apart, and the ortho constraint.
#pragma once

#include "tables/Grid.h"

namespace veldb {

class CVelGrid0 final : public CVelGrid {
 public:
  explicit CVelGrid0(ITableDoc* doc);

  GPOINT3D spacing{1, 1, 1};  // "gdelta"
  int32_t nsnap = 4;
  int32_t nmajor = 5;  // 0: 999999; negative: no major lines
  int32_t style = 1;
  bool square = true;
  bool triangular = false;

  // The snap steps, derived on every data change.
  double sx = 0.25, sy = 0.25, sz = 0.25;

  int32_t Snap(GPOINT2D* pt) override;
  int32_t SnapPt3(GPOINT3D* pt) override;
  int32_t Draw(IGeoProc* proc) override;
  void DataChanged(const void* field) override;

 protected:
  void ReportFields(const FieldReport& report) override;
  uint32_t ValuesSize(uint32_t version) const override { return version >= kVersionWide ? 68 : 52; }
  void WriteValues(RecWriter& w, uint32_t version) const override;
  bool ReadValues(CBDScan& body, uint32_t version) override;
  bool ReadOldest(CBDScan& body, const std::u16string& name) override;
  uint32_t OwnFlags() const override { return (square ? 1u : 0u) | (triangular ? 2u : 0u); }
  void SetOwnFlags(uint32_t f) override {
    square = f & 1;
    triangular = f & 2;
  }

 private:
  void FixOldSpacing();
};

}  // namespace veldb
