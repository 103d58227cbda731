#include <gtest/gtest.h>

#include "platform/ClickMakerImpl.h"

namespace click_maker_test {

using namespace wplat;

namespace {

struct Press {
  WinId win;
  int32_t button;
  int32_t x, y;
  uint32_t time;
};

struct ClickCase {
  const char* name;
  Press first, second;
  bool doubled;
};

TEST(ClickMaker, SecondPressWithinTimeAndDistance) {
  // 500 ms, 4 pixels: up to 2 pixels either way.
  const ClickCase cases[] = {
      {"same place, quick", {1, 1, 10, 10, 1000}, {1, 1, 10, 10, 1200}, true},
      {"at the time limit", {1, 1, 10, 10, 1000}, {1, 1, 10, 10, 1500}, true},
      {"too late", {1, 1, 10, 10, 1000}, {1, 1, 10, 10, 1501}, false},
      {"two pixels off", {1, 1, 10, 10, 1000}, {1, 1, 12, 8, 1100}, true},
      {"three pixels off", {1, 1, 10, 10, 1000}, {1, 1, 13, 10, 1100}, false},
      {"other button", {1, 1, 10, 10, 1000}, {1, 3, 10, 10, 1100}, false},
      {"other window", {1, 1, 10, 10, 1000}, {2, 1, 10, 10, 1100}, false},
      {"clock wrapped", {1, 3, 10, 10, 0xFFFFFF00u}, {1, 3, 10, 10, 0x40}, true},
  };
  for (const ClickCase& c : cases) {
    ClickMaker m;
    for (const Press* p : {&c.first, &c.second}) {
      Event e;
      e.type = kEvButtonDown;
      e.win = p->win;
      e.button = p->button;
      e.screenX = p->x;
      e.screenY = p->y;
      e.time = p->time;
      m.OnPress(&e);
      if (p == &c.first) {
        EXPECT_EQ(e.type, kEvButtonDown) << c.name;
      } else {
        EXPECT_EQ(e.type, c.doubled ? kEvDoubleClick : kEvButtonDown) << c.name;
      }
    }
  }
}

// The first press's window closed (a dialog it ended): the press that
// would have made the double click, on the window below, is dropped with
// its release however late the server stamped it; the pointer leaving the
// spot, a key or another button in between make it a click of its own.
// Other windows that go change nothing.
TEST(ClickMaker, APressThatWouldFinishAClosedWindowsClickIsDropped) {
  enum Between { kNothing, kStill, kJiggle, kMovedAway, kKey, kKeyFirst, kMovedFirst };
  struct GoneCase {
    const char* name;
    WinId gone[2];    // destroyed between the presses, in this order; 0 for none
    Between between;  // after the windows went, or before for the ...First ones
    Press second;     // win 0: a window already gone that the server still knew
    uint32_t type;    // the second press's type, kEvNone for dropped
  };
  // The first press is on window 5; window 1 is older, window 9 newer.
  const GoneCase cases[] = {
      {"its window gone, quick, near", {5, 0}, kNothing, {1, 1, 11, 10, 1200}, kEvNone},
      {"its window gone, stamped late", {5, 0}, kNothing, {1, 1, 10, 10, 4000}, kEvNone},
      {"its window gone, on a newer window, quick", {5, 0}, kNothing, {9, 1, 10, 10, 1200}, kEvNone},
      {"its window gone, on a newer window, late", {5, 0}, kNothing, {9, 1, 10, 10, 1600}, kEvButtonDown},
      {"its window gone, the pointer still there", {5, 0}, kStill, {1, 1, 10, 10, 1200}, kEvNone},
      {"its window gone, the pointer jiggled", {5, 0}, kJiggle, {1, 1, 10, 10, 1200}, kEvNone},
      {"its window gone, then the windows it owned", {5, 7}, kNothing, {1, 1, 10, 10, 1200}, kEvNone},
      {"its window gone, the press on it too", {5, 0}, kNothing, {0, 1, 10, 10, 4000}, kEvNone},
      {"its window gone, the pointer moved away and back",
       {5, 0},
       kMovedAway,
       {1, 1, 10, 10, 1200},
       kEvButtonDown},
      {"its window gone, a key typed", {5, 0}, kKey, {1, 1, 10, 10, 1200}, kEvButtonDown},
      // The window went after a key or a move away: not the click's doing.
      {"a key typed, then its window gone", {5, 0}, kKeyFirst, {1, 1, 10, 10, 1200}, kEvButtonDown},
      {"moved away and back, then its window gone", {5, 0}, kMovedFirst, {1, 1, 10, 10, 1200}, kEvButtonDown},
      {"its window gone, too far", {5, 0}, kNothing, {1, 1, 20, 10, 1200}, kEvButtonDown},
      {"its window gone, other button", {5, 0}, kNothing, {1, 3, 10, 10, 1200}, kEvButtonDown},
      {"owned windows gone first, then its own", {7, 5}, kNothing, {1, 1, 10, 10, 1200}, kEvNone},
      {"another window gone", {3, 0}, kNothing, {5, 1, 10, 10, 1200}, kEvDoubleClick},
      {"another window gone, too late", {3, 0}, kNothing, {5, 1, 10, 10, 1600}, kEvButtonDown},
      {"another window gone, a key typed", {3, 0}, kKey, {5, 1, 10, 10, 1200}, kEvButtonDown},
  };
  for (const GoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClickMaker m;
    Event e;
    e.type = kEvButtonDown;
    e.win = 5;
    e.button = 1;
    e.screenX = e.screenY = 10;
    e.time = 1000;
    m.OnPress(&e);
    EXPECT_FALSE(m.DropRelease(1)) << "the first click's own release";
    if (c.between == kKeyFirst) m.OnKey();
    if (c.between == kMovedFirst) {
      m.OnPointer(30, 10);
      m.OnPointer(10, 10);
    }
    for (WinId w : c.gone)
      if (w) m.OnWindowGone(w);
    switch (c.between) {
      case kKeyFirst:
      case kMovedFirst:
      case kNothing:
        break;
      case kStill:
        m.OnPointer(10, 10);
        break;
      case kJiggle:
        m.OnPointer(12, 8);
        m.OnPointer(10, 10);
        break;
      case kMovedAway:
        m.OnPointer(13, 10);
        m.OnPointer(10, 10);
        break;
      case kKey:
        m.OnKey();
        break;
    }
    e.type = kEvButtonDown;
    e.win = c.second.win;
    e.button = c.second.button;
    e.screenX = c.second.x;
    e.screenY = c.second.y;
    e.time = c.second.time;
    m.OnPress(&e);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(m.DropRelease(c.second.button), c.type == kEvNone);
    EXPECT_FALSE(m.DropRelease(c.second.button)) << "one release only";
    // The press after starts afresh, wherever it is.
    e.type = kEvButtonDown;
    e.win = 2;
    e.time += 2000;
    m.OnPress(&e);
    EXPECT_EQ(e.type, kEvButtonDown);
  }
}

// A release that was never heard (its window went first) does not leave a
// later release dropped: the next press of that button clears it.
TEST(ClickMaker, AnUnheardReleaseIsForgottenAtTheNextPress) {
  ClickMaker m;
  Event e;
  e.type = kEvButtonDown;
  e.win = 1;
  e.button = 1;
  e.screenX = e.screenY = 10;
  e.time = 1000;
  m.OnPress(&e);
  m.OnWindowGone(1);
  e.win = 2;
  e.time = 1100;
  m.OnPress(&e);
  ASSERT_EQ(e.type, kEvNone);
  // Its release went to the gone window and never came here.
  e.type = kEvButtonDown;
  e.screenX = 200;
  e.time = 3000;
  m.OnPress(&e);
  EXPECT_EQ(e.type, kEvButtonDown);
  EXPECT_FALSE(m.DropRelease(1));
}

TEST(ClickMaker, ThirdPressStartsAfresh) {
  ClickMaker m;
  uint32_t types[4];
  for (int i = 0; i < 4; ++i) {
    Event e;
    e.type = kEvButtonDown;
    e.win = 1;
    e.button = 1;
    e.time = 100 + 50 * i;
    m.OnPress(&e);
    types[i] = e.type;
  }
  EXPECT_EQ(types[0], kEvButtonDown);
  EXPECT_EQ(types[1], kEvDoubleClick);
  EXPECT_EQ(types[2], kEvButtonDown);
  EXPECT_EQ(types[3], kEvDoubleClick);
}

}  // namespace

}  // namespace click_maker_test
