// The data grid in a real window: a wheel turn over the grid scrolls it by
// one row, on the headless back end with injected input and on X11 under
// Xvfb with real input from xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "Xvfb.h"
#include "controls/DataGridImpl.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "shell/WindowImpl.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"

namespace {

vtest::Xvfb* SharedXvfb(std::string* error) {
  static vtest::Xvfb server;
  static bool started = false;
  static std::string failure;
  if (!started && failure.empty() && server.Start(1024, 768, &failure)) started = true;
  *error = failure;
  return started ? &server : nullptr;
}

class GridOnBackend : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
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
    IWindow* w = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 400, 300, true, false);
    ASSERT_NE(w, nullptr);
    win = static_cast<CWindowM*>(static_cast<IMObject*>(w));
    CTRLLOC loc{CTRLLOC_PARENT, 10, 10, 310, 210, 0};
    IDataGridCtl* g = MakeDataGrid(AsControl(win), 3, &loc);
    ASSERT_NE(g, nullptr);
    grid = static_cast<CDataGrid2*>(static_cast<IMObject*>(g));
    g->GrdInsCols(0, 2);
    for (int32_t r = 0; r < 200; ++r) {
      g->GrdInsRows(-1, 1);
      g->GrdSetText(r, 0, u"row");
    }
    PumpUntil([&] { return grid->Grid()->CtlGetRect()->right == 310; }, 0);
    ASSERT_EQ(grid->Grid()->CtlGetRect()->right, 310);
    win->Msg(MSG_WinDraw, 0);
  }

  void TearDown() override {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    shell::DropHost();
  }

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

  void MoveTo(int32_t x, int32_t y) {
    if (headless) return headless->InjectMove(x, y);
    ASSERT_TRUE(xvfb->Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  }
  // One notch away from the user (+120) or towards the user (-120).
  void Wheel(bool away) {
    if (headless) return headless->InjectWheel(away ? 120 : -120);
    ASSERT_TRUE(xvfb->Xdotool({"click", away ? "4" : "5"}));
  }

  wplat::IHeadlessPlatform* headless = nullptr;
  vtest::Xvfb* xvfb = nullptr;
  CWindowM* win = nullptr;
  CDataGrid2* grid = nullptr;
};

TEST_P(GridOnBackend, WheelScrollsOneRow) {
  EXPECT_TRUE(grid->VBarShown()) << "200 rows do not fit";
  const int32_t base = grid->BaseHeight();
  MoveTo(100 + 150, 100 + 100);
  PumpUntil([] { return true; }, 100);
  struct Step {
    bool away;
    int32_t pos;
  };
  const Step steps[] = {{true, 1}, {true, 2}, {false, 1}};
  for (const Step& s : steps) {
    Wheel(s.away);
    PumpUntil([&] { return grid->VPos() == s.pos; }, 50);
    EXPECT_EQ(grid->VPos(), s.pos);
    EXPECT_EQ(grid->VOffset(), s.pos * base);
  }
  // The repaint moved the rows up by one row's height.
  EXPECT_EQ(grid->CellAt(1, 0)->rc.top, 10);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridOnBackend, ::testing::Values("headless", "x11"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
