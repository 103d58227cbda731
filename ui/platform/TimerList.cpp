/*
 * Keeps one entry per timer id and compares due times by signed distance, so that order survives
 * the clock's wrap. The caller passes the current time to each method, and it must come from one
 * clock.
 */
#include <algorithm>

#include "platform/TimerListImpl.h"
#include "tarnc/PlatTime.h"

namespace wplat {

namespace {
// Signed distance on the wrapping clock.
int32_t Until(uint32_t due, uint32_t now) { return static_cast<int32_t>(due - now); }
}  // namespace

uint32_t MonotonicClockMs() { return vplat::MonotonicMs(); }

void TimerList::Set(int32_t id, uint32_t periodMs, uint32_t now) {
  // A zero period would stay due at every call and hold NextDue at 0.
  const uint32_t period = std::max<uint32_t>(periodMs, 1);
  for (Timer& t : m_timers) {
    if (t.id == id) {
      t.period = period;
      t.due = now + period;
      return;
    }
  }
  m_timers.push_back(Timer{id, period, now + period});
}

void TimerList::Kill(int32_t id) {
  std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

void TimerList::Fire(uint32_t now, EventQueue* queue) {
  for (Timer& t : m_timers) {
    // Due 5 at now 0xFFFFFFFB gives 10, still waiting.
    if (Until(t.due, now) > 0) continue;
    Event ev;
    ev.type = kEvTimer;
    ev.id = t.id;
    ev.time = now;
    queue->Push(ev);
    t.due = now + t.period;
  }
}

int32_t TimerList::NextDue(uint32_t now) const {
  int32_t best = -1;
  for (const Timer& t : m_timers) {
    const int32_t wait = std::max(Until(t.due, now), 0);
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

}  // namespace wplat
