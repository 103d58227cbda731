// Editing commands that other libraries start directly.
#pragma once

#include "tarnc.h"
#include "tarne/Export.h"
#include "tarnw.h"

class IEntity;

// Drags the entity (or what it puts into a new set of the current
// document) from the mouse press in pkt, with the prompt window hidden.
// Answers the command, or null when it could not be made.
TARNE_API IMObject* StartCmdDrag1New(IEntity* entity, MOUSEPKT* pkt);
