// The message queue behind IMsgQueue.
//
// Entries live in one ring of bytes. Three offsets walk it in order: head
// (the oldest entry whose bytes are still needed), take (the next entry to
// deliver) and tail (where the next post is written). Entries between head
// and take have been taken; one still being delivered keeps its bytes, since
// its target may be reading the argument copy. When a post fits neither
// behind tail nor in front of head, the ring grows: it is the only
// allocation, and nothing posted is ever dropped for want of room.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tarnc.h"

// The queue's lock: every post and every delivery takes it, almost always
// without contention, so its quick path is one atomic exchange each way and
// a sleeper waits on the futex.
class QueueLock {
 public:
  void lock() noexcept {
    uint32_t c = 0;
    if (m_state.compare_exchange_strong(c, 1, std::memory_order_acquire)) return;
    LockSlow(c);
  }
  bool try_lock() noexcept {
    uint32_t c = 0;
    return m_state.compare_exchange_strong(c, 1, std::memory_order_acquire);
  }
  void unlock() noexcept {
    if (m_state.exchange(0, std::memory_order_release) == 2) Wake();
  }

 private:
  void LockSlow(uint32_t c) noexcept;
  void Wake() noexcept;
  std::atomic<uint32_t> m_state{0};  // 0 free, 1 held, 2 held with sleepers
};

class CMsgQueue final : public IMsgQueue {
 public:
  explicit CMsgQueue(MQTYPE type) noexcept;
  ~CMsgQueue() override;

  void* Msg(MSGDISPATCH) override;
  void Release() override;

  // The block size of a new ring; the last 4 bytes of a block hold a guard word.
  static constexpr uint32_t kInitialBlock = 0x10000;
  // Waiting timer ticks beyond this many are dropped: a busy user-interface
  // thread must not drown in them.
  static constexpr uint32_t kMaxTicks = 10;

  bool IsOpen() const noexcept { return m_ring != nullptr; }
  // The ring's usable bytes (for tests of its growth).
  uint32_t Capacity();

 private:
  struct Entry {
    uint32_t len;  // bytes the entry takes in the ring, header and padding included
    MSGID msg;     // MSG_MQDone once delivered or cancelled
    IMObject* target;
    MPPTR arg;        // the posted value when size is 0
    uint32_t size;    // argument bytes copied behind the header
    uint32_t ticket;  // nonzero while the entry is being delivered
  };
  static_assert(sizeof(Entry) == 32 && alignof(Entry) == 8);

  void* OnPost(const MSGS_MQPost* p);
  void* OnDispatch();
  void* OnClear();
  void* OnCancel(const MSGS_MQCancel* p);
  void* OnBeginStop();
  void* OnIsStopping();
  void* OnStopThread();
  void* OnFreeBuffer();
  void* OnClose();
  void* OnGetThread();
  void* OnForgetThread();
  void* OnWait();
  void* OnWake();

  // Everything below with the lock held unless said otherwise.
  Entry* At(uint32_t off) const noexcept;
  uint32_t Used() const noexcept;
  bool Reserve(uint32_t len);  // makes room for len bytes at tail
  bool Grow(uint32_t len);
  void Advance(uint32_t& off) const noexcept;
  void Reclaim() noexcept;
  void Finish(uint32_t ticket) noexcept;
  void DropPending() noexcept;
  void FreeRing() noexcept;
  void FreeRetired() noexcept;
  bool IsWorkerThread() const noexcept;

  // Without the lock: drops pending entries, ends the worker, frees the ring.
  void CloseQueue();
  // Without the lock: ends the worker from another thread and waits for it.
  void JoinWorker(std::unique_lock<QueueLock>& lk);
  void WorkerMain();
  // Asks the main loop to deliver the main queue.
  static void WakeMainLoop(const IMObject* self);
  void StartWorker();  // with the lock held

  const MQTYPE m_type;

  QueueLock m_cs;
  std::condition_variable_any m_cvWorker;  // the worker waits here for posts or a stop
  std::condition_variable_any m_cvWaiter;  // MSG_MQWait waits here for posts

  std::unique_ptr<uint8_t[]> m_ring;
  uint32_t m_cap = 0;  // usable bytes of the ring
  uint32_t m_head = 0, m_take = 0, m_tail = 0;
  uint32_t m_end = 0;         // where the data before a wrap ends
  bool m_wrapped = false;     // tail has wrapped in front of head
  uint32_t m_entries = 0;     // entries between head and tail
  uint32_t m_pending = 0;     // entries between take and tail
  uint32_t m_ticks = 0;       // MSG_TimeTick entries waiting
  uint32_t m_delivering = 0;  // entries whose target is running now
  uint32_t m_nextTicket = 0;
  uint32_t m_runs = 0;  // delivery runs in progress
  // Rings replaced while an entry was being delivered from them.
  std::vector<std::unique_ptr<uint8_t[]>> m_retired;

  std::thread m_worker;
  std::thread::id m_workerId;
  bool m_workerEnded = false;   // it left its loop and only waits to be joined
  bool m_joining = false;       // a thread waits for it to end
  bool m_workerAsleep = false;  // it waits for posts

  bool m_stop = false;     // the worker is asked to end
  bool m_waiting = false;  // a consumer sleeps in MSG_MQWait
  bool m_closed = false;
  bool m_deleteAfterRun = false;  // the last reference went while a run was delivering
};
