// NURBS curves in 2-D and 3-D: control points, optional weights, a knot
// vector and a degree, open or closed. Made by MakeNurb2/MakeNurb3 and used
// through the messages below.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_NurbCopy = 0x3300,         // answers a new curve of the same class
  MSG_NurbDump = 0x3301,         // IStr*: appends a text description
  MSG_NurbGetInfo = 0x3302,      // MSGS_NurbGetInfo* out
  MSG_NurbTessellate2 = 0x330A,  // MSGS_NurbTessellate*: a new array of n + 1 points
  MSG_NurbEval2 = 0x330B,        // MSGS_NurbEval2*
  MSG_NurbTessellate3 = 0x3314,
  MSG_NurbEval3 = 0x3315,
};

// The pointers refer to the curve's own storage.
struct MSGS_NurbGetInfo {
  int32_t degree;
  uint32_t closed;
  int32_t count;
  int32_t knotCount;
  uint32_t rational;
  void* points;
  double* weights;  // null when not rational
  double* knots;
};
static_assert(sizeof(MSGS_NurbGetInfo) == 48 && offsetof(MSGS_NurbGetInfo, points) == 24 &&
              offsetof(MSGS_NurbGetInfo, knots) == 40);

struct MSGS_NurbEval2 {
  double t;
  void* out;  // GPOINT2D, or GPOINT3D for the 3-D class
};
static_assert(sizeof(MSGS_NurbEval2) == 16 && offsetof(MSGS_NurbEval2, out) == 8);

// Only the segment count is read; it follows 16 bytes the message ignores.
struct MSGS_NurbTessellate {
  uint8_t unused[16];
  int32_t segs;
};
static_assert(offsetof(MSGS_NurbTessellate, segs) == 16);

// A new curve, or null when memory runs out or the input cannot make one
// (degree outside 0..32, fewer points than degree + 1). knots and weights
// may be null: weights make the curve rational; missing knots are generated.
TARNC_API IMObject* MakeNurb2(int32_t degree, bool closed, int32_t count, const GPOINT2D* points,
                              const double* knots, const double* weights);
TARNC_API IMObject* MakeNurb3(int32_t degree, bool closed, int32_t count, const GPOINT3D* points,
                              const double* knots, const double* weights);
