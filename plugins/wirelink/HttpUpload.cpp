// The upload job: one file as an HTTP POST of multipart/form-data.
#include "HttpJobImpl.h"
#include "WireLinkImpl.h"

namespace {

constexpr char kBoundary[] = "---------------------------41184676334";

// The file name as the form carries it: quotes and line ends would end the
// field early, so they become "_".
std::string FormFileName(IStr* path) {
  std::string name;
  if (!path) return name;
  const char16_t* p = path->StrPtr();
  const char16_t* start = p;
  for (const char16_t* q = p; q && *q; ++q)
    if (*q == u'/' || *q == u'\\' || *q == u':') start = q + 1;
  name = CHttpExchange::Narrow(start);
  for (char& c : name)
    if (c == '"' || c == '\r' || c == '\n' || c == 0) c = '_';
  return name;
}

class CHTTPPostUploadSvc final : public CNetJob {
 public:
  CHTTPPostUploadSvc(IMsgQueue* queue, const NetConfig& cfg) : CNetJob(queue), m_x(cfg) {}
  ~CHTTPPostUploadSvc() override {
    if (m_url) m_url->Release();
    if (m_bytes) m_bytes->Release();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_NetHttpUpload) return IM_RTN_IGNORED;
    auto* a = MPARMPTR(HttpUploadJobArgs*);
    m_target = a->target;
    m_result = a->result;
    m_result->DataReset();
    m_url = new CURLObj(a->url ? a->url->StrPtr() : nullptr);
    if (a->url) a->url->Release();
    m_bytes = a->bytes;
    if (!m_bytes) {
      m_bytes = MakeArray(1, 1, 0);
      if (m_bytes && a->path) m_bytes->ArLoadFile(a->path->StrPtr());
    }
    m_fileName = FormFileName(a->path);
    if (a->path) a->path->Release();
    if (m_bytes)
      Run();
    else
      m_error = kNetErrNoBufs;
    // The second text names what happened where the code alone would not.
    if (m_error != 0 && !m_result->DataGetInfo())
      if (const std::string why = m_x.Describe(m_error); !why.empty()) SetInfo(m_result, why);
    m_result->DataSetError(m_error);
    if (m_target) PostReply(m_target, m_result);
    Release();
    return IM_RTN_NOTHING;
  }

 private:
  // The request: header, form head, file, form tail, in one buffer.
  std::string BuildHead(const std::string& auth, uint64_t* total) const {
    const std::string b = kBoundary;
    m_formHead = "--" + b + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + m_fileName +
                 "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    m_formTail = "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"upload\"\r\n\r\nUpload\r\n--" +
                 b + "--\r\n";
    const uint64_t length = m_formHead.size() + m_bytes->ArByteCount() + m_formTail.size();
    *total = length;
    return "POST " + m_x.RequestUri() + " HTTP/1.1\r\nHost: " + m_x.HostField() + auth +
           "\r\nContent-Type: multipart/form-data; boundary=" + b +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n" + m_formHead;
  }

  int32_t SendUpload(const std::string& auth) {
    uint64_t total = 0;
    std::string head = BuildHead(auth, &total);
    std::string all;
    all.reserve(head.size() + m_bytes->ArByteCount() + m_formTail.size());
    all += head;
    all.append(static_cast<const char*>(m_bytes->ArData()), m_bytes->ArByteCount());
    all += m_formTail;
    return m_x.Send(all.data(), all.size());
  }

  void Run() {
    if ((m_error = m_x.Prepare(m_url)) != 0) return;
    std::string auth;
    bool retried = false;
    int32_t status = 0;
    for (;;) {
      if ((m_error = m_x.Connect()) != 0) {
        // The record's second text tells the user why the server was refused.
        if (m_error == kNetErrTls) SetInfo(m_result, m_x.TlsError());
        return;
      }
      SendUpload(auth);  // a lost connection shows at the next receive
      if ((m_error = m_x.ReadHead()) != 0) return;
      status = m_x.Head().status;
      const std::string& h = m_x.HeaderText();
      m_result->DataSetObj(MakeStr(h.data(), static_cast<uint32_t>(h.size())));
      if (status == 301) {
        if (auto loc = HttpField(h, "Location")) {
          m_error = 301;
          if (!loc->empty())
            m_result->DataSetNameStr(MakeStr(loc->data(), static_cast<uint32_t>(loc->size())));
          return;
        }
      }
      if (status == 401 && !retried) {
        std::string user = CHttpExchange::Narrow(m_url->User());
        std::string password = CHttpExchange::Narrow(m_url->Password());
        if (!user.empty() && !password.empty()) {
          DigestChallenge ch;
          HttpDigestChallenge(h, &ch);
          auth = DigestAuthLine("POST", m_x.RequestUri(), user, password, ch);
          retried = true;
          continue;
        }
      }
      break;
    }
    if ((m_error = m_x.ReadBody(true)) != 0) return;
    if (status != 200) m_error = status;
    IArray* body = m_x.Answer();
    if (body->ArCount() == 0) return;
    IStr* text = MakeStr(static_cast<const char*>(body->ArData()), body->ArCount());
    if (!text) return;
    if (m_error == 0 && text->StrLen() >= 5 && std::u16string_view(text->StrPtr(), 5) == u"Error")
      m_error = kNetErrUploadText;
    m_result->DataSetStr(text);
  }

  CHttpExchange m_x;
  CURLObj* m_url = nullptr;
  IArray* m_bytes = nullptr;
  std::string m_fileName;
  mutable std::string m_formHead;
  mutable std::string m_formTail;
};

}  // namespace

void* CWireLink::OnHttpUpload(MSGS_NetHttpUpload* r) {
  if (!r || !r->result) return RtnU32(0);
  HttpUploadJobArgs args{MakeStr(r->url), r->target, MakeStr(r->path), r->bytes, r->result};
  NetConfig cfg = ReadNetConfig();
  IMObject* job = StartNetJob([&cfg](IMsgQueue* q) { return new CHTTPPostUploadSvc(q, cfg); },
                              MSG_NetHttpUpload, &args, sizeof args);
  if (!job) {
    if (args.url) args.url->Release();
    if (args.path) args.path->Release();
    if (args.bytes) args.bytes->Release();
  }
  return RtnU32(job ? 1 : 0);
}
