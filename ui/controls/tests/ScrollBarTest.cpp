// The scroll bar: its values, the mouse rules with the part the style
// reports, the auto-repeat on the time manager's clock, and the style's
// geometry and hit test.
#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/ScrollBarImpl.h"
#include "shell/UIStyleMgrImpl.h"
#include "tarnc/TimeMgr.h"

namespace scroll_bar_test {

namespace {

using ctltest::SlotSwap;

// The notify target: the position at each notification.
class Target : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_ScrollChanged) {
      const auto* r = reinterpret_cast<const MSGS_ScrollChanged*>(mp);
      ids.push_back(r->id);
      // Read from the bar at the moment of the call, so the tests also show that the bar stores
      // its new position before it notifies.
      positions.push_back(r->bar->ScrollGetPos());
    }
    return nullptr;
  }
  std::vector<int32_t> ids;
  std::vector<double> positions;
};

// A style that answers the part the test sets and, while the thumb is
// dragged, moves the position to the mouse's y; it keeps each paint request.
class Style : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_UIStyleScrollHit) {
      const auto* r = reinterpret_cast<const MSGS_UIStyleScrollHit*>(mp);
      // While dragging, the chosen part is ignored and the mouse's y becomes the position as it
      // stands, so a drag to y 40 gives exactly 40.0. The bar sees the change through the pointer.
      if (r->dragging) {
        *r->position = r->packet->y;
        return RtnInt(UIS_SCROLL_THUMB);
      }
      return RtnInt(hit);
    }
    // Stores a copy, since the request belongs to the sender and is only lent for the call.
    if (idMsg == MSG_UIStyleScrollBar) draws.push_back(*reinterpret_cast<const MSGS_UIStyleScrollBar*>(mp));
    return nullptr;
  }
  int32_t hit = 0;
  std::vector<MSGS_UIStyleScrollBar> draws;
};

// The window manager: who holds the capture.
class WMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    // A null argument is a release of the capture, so the field goes back to null on button up.
    if (idMsg == MSG_WMgrCaptureCtl) capture = reinterpret_cast<IMObject*>(mp);
    return nullptr;
  }
  IMObject* capture = nullptr;
};

class ScrollBarTest : public ctltest::WindowFixture<WMgr, Style> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    bar = MakeScrollBar(win.Ctl(), 12, nullptr);
    // Taller than wide, which makes the bar vertical.
    RECT r{100, 10, 115, 209};
    bar->CtlResize(&r);
    bar->CtlSetNotify(&target);
  }
  void Mouse(int32_t kind, int32_t hit, int32_t y = 50) {
    // Must be set before the packet goes out, because the bar asks the style for the part while it
    // handles the mouse.
    style.hit = hit;
    MOUSEPKT p{kind, 105, y, 0, bar, win.Ctl(), 0, 105, y};
    bar->CtlMouse(&p);
  }
  void Ticks(int n) {
    // One tick stands for 10 ms, so Ticks(25) covers the 250 ms delay before the first repeat.
    for (int i = 0; i < n; ++i) pgp[hTimeMgr]->Msg(MSG_TimeTick, 0);
  }
  // The repeat timer as the time manager holds it, or null.
  static bool RepeatTimer(MSGS_TimeEnumItem* out) {
    // The time manager calls this object back for each timer it holds, and the object keeps the
    // one with the scroll bar's repeat id.
    struct Finder : IMObject {
      void* Msg(MSGDISPATCH) override {
        if (idMsg == MSG_TimeEnumItem) {
          const auto* t = reinterpret_cast<const MSGS_TimeEnumItem*>(mp);
          if (t->id == SCROLL_REPEAT_TIMER) found = *t, seen = true;
        }
        return RtnInt(1);
      }
      MSGS_TimeEnumItem found{};
      bool seen = false;
    } f;
    pgp[hTimeMgr]->Msg(MSG_TimeEnum, MpPtr(&f));
    // Written even when no timer was found, in which case the caller gets a zeroed item; the
    // return value tells the two apart.
    if (out) *out = f.found;
    return f.seen;
  }

  Target target;
  IScrollBarCtl* bar = nullptr;
};

TEST_F(ScrollBarTest, ValuesAndWhatTheyRedraw) {
  EXPECT_EQ(bar->DbOType(), CTLTYPE_SCROLLBAR);
  EXPECT_TRUE(static_cast<CScrollBar*>(static_cast<IMObject*>(bar))->Vertical());
  EXPECT_EQ(bar->ScrollGetPos(), 0.0);
  EXPECT_EQ(bar->ScrollGetPage(), 10.0);
  struct Case {
    const char* name;
    MSGID id;
    double value;
    bool redraws;
  };
  // The rows build on each other on one bar. The last one sets 300 while the range is 80, and the
  // value is kept, so setting a position does not clamp it.
  const Case cases[] = {
      {"range", MSG_ScrollSetRange, 50.0, true},
      {"position", MSG_ScrollSetPos, 20.0, true},
      {"page", MSG_ScrollSetPage, 5.0, false},
      {"quiet range", MSG_ScrollSetRangeQuiet, 80.0, false},
      {"position kept as given", MSG_ScrollSetPos, 300.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    style.draws.clear();
    double v = c.value;
    bar->Msg(c.id, MpPtr(&v));
    EXPECT_EQ(!style.draws.empty(), c.redraws);
  }
  EXPECT_EQ(bar->ScrollGetPos(), 300.0);
  EXPECT_EQ(bar->ScrollGetPage(), 5.0);
  EXPECT_TRUE(target.ids.empty()) << "setting values never notifies";
  // The style is told the position as a fraction of the range.
  bar->ScrollSetRange(200.0);
  bar->ScrollSetPos(50.0);
  ASSERT_FALSE(style.draws.empty());
  // 50 of a range of 200 is 0.25. The style gets this fraction and not the raw position.
  EXPECT_EQ(style.draws.back().position, 0.25);
  bar->ScrollSetRange(0.0);
  EXPECT_EQ(style.draws.back().position, 0.0) << "a range of 0 draws the thumb at the start";
  // A wide bar is horizontal.
  RECT wide{0, 0, 199, 15};
  bar->CtlResize(&wide);
  EXPECT_FALSE(static_cast<CScrollBar*>(static_cast<IMObject*>(bar))->Vertical());
}

TEST_F(ScrollBarTest, PressesOnThePartsStepAndNotifyOnce) {
  struct Case {
    const char* name;
    double range, page, start;
    int32_t part;
    double after;
  };
  // An arrow moves by 1 and a page press by the page size, both kept within 0 and the range: 5 -
  // 10 ends at 0 and 90 + 30 at 100. A page of 0 moves by 100 / 8 = 12.5.
  const Case cases[] = {
      {"back arrow", 100, 10, 5, UIS_SCROLL_BACK, 4},
      {"back arrow at 0", 100, 10, 0, UIS_SCROLL_BACK, 0},
      {"forward arrow", 100, 10, 5, UIS_SCROLL_FORWARD, 6},
      {"forward arrow at the range", 100, 10, 100, UIS_SCROLL_FORWARD, 100},
      {"page forward", 100, 10, 5, UIS_SCROLL_PAGEFORWARD, 15},
      {"page back below 0", 100, 10, 5, UIS_SCROLL_PAGEBACK, 0},
      {"page 0 is an eighth of the range", 100, 0, 0, UIS_SCROLL_PAGEFORWARD, 12.5},
      {"page past the range", 100, 30, 90, UIS_SCROLL_PAGEFORWARD, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->ScrollSetRange(c.range);
    bar->ScrollSetPage(c.page);
    bar->ScrollSetPos(c.start);
    target.positions.clear();
    Mouse(MOUSE_LDOWN, c.part);
    EXPECT_EQ(bar->ScrollGetPos(), c.after);
    // Exactly one notification for each press, even when the position was already at its end and
    // did not change.
    EXPECT_EQ(target.positions, std::vector<double>{c.after});
    EXPECT_EQ(wmgr.capture, static_cast<IMObject*>(bar));
    Mouse(MOUSE_LUP, c.part);
    EXPECT_EQ(wmgr.capture, nullptr);
    EXPECT_FALSE(RepeatTimer(nullptr)) << "the release ends any repeat";
  }
  EXPECT_EQ(target.ids.back(), 12);
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfter250AndThenEvery16) {
  // Wide enough that about a hundred repeats never reach the end, which would spoil the count
  // below.
  bar->ScrollSetRange(1000.0);
  bar->ScrollSetPos(50.0);
  Mouse(MOUSE_LDOWN, UIS_SCROLL_FORWARD);
  EXPECT_EQ(bar->ScrollGetPos(), 51.0) << "one step at once";
  MSGS_TimeEnumItem t{};
  ASSERT_TRUE(RepeatTimer(&t));
  EXPECT_EQ(t.target, static_cast<IMObject*>(bar));
  EXPECT_EQ(t.msg, MSG_TimerTick);
  EXPECT_EQ(t.interval, 250u);
  // 240 ms, one tick short of the delay.
  Ticks(24);
  EXPECT_EQ(bar->ScrollGetPos(), 51.0) << "nothing before 250 ms";
  Ticks(1);
  EXPECT_EQ(bar->ScrollGetPos(), 52.0) << "again at 250 ms";
  ASSERT_TRUE(RepeatTimer(&t));
  // The first repeat shortens the timer's interval from 250 to 16.
  EXPECT_EQ(t.interval, 16u);
  // 10 ms ticks: the 16 ms steps come every one or two ticks, 100 of them
  // in 1.6 s.
  Ticks(160);
  // 1600 ms / 16 ms is 100 steps. The tolerance of 3 allows for steps that can only fall on whole
  // 10 ms ticks.
  EXPECT_NEAR(bar->ScrollGetPos() - 52.0, 100.0, 3.0);
  Mouse(MOUSE_LUP, UIS_SCROLL_FORWARD);
  EXPECT_FALSE(RepeatTimer(nullptr));
  const double stopped = bar->ScrollGetPos();
  Ticks(50);
  EXPECT_EQ(bar->ScrollGetPos(), stopped);
}

TEST_F(ScrollBarTest, RepeatStopsAtTheEnds) {
  struct Case {
    const char* name;
    int32_t part;
    double start, end;
  };
  const Case cases[] = {
      {"back to 0", UIS_SCROLL_BACK, 3, 0},
      {"forward to the range", UIS_SCROLL_FORWARD, 97, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The range is not set here, so the forward case relies on a new bar having a range of 100.
    bar->ScrollSetPos(c.start);
    Mouse(MOUSE_LDOWN, c.part);
    // 1000 ms leaves room for dozens of repeats where three steps are enough, so the bar has to
    // hold at its end and not run past it.
    Ticks(100);
    EXPECT_EQ(bar->ScrollGetPos(), c.end);
    EXPECT_TRUE(RepeatTimer(nullptr)) << "the timer runs until the button goes up";
    Mouse(MOUSE_LUP, c.part);
  }
}

TEST_F(ScrollBarTest, ReleaseOffTheBarEndsTheRepeatAndTheCapture) {
  bar->ScrollSetPos(50.0);
  Mouse(MOUSE_LDOWN, UIS_SCROLL_BACK);
  // y 400 is below the bar's bottom edge of 209. The bar still gets the packet, as it holds the
  // capture.
  Mouse(MOUSE_LDRAG, UIS_SCROLL_OUTSIDE, 400);
  EXPECT_EQ(static_cast<CScrollBar*>(static_cast<IMObject*>(bar))->Part(), 0) << "off the bar is a leave";
  // Leaving the bar does not stop the timer; only the button going up does.
  EXPECT_TRUE(RepeatTimer(nullptr));
  Mouse(MOUSE_LUP, UIS_SCROLL_OUTSIDE, 400);
  EXPECT_FALSE(RepeatTimer(nullptr));
  EXPECT_EQ(wmgr.capture, nullptr);
  const double stopped = bar->ScrollGetPos();
  Ticks(60);
  EXPECT_EQ(bar->ScrollGetPos(), stopped);
}

TEST_F(ScrollBarTest, DraggingTheThumbNotifiesWhenThePositionMoves) {
  // Hovering over the thumb gives the pressed state 1, and the press below raises the state sent
  // to the style to 2.
  Mouse(MOUSE_MOVE, UIS_SCROLL_THUMB, 0);
  EXPECT_EQ(static_cast<CScrollBar*>(static_cast<IMObject*>(bar))->Pressed(), 1);
  Mouse(MOUSE_LDOWN, UIS_SCROLL_THUMB, 0);
  ASSERT_FALSE(style.draws.empty());
  EXPECT_EQ(style.draws.back().state, 2);
  EXPECT_EQ(style.draws.back().mode, UIS_SCROLL_THUMB);
  EXPECT_TRUE(target.positions.empty());
  Mouse(MOUSE_LDRAG, 0, 40);
  Mouse(MOUSE_LDRAG, 0, 40);
  Mouse(MOUSE_LDRAG, 0, 70);
  EXPECT_EQ(target.positions, (std::vector<double>{40, 70})) << "a drag that does not move tells nobody";
  Mouse(MOUSE_LUP, UIS_SCROLL_THUMB, 70);
  EXPECT_EQ(wmgr.capture, nullptr);
  Mouse(MOUSE_LEAVE, 0);
  EXPECT_EQ(style.draws.back().state, 0);
  EXPECT_EQ(style.draws.back().mode, 0);
}

TEST_F(ScrollBarTest, HiddenBarIgnoresTheMouseAndDestroyingItStopsItsTimer) {
  bar->CtlShow(false);
  Mouse(MOUSE_LDOWN, UIS_SCROLL_FORWARD);
  EXPECT_EQ(bar->ScrollGetPos(), 0.0);
  EXPECT_EQ(wmgr.capture, nullptr);
  bar->CtlShow(true);
  Mouse(MOUSE_LDOWN, UIS_SCROLL_FORWARD);
  EXPECT_TRUE(RepeatTimer(nullptr));
  // Destroys the bar, so the pointer must not be used after this line. The timer holds the bar as
  // its target and therefore has to go with it.
  bar->Release();
  EXPECT_FALSE(RepeatTimer(nullptr));
  Ticks(40);  // would reach a freed bar
}

TEST_F(ScrollBarTest, TemplateLine) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  struct Case {
    const char16_t* text;
    bool made;
  };
  // The second line stops after the id and has no location, so the factory returns null.
  const Case cases[] = {
      {u"SCROLLBAR,31,PARENT,0,0,16,100,0\nEND", true},
      {u"SCROLLBAR,31\nEND", false},
  };
  for (const Case& c : cases) {
    MSGS_MakeFromTemplate r{win.Ctl(), c.text};
    auto* b = static_cast<IScrollBarCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(b != nullptr, c.made);
    if (b) {
      EXPECT_EQ(b->DbId(), 31u);
    }
  }
  mgr->Release();
}

// The style's layout of a bar, with no insets.
TEST(ScrollStyle, Geometry) {
  const int32_t none[4] = {};
  uistyle::SCROLLGEOM g;
  // The arrows are squares of the bar's width, 0 to 15 and 184 to 199. The thumb keeps 3 away from
  // each arrow, so its top can travel from 18 to 170.
  uistyle::ScrollLayout({0, 0, 15, 199}, none, 0.0, &g);
  EXPECT_TRUE(g.vertical);
  EXPECT_EQ(g.first, (RECT{0, 0, 15, 15}));
  EXPECT_EQ(g.second, (RECT{0, 184, 15, 199}));
  EXPECT_EQ(g.thumb, (RECT{2, 18, 13, 29})) << "at 0 next to the first arrow";
  uistyle::ScrollLayout({0, 0, 15, 199}, none, 1.0, &g);
  EXPECT_EQ(g.thumb, (RECT{2, 170, 13, 181})) << "at 1 next to the second arrow";
  EXPECT_EQ(g.page2, (RECT{0, 182, 15, 183}));
  uistyle::ScrollLayout({0, 0, 15, 199}, none, 7.0, &g);
  EXPECT_EQ(g.thumb.top, 170) << "beyond 1 is clamped";
  uistyle::ScrollLayout({10, 20, 209, 35}, none, 0.0, &g);
  EXPECT_FALSE(g.vertical);
  EXPECT_EQ(g.first, (RECT{10, 20, 25, 35}));
  EXPECT_EQ(g.thumb, (RECT{28, 22, 39, 33}));

  struct Case {
    const char* name;
    int32_t x, y, part;
  };
  // Half way, so there is room to press on both sides of the thumb.
  uistyle::ScrollLayout({0, 0, 15, 199}, none, 0.5, &g);
  const Case cases[] = {
      {"outside", 20, 50, UIS_SCROLL_OUTSIDE},
      {"on the edge", 0, 50, UIS_SCROLL_OUTSIDE},
      {"first arrow", 7, 7, UIS_SCROLL_BACK},
      {"second arrow", 7, 190, UIS_SCROLL_FORWARD},
      {"thumb", 7, g.thumb.top + 5, UIS_SCROLL_THUMB},
      {"before the thumb", 7, 40, UIS_SCROLL_PAGEBACK},
      {"after the thumb", 7, 160, UIS_SCROLL_PAGEFORWARD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uistyle::ScrollHitPart(g, {0, 0, 15, 199}, c.x, c.y), c.part);
  }
}

// The real style manager follows a dragged thumb along the bar; a bar too
// short for the thumb to travel keeps its position.
TEST_F(ScrollBarTest, StyleDragFollowsTheMouse) {
  // Takes the test's own style out of the slot before the real style manager is made.
  styleSlot.reset();
  IMObject* styles = MakeUIStyleMgr();
  ASSERT_NE(styles, nullptr);
  struct Case {
    const char* name;
    RECT rect;
    int32_t y;
    double before, after;
  };
  const Case cases[] = {
      {"far above", {0, 0, 15, 199}, -50, 40, 0},
      {"far below", {0, 0, 15, 199}, 500, 40, 100},
      {"too short to travel", {0, 0, 15, 20}, 15, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = c.rect;
    bar->CtlResize(&r);
    double pos = c.before;
    MOUSEPKT p{MOUSE_LDRAG, 7, c.y, 0, bar, win.Ctl(), 0, 7, c.y};
    // The last two values are the range and the dragging flag. The style writes the new position
    // through the pointer to pos, from 0 for a mouse far above to 100 for one far below.
    MSGS_UIStyleScrollHit h{bar, &p, &pos, 100.0, 1};
    EXPECT_EQ(AsInt(styles->Msg(MSG_UIStyleScrollHit, MpPtr(&h))), UIS_SCROLL_THUMB);
    EXPECT_EQ(pos, c.after);
  }
  // Painting through the real style reaches the drawing interface.
  draw.ids.clear();
  bar->CtlDraw();
  EXPECT_FALSE(draw.ids.empty());
  styles->Release();
  // The real manager has been released, so the slot gets the fixture's own style again before the
  // test ends.
  styleSlot = std::make_unique<ctltest::SlotSwap>(hUIStyleMgr, &style);
}

}  // namespace

}  // namespace scroll_bar_test
