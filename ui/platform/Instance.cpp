/*
 * Passes a document from a newly started program to the copy that is already running, over a Unix
 * stream socket in a folder private to the user. HandToRunningInstance is the sending end and
 * InstanceServer the receiving one; both get the socket's path from InstanceSocketPath, so program
 * and display must match. A message is a four-byte little-endian byte count and UTF-16 text,
 * answered by one byte and, after a refusal, a reason framed the same way. After Listen,
 * TakeDocuments does the server's work without waiting for peers, and keeps half-read messages in
 * m_pending between calls.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tarnc/PlatTime.h"
#include "tarnc/Utf.h"
#include "tarnw/PlatformInstance.h"

namespace wplat {

namespace {

constexpr uint8_t kTaken = 1;
constexpr uint8_t kRefused = 2;         // then the reason: a 32-bit byte count and UTF-16 text
// Counted from accept and not extended by later bytes, so a peer that sends slowly is dropped as
// well.
constexpr int32_t kServerReadMs = 500;  // a peer that stalls is dropped after this
constexpr size_t kMaxPending = 16;      // connections read at once; the oldest goes first

// The name becomes part of a path, so a slash, "." or ".." must not get through.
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
  // The terminating zero must fit too, so a path as long as sun_path is already too long.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads or writes exactly n bytes before the deadline (monotonic ms).
bool Transfer(int fd, uint8_t* buf, size_t n, bool write, int64_t deadline) {
  size_t done = 0;
  while (done < n) {
    // Worked out anew each round, so interrupted polls and partial transfers all draw on the same
    // time.
    const int64_t left = deadline - static_cast<int64_t>(vplat::MonotonicNs() / 1000000);
    if (left <= 0) return false;
    pollfd p{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int rc = ::poll(&p, 1, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE could end the
    // process.
    const ssize_t got =
        write ? ::send(fd, buf + done, n - done, MSG_NOSIGNAL) : ::recv(fd, buf + done, n - done, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero from recv means the peer closed before all n bytes came, which counts as failure.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

int64_t DeadlineIn(int32_t ms) { return vplat::MonotonicNs() / 1000000 + ms; }

// Asks the kernel who is at the other end, so the peer cannot state a user of its own choosing.
bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
         cred.uid == ::geteuid();
}

// The running instance has its own working folder, so a relative name must be completed here:
// "a.txt" in /home/u becomes "/home/u/a.txt". If the folder cannot be read or converted, the name
// goes out unchanged.
std::u16string Absolute(const std::u16string& doc) {
  // Paths that begin with '/' or with one of the system's path macros and
  // prefix characters are already independent of the working folder.
  if (doc.empty() || std::u16string_view(u"/%!#|~@$").find(doc[0]) != std::u16string_view::npos) return doc;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return doc;
  // One unit for each UTF-8 byte is enough room, since even a four-byte sequence becomes only two
  // units.
  std::u16string out(std::strlen(cwd) + 1, u'\0');
  const uint8_t* src = reinterpret_cast<const uint8_t*>(cwd);
  char16_t* dst = out.data();
  if (Utf8ToUtf16(&src, src + std::strlen(cwd), &dst, out.data() + out.size()) != UTF_OK) return doc;
  out.resize(static_cast<size_t>(dst - out.data()));
  if (out.empty() || out.back() != u'/') out += u'/';
  return out + doc;
}

// The part of the socket's name that names the display: an X display's
// host and number without the screen (":0", ":0.1" and "unix:0" are one
// display), in characters safe in a file name.
std::string DisplayPart(const std::string& display) {
  std::string host, number = display;
  // The last colon splits host from number, so "localhost:10.0" gives "localhost-10". Without a
  // colon the whole string counts as the number and keeps its dots.
  if (const size_t colon = display.rfind(':'); colon != std::string::npos) {
    host = display.substr(0, colon);
    number = display.substr(colon + 1);
    if (const size_t dot = number.find('.'); dot != std::string::npos) number.resize(dot);
    if (host == "unix") host.clear();
  }
  std::string part = host.empty() ? number : host + "-" + number;
  for (char& c : part)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) c = '_';
  if (part.size() > 48) part.resize(48);
  return part;
}

// Bytes are written one by one, so the layout does not depend on the machine's byte order: "AB"
// becomes 04 00 00 00 41 00 42 00.
std::vector<uint8_t> Framed(const std::u16string& text) {
  std::vector<uint8_t> msg(4 + 2 * text.size());
  const auto bytes = static_cast<uint32_t>(2 * text.size());
  for (int i = 0; i < 4; ++i) msg[i] = static_cast<uint8_t>(bytes >> (8 * i));
  for (size_t i = 0; i < text.size(); ++i) {
    msg[4 + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    msg[5 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
  }
  return msg;
}

// The reason after a refusal: bounded, and empty when it does not come whole
// in time.
std::u16string ReadReason(int fd, int64_t deadline) {
  uint8_t head[4];
  if (!Transfer(fd, head, 4, false, deadline)) return {};
  // The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
  const uint32_t bytes = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
  // The count comes from the peer, so it is checked before it sizes a buffer.
  if (bytes % 2 != 0 || bytes / 2 > kInstanceMaxUnits) return {};
  std::vector<uint8_t> text(bytes);
  if (bytes && !Transfer(fd, text.data(), bytes, false, deadline)) return {};
  std::u16string reason;
  for (size_t k = 0; k + 1 < text.size(); k += 2)
    reason += static_cast<char16_t>(text[k] | (text[k + 1] << 8));
  return reason;
}

}  // namespace

// Makes the folder if needed, for the sender as well as the server. Display ":0" gives
// <runtime>/<program>/instance.0, and an empty display plain "instance". Returns an empty string
// on failure, with the cause in error when that is not null.
std::string InstanceSocketPath(const std::string& program, const std::string& display, std::string* error) {
  if (!PlainName(program)) {
    if (error) *error = "the program name is not a plain file name";
    return "";
  }
  // The session's runtime folder; without one, a folder of this user's own
  // in the temporary folder, checked the same way (another user may have
  // made it first).
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir;
  // A relative value is ignored, because it would name a different folder for each working folder.
  if (runtime && runtime[0] == '/') {
    dir = std::string(runtime) + "/" + program;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    dir =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/" + program + "-" + std::to_string(::geteuid());
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot make " + dir + ": " + std::strerror(errno);
    return "";
  }
  // lstat looks at the entry itself, so a symbolic link fails the folder test even if it points to
  // a good folder. It runs after mkdir, so a folder that existed before is checked too.
  struct stat st {};
  // Another user's folder, or one others may write into, could hold a socket
  // that is not our running instance.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0077) != 0) {
    if (error) *error = dir + " is not a folder of this user's alone (mode 0700)";
    return "";
  }
  const std::string part = DisplayPart(display);
  return dir + (part.empty() ? "/instance" : "/instance." + part);
}

// The result keeps its default value when no instance could be reached or no known answer came.
// Sending and reading the reason each get timeoutMs; the answer byte has its own answerMs, because
// the server runs its opener before it answers.
HandOffAnswer HandToRunningInstance(const std::string& program, const std::string& display,
                                    const std::u16string& document, int32_t timeoutMs, int32_t answerMs) {
  HandOffAnswer out;
  if (document.empty() || document.size() > kInstanceMaxUnits || document.find(u'\0') != std::u16string::npos)
    return out;
  std::string error;
  const std::string path = InstanceSocketPath(program, display, &error);
  sockaddr_un addr;
  if (path.empty() || !FillAddress(path, &addr)) return out;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return out;
  // The user is checked before any part of the document is sent.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && SameUser(fd)) {
    const std::u16string doc = Absolute(document);
    uint8_t answer = 0;
    // Checked again, because the working folder's path may have pushed the name over the limit.
    if (doc.size() <= kInstanceMaxUnits) {
      std::vector<uint8_t> msg = Framed(doc);
      // The instance answers once it has read the document.
      if (Transfer(fd, msg.data(), msg.size(), true, DeadlineIn(timeoutMs)) &&
          Transfer(fd, &answer, 1, false, DeadlineIn(answerMs))) {
        if (answer == kTaken) out.result = HandOffAnswer::kTaken;
        if (answer == kRefused) {
          out.result = HandOffAnswer::kRefused;
          out.reason = ReadReason(fd, DeadlineIn(timeoutMs));
        }
      }
    }
  }
  ::close(fd);
  return out;
}

InstanceServer::~InstanceServer() { Close(); }

// Closes an earlier socket first, then claims the path. Fails if another process is listening
// there.
bool InstanceServer::Listen(const std::string& program, const std::string& display, std::string* error) {
  Close();
  const std::string path = InstanceSocketPath(program, display, error);
  sockaddr_un addr;
  if (path.empty()) return false;
  if (!FillAddress(path, &addr)) {
    if (error) *error = "the socket path is too long";
    return false;
  }
  // Non-blocking, so that the accept loop in TakeDocuments ends when no connection is left.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::string("no socket: ") + std::strerror(errno);
    return false;
  }
  int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && errno == EADDRINUSE) {
    // A socket is there: a running instance, or one left by a crash.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket file outlives the process that bound it, but connect succeeds only while
    // something listens. The probe closes without sending, which the other server reads as an
    // ended connection and drops.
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
  // An epoll descriptor is itself readable when one of its members is, so a single descriptor
  // stands for the socket, the timer and the open connections.
  const int poll = ::epoll_create1(EPOLL_CLOEXEC);
  const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  bool ok = poll >= 0 && timer >= 0;
  ev.data.fd = fd;
  ok = ok && ::epoll_ctl(poll, EPOLL_CTL_ADD, fd, &ev) == 0;
  ev.data.fd = timer;
  ok = ok && ::epoll_ctl(poll, EPOLL_CTL_ADD, timer, &ev) == 0;
  if (!ok) {
    if (error) *error = std::string("cannot wait on the socket: ") + std::strerror(errno);
    if (poll >= 0) ::close(poll);
    if (timer >= 0) ::close(timer);
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  // Set only once everything has succeeded: m_fd of 0 or more means that m_poll and m_timer are
  // open too, which Close relies on.
  m_fd = fd;
  m_poll = poll;
  m_timer = timer;
  m_path = path;
  return true;
}

void InstanceServer::Close() {
  // Makes a second call, or one without a successful Listen, do nothing. Below, connections go
  // first because Drop still needs m_poll; their peers get no answer.
  if (m_fd < 0) return;
  while (!m_pending.empty()) Drop(m_pending.size() - 1);
  ::close(m_poll);
  ::close(m_timer);
  ::close(m_fd);
  ::unlink(m_path.c_str());
  m_fd = m_poll = m_timer = -1;
  m_path.clear();
}

// Later entries move down by one and references into m_pending become invalid, so a loop must look
// at index i again.
void InstanceServer::Drop(size_t i) {
  ::epoll_ctl(m_poll, EPOLL_CTL_DEL, m_pending[i].fd, nullptr);
  ::close(m_pending[i].fd);
  m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
}

void InstanceServer::ArmTimer() {
  // Left at zero when nothing is pending, which disarms the timer.
  itimerspec when{};
  if (!m_pending.empty()) {
    int64_t first = m_pending[0].deadline;
    for (const Pending& c : m_pending) first = std::min(first, c.deadline);
    // At least 1 ms, because a zero time would disarm the timer where a deadline has already
    // passed.
    const int64_t ms = std::max<int64_t>(1, first - static_cast<int64_t>(vplat::MonotonicNs() / 1000000));
    when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    // The rest below a second, in nanoseconds: 500 ms gives 0 s and 500000000 ns.
    when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
  }
  ::timerfd_settime(m_timer, 0, &when, nullptr);
}

// Returns the documents that were taken. The opener returns an empty string to take one or the
// reason to refuse it; without an opener every complete document is taken.
std::vector<std::u16string> InstanceServer::TakeDocuments(const Opener& open) {
  std::vector<std::u16string> docs;
  if (m_fd < 0) return docs;
  uint64_t expirations = 0;
  // Takes the expiry count off the timer. If it has not fired, the non-blocking read just fails.
  [[maybe_unused]] const ssize_t fired = ::read(m_timer, &expirations, sizeof expirations);
  // New connections: from this user only, at most kMaxPending at once.
  for (;;) {
    const int conn = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (conn < 0) {
      if (errno == EINTR) continue;
      break;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = conn;
    if (!SameUser(conn) || ::epoll_ctl(m_poll, EPOLL_CTL_ADD, conn, &ev) != 0) {
      ::close(conn);
      continue;
    }
    // New connections are added at the end, so index 0 is the oldest.
    if (m_pending.size() >= kMaxPending) Drop(0);
    m_pending.push_back({conn, DeadlineIn(kServerReadMs), {}});
  }
  // What each has sent by now, never more than its message's size.
  struct Handed {
    int32_t fd;
    std::u16string doc;
  };
  // Owns the descriptors moved out of m_pending until their answers are sent.
  std::vector<Handed> handed;
  const int64_t now = static_cast<int64_t>(vplat::MonotonicNs() / 1000000);
  // No step here: removing an entry brings the next one to index i.
  for (size_t i = 0; i < m_pending.size();) {
    Pending& c = m_pending[i];
    bool bad = false, complete = false;
    for (;;) {
      // First the four-byte count, then the whole message: a count of 6 makes want 10. Bytes past
      // that are never read.
      size_t want = 4;
      if (c.bytes.size() >= 4) {
        const uint32_t bytes =
            c.bytes[0] | (c.bytes[1] << 8) | (c.bytes[2] << 16) | (static_cast<uint32_t>(c.bytes[3]) << 24);
        if (bytes == 0 || bytes % 2 != 0 || bytes / 2 > kInstanceMaxUnits) {
          bad = true;
          break;
        }
        want = 4 + size_t{bytes};
      }
      if (c.bytes.size() == want && want > 4) {
        complete = true;
        break;
      }
      uint8_t buf[4096];
      const ssize_t got = ::recv(c.fd, buf, std::min(sizeof buf, want - c.bytes.size()), MSG_DONTWAIT);
      if (got < 0 && errno == EINTR) continue;
      // Nothing more for now; the bytes so far stay in c.bytes for the next call.
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got <= 0) {
        bad = true;
        break;
      }
      c.bytes.insert(c.bytes.end(), buf, buf + got);
    }
    // Tested before the deadline, so a message that is whole is still taken when its time has just
    // run out.
    if (complete) {
      std::u16string doc;
      for (size_t k = 4; k + 1 < c.bytes.size(); k += 2)
        doc += static_cast<char16_t>(c.bytes[k] | (c.bytes[k + 1] << 8));
      // A name with a zero inside would be cut short by every reader after us.
      if (doc.find(u'\0') == std::u16string::npos) {
        ::epoll_ctl(m_poll, EPOLL_CTL_DEL, c.fd, nullptr);
        // The descriptor stays open for the answer and must be copied before the erase, which
        // invalidates c.
        handed.push_back({c.fd, std::move(doc)});
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        Drop(i);
      }
    } else if (bad || now >= c.deadline) {
      Drop(i);
    } else {
      ++i;
    }
  }
  // Armed before any document is opened, for the earliest deadline among the connections still
  // waiting.
  ArmTimer();
  // Opened once the connections are left as they stand: an open may run the
  // loop, and with it this call again.
  for (Handed& h : handed) {
    std::u16string refused = open ? open(h.doc) : std::u16string();
    std::vector<uint8_t> answer{kTaken};
    if (refused.empty()) {
      docs.push_back(std::move(h.doc));
    } else {
      // ReadReason discards a longer text entirely, so cutting it here keeps at least its
      // beginning.
      if (refused.size() > kInstanceMaxUnits) refused.resize(kInstanceMaxUnits);
      answer = Framed(refused);
      answer.insert(answer.begin(), kRefused);
    }
    // The answer is far smaller than the socket's buffer.
    [[maybe_unused]] const ssize_t sent =
        ::send(h.fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(h.fd);
  }
  return docs;
}

}  // namespace wplat
