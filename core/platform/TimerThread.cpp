#include <atomic>

#include "tarnc/PlatThreads.h"
#include "tarnc/PlatTime.h"

namespace vplat {

// What the thread uses; shared with it, so that a timer stopped from its own
// callback can let the thread run to its end on its own.
struct TimerThread::State {
  Clock* clock = nullptr;
  WakeEvent wake;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  Callback callback;
  int64_t period = 0;
  bool periodic = false;
};

void TimerThread::Run(const std::shared_ptr<State>& s) {
  int64_t next = s->clock->NowNs() + s->period;
  while (!s->stop.load(std::memory_order_acquire)) {
    if (!s->clock->SleepUntil(next, s->wake)) continue;
    if (s->stop.load(std::memory_order_acquire)) break;
    bool again = s->callback();
    // A timer stopped from its callback may lose its clock right after.
    if (!s->periodic || !again || s->stop.load(std::memory_order_acquire)) break;
    next += s->period;
    int64_t now = s->clock->NowNs();
    // Periods missed while the thread was held up are skipped, not fired.
    if (next <= now) next += ((now - next) / s->period + 1) * s->period;
  }
  s->running.store(false, std::memory_order_release);
}

TimerThread::TimerThread(Clock* clock) : m_clock(clock ? clock : &MonotonicClock::Instance()) {}

TimerThread::~TimerThread() { Stop(); }

Status TimerThread::Start(int64_t periodNs, bool periodic, Callback callback) {
  Stop();
  if (periodNs <= 0) return Status(Err::kInvalidArgument, "timer: the period must be positive", 0);
  if (!callback) return Status(Err::kInvalidArgument, "timer: no callback", 0);
  auto state = std::make_shared<State>();
  if (!state->wake.Valid()) return Status(Err::kFailed, "timer: no wake-up event", 0);
  state->clock = m_clock;
  state->callback = std::move(callback);
  state->period = periodNs;
  state->periodic = periodic;
  state->running = true;
  m_state = state;
  m_thread = std::thread([state] { Run(state); });
  return {};
}

void TimerThread::Stop() {
  if (!m_state) return;
  m_state->stop.store(true, std::memory_order_release);
  m_state->wake.Signal();
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) {
      m_thread.detach();
    } else {
      m_thread.join();
    }
  }
  m_state.reset();
}

bool TimerThread::Running() const { return m_state && m_state->running.load(std::memory_order_acquire); }

}  // namespace vplat
