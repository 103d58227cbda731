// The back ends' queue of framework events, used on the user-interface
// thread only.
//
// Invariants: events leave in the order they came, except that a move is
// merged into a queued move of the same window with the same buttons when no
// other event of that window lies between them (the newest position wins),
// and a paint is merged into the queued paint of its window (the areas
// joined). So the routing runs once per visible change and never sees a
// button change out of order.
#pragma once

#include <deque>

#include "tarnw/Platform.h"

namespace wplat {

class EventQueue {
 public:
  void Push(const Event& ev);
  bool Pop(Event* ev);
  // The first event that is not the user's input (IsUserInput), the input
  // before it left in its place and order.
  bool PopPastInput(Event* ev);
  bool Peek(uint32_t type, WinId win, Event* ev) const;
  bool HasId(uint32_t type, int32_t id) const;
  bool Empty() const { return m_events.empty(); }
  size_t Size() const { return m_events.size(); }
  // Drops every event of a window that is gone.
  void RemoveWin(WinId win);
  void RemoveId(uint32_t type, int32_t id);

 private:
  std::deque<Event> m_events;
};

Rect UnionRect(const Rect& a, const Rect& b);

// Keys, pointer and wheel, drag and drop, hot keys and the user's close:
// what the user does, as opposed to what the system tells (paints, sizes,
// timers, wakes).
bool IsUserInput(uint32_t type);

}  // namespace wplat
