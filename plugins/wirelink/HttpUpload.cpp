// The upload job: one file as an HTTP POST of multipart/form-data, its
// bytes streamed from the file as they are sent.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "HttpJobImpl.h"
#include "NetTextImpl.h"
#include "WireLinkImpl.h"
#include "tarnc/PlatFiles.h"

namespace {

constexpr char kBoundary[] = "---------------------------41184676334";
// The request goes out in pieces of this size, whatever the file's size.
constexpr size_t kSendStep = 256 * 1024;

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

// The file path with its named folders ("%Documents") expanded, as the
// system's own file readers take it, in UTF-8.
std::string OsPath(IStr* path) {
  if (!path) return std::string();
  IStr* full = MakeStr(path->StrPtr());
  if (!full) return std::string();
  std::string os = full->StrExpandPath() ? NetUtf8(full->StrPtr(), full->StrLen()) : std::string();
  full->Release();
  return os;
}

// The file part of the form: the asker's bytes, or a regular file read piece
// by piece as it is sent, so that a file of any size takes one piece of
// memory. Only a regular file is read: a device or a pipe has no size and
// may never end, and a folder has no bytes. The size is the one the file had
// when it was opened; a file that no longer holds it fails the upload.
class UploadFile {
 public:
  UploadFile() = default;
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;
  ~UploadFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_bytes) m_bytes->Release();
  }

  void TakeBytes(IArray* bytes) {
    m_bytes = bytes;
    m_size = bytes->ArByteCount();
  }

  // False with the reason in *why.
  bool Open(const std::string& path, std::string* why) {
    // Not blocking: opening a pipe would wait for a writer.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
      *why = "The file to upload, " + path + ", cannot be opened: " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      *why = "The file to upload, " + path + ", is " + vplat::FileKindText(st.st_mode) +
             ": only regular files are uploaded";
      return false;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    m_path = path;
    return true;
  }

  uint64_t Size() const { return m_size; }

  // Copies n bytes from offset; false, with the reason in *why, when the
  // file no longer holds them.
  bool Read(uint64_t offset, uint8_t* out, size_t n, std::string* why) const {
    if (m_bytes) {
      std::memcpy(out, static_cast<const uint8_t*>(m_bytes->ArData()) + offset, n);
      return true;
    }
    while (n > 0) {
      const ssize_t got = ::pread(m_fd, out, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        *why = "The file to upload, " + m_path + ", " +
               (got == 0 ? std::string("became shorter while it was sent")
                         : "could not be read: " + std::string(std::strerror(errno)));
        return false;
      }
      out += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  IArray* m_bytes = nullptr;
  int m_fd = -1;
  uint64_t m_size = 0;
  std::string m_path;
};

class CHTTPPostUploadSvc final : public CNetJob {
 public:
  CHTTPPostUploadSvc(IMsgQueue* queue, const NetConfig& cfg) : CNetJob(queue), m_x(cfg) {}
  ~CHTTPPostUploadSvc() override {
    if (m_url) m_url->Release();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_NetHttpUpload) return IM_RTN_IGNORED;
    auto* a = MPARMPTR(HttpUploadJobArgs*);
    m_target = a->target;
    m_result = a->result;
    m_result->DataReset();
    m_url = new CURLObj(a->url ? a->url->StrPtr() : nullptr);
    if (a->url) a->url->Release();
    // The file is opened before any connection: a file that cannot be sent
    // fails the upload at once, whatever the server.
    std::string why;
    if (a->bytes) {
      m_file.TakeBytes(a->bytes);
    } else if (!m_file.Open(OsPath(a->path), &why)) {
      m_error = kNetErrFile;
      SetInfo(m_result, why);
    }
    m_fileName = FormFileName(a->path);
    if (a->path) a->path->Release();
    if (m_error == 0) Run();
    // The second text names what happened where the code alone would not.
    if (m_error != 0 && !m_result->DataGetInfo())
      if (const std::string why = m_x.Describe(m_error); !why.empty()) SetInfo(m_result, why);
    m_result->DataSetError(m_error);
    if (m_target) PostReply(m_target, m_result);
    Release();
    return IM_RTN_NOTHING;
  }

 private:
  // The request's header and the form's head, the file's bytes left out.
  std::string BuildHead(const std::string& auth) const {
    const std::string b = kBoundary;
    m_formHead = "--" + b + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + m_fileName +
                 "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    m_formTail = "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"upload\"\r\n\r\nUpload\r\n--" +
                 b + "--\r\n";
    const uint64_t length = m_formHead.size() + m_file.Size() + m_formTail.size();
    return "POST " + m_x.RequestUri() + " HTTP/1.1\r\nHost: " + m_x.HostField() + auth +
           "\r\nContent-Type: multipart/form-data; boundary=" + b +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n" + m_formHead;
  }

  // Sends the request, the file read into one buffer a piece at a time: 0,
  // the first send error (the answer may still tell why, so it is read), or
  // kNetErrFile when the file no longer holds its bytes; the connection then
  // ends with the body cut, which no server takes for a whole one.
  int32_t SendUpload(const std::string& auth) {
    const std::string head = BuildHead(auth);
    m_piece.resize(kSendStep);
    size_t used = 0;
    auto put = [&](const char* p, size_t n) -> int32_t {
      while (n > 0) {
        const size_t k = std::min(n, kSendStep - used);
        std::memcpy(m_piece.data() + used, p, k);
        used += k;
        p += k;
        n -= k;
        if (used == kSendStep) {
          if (int32_t rc = m_x.Send(m_piece.data(), used)) return rc;
          used = 0;
        }
      }
      return 0;
    };
    if (int32_t rc = put(head.data(), head.size())) return rc;
    for (uint64_t sent = 0; sent < m_file.Size();) {
      const size_t k = static_cast<size_t>(std::min<uint64_t>(m_file.Size() - sent, kSendStep - used));
      std::string why;
      if (!m_file.Read(sent, m_piece.data() + used, k, &why)) {
        SetInfo(m_result, why);
        return kNetErrFile;
      }
      used += k;
      sent += k;
      if (used == kSendStep) {
        if (int32_t rc = m_x.Send(m_piece.data(), used)) return rc;
        used = 0;
      }
    }
    if (int32_t rc = put(m_formTail.data(), m_formTail.size())) return rc;
    return used ? m_x.Send(m_piece.data(), used) : 0;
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
      // A lost connection shows at the next receive.
      if (SendUpload(auth) == kNetErrFile) {
        m_error = kNetErrFile;
        return;
      }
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
  UploadFile m_file;
  std::vector<uint8_t> m_piece;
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
