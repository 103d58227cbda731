#include <atomic>
#include <condition_variable>
#include <mutex>

#include "services/system/tests/SysTestSupport.h"

namespace {

constexpr int64_t kMs = 1000000;

// A timer target on the timer thread: counts its calls and answers as told.
class Target : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    std::lock_guard lk(m_lock);
    if (idMsg != 0x7002) return nullptr;
    args.push_back(mp);
    m_changed.notify_all();
    return again ? RtnU32(1) : nullptr;
  }
  bool WaitFor(size_t count) {
    std::unique_lock lk(m_lock);
    return m_changed.wait_for(lk, std::chrono::seconds(5), [&] { return args.size() >= count; });
  }
  size_t Count() {
    std::lock_guard lk(m_lock);
    return args.size();
  }
  std::atomic<bool> again{true};
  std::vector<MPPTR> args;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
};

class SysTimers : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    CSystemM::SetTimerClock(&m_clock);
    Start();
    // The time manager's own tick sleeps on the same clock.
    m_base = pgp[hTimeMgr] ? 1 : 0;
  }
  void TearDown() override {
    SysFixture::TearDown();
    CSystemM::SetTimerClock(nullptr);
  }
  void* Set(Target* t, double seconds, bool periodic) {
    MSGS_SysSetTimer r{t, 0x7002, seconds, periodic ? 1u : 0u, reinterpret_cast<void*>(0x55)};
    return Sys()->Msg(MSG_SysSetTimer, MpPtr(&r));
  }
  // Moves the clock once the timer threads sleep, and lets them see it.
  void Advance(int64_t ns, size_t sleepers) {
    ASSERT_TRUE(m_clock.WaitForSleepers(m_base + sleepers));
    m_clock.Advance(ns);
  }
  vplat::ManualClock m_clock{0};
  size_t m_base = 0;
};

TEST_F(SysTimers, PeriodicTimerRunsUntilItsTargetAnswersZero) {
  Target t;
  void* timer = Set(&t, 0.0105, true);  // whole milliseconds: 10
  ASSERT_NE(timer, nullptr);
  Advance(10 * kMs - 1, 1);
  Advance(1, 1);
  ASSERT_TRUE(t.WaitFor(1));
  Advance(10 * kMs, 1);
  ASSERT_TRUE(t.WaitFor(2));
  EXPECT_EQ(t.args, (std::vector<MPPTR>{0x55, 0x55}));
  t.again = false;
  Advance(10 * kMs, 1);
  ASSERT_TRUE(t.WaitFor(3));
  // It ended and freed itself: killing it now changes nothing.
  Sys()->Msg(MSG_SysKillTimer, MpPtr(timer));
  m_clock.Advance(100 * kMs);
  EXPECT_EQ(t.Count(), 3u);
}

TEST_F(SysTimers, OneShotFiresOnceAndKilledTimersNever) {
  Target once, killed;
  void* a = Set(&once, 0.05, false);
  void* b = Set(&killed, 0.05, true);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(m_clock.WaitForSleepers(m_base + 2));
  Sys()->Msg(MSG_SysKillTimer, MpPtr(b));
  m_clock.Advance(50 * kMs);
  ASSERT_TRUE(once.WaitFor(1));
  m_clock.Advance(500 * kMs);
  EXPECT_EQ(once.Count(), 1u);
  EXPECT_EQ(killed.Count(), 0u);
}

TEST_F(SysTimers, RefusesWhatCannotBeATimer) {
  Target t;
  for (double seconds : {0.0, 0.0004, -1.0, 1e12}) EXPECT_EQ(Set(&t, seconds, true), nullptr) << seconds;
  MSGS_SysSetTimer none{nullptr, 0x7002, 1.0, 1, nullptr};
  EXPECT_EQ(Sys()->Msg(MSG_SysSetTimer, MpPtr(&none)), nullptr);
  Sys()->Msg(MSG_SysKillTimer, 0);
}

}  // namespace
