#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tarnc/PlatSystem.h"

namespace vplat {

bool DebugOutputOn() {
  const char* value = std::getenv("VELMORA_DEBUG_OUTPUT");
  return value && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}

void DebugOutput(std::string_view text) {
  if (text.empty() || !DebugOutputOn()) return;
  // One write per text, so that texts of different threads do not mix.
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace vplat
