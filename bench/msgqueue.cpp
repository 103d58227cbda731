// Message queue throughput: posting and delivering on one thread, and a
// worker queue fed by one and by four posting threads. The peers are plain
// mutex-guarded deques of entries: one owns a heap copy of each argument,
// which is what a queue without the ring would do, the other keeps the
// argument inline in the entry. Every benchmark runs after a thread has
// existed, as in the program (its timer thread), since the C library takes
// quicker paths in a process that never had one.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "tarnc.h"

namespace {

constexpr MSGID kWork = MSGC_NET | 0x01;
constexpr MQTYPE kManual = static_cast<MQTYPE>(2);
constexpr uint32_t kArgSize = 16;
constexpr int kBatch = 1000;

// Counts deliveries and tells a waiter when a goal is reached.
class Sink : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    uint64_t v;
    std::memcpy(&v, MPARMPTR(const void*), sizeof v);
    sum_ += v;
    if (++count_ == goal_) {
      std::lock_guard lk(m_);
      cv_.notify_all();
    }
    return nullptr;
  }
  void Expect(uint64_t goal) {
    count_ = 0;
    goal_ = goal;
  }
  void Wait() {
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return count_.load() >= goal_.load(); });
  }

 private:
  std::atomic<uint64_t> count_{0}, goal_{0};
  uint64_t sum_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
};

void Post(IMObject* q, IMObject* target, const void* arg) {
  MSGS_MQPost r{target, kWork, kArgSize, arg};
  q->Msg(MSG_MQPost, MpPtr(&r));
}

void BM_QueuePostDispatch(benchmark::State& state) {
  MRef<IMsgQueue> q(MakeMsgQueue2(kManual));
  Sink sink;
  uint8_t arg[kArgSize] = {1};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) Post(q.get(), &sink, arg);
    q->Msg(MSG_MQDispatch, 0);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_QueuePostDispatch);

// 20,000 entries posted by range(0) threads between them, each iteration to
// the last delivery: post(arg) posts one entry to the sink.
template <class PostOne>
void PostFromThreads(benchmark::State& state, Sink& sink, PostOne post) {
  const int posters = static_cast<int>(state.range(0));
  const int each = 20000 / posters;
  for (auto _ : state) {
    sink.Expect(uint64_t(posters) * each);
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
      threads.emplace_back([&] {
        uint8_t arg[kArgSize] = {1};
        for (int i = 0; i < each; ++i) post(arg);
      });
    for (std::thread& t : threads) t.join();
    sink.Wait();
  }
  state.SetItemsProcessed(state.iterations() * posters * each);
}

void BM_QueueWorker(benchmark::State& state) {
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
  Sink sink;
  PostFromThreads(state, sink, [&](const uint8_t* arg) { Post(q, &sink, arg); });
  q->Release();
}
BENCHMARK(BM_QueueWorker)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peers: with Inline the argument is kept in the entry, else one
// allocation per entry holds its copy.
template <bool Inline>
class DequeQueue {
 public:
  explicit DequeQueue(bool worker) {
    if (worker) thread_ = std::thread([this] { Run(); });
  }
  ~DequeQueue() {
    {
      std::lock_guard lk(m_);
      stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  void Post(IMObject* target, MSGID msg, const void* arg, uint32_t size) {
    Entry e{target, msg, {}};
    if constexpr (Inline) {
      std::memcpy(e.arg.data(), arg, size);
    } else {
      e.arg.assign(static_cast<const uint8_t*>(arg), static_cast<const uint8_t*>(arg) + size);
    }
    {
      std::lock_guard lk(m_);
      q_.push_back(std::move(e));
    }
    cv_.notify_one();
  }
  void Dispatch() {
    std::unique_lock lk(m_);
    while (!q_.empty()) {
      Entry e = std::move(q_.front());
      q_.pop_front();
      lk.unlock();
      e.target->Msg(e.msg, MpPtr(e.arg.data()));
      lk.lock();
    }
  }

 private:
  struct Entry {
    IMObject* target;
    MSGID msg;
    std::conditional_t<Inline, std::array<uint8_t, kArgSize>, std::vector<uint8_t>> arg;
  };
  void Run() {
    std::unique_lock lk(m_);
    for (;;) {
      cv_.wait(lk, [&] { return stop_ || !q_.empty(); });
      if (stop_) return;
      lk.unlock();
      Dispatch();
      lk.lock();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Entry> q_;
  bool stop_ = false;
  std::thread thread_;
};

template <bool Inline>
void BM_PeerPostDispatch(benchmark::State& state) {
  DequeQueue<Inline> q(false);
  Sink sink;
  uint8_t arg[kArgSize] = {1};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) q.Post(&sink, kWork, arg, kArgSize);
    q.Dispatch();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PeerPostDispatch<false>)->Name("BM_PeerPostDispatch");
BENCHMARK(BM_PeerPostDispatch<true>)->Name("BM_PeerInlinePostDispatch");

// The plainest queue of all: entries with their argument inline in a
// vector under a mutex, the whole batch swapped out at dispatch.
class SwapQueue {
 public:
  void Post(IMObject* target, MSGID msg, const void* arg, uint32_t size) {
    Entry e{target, msg, {}};
    std::memcpy(e.arg.data(), arg, size);
    std::lock_guard lk(m_);
    q_.push_back(e);
  }
  void Dispatch() {
    {
      std::lock_guard lk(m_);
      batch_.swap(q_);
    }
    for (Entry& e : batch_) e.target->Msg(e.msg, MpPtr(e.arg.data()));
    batch_.clear();
  }

 private:
  struct Entry {
    IMObject* target;
    MSGID msg;
    std::array<uint8_t, kArgSize> arg;
  };
  std::mutex m_;
  std::vector<Entry> q_, batch_;
};

void BM_PeerSwapPostDispatch(benchmark::State& state) {
  SwapQueue q;
  Sink sink;
  uint8_t arg[kArgSize] = {1};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) q.Post(&sink, kWork, arg, kArgSize);
    q.Dispatch();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PeerSwapPostDispatch);

// Ours and the two inline peers in one benchmark, batch by batch in turn, so
// that the ratios printed come from the same moments of the same run:
// ours_vs_inline and ours_vs_swap above 1 mean ours is slower by that factor.
void BM_QueueBesidePeers(benchmark::State& state) {
  MRef<IMsgQueue> ours(MakeMsgQueue2(kManual));
  DequeQueue<true> inlinePeer(false);
  SwapQueue swapPeer;
  Sink sink;
  uint8_t arg[kArgSize] = {1};
  int64_t ns[3] = {0, 0, 0};
  auto timed = [&](int k, auto&& batch) {
    const auto t0 = std::chrono::steady_clock::now();
    batch();
    ns[k] +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    timed(0, [&] {
      for (int i = 0; i < kBatch; ++i) Post(ours.get(), &sink, arg);
      ours->Msg(MSG_MQDispatch, 0);
    });
    timed(1, [&] {
      for (int i = 0; i < kBatch; ++i) inlinePeer.Post(&sink, kWork, arg, kArgSize);
      inlinePeer.Dispatch();
    });
    timed(2, [&] {
      for (int i = 0; i < kBatch; ++i) swapPeer.Post(&sink, kWork, arg, kArgSize);
      swapPeer.Dispatch();
    });
  }
  const double n = double(state.iterations()) * kBatch;
  state.counters["ours_ns"] = double(ns[0]) / n;
  state.counters["inline_ns"] = double(ns[1]) / n;
  state.counters["swap_ns"] = double(ns[2]) / n;
  state.counters["ours_vs_inline"] = ns[1] ? double(ns[0]) / double(ns[1]) : 0;
  state.counters["ours_vs_swap"] = ns[2] ? double(ns[0]) / double(ns[2]) : 0;
}
BENCHMARK(BM_QueueBesidePeers);

template <bool Inline>
void BM_PeerWorker(benchmark::State& state) {
  DequeQueue<Inline> q(true);
  Sink sink;
  PostFromThreads(state, sink, [&](const uint8_t* arg) { q.Post(&sink, kWork, arg, kArgSize); });
}
BENCHMARK(BM_PeerWorker<false>)
    ->Name("BM_PeerWorker")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWorker<true>)
    ->Name("BM_PeerInlineWorker")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Puts the process in the state every benchmark runs in: threads have
  // existed.
  std::thread([] {}).join();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
