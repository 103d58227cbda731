/*
 * Carries length-prefixed frames over TCP and tells the pipe's owner of results by messages on the
 * owner's queue. Requests that could block are posted to one of the pipe's worker queues, where
 * the connect, send, receive or accept then runs. m_stage is 0 while the pipe works and otherwise
 * names the stage that failed or the close; sends are held back until it is 0 again. A listening
 * pipe makes a further pipe for each connection it takes on and shares a connection count with
 * them.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "NetPipeImpl.h"
#include "NetSocketImpl.h"
#include "WireLinkImpl.h"

namespace {

constexpr int kListenBacklog = 16;

void ShutdownFd(int fd) {
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

}  // namespace

CNetPipe::CNetPipe(uint32_t addr, uint32_t port, const char16_t* name, const NetConfig& cfg)
    : m_addr(addr), m_port(port), m_name(MakeStr(name)), m_cfg(cfg) {}

// An address of 0 makes a listening pipe. The pipe is answered before its socket exists; how a
// connect went follows as MSG_PipeConnected or MSG_PipeFailed. Null means that the name or a queue
// could not be made.
CNetPipe* CNetPipe::Open(uint32_t addr, uint32_t port, IMObject* owner, IMsgQueue* ownerQueue,
                         const NetConfig& cfg) {
  auto* p = new CNetPipe(addr, port, addr ? u"ServerPipe" : u"ListenPipe", cfg);
  p->m_owner = owner;
  p->m_ownerQueue = ownerQueue;
  if (!p->m_name || !p->MakeQueues(addr == 0)) {
    p->Release();
    return nullptr;
  }
  if (addr) {
    p->PostSelf(p->m_sendQ.get(), MSG_PipeDoConnect, nullptr);
  } else {
    // Set before the post, because the listen worker reads the count through this pointer.
    p->m_accepted = std::make_shared<std::atomic<uint32_t>>(0);
    p->PostSelf(p->m_listenQ.get(), MSG_PipeDoListen, nullptr);
  }
  return p;
}

// Each kind of blocking work has its own worker: the receive loop lasts as long as the connection,
// and a send queued behind it would wait as long.
bool CNetPipe::MakeQueues(bool listen) {
  m_sendQ.reset(MakeMsgQueue2(MQTYPE_WORKER));
  m_recvQ.reset(MakeMsgQueue2(MQTYPE_WORKER));
  if (listen) m_listenQ.reset(MakeMsgQueue2(MQTYPE_WORKER));
  return m_sendQ && m_recvQ && (!listen || m_listenQ);
}

CNetPipe::~CNetPipe() {
  m_closing = true;
  m_stage = kPipeStageClosed;
  { std::lock_guard lk(m_waitLock); }
  // m_waitLock was taken and dropped after m_closing was set, so a listener is either still before
  // its check and will see the flag, or already waiting and woken here.
  m_wake.notify_all();
  // Shut the sockets down first: that ends a blocked receive or accept, and
  // closing a queue waits for its worker.
  ShutdownFd(m_listenSock.load());
  ShutdownFd(m_sock.load());
  for (IMsgQueue* q : {m_sendQ.get(), m_recvQ.get(), m_listenQ.get()})
    if (q) q->Msg(MSG_MQClose, 0);
  // Closed only after the workers have ended: a descriptor number freed earlier could be given to
  // another socket while a worker still used it.
  NetCloseFd(m_listenSock.exchange(-1));
  NetCloseFd(m_sock.exchange(-1));
  for (IArray* f : m_frames) f->Release();  // sends that never ran
  if (m_parentCount) --*m_parentCount;
}

void* CNetPipe::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_PipeIsPipe:
      return RtnU32(1);
    case MSG_PipeAddress:
      return RtnU32(m_addr);
    case MSG_PipePort:
      return RtnU32(m_port);
    case MSG_PipeSetOwner:
      OnSetOwner(MPARMPTR(const MSGS_PipeSetOwner*));
      return nullptr;
    case MSG_PipeName:
      return m_name.get();
    case MSG_PipeConnect:
      // Not held back by m_stage, so a pipe that failed or was closed can be connected again.
      PostSelf(m_sendQ.get(), MSG_PipeDoConnect, nullptr);
      return nullptr;
    case MSG_PipeSend:
      OnSend(MPARMPTR(IArray*));
      return nullptr;
    case MSG_PipeReceive:
      if (!m_stage) PostSelf(m_recvQ.get(), MSG_PipeDoReceive, nullptr);
      return nullptr;
    case MSG_PipeClose:
      OnClose();
      return nullptr;
    case MSG_PipeListen:
      if (!m_stage && m_listenQ) PostSelf(m_listenQ.get(), MSG_PipeDoListen, nullptr);
      return nullptr;
    case MSG_PipeReset:
      m_stage = 0;
      m_error = 0;
      return nullptr;
    case MSG_PipeDoConnect:
      OnDoConnect();
      return nullptr;
    case MSG_PipeDoSend:
      OnDoSend(MPARMPTR(IArray*));
      return nullptr;
    case MSG_PipeDoReceive:
      OnDoReceive();
      return nullptr;
    case MSG_PipeDoListen:
      OnDoListen();
      return nullptr;
  }
  return nullptr;
}

void CNetPipe::PostSelf(IMsgQueue* q, MSGID msg, const void* arg) {
  if (!q) return;
  MSGS_MQPost p{this, msg, 0, arg};
  q->Msg(MSG_MQPost, MpPtr(&p));
}

void CNetPipe::Post(MSGID msg, const void* data, uint32_t size) {
  // The lock is kept through the post, so once OnSetOwner returns no further message is posted to
  // the former owner.
  std::lock_guard lk(m_ownerLock);
  if (!m_owner || !m_ownerQueue) return;
  MSGS_MQPost p{m_owner, msg, size, data};
  m_ownerQueue->Msg(MSG_MQPost, MpPtr(&p));
}

void CNetPipe::Fail(uint32_t stage, uint32_t error) {
  m_stage = stage;
  m_error = error;
  MSGS_PipeFailed f{this, stage, error};
  Post(MSG_PipeFailed, &f, sizeof f);
}

void CNetPipe::OnSetOwner(const MSGS_PipeSetOwner* r) {
  if (!r) return;
  std::lock_guard lk(m_ownerLock);
  m_owner = r->owner;
  m_ownerQueue = r->ownerQueue;
}

void CNetPipe::OnSend(IArray* frame) {
  if (!frame) return;
  const uint32_t n = frame->ArByteCount();
  if (n < 4) return;                    // no room for the length
  std::memcpy(frame->ArData(), &n, 4);  // little-endian, as the host is
  if (m_stage) return;
  {
    // Noted before the post, as the worker may run at once and drops an entry whose frame it does
    // not find here. The destructor releases what is left.
    std::lock_guard lk(m_frameLock);
    m_frames.insert(frame);
  }
  PostSelf(m_sendQ.get(), MSG_PipeDoSend, frame);
}

void CNetPipe::OnClose() {
  m_stage = kPipeStageClosed;
  // Shut down but not closed: the descriptor stays reserved while a worker may still use it, until
  // the destructor or a new connect closes it.
  ShutdownFd(m_sock.load());
}

void CNetPipe::OnDoConnect() {
  if (m_closing) return;
  int32_t err = 0;
  int fd = NetConnectTcp(m_addr, m_port, m_cfg.connectTimeoutMs, &err);
  if (fd < 0) return Fail(kPipeStageConnect, static_cast<uint32_t>(err));
  NetCloseFd(m_sock.exchange(fd));
  m_stage = 0;
  m_error = 0;
  IMObject* self = this;
  Post(MSG_PipeConnected, self, 0);
  PostSelf(m_recvQ.get(), MSG_PipeDoReceive, nullptr);
}

void CNetPipe::OnDoSend(IArray* frame) {
  {
    std::lock_guard lk(m_frameLock);
    if (!m_frames.erase(frame)) return;
  }
  if (m_stage || m_closing) {
    frame->Release();
    return;
  }
  // Counted again on the worker, so the length sent matches the array as it is now, not as it was
  // when queued.
  const uint32_t n = frame->ArByteCount();
  std::memcpy(frame->ArData(), &n, 4);
  int32_t e = NetSendAllFd(m_sock.load(), frame->ArData(), n);
  if (e) {
    frame->Release();
    return Fail(kPipeStageSend, static_cast<uint32_t>(e));
  }
  m_stage = 0;
  m_error = 0;
  MSGS_PipeFrame sent{this, frame};
  Post(MSG_PipeSent, &sent, sizeof sent);
}

// One receive may bring fewer bytes than asked for, so this goes on until n is used up. An n of 0
// succeeds without touching the socket.
bool CNetPipe::ReadExactly(uint8_t* p, size_t n, int32_t* err) {
  while (n) {
    size_t got = 0;
    int32_t e = NetRecvFd(m_sock.load(), p, n, &got);
    if (e) {
      *err = e;
      return false;
    }
    p += got;
    n -= got;
  }
  return true;
}

void CNetPipe::OnDoReceive() {
  for (;;) {
    if (m_closing) return;
    uint8_t head[4];
    int32_t err = 0;
    if (!ReadExactly(head, 4, &err)) {
      if (!m_closing) Fail(kPipeStageReceive, static_cast<uint32_t>(err));
      return;
    }
    // The length counts its own 4 bytes: 9 means 5 bytes of content, and 4 an empty frame.
    const uint32_t len =
        uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (len < 4 || len > kPipeMaxFrame) {
      // The peer's length is not believed: the connection is out of step.
      ShutdownFd(m_sock.load());
      return Fail(kPipeStageReceive, kNetErrMsgSize);
    }
    IArray* frame = MakeArray(len);
    if (!frame || !frame->ArGrow(static_cast<int32_t>(len))) {
      if (frame) frame->Release();
      return Fail(kPipeStageReceive, kNetErrNoBufs);
    }
    auto* p = static_cast<uint8_t*>(frame->ArData());
    std::memcpy(p, head, 4);
    if (!ReadExactly(p + 4, len - 4, &err)) {
      frame->Release();
      if (!m_closing) Fail(kPipeStageReceive, static_cast<uint32_t>(err));
      return;
    }
    m_stage = 0;
    m_error = 0;
    MSGS_PipeFrame got{this, frame};
    Post(MSG_PipeReceived, &got, sizeof got);
  }
}

void CNetPipe::OnDoListen() {
  if (m_closing) return;
  int32_t err = 0;
  int ls = NetListenTcp(m_cfg.listenAddr, m_port, kListenBacklog, &err);
  if (ls < 0) return Fail(kPipeStageListen, kNetErrNotConn);
  NetCloseFd(m_listenSock.exchange(ls));
  auto backoff = std::chrono::milliseconds(10);
  while (!m_closing) {
    int s = NetAcceptFd(ls, &err);
    if (m_closing) {
      NetCloseFd(s);
      return;
    }
    if (s < 0) {
      Fail(kPipeStageAccept, kNetErrNotConn);
      // Wait before the next try, longer each time, so that a failing
      // accept does not spin; a close ends the wait.
      std::unique_lock lk(m_waitLock);
      m_wake.wait_for(lk, backoff, [this] { return m_closing.load(); });
      // Failures in a row wait 10, 20, 40 and so on up to 640 ms, then 1000 each time; a
      // successful accept starts again at 10.
      backoff = std::min(backoff * 2, std::chrono::milliseconds(1000));
      continue;
    }
    backoff = std::chrono::milliseconds(10);
    if (m_accepted->load() >= m_cfg.maxConnections) {
      NetCloseFd(s);  // over the cap: the peer sees the connection end
      continue;
    }
    sockaddr_in peer{};
    socklen_t n = sizeof peer;
    getpeername(s, reinterpret_cast<sockaddr*>(&peer), &n);
    auto* client = new CNetPipe(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port), u"ClientPipe", m_cfg);
    {
      std::lock_guard lk(m_ownerLock);
      client->m_owner = m_owner;
      client->m_ownerQueue = m_ownerQueue;
    }
    if (!client->m_name || !client->MakeQueues(false)) {
      NetCloseFd(s);
      client->Release();
      continue;
    }
    client->m_sock = s;
    // Linked and counted only now, so a client released above takes nothing off the count. Sharing
    // the count lets a client outlive the listener and still give its place back in its
    // destructor.
    client->m_parentCount = m_accepted;
    ++*m_accepted;
    m_stage = 0;
    m_error = 0;
    client->PostSelf(client->m_recvQ.get(), MSG_PipeDoReceive, nullptr);
    IMObject* c = client;
    Post(MSG_PipeAccepted, c, 0);
  }
}

void* CWireLink::OnOpenPipe(const MSGS_NetOpenPipe* r) {
  // Port numbers end at 65535. The settings are read anew for each pipe opened here, and a
  // listening pipe hands its own on to its clients.
  if (!r || r->port > 0xFFFF) return nullptr;
  return CNetPipe::Open(r->addr, r->port, r->owner, r->ownerQueue, ReadNetConfig());
}
