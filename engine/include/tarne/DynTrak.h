// Dynamic tracking: the placement transform of an object that a command
// drags, its base point following the cursor, turned with Shift or the
// left and right arrows, scaled with Ctrl or the up and down arrows. The
// tracker sends its owner MSG_DTTransform after every change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"

enum : MSGID {
  MSG_DTGetMatrix = 11265,     // answers TMATD*
  MSG_DTSetBase = 11266,       // const GPOINT3D* or null (the origin)
  MSG_DTSetScale = 11267,      // const double*
  MSG_DTSetAngle = 11268,      // const double*, radians
  MSG_DTTransform = 11269,     // to the owner: MSGS_DTTransform*
  MSG_DTSetCursor = 11270,     // const GPOINT3D*
  MSG_DTIsOn = 11271,          //
  MSG_DTShowPoint = 11274,     // to the dialog: const GPOINT3D*
  MSG_DTShowRotScale = 11275,  // to the dialog: MSGS_DTRotScale*
  MSG_DTDlgClosed = 11277,     //
  MSG_DTSetStep = 11278,       // const double*
  MSG_DTSetSnap = 11279,       // bool
  MSG_DTSetOn = 11280,         // bool
};

// What the last mouse event did.
enum : int32_t { DTMODE_MOVED = 0, DTMODE_TURNED_SNAPPED = 1, DTMODE_TURNED = 2, DTMODE_SCALED = 3 };

// The tracker's state; MSG_DTTransform passes its address, so it is also a
// TMATD*.
struct MSGS_DTTransform {
  TMATD matrix;
  GPOINT3D cursor;
  double angle;  // radians, in the XY plane
  double unused[2];
  double scale[3];  // always one value
  int32_t mode;     // DTMODE_
  int32_t pad;
};
static_assert(sizeof(MSGS_DTTransform) == 208 && offsetof(MSGS_DTTransform, cursor) == 128 &&
              offsetof(MSGS_DTTransform, angle) == 152 && offsetof(MSGS_DTTransform, scale) == 176 &&
              offsetof(MSGS_DTTransform, mode) == 200);

struct MSGS_DTRotScale {
  const double* scale;
  const double* angle;
};
static_assert(sizeof(MSGS_DTRotScale) == 16);

class IDynTrak : public IMObject {};

// A new tracker for the owner (scale 1, angle 0, base at the origin), which
// takes the input before the controls while it lives. Null when memory ran
// out.
TARNE_API IDynTrak* MakeDynTrak(IMObject* owner);
