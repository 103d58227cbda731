// The small TCP server (CServer) with its built-in connection job
// (CNetAccept), and the sender (CNetSend). Owners decide through their
// messages when a request or answer is complete and what to answer; they are
// called on the jobs' worker threads and guard their own state.
//
// Invariants:
// - A server's listening socket stays open until the server is destroyed,
//   so its port can be asked for from any thread; the accept loop holds a
//   reference of its own while it runs, so the asker may release the server
//   after stopping it whatever the loop is doing.
// - Servers started with MSG_NetServe serve at most maxConnections
//   connections at once; the loop waits for one to end before accepting more.
// - A loop whose accept keeps failing backs off (up to a second) instead of
//   spinning; without a listening socket it ends at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "NetConfigImpl.h"
#include "NetJobImpl.h"

// Counts the live connections of a server; shared with its connection jobs,
// which may outlive it.
struct NetConnGate {
  std::mutex lock;
  std::condition_variable changed;
  uint32_t live = 0;
};

class CServer final : public IMObject {
 public:
  // factory null: the built-in connection job for the owner in context.
  CServer(IMsgQueue* queue, uint32_t port, NetConnFactory factory, void* context, const NetConfig& cfg);
  ~CServer() override;
  void* Msg(MSGDISPATCH) override;

  // The count is used from the asker's thread and the loop's.
  void AddRef() override { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t RefCount() override { return m_refs.load(); }

  IMsgQueue* Queue() const { return m_queue; }

 private:
  void* OnRun();
  void* OnStop();
  // Waits ms or until stopped; false when stopped.
  bool Pause(int32_t ms);
  IMObject* MakeConnection(IMsgQueue* q);

  std::atomic<int32_t> m_refs{1};
  IMsgQueue* m_queue;
  void* m_context;
  NetConnFactory m_factory;
  NetConfig m_cfg;
  int m_listen = -1;
  std::atomic<uint32_t> m_error{0};
  std::atomic<bool> m_running{true};
  std::mutex m_stopLock;
  std::condition_variable m_stopped;
  std::shared_ptr<NetConnGate> m_gate = std::make_shared<NetConnGate>();
};
