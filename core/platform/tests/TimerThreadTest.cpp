#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "TestSupport.h"

namespace timer_thread_test {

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

// Waits up to 5 s for the condition, looking every millisecond.
template <typename F>
bool Eventually(F done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(TimerThread, NeverFiresBeforeItsTimeOnAControlledClock) {
  vplat::ManualClock clock(1000 * kMs);
  Recorder recorder(clock);
  vplat::TimerThread timer(&clock);
  vplat::TimerThread::Id id = 0;
  ASSERT_TRUE(timer.Add(10 * kMs, true, recorder.Callback(), &id).Ok());
  EXPECT_NE(id, 0u);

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
  EXPECT_EQ(timer.Count(), 0u);
}

TEST(TimerThread, OneShotAndCallbackThatAnswersFalseEnd) {
  for (bool periodic : {false, true}) {
    vplat::ManualClock clock;
    Recorder recorder(clock, /*again=*/false);
    vplat::TimerThread timer(&clock);
    vplat::TimerThread::Id id = 0;
    ASSERT_TRUE(timer.Add(5 * kMs, periodic, recorder.Callback(), &id).Ok());
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(5 * kMs);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_TRUE(Eventually([&] { return timer.Count() == 0; })) << periodic;
    EXPECT_TRUE(timer.Running());  // the thread waits for the next timer
    clock.Advance(50 * kMs);
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_EQ(recorder.Times().size(), 1u);
    EXPECT_FALSE(timer.Remove(id));  // it has ended already
  }
}

// Every timer is served by the one thread, in the order they fall due, and
// a removed timer never fires again.
TEST(TimerThread, ManyTimersShareOneThreadInDueOrder) {
  vplat::ManualClock clock;
  vplat::TimerThread timer(&clock);
  std::mutex lock;
  std::vector<std::pair<int, int64_t>> calls;
  std::set<std::thread::id> threads;
  auto callback = [&](int which) {
    return [&, which] {
      std::lock_guard<std::mutex> g(lock);
      calls.emplace_back(which, clock.NowNs() / kMs);
      threads.insert(std::this_thread::get_id());
      return true;
    };
  };
  vplat::TimerThread::Id ten = 0, twentyfive = 0, seven = 0;
  ASSERT_TRUE(timer.Add(10 * kMs, true, callback(10), &ten).Ok());
  ASSERT_TRUE(timer.Add(25 * kMs, true, callback(25), &twentyfive).Ok());
  ASSERT_TRUE(timer.Add(7 * kMs, false, callback(7), &seven).Ok());
  EXPECT_EQ(timer.Count(), 3u);
  EXPECT_TRUE(ten != twentyfive && ten != seven && twentyfive != seven);
  auto count = [&] {
    std::lock_guard<std::mutex> g(lock);
    return calls.size();
  };
  for (int64_t step : {7, 3, 10, 5}) {  // to 7, 10, 20 and 25 ms
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(step * kMs);
  }
  ASSERT_TRUE(Eventually([&] { return count() == 4; }));
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_TRUE(timer.Remove(ten));
  EXPECT_FALSE(timer.Remove(ten));
  clock.Advance(25 * kMs);  // 50 ms: only the 25 ms timer is left
  ASSERT_TRUE(Eventually([&] { return count() == 5; }));
  ASSERT_TRUE(clock.WaitForSleepers(1));
  timer.Stop();
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int64_t>>{{7, 7}, {10, 10}, {10, 20}, {25, 25}, {25, 50}}));
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// Removing a timer whose callback is running waits for it to return, so
// that what the callback uses may go right after; from the callback itself
// the removal only takes the timer out.
TEST(TimerThread, RemoveWaitsForARunningCallbackUnlessCalledFromIt) {
  vplat::ManualClock clock;
  vplat::TimerThread timer(&clock);
  std::atomic<bool> entered{false}, release{false}, returned{false};
  vplat::TimerThread::Id slow = 0;
  ASSERT_TRUE(timer
                  .Add(
                      kMs, true,
                      [&] {
                        entered = true;
                        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        returned = true;
                        return true;
                      },
                      &slow)
                  .Ok());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(kMs);
  ASSERT_TRUE(Eventually([&] { return entered.load(); }));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    release = true;
  });
  EXPECT_TRUE(timer.Remove(slow));
  EXPECT_TRUE(returned.load());
  releaser.join();

  std::atomic<int> calls{0};
  vplat::TimerThread::Id self = 0;
  ASSERT_TRUE(timer
                  .Add(
                      kMs, true,
                      [&] {
                        ++calls;
                        EXPECT_TRUE(timer.Remove(self));
                        return true;
                      },
                      &self)
                  .Ok());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(kMs);
  ASSERT_TRUE(Eventually([&] { return calls == 1 && timer.Count() == 0; }));
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(10 * kMs);
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(calls.load(), 1);
}

TEST(TimerThread, StopsPromptlyWhileSleepingAndFromItsOwnCallback) {
  vplat::ManualClock clock;
  vplat::TimerThread sleeping(&clock);
  ASSERT_TRUE(sleeping
                  .Add(
                      1000 * kMs, true, [] { return true; }, nullptr)
                  .Ok());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  sleeping.Stop();  // must not wait for the clock
  EXPECT_FALSE(sleeping.Running());
  EXPECT_EQ(sleeping.Count(), 0u);

  auto self = std::make_unique<vplat::TimerThread>(&clock);
  std::atomic<int> calls{0};
  vplat::TimerThread* raw = self.get();
  ASSERT_TRUE(raw->Add(
                     kMs, true,
                     [&] {
                       ++calls;
                       raw->Stop();
                       return true;
                     },
                     nullptr)
                  .Ok());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.Advance(kMs);
  ASSERT_TRUE(Eventually([&] { return calls == 1; }));
  clock.Advance(10 * kMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls.load(), 1);
  self.reset();
}

// A timer that falls due at once and stops its thread from its first call,
// while its owner is still adding it: the owner's delete must find nothing
// left to join (a thread stored after it ran was once left joinable, and the
// delete ended the program). Run under ThreadSanitizer too.
TEST(TimerThread, StopFromAnImmediateCallbackLeavesNothingBehind) {
  for (int round = 0; round < 200; ++round) {
    auto owner = std::make_unique<vplat::TimerThread>();
    vplat::TimerThread* raw = owner.get();
    std::atomic<bool> called{false};
    ASSERT_TRUE(raw->Add(
                       1, false,
                       [raw, &called] {
                         raw->Stop();
                         called = true;
                         return false;
                       },
                       nullptr)
                    .Ok());
    ASSERT_TRUE(Eventually([&] { return called.load(); }));
    EXPECT_FALSE(raw->Running());
    owner.reset();
  }
}

TEST(TimerThread, RefusesBadArguments) {
  vplat::TimerThread timer;
  vplat::TimerThread::Id id = 7;
  EXPECT_EQ(timer
                .Add(
                    0, true, [] { return true; }, &id)
                .Code(),
            vplat::Err::kInvalidArgument);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(timer.Add(kMs, true, nullptr, &id).Code(), vplat::Err::kInvalidArgument);
  EXPECT_FALSE(timer.Running());
  EXPECT_FALSE(timer.Remove(0));
}

TEST(TimerThread, OnTheMonotonicClockEachCallComesNoEarlierThanItsPeriod) {
  Recorder recorder(vplat::MonotonicClock::Instance());
  vplat::TimerThread timer;
  int64_t start = vplat::MonotonicNs();
  ASSERT_TRUE(timer.Add(2 * kMs, true, recorder.Callback(), nullptr).Ok());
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

}  // namespace timer_thread_test
