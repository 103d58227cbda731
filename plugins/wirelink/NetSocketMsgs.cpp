// The service's socket primitives: thin messages over blocking IPv4 TCP
// sockets, safe from any thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>

#include "NetSocketImpl.h"
#include "WireLinkImpl.h"

namespace {

// The most bytes one OnRecvAppend reads, and the room it asks the array for beforehand.
constexpr uint32_t kRecvStep = 4096;
// How many connections the kernel may hold ready before OnAccept takes them.
constexpr int kBacklog = 128;

// The upper bound matters where NETSOCKET is wider than int: 4294967297 would be cast to 1 and
// reach an unrelated descriptor.
bool ValidFd(NETSOCKET s) { return s >= 0 && s <= INT_MAX; }

}  // namespace

// A connection that fails is answered -1 with its error; it no longer shows
// up only at the first send or receive.
void* CWireLink::OnConnect(MSGS_NetConnect* r) {
  if (!r) return reinterpret_cast<void*>(kNetNoSocket);
  int32_t err = 0;
  int fd = NetConnectTcp(r->addr, r->port, m_cfg.connectTimeoutMs, &err);
  if (r->error) *r->error = static_cast<uint32_t>(err);
  if (fd < 0) return reinterpret_cast<void*>(kNetNoSocket);
  return reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}

// A count below 1 succeeds without a look at the socket, and it must not get further: a negative
// count would become a huge size_t.
void* CWireLink::OnSendAll(MSGS_NetSendAll* r) {
  if (!r || r->count < 1) return RtnInt(0);
  if (!ValidFd(r->sock) || !r->data) return RtnInt(kNetErrNotConn);
  return RtnInt(NetSendAllFd(static_cast<int>(r->sock), r->data, static_cast<size_t>(r->count)));
}

// Makes room behind the present elements, receives straight into it, then sets the count to what
// really arrived.
void* CWireLink::OnRecvAppend(MSGS_NetRecvAppend* r) {
  if (!r || !r->buffer) return RtnInt(kNetErrFault);
  if (!ValidFd(r->sock)) return RtnInt(kNetErrNotConn);
  IArray* a = r->buffer;
  uint32_t before = a->ArCount();
  // Bytes are written at the element offset before, which is a byte offset only when elements are
  // one byte wide.
  if (a->ArElemSize() != 1 || !a->ArGrow(static_cast<int32_t>(kRecvStep))) return RtnInt(kNetErrNoBufs);
  size_t got = 0;
  // ArData is asked for only after ArGrow, as growing may move the storage.
  int32_t rc =
      NetRecvFd(static_cast<int>(r->sock), static_cast<uint8_t*>(a->ArData()) + before, kRecvStep, &got);
  // With 100 bytes before and 37 received the count becomes 137; after a failure got is 0 and the
  // array is back at 100.
  a->ArSetCount(before + static_cast<uint32_t>(got));
  // A closed peer gives count 0 and a failure UINT32_MAX, so the count alone tells the two apart.
  if (r->count) *r->count = rc == 0 || rc == kNetErrClosed ? static_cast<uint32_t>(got) : UINT32_MAX;
  return RtnInt(rc);
}

// A negative size is refused because the cast to size_t would turn it into a huge length. A null
// buffer passes only with size 0.
void* CWireLink::OnRecv(MSGS_NetRecv* r) {
  if (!r || (!r->buffer && r->size > 0) || r->size < 0) return RtnInt(kNetErrFault);
  if (!ValidFd(r->sock)) return RtnInt(kNetErrNotConn);
  size_t got = 0;
  int32_t rc = NetRecvFd(static_cast<int>(r->sock), r->buffer, static_cast<size_t>(r->size), &got);
  if (r->count) *r->count = rc == 0 || rc == kNetErrClosed ? static_cast<int32_t>(got) : -1;
  return RtnInt(rc);
}

// Address 0 means the address of the settings (loopback unless set): a
// server is not reachable from elsewhere unless the user said so.
void* CWireLink::OnListen(MSGS_NetListen* r) {
  // Failure is answered as null here, whereas OnConnect and OnAccept answer kNetNoSocket.
  if (!r) return nullptr;
  int32_t err = 0;
  uint32_t addr = r->addr != 0 ? r->addr : m_cfg.listenAddr;
  int fd = NetListenTcp(addr, r->port, kBacklog, &err);
  if (r->error) *r->error = static_cast<uint32_t>(err);
  if (fd < 0) return nullptr;
  return reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}

// Blocks until a connection comes. err is preset for a handle that fails ValidFd, since
// NetAcceptFd, which would set it, is then not called.
void* CWireLink::OnAccept(MSGS_NetAccept* r) {
  if (!r) return reinterpret_cast<void*>(kNetNoSocket);
  int32_t err = kNetErrNotConn;
  int fd = ValidFd(r->sock) ? NetAcceptFd(static_cast<int>(r->sock), &err) : -1;
  if (r->error) *r->error = static_cast<uint32_t>(err);
  if (fd < 0) return reinterpret_cast<void*>(kNetNoSocket);
  return reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}

// Invalid handles are ignored, so the answer of a failed OnConnect may be passed here.
void* CWireLink::OnClose(NETSOCKET s) {
  if (ValidFd(s)) NetCloseFd(static_cast<int>(s));
  return IM_RTN_NOTHING;
}

// Answers the address in host order, or 0 when the socket is not connected or its peer is not
// IPv4.
void* CWireLink::OnPeerIp(NETSOCKET s) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (!ValidFd(s) || getpeername(static_cast<int>(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      sa.sin_family != AF_INET)
    return RtnU32(0);
  return RtnU32(ntohl(sa.sin_addr.s_addr));
}

// Both outputs are written even on failure, then as 0, so the caller never reads stale values.
// Either pointer may be null.
void* CWireLink::OnPeerAddr(MSGS_NetPeerAddr* r) {
  if (!r) return RtnU32(0);
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  uint32_t addr = 0, port = 0;
  if (ValidFd(r->sock) &&
      getpeername(static_cast<int>(r->sock), reinterpret_cast<sockaddr*>(&sa), &len) == 0 &&
      sa.sin_family == AF_INET) {
    addr = ntohl(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
  }
  if (r->addr) *r->addr = addr;
  if (r->port) *r->port = port;
  return RtnU32(addr);
}

// After a listen on port 0 this tells which port the kernel picked.
void* CWireLink::OnLocalPort(NETSOCKET s) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (!ValidFd(s) || getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      sa.sin_family != AF_INET)
    return RtnU32(0);
  return RtnU32(ntohs(sa.sin_port));
}
