// A test run on both back ends of the framework: the headless one with
// injected input, and X11 on the test program's Xvfb server with real input
// from xdotool. A test is a TEST_P over "headless" and "x11".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FrozenClock.h"
#include "Xvfb.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"
#include "tarnw_testkit/PumpImpl.h"

namespace shelltest {

class OnBackends : public ::testing::TestWithParam<const char*> {
 protected:
  // The back end the parameter names, the core system and the window manager.
  void StartBackend() {
    GetGPAdr();
    InitGPPtrs();
    // Both back ends run on real time, whatever a test before froze.
    vtest::RealTimerClock();
    if (std::string(GetParam()) == "headless") {
      auto p = wplat::MakeHeadlessPlatform();
      headless = p.get();
      shell::SetHost(std::move(p));
    } else {
      std::string error;
      xvfb = vtest::SharedXvfb(&error);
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
  }

  void TearDown() override {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    shell::DropHost();
  }

  // Runs the event loop until `done` holds (3 s at most), then `settleMs` more.
  void PumpUntil(const std::function<bool()>& done, int32_t settleMs = 100) {
    PumpHostUntil(done, settleMs, 3000);
  }

  // The pointer to a screen point.
  void MoveTo(int32_t x, int32_t y) {
    if (headless) return headless->InjectMove(x, y);
    ASSERT_TRUE(xvfb->Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  }

  wplat::IHeadlessPlatform* headless = nullptr;
  vtest::Xvfb* xvfb = nullptr;
};

}  // namespace shelltest
