#include <algorithm>
#include <condition_variable>
#include <system_error>

#include "tarnc/PlatThreads.h"
#include "tarnc/PlatTime.h"

namespace vplat {

// What one run of the thread uses. The thread holds it too, so that a
// thread stopped from its own callback can run to its end after the object
// has let go of it; a new run gets a new state.
struct TimerThread::State {
  explicit State(Clock* c) : clock(c) {}

  struct Timer {
    Id id;
    int64_t due;
    int64_t period;
    bool periodic;
    std::shared_ptr<Callback> callback;
  };

  Clock* const clock;
  WakeEvent wake;  // a timer was added or the thread is to end
  std::mutex mutex;
  std::condition_variable returned;  // a callback has returned
  std::vector<Timer> timers;         // guarded by mutex, as are the two below
  Id current = 0;                    // the timer whose callback runs
  bool stop = false;

  std::vector<Timer>::iterator Find(Id id) {
    return std::find_if(timers.begin(), timers.end(), [id](const Timer& t) { return t.id == id; });
  }
};

void TimerThread::Run(const std::shared_ptr<State>& s) {
  // The starter holds the lock until the thread is stored, so nothing here
  // runs before that.
  std::unique_lock lk(s->mutex);
  while (!s->stop) {
    int64_t next = INT64_MAX;
    for (const State::Timer& t : s->timers) next = std::min(next, t.due);
    lk.unlock();
    const bool reached = s->clock->SleepUntil(next, s->wake);
    lk.lock();
    if (!reached) continue;  // woken: the timers may have changed
    const int64_t now = s->clock->NowNs();
    while (!s->stop) {
      auto due = s->timers.end();
      for (auto it = s->timers.begin(); it != s->timers.end(); ++it)
        if (it->due <= now && (due == s->timers.end() || it->due < due->due)) due = it;
      if (due == s->timers.end()) break;
      const Id id = due->id;
      const std::shared_ptr<Callback> callback = due->callback;
      s->current = id;
      lk.unlock();
      const bool again = (*callback)();
      lk.lock();
      s->current = 0;
      s->returned.notify_all();
      auto it = s->Find(id);
      if (it == s->timers.end()) continue;  // removed by its callback or meanwhile
      if (!it->periodic || !again) {
        s->timers.erase(it);
        continue;
      }
      it->due += it->period;
      // Periods missed while the thread was held up are skipped, not fired.
      const int64_t later = s->clock->NowNs();
      if (it->due <= later) it->due += ((later - it->due) / it->period + 1) * it->period;
    }
  }
}

TimerThread::TimerThread(Clock* clock) : m_clock(clock ? clock : &MonotonicClock::Instance()) {}

TimerThread::~TimerThread() { Stop(); }

std::shared_ptr<TimerThread::State> TimerThread::CurrentState() const {
  std::lock_guard guard(m_lock);
  return m_state;
}

Status TimerThread::Add(int64_t periodNs, bool periodic, Callback callback, Id* id) {
  if (id) *id = 0;
  if (periodNs <= 0) return Status(Err::kInvalidArgument, "timer: the period must be positive", 0);
  if (!callback) return Status(Err::kInvalidArgument, "timer: no callback", 0);
  auto shared = std::make_shared<Callback>(std::move(callback));
  std::lock_guard guard(m_lock);
  if (!m_state) {
    auto fresh = std::make_shared<State>(m_clock);
    if (!fresh->wake.Valid()) return Status(Err::kFailed, "timer: no wake-up event", 0);
    m_state = std::move(fresh);
  }
  const std::shared_ptr<State>& s = m_state;
  {
    std::lock_guard lk(s->mutex);
    if (!m_thread.joinable()) {
      try {
        m_thread = std::thread([s] { Run(s); });
      } catch (const std::system_error&) {
        return Status(Err::kFailed, "timer: no thread", 0);
      }
    }
    s->timers.push_back({++m_lastId, s->clock->NowNs() + periodNs, periodNs, periodic, std::move(shared)});
    if (id) *id = m_lastId;
  }
  s->wake.Signal();
  return {};
}

bool TimerThread::Remove(Id id) {
  std::shared_ptr<State> s;
  bool onTimerThread = false;  // which cannot wait for the callback it runs
  {
    std::lock_guard guard(m_lock);
    s = m_state;
    onTimerThread = m_thread.get_id() == std::this_thread::get_id();
  }
  if (!s || id == 0) return false;
  std::shared_ptr<Callback> gone;  // let go of outside the lock
  std::unique_lock lk(s->mutex);
  auto it = s->Find(id);
  const bool found = it != s->timers.end();
  if (found) {
    gone = std::move(it->callback);
    s->timers.erase(it);
  }
  if (!onTimerThread) s->returned.wait(lk, [&] { return s->current != id; });
  return found;
}

void TimerThread::Stop() {
  std::shared_ptr<State> s;
  std::thread thread;
  {
    std::lock_guard guard(m_lock);
    s = std::move(m_state);
    thread = std::move(m_thread);
  }
  if (!s) return;
  std::vector<State::Timer> gone;
  {
    std::lock_guard lk(s->mutex);
    s->stop = true;
    gone.swap(s->timers);
  }
  s->wake.Signal();
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();  // it ends once the callback that called this returns
  else
    thread.join();
}

bool TimerThread::Running() const {
  std::lock_guard guard(m_lock);
  return m_thread.joinable();
}

size_t TimerThread::Count() const {
  const std::shared_ptr<State> s = CurrentState();
  if (!s) return 0;
  std::lock_guard lk(s->mutex);
  return s->timers.size();
}

}  // namespace vplat
