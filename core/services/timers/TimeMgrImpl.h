// The time manager behind ITimeMgr.
#pragma once

#include <vector>

#include "tarnc.h"

class CTimeMgr final : public ITimeMgr {
 public:
  // With startTick the manager runs its 10 ms tick through the system
  // object while any timer waits; the clock starts at startClock (tests start it near its wrap).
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

  void* OnTick();
  void* OnAdd(const MSGS_TimeAdd* r);
  void* OnRemove(uint32_t id);
  void* OnEnum(IMObject* receiver);
  void* OnRestart(const MSGS_TimeRestart* r);
  void* OnPause(uint32_t id);
  void* OnResume(uint32_t id);
  void* OnOnTimer();

  Timer* Find(uint32_t id);
  // Starts the tick when a timer may fall due, stops it when none can.
  void UpdateTick();
  // Due when the clock has reached it, within half the clock's range: the
  // clock wraps after 49.7 days and due times wrap with it.
  bool IsDue(const Timer& t) const { return static_cast<int32_t>(m_clock - t.due) >= 0; }

  uint32_t m_clock;
  uint32_t m_tickPeriod = TIME_TICK_MS;
  uint32_t m_nextId = TIME_FIRST_ID;
  uint32_t m_nextSerial = 0;
  std::vector<Timer> m_timers;
  bool m_ticking;              // the tick runs while timers wait (not in tests that drive it)
  void* m_sysTimer = nullptr;  // the tick's timer record of the system object
};
