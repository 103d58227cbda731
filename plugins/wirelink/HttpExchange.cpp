/*
 * Carries out one HTTP or HTTPS request over a stream and collects the answer in a growable array.
 * Prepare turns the URL into host, request target, address and deadline, and has to come before
 * Connect; then the request goes out through Send, and ReadHead must run before ReadBody, which
 * picks its way of reading from the parsed head. Header and body pass through the same buffer,
 * m_answer, from which ReadHead cuts the header so that the body starts at offset 0. Failures
 * leave their details in members, and Describe turns these into text for the user.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "HttpExchangeImpl.h"
#include "NetSocketImpl.h"
#include "WireLinkImpl.h"
#include "wirelink/NetMsgs.h"

namespace {

// Each job reserves this much for the answer at once, and grows by it.
constexpr uint32_t kAnswerGrowBy = 0x800000;
// Upper bound of a single body receive; the size limit or the chunk decoder gets its turn between
// two of them.
constexpr uint32_t kHttpRecvStep = 256 * 1024;

// Only s is folded to lower case, so t must be given in lower case. "HTTPS" matches "https";
// "http" does not, because both strings must end together. A null s matches nothing.
bool EqualsAscii(const char16_t* s, const char* t) {
  if (!s) return false;
  for (; *s && *t; ++s, ++t) {
    char16_t a = *s >= u'A' && *s <= u'Z' ? static_cast<char16_t>(*s - u'A' + u'a') : *s;
    if (a != static_cast<char16_t>(*t)) return false;
  }
  return *s == 0 && *t == 0;
}

// A request line or Host field built from outside text must not carry
// blanks or control characters: they would end the line or add fields.
bool SafeForRequest(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

// Readies the pages of [p, p + n) for a body about to be written there: in
// large pages where the system has them, and all at once, instead of one
// fault for every page the receives touch, which costs more than the
// copying itself on a large download. Advice only: a system without it
// receives as before.
void ReadyAnswerPages(void* p, size_t n) {
  constexpr size_t kWorthIt = 2 * 1024 * 1024;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (n < kWorthIt || page == 0 || (page & (page - 1)) != 0) return;
  // Rounds inwards to whole pages, since madvise needs an aligned start. With 4096-byte pages, p =
  // 0x1010 and n = 0x200000 give the range 0x2000 to 0x201000.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (to <= from) return;
  auto* at = reinterpret_cast<void*>(from);
#ifdef MADV_HUGEPAGE
  madvise(at, to - from, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  madvise(at, to - from, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

CHttpExchange::CHttpExchange(const NetConfig& cfg) : m_cfg(cfg) { m_answer = MakeArray(1, kAnswerGrowBy, 0); }

CHttpExchange::~CHttpExchange() {
  if (m_answer) m_answer->Release();
}

std::string CHttpExchange::Narrow(const char16_t* s) {
  std::string out;
  if (!s) return out;
  // One byte per unit: U+00E9 becomes 0xE9, while U+20AC becomes '_'. Plain truncation would turn
  // U+010A into a line feed.
  for (; *s; ++s) out += *s > 255 ? '_' : static_cast<char>(*s);
  return out;
}

// The caller takes over the reference and must release it; a fresh empty array takes its place for
// the next answer.
IArray* CHttpExchange::TakeAnswer() {
  IArray* a = m_answer;
  m_answer = MakeArray(1, kAnswerGrowBy, 0);
  return a;
}

int32_t CHttpExchange::Prepare(CURLObj* url) {
  m_tls = EqualsAscii(url->Scheme(), "https");
  m_port = url->Port();
  uint32_t dflt = m_tls ? 443 : 80;
  if (m_port == 0) {
    if (url->Scheme()) {
      // A URL that names a scheme but no port gets the port by service lookup; one without a
      // scheme falls back to 80.
      if (int32_t e = NetServicePortOf(url->Scheme(), &m_port)) return e;
    } else {
      m_port = 80;
    }
  }
  if (m_port == 0 || m_port > 0xFFFF) return kNetErrInval;
  m_host = Narrow(url->Host());
  m_uri = url->Path() ? Narrow(url->Path()) : std::string("/");
  if (url->Query()) m_uri += "?" + Narrow(url->Query());
  // Checked after narrowing, on the very bytes that go into the request. Bytes above 0x7F pass.
  if (m_host.empty() || !SafeForRequest(m_host) || !SafeForRequest(m_uri)) return kNetErrInval;
  m_hostField = m_host;
  // The port is named only when it differs from the scheme's default: https on 443 gives "host",
  // on 8443 "host:8443".
  if (m_port != dflt) m_hostField += ":" + std::to_string(m_port);
  // The clock starts before the host lookup, so lookup and connecting use up part of the job's
  // time. Connect reuses this deadline and does not renew it.
  m_deadlineMs = NetNowMs() + m_cfg.jobTimeoutMs;
  return NetResolveHost(url->Host(), &m_addr);
}

// m_addr holds the first octet in its top byte: 0xC0A80001 prints as 192.168.0.1.
std::string CHttpExchange::ServerText() const {
  return m_host + " (" + std::to_string(m_addr >> 24) + "." + std::to_string((m_addr >> 16) & 0xFF) + "." +
         std::to_string((m_addr >> 8) & 0xFF) + "." + std::to_string(m_addr & 0xFF) + ":" +
         std::to_string(m_port) + ")";
}

// Relies on what the last run left in m_connectError, m_limit, m_head and the stream, so call it
// before the next Connect. An empty string means there is nothing to add to the code.
std::string CHttpExchange::Describe(int32_t error) const {
  const std::string server = ServerText();
  auto secs = [](int32_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  };
  switch (error) {
    case kNetErrNoConnection:
      return "No connection could be made to " + server + ": " + NetStatusTextUtf8(m_connectError);
    case kNetErrTimedOut:
      // Two different limits end in the same error code; only the stream's deadline tells whether
      // the whole job or a single wait ran out.
      if (m_stream.DeadlinePassed())
        return "No complete answer from " + server + " within " + secs(m_cfg.jobTimeoutMs) +
               ", the time limit of a request (setting JobTimeoutMs)";
      return server + " sent nothing for " + secs(m_cfg.receiveTimeoutMs) + " (setting ReceiveTimeoutMs)";
    case kNetErrMsgSize:
      switch (m_limit) {
        case Limit::kHeader:
          return "The answer header from " + server + " is longer than the limit of " +
                 std::to_string(m_cfg.maxHeaderBytes) + " bytes (setting MaxHeaderBytes)";
        case Limit::kLength:
          return "The answer from " + server + " declares " + std::to_string(m_head.length) +
                 " bytes, more than the limit of " + std::to_string(m_cfg.maxBodyBytes) +
                 " bytes (setting MaxBodyBytes)";
        case Limit::kBody:
          return "The answer from " + server + " is longer than the limit of " +
                 std::to_string(m_cfg.maxBodyBytes) + " bytes (setting MaxBodyBytes)";
        case Limit::kNone:
          break;
      }
      return std::string();
    case kNetErrClosed:
    case kNetErrBadReply:
    case kNetErrConnReset:
      return NetStatusTextUtf8(error) + ": " + server;
    default:
      // An HTTP status may itself be passed as the error, such as 404, but it is described only if
      // it equals the status of the head last read.
      if (error == m_head.status && error >= 100 && error <= 599) return DescribeStatus(server);
      return std::string();
  }
}

std::string CHttpExchange::DescribeStatus(const std::string& server) const {
  std::string text = "HTTP status " + std::to_string(m_head.status);
  if (const std::string_view reason = HttpReason(m_head.status); !reason.empty())
    text += " " + std::string(reason);
  text += " from " + server;
  // Redirects are not followed: the user learns where the file went.
  if (m_head.status >= 300 && m_head.status <= 399) {
    const auto location = HttpField(m_headerText, "Location");
    if (location && !location->empty())
      text += ": the file has moved to " + std::string(*location) + ", which is not fetched";
    else
      text += ": the server names no new address";
  }
  return text;
}

int32_t CHttpExchange::Connect() {
  // Only the count: a clear would also zero (and so touch) the whole 8 MB.
  if (m_answer) m_answer->ArSetCount(0);
  m_limit = Limit::kNone;
  // The caller gets one common code; the precise cause stays in m_connectError for Describe.
  if ((m_connectError = m_stream.Connect(m_addr, m_port, m_cfg)) != 0) return kNetErrNoConnection;
  // Set before StartTls so that the handshake is bound by the deadline too.
  m_stream.SetDeadline(m_deadlineMs, m_cfg.receiveTimeoutMs);
  if (m_tls && m_stream.StartTls(m_host, m_cfg) != 0) {
    m_tlsError = m_stream.TlsError();
    m_stream.Close();
    return kNetErrTls;
  }
  return 0;
}

int32_t CHttpExchange::Send(const void* p, size_t n) { return m_stream.SendAll(p, n); }

// Appends up to want bytes to m_answer. The data pointer is fetched after ArGrow, which may move
// the buffer, and the count is then set to what really arrived, even when rc reports an error.
int32_t CHttpExchange::Receive(uint32_t want) {
  if (!m_answer) return kNetErrNoBufs;
  uint32_t before = m_answer->ArCount();
  if (!m_answer->ArGrow(static_cast<int32_t>(want))) return kNetErrNoBufs;
  size_t got = 0;
  int32_t rc = m_stream.Recv(static_cast<uint8_t*>(m_answer->ArData()) + before, want, &got);
  m_answer->ArSetCount(before + static_cast<uint32_t>(got));
  return rc;
}

int32_t CHttpExchange::ReadHead() {
  m_headerText.clear();
  m_head = HttpHead{};
  size_t end = 0;
  size_t searched = 0;
  for (;;) {
    uint32_t have = m_answer->ArCount();
    // Reached when the limit is used up and no header end was found; it also keeps room below from
    // becoming 0.
    if (have >= m_cfg.maxHeaderBytes) return HitLimit(Limit::kHeader);
    uint32_t room = m_cfg.maxHeaderBytes - have;
    if (int32_t rc = Receive(room < 4096 ? room : 4096)) return rc;
    const auto* p = static_cast<const uint8_t*>(m_answer->ArData());
    size_t n = m_answer->ArCount();
    end = HttpHeaderEnd(p, n, searched);
    if (end) break;
    // The blank line that ends the header may be split between receives, so the last three bytes
    // are searched again: after 4096 bytes the search resumes at 4093.
    searched = n >= 3 ? n - 3 : 0;
  }
  if (end > m_cfg.maxHeaderBytes) return HitLimit(Limit::kHeader);
  m_headerText.assign(static_cast<const char*>(m_answer->ArData()), end);
  // Body bytes that came along with the header stay and move to the front, where ReadBody counts
  // them as already received.
  m_answer->ArDelete(static_cast<uint32_t>(end), 0);
  if (!HttpParseHead(m_headerText, &m_head)) return kNetErrBadReply;
  return 0;
}

// Decodes in place, which works because decoded data never takes more room than its chunked form.
// The decoder object keeps its state from one piece to the next.
int32_t CHttpExchange::ReadChunked() {
  HttpChunkDecoder dec;
  // The buffer holds decoded bytes [0, done) and raw ones [done, count).
  uint32_t done = 0;
  for (;;) {
    uint32_t count = m_answer->ArCount();
    auto* p = static_cast<uint8_t*>(m_answer->ArData());
    size_t written = 0, used = 0;
    HttpChunkDecoder::Result r = dec.Feed(p + done, count - done, p + done, &written, &used);
    done += static_cast<uint32_t>(written);
    // The next receive appends right behind the decoded bytes. If 300 raw bytes after done = 100
    // decode to 280, done and count both become 380.
    m_answer->ArSetCount(done);
    if (r == HttpChunkDecoder::Result::Bad) return kNetErrBadReply;
    // Tested before Done is accepted, so a body that passes the limit in its final piece fails as
    // well.
    if (dec.Total() > m_cfg.maxBodyBytes) return HitLimit(Limit::kBody);
    if (r == HttpChunkDecoder::Result::Done) return 0;
    int32_t rc = Receive(kHttpRecvStep);
    // A connection that ends before the last chunk has cut the body.
    if (rc != 0) return rc == kNetErrClosed ? kNetErrBadReply : rc;
  }
}

// Chunked framing takes precedence over a declared length. With neither, the body runs until the
// server closes, or counts as empty if readToClose is false.
int32_t CHttpExchange::ReadBody(bool readToClose) {
  if (m_head.chunked) return ReadChunked();
  if (m_head.hasLength) {
    // Refused before any memory is reserved for the declared length.
    if (m_head.length > m_cfg.maxBodyBytes) return HitLimit(Limit::kLength);
    const auto len = static_cast<uint32_t>(m_head.length);
    uint32_t have = m_answer->ArCount();
    if (have < len && len > kAnswerGrowBy) {
      // A new buffer of the whole length: growing the one that holds the
      // first body bytes may copy all of its first step.
      IArray* whole = MakeArray(1, kAnswerGrowBy, 0);
      if (!whole) return kNetErrNoBufs;
      if (!whole->ArReserve(static_cast<int32_t>(len)) ||
          (have && !whole->ArAppend(m_answer->ArData(), have))) {
        whole->Release();
        return kNetErrNoBufs;
      }
      // The old buffer goes only after the copy has succeeded, so a failure above leaves m_answer
      // valid.
      m_answer->Release();
      m_answer = whole;
      ReadyAnswerPages(static_cast<uint8_t*>(m_answer->ArData()) + have, len - have);
    } else if (have < len) {
      if (!m_answer->ArReserve(static_cast<int32_t>(len - have))) return kNetErrNoBufs;
      ReadyAnswerPages(static_cast<uint8_t*>(m_answer->ArData()) + have, len - have);
    }
    while ((have = m_answer->ArCount()) < len) {
      // Never asks for more than is missing: with len = 300000 and have = 1000, full receives take
      // 262144 and then 36856 bytes.
      uint32_t want = len - have;
      if (int32_t rc = Receive(want < kHttpRecvStep ? want : kHttpRecvStep)) return rc;
    }
    // Bytes past the length belong to no answer of ours.
    m_answer->ArSetCount(len);
    return 0;
  }
  if (!readToClose) {
    m_answer->ArSetCount(0);
    return 0;
  }
  for (;;) {
    uint32_t have = m_answer->ArCount();
    if (have > m_cfg.maxBodyBytes) return HitLimit(Limit::kBody);
    int32_t rc = Receive(kHttpRecvStep);
    // Here the close is the regular end of the body, unlike in ReadChunked, where it means a cut
    // one.
    if (rc == kNetErrClosed) break;
    if (rc != 0) return rc;
  }
  // The receive that reported the close may still have added bytes, which the check inside the
  // loop did not see.
  if (m_answer->ArCount() > m_cfg.maxBodyBytes) return HitLimit(Limit::kBody);
  return 0;
}
