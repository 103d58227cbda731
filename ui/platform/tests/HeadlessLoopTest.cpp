/*
 * Checks the headless back end's timers, wakes, window surfaces, captured screen, monitor list,
 * cursors and clipboard. Timers run on a clock that moves through AdvanceClock, so the expected
 * firings follow from the steps alone; the wake test is the one that brings in a second thread.
 * Pixels go in through Present as bottom-up byte rows and are read back through Surface or
 * CaptureScreen as 32-bit ARGB values.
 */
#include <thread>

#include "HeadlessFixtureImpl.h"

namespace headless_loop_test {

using namespace wplat;

namespace {

using HeadlessLoop = HeadlessTest;

TEST_F(HeadlessLoop, TimersFollowTheTestClock) {
  p->SetTimer(1, 100);
  p->SetTimer(2, 250);
  struct Step {
    uint32_t advance;
    std::vector<int32_t> fired;
  };
  // The clock reads 99, 100, 200, 250, 1250 and 1350 ms after the steps. At 1250 the first timer
  // has ten periods due, 300 to 1200, yet fires once, and it fires again at 1350.
  const Step steps[] = {
      {99, {}}, {1, {1}}, {100, {1}}, {50, {2}}, {1000, {1, 2}} /* late: one each, no burst */, {100, {1}},
  };
  for (const Step& s : steps) {
    p->AdvanceClock(s.advance);
    std::vector<int32_t> ids;
    for (const Event& e : Drain(kEvTimer)) ids.push_back(e.id);
    EXPECT_EQ(ids, s.fired) << "after " << s.advance;
  }
  p->KillTimer(1);
  p->AdvanceClock(1000);
  std::vector<int32_t> ids;
  for (const Event& e : Drain(kEvTimer)) ids.push_back(e.id);
  EXPECT_EQ(ids, std::vector<int32_t>{2});
}

TEST_F(HeadlessLoop, WakeFromAnotherThreadCoalescesAndEndsAWait) {
  Event e;
  EXPECT_FALSE(p->WaitEvent(&e, 0));
  std::thread t([&] {
    for (int i = 0; i < 5; ++i) p->Wake();
  });
  // The 5000 ms is an upper bound: a wake ends the wait early, or at once if it came first.
  ASSERT_TRUE(p->WaitEvent(&e, 5000));
  EXPECT_EQ(e.type, kEvWake);
  // Joining first means no further wake can arrive while the leftovers are counted.
  t.join();
  // The five wakes came either before the first was taken or after: at most one more.
  int more = 0;
  while (p->WaitEvent(&e, 0)) more += e.type == kEvWake;
  EXPECT_LE(more, 1);

  p->Wake();
  EXPECT_TRUE(p->PeekEvent(kEvWake, 0, nullptr));
  EXPECT_TRUE(p->PeekEvent(kEvWake, 0, nullptr)) << "peeking takes nothing";
  // The quit is posted after the wake but taken before it, so the order of arrival does not decide
  // between them.
  p->PostQuit(3);
  ASSERT_TRUE(p->WaitEvent(&e, 0));
  EXPECT_EQ(e.type, kEvQuit) << "queued events come before the wake";
  EXPECT_EQ(e.id, 3);
  ASSERT_TRUE(p->WaitEvent(&e, 0));
  EXPECT_EQ(e.type, kEvWake);
}

TEST_F(HeadlessLoop, PresentPlacesBottomUpPixelsAndClips) {
  // A 2 x 2 block, bottom row first, rows padded to 12 bytes: A B over C D.
  const uint32_t A = 0xFF112233, B = 0x80445566, C = 0xFF778899, D = 0x01AABBCC;
  std::vector<uint8_t> bits(24, 0);
  // Stores the low byte first, so 0xFF112233 becomes 33 22 11 FF. The pixel at x 1 in row 1 starts
  // at byte 12 + 4 = 16.
  auto put = [&](int x, int rowFromBottom, uint32_t argb) {
    for (int k = 0; k < 4; ++k) bits[rowFromBottom * 12 + x * 4 + k] = (argb >> (8 * k)) & 0xFF;
  };
  put(0, 1, A);
  put(1, 1, B);
  put(0, 0, C);
  put(1, 0, D);
  const Pixels px{bits.data(), 2, 2, 12};
  struct Case {
    int32_t x, y;
    std::vector<uint32_t> want;  // the 3 x 2 window, top row first
  };
  // The position is where the block's top left corner lands. At 2, 1 only A falls inside the
  // window, at -1, -1 only D does, and at 3, 0 nothing does, which still counts as success.
  const Case cases[] = {
      {0, 0, {A, B, 0, C, D, 0}},   {1, 0, {0, A, B, 0, C, D}}, {2, 1, {0, 0, 0, 0, 0, A}},
      {-1, -1, {D, 0, 0, 0, 0, 0}}, {3, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new window for each case keeps the pixels of the case before out of the comparison.
    const WinId w = Make(kWinDocument, {10, 10, 13, 12});
    ASSERT_TRUE(p->Present(w, px, c.x, c.y));
    std::vector<uint32_t> s;
    int32_t sw = 0, sh = 0;
    ASSERT_TRUE(p->Surface(w, &s, &sw, &sh));
    ASSERT_EQ(sw * sh, 6);
    for (uint32_t& v : s) v = v == 0xFF000000u ? 0 : v;  // untouched pixels are black
    EXPECT_EQ(s, c.want) << c.x << "," << c.y;
    p->DestroyWin(w);
  }
  const WinId w = Make(kWinDocument, {10, 10, 13, 12});
  // In turn: no pixels, a 12-byte stride where four pixels need 16, no width, and a negative
  // height.
  const Pixels bad[] = {
      {nullptr, 2, 2, 12}, {bits.data(), 4, 2, 12}, {bits.data(), 0, 2, 12}, {bits.data(), 2, -1, 12}};
  for (const Pixels& b : bad) EXPECT_FALSE(p->Present(w, b, 0, 0));
  EXPECT_FALSE(p->Present(999, px, 0, 0));
}

TEST_F(HeadlessLoop, ScreenShowsTheVisibleWindowsInStackingOrder) {
  p->SetMonitors({Monitor{{0, 0, 4, 1}, {0, 0, 4, 1}, 1}});
  const uint8_t red[4] = {0, 0, 255, 255}, blue[4] = {255, 0, 0, 255};
  const WinId a = Make(kWinDocument, {0, 0, 2, 1});
  const WinId b = Make(kWinDocument, {1, 0, 3, 1});
  const WinId hidden = Make(kWinDocument, {3, 0, 4, 1}, 0, false);
  for (int x = 0; x < 2; ++x) {
    p->Present(a, {red, 1, 1, 4}, x, 0);
    p->Present(b, {blue, 1, 1, 4}, x, 0);
  }
  p->Present(hidden, {red, 1, 1, 4}, 0, 0);
  std::vector<uint32_t> s;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(p->CaptureScreen(&s, &w, &h));
  // The two visible windows overlap at x 1, where the one shown later wins until the other is
  // raised. Position 3 stays black because its window is hidden, although it was drawn to.
  EXPECT_EQ(s, (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF000000}));
  p->PlaceBelow(a, 0);
  p->CaptureScreen(&s, &w, &h);
  EXPECT_EQ(s, (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF000000}));
}

TEST_F(HeadlessLoop, ResizeSizesTheSurfaceAndAsksForPaint) {
  const WinId w = Make(kWinDocument, {0, 0, 10, 10});
  Drain();
  ASSERT_TRUE(p->SetRect(w, {5, 5, 25, 15}));
  auto ev = Drain();
  // Here both position and size change, yet no separate move event comes; the paint covers the new
  // 20 x 10 client area, counted from 0, 0.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, kEvSize);
  EXPECT_EQ(ev[1].type, kEvPaint);
  EXPECT_EQ(ev[1].rect, (Rect{0, 0, 20, 10}));
  std::vector<uint32_t> s;
  int32_t sw = 0, sh = 0;
  p->Surface(w, &s, &sw, &sh);
  EXPECT_EQ(s.size(), 200u);
  // Same size at another place: the window only moves and no paint is asked for.
  ASSERT_TRUE(p->SetRect(w, {0, 0, 20, 10}));
  ev = Drain();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, kEvMove);
  EXPECT_FALSE(p->SetRect(w, {10, 10, 0, 0}));
}

TEST_F(HeadlessLoop, MonitorsAreBoundedByTheCaller) {
  std::vector<Monitor> mons(3);
  for (int i = 0; i < 3; ++i) {
    mons[i].area = Rect{i * 100, 0, i * 100 + 100, 100};
    mons[i].work = mons[i].area;
  }
  p->SetMonitors(mons);
  Monitor out[2];
  // The result is the number of entries written, not the three monitors that exist.
  EXPECT_EQ(p->Monitors(out, 2), 2);
  EXPECT_EQ(out[1].area.left, 100);
  EXPECT_EQ(p->Monitors(out, 0), 0);
}

TEST_F(HeadlessLoop, CursorsAndClipboard) {
  EXPECT_EQ(p->SystemCursor(kCursorShapeCount), 0u);
  const uint8_t pix[16] = {};
  // In an image 2 pixels wide the hot spot may be at x 0 or 1.
  EXPECT_EQ(p->ImageCursor({pix, 2, 2, 8}, 2, 0), 0u) << "hot spot outside";
  const CursorId c = p->ImageCursor({pix, 2, 2, 8}, 1, 1);
  ASSERT_NE(c, 0u);
  p->SetCursor(c);
  EXPECT_EQ(p->CurrentCursor(), c);
  p->FreeCursor(c);
  EXPECT_EQ(p->CurrentCursor(), p->SystemCursor(kCursorArrow));
  p->SetCursor(c);
  EXPECT_EQ(p->CurrentCursor(), p->SystemCursor(kCursorArrow)) << "a freed cursor is not shown";

  IClipboard* cb = p->Clipboard();
  ASSERT_NE(cb, nullptr);
  // A type given twice makes the whole call fail; an item with no bytes, as in the next call, is
  // accepted and listed.
  EXPECT_FALSE(cb->SetItems({{"text/plain", {1}}, {"text/plain", {2}}}));
  ASSERT_TRUE(cb->SetItems({{"text/plain", {'h', 'i'}}, {"image/png", {}}}));
  std::vector<uint8_t> data;
  ASSERT_TRUE(cb->GetItem("text/plain", &data));
  EXPECT_EQ(data, (std::vector<uint8_t>{'h', 'i'}));
  EXPECT_FALSE(cb->GetItem("text/html", &data));
  EXPECT_EQ(cb->Types(), (std::vector<std::string>{"text/plain", "image/png"}));
}

}  // namespace

}  // namespace headless_loop_test
