// The curve tessellation service: turns circles, arcs, ellipses, elliptical
// arcs (2-D and 3-D), cubic Bezier curves and splines through points into new
// point arrays that the caller releases. One instance lives in global slot 12.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_GCSetSegs = 0x3100,       // the new default density, by value
  MSG_GCSpline2 = 0x3101,       // MSGS_GCSpline2*
  MSG_GCSpline2Spans = 0x3102,  // MSGS_GCSpline2Spans*
  MSG_GCSpline3 = 0x3103,       // MSGS_GCSpline2* with GPOINT3D points
  MSG_GCSpline3Spans = 0x3104,  // MSGS_GCSpline2Spans* with GPOINT3D points
  MSG_GCCircle2 = 0x3105,       // MSGS_GCCircle2* with a GCIR2D
  MSG_GCArc2 = 0x3106,          // ... GARC2D
  MSG_GCEllipse2 = 0x3107,      // ... GELIP2D
  MSG_GCEllArc2 = 0x3108,       // ... GELA2D
  MSG_GCCircle3 = 0x3109,       // ... GCIR3D
  MSG_GCArc3 = 0x310A,          // ... GARC3D
  MSG_GCEllipse3 = 0x310B,      // ... GELIP3D
  MSG_GCEllArc3 = 0x310C,       // ... GELA3D
  MSG_GCBezier2 = 0x310D,       // MSGS_GCBezier2*
  MSG_GCBezier3 = 0x310E,       // MSGS_GCBezier2* with GPOINT3D control points
};

// kind 2: the interpolating curve through the points; any other: B-spline.
struct MSGS_GCSpline2 {
  int32_t kind;
  uint32_t closed;
  int32_t segs;  // per span; 0 is the default density
  int32_t count;
  void* points;  // GPOINT2D or GPOINT3D
};

// t0..t1 in spans: span i runs from t = i to t = i + 1.
struct MSGS_GCSpline2Spans {
  int32_t kind;
  uint32_t closed;
  int32_t segs;
  int32_t count;
  void* points;
  double t0;
  double t1;
};

// The circle and ellipse messages read both fields, the arc ones the shape only.
struct MSGS_GCCircle2 {
  const void* shape;
  int32_t segs;  // 0 is 64
};

struct MSGS_GCBezier2 {
  int32_t unused;
  int32_t segs;  // per unit of t; 0 is the default density
  double t0;
  double t1;
  IArray* points;  // control points, GPOINT2D or GPOINT3D
};

static_assert(sizeof(MSGS_GCSpline2) == 24 && offsetof(MSGS_GCSpline2, points) == 16);
static_assert(sizeof(MSGS_GCSpline2Spans) == 40 && offsetof(MSGS_GCSpline2Spans, t0) == 24 &&
              offsetof(MSGS_GCSpline2Spans, t1) == 32);
static_assert(sizeof(MSGS_GCCircle2) == 16 && offsetof(MSGS_GCCircle2, segs) == 8);
static_assert(sizeof(MSGS_GCBezier2) == 32 && offsetof(MSGS_GCBezier2, t0) == 8 &&
              offsetof(MSGS_GCBezier2, points) == 24);

// 3-D shapes: the orientation turns the shape's local XY plane into place.
struct GCIR3D {
  GPOINT3D centre;
  double radius;
  QROT orient;
};

struct GARC3D {
  GPOINT3D centre;
  double radius;
  double start;
  double sweep;
  QROT orient;
};

struct GELIP3D {
  GPOINT3D centre;
  double major;
  double ratio;
  double rotation;  // not read by the curve service
  QROT orient;
};

struct GELA3D {
  GPOINT3D centre;
  double major;
  double ratio;
  double rotation;
  double start;
  double sweep;
  QROT orient;
};

static_assert(sizeof(GCIR3D) == 64 && offsetof(GCIR3D, orient) == 32);
static_assert(sizeof(GARC3D) == 80 && offsetof(GARC3D, orient) == 48);
static_assert(sizeof(GELIP3D) == 80 && offsetof(GELIP3D, orient) == 48);
static_assert(sizeof(GELA3D) == 96 && offsetof(GELA3D, start) == 48 && offsetof(GELA3D, orient) == 64);

class IGCurve : public IMObject {};

// Creates the service (density 16) and stores it in global slot 12; the slot
// gets null when it cannot be made.
TARNC_API IGCurve* MakeGCurve();

// How many points the service answers MSG_GCCircle2 or MSG_GCArc2 with, for
// the record's shape and segment count, without making them; false for any
// other message and for a request it refuses.
TARNC_API bool GCurvePointCount2(MSGID gcMsg, const MSGS_GCCircle2* r, uint32_t* n);
