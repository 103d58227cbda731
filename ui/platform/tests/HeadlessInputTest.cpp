/*
 * Injects pointer, button, key and text input into the headless back end and checks which window
 * each event reaches, with which coordinates, buttons and modifiers. Tests that count events first
 * drain what making and showing windows queued, then inject and drain again; without the first
 * drain those leftovers would be counted too. Held buttons, held keys, capture and the clock live
 * in the back end between calls, so the order of the injections matters.
 */
#include "HeadlessFixtureImpl.h"

namespace headless_input_test {

using namespace wplat;

namespace {

using HeadlessInput = HeadlessTest;

TEST_F(HeadlessInput, MouseGoesToTheTopmostWindowThatTakesIt) {
  const WinId below = Make(kWinDocument, {0, 0, 200, 200});
  const WinId above = Make(kWinDocument, {100, 100, 300, 300});
  // Shown last and covering all five test points, this popup would be the topmost hit everywhere
  // if it were not made click-through.
  const WinId ghost = Make(kWinPopup, {0, 0, 400, 400});
  p->SetClickThrough(ghost, true);
  Drain();
  struct Case {
    int32_t x, y;
    WinId win;
    int32_t cx, cy;
  };
  // A window's right and bottom edges lie outside it: the upper window spans 100 to 300, so 299 is
  // its last pixel, client 199, and 300 hits nothing. Client coordinates are the screen position
  // less the window's corner, as in 150 - 100 = 50.
  const Case cases[] = {
      {50, 50, below, 50, 50}, {150, 150, above, 50, 50}, {299, 299, above, 199, 199},
      {300, 300, 0, 0, 0},     {199, 50, below, 199, 50},
  };
  for (const Case& c : cases) {
    p->InjectMove(c.x, c.y);
    auto moves = Drain(kEvMouseMove);
    if (!c.win) {
      EXPECT_TRUE(moves.empty()) << c.x << "," << c.y;
      continue;
    }
    ASSERT_EQ(moves.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(moves[0].win, c.win);
    EXPECT_EQ(moves[0].x, c.cx);
    EXPECT_EQ(moves[0].y, c.cy);
    EXPECT_EQ(moves[0].screenX, c.x);
  }
}

TEST_F(HeadlessInput, LeaveWhenThePointerMovesOn) {
  const WinId a = Make(kWinDocument, {0, 0, 100, 100});
  const WinId b = Make(kWinDocument, {100, 0, 200, 100});
  p->InjectMove(10, 10);
  Drain();
  p->InjectMove(150, 10);
  auto ev = Drain();
  // The old window's leave is queued ahead of the new window's move, so a handler sees the pointer
  // go before it arrives elsewhere.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, kEvMouseLeave);
  EXPECT_EQ(ev[0].win, a);
  EXPECT_EQ(ev[1].type, kEvMouseMove);
  EXPECT_EQ(ev[1].win, b);
}

TEST_F(HeadlessInput, CaptureTakesEveryMouseEvent) {
  const WinId a = Make(kWinDocument, {0, 0, 100, 100});
  Make(kWinDocument, {200, 0, 300, 100});
  p->InjectMove(10, 10);
  p->InjectButton(kButtonLeft, true);
  ASSERT_TRUE(p->SetCapture(a));
  Drain();
  p->InjectMove(250, 50);
  p->InjectButton(kButtonLeft, false);
  auto ev = Drain();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, kEvMouseMove);
  EXPECT_EQ(ev[0].win, a);
  // A captured move stays in the capturing window's client coordinates even outside its bounds:
  // the window is 100 wide and gets 250. The other window, though under the pointer, gets nothing.
  EXPECT_EQ(ev[0].x, 250);
  EXPECT_EQ(ev[0].buttons, kMaskLeft);
  EXPECT_EQ(ev[1].type, kEvButtonUp);
  EXPECT_EQ(ev[1].win, a);
  p->ReleaseCapture();
  EXPECT_EQ(p->CaptureWin(), 0u);
  EXPECT_FALSE(p->SetCapture(12345));
}

TEST_F(HeadlessInput, DoubleClickFromTheClock) {
  const WinId a = Make(kWinDocument, {0, 0, 100, 100});
  p->InjectMove(10, 10);
  // The wait is the clock time since the previous press. A second press after 100 ms is a double
  // click, one after 501 ms is too late, and a different button starts a new count even after only
  // 10 ms.
  const struct {
    uint32_t wait;
    int32_t button;
    uint32_t type;
  } steps[] = {
      {0, kButtonLeft, kEvButtonDown},   {100, kButtonLeft, kEvDoubleClick},
      {600, kButtonLeft, kEvButtonDown}, {501, kButtonLeft, kEvButtonDown},
      {10, kButtonRight, kEvButtonDown}, {10, kButtonRight, kEvDoubleClick},
  };
  for (const auto& s : steps) {
    p->AdvanceClock(s.wait);
    Drain();
    p->InjectButton(s.button, true);
    p->InjectButton(s.button, false);
    std::vector<Event> ev;
    for (const Event& e : Drain()) {
      if (e.type == kEvButtonDown || e.type == kEvDoubleClick || e.type == kEvButtonUp) ev.push_back(e);
    }
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, s.type) << s.wait;
    EXPECT_EQ(ev[0].win, a);
    EXPECT_EQ(ev[1].type, kEvButtonUp);
  }
}

TEST_F(HeadlessInput, KeysGoToTheActiveWindowWithStateAndHotKeys) {
  const WinId a = Make(kWinDocument, {0, 0, 100, 100}, 0, true, true);
  ASSERT_TRUE(p->RegisterHotKey(7, kModCtrl | kModShift, 'C'));
  EXPECT_FALSE(p->RegisterHotKey(8, kModCtrl | kModShift, 'C')) << "a combination has one owner";
  Drain();

  p->InjectKey(kVkF1 + 4, true);
  p->InjectKey(kVkF1 + 4, false);
  p->InjectKey(kVkLControl, true);
  EXPECT_TRUE(p->KeyDown(kVkControl));
  EXPECT_TRUE(p->KeyDown(kVkLControl));
  EXPECT_FALSE(p->KeyDown(kVkRControl));
  p->InjectKey(kVkShift, true);
  p->InjectKey('C', true);
  p->InjectKey('C', false);
  p->InjectKey(kVkShift, false);
  p->InjectKey(kVkLControl, false);
  EXPECT_FALSE(p->KeyDown(kVkControl));
  EXPECT_FALSE(p->KeyDown(kVkShift));
  p->InjectText(u"a\U0001F600");

  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> got;  // type, code, mods
  for (const Event& e : Drain()) {
    if (e.type == kEvKeyDown || e.type == kEvHotKey || e.type == kEvChar) {
      // A hot key is identified by the id it was registered with, so that id takes the place of
      // the code.
      got.emplace_back(e.type, e.type == kEvHotKey ? static_cast<uint32_t>(e.id) : e.code, e.mods);
      if (e.type != kEvHotKey) {
        EXPECT_EQ(e.win, a);
      }
    }
  }
  // A modifier's own press already counts in mods and has code 0. The press of C yields only the
  // hot key, with no key-down beside it. The character U+1F600 arrives as two events, one for each
  // UTF-16 surrogate.
  const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> want = {
      {kEvKeyDown, 0xF105, 0},
      {kEvKeyDown, 0, kModCtrl},
      {kEvKeyDown, 0, kModCtrl | kModShift},
      {kEvHotKey, 7, kModCtrl | kModShift},
      {kEvChar, u'a', 0},
      {kEvChar, 0xD83D, 0},
      {kEvChar, 0xDE00, 0},
  };
  EXPECT_EQ(got, want);

  // Unregistering frees the combination, so id 8, refused earlier, can now have it.
  p->UnregisterHotKey(7);
  EXPECT_TRUE(p->RegisterHotKey(8, kModCtrl | kModShift, 'C'));
}

TEST_F(HeadlessInput, MouseButtonsAreKeyState) {
  Make(kWinDocument, {0, 0, 100, 100});
  p->InjectMove(5, 5);
  p->InjectButton(kButtonRight, true);
  EXPECT_TRUE(p->KeyDown(kVkRButton));
  EXPECT_FALSE(p->KeyDown(kVkLButton));
  p->InjectButton(kButtonRight, false);
  EXPECT_FALSE(p->KeyDown(kVkRButton));
  // A code that was never pressed, even one as large as 0x1234, reads as up.
  EXPECT_FALSE(p->KeyDown(0x1234));
}

}  // namespace

}  // namespace headless_input_test
