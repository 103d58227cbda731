// The timers' clock held still for a test: time moves only by the ticks the
// test delivers, so what fires on which tick never depends on the machine's
// load.
#pragma once

// Xlib's Status macro, when a test includes Xlib first, would rename what
// the core's headers declare.
#pragma push_macro("Status")
#undef Status
#include "tarnc/PlatTime.h"
#include "tarnc/TimeClock.h"
#pragma pop_macro("Status")

namespace vtest {

// The clock outlives every timer thread that may still sleep on it when the
// program ends, so it is never destroyed.
inline void FreezeTimerClock() {
  static vplat::ManualClock* const frozen = new vplat::ManualClock{0};
  TimeSetClock(frozen);
}

// The timers back on the machine's monotonic clock: a test that froze the
// clock gives it back, and a test that runs on real time starts with it, so
// that no test inherits the frozen clock of one run before it in the same
// process (a hover delay would then never end).
inline void RealTimerClock() { TimeSetClock(nullptr); }

}  // namespace vtest
