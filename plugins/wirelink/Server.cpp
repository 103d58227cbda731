/*
 * Runs a TCP server's accept loop and its built-in connection job, and sends a block of bytes to
 * another server. OnStartServer posts the loop to the server's own worker queue; the loop then
 * gives each accepted connection a queue and a job, made by the caller's factory or by the
 * built-in class. Both built-in jobs gather input through ReceiveUntil, which asks the owner after
 * each successful receive whether more is needed. The loop and its built-in jobs share a gate that
 * counts live connections, while OnStop ends the loop through the running flag, a condition
 * variable and a shutdown of the listening socket.
 */
#include <sys/socket.h>

#include <chrono>

#include "NetJobMsgsImpl.h"
#include "NetSocketImpl.h"
#include "ServerImpl.h"
#include "WireLinkImpl.h"

namespace {

constexpr uint32_t kServerRecvStep = 4096;
constexpr int kServerBacklog = 128;

// Receives into a byte array until the owner says the message is complete:
// 0, or the receive error (kNetErrClosed when the peer closed), or
// kNetErrMsgSize past the limit.
template <class More>
int32_t ReceiveUntil(int fd, IArray* buf, uint32_t limit, More more) {
  for (;;) {
    uint32_t before = buf->ArCount();
    // The limit is tested before a receive, not after, so a message may end up to 4095 bytes past
    // it. With a limit of 10000, full receives reach 4096, 8192 and 12288 bytes; the last is
    // accepted if the owner is then satisfied, and refused if it wants more.
    if (before >= limit) return kNetErrMsgSize;
    if (!buf->ArGrow(static_cast<int32_t>(kServerRecvStep))) return kNetErrNoBufs;
    size_t got = 0;
    int32_t rc = NetRecvFd(fd, static_cast<uint8_t*>(buf->ArData()) + before, kServerRecvStep, &got);
    // Sets the count to what really arrived: 100 bytes held and 50 received give 150, not 4196. It
    // runs before the error test so that a failed receive leaves no unfilled bytes in the array.
    buf->ArSetCount(before + static_cast<uint32_t>(got));
    if (rc != 0) return rc;
    if (!more()) return 0;
  }
}

uint32_t PeerIp(int fd) {
  IMObject* net = GPObj(hWireLink);
  return net ? AsU32(net->Msg(MSG_NetPeerIp, static_cast<MPPTR>(fd))) : 0;
}

// The built-in connection job: one request, one answer.
class CNetAccept final : public IMObject {
 public:
  CNetAccept(IMsgQueue* queue, IMObject* owner, const NetConfig& cfg, std::shared_ptr<NetConnGate> gate)
      : m_owner(owner), m_queue(queue), m_cfg(cfg), m_gate(std::move(gate)) {}
  // Gives back the place that MakeConnection counted and wakes the accept loop if it waits at the
  // cap. This also runs for a job that could not be posted; m_sock is then still -1, and the loop
  // closes the descriptor itself.
  ~CNetAccept() override {
    NetCloseFd(m_sock);
    if (m_buffer) m_buffer->Release();
    if (m_gate) {
      std::lock_guard lk(m_gate->lock);
      --m_gate->live;
      m_gate->changed.notify_all();
    }
    m_queue->Msg(MSG_MQClose, 0);
    m_queue->Release();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_NetSrvConnection) return IM_RTN_IGNORED;
    Serve(static_cast<int>(MPARMPTR(MSGS_NetSrvConnection*)->sock));
    // Drops the job's own hold once the connection is served; the destructor closes the socket, so
    // no member may be used after this.
    Release();
    return IM_RTN_NOTHING;
  }

 private:
  void Serve(int fd) {
    // Stored before anything can fail, so that every return below leaves the closing to the
    // destructor.
    m_sock = fd;
    NetSetTimeouts(fd, m_cfg.receiveTimeoutMs);
    m_buffer = MakeArray(1, kServerRecvStep, 0);
    if (!m_buffer || !m_owner) return;
    int32_t rc = ReceiveUntil(fd, m_buffer, m_cfg.maxBodyBytes, [this] {
      // A non-null answer asks for another receive; null means that the request is complete.
      return m_owner->Msg(MSG_NetSrvNeedMore, MpPtr(m_buffer)) != nullptr;
    });
    if (rc != 0) {
      // The stage tells the owner where it failed: 2 is receiving and 3 is sending here, and
      // CNetSend uses 1 for connecting.
      MSGS_NetStageError e{2, static_cast<uint32_t>(rc)};
      m_owner->Msg(MSG_NetSrvError, MpPtr(&e));
      return;
    }
    MSGS_NetSrvRequest req{PeerIp(fd), m_buffer};
    // The owner hands over a reference to its answer, which is released below whether or not the
    // send succeeds. A null answer closes the connection with nothing sent.
    auto* answer = static_cast<IArray*>(m_owner->Msg(MSG_NetSrvRequest, MpPtr(&req)));
    if (!answer) return;
    rc = NetSendAllFd(fd, answer->ArData(), answer->ArByteCount());
    if (rc != 0) {
      MSGS_NetStageError e{3, static_cast<uint32_t>(rc)};
      m_owner->Msg(MSG_NetSrvError, MpPtr(&e));
    }
    answer->Release();
  }

  IMObject* m_owner;
  IMsgQueue* m_queue;
  NetConfig m_cfg;
  std::shared_ptr<NetConnGate> m_gate;
  int m_sock = -1;
  IArray* m_buffer = nullptr;
};

// The sender: one block of bytes to a server, and its answer to the owner.
class CNetSend final : public CNetJob {
 public:
  CNetSend(IMsgQueue* queue, uint32_t addr, uint32_t port, IMObject* owner, const NetConfig& cfg)
      : CNetJob(queue), m_addr(addr), m_port(port), m_owner(owner), m_cfg(cfg) {}
  ~CNetSend() override { NetCloseFd(m_sock); }

  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_NetSendJob) return IM_RTN_IGNORED;
    // The job owns a reference to the bytes and releases it after Run, whatever the outcome, so
    // Run can return early without cleaning up.
    IArray* bytes = MPARMPTR(MSGS_NetSendJob*)->bytes;
    Run(bytes);
    if (bytes) bytes->Release();
    Release();
    return IM_RTN_NOTHING;
  }

 private:
  void Report(uint32_t stage, int32_t err) {
    if (!m_owner) return;
    MSGS_NetStageError e{stage, static_cast<uint32_t>(err)};
    m_owner->Msg(MSG_NetSendError, MpPtr(&e));
  }

  void Run(IArray* bytes) {
    int32_t err = 0;
    m_sock = NetConnectTcp(m_addr, m_port, m_cfg.connectTimeoutMs, &err);
    if (m_sock < 0) return Report(1, err);
    NetSetTimeouts(m_sock, m_cfg.receiveTimeoutMs);
    // The assignment inside the condition is intended: a non-zero result is kept in err for the
    // report. Null or empty bytes skip the send, and the job goes straight on to wait for an
    // answer.
    if (bytes && bytes->ArByteCount() > 0 &&
        (err = NetSendAllFd(m_sock, bytes->ArData(), bytes->ArByteCount())))
      return Report(3, err);
    // Without an owner nobody could say when the answer is complete, so the job ends after
    // sending.
    if (!m_owner) return;
    IArray* answer = MakeArray(1, kServerRecvStep, 0);
    if (!answer) return;
    // A receive that fails or finds the connection closed ends the answer.
    ReceiveUntil(m_sock, answer, m_cfg.maxBodyBytes,
                 [&] { return m_owner->Msg(MSG_NetSendNeedMore, MpPtr(answer)) != nullptr; });
    // The owner gets whatever arrived, possibly nothing. The array is released right after the
    // call, so an owner that keeps it needs a reference of its own.
    MSGS_NetSendReply reply{m_addr, answer};
    m_owner->Msg(MSG_NetSendReply, MpPtr(&reply));
    answer->Release();
  }

  uint32_t m_addr;
  uint32_t m_port;
  IMObject* m_owner;
  NetConfig m_cfg;
  int m_sock = -1;
};

}  // namespace

CServer::CServer(IMsgQueue* queue, uint32_t port, NetConnFactory factory, void* context, const NetConfig& cfg)
    : m_queue(queue), m_context(context), m_factory(factory), m_cfg(cfg) {
  int32_t err = 0;
  m_listen = NetListenTcp(cfg.listenAddr, port, kServerBacklog, &err);
  m_error = static_cast<uint32_t>(err);
}

CServer::~CServer() {
  NetCloseFd(m_listen);
  m_queue->Msg(MSG_MQClose, 0);
  m_queue->Release();
}

void* CServer::Msg(MSGDISPATCH) {
  (void)mp;
  switch (idMsg) {
    case MSG_NetSrvRun:
      return OnRun();
    case MSG_NetSrvStop:
      return OnStop();
    case MSG_NetSrvPort: {
      if (m_listen < 0) return RtnU32(0);
      IMObject* net = GPObj(hWireLink);
      return net ? net->Msg(MSG_NetLocalPort, static_cast<MPPTR>(m_listen)) : RtnU32(0);
    }
    case MSG_NetSrvLastError:
      return RtnU32(m_error.load());
    default:
      return IM_RTN_IGNORED;
  }
}

void* CServer::OnStop() {
  {
    // The flag changes under the lock that Pause holds while testing it. Otherwise the
    // notification could fall between that test and the wait, and the loop would sleep out its
    // whole back-off.
    std::lock_guard lk(m_stopLock);
    m_running = false;
  }
  m_stopped.notify_all();
  // Wakes the accept that is waiting; the socket stays open until the end.
  if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
  return IM_RTN_NOTHING;
}

bool CServer::Pause(int32_t ms) {
  std::unique_lock lk(m_stopLock);
  m_stopped.wait_for(lk, std::chrono::milliseconds(ms), [this] { return !m_running.load(); });
  return m_running.load();
}

IMObject* CServer::MakeConnection(IMsgQueue* q) {
  if (m_factory) return m_factory(q, m_context);
  {
    std::lock_guard lk(m_gate->lock);
    // Counted on the loop's thread before the job exists, so the next test of the cap already
    // includes it. Jobs from a factory are not counted, and the loop does not apply the cap to
    // them.
    ++m_gate->live;
  }
  return new CNetAccept(q, static_cast<IMObject*>(m_context), m_cfg, m_gate);
}

void* CServer::OnRun() {
  int32_t backoff = 0;
  while (m_listen >= 0 && m_running) {
    if (!m_factory) {
      // At the cap, the next connection waits in the backlog.
      std::unique_lock lk(m_gate->lock);
      // OnStop does not signal this condition, so the wait is cut into 200 ms pieces; the continue
      // below then returns to the loop's test of m_running.
      m_gate->changed.wait_for(lk, std::chrono::milliseconds(200),
                               [this] { return m_gate->live < m_cfg.maxConnections; });
      if (m_gate->live >= m_cfg.maxConnections) continue;
    }
    int32_t err = 0;
    int fd = NetAcceptFd(m_listen, &err);
    m_error = static_cast<uint32_t>(err);
    // A stop may be what woke the accept, or may have come while a connection was being accepted;
    // such a connection is closed unserved.
    if (!m_running) {
      NetCloseFd(fd);
      break;
    }
    if (fd < 0) {
      // Failing again and again (descriptors used up, a broken socket):
      // wait longer each time, up to a second, but stop at once when told.
      backoff = backoff == 0 ? 10 : std::min(backoff * 2, 1000);
      // Repeated failures wait 10, 20, 40 and so on to 640 ms, then 1000 ms each time; a
      // successful accept starts the row again.
      if (!Pause(backoff)) break;
      continue;
    }
    backoff = 0;
    IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
    IMObject* job = q ? MakeConnection(q) : nullptr;
    if (!job) {
      if (q) q->Release();
      NetCloseFd(fd);
      continue;
    }
    MSGS_NetSrvConnection c{m_queue, fd};
    MSGS_MQPost p{job, MSG_NetSrvConnection, sizeof c, &c};
    // The job never received the descriptor, so it is closed here. Releasing a built-in job closes
    // its queue and frees its place under the cap.
    if (AsU32(q->Msg(MSG_MQPost, MpPtr(&p))) != MQPOST_OK) {
      NetCloseFd(fd);
      job->Release();
    }
  }
  Release();  // the loop's own reference
  return IM_RTN_NOTHING;
}

void* CWireLink::OnStartServer(MSGS_NetStartServer* r) {
  if (!r) return nullptr;
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
  if (!q) return nullptr;
  auto* server = new CServer(q, r->port, r->factory, r->context, ReadNetConfig());
  // Taken before the post, because the loop may run and drop its reference on the worker thread
  // before this method returns. The first reference goes to the caller.
  server->AddRef();  // for the loop
  MSGS_MQPost p{server, MSG_NetSrvRun, 0, nullptr};
  if (AsU32(q->Msg(MSG_MQPost, MpPtr(&p))) != MQPOST_OK) server->Release();
  return static_cast<IMObject*>(server);
}

void* CWireLink::OnServe(MSGS_NetServe* r) {
  if (!r) return nullptr;
  // A null factory selects the built-in job, and the context then carries the owner.
  MSGS_NetStartServer s{r->port, nullptr, r->owner};
  return OnStartServer(&s);
}

void* CWireLink::OnSendAsync(MSGS_NetSendAsync* r) {
  if (!r) return nullptr;
  NetConfig cfg = ReadNetConfig();
  MSGS_NetSendJob job{nullptr, r->bytes};
  IMObject* sender =
      StartNetJob([&](IMsgQueue* q) { return new CNetSend(q, r->addr, r->port, r->owner, cfg); },
                  MSG_NetSendJob, &job, sizeof job);
  // No job was started to release the bytes, so they are released here; the caller's reference is
  // used up either way.
  if (!sender && r->bytes) r->bytes->Release();
  return sender;
}
