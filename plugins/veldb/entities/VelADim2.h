// The angular dimension: an arc between two rays from a centre, arrowheads
// at its ends, optional extension lines along the rays and the angle in
// degrees.
#pragma once

#include <cstdint>

#include "entities/VelDim.h"

namespace veldb {

inline constexpr uint32_t kRecADim2 = 30;
inline constexpr uint32_t ADIMF_EXT0 = 0x1;
inline constexpr uint32_t ADIMF_EXT1 = 0x2;
inline constexpr uint32_t ADIMF_TXORG = 0x4;
inline constexpr uint32_t ADIMF_TEXT_ALONG = 0x10;

struct ADim2 {
  DimCommon dim;
  // "center", "radius", "starting_angle" and "arc_width": the dimension arc.
  GARC2D arc{{{0.0, 0.0}, 1.0}, 0.0, 3.141592654};
  double L0_radius = 0.5;
  double L1_radius = 0.5;
  GPOINT2D txorg{0.0, 0.0};
  double dispdist = 0.0;
  uint32_t flags = 0;
  uint32_t arrows = 0;

  bool ReadBody(CBDScan& c, uint32_t version);
  void WriteBody(RecWriter& w, uint32_t version) const;
  uint32_t BodySize(uint32_t version) const;

  void Draw(IDimHost& host, IGeoProc* gp);
  void Transform(const TMATD* m);
  GPOINT2D RefPoint() const { return arc.circle.centre; }
};

}  // namespace veldb
