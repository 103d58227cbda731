// The transform stack: 32 TMATD levels behind the message interface
// ITMStack. Geometry processors push the current transform, multiply in an
// object's placement, transform its points through the top and pop again.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_TMSReset = 0x3200,
  MSG_TMSPush = 0x3201,
  MSG_TMSPop = 0x3202,
  MSG_TMSMult = 0x3203,          // TMATD*: current = current x m
  MSG_TMSPreMult = 0x3204,       // TMATD*: current = m x current
  MSG_TMSSet = 0x3205,           // TMATD*
  MSG_TMSGet = 0x3206,           // TMATD* out
  MSG_TMSGetPtr = 0x3207,        // answers the current level's matrix
  MSG_TMSTranslate = 0x3208,     // GPOINT3D* offset
  MSG_TMSPreTranslate = 0x3209,  // GPOINT3D* offset
  MSG_TMSScale = 0x320A,         // GPOINT3D* factors
  MSG_TMSPreScale = 0x320B,      // GPOINT3D* factors
  MSG_TMSRotXY = 0x320C,         // double* angle
  MSG_TMSPreRotXY = 0x320D,
  MSG_TMSRotYZ = 0x320E,
  MSG_TMSPreRotYZ = 0x320F,
  MSG_TMSRotZX = 0x3210,
  MSG_TMSPreRotZX = 0x3211,
  MSG_TMSTformP3 = 0x3212,    // GPOINT3D* in and out; level 0 counts as the identity
  MSG_TMSTformP2 = 0x3213,    // GPOINT2D* in and out
  MSG_TMSPushMultF = 0x3214,  // 16 floats, column-vector convention
  MSG_TMSPushMultT = 0x3215,  // 16 doubles, column-vector convention
  MSG_TMSPushMult = 0x3216,   // TMATD*, its affine part
  MSG_TMSTformDV2 = 0x3217,   // GPOINT2D* direction in and out
};

class ITMStack : public IMObject {};

// A new stack: count 1, level 0 current and set to the identity.
TARNC_API ITMStack* MakeTMStack();
