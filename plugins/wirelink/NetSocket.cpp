/*
 * Opens, uses and closes IPv4 TCP sockets through direct kernel calls and translates their
 * failures into the service's codes. NetConnectTcp, NetListenTcp and NetAcceptFd hand out a
 * descriptor that the caller owns and ends with NetCloseFd; when they fail, they close what they
 * had opened themselves. Time limits set by NetSetTimeouts live in the socket, and NetSendAllFd
 * and NetRecvFd meet them as EAGAIN. Throughout, errno is translated before close() runs, since
 * close() may overwrite it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "NetSocketImpl.h"
#include "wirelink/NetMsgs.h"

namespace {

struct ErrRow {
  int err;
  int32_t code;
};
// Several errno values may share a code, as EACCES and EPERM share 10013, so a code cannot be
// turned back into its errno.
constexpr ErrRow kErrno[] = {
    {EINTR, 10004},           {EBADF, 10009},           {EACCES, 10013},        {EPERM, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},          {EMFILE, 10024},        {ENFILE, 10024},
    {EAGAIN, 10035},          {EINPROGRESS, 10036},     {EALREADY, 10037},      {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},       {ECONNABORTED, 10053},  {ECONNRESET, 10054},
    {ENOBUFS, 10055},         {ENOMEM, 10055},          {EISCONN, 10056},       {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {EPIPE, 10058},           {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},           {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},       {EUSERS, 10068},        {EDQUOT, 10069},
    {ESTALE, 10070},          {EREMOTE, 10071},
};

// The cast keeps only the low 16 bits, so port 65616 would become 80. Both callers refuse ports
// above 0xFFFF before they come here.
sockaddr_in Addr(uint32_t addr, uint32_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(addr);
  return sa;
}

}  // namespace

// A value without a row, 0 included, is answered as kNetErrInval.
int32_t NetErrFromErrno(int e) {
  for (const ErrRow& r : kErrno)
    if (r.err == e) return r.code;
  return kNetErrInval;
}

// For EAI_SYSTEM the real cause is in errno, so this must be called right after the resolver,
// before another call can change errno.
int32_t NetErrFromGai(int e) {
  switch (e) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
      return kNetErrHostNotFound;
    case EAI_AGAIN:
      return kNetErrTryAgain;
    case EAI_FAIL:
      return kNetErrNoRecovery;
    case EAI_SERVICE:
    case EAI_FAMILY:
    case EAI_ADDRFAMILY:
      return kNetErrNoData;
    case EAI_MEMORY:
      return kNetErrNoBufs;
    case EAI_SYSTEM:
      return NetErrFromErrno(errno);
    default:
      return kNetErrNoRecovery;
  }
}

// The socket starts non-blocking so that poll can bound the wait by timeoutMs; a blocking connect
// would wait as long as the kernel likes.
int NetConnectTcp(uint32_t addr, uint32_t port, int32_t timeoutMs, int32_t* err) {
  *err = 0;
  if (port > 0xFFFF) {
    *err = kNetErrInval;
    return -1;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) {
    *err = NetErrFromErrno(errno);
    return -1;
  }
  sockaddr_in sa = Addr(addr, port);
  int r = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // EINPROGRESS is the normal answer of a non-blocking connect. One that succeeds at once gives 0
  // and skips the poll below.
  if (r != 0 && errno != EINPROGRESS) {
    *err = NetErrFromErrno(errno);
    close(fd);
    return -1;
  }
  if (r != 0) {
    pollfd p{fd, POLLOUT, 0};
    int n;
    do n = poll(&p, 1, timeoutMs);
    while (n < 0 && errno == EINTR);
    if (n == 0) {
      *err = kNetErrTimedOut;
      close(fd);
      return -1;
    }
    int soErr = 0;
    socklen_t len = sizeof soErr;
    // poll also reports a failed connect as writable, so SO_ERROR holds the outcome. A refused
    // connection gives n = 1 and soErr = ECONNREFUSED, answered as 10061. errno counts only when
    // poll or getsockopt itself failed.
    if (n < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) != 0 || soErr != 0) {
      *err = NetErrFromErrno(n < 0 ? errno : soErr != 0 ? soErr : errno);
      close(fd);
      return -1;
    }
  }
  // Blocking from here on, as every user of the socket expects.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Turns off Nagle's algorithm, so a small write is not held back until earlier data is
  // acknowledged.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Splits 1500 ms into 1 s and 500000 µs. The kernel takes 0 as no limit at all.
void NetSetTimeouts(int fd, int32_t ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// send may take only part of the data, so the loop moves on by what was taken. After an error the
// caller cannot tell how much went out. The socket's time limit holds for a single send, not for
// the whole loop.
int32_t NetSendAllFd(int fd, const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would by
    // default end the process.
    ssize_t s = send(fd, b, n, MSG_NOSIGNAL);
    if (s < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN ? kNetErrTimedOut : NetErrFromErrno(errno);
    }
    b += s;
    n -= static_cast<size_t>(s);
  }
  return 0;
}

// n must be at least 1 for a meaningful answer: a zero-byte recv also returns 0, which is read
// here as a closed peer.
int32_t NetRecvFd(int fd, void* p, size_t n, size_t* got) {
  *got = 0;
  for (;;) {
    ssize_t r = recv(fd, p, n, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      // A receive time-out shows as EAGAIN on a blocking socket.
      return errno == EAGAIN ? kNetErrTimedOut : NetErrFromErrno(errno);
    }
    *got = static_cast<size_t>(r);
    return r == 0 ? kNetErrClosed : 0;
  }
}

int NetListenTcp(uint32_t addr, uint32_t port, int backlog, int32_t* err) {
  *err = 0;
  if (port > 0xFFFF) {
    *err = kNetErrInval;
    return -1;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    *err = NetErrFromErrno(errno);
    return -1;
  }
  int one = 1;
  // Must come before bind to have effect. It lets a restarted listener take its port again while
  // old connections linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = Addr(addr, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
    *err = NetErrFromErrno(errno);
    close(fd);
    return -1;
  }
  return fd;
}

int NetAcceptFd(int fd, int32_t* err) {
  *err = 0;
  for (;;) {
    // An accepted socket does not inherit close-on-exec from the listening one, so it is asked for
    // here.
    int s = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0) return s;
    if (errno == EINTR) continue;
    *err = NetErrFromErrno(errno);
    return -1;
  }
}

// Negative values are ignored, so CNetStream::Close can pass its m_fd even when that is -1.
void NetCloseFd(int fd) {
  if (fd >= 0) close(fd);
}
