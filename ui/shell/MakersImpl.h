// The factories of the managers that the window manager makes. A manager's
// folder registers its factory for its slot (a WinMgrMaker object at file
// scope); the window manager calls the registered ones in its fixed order, and
// a slot without one stays empty.
#pragma once

#include <cstdint>

#include "tarnc.h"

namespace shell {

using MAKERFN = IMObject* (*)();

// The factory registered for the slot, or null.
MAKERFN ManagerMaker(uint32_t slot);
// Registers (or with null, removes) the factory of a slot.
void SetManagerMaker(uint32_t slot, MAKERFN make);

struct WinMgrMaker {
  WinMgrMaker(uint32_t slot, MAKERFN make) { SetManagerMaker(slot, make); }
};

}  // namespace shell
