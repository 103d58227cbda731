// The descriptors the loop waits on besides its own.
//
// Invariant: one watch per id; Poll posts no kEvReadable for a watch whose
// event still waits in the queue.
#pragma once

#include <poll.h>

#include <vector>

#include "platform/EventQueueImpl.h"

namespace wplat {

class FdWatch {
 public:
  bool Add(int32_t fd, int32_t id);
  void Remove(int32_t id);
  // Polls the watched descriptors with the extra ones in front of them
  // (their results are left in extra) for up to timeoutMs; posts an event
  // for each watch that can be read.
  int Poll(pollfd* extra, size_t extraCount, int32_t timeoutMs, EventQueue* queue, uint32_t now);

 private:
  struct Watch {
    int32_t fd;
    int32_t id;
  };
  std::vector<Watch> m_watches;
  std::vector<pollfd> m_fds;
};

}  // namespace wplat
