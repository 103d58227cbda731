// Time: wall time in 100-ns ticks since 1601, the monotonic clock, the
// injectable clock of the timer thread, and the local time zone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

class WakeEvent;

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochTicks = 116444736000000000;  // 1970-01-01 in ticks since 1601

TARNC_API int64_t TicksFromUnix(int64_t seconds, int64_t nanoseconds);
// The inverse; nanoseconds is always 0..999999999.
TARNC_API void UnixFromTicks(int64_t ticks, int64_t* seconds, int64_t* nanoseconds);

TARNC_API int64_t SystemTimeTicks();  // now, UTC
TARNC_API int64_t MonotonicNs();      // CLOCK_MONOTONIC
TARNC_API int64_t MonotonicTicks();   // the same in 100-ns ticks
TARNC_API uint32_t MonotonicMs();     // the same in milliseconds, wrapping
// The performance counter: monotonic nanoseconds, at this frequency.
TARNC_API int64_t PerfCounter();
TARNC_API int64_t PerfFrequency();

// The clock a timer thread reads and sleeps on; tests give it one they
// drive.
class TARNC_API Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowNs() const = 0;
  // Sleeps until the clock reads deadlineNs or later (answers true) or until
  // wake is signalled or the sleep is cut short for any other reason
  // (answers false; the caller looks at its state and sleeps again).
  virtual bool SleepUntil(int64_t deadlineNs, WakeEvent& wake) = 0;
};

// CLOCK_MONOTONIC.
class TARNC_API MonotonicClock : public Clock {
 public:
  int64_t NowNs() const override;
  bool SleepUntil(int64_t deadlineNs, WakeEvent& wake) override;
  static MonotonicClock& Instance();
};

// A clock that moves only when told. Advancing it wakes its sleepers, which
// look at the new time.
class TARNC_API ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t startNs = 0) : m_now(startNs) {}
  int64_t NowNs() const override;
  bool SleepUntil(int64_t deadlineNs, WakeEvent& wake) override;
  void Advance(int64_t ns);
  void Set(int64_t ns);
  // Waits (up to timeoutMs) until at least count sleepers sleep having seen
  // the current time; false on timeout.
  bool WaitForSleepers(size_t count, int64_t timeoutMs = 5000);

 private:
  struct Sleeper {
    WakeEvent* wake;
    uint64_t seen;
  };
  void Changed();

  mutable std::mutex m_mutex;
  std::condition_variable m_idle;
  int64_t m_now;
  uint64_t m_generation = 0;
  std::vector<Sleeper> m_sleepers;
};

// The timer thread: one thread that serves any number of timers, calling
// each timer's callback when its period has passed on the thread's clock:
// never before, however the thread is woken. A periodic timer goes on while
// its callback answers true; a late timer fires once and skips the periods
// it missed rather than firing in a burst. Callbacks run one at a time on
// the timer thread. The thread starts with the first timer and ends with
// Stop or the object. Every member may be called from any thread, the
// timer thread's callbacks included.
class TARNC_API TimerThread {
 public:
  using Callback = std::function<bool()>;
  using Id = uint64_t;  // never 0, never reused by the object

  // The clock must outlive the thread; null is the monotonic clock.
  explicit TimerThread(Clock* clock = nullptr);
  ~TimerThread();
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  // Adds a timer whose first call comes periodNs after now.
  Status Add(int64_t periodNs, bool periodic, Callback callback, Id* id);
  // Takes the timer out and, when its callback is running on the timer
  // thread, waits for it to return (unless called from that callback).
  // False when the timer had ended already.
  bool Remove(Id id);
  // Takes every timer out and ends the thread: waits for it, or, called
  // from a callback, lets it end on its own once the callback returns.
  void Stop();
  bool Running() const;  // the thread is alive
  size_t Count() const;  // timers waiting to fire

 private:
  struct State;
  static void Run(const std::shared_ptr<State>& state);
  std::shared_ptr<State> CurrentState() const;

  Clock* m_clock;
  mutable std::mutex m_lock;  // guards the two below; never held while waiting for the thread
  std::shared_ptr<State> m_state;
  std::thread m_thread;
  Id m_lastId = 0;
};

struct TimeZoneInfo {
  int32_t biasMinutes = 0;          // UTC minus local time now, in minutes
  int32_t standardBiasMinutes = 0;  // the same outside daylight time
  bool daylight = false;            // daylight time is in force
  std::string name;                 // the zone's abbreviation, such as "CEST"
};

// The local time zone as it stands at the given time (seconds since 1970).
TARNC_API TimeZoneInfo LocalTimeZone(int64_t unixSeconds);
TARNC_API TimeZoneInfo LocalTimeZone();

}  // namespace vplat
