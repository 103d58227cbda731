/*
 * Turns the readiness of watched descriptors into kEvReadable events: Poll lays the extra
 * descriptors first and the watches behind them, so watch i has its result at extraCount + i.
 */
#include <algorithm>
#include <cerrno>

#include "platform/FdWatchImpl.h"

namespace wplat {

bool FdWatch::Add(int32_t fd, int32_t id) {
  if (fd < 0) return false;
  // Dropping the old watch first keeps one per id.
  Remove(id);
  m_watches.push_back(Watch{fd, id});
  return true;
}

void FdWatch::Remove(int32_t id) {
  std::erase_if(m_watches, [id](const Watch& w) { return w.id == id; });
}

int FdWatch::Poll(pollfd* extra, size_t extraCount, int32_t timeoutMs, EventQueue* queue, uint32_t now) {
  m_fds.assign(extra, extra + extraCount);
  for (const Watch& w : m_watches) m_fds.push_back(pollfd{w.fd, POLLIN, 0});
  const int rc = ::poll(m_fds.data(), m_fds.size(), timeoutMs);
  for (size_t i = 0; i < extraCount; ++i) extra[i] = m_fds[i];
  if (rc <= 0) return rc;
  for (size_t i = 0; i < m_watches.size(); ++i) {
    // Hang-up and error count as readable, so the reader gets to see them.
    if (!(m_fds[extraCount + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (queue->HasId(kEvReadable, m_watches[i].id)) continue;
    Event ev;
    ev.type = kEvReadable;
    ev.id = m_watches[i].id;
    ev.time = now;
    queue->Push(ev);
  }
  return rc;
}

}  // namespace wplat
