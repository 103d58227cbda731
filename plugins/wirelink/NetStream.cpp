#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "NetSocketImpl.h"
#include "NetStreamImpl.h"
#include "wirelink/NetMsgs.h"

namespace {

std::string LastSslError(const char* what) {
  std::string s = what;
  unsigned long e = ERR_get_error();
  if (e) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    s += ": ";
    s += buf;
  }
  ERR_clear_error();
  return s;
}

// TLS writes go through write(), which raises SIGPIPE on a connection the
// peer has closed. While one runs the signal is held back on this thread, and
// one that came meanwhile is taken off again, so the process never sees it.
class HoldSigpipe {
 public:
  HoldSigpipe() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    m_blocked = pthread_sigmask(SIG_BLOCK, &m_set, &m_old) == 0;
  }
  ~HoldSigpipe() {
    if (!m_blocked) return;
    if (!m_wasPending) {
      timespec zero{0, 0};
      while (sigtimedwait(&m_set, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }

 private:
  sigset_t m_set{};
  sigset_t m_old{};
  bool m_wasPending = false;
  bool m_blocked = false;
};

}  // namespace

int32_t CNetStream::Connect(uint32_t addr, uint32_t port, const NetConfig& cfg) {
  Close();
  int32_t err = 0;
  int fd = NetConnectTcp(addr, port, cfg.connectTimeoutMs, &err);
  if (fd < 0) return err;
  Adopt(fd, cfg.receiveTimeoutMs);
  return 0;
}

void CNetStream::Adopt(int fd, int32_t timeoutMs) {
  Close();
  m_fd = fd;
  NetSetTimeouts(fd, timeoutMs);
}

int32_t CNetStream::StartTls(const std::string& host, const NetConfig& cfg) {
  m_tlsError.clear();
  if (m_fd < 0) return kNetErrNotConn;
  if (m_ssl) return 0;
  ERR_clear_error();
  m_ctx = SSL_CTX_new(TLS_client_method());
  if (!m_ctx) {
    m_tlsError = LastSslError("no TLS context");
    return kNetErrTls;
  }
  SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_default_verify_paths(m_ctx) != 1) ERR_clear_error();
  if (!cfg.caFile.empty() && SSL_CTX_load_verify_locations(m_ctx, cfg.caFile.c_str(), nullptr) != 1) {
    m_tlsError = LastSslError("the CA file of the settings cannot be read");
    return kNetErrTls;
  }
  m_ssl = SSL_new(m_ctx);
  if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1) {
    m_tlsError = LastSslError("no TLS session");
    return kNetErrTls;
  }
  // The name the certificate must carry: an address literal is matched as an
  // address, anything else as a host name (and sent as the server name).
  X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  in_addr a4{};
  bool literal = inet_pton(AF_INET, host.c_str(), &a4) == 1;
  if (host.empty() || (literal ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                               : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size())) != 1) {
    m_tlsError = "no host name to check the certificate against";
    return kNetErrTls;
  }
  if (!literal) SSL_set_tlsext_host_name(m_ssl, host.c_str());
  HoldSigpipe hold;
  if (int32_t e = ArmWait()) {
    m_tlsError = "the request's time limit passed before the secure connection was made";
    SSL_free(m_ssl);
    m_ssl = nullptr;
    return e;
  }
  int r = SSL_connect(m_ssl);
  if (r != 1) {
    long v = SSL_get_verify_result(m_ssl);
    if (v != X509_V_OK)
      m_tlsError = std::string("certificate refused: ") + X509_verify_cert_error_string(v);
    else
      m_tlsError = LastSslError("TLS handshake failed");
    SSL_free(m_ssl);
    m_ssl = nullptr;
    return kNetErrTls;
  }
  return 0;
}

int64_t NetNowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void CNetStream::SetDeadline(int64_t deadlineMs, int32_t opTimeoutMs) {
  m_deadlineMs = deadlineMs;
  m_opTimeoutMs = opTimeoutMs;
  m_armedMs = 0;
  m_deadlinePassed = false;
}

int32_t CNetStream::ArmWait() {
  if (m_deadlineMs <= 0 || m_fd < 0) return 0;
  const int64_t left = m_deadlineMs - NetNowMs();
  if (left <= 0) {
    m_deadlinePassed = true;
    return kNetErrTimedOut;
  }
  // The socket's own time-outs are touched only when the deadline is nearer
  // than a whole wait: a fast transfer pays no call for them.
  if (left >= m_opTimeoutMs) {
    if (m_armedMs != 0) NetSetTimeouts(m_fd, m_opTimeoutMs);
    m_armedMs = 0;
    return 0;
  }
  const auto ms = static_cast<int32_t>(left);
  if (ms != m_armedMs) NetSetTimeouts(m_fd, ms);
  m_armedMs = ms;
  return 0;
}

int32_t CNetStream::SendAll(const void* p, size_t n) {
  if (m_fd < 0) return kNetErrNotConn;
  if (int32_t e = ArmWait()) return e;
  const int32_t rc = SendArmed(p, n);
  NoteTimeOut(rc);
  return rc;
}

int32_t CNetStream::SendArmed(const void* p, size_t n) {
  if (!m_ssl) return NetSendAllFd(m_fd, p, n);
  HoldSigpipe hold;
  auto* b = static_cast<const uint8_t*>(p);
  while (n > 0) {
    size_t done = 0;
    ERR_clear_error();
    if (SSL_write_ex(m_ssl, b, n, &done) != 1) {
      int e = SSL_get_error(m_ssl, 0);
      if (e == SSL_ERROR_SYSCALL && errno != 0)
        return errno == EAGAIN ? kNetErrTimedOut : NetErrFromErrno(errno);
      return kNetErrConnReset;
    }
    b += done;
    n -= done;
  }
  return 0;
}

int32_t CNetStream::Recv(void* p, size_t n, size_t* got) {
  *got = 0;
  if (m_fd < 0) return kNetErrNotConn;
  if (int32_t e = ArmWait()) return e;
  const int32_t rc = RecvArmed(p, n, got);
  NoteTimeOut(rc);
  return rc;
}

void CNetStream::NoteTimeOut(int32_t rc) {
  // A wait the deadline had shortened ended for the deadline (the socket's
  // clock may wake a little early); so did any wait that ended past it.
  if (rc == kNetErrTimedOut && m_deadlineMs > 0 && (m_armedMs != 0 || NetNowMs() >= m_deadlineMs))
    m_deadlinePassed = true;
}

int32_t CNetStream::RecvArmed(void* p, size_t n, size_t* got) {
  if (!m_ssl) return NetRecvFd(m_fd, p, n, got);
  ERR_clear_error();
  errno = 0;
  if (SSL_read_ex(m_ssl, p, n, got) == 1) return 0;
  switch (SSL_get_error(m_ssl, 0)) {
    case SSL_ERROR_ZERO_RETURN:
      return kNetErrClosed;
    case SSL_ERROR_SYSCALL:
      if (errno == EAGAIN) return kNetErrTimedOut;
      return errno != 0 ? NetErrFromErrno(errno) : kNetErrConnReset;
    default:
      // Among others, an end of the connection without the closing alert,
      // which could hide a cut answer.
      ERR_clear_error();
      return kNetErrConnReset;
  }
}

void CNetStream::Close() {
  if (m_ssl) {
    HoldSigpipe hold;
    SSL_shutdown(m_ssl);
    SSL_free(m_ssl);
    m_ssl = nullptr;
  }
  if (m_ctx) {
    SSL_CTX_free(m_ctx);
    m_ctx = nullptr;
  }
  NetCloseFd(m_fd);
  m_fd = -1;
}
