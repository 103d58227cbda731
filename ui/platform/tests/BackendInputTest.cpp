/*
 * Sends mouse and keyboard input to windows and checks the events and key state that come back, on
 * both back ends. A test with a window shows it, acts through the fixture's input helpers and
 * reads events with Collect until the expected ones are in. Collect then reads on until the queue
 * is quiet, so surplus events fail a comparison too. The windows have their corner at (100, 100),
 * so window coordinates are screen coordinates less 100.
 */
#include <thread>

#include "BackendFixtureImpl.h"

namespace backend_input_test {

using namespace wplat;

namespace {

using BackendInput = Backend;

// Only the events a case is about, as (type, button or key code, value).
std::vector<std::tuple<uint32_t, int64_t, int64_t>> Of(const std::vector<Event>& ev,
                                                       std::initializer_list<uint32_t> types) {
  std::vector<std::tuple<uint32_t, int64_t, int64_t>> out;
  for (const Event& e : ev) {
    if (std::find(types.begin(), types.end(), e.type) == types.end()) continue;
    switch (e.type) {
      case kEvButtonDown:
      case kEvButtonUp:
      case kEvDoubleClick:
        // Packs the position into one number: (50, 60) becomes 500060.
        out.emplace_back(e.type, e.button, e.x * 10000 + e.y);
        break;
      case kEvWheel:
        out.emplace_back(e.type, 0, e.delta);
        break;
      case kEvKeyDown:
        out.emplace_back(e.type, e.vk, e.code);
        break;
      default:
        out.emplace_back(e.type, 0, e.code);
        break;
    }
  }
  return out;
}

TEST_P(BackendInput, ClicksDoubleClicksAndTheWheel) {
  const WinId w = MakeShown({100, 100, 400, 300});
  MoveTo(150, 160);
  Collect([](auto& ev) { return !ev.empty(); });
  const int64_t at = 50 * 10000 + 60;
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::tuple<uint32_t, int64_t, int64_t>> want;
  };
  // The second press of a pair comes as kEvDoubleClick in place of kEvButtonDown, so two clicks
  // make four events, not five.
  const Case cases[] = {
      {"left click",
       [&] { Click(kButtonLeft); },
       {{kEvButtonDown, kButtonLeft, at}, {kEvButtonUp, kButtonLeft, at}}},
      {"right click",
       [&] { Click(kButtonRight); },
       {{kEvButtonDown, kButtonRight, at}, {kEvButtonUp, kButtonRight, at}}},
      {"middle click",
       [&] { Click(kButtonMiddle); },
       {{kEvButtonDown, kButtonMiddle, at}, {kEvButtonUp, kButtonMiddle, at}}},
      {"double click",
       [&] { Click(kButtonLeft, 2); },
       {{kEvButtonDown, kButtonLeft, at},
        {kEvButtonUp, kButtonLeft, at},
        {kEvDoubleClick, kButtonLeft, at},
        {kEvButtonUp, kButtonLeft, at}}},
      {"wheel up", [&] { Wheel(true); }, {{kEvWheel, 0, 120}}},
      {"wheel down", [&] { Wheel(false); }, {{kEvWheel, 0, -120}}},
  };
  for (const Case& c : cases) {
    // Far enough apart that no case's click pairs with the last one's.
    if (m_headless) m_headless->AdvanceClock(1000);
    // xdotool's clicks happen in real time, so only real waiting parts them.
    if (IsX11()) usleep(600 * 1000);
    c.act();
    const std::initializer_list<uint32_t> types = {kEvButtonDown, kEvButtonUp, kEvDoubleClick, kEvWheel};
    auto ev = Collect([&](auto& got) { return Of(got, types).size() >= c.want.size(); });
    EXPECT_EQ(Of(ev, types), c.want) << c.name;
    for (const Event& e : ev) {
      if (e.type == kEvButtonDown) {
        EXPECT_EQ(e.win, w) << c.name;
      }
    }
  }
}

TEST_P(BackendInput, KeysAndTheCharactersTheyType) {
  MakeShown({100, 100, 400, 300});
  MoveTo(150, 160);
  struct Case {
    Chord chord;
    std::vector<std::tuple<uint32_t, int64_t, int64_t>> want;
  };
  // The virtual key is the same with or without Shift; the character tells 'a' from 'A'. Ctrl+C
  // types 3, the letter's place in the alphabet. F5, Up and Delete type nothing, and their
  // key-down carries a code other than 0.
  const Case cases[] = {
      {{"F5", {kVkF1 + 4}, u""}, {{kEvKeyDown, kVkF1 + 4, 0xF105}}},
      {{"Up", {kVkUp}, u""}, {{kEvKeyDown, kVkUp, 0xF001}}},
      {{"a", {'A'}, u"a"}, {{kEvKeyDown, 'A', 0}, {kEvChar, 0, 'a'}}},
      {{"shift+a", {kVkShift, 'A'}, u"A"},
       {{kEvKeyDown, kVkShift, 0}, {kEvKeyDown, 'A', 0}, {kEvChar, 0, 'A'}}},
      {{"ctrl+c", {kVkControl, 'C'}, u"\x03"},
       {{kEvKeyDown, kVkControl, 0}, {kEvKeyDown, 'C', 0}, {kEvChar, 0, 3}}},
      {{"Delete", {kVkDelete}, u""}, {{kEvKeyDown, kVkDelete, 0x7F}}},
      {{"Return", {kVkReturn}, u"\r"}, {{kEvKeyDown, kVkReturn, 0}, {kEvChar, 0, 13}}},
      {{"BackSpace", {kVkBack}, u"\b"}, {{kEvKeyDown, kVkBack, 0}, {kEvChar, 0, 8}}},
      {{"Escape", {kVkEscape}, u"\x1b"}, {{kEvKeyDown, kVkEscape, 0}, {kEvChar, 0, 27}}},
      {{"shift+1", {kVkShift, '1'}, u"!"},
       {{kEvKeyDown, kVkShift, 0}, {kEvKeyDown, '1', 0}, {kEvChar, 0, '!'}}},
  };
  for (const Case& c : cases) {
    Key(c.chord);
    const std::initializer_list<uint32_t> types = {kEvKeyDown, kEvChar};
    auto ev = Collect([&](auto& got) { return Of(got, types).size() >= c.want.size(); });
    EXPECT_EQ(Of(ev, types), c.want) << c.chord.xdotool;
  }
}

TEST_P(BackendInput, KeyStateFollowsTheKeyboard) {
  MakeShown({100, 100, 400, 300});
  struct Case {
    const char* name;
    uint32_t vk;
    std::vector<uint32_t> down;  // what must read as down while it is held
    std::vector<uint32_t> up;
  };
  // Holding the left Shift or Control must turn on its own code and the side-neutral one, but not
  // the right-hand twin. F5 is checked against its neighbour F6.
  const Case cases[] = {
      {"Shift_L", kVkLShift, {kVkShift, kVkLShift}, {kVkRShift, kVkControl}},
      {"Control_L", kVkLControl, {kVkControl, kVkLControl}, {kVkRControl, kVkShift}},
      {"Alt_L", kVkLMenu, {kVkMenu}, {kVkShift}},
      {"F5", kVkF1 + 4, {kVkF1 + 4}, {kVkF1 + 5}},
  };
  for (const Case& c : cases) {
    KeyDownUp(c.name, c.vk, true);
    // The predicate never holds, so this handles events for 150 ms and then until 50 ms pass
    // without one, which gives the key change time to arrive.
    Collect([](auto&) { return false; }, 150);
    for (uint32_t vk : c.down) EXPECT_TRUE(p->KeyDown(vk)) << c.name << " " << vk;
    for (uint32_t vk : c.up) EXPECT_FALSE(p->KeyDown(vk)) << c.name << " " << vk;
    KeyDownUp(c.name, c.vk, false);
    Collect([](auto&) { return false; }, 150);
    for (uint32_t vk : c.down) EXPECT_FALSE(p->KeyDown(vk)) << c.name << " released " << vk;
  }
}

// A chord read after its keys were let go, as on a busy machine: while its
// events are handled the modifiers read as they were when it was typed,
// and between events as the keyboard holds them now.
TEST_P(BackendInput, ModifiersReadAsTheHandledKeyHadThem) {
  MakeShown({100, 100, 400, 300});
  struct Case {
    Chord chord;
    char16_t typed;
    uint32_t held, free;
  };
  const Case cases[] = {
      {{"ctrl+e", {kVkControl, 'E'}, u"\x05"}, 5, kVkControl, kVkShift},
      {{"shift+a", {kVkShift, 'A'}, u"A"}, 'A', kVkShift, kVkControl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chord.xdotool);
    Key(c.chord);
    // Brings the chord's events into our connection's queue without handling them, so the whole
    // chord is still unread below.
    if (IsX11()) XSync(m_x11->Dpy(), False);
    ASSERT_FALSE(p->KeyDown(c.held)) << "the chord's keys are still held";
    bool typed = false, released = false;
    Event e;
    // Events are taken one at a time, not through Collect, because KeyDown answers for the event
    // WaitEvent returned last. The unsigned difference survives a wrap of the clock: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    for (const uint32_t start = MonotonicClockMs(); !released && MonotonicClockMs() - start < 5000;) {
      if (!p->WaitEvent(&e, 20)) continue;
      if (e.type == kEvChar && e.code == c.typed) {
        typed = true;
        EXPECT_TRUE(p->KeyDown(c.held)) << "as typed";
        EXPECT_FALSE(p->KeyDown(c.free)) << "as typed";
      }
      if (e.type == kEvKeyUp && e.vk == c.held) {
        released = true;
        EXPECT_FALSE(p->KeyDown(c.held)) << "as let go";
      }
    }
    EXPECT_TRUE(typed && released);
    Collect([](auto&) { return false; }, 100);
    EXPECT_FALSE(p->KeyDown(c.held)) << "between events";
  }
}

TEST_P(BackendInput, HotKeysFireWithLocksOnAndNotWithoutTheirModifiers) {
  MakeShown({100, 100, 400, 300});
  ASSERT_TRUE(p->RegisterHotKey(5, kModCtrl | kModShift, 'C'));
  ASSERT_TRUE(p->RegisterHotKey(6, kModCtrl, kVkF1 + 4));
  struct Case {
    Chord chord;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {{"ctrl+shift+c", {kVkControl, kVkShift, 'C'}, u""}, {5}},
      {{"ctrl+F5", {kVkControl, kVkF1 + 4}, u""}, {6}},
      {{"F5", {kVkF1 + 4}, u""}, {}},
      {{"ctrl+c", {kVkControl, 'C'}, u"\x03"}, {}},
  };
  for (int lock = 0; lock < 2; ++lock) {
    // NumLock and Caps Lock on must not hide the hot keys.
    if (lock && IsX11()) {
      // X matches a key grab's modifiers exactly, lock bits included, so a grab for Ctrl+Shift
      // alone does not match while a lock is on.
      Key({"Num_Lock", {}, u""});
      Key({"Caps_Lock", {}, u""});
    }
    for (const Case& c : cases) {
      Key(c.chord);
      // With an id expected, the wait ends at the first hot key; with none, at the first event of
      // any kind or after 300 ms. The settle time that follows still catches a late or repeated
      // hot key.
      auto ev = Collect(
          [&](auto& got) {
            for (const Event& e : got) {
              if (e.type == kEvHotKey) return true;
            }
            return c.ids.empty() && !got.empty();
          },
          c.ids.empty() ? 300 : 3000);
      std::vector<int32_t> ids;
      for (const Event& e : ev) {
        if (e.type == kEvHotKey) ids.push_back(e.id);
      }
      EXPECT_EQ(ids, c.ids) << c.chord.xdotool << " lock " << lock;
    }
    if (lock && IsX11()) {
      // Lock keys toggle, so a second press turns each off again.
      Key({"Num_Lock", {}, u""});
      Key({"Caps_Lock", {}, u""});
    }
  }
  p->UnregisterHotKey(5);
  Key({"ctrl+shift+c", {kVkControl, kVkShift, 'C'}, u""});
  for (const Event& e : Collect([](auto&) { return false; }, 300)) EXPECT_NE(e.type, kEvHotKey);
}

TEST_P(BackendInput, QueuedMovesArriveAsOne) {
  const WinId w = MakeShown({100, 100, 400, 300});
  MoveTo(110, 110);
  Collect([](auto& ev) { return !ev.empty(); });
  // Nothing reads events between these moves, so they pile up. The last one, (160, 120) on the
  // screen, is (60, 20) in the window.
  for (int i = 1; i <= 5; ++i) MoveTo(110 + 10 * i, 120);
  if (IsX11()) {
    // Let every move reach our connection before the loop looks.
    XSync(m_x11->Dpy(), False);
    usleep(200 * 1000);
  }
  // The predicate holds at once, so Collect goes straight to its second loop and reads until 100
  // ms pass quietly.
  auto ev = Collect([](auto&) { return true; }, 0, 100);
  std::vector<std::pair<int32_t, int32_t>> moves;
  for (const Event& e : ev) {
    if (e.type == kEvMouseMove) {
      EXPECT_EQ(e.win, w);
      moves.emplace_back(e.x, e.y);
    }
  }
  EXPECT_EQ(moves, (std::vector<std::pair<int32_t, int32_t>>{{60, 20}}));
}

TEST_P(BackendInput, CaptureKeepsTheMouseOutsideTheWindow) {
  const WinId w = MakeShown({100, 100, 400, 300});
  MoveTo(150, 150);
  Collect([](auto& ev) { return !ev.empty(); });
  ASSERT_TRUE(p->SetCapture(w));
  EXPECT_EQ(p->CaptureWin(), w);
  // The window spans 100 to 400 across and 100 to 300 down, so this point is right of it and above
  // it. Its coordinates run on past the edges: 600 - 100 = 500 and 50 - 100 = -50.
  MoveTo(600, 50);
  auto ev = Collect([&](auto& got) {
    for (const Event& e : got) {
      if (e.type == kEvMouseMove) return true;
    }
    return false;
  });
  bool seen = false;
  for (const Event& e : ev) {
    EXPECT_NE(e.type, kEvMouseLeave) << "no leaving under capture";
    if (e.type != kEvMouseMove) continue;
    seen = true;
    EXPECT_EQ(e.win, w);
    EXPECT_EQ(e.x, 500);
    EXPECT_EQ(e.y, -50);
  }
  EXPECT_TRUE(seen);
  p->ReleaseCapture();
  EXPECT_EQ(p->CaptureWin(), 0u);
}

TEST_P(BackendInput, ClickThroughWindowsLetTheMousePass) {
  const WinId below = MakeShown({100, 100, 400, 300});
  const WinId ghost = MakeShown({100, 100, 400, 300}, kWinPopup);
  ASSERT_TRUE(p->SetClickThrough(ghost, true));
  // xdotool clicks over another connection, and X keeps no order between connections. The sync
  // makes the server handle the change before the click.
  if (IsX11()) XSync(m_x11->Dpy(), False);
  MoveTo(200, 200);
  Click(kButtonLeft);
  auto ev = Collect([](auto& got) {
    for (const Event& e : got) {
      if (e.type == kEvButtonUp) return true;
    }
    return false;
  });
  int presses = 0;
  for (const Event& e : ev) {
    if (e.type == kEvButtonDown || e.type == kEvDoubleClick) {
      ++presses;
      EXPECT_EQ(e.win, below);
    }
  }
  EXPECT_EQ(presses, 1);
}

TEST_P(BackendInput, WakeFromAThreadEndsAWaitAndTimersTick) {
  Event e;
  // The sleep lets the main thread get into WaitEvent first, so Wake has to end a wait already
  // running. This test makes no window, so no paint event competes.
  std::thread t([&] {
    usleep(50 * 1000);
    p->Wake();
  });
  ASSERT_TRUE(p->WaitEvent(&e, 5000));
  EXPECT_EQ(e.type, kEvWake);
  t.join();
  p->SetTimer(3, 30);
  // Moving the injected clock by the timer's full 30 ms makes the headless tick due; on X11 real
  // time does that.
  if (m_headless) m_headless->AdvanceClock(30);
  ASSERT_TRUE(p->WaitEvent(&e, 2000));
  EXPECT_EQ(e.type, kEvTimer);
  EXPECT_EQ(e.id, 3);
  p->KillTimer(3);
}

// The fixture's SetUp reads this string: "headless" picks the headless back end, every other value
// X11.
INSTANTIATE_TEST_SUITE_P(Both, BackendInput, ::testing::Values("headless", "x11"));

}  // namespace

}  // namespace backend_input_test
