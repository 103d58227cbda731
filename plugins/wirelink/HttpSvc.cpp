// The HTTP GET job.
#include <sys/random.h>

#include <cstring>

#include "HttpJobImpl.h"
#include "Md5HexImpl.h"
#include "WireLinkImpl.h"

namespace {

// Begins with CR LF and has none at its end, like the Authorization line, so that the two can be
// joined in front of the next field.
constexpr char kUserAgent[] = "\r\nUser-Agent: zolv/0354 halcomp";

std::string ClientNonce() {
  uint8_t b[8] = {};
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t r = getrandom(b + got, sizeof b - got, 0);
    if (r <= 0) continue;
    got += static_cast<size_t>(r);
  }
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

// Serves one request: a message handler takes over the record, Run does the exchange and leaves
// its outcome in m_error, and Finish delivers it and gives up the job. Nothing may use the members
// after Finish.
class CHTTPSvc final : public CNetJob {
 public:
  CHTTPSvc(IMsgQueue* queue, const NetConfig& cfg) : CNetJob(queue), m_x(cfg) {}
  ~CHTTPSvc() override {
    if (m_url) m_url->Release();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_NetHttpGet:
        return OnGet(MPARMPTR(HttpGetJobArgs*));
      case MSG_NetHttpGet2:
        return OnGet2(MPARMPTR(MSGS_NetHttpGet2*));
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  void* OnGet(HttpGetJobArgs* a) {
    m_target = a->target;
    m_result = a->result;
    m_ref = a->refNum;
    m_result->DataReset();
    m_url = new CURLObj(a->url ? a->url->StrPtr() : nullptr);
    if (a->url) a->url->Release();
    Run(false, nullptr);
    Finish();
    return IM_RTN_NOTHING;
  }

  // The asker's request text is sent as it stands, without a built header or a Digest retry. m_ref
  // stays 0, so without a target the record is released at delivery.
  void* OnGet2(MSGS_NetHttpGet2* a) {
    m_target = a->target;
    m_result = a->result;
    m_result->DataReset();
    // Whatever URL object the asker made: its text, by message.
    IMObject* given = a->url;
    m_url = new CURLObj(given ? static_cast<const char16_t*>(given->Msg(MSG_NetUrlText, 0)) : nullptr);
    if (given) given->Release();
    std::string request;
    if (a->request) request = CHttpExchange::Narrow(a->request->StrPtr());
    Run(true, &request);
    Finish();
    return IM_RTN_NOTHING;
  }

  std::string BuildRequest(const std::string& auth) const {
    std::string r = "GET " + m_x.RequestUri() + " HTTP/1.1\r\nHost: " + m_x.HostField() + auth + kUserAgent;
    // The server ends the connection after the answer, so an answer without
    // a length still ends.
    r += "\r\nConnection: close\r\n\r\n";
    return r;
  }

  // Prepare has to come first, because BuildRequest takes the target and Host from it. The loop
  // makes one pass, or two when a 401 is answered with credentials; retried lets a second 401
  // stand as the final answer. Each pass opens a connection of its own.
  void Run(bool given, const std::string* request) {
    if ((m_error = m_x.Prepare(m_url)) != 0) return;
    std::string text = given ? *request : BuildRequest(std::string());
    bool retried = false;
    for (;;) {
      if ((m_error = m_x.Connect()) != 0) {
        // The record's second text tells the user why the server was refused.
        if (m_error == kNetErrTls) SetInfo(m_result, m_x.TlsError());
        return;
      }
      // A lost connection shows at the next receive.
      m_x.Send(text.data(), text.size());
      if ((m_error = m_x.ReadHead()) != 0) return;
      m_status = m_x.Head().status;
      AttachHeader();
      // A redirect is reported, not followed: the error is 301, a new address that is not empty
      // goes into the record, and the body is not read. A 301 without Location takes the ordinary
      // path below and, once its body is read, ends with the same code.
      if (m_status == 301) {
        if (auto loc = HttpField(m_x.HeaderText(), "Location")) {
          m_error = 301;
          if (!loc->empty())
            m_result->DataSetNameStr(MakeStr(loc->data(), static_cast<uint32_t>(loc->size())));
          return;
        }
      }
      if (m_status == 401 && !given && !retried) {
        std::string user = CHttpExchange::Narrow(m_url->User());
        std::string password = CHttpExchange::Narrow(m_url->Password());
        if (!user.empty() && !password.empty()) {
          DigestChallenge ch;
          HttpDigestChallenge(m_x.HeaderText(), &ch);
          text = BuildRequest(DigestAuthLine("GET", m_x.RequestUri(), user, password, ch));
          retried = true;
          continue;
        }
      }
      break;
    }
    // For an asker's own request, an answer outside 200 to 299 with neither length nor chunks is
    // not read to the close, as that text need not have asked for one.
    bool toClose = !given || (m_status >= 200 && m_status <= 299);
    if ((m_error = m_x.ReadBody(toClose)) != 0) return;
    // The body is stored all the same, so a 404 reaches the asker as error 404 together with the
    // server's page.
    if (m_status != 200) m_error = m_status;
    StoreBody(given);
  }

  void AttachHeader() {
    const std::string& h = m_x.HeaderText();
    m_result->DataSetObj(MakeStr(h.data(), static_cast<uint32_t>(h.size())));
  }

  void StoreBody(bool given) {
    IArray* body = m_x.Answer();
    const uint32_t n = body->ArCount();
    const auto* p = static_cast<const char*>(body->ArData());
    uint32_t kind = m_url->Path() ? HttpFileKind(m_url->Path()) : SVC_FILE_TEXT;
    // The extension can mislead: when "/a.png" is answered with an error status or with "<!", as a
    // web page begins, the body is kept as text instead of being read as an image.
    if (!given && (m_error != 0 || (n >= 2 && p[0] == '<' && p[1] == '!'))) kind = SVC_FILE_TEXT;
    if (n == 0) return;
    if (kind == SVC_FILE_IMAGE) {
      IImage* image = MakeImage(m_url->Path(), p, n);
      if (image && !given) {
        m_result->DataSetImage(image);
        return;
      }
      // For an asker's own request the image is made only to check the bytes, then released, and
      // the bytes themselves go into the record.
      if (image) {
        image->Release();
        kind = SVC_FILE_OTHER;
      } else {
        m_error = kNetErrImage;
        kind = SVC_FILE_TEXT;
      }
    }
    if (kind == SVC_FILE_TEXT)
      m_result->DataSetStr(MakeStr(p, n));
    else
      m_result->DataSetArray(m_x.TakeAnswer());
  }

  void Finish() {
    // The second text names what happened where the code alone would not.
    if (m_error != 0 && !m_result->DataGetInfo())
      if (const std::string why = m_x.Describe(m_error); !why.empty()) SetInfo(m_result, why);
    // The record is completed before it is handed on, and the job's own release comes last because
    // it may destroy the members used above.
    m_result->DataSetError(m_error);
    HttpDeliver(m_target, m_ref, m_result);
    Release();
  }

  CHttpExchange m_x;
  CURLObj* m_url = nullptr;
  uint32_t m_ref = 0;
  int32_t m_status = 0;
};

}  // namespace

// uri has to be the text of the request line, and the values hashed have to be the ones sent,
// since the server repeats the sum. For GET on "/a", ha2 is the MD5 of "GET:/a".
std::string DigestAuthLine(const std::string& method, const std::string& uri, const std::string& user,
                           const std::string& password, const DigestChallenge& ch) {
  const std::string nc = "00000001";
  const std::string cnonce = ClientNonce();
  const std::string ha1 = Md5Hex(user + ":" + ch.realm + ":" + password);
  const std::string ha2 = Md5Hex(method + ":" + uri);
  const std::string response = Md5Hex(ha1 + ":" + ch.nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
  std::string line = "\r\nAuthorization: Digest username=\"" + user + "\", realm=\"" + ch.realm +
                     "\", nonce=\"" + ch.nonce + "\", uri=\"" + uri + "\", algorithm=MD5, response=\"" +
                     response + "\", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\"";
  if (!ch.opaque.empty()) line += ", opaque=\"" + ch.opaque + "\"";
  return line;
}

void SetInfo(IData* record, const std::string& text) {
  MRef<IStr> s(MakeStr(text.data(), static_cast<uint32_t>(text.size())));
  if (s) record->DataSetInfo(s.get());
}

uint32_t HttpFileKind(const char16_t* path) {
  if (IServices* svc = GPObj<IServices>(hServices)) return svc->SvcFileKind(path);
  return SVC_FILE_OTHER;
}

void HttpDeliver(IMObject* target, uint32_t refNum, IData* result) {
  if (target) {
    CNetJob::PostReply(target, result);
    return;
  }
  if (refNum != 0) {
    // A failed post leaves the record with this function, so it falls through to the release
    // below.
    NetRefReply r{result, refNum};
    if (IMObject* net = GPObj(hWireLink); net && CNetJob::PostMain(net, MSG_NetDeliverByRef, &r, sizeof r))
      return;
  }
  result->Release();
}

void* CWireLink::OnHttpGet(MSGS_NetHttpGet* r) {
  if (!r || !r->result) return RtnU32(0);
  HttpGetJobArgs args{MakeStr(r->url), r->target, r->result, r->refNum};
  NetConfig cfg = ReadNetConfig();
  IMObject* job =
      StartNetJob([&cfg](IMsgQueue* q) { return new CHTTPSvc(q, cfg); }, MSG_NetHttpGet, &args, sizeof args);
  // OnGet releases the string once the job runs; when no job starts, it has to be done here. The
  // factory holds cfg by reference and may be called only before this function returns.
  if (!job && args.url) args.url->Release();
  return RtnU32(job ? 1 : 0);
}

void* CWireLink::OnHttpGet2(MSGS_NetHttpGet2* r) {
  if (!r || !r->result || !r->url) return RtnU32(0);
  NetConfig cfg = ReadNetConfig();
  IMObject* job =
      StartNetJob([&cfg](IMsgQueue* q) { return new CHTTPSvc(q, cfg); }, MSG_NetHttpGet2, r, sizeof *r);
  if (!job) r->url->Release();  // taken over even when nothing starts
  return RtnU32(job ? 1 : 0);
}
