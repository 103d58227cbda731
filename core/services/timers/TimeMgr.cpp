#include <algorithm>
#include <cstdint>
#include <new>

#include "services/system/SystemMImpl.h"
#include "services/timers/TimeMgrImpl.h"

namespace {

TIMELEFTUPFN g_leftUpPeek = nullptr;

constexpr size_t kNotFound = static_cast<size_t>(-1);

}  // namespace

ITimeMgr* MakeTimeMgr() { return new (std::nothrow) CTimeMgr(); }

void TimeSetLeftUpPeek(TIMELEFTUPFN peek) { g_leftUpPeek = peek; }

void TimeSetClock(vplat::Clock* clock) { CSystemM::SetTimerClock(clock); }

CTimeMgr::CTimeMgr(bool startTick, uint32_t startClock)
    : m_clock(startClock), m_startClock(startClock), m_ticking(startTick) {
  m_timers.reserve(64);
  pgp[hTimeMgr] = this;
  Sync();
}

// The clock reads the timer clock's milliseconds since the manager began,
// and the steps of the ticks that step time. A change of timer clock (a
// test's) starts from the time the manager's clock reads.
void CTimeMgr::Sync() {
  if (!m_ticking) return;
  const vplat::Clock& clock = CSystemM::TimerClock();
  if (&clock != m_timeClock) {
    m_timeClock = &clock;
    m_originNs = clock.NowNs();
    m_startClock = m_clock - m_steppedMs;
  }
  const int64_t ms = (clock.NowNs() - m_originNs) / 1000000;
  m_clock = m_startClock + static_cast<uint32_t>(ms) + m_steppedMs;
}

// The program sleeps until the next timer falls due, however far off that
// is: one system timer is armed for the nearest due time, and none while no
// timer can fall due. A timer already due (a repeat held back while the
// left button is down) is looked at again a tick later.
void CTimeMgr::UpdateTick() {
  if (!m_ticking) return;
  IMObject* sys = pgp[hSystemM];
  if (!sys) return;
  bool any = false;
  uint32_t wait = UINT32_MAX;
  for (const Timer& t : m_timers) {
    if (t.paused) continue;
    any = true;
    const int32_t left = static_cast<int32_t>(t.due - m_clock);
    wait = std::min(wait, left > 0 ? static_cast<uint32_t>(left) : TIME_TICK_MS);
  }
  const uint32_t due = m_clock + wait;
  if (m_sysTimer && any && static_cast<int32_t>(m_armedDue - m_clock) > 0 &&
      static_cast<int32_t>(due - m_armedDue) >= 0)
    return;  // the armed wake-up comes first, or in time
  if (m_sysTimer) {
    sys->Msg(MSG_SysKillTimer, MpPtr(m_sysTimer));
    m_sysTimer = nullptr;
  }
  if (!any) return;
  MSGS_SysSetTimer r{this, MSG_TimeOnTimer, wait / 1000.0, 0, nullptr};
  m_sysTimer = sys->Msg(MSG_SysSetTimer, MpPtr(&r));
  m_armedDue = due;
}

CTimeMgr::~CTimeMgr() {
  // The tick's thread is stopped first, so nothing is posted after the
  // pending ticks are cancelled.
  if (m_sysTimer) {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysKillTimer, MpPtr(m_sysTimer));
  }
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQCancel r{this, 0};
    q->Msg(MSG_MQCancel, MpPtr(&r));
  }
  if (pgp[hTimeMgr] == this) pgp[hTimeMgr] = nullptr;
}

void* CTimeMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_TimeTick:
      return OnTick(static_cast<uint32_t>(mp));
    case MSG_TimeAdd:
      return OnAdd(MPARMPTR(const MSGS_TimeAdd*));
    case MSG_TimeRemove:
      return OnRemove(static_cast<uint32_t>(mp));
    case MSG_TimeEnum:
      return OnEnum(MPARMPTR(IMObject*));
    case MSG_TimeRestart:
      return OnRestart(MPARMPTR(const MSGS_TimeRestart*));
    case MSG_TimePause:
      return OnPause(static_cast<uint32_t>(mp));
    case MSG_TimeResume:
      return OnResume(static_cast<uint32_t>(mp));
    case MSG_TimeOnTimer:
      return OnOnTimer();
  }
  return IM_RTN_IGNORED;
}

CTimeMgr::Timer* CTimeMgr::Find(uint32_t id) {
  for (Timer& t : m_timers)
    if (t.id == id) return &t;
  return nullptr;
}

void* CTimeMgr::OnTick(uint32_t arg) {
  if (arg != TIME_TICK_WAKE) m_steppedMs += m_tickPeriod;
  if (m_ticking) {
    // The armed wake-up has fired, or is replaced: the next is armed after
    // the due timers ran.
    if (m_sysTimer && arg == TIME_TICK_WAKE) {
      if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysKillTimer, MpPtr(m_sysTimer));
      m_sysTimer = nullptr;
    }
    Sync();
  } else {
    m_clock += m_tickPeriod;
  }
  const size_t count = m_timers.size();
  size_t pos = 0;
  for (size_t walked = 0; walked < count && pos < m_timers.size(); ++walked) {
    const Timer& t = m_timers[pos];
    if (t.paused || !IsDue(t) || (t.id == TIME_ID_REPEAT && g_leftUpPeek && g_leftUpPeek())) {
      ++pos;
      continue;
    }
    if (!t.target) {
      m_timers.erase(m_timers.begin() + static_cast<ptrdiff_t>(pos));
      continue;
    }
    const uint32_t serial = t.serial;
    const bool again = t.target->Msg(t.msg, t.id) != nullptr;
    // The target may have added or removed timers meanwhile: find this one
    // again by its serial.
    size_t at = pos < m_timers.size() && m_timers[pos].serial == serial ? pos : kNotFound;
    for (size_t i = 0; at == kNotFound && i < m_timers.size(); ++i)
      if (m_timers[i].serial == serial) at = i;
    if (at == kNotFound) continue;  // removed by its target; the next one is at pos now
    if (again) {
      m_timers[at].due += m_timers[at].interval;  // late ticks catch up one interval a tick
      pos = at + 1;
    } else {
      m_timers.erase(m_timers.begin() + static_cast<ptrdiff_t>(at));
      pos = at;
    }
  }
  UpdateTick();
  return IM_RTN_NOTHING;
}

void* CTimeMgr::OnAdd(const MSGS_TimeAdd* r) {
  if (!r) return RtnU32(0);
  Sync();
  uint32_t id = r->id;
  if (id) {
    OnRemove(id);
  } else {
    id = m_nextId++;
  }
  m_timers.push_back(Timer{r->target, r->msg, id, r->interval, m_clock + r->interval, 0, ++m_nextSerial});
  UpdateTick();
  return RtnU32(id);
}

void* CTimeMgr::OnRemove(uint32_t id) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->id == id) {
      m_timers.erase(it);
      break;
    }
  }
  UpdateTick();
  return IM_RTN_NOTHING;
}

void* CTimeMgr::OnEnum(IMObject* receiver) {
  if (!receiver) return IM_RTN_NOTHING;
  for (size_t i = 0; i < m_timers.size(); ++i) {
    const Timer& t = m_timers[i];
    MSGS_TimeEnumItem item{t.id, t.target, t.msg, t.interval, t.paused};
    receiver->Msg(MSG_TimeEnumItem, MpPtr(&item));
  }
  return IM_RTN_NOTHING;
}

void* CTimeMgr::OnRestart(const MSGS_TimeRestart* r) {
  Timer* t = r ? Find(r->id) : nullptr;
  if (!t) return IM_RTN_NOTHING;
  Sync();
  if (r->interval) t->interval = r->interval;
  t->due = m_clock + t->interval;
  t->paused = 0;
  UpdateTick();
  return IM_RTN_NOTHING;
}

void* CTimeMgr::OnPause(uint32_t id) {
  if (Timer* t = Find(id)) t->paused = 1;
  UpdateTick();
  return IM_RTN_NOTHING;
}

void* CTimeMgr::OnResume(uint32_t id) {
  if (Timer* t = Find(id)) {
    Sync();
    t->due = m_clock + t->interval;
    t->paused = 0;
  }
  UpdateTick();
  return IM_RTN_NOTHING;
}

// On the timer thread: only a post to the main queue, which any thread may do.
void* CTimeMgr::OnOnTimer() {
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQPost r{this, MSG_TimeTick, 0, reinterpret_cast<void*>(uintptr_t{TIME_TICK_WAKE})};
    q->Msg(MSG_MQPost, MpPtr(&r));
  }
  return RtnU32(1);
}
