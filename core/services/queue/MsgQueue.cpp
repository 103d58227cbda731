#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "services/queue/MsgQueueImpl.h"
#include "tarnc/QueueWorkers.h"

namespace {

// Worker threads inside a delivery: the target's code, perhaps a plug-in's,
// is on their stack until it returns, and a job goes on running there after
// it has posted its answer (it still frees what it holds). A module must not
// be unloaded under them. Outside a delivery a worker runs only the core's
// code, even once its queue was deleted from under it.
std::atomic<uint32_t> g_workersDelivering{0};

// Lets go of the calling worker thread: its queue is being deleted from it.
void DetachSelf(std::thread& worker) { worker.detach(); }

// The time manager's tick: capped, since a blocked user-interface thread must
// not find thousands of them waiting.
constexpr MSGID kTimeTick = MSGC_TIME | 0x01;
constexpr uint32_t kGuardWord = 0xF07549DB;

constexpr uint32_t Align8(uint32_t n) noexcept { return (n + 7u) & ~7u; }

// A ring block whose last 4 bytes hold the guard word.
std::unique_ptr<uint8_t[]> NewBlock(uint32_t block) noexcept {
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[block]);
  if (p) std::memcpy(p.get() + block - 4, &kGuardWord, 4);
  return p;
}

}  // namespace

void QueueLock::LockSlow(uint32_t c) noexcept {
  // Marked contended before sleeping, so the holder's unlock wakes a sleeper.
  if (c != 2) c = m_state.exchange(2, std::memory_order_acquire);
  while (c != 0) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_state), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
    c = m_state.exchange(2, std::memory_order_acquire);
  }
}

void QueueLock::Wake() noexcept {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

IMsgQueue* MakeMsgQueue2(MQTYPE type) {
  auto* q = new (std::nothrow) CMsgQueue(type);
  if (q && !q->IsOpen()) {
    delete q;
    return nullptr;
  }
  return q;
}

CMsgQueue::CMsgQueue(MQTYPE type) noexcept : m_type(type) {
  m_ring = NewBlock(kInitialBlock);
  if (m_ring) m_cap = kInitialBlock - 4;
  m_end = m_cap;
}

CMsgQueue::~CMsgQueue() {
  if (pgp[hMsgQueue] == this) pgp[hMsgQueue] = nullptr;
  if (m_worker.joinable()) {
    if (IsWorkerThread())
      DetachSelf(m_worker);
    else
      m_worker.join();
  }
}

void* CMsgQueue::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_MQPost:
      return OnPost(MPARMPTR(const MSGS_MQPost*));
    case MSG_MQDispatch:
      return OnDispatch();
    case MSG_MQClear:
      return OnClear();
    case MSG_MQCancel:
      return OnCancel(MPARMPTR(const MSGS_MQCancel*));
    case MSG_MQBeginStop:
      return OnBeginStop();
    case MSG_MQIsStopping:
      return OnIsStopping();
    case MSG_MQStopThread:
      return OnStopThread();
    case MSG_MQFreeBuffer:
      return OnFreeBuffer();
    case MSG_MQClose:
      return OnClose();
    case MSG_MQGetThread:
      return OnGetThread();
    case MSG_MQForgetThread:
      return OnForgetThread();
    case MSG_MQWait:
      return OnWait();
    case MSG_MQWake:
      return OnWake();
    case MSG_MQNop:
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

void CMsgQueue::Release() {
  m_nRef = static_cast<int16_t>(m_nRef - 1);
  if (m_nRef > 0) return;
  CloseQueue();
  {
    std::lock_guard lk(m_cs);
    // A handler let go of the last reference: the run it came from deletes
    // the queue once the handler has returned.
    if (m_runs > 0) {
      m_deleteAfterRun = true;
      return;
    }
  }
  delete this;
}

uint32_t CMsgQueue::Capacity() {
  std::lock_guard lk(m_cs);
  return m_cap;
}

// ---------------------------------------------------------------------------
// The ring

CMsgQueue::Entry* CMsgQueue::At(uint32_t off) const noexcept {
  return std::launder(reinterpret_cast<Entry*>(m_ring.get() + off));
}

uint32_t CMsgQueue::Used() const noexcept {
  if (m_entries == 0) return 0;
  return m_wrapped ? (m_end - m_head) + m_tail : m_tail - m_head;
}

void CMsgQueue::Advance(uint32_t& off) const noexcept {
  off += At(off)->len;
  if (m_wrapped && off == m_end) off = 0;
}

bool CMsgQueue::Reserve(uint32_t len) {
  if (m_entries == 0) {
    m_head = m_take = m_tail = 0;
    m_end = m_cap;
    m_wrapped = false;
  }
  if (!m_wrapped) {
    if (m_tail + len <= m_cap) return true;
    if (len <= m_head) {
      m_end = m_tail;
      m_wrapped = true;
      if (m_take == m_end) m_take = 0;
      m_tail = 0;
      return true;
    }
    return Grow(len);
  }
  if (m_tail + len <= m_head) return true;
  return Grow(len);
}

// Copies the entries, oldest first, to the start of a larger block. An entry
// being delivered keeps pointing into the old block, which is kept until no
// delivery runs.
bool CMsgQueue::Grow(uint32_t len) {
  const uint32_t used = Used();
  uint64_t block = uint64_t{m_cap} + 4;
  while (block - 4 < uint64_t{used} + len) block *= 2;
  if (block > 0x80000000u) return false;
  std::unique_ptr<uint8_t[]> fresh = NewBlock(static_cast<uint32_t>(block));
  if (!fresh) return false;

  uint32_t take = used;
  if (m_pending != 0) {
    if (!m_wrapped || m_take >= m_head)
      take = m_take - m_head;
    else
      take = (m_end - m_head) + m_take;
  }
  if (m_entries != 0) {
    if (m_wrapped) {
      const uint32_t upper = m_end - m_head;
      std::memcpy(fresh.get(), m_ring.get() + m_head, upper);
      std::memcpy(fresh.get() + upper, m_ring.get(), m_tail);
    } else {
      std::memcpy(fresh.get(), m_ring.get() + m_head, used);
    }
  }
  if (m_delivering != 0) {
    try {
      m_retired.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      return false;
    }
    m_retired.back() = std::move(m_ring);
  }
  m_ring = std::move(fresh);
  m_cap = static_cast<uint32_t>(block) - 4;
  m_head = 0;
  m_take = take;
  m_tail = used;
  m_end = m_cap;
  m_wrapped = false;
  return true;
}

// Frees the space of the oldest entries once they are taken and no longer
// being delivered.
void CMsgQueue::Reclaim() noexcept {
  while (m_entries > m_pending && At(m_head)->ticket == 0) {
    m_head += At(m_head)->len;
    --m_entries;
    if (m_wrapped && m_head == m_end) {
      m_head = 0;
      m_wrapped = false;
      m_end = m_cap;
    }
  }
  if (m_entries == 0) {
    m_head = m_take = m_tail = 0;
    m_end = m_cap;
    m_wrapped = false;
  }
}

void CMsgQueue::Finish(uint32_t ticket) noexcept {
  uint32_t off = m_head;
  for (uint32_t n = m_entries - m_pending; n > 0; --n) {
    Entry* e = At(off);
    if (e->ticket == ticket) {
      e->ticket = 0;
      break;
    }
    Advance(off);
  }
  Reclaim();
}

void CMsgQueue::DropPending() noexcept {
  if (!m_ring) return;
  m_take = m_tail;
  m_pending = 0;
  m_ticks = 0;
  Reclaim();
}

void CMsgQueue::FreeRing() noexcept {
  if (!m_ring) return;
  if (m_delivering != 0) {
    try {
      m_retired.push_back(std::move(m_ring));
    } catch (const std::bad_alloc&) {
      // A handler may still read its argument from the ring: keep it.
      (void)m_ring.release();
    }
  }
  m_ring.reset();
  m_cap = 0;
  m_head = m_take = m_tail = m_end = 0;
  m_wrapped = false;
  m_entries = m_pending = m_ticks = 0;
}

void CMsgQueue::FreeRetired() noexcept {
  if (m_delivering == 0) m_retired.clear();
}

bool CMsgQueue::IsWorkerThread() const noexcept { return m_workerId == std::this_thread::get_id(); }

// ---------------------------------------------------------------------------
// Posting and delivering

void* CMsgQueue::OnPost(const MSGS_MQPost* p) {
  if (!p || !p->target || p->size > MQ_MAX_ARG_SIZE || (p->size != 0 && !p->arg))
    return RtnU32(MQPOST_REFUSED);
  const uint32_t len = Align8(sizeof(Entry) + p->size);
  const MQTYPE type = m_type;
  {
    std::lock_guard lk(m_cs);
    if (m_closed || !m_ring) return RtnU32(MQPOST_REFUSED);
    const bool tick = p->msg == kTimeTick;
    if (tick && m_ticks >= kMaxTicks) return RtnU32(MQPOST_OK);
    if (!Reserve(len)) return RtnU32(MQPOST_REFUSED);
    MPPTR value = p->size == 0 ? reinterpret_cast<MPPTR>(p->arg) : 0;
    auto* e = new (m_ring.get() + m_tail) Entry{len, p->msg, p->target, value, p->size, 0};
    if (p->size != 0) std::memcpy(e + 1, p->arg, p->size);
    m_tail += len;
    ++m_entries;
    ++m_pending;
    if (tick) ++m_ticks;
    // Woken under the lock: once it is left, the consumer may deliver, close
    // and delete the queue before this thread runs again.
    if (type == MQTYPE_WORKER) {
      StartWorker();
      if (m_workerAsleep) m_cvWorker.notify_one();
    } else if (type == MQTYPE_MAIN && m_waiting) {
      m_cvWaiter.notify_all();
    }
  }
  if (type == MQTYPE_MAIN) WakeMainLoop(this);
  return RtnU32(MQPOST_OK);
}

void* CMsgQueue::OnDispatch() {
  std::unique_lock lk(m_cs);
  if (m_closed) return RtnU32(1);
  ++m_runs;
  const bool worker = m_type == MQTYPE_WORKER && IsWorkerThread();
  while (m_pending != 0 && !m_closed && !(m_stop && IsWorkerThread())) {
    --m_pending;
    Entry* e = At(m_take);
    Advance(m_take);
    if (e->msg == MSG_MQDone) {
      Reclaim();
      continue;
    }
    const MSGID msg = e->msg;
    IMObject* target = e->target;
    const MPPTR arg = e->size != 0 ? MpPtr(e + 1) : e->arg;
    if (msg == kTimeTick) --m_ticks;
    // Marked before delivery, so a nested run never delivers it again.
    e->msg = MSG_MQDone;
    if (++m_nextTicket == 0) ++m_nextTicket;
    const uint32_t ticket = m_nextTicket;
    e->ticket = ticket;
    ++m_delivering;
    lk.unlock();
    if (worker) g_workersDelivering.fetch_add(1, std::memory_order_relaxed);
    target->Msg(msg, arg);
    if (worker) g_workersDelivering.fetch_sub(1, std::memory_order_release);
    lk.lock();
    --m_delivering;
    if (m_closed) break;
    Finish(ticket);
    FreeRetired();
  }
  --m_runs;
  if (!m_closed) return RtnU32(0);
  FreeRetired();
  // Only the outermost run deletes: nested ones return into it.
  const bool del = m_deleteAfterRun && m_runs == 0;
  lk.unlock();
  if (del) {
    if (m_worker.joinable() && IsWorkerThread()) DetachSelf(m_worker);
    delete this;
  }
  return RtnU32(1);
}

void* CMsgQueue::OnClear() {
  std::lock_guard lk(m_cs);
  DropPending();
  return IM_RTN_NOTHING;
}

void* CMsgQueue::OnCancel(const MSGS_MQCancel* p) {
  if (!p) return IM_RTN_NOTHING;
  std::lock_guard lk(m_cs);
  if (!m_ring) return IM_RTN_NOTHING;
  uint32_t off = m_take;
  for (uint32_t n = m_pending; n > 0; --n) {
    Entry* e = At(off);
    const bool match = (!p->target || e->target == p->target) && (p->msg == 0 || e->msg == p->msg);
    if (match && e->msg != MSG_MQDone) {
      if (e->msg == kTimeTick) --m_ticks;
      e->msg = MSG_MQDone;
    }
    Advance(off);
  }
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// The worker thread

void CMsgQueue::StartWorker() {
  if (m_worker.joinable()) {
    if (m_joining) return;  // whoever stops it starts a new one for what is left
    if (!m_workerEnded) {
      // Running: the notify wakes it. A stop it has not acted on yet would
      // strand this entry, so the post takes it back.
      m_stop = false;
      return;
    }
    m_worker.join();  // it has ended: take its place
    m_workerId = {};
  }
  m_stop = false;
  m_workerEnded = false;
  try {
    m_worker = std::thread([this] { WorkerMain(); });
    m_workerId = m_worker.get_id();
  } catch (const std::system_error&) {
    // The entry stays pending; the next post tries again.
  }
}

void CMsgQueue::WorkerMain() {
  for (;;) {
    if (Msg(MSG_MQDispatch, 0) != nullptr) return;  // closed: the queue may be gone
    std::unique_lock lk(m_cs);
    // The count is tested under the lock that every post takes, so a post
    // that comes after the run ended is seen here or wakes the wait.
    // Posts wake it only while it sleeps: a busy worker costs them nothing.
    m_workerAsleep = true;
    m_cvWorker.wait(lk, [this] { return m_stop || m_closed || m_pending != 0; });
    m_workerAsleep = false;
    if (m_stop || m_closed) {
      m_workerEnded = true;
      return;
    }
  }
}

void CMsgQueue::JoinWorker(std::unique_lock<QueueLock>& lk) {
  m_stop = true;
  m_joining = true;
  lk.unlock();
  m_cvWorker.notify_all();
  m_worker.join();
  lk.lock();
  m_joining = false;
  m_workerId = {};
  m_workerEnded = false;
}

void CMsgQueue::CloseQueue() {
  std::unique_lock lk(m_cs);
  if (m_closed) return;
  m_closed = true;  // no more posts; a run in progress stops after its entry
  DropPending();
  if (m_worker.joinable() && !m_joining) {
    if (IsWorkerThread())
      m_stop = true;  // its run sees the closed queue when the handler returns
    else
      JoinWorker(lk);
  }
  FreeRing();
  lk.unlock();
  m_cvWaiter.notify_all();
}

void* CMsgQueue::OnBeginStop() {
  {
    std::lock_guard lk(m_cs);
    m_stop = m_worker.joinable() && !m_workerEnded;
  }
  m_cvWorker.notify_all();
  return IM_RTN_NOTHING;
}

void* CMsgQueue::OnIsStopping() {
  std::lock_guard lk(m_cs);
  return RtnBool(m_stop);
}

void* CMsgQueue::OnStopThread() {
  std::unique_lock lk(m_cs);
  if (!m_worker.joinable() || m_joining) {
    m_stop = false;
    return IM_RTN_NOTHING;
  }
  if (IsWorkerThread()) {
    // It cannot wait for itself: it ends after the entry it is delivering.
    m_stop = true;
    return IM_RTN_NOTHING;
  }
  JoinWorker(lk);
  m_stop = false;
  // Entries posted while it was stopping get a worker of their own.
  if (m_pending != 0 && !m_closed && m_type == MQTYPE_WORKER) StartWorker();
  return IM_RTN_NOTHING;
}

void* CMsgQueue::OnFreeBuffer() {
  {
    std::lock_guard lk(m_cs);
    m_closed = true;
    DropPending();
    FreeRing();
  }
  m_cvWorker.notify_all();
  m_cvWaiter.notify_all();
  return IM_RTN_NOTHING;
}

void* CMsgQueue::OnClose() {
  {
    std::lock_guard lk(m_cs);
    if (m_closed) return IM_RTN_NOTHING;
  }
  // The references stay with their holders: a closed queue lives on until
  // the last Release.
  CloseQueue();
  return IM_RTN_NOTHING;
}

void* CMsgQueue::OnGetThread() {
  std::lock_guard lk(m_cs);
  if (!m_worker.joinable() || m_workerEnded || m_joining) return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(m_worker.native_handle()));
}

void* CMsgQueue::OnForgetThread() {
  std::lock_guard lk(m_cs);
  // A running worker is kept, so that a close can still end it and wait.
  if (m_worker.joinable() && m_workerEnded && !m_joining) {
    m_worker.join();
    m_workerId = {};
    m_workerEnded = false;
  }
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// The main thread's wake-up

void* CMsgQueue::OnWait() {
  std::unique_lock lk(m_cs);
  m_waiting = true;
  m_cvWaiter.wait(lk, [this] { return m_pending != 0 || m_closed; });
  m_waiting = false;
  return IM_RTN_NOTHING;
}

void* CMsgQueue::OnWake() {
  {
    std::lock_guard lk(m_cs);
    if (m_waiting) m_cvWaiter.notify_all();
  }
  WakeMainLoop(this);
  return IM_RTN_NOTHING;
}

// Touches nothing of the queue: it may be gone by now.
void CMsgQueue::WakeMainLoop(const IMObject* self) {
  if (IMObject* wm = pgp[hWinMgr]) {
    wm->Msg(MSG_SysWakeMainQueue, 0);
  } else if (IMObject* main = pgp[hMsgQueue]; main && main != self) {
    MSGS_MQPost r{main, MSG_MQNop, 0, nullptr};
    main->Msg(MSG_MQPost, MpPtr(&r));
  }
}

bool MsgQueueWaitDetachedWorkers(uint32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (g_workersDelivering.load(std::memory_order_acquire) != 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
