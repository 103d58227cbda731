// Several threads post while the consumer keeps going to sleep and waking:
// every entry must arrive, in each poster's order, within a bounded time. A
// lost wake-up shows as a time-out here rather than as a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tarnc.h"

namespace msg_queue_stress_test {

namespace {

using namespace std::chrono_literals;
constexpr auto kLimit = 60s;
constexpr MSGID kWork = MSGC_NET | 0x01;
constexpr MSGID kRescue = MSGC_NET | 0x02;

struct Rec {
  uint32_t poster;
  uint32_t seq;
  uint32_t size;
  uint32_t check;
};

uint32_t Check(const Rec& r) { return r.poster * 2654435761u ^ r.seq; }

// Counts deliveries and checks each poster's order and each argument's bytes.
class Counter : public IMObject {
 public:
  explicit Counter(uint32_t posters) : next_(posters, 0) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg != kWork) return nullptr;
    const auto* p = MPARMPTR(const uint8_t*);
    Rec r;
    std::memcpy(&r, p, sizeof r);
    bool ok = r.check == Check(r) && r.poster < next_.size() && r.seq == next_[r.poster];
    for (uint32_t i = sizeof r; ok && i < r.size; ++i) ok = p[i] == static_cast<uint8_t>(r.seq + i);
    if (!ok) bad_.fetch_add(1);
    if (r.poster < next_.size()) next_[r.poster] = r.seq + 1;
    std::lock_guard lk(m_);
    ++count_;
    cv_.notify_all();
    return nullptr;
  }
  bool WaitFor(uint64_t n) {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, kLimit, [&] { return count_ >= n; });
  }
  uint64_t Count() {
    std::lock_guard lk(m_);
    return count_;
  }
  uint32_t Bad() const { return bad_.load(); }

 private:
  std::vector<uint32_t> next_;  // used on the consumer's thread only
  std::atomic<uint32_t> bad_{0};
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t count_ = 0;
};

void PostRec(IMObject* q, IMObject* target, uint32_t poster, uint32_t seq, uint32_t size) {
  uint8_t buf[512];
  Rec r{poster, seq, size, 0};
  r.check = Check(r);
  std::memcpy(buf, &r, sizeof r);
  for (uint32_t i = sizeof r; i < size; ++i) buf[i] = static_cast<uint8_t>(seq + i);
  MSGS_MQPost post{target, kWork, size, buf};
  ASSERT_EQ(AsU32(q->Msg(MSG_MQPost, MpPtr(&post))), MQPOST_OK);
}

// Posters with uneven pauses, so the consumer parks and wakes many times.
void RunPosters(IMObject* q, IMObject* target, uint32_t posters, uint32_t each) {
  std::vector<std::thread> threads;
  for (uint32_t p = 0; p < posters; ++p) {
    threads.emplace_back([=] {
      for (uint32_t i = 0; i < each; ++i) {
        PostRec(q, target, p, i, 16 + (i * 37 + p * 11) % 480);
        if ((i + p) % 64 == 0) std::this_thread::sleep_for(50us);
        if (i % 7 == 0) std::this_thread::yield();
      }
    });
  }
  for (std::thread& t : threads) t.join();
}

class MsgQueueStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
  }
  void TearDown() override { InitGPPtrs(); }
};

TEST_F(MsgQueueStressTest, WorkerGetsEveryPostFromFourThreads) {
  constexpr uint32_t kPosters = 4, kEach = 20000;
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
  Counter c(kPosters);
  RunPosters(q, &c, kPosters, kEach);
  EXPECT_TRUE(c.WaitFor(uint64_t{kPosters} * kEach)) << "delivered " << c.Count();
  EXPECT_EQ(c.Bad(), 0u);
  q->Release();
}

// One entry at a time: the worker has parked, or is just about to, at every
// post.
TEST_F(MsgQueueStressTest, WorkerWakesForEachLonePost) {
  constexpr uint32_t kRounds = 20000;
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
  Counter c(1);
  for (uint32_t i = 0; i < kRounds; ++i) {
    PostRec(q, &c, 0, i, 16);
    ASSERT_TRUE(c.WaitFor(i + 1)) << "round " << i;
  }
  EXPECT_EQ(c.Bad(), 0u);
  q->Release();
}

// The main queue served by a thread that sleeps in MSG_MQWait between runs.
TEST_F(MsgQueueStressTest, MainThreadWaitWakesForEveryPost) {
  constexpr uint32_t kPosters = 4, kEach = 10000;
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_MAIN);
  pgp[hMsgQueue] = q;
  Counter c(kPosters);
  std::atomic<bool> done{false}, timedOut{false};
  std::thread posters([&] { RunPosters(q, &c, kPosters, kEach); });
  // Should the consumer miss a wake-up, this ends its wait and the test fails.
  std::thread watchdog([&] {
    auto end = std::chrono::steady_clock::now() + kLimit;
    while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    if (done) return;
    timedOut = true;
    MSGS_MQPost r{&c, kRescue, 0, nullptr};
    q->Msg(MSG_MQPost, MpPtr(&r));
  });
  while (c.Count() < uint64_t{kPosters} * kEach && !timedOut) {
    q->Msg(MSG_MQWait, 0);
    q->Msg(MSG_MQDispatch, 0);
  }
  done = true;
  posters.join();
  watchdog.join();
  EXPECT_FALSE(timedOut) << "delivered " << c.Count();
  EXPECT_EQ(c.Bad(), 0u);
  q->Release();
}

}  // namespace

}  // namespace msg_queue_stress_test
