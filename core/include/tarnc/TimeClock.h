// The time manager's clock and the ticks that read it (see TimeMgr.h).
#pragma once

#include <cstdint>

#include "tarnc/Export.h"

// The argument of MSG_TimeTick: a tick of TIME_TICK_WAKE only reads the
// clock (the manager's own wake-ups, the main loop's look after input); any
// other moves the clock on by one tick period besides (tests step time).
constexpr uint32_t TIME_TICK_WAKE = 0xFFFFFFFFu;

namespace vplat {
class Clock;
}
// The clock the timers run on, from now on; null is the monotonic clock.
// Tests give one that moves only when told, and step time with ticks.
TARNC_API void TimeSetClock(vplat::Clock* clock);
