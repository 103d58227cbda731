// The colour picker: the cell under a click, including the strips past the
// last whole cell and controls too small for whole cells, and what a click
// reports.
#include <vector>

#include "ControlTestUtil.h"
#include "controls/ColorCtlImpl.h"

namespace color_ctl_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::Recorder;
using ctltest::SystemFixture;

// The expected cell is row * 16 + column, each index held to 0..15. A 288-pixel frame gives cells
// of 18, so x 55 and y 37 are column 3 and row 2, cell 35. In the frame 300 wide, 299 / 18 is 16
// and is held to 15. A frame 10 wide would give cells of 0 pixels; they count as 1, so x 9 is
// column 9.
TEST(ColorCellAt, ClampsToTheTable) {
  struct Case {
    const char* name;
    RECT frame;
    int32_t x, y;
    uint32_t cell;
  };
  const Case cases[] = {
      {"row 2, column 3", {0, 0, 288, 288}, 3 * 18 + 1, 2 * 18 + 1, 35},
      {"first cell", {10, 20, 298, 308}, 10, 20, 0},
      {"last whole cell", {0, 0, 288, 288}, 287, 287, 255},
      {"strip right of the cells", {0, 0, 300, 288}, 299, 0, 15},
      {"strip below the cells", {0, 0, 288, 300}, 0, 299, 15 * 16},
      {"past both edges", {0, 0, 290, 290}, 500, 500, 255},
      {"left of and above the frame", {50, 50, 338, 338}, 0, 0, 0},
      {"narrower than 16", {0, 0, 10, 288}, 9, 0, 9},
      {"no width at all", {0, 0, 0, 0}, 0, 0, 0},
      {"tiny, clicked far out", {0, 0, 5, 5}, 100, 100, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorCellAt(c.frame, c.x, c.y), c.cell) << c.name;
}

class ColorCtlTest : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 399, 399});
    // Each entry differs from the others, so a colour identifies its cell.
    for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | i;
  }
  // Keeps the value of each pick notice and still passes the message on to the recorder.
  struct Watch : Recorder {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_ClrPicked) picked.push_back(static_cast<uint32_t>(mp));
      return Recorder::Msg(idMsg, mp);
    }
    std::vector<uint32_t> picked;
  };
  // Members are destroyed in reverse order, so draw and watch outlive win, which is handed a
  // pointer to draw.
  FakeDraw draw;
  Watch watch;
  FakeWindow win;
  uint32_t table[256];
};

TEST_F(ColorCtlTest, ClickReportsTheCellWithTheCurrentPalette) {
  IMObject* pal = pgp[hPaletteMgr];
  ASSERT_NE(pal, nullptr);
  pal->Msg(MSG_PalSetCurrent, MpU32(0x0207));  // palette 2, entry 7
  IColorCtl* c = MakeColorCtl(win.Ctl(), 701, nullptr, table, false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->DbOType(), CTLTYPE_COLORPICK);
  c->CtlSetNotify(&watch);
  RECT rc{20, 40, 308, 328};
  c->CtlResize(&rc);
  const RECT* f = c->CtlGetFrameRect();
  MOUSEPKT p{};
  p.kind = MOUSE_LDOWN;
  // The click is taken from the frame the control reports, not from rc. Offsets 56 and 38 fall in
  // column 3 and row 2 for cells of 18 pixels, and for cells of 17 too.
  p.x = f->left + 3 * 18 + 2;
  p.y = f->top + 2 * 18 + 2;
  c->CtlMouse(&p);
  p.kind = MOUSE_LUP;
  c->CtlMouse(&p);
  // Press and release together make one report.
  ASSERT_EQ(watch.picked.size(), 1u);
  const uint32_t current = AsU32(pal->Msg(MSG_PalGetCurrent, 0));
  // The high byte is the current palette and the low byte the cell: with 0x0207 current, cell 35
  // gives 0x0223.
  EXPECT_EQ(watch.picked[0], 35u | (current & 0xFF00u));
  EXPECT_EQ(watch.picked[0] & 0xFFu, 35u) << "the current entry does not leak into the cell";
}

TEST_F(ColorCtlTest, EndDlgTellsTheParent) {
  struct Host : FakeWindow {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_DlgEnd) ended.push_back(static_cast<uint32_t>(mp));
      return FakeWindow::Msg(idMsg, mp);
    }
    std::vector<uint32_t> ended;
  };
  Host host;
  host.Ctl()->CtlSetDraw(&draw);
  // The list of ended ids is not cleared between passes, so the pass without endDlg has to come
  // first for its count of 0.
  for (bool endDlg : {false, true}) {
    IColorCtl* c = MakeColorCtl(host.Ctl(), 702, nullptr, table, endDlg);
    c->CtlSetNotify(&watch);
    RECT rc{0, 0, 160, 160};
    c->CtlResize(&rc);
    MOUSEPKT p{};
    // The zeroed packet puts the press at 0,0, and no release is needed to end the dialog.
    p.kind = MOUSE_LDOWN;
    c->CtlMouse(&p);
    EXPECT_EQ(host.ended.size(), endDlg ? 1u : 0u);
    c->Release();
  }
  // The message carries the picker's own id.
  EXPECT_EQ(host.ended, std::vector<uint32_t>{702});
}

TEST_F(ColorCtlTest, PaintsEveryCellAndSwapsTables) {
  IColorCtl* c = MakeColorCtl(win.Ctl(), 703, nullptr, table, false);
  RECT rc{0, 0, 160, 160};
  c->CtlResize(&rc);
  draw.rects.clear();
  c->CtlDraw();
  ASSERT_EQ(draw.rects.size(), 256u);
  // Cells are 10 pixels here; cell 17 is row 1, column 1, and its right and bottom are the next
  // cell's start.
  EXPECT_EQ(draw.rects[17], (RECT{10, 10, 20, 20}));
  // The last fill colour set belongs to the last cell.
  EXPECT_EQ(draw.fill, table[255]);
  uint32_t other[256] = {};
  // The call returns the table used until now, as the same pointer that was passed in.
  EXPECT_EQ(c->ClrSetPalette(other), table);
  EXPECT_EQ(c->ClrSetPalette(table), other);
  // A picker too small for whole cells paints without dividing by zero.
  RECT tiny{0, 0, 8, 8};
  c->CtlResize(&tiny);
  c->CtlDraw();
  // The template control takes the palette manager's current table.
  IMObject* mgr = MakeMakeMgr();
  MSGS_MakeFromTemplate r{win.Ctl(), u"COLORPICK,701,PARENT,20,40,288,288,0,ENDDLG\nEND"};
  auto* made = static_cast<IColorCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  ASSERT_NE(made, nullptr);
  // Setting a null table is used here just to read back the one the control was made with.
  EXPECT_EQ(made->ClrSetPalette(nullptr), pgp[hPaletteMgr]->Msg(MSG_PalGetCurrentTable, 0));
  mgr->Release();
}

}  // namespace

}  // namespace color_ctl_test
