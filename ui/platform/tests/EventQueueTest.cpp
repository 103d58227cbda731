/*
 * Feeds short, fixed event sequences into an EventQueue and checks what comes out and in what
 * order. Mouse moves and paints may be folded into an earlier event of the same window, so the
 * tests compare whole drained sequences or the queue's size rather than single flags. Each test
 * owns its queue, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include "platform/EventQueueImpl.h"

namespace event_queue_test {

using namespace wplat;

namespace {

// Fills only the fields given here; a paint test has to set rect itself afterwards.
Event Ev(uint32_t type, WinId win, int32_t x = 0, uint32_t buttons = 0) {
  Event e;
  e.type = type;
  e.win = win;
  e.x = x;
  e.buttons = buttons;
  return e;
}

struct MergeCase {
  const char* name;
  std::vector<Event> in;
  std::vector<std::pair<uint32_t, int32_t>> out;  // type, x
};

TEST(EventQueue, MovesMergeOnlyWhereOrderIsKept) {
  // A merged move takes the newest position in the queue, not the old one's: with window 2's move
  // in between, window 1's 10 vanishes and its 20 comes out after the 5.
  const MergeCase cases[] = {
      {"moves of one window merge into the newest",
       {Ev(kEvMouseMove, 1, 10), Ev(kEvMouseMove, 1, 20), Ev(kEvMouseMove, 1, 30)},
       {{kEvMouseMove, 30}}},
      {"a press between moves keeps both",
       {Ev(kEvMouseMove, 1, 10), Ev(kEvButtonDown, 1, 10, 1), Ev(kEvMouseMove, 1, 20, 1)},
       {{kEvMouseMove, 10}, {kEvButtonDown, 10}, {kEvMouseMove, 20}}},
      {"other buttons held: no merge",
       {Ev(kEvMouseMove, 1, 10, 0), Ev(kEvMouseMove, 1, 20, 1)},
       {{kEvMouseMove, 10}, {kEvMouseMove, 20}}},
      {"another window's move between: merged move goes last",
       {Ev(kEvMouseMove, 1, 10), Ev(kEvMouseMove, 2, 5), Ev(kEvMouseMove, 1, 20)},
       {{kEvMouseMove, 5}, {kEvMouseMove, 20}}},
      {"a leave between: no merge",
       {Ev(kEvMouseMove, 1, 10), Ev(kEvMouseLeave, 1), Ev(kEvMouseMove, 1, 20)},
       {{kEvMouseMove, 10}, {kEvMouseLeave, 0}, {kEvMouseMove, 20}}},
  };
  for (const MergeCase& c : cases) {
    EventQueue q;
    for (const Event& e : c.in) q.Push(e);
    std::vector<std::pair<uint32_t, int32_t>> got;
    Event e;
    while (q.Pop(&e)) got.emplace_back(e.type, e.x);
    EXPECT_EQ(got, c.out) << c.name;
  }
}

TEST(EventQueue, PaintsOfOneWindowJoin) {
  EventQueue q;
  Event a = Ev(kEvPaint, 1);
  a.rect = Rect{0, 0, 10, 10};
  Event b = Ev(kEvPaint, 1);
  b.rect = Rect{20, 5, 30, 40};
  Event c = Ev(kEvPaint, 2);
  c.rect = Rect{1, 1, 2, 2};
  q.Push(a);
  q.Push(c);
  q.Push(b);
  ASSERT_EQ(q.Size(), 2u);
  Event e;
  ASSERT_TRUE(q.Pop(&e));
  // The joined rectangle is the bounding box: 0, 0 from a and 30, 40 from b. It comes out before
  // window 2's paint although b was pushed last, so a joined paint keeps the older place, unlike a
  // merged move.
  EXPECT_EQ(e.rect, (Rect{0, 0, 30, 40}));
}

TEST(EventQueue, PeekByTypeAndWindowTakesNothing) {
  EventQueue q;
  q.Push(Ev(kEvKeyDown, 1));
  q.Push(Ev(kEvPaint, 2));
  Event e;
  EXPECT_TRUE(q.Peek(kEvPaint, 2, &e));
  EXPECT_EQ(e.win, 2u);
  EXPECT_FALSE(q.Peek(kEvPaint, 1, &e));
  // kEvNone matches every type and window 0 every window; a null pointer asks only whether a match
  // exists.
  EXPECT_TRUE(q.Peek(kEvNone, 0, nullptr));
  EXPECT_EQ(q.Size(), 2u);
  q.RemoveWin(2);
  EXPECT_FALSE(q.Peek(kEvPaint, 0, nullptr));
}

// What a transfer's wait takes: the system's events, past the user's
// input, which stays for afterwards in its order.
TEST(EventQueue, PopPastInputLeavesTheInputInOrder) {
  EventQueue q;
  for (const Event& e : {Ev(kEvButtonDown, 1, 1, 1), Ev(kEvPaint, 1), Ev(kEvKeyDown, 1, 2), Ev(kEvTimer, 0),
                         Ev(kEvButtonUp, 1, 3), Ev(kEvClose, 1, 4)})
    q.Push(e);
  std::vector<uint32_t> system;
  Event e;
  while (q.PopPastInput(&e)) system.push_back(e.type);
  // The close request is held back along with the buttons and keys, so it turns up in the second
  // drain.
  EXPECT_EQ(system, (std::vector<uint32_t>{kEvPaint, kEvTimer}));
  std::vector<std::pair<uint32_t, int32_t>> input;
  while (q.Pop(&e)) input.emplace_back(e.type, e.x);
  EXPECT_EQ(input, (std::vector<std::pair<uint32_t, int32_t>>{
                       {kEvButtonDown, 1}, {kEvKeyDown, 2}, {kEvButtonUp, 3}, {kEvClose, 4}}));
}

}  // namespace

}  // namespace event_queue_test
