// Timers of MSG_SysSetTimer: all of them run on the one timer thread, so a
// target's Msg runs on that thread and must only do thread-safe work. The
// record that stands for a timer is its id on that thread: a timer that has
// ended is simply not found any more.
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "services/system/SystemMImpl.h"

namespace {

vplat::Clock* g_clock = nullptr;

// Made with the first timer. The system object's end stops it; a program
// that ends without that stops it when its static objects go.
std::mutex g_timersLock;
std::shared_ptr<vplat::TimerThread> g_timers;

// Held by each caller while it uses the thread, so that a stop elsewhere
// never frees it under the caller.
std::shared_ptr<vplat::TimerThread> Timers(bool make) {
  std::lock_guard lk(g_timersLock);
  if (!g_timers && make) {
    auto* made = new (std::nothrow) vplat::TimerThread(g_clock);
    if (made) g_timers.reset(made);
  }
  return g_timers;
}

}  // namespace

void CSystemM::SetTimerClock(vplat::Clock* clock) { g_clock = clock; }

vplat::Clock& CSystemM::TimerClock() { return g_clock ? *g_clock : vplat::MonotonicClock::Instance(); }

void CSystemM::StopTimers() {
  std::shared_ptr<vplat::TimerThread> timers;
  {
    std::lock_guard lk(g_timersLock);
    timers.swap(g_timers);
  }
  if (timers) timers->Stop();
}

void* CSystemM::OnSetTimer(const MSGS_SysSetTimer* r) {
  if (!r || !r->target || !std::isfinite(r->period) || r->period <= 0 || r->period > 4294967.0)
    return nullptr;
  // Truncated to whole milliseconds; the small term keeps 0.01 s at 10 ms
  // whatever the rounding of its binary form.
  const auto ms = static_cast<uint32_t>(r->period * 1000.0 + 1e-9);
  if (ms == 0) return nullptr;
  const std::shared_ptr<vplat::TimerThread> timers = Timers(true);
  if (!timers) return nullptr;
  IMObject* target = r->target;
  const MSGID msg = r->msg;
  const auto arg = reinterpret_cast<MPPTR>(r->arg);
  const bool periodic = r->periodic != 0;
  vplat::TimerThread::Id id = 0;
  vplat::Status st = timers->Add(
      int64_t{ms} * 1000000, periodic,
      [target, msg, arg, periodic] {
        const bool again = target->Msg(msg, arg) != nullptr;
        return periodic && again;
      },
      &id);
  return st ? reinterpret_cast<void*>(static_cast<uintptr_t>(id)) : nullptr;
}

void* CSystemM::OnKillTimer(void* timer) {
  // Waits for a callback of the timer that is running; a timer that ended
  // on its own is not there any more.
  if (timer) {
    if (const std::shared_ptr<vplat::TimerThread> timers = Timers(false))
      timers->Remove(static_cast<vplat::TimerThread::Id>(reinterpret_cast<uintptr_t>(timer)));
  }
  return IM_RTN_NOTHING;
}
