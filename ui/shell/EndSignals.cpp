#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/EndSignalsImpl.h"
#include "shell/HostImpl.h"

namespace shell {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};

// Written by the handler, read by the loop; -1 when not installed. Module
// state the system defines: one program, one set of handlers.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;

void OnEndSignal(int sig) {
  // Only what is safe in a handler: one write, errno kept.
  const int saved = errno;
  const int fd = g_writeEnd;
  if (fd >= 0) {
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
  }
  errno = saved;
}

}  // namespace

bool WatchEndSignals() {
  if (g_readEnd >= 0) return true;
  wplat::IPlatform* host = Host();
  int fds[2];
  if (!host || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (!host->AddWatch(fds[0], kEndSignalWatch)) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  g_readEnd = fds[0];
  g_writeEnd = fds[1];
  struct sigaction sa {};
  sa.sa_handler = &OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kEndSignals) ::sigaction(sig, &sa, nullptr);
  return true;
}

int32_t TakeEndSignal() {
  if (g_readEnd < 0) return 0;
  int32_t last = 0;
  unsigned char buf[16];
  for (;;) {
    const ssize_t n = ::read(g_readEnd, buf, sizeof buf);
    if (n > 0) {
      last = buf[n - 1];
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return last;
}

void StopEndSignals() {
  if (g_readEnd < 0) return;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndSignals) ::sigaction(sig, &sa, nullptr);
  if (wplat::IPlatform* host = Host()) host->RemoveWatch(kEndSignalWatch);
  const int writeEnd = g_writeEnd;
  g_writeEnd = -1;
  ::close(writeEnd);
  ::close(g_readEnd);
  g_readEnd = -1;
}

}  // namespace shell
