/*
 * Receives the network service's messages and passes each to its handler, and carries out the
 * smaller jobs itself: status texts, mail dates, URL objects, the public-address look-up and
 * delivery by reference number. MakeWireLink publishes the service in two global pointers, which
 * the destructor clears. The look-up is an HTTP request that names the service itself as receiver;
 * its result returns as MSG_NetReply, and OnReply passes the address to the requester.
 */
#include <openssl/ssl.h>

#include <cstring>

#include "EMailAcctImpl.h"
#include "EMailImpl.h"
#include "NetDigestImpl.h"
#include "NetJobImpl.h"
#include "UrlObjImpl.h"
#include "WireLinkImpl.h"

namespace {

constexpr int32_t kNetSubsystemUnavailable = 10091;

// 100-ns ticks since 1601-01-01 UTC, from the system object when there is one.
int64_t CurrentTime() {
  int64_t t = 0;
  if (IMObject* sys = GPObj(hSystemM)) {
    sys->Msg(MSG_SysGetTime, MpPtr(&t));
    return t;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The constant is the distance from 1601 to 1970 in 100-ns ticks, 11644473600 seconds times ten
  // million. One second after the Unix epoch gives 116444736010000000.
  return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + 116444736000000000LL;
}

// A dotted IPv4 address at the start of the text, host order; 0 when none.
uint32_t ParseIPv4(std::string_view s) {
  uint32_t addr = 0;
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= s.size() || s[i] != '.') return 0;
      ++i;
    }
    uint32_t v = 0;
    size_t digits = 0;
    // Three digits at most keep v below 1000, so it cannot overflow before the range test. A
    // fourth digit in one of the first three parts then fails the test for the dot.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 3) {
      v = v * 10 + static_cast<uint32_t>(s[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || v > 255) return 0;
    addr = (addr << 8) | v;
  }
  return addr;
}

}  // namespace

CWireLink* MakeWireLink() {
  auto* net = new CWireLink();
  // Both pointers are set before the start-up result is asked for. If start-up failed, the release
  // below leaves it to the destructor to clear them again.
  WireLinkGlobals().service = net;
  pgp[hWireLink] = net;
  if (AsInt(net->Msg(MSG_NetStartError, 0)) != 0) {
    net->Release();
    return nullptr;
  }
  return net;
}

CWireLink::CWireLink() {
  // The socket calls need no start-up here; the TLS library does.
  m_startError = OPENSSL_init_ssl(0, nullptr) == 1 ? 0 : kNetSubsystemUnavailable;
  m_cfg = ReadNetConfig();
}

CWireLink::~CWireLink() {
  // Each pointer is cleared only if it still names this object, so destroying an old service does
  // not unregister a newer one.
  if (pgp[hWireLink] == this) pgp[hWireLink] = nullptr;
  WireLinkState& g = WireLinkGlobals();
  if (g.service == this) g.service = nullptr;
}

// The meaning of mp depends on the message: a pointer to a request record for most, but a socket,
// a status code or a bare text pointer for some. The digest messages go to free functions and need
// nothing from this object.
void* CWireLink::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_NetStartError:
      return RtnInt(m_startError);
    case MSG_NetStatusText:
      return OnStatusText(MPARMINT);
    case MSG_NetResolveAsync:
      return OnResolveAsync(MPARMPTR(MSGS_NetResolveAsync*));
    case MSG_NetReverseAsync:
      return OnReverseAsync(MPARMPTR(MSGS_NetReverseAsync*));
    case MSG_NetServicePort:
      return OnServicePort(MPARMPTR(MSGS_NetServicePort*));
    case MSG_NetHttpGet:
      return OnHttpGet(MPARMPTR(MSGS_NetHttpGet*));
    case MSG_NetHttpUpload:
      return OnHttpUpload(MPARMPTR(MSGS_NetHttpUpload*));
    case MSG_NetHttpGet2:
      return OnHttpGet2(MPARMPTR(MSGS_NetHttpGet2*));
    case MSG_NetStartServer:
      return OnStartServer(MPARMPTR(MSGS_NetStartServer*));
    case MSG_NetPeerIp:
      return OnPeerIp(static_cast<NETSOCKET>(mp));
    case MSG_NetMailDate:
      return OnMailDate();
    case MSG_NetPeerAddr:
      return OnPeerAddr(MPARMPTR(MSGS_NetPeerAddr*));
    case MSG_NetLocalPort:
      return OnLocalPort(static_cast<NETSOCKET>(mp));
    case MSG_NetNewUrl:
      return OnNewUrl(MPARMPTR(const char16_t*));
    case MSG_NetReply:
      return OnReply(MPARMPTR(IData*));
    case MSG_NetDeliverByRef:
      return OnDeliverByRef(MPARMPTR(NetRefReply*));
    case MSG_NetServe:
      return OnServe(MPARMPTR(MSGS_NetServe*));
    case MSG_NetSendAsync:
      return OnSendAsync(MPARMPTR(MSGS_NetSendAsync*));
    case MSG_NetResolve:
      return OnResolve(MPARMPTR(MSGS_NetResolve*));
    case MSG_NetConnect:
      return OnConnect(MPARMPTR(MSGS_NetConnect*));
    case MSG_NetSendAll:
      return OnSendAll(MPARMPTR(MSGS_NetSendAll*));
    case MSG_NetRecvAppend:
      return OnRecvAppend(MPARMPTR(MSGS_NetRecvAppend*));
    case MSG_NetListen:
      return OnListen(MPARMPTR(MSGS_NetListen*));
    case MSG_NetAccept:
      return OnAccept(MPARMPTR(MSGS_NetAccept*));
    case MSG_NetClose:
      return OnClose(static_cast<NETSOCKET>(mp));
    case MSG_NetRecv:
      return OnRecv(MPARMPTR(MSGS_NetRecv*));
    case MSG_NetPublicIp:
      return OnPublicIp(MPARMPTR(IMObject*));
    case MSG_NetMd5Text:
      return NetMd5Text(MPARMPTR(IStr*));
    case MSG_NetMd5Bytes:
      return NetMd5Bytes(MPARMPTR(const MSGS_NetBytes*));
    case MSG_NetSha1Text:
      return NetSha1Text(MPARMPTR(const MSGS_NetSha1Text*));
    case MSG_NetSha1Bytes:
      return NetSha1Bytes(MPARMPTR(const MSGS_NetSha1Bytes*));
    case MSG_NetHmacSha1:
      return NetHmacSha1(MPARMPTR(const MSGS_NetHmacSha1*));
    case MSG_NetNewMailAcct:
      return CEMailAcct::Make(MPARMPTR(const char16_t*));
    case MSG_NetNewMail:
      return OnNewMail(MPARMPTR(const MSGS_NetNewMail*));
    case MSG_NetSendMail:
      return OnSendMail(MPARMPTR(const MSGS_NetSendMail*));
    case MSG_NetFetchMail:
      return OnFetchMail(MPARMPTR(const MSGS_NetFetchMail*));
    case MSG_NetOpenPipe:
      return OnOpenPipe(MPARMPTR(const MSGS_NetOpenPipe*));
    default:
      return IM_RTN_IGNORED;
  }
}

void* CWireLink::OnNewMail(const MSGS_NetNewMail* r) {
  // A null request still makes a mail object, with null subject and body.
  return CEMail::MakeComposed(r ? r->subject : nullptr, r ? r->body : nullptr);
}

void* CWireLink::OnStatusText(int32_t code) {
  std::u16string s = NetStatusText(code);
  return MakeStr(s.c_str(), static_cast<uint32_t>(s.size()));
}

// Each thread has its own buffer, so that mail jobs on several worker
// threads do not write over each other's date; a caller still copies the
// text before its thread asks again.
void* CWireLink::OnMailDate() {
  thread_local char16_t buf[256];
  FormatMailDate(CurrentTime(), buf);
  return buf;
}

// Cast to the base before it becomes void*, so that a receiver casting back to IMObject* gets the
// right address.
void* CWireLink::OnNewUrl(const char16_t* url) { return static_cast<IMObject*>(new CURLObj(url)); }

// The look-up runs only when the settings enable it and name the endpoint;
// otherwise the requester hears 0 at once, through the main queue as ever.
void* CWireLink::OnPublicIp(IMObject* requester) {
  NetConfig cfg = ReadNetConfig();
  if (!requester) return IM_RTN_NOTHING;
  if (cfg.publicIpEnabled && !cfg.publicIpUrl.empty()) {
    if (IData* rec = MakeData()) {
      // The requester's pointer travels as the record's number and is read back in OnReply. No
      // reference is taken, so the requester has to stay alive until its result arrives.
      rec->DataSetNum(static_cast<int64_t>(reinterpret_cast<uintptr_t>(requester)));
      MSGS_NetHttpGet r{cfg.publicIpUrl.c_str(), this, rec, 0};
      // A non-null answer means that the request has taken the record, which OnReply releases in
      // the end. On null it is still ours: it is released here, and the requester hears 0 below.
      if (Msg(MSG_NetHttpGet, MpPtr(&r))) return IM_RTN_NOTHING;
      rec->Release();
    }
  }
  uint32_t none = 0;
  // If the post to the main queue fails, the requester is called directly on this thread, so that
  // it still gets a result.
  if (!CNetJob::PostMain(requester, MSG_NetPublicIpResult, nullptr, 0))
    requester->Msg(MSG_NetPublicIpResult, none);
  return IM_RTN_NOTHING;
}

// The answer of the public-address look-up: the address stands on the
// answer's second line.
void* CWireLink::OnReply(IData* rec) {
  if (!rec) return IM_RTN_NOTHING;
  auto* requester = reinterpret_cast<IMObject*>(static_cast<uintptr_t>(rec->DataGetNum()));
  uint32_t addr = 0;
  // After an error the address stays 0, and the requester is told all the same.
  if (rec->DataGetError() == 0) {
    std::string body;
    if (IArray* a = rec->DataGetArray()) {
      body.assign(static_cast<const char*>(a->ArData()), a->ArByteCount());
    } else if (IStr* s = rec->DataGetStr()) {
      // The low byte of each unit is enough, since only digits, dots and line breaks matter to the
      // parsing.
      for (const char16_t* p = s->StrPtr(); p && *p; ++p) body += static_cast<char>(*p & 0xFF);
    }
    size_t nl = body.find('\n');
    if (nl != std::string::npos) addr = ParseIPv4(std::string_view(body).substr(nl + 1));
  }
  if (requester) requester->Msg(MSG_NetPublicIpResult, MpU32(addr));
  // The record's journey ends here; the requester receives only the number.
  rec->Release();
  return IM_RTN_NOTHING;
}

void* CWireLink::OnDeliverByRef(NetRefReply* r) {
  if (!r || !r->record) return IM_RTN_NOTHING;
  IMObject* target = nullptr;
  // The receiver is looked up by number at delivery time, not held by pointer, so one that has
  // gone in the meantime is simply not found. A receiver that is found takes over the record and
  // has to release it, as OnReply does; otherwise it is released here.
  if (IMObject* refs = GPObj(hRefList))
    target = static_cast<IMObject*>(refs->Msg(MSG_RefGet, MpU32(r->refNum)));
  if (target)
    target->Msg(MSG_NetReply, MpPtr(r->record));
  else
    r->record->Release();
  return IM_RTN_NOTHING;
}
