// Runs one test on both back ends: the headless one with injected input, and
// the X11 one on an Xvfb server with real input from xdotool.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Xvfb.h"
#include "platform/X11PlatformImpl.h"
#include "tarnw/PlatformHeadless.h"

namespace wplat {

// A key chord as both back ends need it: xdotool's name, the virtual keys
// pressed in order, and the characters the chord types.
struct Chord {
  const char* xdotool;
  std::vector<uint32_t> vks;
  std::u16string text;
};

class Backend : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "headless") {
      m_headless = MakeHeadlessPlatform().release();
      p.reset(m_headless);
      return;
    }
    std::string error;
    // The screen tests count on a screen of 1280 x 800.
    m_xvfb = vtest::SharedXvfb<1280, 800>(&error);
    ASSERT_NE(m_xvfb, nullptr) << error;
    ASSERT_TRUE(!vtest::FindTool("xdotool").empty())
        << "xdotool is missing: install the package xdotool (scripts/deps.sh)";
    auto x = std::make_unique<X11Platform>();
    ASSERT_TRUE(x->Open(m_xvfb->Display().c_str(), &error)) << error;
    m_x11 = x.get();
    p = std::move(x);
  }

  bool IsX11() const { return m_x11 != nullptr; }

  // A shown, active window, its first paint taken.
  WinId MakeShown(Rect r, int32_t kind = kWinDocument) {
    WinDesc d;
    d.kind = kind;
    d.rect = r;
    const WinId w = p->CreateWin(d);
    p->Show(w, kind == kWinDocument);
    Collect([&](const std::vector<Event>& ev) {
      for (const Event& e : ev) {
        if (e.type == kEvPaint && e.win == w) return true;
      }
      return false;
    });
    return w;
  }

  // Events until done says so or the time runs out; then whatever follows
  // within settleMs.
  std::vector<Event> Collect(const std::function<bool(const std::vector<Event>&)>& done,
                             int32_t timeoutMs = 3000, int32_t settleMs = 50) {
    std::vector<Event> out;
    const uint32_t start = MonotonicClockMs();
    Event e;
    while (!done(out) && static_cast<int32_t>(MonotonicClockMs() - start) < timeoutMs) {
      if (p->WaitEvent(&e, 20)) out.push_back(e);
    }
    while (p->WaitEvent(&e, settleMs)) out.push_back(e);
    return out;
  }

  // Input, as a user makes it.
  void MoveTo(int32_t x, int32_t y) {
    if (m_headless) return m_headless->InjectMove(x, y);
    EXPECT_TRUE(m_xvfb->Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  }
  void Click(int32_t button, int32_t count = 1) {
    if (m_headless) {
      for (int32_t i = 0; i < count; ++i) {
        m_headless->InjectButton(button, true);
        m_headless->InjectButton(button, false);
        m_headless->AdvanceClock(80);
      }
      return;
    }
    const int xb = button == kButtonLeft ? 1 : button == kButtonMiddle ? 2 : 3;
    EXPECT_TRUE(
        m_xvfb->Xdotool({"click", "--repeat", std::to_string(count), "--delay", "80", std::to_string(xb)}));
  }
  void Wheel(bool up) {
    if (m_headless) return m_headless->InjectWheel(up ? 120 : -120);
    EXPECT_TRUE(m_xvfb->Xdotool({"click", up ? "4" : "5"}));
  }
  void Key(const Chord& c) {
    if (m_headless) {
      for (uint32_t vk : c.vks) m_headless->InjectKey(vk, true);
      m_headless->InjectText(c.text);
      for (auto it = c.vks.rbegin(); it != c.vks.rend(); ++it) m_headless->InjectKey(*it, false);
      return;
    }
    EXPECT_TRUE(m_xvfb->Xdotool({"key", "--clearmodifiers", c.xdotool}));
  }
  void KeyDownUp(const char* xdotoolName, uint32_t vk, bool down) {
    if (m_headless) return m_headless->InjectKey(vk, down);
    EXPECT_TRUE(m_xvfb->Xdotool({down ? "keydown" : "keyup", xdotoolName}));
  }

  std::unique_ptr<IPlatform> p;
  IHeadlessPlatform* m_headless = nullptr;
  X11Platform* m_x11 = nullptr;
  vtest::Xvfb* m_xvfb = nullptr;
};

}  // namespace wplat
