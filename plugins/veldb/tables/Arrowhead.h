// Arrowheads: the document draws the head that a dimension, arrow or
// connector asks for (MSG_DocFileDrawArrow, doc/DocFileMsgs.h) through the caller's
// processor, in one of ten shapes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"

class IGeoProc;

namespace veldb {

// The arrowhead record kept by the entity that owns the head.
struct ARROWREC {
  float length;  // world units, tip to base
  float width;   // world units, the full width at the base
  int8_t type;   // 0 to 9; other values draw nothing
  uint8_t pad[3];
};
static_assert(sizeof(ARROWREC) == 12 && offsetof(ARROWREC, type) == 8);

struct MSGS_DocFileDrawArrow {
  IGeoProc* gp;
  const ARROWREC* arrow;
  const GPOINT2D* tip;
  double angle;  // radians: from the base towards the tip
};
static_assert(sizeof(MSGS_DocFileDrawArrow) == 32 && offsetof(MSGS_DocFileDrawArrow, angle) == 24);

// Draws one head; the processor's fill colour and line width are as they
// were afterwards.
void DrawArrowhead(IGeoProc* gp, const ARROWREC& arrow, const GPOINT2D& tip, double angle);

}  // namespace veldb
