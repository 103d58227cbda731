/*
 * Holds the events a back end has made until its loop takes them. Push thins them on the way in,
 * folding a move or a paint into one that still waits. Pop takes the front, and the searching
 * calls start from the front too, so they find the oldest match first. They all work on the one
 * deque and take no lock.
 */
#include <algorithm>

#include "platform/EventQueueImpl.h"

namespace wplat {

Rect UnionRect(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

void EventQueue::Push(const Event& ev) {
  if (ev.type == kEvMouseMove) {
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
      if (it->win != ev.win) continue;
      if (it->type == kEvMouseMove && it->buttons == ev.buttons) {
        *it = ev;
        // Keep the order: the merged move now stands where the newest one would.
        Event merged = *it;
        // A reverse iterator's base stands one past its element, so std::next(it).base() names the
        // element itself.
        m_events.erase(std::next(it).base());
        m_events.push_back(merged);
        return;
      }
      // The window's newest event is no move to merge with, so move, button down, move stay three
      // events.
      break;
    }
  } else if (ev.type == kEvPaint) {
    for (Event& queued : m_events) {
      if (queued.type == kEvPaint && queued.win == ev.win) {
        // The joined paint keeps the earlier one's place in the queue: {0,0,10,10} and {5,5,20,20}
        // become {0,0,20,20}.
        queued.rect = UnionRect(queued.rect, ev.rect);
        return;
      }
    }
  }
  m_events.push_back(ev);
}

bool EventQueue::Pop(Event* ev) {
  if (m_events.empty()) return false;
  *ev = m_events.front();
  m_events.pop_front();
  return true;
}

bool EventQueue::PopPastInput(Event* ev) {
  const auto it =
      std::find_if(m_events.begin(), m_events.end(), [](const Event& e) { return !IsUserInput(e.type); });
  if (it == m_events.end()) return false;
  *ev = *it;
  m_events.erase(it);
  return true;
}

bool IsUserInput(uint32_t type) {
  switch (type) {
    case kEvMouseMove:
    case kEvButtonDown:
    case kEvButtonUp:
    case kEvDoubleClick:
    case kEvWheel:
    case kEvMouseLeave:
    case kEvKeyDown:
    case kEvKeyUp:
    case kEvChar:
    case kEvHotKey:
    case kEvClose:
    case kEvDragEnter:
    case kEvDragOver:
    case kEvDragLeave:
    case kEvDrop:
      return true;
    default:
      return false;
  }
}

bool EventQueue::Peek(uint32_t type, WinId win, Event* ev) const {
  for (const Event& queued : m_events) {
    // kEvNone and window 0 are wildcards; ev may be null for a mere test.
    if ((type == kEvNone || queued.type == type) && (win == 0 || queued.win == win)) {
      if (ev) *ev = queued;
      return true;
    }
  }
  return false;
}

bool EventQueue::HasId(uint32_t type, int32_t id) const {
  for (const Event& e : m_events) {
    if (e.type == type && e.id == id) return true;
  }
  return false;
}

void EventQueue::RemoveWin(WinId win) {
  std::erase_if(m_events, [win](const Event& e) { return e.win == win; });
}

void EventQueue::RemoveId(uint32_t type, int32_t id) {
  std::erase_if(m_events, [type, id](const Event& e) { return e.type == type && e.id == id; });
}

}  // namespace wplat
