#include <atomic>
#include <condition_variable>
#include <mutex>

#include "TestSupport.h"

namespace {

constexpr int64_t kMs = 1000000;

// Records the clock time of every call, and lets the test wait for them.
class Recorder {
 public:
  explicit Recorder(const vplat::Clock& clock, bool again = true) : m_clock(clock), m_again(again) {}
  vplat::TimerThread::Callback Callback() {
    return [this] {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_times.push_back(m_clock.NowNs());
      m_changed.notify_all();
      return m_again.load();
    };
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_times.size() >= count; });
  }
  std::vector<int64_t> Times() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_times;
  }
  void SetAgain(bool again) { m_again = again; }

 private:
  const vplat::Clock& m_clock;
  std::atomic<bool> m_again;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<int64_t> m_times;
};

TEST(TimerThread, NeverFiresBeforeItsTimeOnAControlledClock) {
  vplat::ManualClock clock(1000 * kMs);
  Recorder recorder(clock);
  vplat::TimerThread timer(&clock);
  ASSERT_TRUE(timer.Start(10 * kMs, true, recorder.Callback()).Ok());

  // Each step: how far to move the clock, and how many calls there must be
  // once the timer thread has seen the new time.
  struct Step {
    int64_t advance;
    size_t calls;
  } steps[] = {
      {0, 0},        {10 * kMs - 1, 0},          // one nanosecond early
      {1, 1},                                    // due at 1010 ms
      {5 * kMs, 1},  {5 * kMs - 1, 1},  {1, 2},  // 1020 ms
      {35 * kMs, 3},                             // late: fires once, skips the periods it missed
      {4 * kMs, 3},                              // 1059 ms: the next is due at 1060, not earlier
      {kMs, 4},
  };
  for (const Step& s : steps) {
    clock.Advance(s.advance);
    if (s.calls > recorder.Times().size()) {
      ASSERT_TRUE(recorder.WaitFor(s.calls));
    }
    ASSERT_TRUE(clock.WaitForSleepers(1)) << "the timer thread did not go back to sleep";
    EXPECT_EQ(recorder.Times().size(), s.calls) << "at " << clock.NowNs() / kMs << " ms";
  }
  EXPECT_EQ(recorder.Times(), (std::vector<int64_t>{1010 * kMs, 1020 * kMs, 1055 * kMs, 1060 * kMs}));
  timer.Stop();
  EXPECT_FALSE(timer.Running());
}

TEST(TimerThread, OneShotAndCallbackThatAnswersFalseEnd) {
  for (bool periodic : {false, true}) {
    vplat::ManualClock clock;
    Recorder recorder(clock, /*again=*/false);
    vplat::TimerThread timer(&clock);
    ASSERT_TRUE(timer.Start(5 * kMs, periodic, recorder.Callback()).Ok());
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(5 * kMs);
    ASSERT_TRUE(recorder.WaitFor(1));
    for (int i = 0; i < 200 && timer.Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(timer.Running());
    clock.Advance(50 * kMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.Times().size(), 1u);
  }
}

TEST(TimerThread, StopsPromptlyWhileSleepingAndFromItsOwnCallback) {
  vplat::ManualClock clock;
  vplat::TimerThread sleeping(&clock);
  ASSERT_TRUE(sleeping.Start(1000 * kMs, true, [] { return true; }).Ok());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  sleeping.Stop();  // must not wait for the clock
  EXPECT_FALSE(sleeping.Running());

  auto self = std::make_unique<vplat::TimerThread>(&clock);
  std::atomic<int> calls{0};
  vplat::TimerThread* raw = self.get();
  ASSERT_TRUE(raw->Start(kMs, true,
                         [&] {
                           ++calls;
                           raw->Stop();
                           return true;
                         })
                  .Ok());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(kMs);
  for (int i = 0; i < 200 && calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  clock.Advance(10 * kMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls.load(), 1);
  self.reset();
}

TEST(TimerThread, RefusesBadArguments) {
  vplat::TimerThread timer;
  EXPECT_EQ(timer.Start(0, true, [] { return true; }).Code(), vplat::Err::kInvalidArgument);
  EXPECT_EQ(timer.Start(kMs, true, nullptr).Code(), vplat::Err::kInvalidArgument);
  EXPECT_FALSE(timer.Running());
}

TEST(TimerThread, OnTheMonotonicClockEachCallComesNoEarlierThanItsPeriod) {
  Recorder recorder(vplat::MonotonicClock::Instance());
  vplat::TimerThread timer;
  int64_t start = vplat::MonotonicNs();
  ASSERT_TRUE(timer.Start(2 * kMs, true, recorder.Callback()).Ok());
  ASSERT_TRUE(recorder.WaitFor(5));
  timer.Stop();
  std::vector<int64_t> times = recorder.Times();
  EXPECT_GE(times[0] - start, 2 * kMs);
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(times[i] - start, static_cast<int64_t>(i + 1) * 2 * kMs);
}

TEST(Clocks, MonotonicReadingsAgreeAndNeverGoBack) {
  int64_t a = vplat::MonotonicNs();
  int64_t ticks = vplat::MonotonicTicks();
  int64_t b = vplat::MonotonicNs();
  EXPECT_LE(a, b);
  EXPECT_GE(ticks, a / 100);
  EXPECT_LE(ticks, b / 100);
  EXPECT_EQ(vplat::PerfFrequency(), 1000000000);
  EXPECT_LE(b, vplat::PerfCounter());
  int64_t now = vplat::SystemTimeTicks();
  EXPECT_GT(now, vplat::TicksFromUnix(1600000000, 0));  // after 2020
}

}  // namespace
