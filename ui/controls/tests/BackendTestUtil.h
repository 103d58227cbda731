// Controls in real windows, on the headless back end with injected input and
// on X11 under one Xvfb server shared by the test program, with real input
// from xdotool. A test is a TEST_P over "headless" and "x11".
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "Xvfb.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "shell/WindowImpl.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"

namespace ctltest {

inline vtest::Xvfb* SharedXvfb(std::string* error) {
  static vtest::Xvfb server;
  static bool started = false;
  static std::string failure;
  if (!started && failure.empty() && server.Start(1024, 768, &failure)) started = true;
  *error = failure;
  return started ? &server : nullptr;
}

class BackendTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The back end, the core system, the window manager and, with `fonts`,
  // the font registry and the pack's images, so texts are drawn for real.
  void StartBackend(bool fonts = false) {
    GetGPAdr();
    InitGPPtrs();
    if (std::string(GetParam()) == "headless") {
      auto p = wplat::MakeHeadlessPlatform();
      headless = p.get();
      shell::SetHost(std::move(p));
    } else {
      std::string error;
      xvfb = SharedXvfb(&error);
      ASSERT_NE(xvfb, nullptr) << error;
      ASSERT_FALSE(vtest::FindTool("xdotool").empty())
          << "xdotool is missing: install the package xdotool (scripts/deps.sh)";
      auto p = wplat::MakeX11Platform(xvfb->Display().c_str(), &error);
      ASSERT_NE(p, nullptr) << error;
      shell::SetHost(std::move(p));
    }
    CWinMgr::ResetMonitorTable();
    InitConApp();
    MakeWinMgr();
    if (fonts) {
      if (!pgp[hIntFontMgr]) MakeIntFontMgr();
      pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
    }
  }

  void TearDown() override {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    shell::DropHost();
  }

  // Runs the event loop until `done` holds (3 s at most), then `settleMs` more.
  void PumpUntil(const std::function<bool()>& done, int32_t settleMs = 100) {
    wplat::IPlatform* host = shell::Host();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done() && std::chrono::steady_clock::now() < until) {
      wplat::Event e;
      if (host->WaitEvent(&e, 20)) shell::DispatchOne(e);
      shell::DrainMainQueue();
    }
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs);
    while (std::chrono::steady_clock::now() < settle) {
      wplat::Event e;
      if (host->WaitEvent(&e, 10)) shell::DispatchOne(e);
      shell::DrainMainQueue();
    }
  }

  // The pointer to a screen point.
  void MoveTo(int32_t x, int32_t y) {
    if (headless) return headless->InjectMove(x, y);
    ASSERT_TRUE(xvfb->Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  }
  // A left click where the pointer is.
  void Click() {
    if (headless) {
      headless->InjectButton(1, true);
      headless->InjectButton(1, false);
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"click", "1"}));
  }
  // One notch away from the user (+120) or towards the user (-120).
  void Wheel(bool away) {
    if (headless) return headless->InjectWheel(away ? 120 : -120);
    ASSERT_TRUE(xvfb->Xdotool({"click", away ? "4" : "5"}));
  }
  // Letters and digits typed into the window with the keyboard focus.
  void Type(const std::string& ascii) {
    if (headless) {
      for (char c : ascii) {
        const auto vk = static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        headless->InjectKey(vk, true);
        headless->InjectText(std::u16string(1, static_cast<char16_t>(c)));
        headless->InjectKey(vk, false);
      }
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"type", "--delay", "30", ascii}));
  }
  // One named key ("Return", "BackSpace") with its virtual key and, for a
  // key that types, the character a keyboard gives for it (13, 8).
  void Key(const std::string& name, uint32_t vk, char16_t ch = 0) {
    if (headless) {
      headless->InjectKey(vk, true);
      if (ch) headless->InjectText(std::u16string(1, ch));
      headless->InjectKey(vk, false);
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"key", name}));
  }

  wplat::IHeadlessPlatform* headless = nullptr;
  vtest::Xvfb* xvfb = nullptr;
};

}  // namespace ctltest
