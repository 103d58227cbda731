// Placement of a control by its location rule, the layout of a subtree, and
// hit testing: tables of rules against exact rectangles.
#include <cmath>
#include <limits>

#include "ControlTestUtil.h"

namespace placement_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::SystemFixture;

// Each test builds controls under a fake window, gives them location rules with CtlSetLoc, runs
// CtlLocate or CtlResize and compares the resulting rectangles with exact ones. The offered
// rectangle is passed by pointer and a dock cuts its own strip out of it, which is how siblings
// divide a parent's space. Tests that need the window manager or the style manager put a local
// object in its global slot for the length of the test. Docking counts both edges of a rectangle
// as inside, while hit testing leaves out the right and bottom ones.
class PlacementTest : public SystemFixture {};

TEST_F(PlacementTest, LocationRules) {
  // Exactly -1 marks an edge as not given, so it is computed from the opposite edge and the size:
  // right 50 gives 10 + 50 = 60, and size 20 then gives left 40. Other negative values are real
  // coordinates, so -2 gives 310 - 2 = 308 and -1.5 truncates to -1 and gives 309.
  constexpr float N = -1.0f;  // not given
  // Beyond the range of int32_t, so the edge has to be clamped before it is added to the frame.
  // The expected values are added as unsigned because the sum wraps past 32 bits, which would be
  // undefined in signed arithmetic.
  const float kHuge = 3e9f;
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    CTRLLOC loc;
    RECT offered;
    RECT outer;
    // Only the dock modes change the offered rectangle. The next free coordinate lies one past the
    // docked edge: a left dock of size 30 covers 0 to 30 and leaves 31 onwards, and a bottom dock
    // of size 10 covers 89 to 99 and leaves up to 88.
    RECT offeredAfter;
  };
  // The parent's frame rectangle is {10, 20, 310, 220} in every case.
  const Case cases[] = {
      {"left dock, both edges inclusive",
       {CTRLLOC_LEFT, 0, 0, 0, 0, 30},
       {0, 0, 199, 99},
       {0, 0, 30, 99},
       {31, 0, 199, 99}},
      {"top dock", {CTRLLOC_TOP, 0, 0, 0, 0, 20}, {0, 0, 199, 99}, {0, 0, 199, 20}, {0, 21, 199, 99}},
      {"right dock", {CTRLLOC_RIGHT, 0, 0, 0, 0, 30}, {0, 0, 199, 99}, {169, 0, 199, 99}, {0, 0, 168, 99}},
      {"bottom dock", {CTRLLOC_BOTTOM, 0, 0, 0, 0, 10}, {0, 0, 199, 99}, {0, 89, 199, 99}, {0, 0, 199, 88}},
      {"size 0 without drawing interface is 20",
       {CTRLLOC_LEFT, 0, 0, 0, 0, 0},
       {5, 5, 199, 99},
       {5, 5, 25, 99},
       {26, 5, 199, 99}},
      {"all", {CTRLLOC_ALL, 1, 2, 3, 4, 9}, {3, 4, 50, 60}, {3, 4, 50, 60}, {3, 4, 50, 60}},
      {"centred", {CTRLLOC_CENTERED, 0, 0, 100, 50, 9}, {0, 0, 199, 99}, {49, 24, 149, 74}, {0, 0, 199, 99}},
      {"centred, halves truncate toward zero",
       {CTRLLOC_CENTERED, 0, 0, 10, 10, 9},
       {10, 10, 13, 13},
       {7, 7, 17, 17},
       {10, 10, 13, 13}},
      {"centred wider than offered takes its sides",
       {CTRLLOC_CENTERED, 0, 0, 300, 50, 9},
       {0, 0, 199, 99},
       {0, 24, 199, 74},
       {0, 0, 199, 99}},
      {"parent: negative edges from the frame's far side",
       {CTRLLOC_PARENT, -100, 5, -10, 30, 9},
       {0, 0, 9, 9},
       {210, 25, 300, 50},
       {0, 0, 9, 9}},
      {"parent: -1 is derived from the size",
       {CTRLLOC_PARENT, N, 5, 50, N, 20},
       {0, 0, 9, 9},
       {40, 25, 60, 45},
       {0, 0, 9, 9}},
      {"parent: -2 is a coordinate",
       {CTRLLOC_PARENT, -2, 0, -1.5f, 0, 20},
       {0, 0, 9, 9},
       {308, 20, 309, 20},
       {0, 0, 9, 9}},
      {"parent: fractions truncate",
       {CTRLLOC_PARENT, 2.9f, 3.9f, -2.9f, -3.9f, 9},
       {0, 0, 9, 9},
       {12, 23, 308, 217},
       {0, 0, 9, 9}},
      {"scaled whole",
       {CTRLLOC_SCALED, 0, 0, 10000, 10000, 9},
       {0, 0, 199, 99},
       {0, 0, 199, 99},
       {0, 0, 199, 99}},
      {"scaled from the middle",
       {CTRLLOC_SCALED, 5000, 5000, 10000, 10000, 9},
       {100, 0, 300, 100},
       {200, 50, 300, 100},
       {100, 0, 300, 100}},
      {"window coordinates", {18, 5, 6, -10, -20, 9}, {0, 0, 9, 9}, {5, 6, 300, 200}, {0, 0, 9, 9}},
      {"offered rectangle as the frame",
       {CTRLLOC_ARECT, 5, 5, -5, -5, 9},
       {10, 10, 110, 60},
       {15, 15, 105, 55},
       {10, 10, 110, 60}},
      {"out-of-range edges are clamped",
       {CTRLLOC_PARENT, kHuge, -kHuge, 0, 0, 9},
       {0, 0, 9, 9},
       {static_cast<int32_t>(10u + 2147483647u), static_cast<int32_t>(220u + 2147483648u), 10, 20},
       {0, 0, 9, 9}},
      {"an edge that is not a number is 0",
       {CTRLLOC_PARENT, kNaN, 0, 0, 0, 9},
       {0, 0, 9, 9},
       {10, 20, 10, 20},
       {0, 0, 9, 9}},
  };
  for (const Case& c : cases) {
    // A new window and control for each case, so that no rectangle is carried over from the case
    // before.
    FakeWindow win;
    // The window's origin is not zero and differs from the offered rectangles, so a rule that
    // measures from the wrong one gives a wrong result. For example, PARENT with left -100 must
    // give 310 - 100 = 210.
    win.SetOuter({10, 20, 310, 220});
    IControl* ctl = ctltest::NewControl(win.Ctl())->Ctl();
    ctl->CtlSetLoc(&c.loc);
    // CtlLocate writes to the rectangle it is given, so it gets a copy and the table stays
    // constant.
    RECT offered = c.offered;
    ctl->CtlLocate(&offered);
    EXPECT_EQ(*ctl->CtlGetRect(), c.outer) << c.name;
    EXPECT_EQ(*ctl->CtlGetFrameRect(), c.outer) << c.name;
    EXPECT_EQ(*ctl->CtlGetInnerRect(), c.outer) << c.name;
    EXPECT_EQ(offered, c.offeredAfter) << c.name;
  }
}

// The line height of the window's font plus 9 is the size of a location of
// size 0; the window manager selects that font first.
TEST_F(PlacementTest, SizeZeroIsOneTextLine) {
  FakeDraw draw;
  // With this height the docked strip is 13 + 9 = 22 deep, which differs from the 20 used when
  // there is no drawing interface.
  draw.textHeight = 13;
  ctltest::Recorder wmgr;
  // Declared after the recorder and therefore destroyed before it.
  ctltest::SlotSwap slot(hWinMgr, &wmgr);
  FakeWindow win;
  win.Ctl()->CtlSetDraw(&draw);
  IControl* ctl = ctltest::NewControl(win.Ctl())->Ctl();
  CTRLLOC loc{CTRLLOC_TOP, 0, 0, 0, 0, 0};
  ctl->CtlSetLoc(&loc);
  RECT offered{0, 0, 99, 99};
  ctl->CtlLocate(&offered);
  EXPECT_EQ(*ctl->CtlGetRect(), (RECT{0, 0, 99, 22}));
  ASSERT_EQ(wmgr.Count(MSG_WMgrSetDefaultFont), 1u);
  EXPECT_EQ(wmgr.log[0].arg, MpPtr(&draw));
}

// Modes without a rule leave the outer rectangle, yet the control counts as
// placed and its frame and inner rectangles follow the outer one.
TEST_F(PlacementTest, UnknownModeKeepsTheRectangle) {
  FakeWindow win;
  IControl* ctl = ctltest::NewControl(win.Ctl())->Ctl();
  CTRLLOC all{CTRLLOC_ALL, 0, 0, 0, 0, 9};
  ctl->CtlSetLoc(&all);
  RECT first{1, 2, 30, 40};
  // Places the control by a mode that has a rule, so that there is a known rectangle for the later
  // modes to keep.
  ctl->CtlLocate(&first);
  for (int32_t mode : {6, 15, 20, -1}) {
    CTRLLOC loc{mode, 0, 0, 0, 0, 9};
    ctl->CtlSetLoc(&loc);
    // Spoils the inner rectangle on purpose. Only a CtlLocate that copies the outer rectangle
    // again, even for a mode without a rule, brings the left edge back to 1.
    ctl->CtlGetInnerRect()->left = 99;
    // Differs from the first rectangle on every side, so a mode that did take the offered space
    // would show.
    RECT offered{0, 0, 500, 500};
    ctl->CtlLocate(&offered);
    EXPECT_EQ(*ctl->CtlGetRect(), first) << mode;
    EXPECT_EQ(*ctl->CtlGetInnerRect(), first) << mode;
  }
}

// A styled control lets the style manager move its rectangle; the style sees
// the offered rectangle as it was on entry.
TEST_F(PlacementTest, StyledPlacementAsksTheStyle) {
  struct Style : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_UIStyleAdjustRect) return nullptr;
      auto* r = reinterpret_cast<MSGS_UIStyleAdjustRect*>(mp);
      // Copied during the call, because the dock also cuts the caller's rectangle. Seeing left 0
      // here, not 11, shows that the style is given the state before the cut.
      seenOffered = *r->offered;
      // The style changes the control's rectangle in place through the pointer; its return value
      // carries nothing.
      r->rect->left += 3;
      return nullptr;
    }
    RECT seenOffered{};
  } style;
  ctltest::SlotSwap slot(hUIStyleMgr, &style);
  FakeWindow win;
  IControl* ctl = ctltest::NewControl(win.Ctl())->Ctl();
  CTRLLOC loc{CTRLLOC_LEFT, 0, 0, 0, 0, 10};
  ctl->CtlSetLoc(&loc);
  ctl->CtlSetStyled();
  RECT offered{0, 0, 99, 99};
  ctl->CtlLocate(&offered);
  EXPECT_EQ(style.seenOffered, (RECT{0, 0, 99, 99}));
  // The dock of size 10 gives 0 to 10 and the style then moves only the left edge to 3. The inner
  // rectangle has the same values, so it is derived after the style has answered.
  EXPECT_EQ(*ctl->CtlGetRect(), (RECT{3, 0, 10, 99}));
  EXPECT_EQ(*ctl->CtlGetInnerRect(), (RECT{3, 0, 10, 99}));
}

// Children receive the parent's inner rectangle itself: docked children take
// their edges in list order and the last child gets what they left. Hidden
// children take nothing.
TEST_F(PlacementTest, LayoutDocksChildrenInListOrder) {
  struct Case {
    const char* name;
    // The three vectors run in parallel, with one entry for each child in the order of creation.
    std::vector<CTRLLOC> locs;
    std::vector<bool> shown;
    std::vector<RECT> outers;
    // What the docks left of the parent's inner rectangle. In the first case the left dock moves
    // its left edge to 31 and the top dock moves its top to 21.
    RECT innerAfter;
  };
  const Case cases[] = {
      {"left, top, rest",
       {{CTRLLOC_LEFT, 0, 0, 0, 0, 30}, {CTRLLOC_TOP, 0, 0, 0, 0, 20}, {CTRLLOC_ALL, 0, 0, 0, 0, 9}},
       {true, true, true},
       {{0, 0, 30, 99}, {31, 0, 199, 20}, {31, 21, 199, 99}},
       {31, 21, 199, 99}},
      {"a hidden dock leaves its edge",
       {{CTRLLOC_LEFT, 0, 0, 0, 0, 30}, {CTRLLOC_RIGHT, 0, 0, 0, 0, 30}},
       {false, true},
       {{0, 0, 0, 0}, {169, 0, 199, 99}},
       {0, 0, 168, 99}},
  };
  for (const Case& c : cases) {
    FakeWindow win;
    win.SetOuter({0, 0, 199, 99});
    CTRLLOC whole{CTRLLOC_ALL, 0, 0, 0, 0, 9};
    IControl* parent = ctltest::NewControl(win.Ctl())->Ctl();
    parent->CtlSetLoc(&whole);
    std::vector<IControl*> kids;
    for (size_t i = 0; i < c.locs.size(); ++i) {
      IControl* k = ctltest::NewControl(parent, static_cast<uint32_t>(10 + i))->Ctl();
      k->CtlSetLoc(&c.locs[i]);
      // Hidden before the layout, so the child is never located and keeps its zero rectangle.
      if (!c.shown[i]) k->CtlShow(false);
      kids.push_back(k);
    }
    RECT offered{0, 0, 199, 99};
    parent->CtlResize(&offered);
    for (size_t i = 0; i < kids.size(); ++i)
      EXPECT_EQ(*kids[i]->CtlGetRect(), c.outers[i]) << c.name << " " << i;
    EXPECT_EQ(*parent->CtlGetInnerRect(), c.innerAfter) << c.name;
    // Relayout starts again from the outer rectangle.
    parent->CtlRelayout();
    // Without the fresh start the docks would cut twice: the left edge would go from 31 to 62.
    EXPECT_EQ(*parent->CtlGetInnerRect(), c.innerAfter) << c.name << " relayout";
  }
}

// The deepest shown control under the point; later siblings lie on top; the
// right and bottom edges are outside.
TEST_F(PlacementTest, HitTest) {
  FakeWindow win;
  win.SetOuter({0, 0, 200, 100});
  auto place = [](IControl* c, RECT r) {
    // Mode 18 takes edges that are not negative as window coordinates, so the control lands
    // exactly on the given rectangle.
    CTRLLOC loc{18,
                static_cast<float>(r.left),
                static_cast<float>(r.top),
                static_cast<float>(r.right),
                static_cast<float>(r.bottom),
                9};
    c->CtlSetLoc(&loc);
  };
  IControl* a = ctltest::NewControl(win.Ctl(), 1)->Ctl();
  place(a, {10, 10, 60, 60});
  IControl* b = ctltest::NewControl(win.Ctl(), 2)->Ctl();
  place(b, {40, 40, 90, 90});
  // A child of the first control and not of the window, so the search has to go down a level to
  // find it.
  IControl* inner = ctltest::NewControl(a, 3)->Ctl();
  place(inner, {20, 20, 30, 30});
  // Created last and covering the whole window, so it would win at every point inside if hidden
  // controls were not passed over.
  IControl* hidden = ctltest::NewControl(win.Ctl(), 4)->Ctl();
  place(hidden, {0, 0, 200, 100});
  RECT all{0, 0, 200, 100};
  win.SetOuter(all);
  for (IControl* c : {a, b, inner, hidden}) {
    RECT off = all;
    c->CtlLocate(&off);
  }
  hidden->CtlShow(false);
  struct Case {
    int32_t x, y;
    IControl* hit;
  };
  // At 50,50 two siblings overlap and the later one is hit. The points at x 30, 60, 90 and 200 lie
  // exactly on a right edge, so they fall through to whatever is behind, or to null at the
  // window's own edge.
  const Case cases[] = {
      {5, 5, win.Ctl()},   {15, 15, a}, {25, 25, inner},     {30, 25, a},        {50, 50, b},
      {60, 15, win.Ctl()}, {59, 59, b}, {90, 50, win.Ctl()}, {200, 50, nullptr}, {-1, 0, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(win.Ctl()->CtlFindXY(c.x, c.y), c.hit) << c.x << "," << c.y;
  win.Ctl()->CtlShow(false);
  // The point still lies on a shown child, but a hidden window ends the search before its children
  // are asked.
  EXPECT_EQ(win.Ctl()->CtlFindXY(15, 15), nullptr);
}

}  // namespace

}  // namespace placement_test
