// Editing commands that other libraries start directly.
#pragma once

#include "tarnc.h"
#include "tarne/Export.h"
#include "tarnw.h"

class IEntity;

// What the drag command asks of each entity it drags (through MSG_SSApply).
enum : MSGID {
  MSG_DragIdOffset = 5121,  // IMObject* entity
  MSG_DragHideEnt = 5122,
  MSG_DragDrawEnt = 5123,
  MSG_DragDropEnt = 5124,
};

// Drags the entity (or what it puts into a new set of the current
// document) from the mouse press in pkt, with the prompt window hidden.
// The entity the current command is building (hDynEnt) is moved itself,
// inside that command's undo step; any other is replaced by a moved copy
// under its id in an undo step of the drag's own.
// Answers the command, or null when it could not be made.
TARNE_API IMObject* StartCmdDrag1New(IEntity* entity, MOUSEPKT* pkt);
