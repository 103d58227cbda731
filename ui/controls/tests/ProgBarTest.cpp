// The progress bar: the split between the done part and the rest, its
// colours and frame, and its template line.
#include <algorithm>
#include <climits>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/ProgBarImpl.h"

namespace prog_bar_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::SystemFixture;

// The tests set a range and a position on a bar in a fake window, draw it and read the recorded
// rectangles back from the fake drawing interface. Place gives a bar its rectangle, and a bar
// without one draws nothing, so it has to come before any drawing that is checked. The recorder is
// shared by a whole test, so each check clears it just before the call it is about.
class ProgBarTest : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 399, 299});
  }
  IProgBarCtl* Place(IProgBarCtl* b) {
    EXPECT_NE(b, nullptr);
    RECT r{10, 20, 110, 36};  // 100 wide
    b->CtlResize(&r);
    return b;
  }
  // Declared before the window that is given its address, so it is destroyed after it.
  FakeDraw draw;
  FakeWindow win;
};

TEST_F(ProgBarTest, DoneWidth) {
  struct Case {
    const char* name;
    int32_t pos, range, width, done;
  };
  // The done width is width * pos / range, truncated and kept within 0 and the width: 100 * 1 / 3
  // gives 33. A range of 0 or less gives 0 and must not reach the division. INT32_MAX * 100 does
  // not fit in 32 bits, yet the result has to be the full width.
  const Case cases[] = {
      {"half", 50, 100, 100, 50},
      {"truncated", 1, 3, 100, 33},
      {"empty", 0, 100, 100, 0},
      {"range 0 is empty", 5, 0, 100, 0},
      {"range 0 at 0 is empty", 0, 0, 100, 0},
      {"above the range is full", 250, 100, 100, 100},
      {"negative is empty", -5, 100, 100, 0},
      {"negative range", 5, -10, 100, 0},
      {"largest values", INT32_MAX, 1, 100, 100},
      {"no width", 50, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgDoneWidth(c.pos, c.range, c.width), c.done);
  }
}

TEST_F(ProgBarTest, Paint) {
  struct Case {
    const char* name;
    int32_t range, pos;
    // The bar's left edge plus the done width: 10 + 100 * 50 / 200 = 35.
    int32_t split;  // x between the two parts
  };
  const Case cases[] = {
      {"a quarter", 200, 50, 35},
      {"range 0", 0, 7, 10},
      {"over the range", 10, 11, 110},
  };
  IProgBarCtl* b = Place(MakeProgBar(win.Ctl(), 4, nullptr, 100, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b->ProgSetRange(c.range);
    b->ProgSetPos(c.pos);
    draw.rects.clear();
    draw.ids.clear();
    b->CtlDraw();
    // Both parts are painted even when one is empty, and they share the split as an edge.
    EXPECT_EQ(draw.rects, (std::vector<RECT>{{10, 20, c.split, 36}, {c.split, 20, 110, 36}}));
    EXPECT_EQ(draw.fill, 70u) << "the rest in colour 4";
    EXPECT_EQ(std::count(draw.ids.begin(), draw.ids.end(), MSG_DrawFrame3D), 1);
  }
  EXPECT_EQ(b->DbOType(), CTLTYPE_PROGBAR);
  EXPECT_EQ(b->CtlGetFrameStyle(), 8);
}

TEST_F(ProgBarTest, SettersDoNotDrawAndRefreshFollowsTheFlag) {
  IProgBarCtl* b = Place(MakeProgBar(win.Ctl(), 4, nullptr, 100, 10));
  draw.ids.clear();
  b->ProgSetRange(10);
  b->ProgSetPos(3);
  EXPECT_TRUE(draw.ids.empty());
  // The window may already have counted refreshes, so the checks compare against this count.
  const size_t refreshes = win.Count(MSG_WinRefresh);
  b->ProgSetAutoRefresh(false);
  b->CtlDraw();
  EXPECT_EQ(win.Count(MSG_WinRefresh), refreshes);
  b->ProgSetAutoRefresh(true);
  b->CtlDraw();
  EXPECT_EQ(win.Count(MSG_WinRefresh), refreshes + 1);
  // Unlocated or hidden bars draw nothing.
  IProgBarCtl* loose = MakeProgBar(win.Ctl(), 5, nullptr, 10, 5);
  draw.ids.clear();
  loose->CtlDraw();
  EXPECT_TRUE(draw.ids.empty());
  b->CtlShow(false);
  draw.ids.clear();
  b->CtlDraw();
  EXPECT_TRUE(draw.ids.empty());
}

TEST_F(ProgBarTest, TemplateLines) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  struct Case {
    const char16_t* text;
    bool made;
  };
  const Case cases[] = {
      {u"PROGBAR,9,PARENT,0,0,100,16,0,100,25\nEND", true},
      {u"PROGBAR,9,PARENT,0,0,100,16,0,100\nEND", false},
      {u"PROGBAR,9,PARENT,0,0,100,16,0,x,1\nEND", false},
  };
  for (const Case& c : cases) {
    MSGS_MakeFromTemplate r{win.Ctl(), c.text};
    auto* b = static_cast<IProgBarCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(b != nullptr, c.made);
    if (!b) continue;
    EXPECT_EQ(b->DbId(), 9u);
    // Replaces the rectangle from the template line with the fixture's, so the expected split is
    // 10 + 100 / 4 = 35.
    Place(b);
    draw.rects.clear();
    b->CtlDraw();
    ASSERT_EQ(draw.rects.size(), 2u);
    const RECT* outer = b->CtlGetRect();
    EXPECT_EQ(draw.rects[0].right, outer->left + (outer->right - outer->left) / 4)
        << "range 100, position 25";
  }
  mgr->Release();
}

}  // namespace

}  // namespace prog_bar_test
