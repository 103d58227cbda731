// The attribute registry (slot hAtrMgr): the factory of each attribute type,
// so that attributes can be made by type (the drawing reader) without the
// core knowing their classes.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IEntity;

enum : MSGID {
  MSG_AtrRegType = 0x2901,  // MSGS_AtrRegType*; a type keeps its first factory
  MSG_AtrMake = 0x2902,     // MSGS_AtrMake*; the new attribute, 0 for an unregistered type
};

// Makes an attribute of its type as a child of the owning entity.
using ATRFACTORY = IAttribute* (*)(IEntity* owner);

// Argument records.
struct MSGS_AtrRegType {
  ATRFACTORY factory;
  int32_t type;  // DBATRTYPE
};
struct MSGS_AtrMake {
  int32_t type;
  IEntity* owner;
};
static_assert(sizeof(MSGS_AtrRegType) == 16 && offsetof(MSGS_AtrRegType, type) == 8);
static_assert(sizeof(MSGS_AtrMake) == 16 && offsetof(MSGS_AtrMake, owner) == 8);

// Makes the registry and registers it in slot hAtrMgr; its end clears the
// slot. Null when no memory was left.
TARNC_API IMObject* MakeAtrMgr();
