// A worker thread runs its targets' code inside each delivery, and a job may
// go on there after it has posted its answer (freeing what it holds, closing
// or deleting its own queue). Whoever unloads a module waits for the workers
// first: its code may still be on their stack.
#pragma once

#include <cstdint>

#include "tarnc/Export.h"

// Waits until no worker thread is inside a delivery or ms milliseconds
// passed; false when some still are.
TARNC_API bool MsgQueueWaitDetachedWorkers(uint32_t ms);
