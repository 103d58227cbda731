// Private to the curve classes: the setter messages and their records, and
// the drawing steps the curve classes share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "entities/VelBodyImpl.h"
#include "tarnc.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"

namespace velcurve {

enum : MSGID {
  MSG_EntSetAngle = 2860,
  MSG_EntSetSplineInt = 2870,  // MSGS_EntSetInt*
  MSG_EntSetParam = 2872,      // MSGS_EntSetValue*
  MSG_EntSetNodes2 = 2874,     // MSGS_EntSetNodes*
  MSG_EntGetNodes2 = 2875,     // int index 0
  MSG_EntSetNodes3 = 2876,
  MSG_EntGetNodes3 = 2877,
};

struct MSGS_EntSetValue {
  int32_t index;
  int32_t pad;
  double value;
};
struct MSGS_EntSetInt {
  int32_t index;
  int32_t value;
};
struct MSGS_EntSetPt2 {
  int32_t index;
  int32_t pad;
  GPOINT2D pt;
};
struct MSGS_EntSetPt3 {
  int32_t index;
  int32_t pad;
  GPOINT3D pt;
};
struct MSGS_EntSetNodes {
  int32_t index;
  int32_t pad;
  IArray* nodes;
};
static_assert(sizeof(MSGS_EntSetValue) == 16 && offsetof(MSGS_EntSetValue, value) == 8);
static_assert(sizeof(MSGS_EntSetInt) == 8 && offsetof(MSGS_EntSetInt, value) == 4);
static_assert(sizeof(MSGS_EntSetPt2) == 24 && offsetof(MSGS_EntSetPt2, pt) == 8);
static_assert(sizeof(MSGS_EntSetPt3) == 32 && offsetof(MSGS_EntSetPt3, pt) == 8);
static_assert(sizeof(MSGS_EntSetNodes) == 16 && offsetof(MSGS_EntSetNodes, nodes) == 8);

inline MSGS_GPPoints2 Points2(IArray* a) {
  const uint32_t n = a ? a->ArCount() : 0;
  return {n, 0, n ? static_cast<const GPOINT2D*>(a->ArData()) : nullptr};
}
inline MSGS_GPPoints3 Points3(IArray* a) {
  const uint32_t n = a ? a->ArCount() : 0;
  return {n, 0, n ? static_cast<const GPOINT3D*>(a->ArData()) : nullptr};
}

// A filled outline (a fill colour other than 0) is sent as a filled shape
// unless a fill group is open.
inline bool WantsFill(const GFILLREC& fill, IGeoProc* gp) {
  return fill.color != 0 && !gp->Msg(MSG_GPInFillGroup, 0);
}

// The frame and handles around the cached box when the resize frame is on.
inline void DrawHandlesIf(CDbEntity* self, IGeoProc* gp, GEXT3* box) {
  if (static_cast<IDbObject*>(static_cast<IMObject*>(self))->DbResizeFrame())
    self->DrawHandlesXT(gp, false, box);
}

// The object's copy record for the base: {replace, the new object}.
struct CopyBase {
  uint32_t replace;
  IMObject* copy;
};

}  // namespace velcurve
