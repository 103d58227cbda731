// The framework on both back ends: the headless one with injected input, and
// X11 on an Xvfb server with real input from xdotool and a screenshot from
// xwd. A window shows its back buffer, and clicks, double clicks, the wheel
// and keys reach the control under the mouse and the command manager.
#include <chrono>
#include <thread>

#include "tarnw_testkit/OnBackendsImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace backend_shell_test {

using namespace shelltest;

namespace {

class OnBackend : public OnBackends {
 protected:
  Recorder cmds;
  CWindowM* win = nullptr;
  TestControl* ctl = nullptr;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartBackend());
    pgp[hCmdMgr] = &cmds;
    IWindow* w = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 320, 240, true, false);
    ASSERT_NE(w, nullptr);
    win = static_cast<CWindowM*>(static_cast<IMObject*>(w));
    ctl = new TestControl(AsControl(win), 1, {10, 10, 110, 110});
    // The first paint lays the window out.
    PumpUntil([&] { return ctl->Ctl()->CtlGetRect()->right == 110; }, 0);
    ASSERT_EQ(ctl->Ctl()->CtlGetRect()->right, 110);
  }

  void TearDown() override {
    pgp[hCmdMgr] = nullptr;
    OnBackends::TearDown();
  }

  // What the screen shows, top row first, 0xFFRRGGBB, and where the window's
  // client area starts in it.
  void Shown(std::vector<uint32_t>* shown, int32_t* w, int32_t* h, int32_t* ox, int32_t* oy) {
    *ox = *oy = 0;
    if (headless) {
      ASSERT_TRUE(headless->Surface(win->Handle(), shown, w, h));
      return;
    }
    std::string error;
    ASSERT_TRUE(xvfb->Screenshot(shown, w, h, &error)) << error;
    *ox = *oy = 100;
  }

  // Real or injected input.
  void Click(int32_t button, int32_t times) {
    if (headless) {
      const int32_t b = button == 3 ? wplat::kButtonRight : wplat::kButtonLeft;
      for (int i = 0; i < times; ++i) {
        headless->InjectButton(b, true);
        headless->InjectButton(b, false);
      }
      return;
    }
    ASSERT_TRUE(
        xvfb->Xdotool({"click", "--repeat", std::to_string(times), "--delay", "40", std::to_string(button)}));
  }
  void WheelUp() {
    if (headless) return headless->InjectWheel(120);
    ASSERT_TRUE(xvfb->Xdotool({"click", "4"}));
  }
  void Key(const char* xname, uint32_t vk, const char16_t* text) {
    if (headless) {
      headless->InjectKey(vk, true);
      if (text) headless->InjectText(text);
      headless->InjectKey(vk, false);
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"key", xname}));
  }

  std::vector<int32_t> CtlKinds(int32_t skip) {
    std::vector<int32_t> k;
    for (const MOUSEPKT& p : ctl->packets)
      if (p.kind != skip) k.push_back(p.kind);
    return k;
  }
};

TEST_P(OnBackend, WindowShowsItsBackBuffer) {
  IBkImage* back = win->BackBuffer();
  ASSERT_NE(back, nullptr);
  IMGRASTER* r = back->ImgGetRaster();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->width, 320);
  ASSERT_EQ(r->height, 240);
  // A pattern in the back buffer: rows bottom-up, blue, green, red, alpha.
  for (int32_t y = 0; y < r->height; ++y)
    for (int32_t x = 0; x < r->width; ++x)
      r->pixels[static_cast<size_t>(r->height - 1 - y) * r->width + x] =
          0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
          0x40u;
  win->Msg(MSG_WinRefresh, 0);
  PumpUntil([] { return true; }, 300);

  std::vector<uint32_t> shown;
  int32_t w = 0, h = 0, ox = 0, oy = 0;
  ASSERT_NO_FATAL_FAILURE(Shown(&shown, &w, &h, &ox, &oy));
  int wrong = 0;
  for (int32_t y = 0; y < 240; y += 7)
    for (int32_t x = 0; x < 320; x += 5) {
      const uint32_t want = 0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) |
                            (static_cast<uint32_t>(y & 0xFF) << 8) | 0x40u;
      const uint32_t got = shown.at(static_cast<size_t>(oy + y) * w + ox + x) | 0xFF000000u;
      wrong += got != want;
    }
  EXPECT_EQ(wrong, 0);
}

// Windows paint through their drawing context: a container's colour reaches
// the back buffer and from there the screen, also after the window is resized.
TEST_P(OnBackend, ContainerColourReachesTheScreen) {
  IControl* box = MakeContainer(AsControl(win), 2);
  ASSERT_NE(box, nullptr);
  box->CtlSetBkColor(0xFF336699u);  // red 0x99, green 0x66, blue 0x33
  const uint32_t want = 0xFF996633u;
  for (const int32_t width : {320, 200}) {
    SCOPED_TRACE(width);
    if (width != 320) {
      ASSERT_TRUE(shell::Host()->SetRect(win->Handle(), wplat::Rect{100, 100, 100 + width, 340}));
      PumpUntil([] { return true; }, 200);
    }
    win->Msg(MSG_WinLayout, 0);
    win->Msg(MSG_WinDraw, 0);
    win->Msg(MSG_WinRefresh, 0);
    PumpUntil([] { return true; }, 300);
    IMGRASTER* r = win->BackBuffer()->ImgGetRaster();
    ASSERT_EQ(r->width, width);
    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0, ox = 0, oy = 0;
    ASSERT_NO_FATAL_FAILURE(Shown(&shown, &w, &h, &ox, &oy));
    int wrongBack = 0, wrongShown = 0;
    for (int32_t y = 0; y < r->height; y += 9)
      for (int32_t x = 0; x < r->width; x += 11) {
        const uint32_t back = r->pixels[static_cast<size_t>(r->height - 1 - y) * r->width + x] | 0xFF000000u;
        wrongBack += back != want;
        wrongShown += (shown.at(static_cast<size_t>(oy + y) * w + ox + x) | 0xFF000000u) != back;
      }
    EXPECT_EQ(wrongBack, 0);
    EXPECT_EQ(wrongShown, 0);
  }
}

TEST_P(OnBackend, ClicksWheelAndKeysReachTheirReceivers) {
  MoveTo(150, 150);  // (40, 40) in the control
  PumpUntil([&] { return !ctl->packets.empty(); });
  Click(1, 1);
  PumpUntil([&] { return CtlKinds(MOUSE_MOVE).size() >= 2; });
  EXPECT_EQ(CtlKinds(MOUSE_MOVE), (std::vector<int32_t>{MOUSE_LDOWN, MOUSE_LUP}));
  ASSERT_FALSE(ctl->packets.empty());
  EXPECT_EQ(ctl->packets.back().x, 50);
  EXPECT_EQ(ctl->packets.back().y, 50);
  EXPECT_EQ(ctl->packets.back().screenX, 150);

  ctl->packets.clear();
  // No double click with the click before.
  if (headless)
    headless->AdvanceClock(600);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Click(1, 2);
  PumpUntil([&] { return CtlKinds(MOUSE_MOVE).size() >= 4; });
  EXPECT_EQ(CtlKinds(MOUSE_MOVE), (std::vector<int32_t>{MOUSE_LDOWN, MOUSE_LUP, MOUSE_LDBLCLK, MOUSE_LUP}));

  ctl->packets.clear();
  WheelUp();
  PumpUntil([&] { return !CtlKinds(MOUSE_MOVE).empty(); });
  ASSERT_EQ(CtlKinds(MOUSE_MOVE), (std::vector<int32_t>{MOUSE_WHEEL}));
  EXPECT_EQ(ctl->packets.back().extra, 120);

  // Keys go to the command manager, which passes them to the focus object.
  Key("F5", wplat::kVkF1 + 4, nullptr);
  Key("a", wplat::kVkA, u"a");
  Key("shift+a", wplat::kVkA, u"A");
  PumpUntil([&] { return cmds.Count(MSG_CtlKey) >= 3; });
  EXPECT_EQ(cmds.Args(MSG_CtlKey), (std::vector<MPPTR>{0xF105, 0x61, 0x41}));
}

INSTANTIATE_TEST_SUITE_P(Shell, OnBackend, ::testing::Values("headless", "x11"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace

}  // namespace backend_shell_test
