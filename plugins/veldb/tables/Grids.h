// The circular, angular and hexagonal grids: named, edited, made current
// and stored like the rectangular grid; they draw nothing and snap nothing
// (the base's answers).
#pragma once

#include <array>

#include "tables/Grid.h"

namespace veldb {

class CVelGrid1 final : public CVelGrid {  // circular
 public:
  explicit CVelGrid1(ITableDoc* doc) : CVelGrid(doc, kGridCircular) {}
  double deltaa = 0.261795, deltar = 1, deltaz = 1;
  double rotxy = 0, rotyz = 0, rotzx = 0;
  int32_t nsnap = 4;
  int32_t nmajor = 5;
  double extra = 0;  // stored, not offered as a field

 protected:
  void ReportFields(const FieldReport& report) override;
  uint32_t ValuesSize(uint32_t version) const override { return version >= kVersionWide ? 96 : 84; }
  void WriteValues(RecWriter& w, uint32_t version) const override;
  bool ReadValues(CBDScan& body, uint32_t version) override;
  bool ReadOldest(CBDScan& body, const std::u16string& name) override;
};

class CVelGrid2 final : public CVelGrid {  // angular
 public:
  explicit CVelGrid2(ITableDoc* doc) : CVelGrid(doc, kGridAngular) {}
  GPOINT3D gdelta{1, 1, 1};
  double rotxy = 0, rotyz = 0, rotzx = 0;
  int32_t nsnap = 4;
  int32_t nmajor = 5;
  bool extraFlag = false;  // stored, not offered as a field

 protected:
  void ReportFields(const FieldReport& report) override;
  uint32_t ValuesSize(uint32_t version) const override { return version >= kVersionWide ? 88 : 76; }
  void WriteValues(RecWriter& w, uint32_t version) const override;
  bool ReadValues(CBDScan& body, uint32_t version) override;
  bool ReadOldest(CBDScan& body, const std::u16string& name) override;
  uint32_t OwnFlags() const override { return extraFlag ? 1 : 0; }
  void SetOwnFlags(uint32_t f) override { extraFlag = f & 1; }
};

class CVelGrid3 final : public CVelGrid {  // hexagonal
 public:
  explicit CVelGrid3(ITableDoc* doc);
  double width = 1;
  double height;  // 1 / sin(60 degrees)
  bool vertical = false;
  bool drawCenPts = true, drawEndPts = true, drawMidPts = true;
  bool snapCenPts = true, snapEndPts = true, snapMidPts = true;
  // The nine cell values, derived on every data change.
  std::array<double, 9> cell{};

  void DataChanged(const void* field) override;

 protected:
  void ReportFields(const FieldReport& report) override;
  uint32_t ValuesSize(uint32_t version) const override { return version >= kVersionWide ? 52 : 120; }
  void WriteValues(RecWriter& w, uint32_t version) const override;
  bool ReadValues(CBDScan& body, uint32_t version) override;
  bool ReadOldest(CBDScan& body, const std::u16string& name) override;

 private:
  uint32_t Options() const;
  void SetOptions(uint32_t o);
};

}  // namespace veldb
