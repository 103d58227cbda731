// Name look-up: host names to IPv4 addresses and back, service names to
// ports, through the thread-safe resolver calls.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "NetJobImpl.h"
#include "NetSocketImpl.h"
#include "WireLinkImpl.h"

// Copies unit by unit up to the terminator. At most 271 units fit beside the zero: a 272nd makes n
// + 1 reach 272 and the name is refused. out is emptied first and again on refusal, so a failing
// call never leaves half a name behind.
int32_t NetNarrowName(const char16_t* name, char (&out)[kNetNameBuffer]) {
  out[0] = 0;
  if (!name) return kNetErrNoConnection;
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n + 1 >= kNetNameBuffer) {
      out[0] = 0;
      return kNetErrNameTooLong;
    }
    // Units 128 to 255 keep their value as a single byte, so the resolver sees Latin-1 here, not
    // UTF-8.
    out[n] = name[n] > 255 ? '_' : static_cast<char>(name[n]);
  }
  out[n] = 0;
  return 0;
}

int32_t NetResolveHost(const char16_t* name, uint32_t* addr) {
  *addr = 0;
  char host[kNetNameBuffer];
  if (int32_t e = NetNarrowName(name, host)) return e;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo lists an address once for each type it supports; one type
  // keeps the list free of such repeats.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int rc = getaddrinfo(host, nullptr, &hints, &res);
  // On failure no list was handed out, so there is nothing to free on this path.
  if (rc != 0) return NetErrFromGai(rc);
  // Stays the answer when the list holds no usable IPv4 entry.
  int32_t err = kNetErrHostNotFound;
  for (addrinfo* p = res; p; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in)) {
      *addr = ntohl(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
      err = 0;
      break;
    }
  }
  freeaddrinfo(res);
  return err;
}

// A null protocol lets an entry of any protocol match. The entry keeps its port in network order,
// hence the ntohs.
int32_t NetServicePortOf(const char16_t* name, uint32_t* port) {
  *port = 0;
  char service[kNetNameBuffer];
  if (int32_t e = NetNarrowName(name, service)) return e;
  servent entry{};
  servent* found = nullptr;
  // Backs the strings that entry points to, so entry must not be used after this function returns.
  char buf[1024];
  int rc = getservbyname_r(service, nullptr, &entry, buf, sizeof buf, &found);
  // A missing service is reported as rc 0 with found null, so both are tested. A buffer too small
  // for the entry ends here too.
  if (rc != 0 || !found) return kNetErrNoData;
  *port = ntohs(static_cast<uint16_t>(found->s_port));
  return 0;
}

namespace {

// The look-up job: one name or one address, on a worker thread of its own.
class CDNSSvc final : public CNetJob {
 public:
  using CNetJob::CNetJob;

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_NetResolveAsync:
        return OnResolve(MPARMPTR(MSGS_NetResolveAsync*));
      case MSG_NetReverseAsync:
        return OnReverse(MPARMPTR(MSGS_NetReverseAsync*));
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  void* OnResolve(MSGS_NetResolveAsync* r) {
    m_target = r->target;
    m_result = r->result;
    m_result->DataReset();
    m_result->DataSetStatus(0);
    uint32_t addr = 0;
    m_error = NetResolveHost(r->host, &addr);
    delete[] r->host;  // the copy the service made
    if (m_error == 0)
      m_result->DataSetStatus(static_cast<int32_t>(addr));
    else
      m_result->DataSetError(m_error);
    Finish();
    return IM_RTN_NOTHING;
  }

  void* OnReverse(MSGS_NetReverseAsync* r) {
    m_target = r->target;
    m_result = r->result;
    m_result->DataReset();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(r->addr);
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes an address without a name fail; otherwise its dotted digits would come
    // back as if they were a host name.
    int rc =
        getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (rc == 0)
      m_result->DataSetStr(MakeStr(host));
    else
      m_result->DataSetError(NetErrFromGai(rc));
    Finish();
    return IM_RTN_NOTHING;
  }

  // Ends the job. Release may destroy it, so the reply is posted first and the handlers touch no
  // member after this call.
  void Finish() {
    PostReply(m_target, m_result);
    Release();
  }
};

}  // namespace

void* CWireLink::OnResolve(MSGS_NetResolve* r) {
  if (!r) return RtnU32(0);
  uint32_t addr = 0;
  int32_t err = NetResolveHost(r->host, &addr);
  if (r->error) *r->error = static_cast<uint32_t>(err);
  return RtnU32(addr);
}

// The port pointer is checked here because NetServicePortOf writes through it at once; a null name
// is left for that function to refuse.
void* CWireLink::OnServicePort(MSGS_NetServicePort* r) {
  if (!r || !r->port) return RtnInt(kNetErrFault);
  return RtnInt(NetServicePortOf(r->name, r->port));
}

// The job gets its own copy of the name, so the asker may free its text at
// once.
void* CWireLink::OnResolveAsync(MSGS_NetResolveAsync* r) {
  if (!r || !r->result) return RtnU32(0);
  MSGS_NetResolveAsync copy = *r;
  if (r->host) {
    size_t n = std::char_traits<char16_t>::length(r->host);
    auto* text = new char16_t[n + 1];
    std::memcpy(text, r->host, (n + 1) * sizeof(char16_t));
    copy.host = text;
  }
  IMObject* job =
      StartNetJob([](IMsgQueue* q) { return new CDNSSvc(q); }, MSG_NetResolveAsync, &copy, sizeof copy);
  // With no job started, OnResolve will not run to free the copy, so it is freed here. A null host
  // was never copied, and delete[] ignores null.
  if (!job) delete[] copy.host;
  return RtnU32(job ? 1 : 0);
}

// The request carries its address by value, so unlike OnResolveAsync there is no text to copy or
// free.
void* CWireLink::OnReverseAsync(MSGS_NetReverseAsync* r) {
  if (!r || !r->result) return RtnU32(0);
  IMObject* job = StartNetJob([](IMsgQueue* q) { return new CDNSSvc(q); }, MSG_NetReverseAsync, r, sizeof *r);
  return RtnU32(job ? 1 : 0);
}
