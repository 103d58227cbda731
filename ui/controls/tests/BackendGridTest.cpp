// The data grid in a real window: a wheel turn over the grid scrolls it by
// one row, on the headless back end with injected input and on X11 under
// Xvfb with real input from xdotool.
#include <gtest/gtest.h>

#include <string>

#include "BackendTestUtil.h"
#include "controls/DataGridImpl.h"

namespace backend_grid_test {

namespace {

class GridOnBackend : public ctltest::BackendTest {
 protected:
  void SetUp() override {
    StartWithWindow();
    if (HasFatalFailure()) return;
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
  // The rows moved up by one row's height.
  EXPECT_EQ(grid->CellRect(1, 0).top, 10);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridOnBackend, ::testing::Values("headless", "x11"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

}  // namespace backend_grid_test
