// Worker threads whose queue was deleted from one of its own handlers run
// on, detached, until they are out of that delivery. Whoever unloads a module
// waits for them first: its code may still be on their stack.
#pragma once

#include <cstdint>

#include "tarnc/Export.h"

// Waits until no such thread is left or ms milliseconds passed; false when
// some are still running.
TARNC_API bool MsgQueueWaitDetachedWorkers(uint32_t ms);
