// The timers' clock held still for a test: time moves only by the ticks the
// test delivers, so what fires on which tick never depends on the machine's
// load.
#pragma once

#include "tarnc/PlatTime.h"
#include "tarnc/TimeClock.h"

namespace vtest {

inline void FreezeTimerClock() {
  static vplat::ManualClock frozen{0};
  TimeSetClock(&frozen);
}

}  // namespace vtest
