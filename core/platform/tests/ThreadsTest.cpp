/*
 * Checks the notion of a main thread and the wake event that threads use to rouse each other. The
 * main thread is a process-wide setting, so the test that moves it also moves it back.
 */
#include <poll.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"

namespace threads_test {

namespace {

TEST(Threads, MainThreadIsTheInitialThreadUntilSet) {
  // On Linux the initial thread's id equals the process id.
  EXPECT_EQ(vplat::MainThreadId(), static_cast<vplat::ThreadId>(::getpid()));
  EXPECT_TRUE(vplat::IsMainThread());
  vplat::ThreadId other = 0;
  bool otherIsMain = true;
  // The join makes both plain variables readable here without a lock.
  std::thread([&] {
    other = vplat::CurrentThreadId();
    otherIsMain = vplat::IsMainThread();
  }).join();
  EXPECT_NE(other, vplat::CurrentThreadId());
  EXPECT_FALSE(otherIsMain);

  std::thread([] { vplat::SetMainThread(); }).join();
  EXPECT_FALSE(vplat::IsMainThread());
  vplat::SetMainThread();
  EXPECT_TRUE(vplat::IsMainThread());
}

TEST(WakeEvent, SignalsAreKeptUntilWaitedForAndCoalesce) {
  vplat::WakeEvent event;
  ASSERT_TRUE(event.Valid());
  EXPECT_FALSE(event.Wait(0));
  event.Signal();
  event.Signal();
  // Two signals satisfy one wait only; the next finds nothing.
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
  event.Signal();
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(WakeEvent, WaitEndsAtTheTimeoutOrAtASignalFromAnotherThread) {
  vplat::WakeEvent event;
  int64_t start = vplat::MonotonicNs();
  EXPECT_FALSE(event.Wait(30));
  EXPECT_GE(vplat::MonotonicNs() - start, 30 * 1000000);

  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Signal();
  });
  // A timeout of -1 waits without limit, so only the signal can end it.
  EXPECT_TRUE(event.Wait(-1));
  signaller.join();
}

TEST(WakeEvent, ItsDescriptorCanBePolled) {
  vplat::WakeEvent event;
  struct pollfd pfd = {event.Fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&pfd, 1, 0), 0);
  event.Signal();
  EXPECT_EQ(::poll(&pfd, 1, 0), 1);
  // Polling leaves the signal in place; the successful wait takes it, and the descriptor turns
  // unreadable again.
  EXPECT_TRUE(event.Wait(0));
  EXPECT_EQ(::poll(&pfd, 1, 0), 0);
}

}  // namespace

}  // namespace threads_test
