// The circular dimension: the radius or diameter of a circle, as a leader
// from a point on the circle towards the centre (or across it), or bent out
// to a text; optional centre mark and centre lines; the value prefixed with
// R or Ø.
#pragma once

#include <cstdint>

#include "entities/VelDim.h"

namespace veldb {

inline constexpr uint32_t kRecCDim2 = 29;
inline constexpr uint32_t CDIMF_DIAMETER = 0x1;
inline constexpr uint32_t CDIMF_TXORG = 0x4;
inline constexpr uint32_t CDIMF_BENT = 0x8;

struct CDim2 {
  DimCommon dim;
  GPOINT2D origin{0.0, 0.0};
  GPOINT2D arworg{0.0, 0.0};
  GPOINT2D bendorg{0.0, 0.0};
  GPOINT2D ldrorg{0.0, 0.0};
  GPOINT2D txorg{0.0, 0.0};
  double dispdist = 0.0;
  uint32_t flags = 0;

  bool ReadBody(CBDScan& c, uint32_t version);
  void WriteBody(RecWriter& w, uint32_t version) const;
  uint32_t BodySize(uint32_t version) const;

  // The value shown before formatting: radius or diameter, scaled.
  double Value() const;
  void Draw(IDimHost& host, IGeoProc* gp);
  void Transform(const TMATD* m);
  GPOINT2D RefPoint() const { return origin; }
};

}  // namespace veldb
