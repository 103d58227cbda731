#include <thread>

#include "HeadlessFixtureImpl.h"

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
  ASSERT_TRUE(p->WaitEvent(&e, 5000));
  EXPECT_EQ(e.type, kEvWake);
  t.join();
  // The five wakes came either before the first was taken or after: at most one more.
  int more = 0;
  while (p->WaitEvent(&e, 0)) more += e.type == kEvWake;
  EXPECT_LE(more, 1);

  p->Wake();
  EXPECT_TRUE(p->PeekEvent(kEvWake, 0, nullptr));
  EXPECT_TRUE(p->PeekEvent(kEvWake, 0, nullptr)) << "peeking takes nothing";
  p->PostQuit(3);
  ASSERT_TRUE(p->WaitEvent(&e, 0));
  EXPECT_EQ(e.type, kEvQuit) << "queued events come before the wake";
  EXPECT_EQ(e.id, 3);
  ASSERT_TRUE(p->WaitEvent(&e, 0));
  EXPECT_EQ(e.type, kEvWake);
}

TEST_F(HeadlessLoop, PresentCopiesBottomUpPixelsIntoTheWindow) {
  const WinId w = Make(kWinDocument, {10, 10, 13, 12});  // 3 x 2
  // 4 x 2 block, bottom row first, rows padded to 20 bytes.
  std::vector<uint8_t> bits(40, 0);
  auto put = [&](int x, int rowFromBottom, uint32_t argb) {
    uint8_t* p8 = &bits[rowFromBottom * 20 + x * 4];
    p8[0] = argb & 0xFF;
    p8[1] = (argb >> 8) & 0xFF;
    p8[2] = (argb >> 16) & 0xFF;
    p8[3] = argb >> 24;
  };
  put(0, 1, 0xFF112233);  // top-left
  put(2, 0, 0x80445566);  // bottom-right of the window
  put(3, 0, 0xFFFFFFFF);  // outside the window
  Pixels px{bits.data(), 4, 2, 20};
  ASSERT_TRUE(p->Present(w, px, nullptr));
  std::vector<uint32_t> s;
  int32_t sw = 0, sh = 0;
  ASSERT_TRUE(p->Surface(w, &s, &sw, &sh));
  EXPECT_EQ(sw, 3);
  EXPECT_EQ(sh, 2);
  EXPECT_EQ(s, (std::vector<uint32_t>{0xFF112233, 0, 0, 0, 0, 0x80445566}));

  // A dirty rectangle limits the copy.
  put(0, 1, 0xFF0000FF);
  put(1, 1, 0xFF00FF00);
  Rect dirty{1, 0, 2, 1};
  ASSERT_TRUE(p->Present(w, px, &dirty));
  p->Surface(w, &s, &sw, &sh);
  EXPECT_EQ(s[0], 0xFF112233u);
  EXPECT_EQ(s[1], 0xFF00FF00u);

  const Pixels bad[] = {
      {nullptr, 4, 2, 20}, {bits.data(), 4, 2, 12}, {bits.data(), 0, 2, 20}, {bits.data(), 4, -1, 20}};
  for (const Pixels& b : bad) EXPECT_FALSE(p->Present(w, b, nullptr));
}

TEST_F(HeadlessLoop, ResizeSizesTheSurfaceAndAsksForPaint) {
  const WinId w = Make(kWinDocument, {0, 0, 10, 10});
  Drain();
  ASSERT_TRUE(p->SetRect(w, {5, 5, 25, 15}));
  auto ev = Drain();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, kEvSize);
  EXPECT_EQ(ev[1].type, kEvPaint);
  EXPECT_EQ(ev[1].rect, (Rect{0, 0, 20, 10}));
  std::vector<uint32_t> s;
  int32_t sw = 0, sh = 0;
  p->Surface(w, &s, &sw, &sh);
  EXPECT_EQ(s.size(), 200u);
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
  EXPECT_EQ(p->Monitors(out, 2), 2);
  EXPECT_EQ(out[1].area.left, 100);
  EXPECT_EQ(p->Monitors(out, 0), 0);
}

TEST_F(HeadlessLoop, CursorsAndClipboard) {
  EXPECT_EQ(p->SystemCursor(kCursorShapeCount), 0u);
  const uint8_t pix[16] = {};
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
  EXPECT_FALSE(cb->SetItems({{"text/plain", {1}}, {"text/plain", {2}}}));
  ASSERT_TRUE(cb->SetItems({{"text/plain", {'h', 'i'}}, {"image/png", {}}}));
  std::vector<uint8_t> data;
  ASSERT_TRUE(cb->GetItem("text/plain", &data));
  EXPECT_EQ(data, (std::vector<uint8_t>{'h', 'i'}));
  EXPECT_FALSE(cb->GetItem("text/html", &data));
  EXPECT_EQ(cb->Types(), (std::vector<std::string>{"text/plain", "image/png"}));
}

}  // namespace
