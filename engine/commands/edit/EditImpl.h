// The edit commands of the command system that the command manager
// registers by keyword, and the starters they hand each other.
#pragma once

#include "tarnc.h"

// Adds the editing keywords to the command table.
void RegisterEditCommands(INameTree* table);
// Adds "LIKE" and "KEEP" to the transparent table.
void RegisterEditTransCommands(INameTree* table);

IMObject* StartCmdCopy();
IMObject* StartCmdMove();
IMObject* StartCmdErase();
IMObject* StartCmdMSelect();
IMObject* StartCmdLike();
IMObject* StartCmdKeep();
IMObject* StartCmdDrag();
IMObject* StartCmdDrop();
// A drag in drop mode of a picked set, which it takes over.
IMObject* StartCmdDragSet(ISelSet* set);
IMObject* StartCmdDynEdit();
IMObject* StartCmdDynEditLine2();
IMObject* StartCmdDynEditPath2();
IMObject* StartCmdPath2();
IMObject* StartCmdPoly2();
