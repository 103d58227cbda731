// Timers of MSG_SysSetTimer: each runs on a timer thread of its own, so its
// target's Msg runs on that thread and must only do thread-safe work.
#include <cmath>
#include <mutex>
#include <new>
#include <unordered_set>

#include "services/system/SystemMImpl.h"

namespace {

struct SysTimer {
  vplat::TimerThread thread;  // destroyed first: its callback may still run until then
  explicit SysTimer(vplat::Clock* clock) : thread(clock) {}
};

vplat::Clock* g_clock = nullptr;

// The timers that live. A timer ends either by MSG_SysKillTimer or on its
// own thread (a one-shot timer, or a target that answered 0); whoever takes
// it out of this set frees it, so it is freed once.
std::mutex g_lock;
std::unordered_set<SysTimer*> g_live;

bool TakeOut(SysTimer* t) {
  std::lock_guard lk(g_lock);
  return g_live.erase(t) == 1;
}

}  // namespace

void CSystemM::SetTimerClock(vplat::Clock* clock) { g_clock = clock; }

void* CSystemM::OnSetTimer(const MSGS_SysSetTimer* r) {
  if (!r || !r->target || !std::isfinite(r->period) || r->period <= 0 || r->period > 4294967.0)
    return nullptr;
  // Truncated to whole milliseconds; the small term keeps 0.01 s at 10 ms
  // whatever the rounding of its binary form.
  const auto ms = static_cast<uint32_t>(r->period * 1000.0 + 1e-9);
  if (ms == 0) return nullptr;
  auto* t = new (std::nothrow) SysTimer(g_clock);
  if (!t) return nullptr;
  // Held until the thread is fully started, so that a timer ending at once
  // is not freed under the start.
  std::unique_lock lk(g_lock);
  g_live.insert(t);
  IMObject* target = r->target;
  const MSGID msg = r->msg;
  const auto arg = reinterpret_cast<MPPTR>(r->arg);
  const bool periodic = r->periodic != 0;
  vplat::Status st = t->thread.Start(int64_t{ms} * 1000000, periodic, [t, target, msg, arg, periodic] {
    const bool again = target->Msg(msg, arg) != nullptr;
    if (periodic && again) return true;
    // Ended here: freed on this thread, where the timer's thread object
    // only lets go of the thread it runs on.
    if (TakeOut(t)) delete t;
    return false;
  });
  if (!st) {
    g_live.erase(t);
    lk.unlock();
    delete t;
    return nullptr;
  }
  return t;
}

void* CSystemM::OnKillTimer(void* timer) {
  auto* t = static_cast<SysTimer*>(timer);
  // A timer that already ended on its own is gone; nothing is left to stop.
  if (t && TakeOut(t)) delete t;  // waits for a callback that is running
  return IM_RTN_NOTHING;
}
