#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "services/queue/MsgQueueImpl.h"
#include "tarnc.h"
#include "tarnc/QueueWorkers.h"

namespace msg_queue_test {

namespace {

constexpr MSGID kTick = MSGC_TIME | 0x01;  // the time manager's tick
constexpr MSGID kJob = MSGC_NET | 0x01;
constexpr MQTYPE kManual = static_cast<MQTYPE>(2);  // delivered by whoever dispatches

uint32_t Post(IMObject* q, IMObject* target, MSGID msg, const void* arg, uint32_t size) {
  MSGS_MQPost r{target, msg, size, arg};
  return AsU32(q->Msg(MSG_MQPost, MpPtr(&r)));
}
uint32_t Dispatch(IMObject* q) { return AsU32(q->Msg(MSG_MQDispatch, 0)); }

// Records what it receives and runs an optional action for each message.
class Recorder : public IMObject {
 public:
  struct Got {
    MSGID msg;
    MPPTR arg;
    std::thread::id thread;
  };
  std::vector<Got> got;
  std::function<void(MSGID, MPPTR)> action;

  void* Msg(MSGDISPATCH) override {
    got.push_back({idMsg, mp, std::this_thread::get_id()});
    if (action) action(idMsg, mp);
    return nullptr;
  }
  std::vector<MSGID> Msgs() const {
    std::vector<MSGID> v;
    for (const Got& g : got) v.push_back(g.msg);
    return v;
  }
};

// Signals once, waited for with a bound.
class Signal {
 public:
  void Set() {
    std::lock_guard lk(m_);
    set_ = true;
    cv_.notify_all();
  }
  bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, limit, [this] { return set_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool set_ = false;
};

// Fires its signal when the thread that touched it ends.
struct ThreadEndWatch {
  Signal* signal = nullptr;
  ~ThreadEndWatch() {
    if (signal) signal->Set();
  }
};
thread_local ThreadEndWatch t_endWatch;

class MsgQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
  }
  void TearDown() override { InitGPPtrs(); }
};

TEST_F(MsgQueueTest, ArgumentIsTheValueOrACopyTakenAtPost) {
  MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
  ASSERT_TRUE(q);
  Recorder r;
  std::vector<std::vector<uint8_t>> seen;
  r.action = [&](MSGID msg, MPPTR arg) {
    if (msg == 2) seen.emplace_back(reinterpret_cast<uint8_t*>(arg), reinterpret_cast<uint8_t*>(arg) + 5);
    if (msg == 3) seen.emplace_back(reinterpret_cast<uint8_t*>(arg), reinterpret_cast<uint8_t*>(arg) + 12);
  };
  uint8_t rec[5] = {1, 2, 3, 4, 5};
  uint8_t rec2[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 7};
  EXPECT_EQ(Post(q.get(), &r, 1, reinterpret_cast<void*>(0x1234567890ull), 0), MQPOST_OK);
  EXPECT_EQ(Post(q.get(), &r, 2, rec, sizeof rec), MQPOST_OK);
  EXPECT_EQ(Post(q.get(), &r, 3, rec2, sizeof rec2), MQPOST_OK);
  std::memset(rec, 0xEE, sizeof rec);  // the poster's record changes after the post
  std::memset(rec2, 0xEE, sizeof rec2);
  EXPECT_EQ(Dispatch(q.get()), 0u);

  ASSERT_EQ(r.got.size(), 3u);
  EXPECT_EQ(r.got[0].arg, 0x1234567890ull);
  EXPECT_NE(r.got[1].arg, MpPtr(rec));
  EXPECT_EQ(seen[0], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(seen[1], (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 7}));
  // Copies are aligned, so a record of pointers can be read in place.
  EXPECT_EQ(r.got[1].arg % 8, 0u);
  EXPECT_EQ(r.got[2].arg % 8, 0u);
}

TEST_F(MsgQueueTest, RefusesWhatItCannotTake) {
  MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
  Recorder r;
  static uint8_t big[MQ_MAX_ARG_SIZE + 1];
  struct Case {
    const char* name;
    IMObject* target;
    const void* arg;
    uint32_t size;
    uint32_t answer;
  } cases[] = {
      {"largest argument", &r, big, MQ_MAX_ARG_SIZE, MQPOST_OK},
      {"argument too large", &r, big, MQ_MAX_ARG_SIZE + 1, MQPOST_REFUSED},
      {"bytes without an address", &r, nullptr, 8, MQPOST_REFUSED},
      {"no target", nullptr, nullptr, 0, MQPOST_REFUSED},
  };
  for (const Case& c : cases) EXPECT_EQ(Post(q.get(), c.target, 7, c.arg, c.size), c.answer) << c.name;
  EXPECT_EQ(q->Msg(MSG_MQPost, 0), RtnU32(MQPOST_REFUSED));
  Dispatch(q.get());
  EXPECT_EQ(r.got.size(), 1u);
}

// Entries carry their sequence number and a pattern; some deliveries post a
// batch of further entries. Every entry must arrive once, in posting order,
// with its bytes intact, however the ring wraps and grows meanwhile.
struct OrderCase {
  const char* name;
  uint32_t first;      // entries posted before the run
  uint32_t size;       // argument bytes of each entry
  uint32_t trigger;    // the entry whose delivery posts the batch
  uint32_t batch;      // entries in the batch
  uint32_t batchSize;  // their argument bytes
  bool grows;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class MsgQueueOrderTest : public MsgQueueTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MsgQueueOrderTest, DeliversInPostingOrder) {
  const OrderCase& c = GetParam();
  MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
  auto* impl = static_cast<CMsgQueue*>(q.get());
  const uint32_t cap0 = impl->Capacity();
  Recorder r;
  std::vector<uint32_t> posted, delivered, sizes;
  uint32_t next = 0;
  auto post = [&](uint32_t size) {
    std::vector<uint8_t> rec(size);
    const uint32_t seq = next++;
    sizes.resize(next);
    sizes[seq] = size;
    std::memcpy(rec.data(), &seq, 4);
    for (uint32_t i = 4; i < size; ++i) rec[i] = static_cast<uint8_t>(seq * 31 + i);
    ASSERT_EQ(Post(q.get(), &r, kJob, rec.data(), size), MQPOST_OK);
    posted.push_back(seq);
  };
  r.action = [&](MSGID, MPPTR arg) {
    const auto* p = reinterpret_cast<const uint8_t*>(arg);
    uint32_t seq;
    std::memcpy(&seq, p, 4);
    const uint32_t size = sizes.at(seq);
    for (uint32_t i = 4; i < size; ++i)
      ASSERT_EQ(p[i], static_cast<uint8_t>(seq * 31 + i)) << "entry " << seq << " byte " << i;
    delivered.push_back(seq);
    if (seq == c.trigger)
      for (uint32_t i = 0; i < c.batch; ++i) post(c.batchSize);
    // The argument stays readable while the ring moves under it.
    std::memcpy(&seq, p, 4);
    ASSERT_EQ(seq, delivered.back());
  };
  for (uint32_t i = 0; i < c.first; ++i) post(c.size);
  EXPECT_EQ(Dispatch(q.get()), 0u);
  EXPECT_EQ(delivered, posted);
  EXPECT_EQ(impl->Capacity() > cap0, c.grows);

  // The queue keeps working after a wrap or a growth.
  delivered.clear();
  posted.clear();
  next = c.first + c.batch;
  post(16);
  Dispatch(q.get());
  EXPECT_EQ(delivered, posted);
}

INSTANTIATE_TEST_SUITE_P(Ring, MsgQueueOrderTest,
                         ::testing::Values(OrderCase{"fits", 40, 1000, 0, 0, 0, false},
                                           OrderCase{"wraps to the front", 40, 1000, 30, 30, 1000, false},
                                           OrderCase{"full while wrapped", 40, 1000, 30, 200, 1000, true},
                                           OrderCase{"full before any delivery", 200, 1000, 0, 0, 0, true},
                                           OrderCase{"large entries", 6, 40000, 2, 6, 40000, true},
                                           OrderCase{"small entries", 5000, 4, 2500, 5000, 8, true}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           for (char& ch : s)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

TEST_F(MsgQueueTest, TimerTicksAreCappedAtTen) {
  MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
  Recorder r;
  for (int i = 0; i < 11; ++i) Post(q.get(), &r, kTick, nullptr, 0);
  Dispatch(q.get());
  EXPECT_EQ(r.got.size(), 10u);

  // Once one is delivered, the next is accepted.
  r.got.clear();
  bool first = true;
  r.action = [&](MSGID, MPPTR) {
    if (first) Post(q.get(), &r, kTick, nullptr, 0);
    first = false;
  };
  for (int i = 0; i < 11; ++i) Post(q.get(), &r, kTick, nullptr, 0);
  Dispatch(q.get());
  EXPECT_EQ(r.got.size(), 11u);

  // Cancelled and cleared ticks no longer count; other messages never do.
  r.action = nullptr;
  r.got.clear();
  for (int i = 0; i < 10; ++i) Post(q.get(), &r, kTick, nullptr, 0);
  MSGS_MQCancel all{nullptr, kTick};
  q->Msg(MSG_MQCancel, MpPtr(&all));
  for (int i = 0; i < 10; ++i) Post(q.get(), &r, kTick, nullptr, 0);
  q->Msg(MSG_MQClear, 0);
  for (int i = 0; i < 12; ++i) Post(q.get(), &r, kTick, nullptr, 0);
  for (int i = 0; i < 20; ++i) Post(q.get(), &r, kJob, nullptr, 0);
  Dispatch(q.get());
  EXPECT_EQ(r.got.size(), 30u);
}

TEST_F(MsgQueueTest, CancelMarksTheMatchingEntries) {
  Recorder a, b;
  struct Case {
    const char* name;
    IMObject* target;
    MSGID msg;
    std::vector<MSGID> leftA, leftB;
  } cases[] = {
      {"target and id", &a, 2, {1, 3}, {1, 2, 3}},
      {"target only", &a, 0, {}, {1, 2, 3}},
      {"id only", nullptr, 2, {1, 3}, {1, 3}},
      {"neither", nullptr, 0, {}, {}},
  };
  for (const Case& c : cases) {
    MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
    a.got.clear();
    b.got.clear();
    for (MSGID m : {1, 2, 3}) {
      Post(q.get(), &a, m, nullptr, 0);
      Post(q.get(), &b, m, nullptr, 0);
    }
    MSGS_MQCancel rec{c.target, c.msg};
    q->Msg(MSG_MQCancel, MpPtr(&rec));
    Dispatch(q.get());
    EXPECT_EQ(a.Msgs(), c.leftA) << c.name;
    EXPECT_EQ(b.Msgs(), c.leftB) << c.name;
  }
}

TEST_F(MsgQueueTest, HandlersPostAndDispatchAgainInTheSameRun) {
  MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
  Recorder r;
  r.action = [&](MSGID msg, MPPTR) {
    if (msg == 1) Post(q.get(), &r, 4, nullptr, 0);
    if (msg == 2) {
      EXPECT_EQ(Dispatch(q.get()), 0u);  // a nested run takes 3 and 4
    }
  };
  Post(q.get(), &r, 1, nullptr, 0);
  Post(q.get(), &r, 2, nullptr, 0);
  Post(q.get(), &r, 3, nullptr, 0);
  EXPECT_EQ(Dispatch(q.get()), 0u);
  EXPECT_EQ(r.Msgs(), (std::vector<MSGID>{1, 2, 3, 4}));
  EXPECT_EQ(Dispatch(q.get()), 0u);
  EXPECT_EQ(r.got.size(), 4u);
}

// Close, then Release: the closed queue stays until its last reference goes
// (a close that gave back the maker's reference left the maker holding a
// freed queue).
TEST_F(MsgQueueTest, CloseTakesNoReferenceAndReleaseEndsTheQueue) {
  for (int holders : {1, 2}) {
    IMsgQueue* q = MakeMsgQueue2(kManual);
    Recorder r;
    Post(q, &r, 1, nullptr, 0);
    if (holders == 2) q->AddRef();
    q->Msg(MSG_MQClose, 0);
    EXPECT_EQ(q->RefCount(), holders);
    q->Msg(MSG_MQClose, 0);  // already closed: nothing
    EXPECT_EQ(q->RefCount(), holders);
    EXPECT_EQ(Post(q, &r, 2, nullptr, 0), MQPOST_REFUSED);
    EXPECT_EQ(Dispatch(q), 1u);
    EXPECT_TRUE(r.got.empty());
    for (int i = 0; i < holders; ++i) q->Release();
  }
}

TEST_F(MsgQueueTest, LastReleaseInsideAHandlerWaitsForTheRun) {
  IMsgQueue* q = MakeMsgQueue2(kManual);
  Recorder r;
  const uint64_t payload = 0x5A5A5A5A12345678ull;
  r.action = [&](MSGID msg, MPPTR arg) {
    if (msg != 1) return;
    q->Release();
    // The argument copy outlives the queue's ring until the handler returns.
    EXPECT_EQ(*reinterpret_cast<const uint64_t*>(arg), payload);
  };
  Post(q, &r, 1, &payload, sizeof payload);
  Post(q, &r, 2, nullptr, 0);
  EXPECT_EQ(Dispatch(q), 1u);
  EXPECT_EQ(r.Msgs(), (std::vector<MSGID>{1}));
}

TEST_F(MsgQueueTest, MainQueueWakesTheWindowManager) {
  Recorder wm;
  pgp[hWinMgr] = &wm;
  IMsgQueue* main = MakeMsgQueue2(MQTYPE_MAIN);
  pgp[hMsgQueue] = main;
  Recorder r;
  std::thread poster([&] { Post(main, &r, 1, nullptr, 0); });
  poster.join();
  ASSERT_EQ(wm.got.size(), 1u);
  EXPECT_EQ(wm.got[0].msg, MSG_SysWakeMainQueue);
  EXPECT_NE(wm.got[0].thread, std::this_thread::get_id());  // on the poster's thread

  // Without a window manager, another kind-0 queue nudges the main queue.
  pgp[hWinMgr] = nullptr;
  MRef<IMsgQueue> other(MakeMsgQueue2(MQTYPE_MAIN));
  Post(other.get(), &r, 2, nullptr, 0);
  Dispatch(main);
  EXPECT_EQ(r.Msgs(), (std::vector<MSGID>{1}));  // the nudge itself reaches nobody
  main->Release();
  EXPECT_EQ(pgp[hMsgQueue], nullptr);
}

TEST_F(MsgQueueTest, WaitReturnsOnceSomethingIsPosted) {
  MRef<IMsgQueue> q(MakeMsgQueue2(MQTYPE_MAIN));
  Recorder r;
  Post(q.get(), &r, 1, nullptr, 0);
  q->Msg(MSG_MQWait, 0);  // already pending: returns at once
  Dispatch(q.get());
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Post(q.get(), &r, 2, nullptr, 0);
  });
  q->Msg(MSG_MQWait, 0);
  Dispatch(q.get());
  poster.join();
  EXPECT_EQ(r.Msgs(), (std::vector<MSGID>{1, 2}));
}

TEST_F(MsgQueueTest, WorkerStartsWithTheFirstPostAndDelivers) {
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
  EXPECT_EQ(q->Msg(MSG_MQGetThread, 0), nullptr);
  Recorder r;
  Signal done;
  r.action = [&](MSGID msg, MPPTR) {
    if (msg == 3) done.Set();
  };
  for (MSGID m : {1, 2, 3}) Post(q, &r, m, nullptr, 0);
  ASSERT_TRUE(done.Wait());
  EXPECT_NE(q->Msg(MSG_MQGetThread, 0), nullptr);
  EXPECT_EQ(r.Msgs(), (std::vector<MSGID>{1, 2, 3}));
  EXPECT_NE(r.got[0].thread, std::this_thread::get_id());
  q->Release();
}

// A job that ends its own queue from its handler, as the network jobs do.
class SelfClosingJob : public IMObject {
 public:
  IMsgQueue* queue = nullptr;
  Signal* threadEnded = nullptr;
  Signal posted;  // nobody posts to a queue its owner may have closed
  std::vector<uint32_t> got;
  void* Msg(MSGDISPATCH) override {
    t_endWatch.signal = threadEnded;
    EXPECT_TRUE(posted.Wait());
    got.push_back(*MPARMPTR(const uint32_t*));
    queue->Msg(MSG_MQClose, 0);
    queue->Msg(MSG_MQClose, 0);  // a second close in the same handler does nothing
    queue->Release();            // the maker's reference: the run deletes the queue once this returns
    return nullptr;
  }
};

TEST_F(MsgQueueTest, JobClosingItsQueueEndsTheWorker) {
  Signal ended;
  SelfClosingJob job;
  job.threadEnded = &ended;
  job.queue = MakeMsgQueue2(MQTYPE_WORKER);
  const uint32_t a = 1, b = 2;
  Post(job.queue, &job, kJob, &a, 4);
  Post(job.queue, &job, kJob, &b, 4);
  job.posted.Set();
  ASSERT_TRUE(ended.Wait());
  EXPECT_EQ(job.got, (std::vector<uint32_t>{1}));  // the close dropped the second entry
}

// A job answers, then goes on in its handler (freeing what it holds, letting
// go of its queue): whoever unloads a module after the answer arrived waits
// until the worker is out of the handler, whether or not the queue lives on.
TEST_F(MsgQueueTest, WaitForWorkersCoversAHandlerAfterItsAnswer) {
  for (const bool jobReleasesQueue : {true, false}) {
    SCOPED_TRACE(jobReleasesQueue ? "the job lets go of its queue" : "the queue's maker keeps it");
    IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
    Signal answered, leave, ended;
    Recorder job;
    job.action = [&](MSGID, MPPTR) {
      t_endWatch.signal = &ended;
      answered.Set();
      EXPECT_TRUE(leave.Wait());
      if (jobReleasesQueue) q->Release();
    };
    Post(q, &job, kJob, nullptr, 0);
    ASSERT_TRUE(answered.Wait());
    // The handler cannot return before the gate opens.
    EXPECT_FALSE(MsgQueueWaitDetachedWorkers(20));
    leave.Set();
    EXPECT_TRUE(MsgQueueWaitDetachedWorkers(20000));
    if (!jobReleasesQueue) q->Release();  // joins the worker
    EXPECT_TRUE(ended.Wait());
  }
}

// A worker parked on an empty queue, then its owner closes or stops it from
// another thread.
TEST_F(MsgQueueTest, OutsideCloseOrStopEndsAParkedWorker) {
  for (MSGID how : {MSG_MQClose, MSG_MQStopThread}) {
    IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
    Signal ended, delivered;
    Recorder r;
    r.action = [&](MSGID, MPPTR) {
      t_endWatch.signal = &ended;
      delivered.Set();
    };
    Post(q, &r, 1, nullptr, 0);
    ASSERT_TRUE(delivered.Wait());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // let it park
    q->Msg(how, 0);
    ASSERT_TRUE(ended.Wait()) << how;
    if (how == MSG_MQClose) q->Release();
    if (how == MSG_MQStopThread) {
      EXPECT_EQ(q->Msg(MSG_MQGetThread, 0), nullptr);
      EXPECT_EQ(q->Msg(MSG_MQIsStopping, 0), nullptr);
      // The next post starts a new worker.
      Signal again;
      r.action = [&](MSGID, MPPTR) { again.Set(); };
      Post(q, &r, 2, nullptr, 0);
      ASSERT_TRUE(again.Wait());
      q->Release();
    }
  }
}

TEST_F(MsgQueueTest, BeginStopNeedsAWorker) {
  MRef<IMsgQueue> q(MakeMsgQueue2(MQTYPE_WORKER));
  q->Msg(MSG_MQBeginStop, 0);
  EXPECT_EQ(q->Msg(MSG_MQIsStopping, 0), nullptr);
  Signal delivered;
  Recorder r;
  r.action = [&](MSGID, MPPTR) { delivered.Set(); };
  Post(q.get(), &r, 1, nullptr, 0);
  ASSERT_TRUE(delivered.Wait());
  q->Msg(MSG_MQBeginStop, 0);
  EXPECT_NE(q->Msg(MSG_MQIsStopping, 0), nullptr);
  // A post after the stop still gets delivered, by a new worker.
  Signal again;
  r.action = [&](MSGID, MPPTR) { again.Set(); };
  Post(q.get(), &r, 2, nullptr, 0);
  EXPECT_TRUE(again.Wait());
}

}  // namespace

}  // namespace msg_queue_test
