// The timers of a back end, on the back end's clock (milliseconds, wrapping).
// A timer that falls due posts one kEvTimer and is due again one period
// later; a late loop gets one event, not a burst of them, as the system's
// timers behave.
#pragma once

#include <vector>

#include "platform/EventQueueImpl.h"

namespace wplat {

// The monotonic clock in milliseconds, wrapping: the live back end's clock.
uint32_t MonotonicClockMs();

class TimerList {
 public:
  void Set(int32_t id, uint32_t periodMs, uint32_t now);
  void Kill(int32_t id);
  // Posts the timers due at `now`.
  void Fire(uint32_t now, EventQueue* queue);
  // Milliseconds until the next timer is due (0: due now), -1 when none.
  int32_t NextDue(uint32_t now) const;

 private:
  struct Timer {
    int32_t id;
    uint32_t period;
    uint32_t due;
  };
  std::vector<Timer> m_timers;
};

}  // namespace wplat
