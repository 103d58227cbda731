/*
 * Wakes waiting threads through an eventfd counter: Signal adds to it, and one successful read, by
 * a waiter or by Reset, sets it back to zero. Signals given before a wait therefore add up to a
 * single wake-up, which one waiter gets. Wait turns its timeout into a deadline on the monotonic
 * clock and leaves the rest to WaitUntilNs, where INT64_MAX means no deadline.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "tarnc/PlatThreads.h"
#include "tarnc/PlatTime.h"

namespace vplat {

WakeEvent::WakeEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
  if (m_fd >= 0) ::close(m_fd);
}

void WakeEvent::Signal() {
  if (m_fd < 0) return;
  uint64_t one = 1;
  // A full counter is still signalled; nothing is lost by EAGAIN.
  while (::write(m_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

void WakeEvent::Reset() {
  if (m_fd < 0) return;
  uint64_t value = 0;
  while (::read(m_fd, &value, sizeof(value)) < 0 && errno == EINTR) {
  }
}

bool WakeEvent::Wait(int64_t timeoutMs) {
  if (timeoutMs < 0) return WaitUntilNs(INT64_MAX);
  return WaitUntilNs(MonotonicNs() + timeoutMs * 1000000);
}

bool WakeEvent::WaitUntilNs(int64_t deadlineNs) {
  // Without a descriptor there is nothing that could end an endless wait.
  if (m_fd < 0 && deadlineNs == INT64_MAX) return false;
  for (;;) {
    // ppoll skips a negative descriptor, so without an eventfd a finite wait sleeps until its
    // deadline and answers false.
    struct pollfd pfd = {m_fd, POLLIN, 0};
    int rc;
    if (deadlineNs == INT64_MAX) {
      rc = ::ppoll(&pfd, 1, nullptr, nullptr);
    } else {
      int64_t left = deadlineNs - MonotonicNs();
      if (left < 0) left = 0;
      struct timespec ts;
      ts.tv_sec = static_cast<time_t>(left / 1000000000);
      ts.tv_nsec = static_cast<long>(left % 1000000000);
      rc = ::ppoll(&pfd, 1, &ts, nullptr);
    }
    if (rc < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (rc == 0) {
      // A timeout counts only once the clock has reached the deadline; after an earlier return the
      // rest is waited for.
      if (deadlineNs != INT64_MAX && MonotonicNs() < deadlineNs) continue;
      return false;
    }
    uint64_t value = 0;
    ssize_t n = ::read(m_fd, &value, sizeof(value));
    if (n == static_cast<ssize_t>(sizeof(value))) return true;
    // Another waiter took the signal first; keep waiting.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
}

}  // namespace vplat
