#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "services/system/tests/SysTestSupport.h"

namespace sys_timers_test {

namespace {

constexpr int64_t kMs = 1000000;

// A timer target on the timer thread: counts its calls and answers as told.
class Target : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    std::lock_guard lk(m_lock);
    if (idMsg != 0x7002) return nullptr;
    args.push_back(mp);
    threads.insert(std::this_thread::get_id());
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
  std::set<std::thread::id> threads;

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
  }
  void TearDown() override {
    SysFixture::TearDown();
    CSystemM::SetTimerClock(nullptr);
  }
  void* Set(Target* t, double seconds, bool periodic) {
    MSGS_SysSetTimer r{t, 0x7002, seconds, periodic ? 1u : 0u, reinterpret_cast<void*>(0x55)};
    return Sys()->Msg(MSG_SysSetTimer, MpPtr(&r));
  }
  // Moves the clock once the timer thread sleeps, and lets it see it.
  void Advance(int64_t ns) {
    ASSERT_TRUE(m_clock.WaitForSleepers(1));
    m_clock.Advance(ns);
  }
  vplat::ManualClock m_clock{0};
};

TEST_F(SysTimers, PeriodicTimerRunsUntilItsTargetAnswersZero) {
  Target t;
  void* timer = Set(&t, 0.0105, true);  // whole milliseconds: 10
  ASSERT_NE(timer, nullptr);
  Advance(10 * kMs - 1);
  Advance(1);
  ASSERT_TRUE(t.WaitFor(1));
  Advance(10 * kMs);
  ASSERT_TRUE(t.WaitFor(2));
  EXPECT_EQ(t.args, (std::vector<MPPTR>{0x55, 0x55}));
  t.again = false;
  Advance(10 * kMs);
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
  ASSERT_TRUE(m_clock.WaitForSleepers(1));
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

// Every timer, the time manager's tick among them, runs on the one timer
// thread.
TEST_F(SysTimers, AllTimersShareTheOneTimerThread) {
  Target fast, slow;
  ASSERT_NE(Set(&fast, 0.01, true), nullptr);
  ASSERT_NE(Set(&slow, 0.02, true), nullptr);
  Advance(10 * kMs);
  ASSERT_TRUE(fast.WaitFor(1));
  Advance(10 * kMs);
  ASSERT_TRUE(fast.WaitFor(2));
  ASSERT_TRUE(slow.WaitFor(1));
  ASSERT_TRUE(m_clock.WaitForSleepers(1));
  ASSERT_EQ(fast.threads.size(), 1u);
  EXPECT_EQ(fast.threads, slow.threads);
  EXPECT_EQ(fast.threads.count(std::this_thread::get_id()), 0u);
}

// A console program that ends without the shut-down: by a plain exit, or
// after releasing the system object. The timer thread must not run on into
// the program's static destructors. Each round runs in a child process on
// the real clock, with the time manager's 10 ms tick going.
bool g_exitChild = false;

}  // namespace

// The child's leaks at a plain exit are what the test is about; they are not
// reported there.
extern "C" int __lsan_is_turned_off() { return g_exitChild ? 1 : 0; }

namespace {

TEST(SysTimersAtExit, ProgramEndsCleanlyWithTheTimerThreadRunning) {
  vtest::TempDir tmp;
  vplat::FolderEnv env;
  env.home = tmp / "home";
  env.configHome = tmp / "config";
  env.dataHome = tmp / "data";
  env.programFile = tmp / "prefix/bin/velmora";
  vplat::MakeFolder(env.home + "/Desktop", true);
  vplat::MakeFolder(tmp / "prefix/bin", true);
  CSystemM::SetFolderEnv(&env);
  for (bool release : {false, true}) {
    for (int round = 0; round < 15; ++round) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        g_exitChild = true;
        GetGPAdr();
        InitGPPtrs();
        ISystem* sys = InitConApp();
        if (!sys || !pgp[hTimeMgr]) ::_exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(25 + round % 5));
        if (release) sys->Release();
        std::exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status)) << (release ? "released" : "plain exit") << ", round " << round
                                     << ": ended by signal " << WTERMSIG(status);
      ASSERT_EQ(WEXITSTATUS(status), 0) << (release ? "released" : "plain exit") << ", round " << round;
    }
  }
  CSystemM::SetFolderEnv(nullptr);
}

}  // namespace

}  // namespace sys_timers_test
