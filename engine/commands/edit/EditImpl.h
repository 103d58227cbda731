// The edit commands of the command system that the command manager
// registers by keyword.
#pragma once

#include "tarnc.h"

// Adds "RESIZE" to the command table.
void RegisterEditCommands(INameTree* table);
