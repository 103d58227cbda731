// One TCP connection that speaks plain bytes or TLS. It starts plain and can
// be upgraded to TLS at any point after connecting (at once for "https", after
// a STARTTLS or STLS exchange for mail). TLS always verifies the server's
// certificate chain against the system's trust store (plus the CA file of the
// settings) and the certificate's name against the host the caller asked
// for; there is no way to turn either check off.
//
// A stream is used by one thread at a time. Answers are the service's codes:
// 0, kNetErrClosed when the peer closed, kNetErrTls for a refused handshake,
// or the socket error (kNetErrTimedOut after the settings' time-out).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "NetConfigImpl.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class CNetStream {
 public:
  CNetStream() = default;
  CNetStream(const CNetStream&) = delete;
  CNetStream& operator=(const CNetStream&) = delete;
  ~CNetStream() { Close(); }

  // Connects to addr:port (host order) within the connect time-out and sets
  // the receive time-out; kNetErrNoConnection's cause goes to *why when given.
  int32_t Connect(uint32_t addr, uint32_t port, const NetConfig& cfg);
  // Takes over a connected socket.
  void Adopt(int fd, int32_t timeoutMs);
  // Upgrades to TLS for the server named host (a name or a dotted address).
  int32_t StartTls(const std::string& host, const NetConfig& cfg);

  // The whole job's time limit: no receive, send or handshake waits past
  // deadlineMs (on the monotonic clock, NetNowMs), and one that would
  // answers kNetErrTimedOut with DeadlinePassed() true. Each wait stays
  // bounded by opTimeoutMs as well. 0: no limit (the default).
  void SetDeadline(int64_t deadlineMs, int32_t opTimeoutMs);
  bool DeadlinePassed() const { return m_deadlinePassed; }

  int32_t SendAll(const void* p, size_t n);
  // One receive of up to n bytes.
  int32_t Recv(void* p, size_t n, size_t* got);
  void Close();

  bool IsOpen() const { return m_fd >= 0; }
  bool IsTls() const { return m_ssl != nullptr; }
  int Fd() const { return m_fd; }
  // Why the last StartTls failed, for the log; empty when it did not.
  const std::string& TlsError() const { return m_tlsError; }

 private:
  int m_fd = -1;
  SSL_CTX* m_ctx = nullptr;
  SSL* m_ssl = nullptr;
  std::string m_tlsError;
  int64_t m_deadlineMs = 0;
  int32_t m_opTimeoutMs = 0;
  int32_t m_armedMs = 0;  // the wait the socket is set to, when the deadline shortened it
  bool m_deadlinePassed = false;

  // Before a wait: 0, or kNetErrTimedOut once the deadline has passed.
  int32_t ArmWait();
  int32_t RecvArmed(void* p, size_t n, size_t* got);
  int32_t SendArmed(const void* p, size_t n);
  void NoteTimeOut(int32_t rc);
};

// Milliseconds on the monotonic clock.
int64_t NetNowMs();
