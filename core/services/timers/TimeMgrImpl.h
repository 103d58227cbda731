// The time manager behind ITimeMgr.
#pragma once

#include <vector>

#include "tarnc.h"
#include "tarnc/PlatTime.h"
#include "tarnc/TimeClock.h"

class CTimeMgr final : public ITimeMgr {
 public:
  // With startTick the manager's clock follows the timer clock of the
  // system object and a one-shot system timer wakes it when the next timer
  // falls due; without it the clock moves by 10 ms a delivered tick (tests
  // drive it). The clock starts at startClock (tests start it near its wrap).
  explicit CTimeMgr(bool startTick = true, uint32_t startClock = 0);
  ~CTimeMgr() override;

  void* Msg(MSGDISPATCH) override;

  uint32_t Clock() const { return m_clock; }

 private:
  struct Timer {
    IMObject* target;  // null: removed at its next expiry
    MSGID msg;
    uint32_t id;
    uint32_t interval;  // ms
    uint32_t due;       // clock value
    uint32_t paused;
    uint32_t serial;  // tells this timer from one added later under its id
  };
  static_assert(sizeof(Timer) == 32);

  void* OnTick(uint32_t arg);
  void* OnAdd(const MSGS_TimeAdd* r);
  void* OnRemove(uint32_t id);
  void* OnEnum(IMObject* receiver);
  void* OnRestart(const MSGS_TimeRestart* r);
  void* OnPause(uint32_t id);
  void* OnResume(uint32_t id);
  void* OnOnTimer();

  Timer* Find(uint32_t id);
  // Arms the wake-up for the next timer that can fall due, or none.
  void UpdateTick();
  // Brings the clock to the timer clock's time (when it follows it).
  void Sync();
  // Due when the clock has reached it, within half the clock's range: the
  // clock wraps after 49.7 days and due times wrap with it.
  bool IsDue(const Timer& t) const { return static_cast<int32_t>(m_clock - t.due) >= 0; }

  uint32_t m_clock;
  uint32_t m_tickPeriod = TIME_TICK_MS;
  uint32_t m_nextId = TIME_FIRST_ID;
  uint32_t m_nextSerial = 0;
  std::vector<Timer> m_timers;
  uint32_t m_startClock;
  uint32_t m_steppedMs = 0;                   // moved on by ticks that step time
  const vplat::Clock* m_timeClock = nullptr;  // the timer clock m_originNs is read on
  int64_t m_originNs = 0;                     // its time when the clock read m_startClock
  bool m_ticking;              // the clock follows the timer clock (not in tests that drive it)
  void* m_sysTimer = nullptr;  // the armed wake-up's timer record of the system object
  uint32_t m_armedDue = 0;     // the clock value it wakes at
};
