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
// its release; any other press is a click of its own.
TEST(ClickMaker, APressThatWouldFinishAClosedWindowsClickIsDropped) {
  struct GoneCase {
    const char* name;
    WinId gone;  // destroyed between the presses
    Press second;
    uint32_t type;  // the second press's type, kEvNone for dropped
  };
  const GoneCase cases[] = {
      {"its window gone, quick, near", 1, {2, 1, 11, 10, 1200}, kEvNone},
      {"its window gone, too late", 1, {2, 1, 10, 10, 1600}, kEvButtonDown},
      {"its window gone, too far", 1, {2, 1, 20, 10, 1200}, kEvButtonDown},
      {"its window gone, other button", 1, {2, 3, 10, 10, 1200}, kEvButtonDown},
      {"another window gone", 3, {1, 1, 10, 10, 1200}, kEvButtonDown},
  };
  for (const GoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClickMaker m;
    Event e;
    e.type = kEvButtonDown;
    e.win = 1;
    e.button = 1;
    e.screenX = e.screenY = 10;
    e.time = 1000;
    m.OnPress(&e);
    EXPECT_FALSE(m.DropRelease(1)) << "the first click's own release";
    m.OnWindowGone(c.gone);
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
    // The press after starts afresh.
    e.type = kEvButtonDown;
    e.time += 2000;
    m.OnPress(&e);
    EXPECT_EQ(e.type, kEvButtonDown);
  }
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
