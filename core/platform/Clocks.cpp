/*
 * Reads the system's real-time and monotonic clocks, converts between Unix time and 100-nanosecond
 * ticks, and provides clocks that a thread can sleep on. MonotonicClock sleeps against real time,
 * while ManualClock moves only through Advance and Set, which signal its registered sleepers. Its
 * time, sleeper list and generation share one mutex.
 */
#include <time.h>

#include <algorithm>

#include "tarnc/PlatThreads.h"
#include "tarnc/PlatTime.h"

namespace vplat {

int64_t TicksFromUnix(int64_t seconds, int64_t nanoseconds) {
  return kUnixEpochTicks + seconds * kTicksPerSecond + nanoseconds / 100;
}

void UnixFromTicks(int64_t ticks, int64_t* seconds, int64_t* nanoseconds) {
  int64_t since = ticks - kUnixEpochTicks;
  int64_t s = since / kTicksPerSecond;
  int64_t rest = since % kTicksPerSecond;
  // Division rounds toward zero, so times before 1970 need a step down: one tick before the epoch
  // becomes second -1 and 999999900 nanoseconds.
  if (rest < 0) {
    rest += kTicksPerSecond;
    --s;
  }
  *seconds = s;
  *nanoseconds = rest * 100;
}

int64_t SystemTimeTicks() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return TicksFromUnix(ts.tv_sec, ts.tv_nsec);
}

int64_t MonotonicNs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MonotonicTicks() { return MonotonicNs() / 100; }

// Keeps the low 32 bits, so the count starts again from zero about every 49.7 days.
uint32_t MonotonicMs() { return static_cast<uint32_t>(MonotonicNs() / 1000000); }

int64_t PerfCounter() { return MonotonicNs(); }

int64_t PerfFrequency() { return 1000000000; }

int64_t MonotonicClock::NowNs() const { return MonotonicNs(); }

bool MonotonicClock::SleepUntil(int64_t deadlineNs, WakeEvent& wake) {
  if (MonotonicNs() >= deadlineNs) return true;
  if (wake.WaitUntilNs(deadlineNs)) return false;
  return MonotonicNs() >= deadlineNs;
}

MonotonicClock& MonotonicClock::Instance() {
  // Never destroyed: a timer thread may still read it while the program's
  // static objects are being destroyed.
  static MonotonicClock* const clock = new MonotonicClock;
  return *clock;
}

int64_t ManualClock::NowNs() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_now;
}

bool ManualClock::SleepUntil(int64_t deadlineNs, WakeEvent& wake) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_now >= deadlineNs) return true;
    // Registered under the lock that guards the time, so that an advance
    // after this look always reaches this sleeper.
    m_sleepers.push_back({&wake, m_generation});
  }
  m_idle.notify_all();
  // Waits without the mutex, which Advance and Set need in order to signal.
  wake.Wait(-1);
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it =
      std::find_if(m_sleepers.begin(), m_sleepers.end(), [&](const Sleeper& s) { return s.wake == &wake; });
  if (it != m_sleepers.end()) m_sleepers.erase(it);
  // False only means look again; the next call returns true if the deadline has been reached.
  return false;
}

void ManualClock::Advance(int64_t ns) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_now += ns;
  Changed();
}

void ManualClock::Set(int64_t ns) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_now = ns;
  Changed();
}

void ManualClock::Changed() {
  ++m_generation;
  for (const Sleeper& s : m_sleepers) s.wake->Signal();
}

bool ManualClock::WaitForSleepers(size_t count, int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    size_t current = 0;
    // A sleeper registered before the latest change has not looked at the new time yet, so it does
    // not count.
    for (const Sleeper& s : m_sleepers) current += s.seen == m_generation ? 1 : 0;
    return current >= count;
  });
}

}  // namespace vplat
