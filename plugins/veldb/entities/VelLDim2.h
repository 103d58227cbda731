// The linear dimension: two extension lines, a dimension line along the
// base angle between "origin" and the point "realdist" further on, two
// arrowheads and the value, placed inside when it fits, else beside one end.
#pragma once

#include <cstdint>

#include "entities/VelDim.h"

namespace veldb {

inline constexpr uint32_t kRecLDim2 = 28;
inline constexpr uint32_t LDIMF_TXORG = 0x2;

struct LDim2 {
  DimCommon dim;
  GPOINT2D origin{0.0, 0.0};
  GPOINT2D txorg{0.0, 0.0};
  double bang = 0.0;
  double ldrlen0 = 0.0;
  double ldrlen1 = 0.0;
  double realdist = 0.0;
  double dispdist = 0.0;
  uint32_t arrows = 0;
  uint32_t flags = 0;

  // The record body after the common header; the object changes only when
  // the whole body was read. False, failing the cursor, otherwise.
  bool ReadBody(CBDScan& c, uint32_t version);
  void WriteBody(RecWriter& w, uint32_t version) const;
  uint32_t BodySize(uint32_t version) const;

  void Draw(IDimHost& host, IGeoProc* gp);
  void Transform(const TMATD* m);
  GPOINT2D RefPoint() const { return origin; }
};

}  // namespace veldb
