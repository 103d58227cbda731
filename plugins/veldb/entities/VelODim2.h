// The ordinate dimension: a row of labels along a baseline through a datum
// point, each with a leader towards its feature; the datum is labelled 0.
// It has no dimension text of its own: the style's template is the
// template, without a prefix.
#pragma once

#include <cstdint>
#include <vector>

#include "entities/VelDim.h"

namespace veldb {

inline constexpr uint32_t kRecODim2 = 31;
// The metadata type of the ordinate array.
inline constexpr uint32_t kTypeOrdinates = 209;

struct Ordinate {
  double offset;  // along the baseline from the datum
  double length;  // of the leader
};
static_assert(sizeof(Ordinate) == 16);

struct ODim2 {
  DimCommon dim;
  GPOINT2D origin{0.0, 0.0};
  double bearing = 0.0;
  double orglen = 1.0;
  std::vector<Ordinate> odsets;

  // Refuses an ordinate count the record does not hold.
  bool ReadBody(CBDScan& c, uint32_t version);
  // At most 65535 ordinates fit the count; more are not written.
  void WriteBody(RecWriter& w, uint32_t version) const;
  uint32_t BodySize(uint32_t version) const;

  void Draw(IDimHost& host, IGeoProc* gp);
  void Transform(const TMATD* m);
  GPOINT2D RefPoint() const { return origin; }
};

}  // namespace veldb
