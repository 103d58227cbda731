#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tarnc/PlatTime.h"
#include "tarnc/Utf.h"
#include "tarnw/PlatformInstance.h"

namespace wplat {

namespace {

constexpr uint8_t kTaken = 1;
constexpr int32_t kServerReadMs = 500;  // a peer that stalls is dropped after this

bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads or writes exactly n bytes before the deadline (monotonic ms).
bool Transfer(int fd, uint8_t* buf, size_t n, bool write, int64_t deadline) {
  size_t done = 0;
  while (done < n) {
    const int64_t left = deadline - static_cast<int64_t>(vplat::MonotonicNs() / 1000000);
    if (left <= 0) return false;
    pollfd p{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int rc = ::poll(&p, 1, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    const ssize_t got =
        write ? ::send(fd, buf + done, n - done, MSG_NOSIGNAL) : ::recv(fd, buf + done, n - done, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

int64_t DeadlineIn(int32_t ms) { return vplat::MonotonicNs() / 1000000 + ms; }

bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
         cred.uid == ::geteuid();
}

std::u16string Absolute(const std::u16string& doc) {
  // Paths that begin with '/' or with one of the system's path macros and
  // prefix characters are already independent of the working folder.
  if (doc.empty() || std::u16string_view(u"/%!#|~@$").find(doc[0]) != std::u16string_view::npos) return doc;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return doc;
  std::u16string out(std::strlen(cwd) + 1, u'\0');
  const uint8_t* src = reinterpret_cast<const uint8_t*>(cwd);
  char16_t* dst = out.data();
  if (Utf8ToUtf16(&src, src + std::strlen(cwd), &dst, out.data() + out.size()) != UTF_OK) return doc;
  out.resize(static_cast<size_t>(dst - out.data()));
  if (out.empty() || out.back() != u'/') out += u'/';
  return out + doc;
}

}  // namespace

std::string InstanceSocketPath(const std::string& program, std::string* error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') {
    if (error) *error = "XDG_RUNTIME_DIR is not set";
    return "";
  }
  if (!PlainName(program)) {
    if (error) *error = "the program name is not a plain file name";
    return "";
  }
  const std::string dir = std::string(runtime) + "/" + program;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot make " + dir + ": " + std::strerror(errno);
    return "";
  }
  struct stat st {};
  // Another user's folder, or one others may write into, could hold a socket
  // that is not our running instance.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0077) != 0) {
    if (error) *error = dir + " is not a folder of this user's alone (mode 0700)";
    return "";
  }
  return dir + "/instance";
}

bool HandToRunningInstance(const std::string& program, const std::u16string& document, int32_t timeoutMs) {
  if (document.empty() || document.size() > kInstanceMaxUnits || document.find(u'\0') != std::u16string::npos)
    return false;
  std::string error;
  const std::string path = InstanceSocketPath(program, &error);
  sockaddr_un addr;
  if (path.empty() || !FillAddress(path, &addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && SameUser(fd)) {
    const std::u16string doc = Absolute(document);
    if (doc.size() <= kInstanceMaxUnits) {
      std::vector<uint8_t> msg(4 + 2 * doc.size());
      const uint32_t bytes = static_cast<uint32_t>(2 * doc.size());
      for (int i = 0; i < 4; ++i) msg[i] = static_cast<uint8_t>(bytes >> (8 * i));
      for (size_t i = 0; i < doc.size(); ++i) {
        msg[4 + 2 * i] = static_cast<uint8_t>(doc[i] & 0xFF);
        msg[5 + 2 * i] = static_cast<uint8_t>(doc[i] >> 8);
      }
      const int64_t deadline = DeadlineIn(timeoutMs);
      uint8_t answer = 0;
      taken = Transfer(fd, msg.data(), msg.size(), true, deadline) &&
              Transfer(fd, &answer, 1, false, deadline) && answer == kTaken;
    }
  }
  ::close(fd);
  return taken;
}

InstanceServer::~InstanceServer() { Close(); }

bool InstanceServer::Listen(const std::string& program, std::string* error) {
  Close();
  const std::string path = InstanceSocketPath(program, error);
  sockaddr_un addr;
  if (path.empty()) return false;
  if (!FillAddress(path, &addr)) {
    if (error) *error = "the socket path is too long";
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::string("no socket: ") + std::strerror(errno);
    return false;
  }
  int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && errno == EADDRINUSE) {
    // A socket is there: a running instance, or one left by a crash.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool alive =
        probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) ::close(probe);
    if (alive) {
      ::close(fd);
      if (error) *error = "another instance is running";
      return false;
    }
    ::unlink(path.c_str());
    rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  }
  if (rc != 0 || ::listen(fd, 8) != 0) {
    if (error) *error = "cannot listen on " + path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  return true;
}

void InstanceServer::Close() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_path.c_str());
  m_fd = -1;
  m_path.clear();
}

std::vector<std::u16string> InstanceServer::TakeDocuments() {
  std::vector<std::u16string> docs;
  if (m_fd < 0) return docs;
  for (;;) {
    const int conn = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (conn < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const int64_t deadline = DeadlineIn(kServerReadMs);
    uint8_t head[4];
    bool ok = SameUser(conn) && Transfer(conn, head, 4, false, deadline);
    const uint32_t bytes =
        ok ? (head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24)) : 0;
    ok = ok && bytes > 0 && bytes % 2 == 0 && bytes / 2 <= kInstanceMaxUnits;
    std::vector<uint8_t> body(ok ? bytes : 0);
    ok = ok && Transfer(conn, body.data(), body.size(), false, deadline);
    std::u16string doc;
    for (size_t i = 0; ok && i + 1 < body.size(); i += 2)
      doc += static_cast<char16_t>(body[i] | (body[i + 1] << 8));
    // A name with a zero inside would be cut short by every reader after us.
    ok = ok && doc.find(u'\0') == std::u16string::npos;
    if (ok) {
      docs.push_back(std::move(doc));
      uint8_t taken = kTaken;
      Transfer(conn, &taken, 1, true, deadline);
    }
    ::close(conn);
  }
  return docs;
}

}  // namespace wplat
