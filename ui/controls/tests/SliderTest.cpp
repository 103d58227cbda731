// The sliders: geometry, the thumb dragged past both ends, the
// notifications, stored positions beyond the largest value, what each kind
// paints, and the template lines.
#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/MakeMgrImpl.h"
#include "controls/SliderImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace slider_test {

namespace {

using ctltest::FakeDraw;

// The notify target: each notification with the position it could read.
class Target : public IMObject {
 public:
  // Reads the position through the sender while the notification is still being handled, so a note
  // shows what a real target could see at that moment, not the value after the call returns.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SliderMoving || idMsg == MSG_SliderReleased) {
      const auto* r = reinterpret_cast<const MSGS_SliderNotify*>(mp);
      got.push_back({idMsg, r->id, r->slider->SliderGetPos()});
    }
    return nullptr;
  }
  struct Note {
    MSGID id;
    int32_t slider, pos;
    // The defaulted comparison lets a test check a whole vector of notes at once, which pins the
    // order and number of notifications as well as their contents.
    bool operator==(const Note&) const = default;
  };
  std::vector<Note> got;
};

// Stands in for the window manager and keeps the last capture, focus and cursor requests. It
// routes nothing, so tests hand mouse packets to the slider themselves.
class WMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    // A request with a zero mp is stored as null, which is how the tests see the mouse being let
    // go.
    if (idMsg == MSG_WMgrCaptureCtl) capture = reinterpret_cast<IMObject*>(mp);
    if (idMsg == MSG_WMgrSetFocusCtl) ++focusCalls, focus = reinterpret_cast<IMObject*>(mp);
    if (idMsg == MSG_WMgrSetCursor) cursor = static_cast<int32_t>(mp);
    return nullptr;
  }
  IMObject* capture = nullptr;
  // A dummy non-null value that is only compared and must not be dereferenced. It makes a later
  // null prove that a focus request with no control really arrived.
  IMObject* focus = reinterpret_cast<IMObject*>(1);
  int focusCalls = 0;
  int32_t cursor = 0;
};

// A drawing interface that also keeps the pen colours and the frames.
class Draw : public FakeDraw {
 public:
  // Records first and then passes every message on, so the base class still answers the slider and
  // keeps its own records. Frames and rectangles are copied out of mp, so the records don't depend
  // on the caller's structures.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DrawSetPenColor) pens.push_back(static_cast<uint32_t>(mp));
    if (idMsg == MSG_DrawSetFillColor) fills.push_back(static_cast<uint32_t>(mp));
    if (idMsg == MSG_DrawFrame3D) frames.push_back(reinterpret_cast<const MSGS_DrawFrame3D*>(mp)->style);
    if (idMsg == MSG_DrawRestoreRect) restored.push_back(*reinterpret_cast<const RECT*>(mp));
    return FakeDraw::Msg(idMsg, mp);
  }
  std::vector<uint32_t> pens, fills;
  std::vector<int32_t> frames;
  std::vector<RECT> restored;
};

class SliderTest : public ctltest::WindowFixture<WMgr, ctltest::AttrStyle, Draw> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A recognisable parent background: WhatEachKindPaints expects 61 as the first fill of the
    // kind that paints its own background.
    win.Ctl()->CtlSetBkColor(61);
  }
  // A slider of either kind at the rectangle, notifying the target.
  ISliderCtl* Place(bool second, RECT r) {
    // Made without a location, so the rectangle comes from CtlResize below. The id 40 is the one
    // expected in the notes. The caller has to release the slider.
    ISliderCtl* s = second ? MakeSlider2(win.Ctl(), 40, nullptr) : MakeSlider(win.Ctl(), 40, nullptr);
    EXPECT_NE(s, nullptr);
    s->CtlResize(&r);
    s->CtlSetNotify(&target);
    return s;
  }
  // Goes up to the shared IMObject base and down again to reach the geometry accessors. The
  // downcast is unchecked, so pass only sliders made by the two slider makers.
  static CSliderBase* Impl(ISliderCtl* s) { return static_cast<CSliderBase*>(static_cast<IMObject*>(s)); }
  // Calls the slider directly without any routing, so a drag or release reaches it even when it
  // doesn't hold the capture.
  void Mouse(ISliderCtl* s, int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{kind, x, y, 0, s, win.Ctl(), 0, x, y};
    s->CtlMouse(&p);
  }
  // The middle of the thumb as the slider last worked it out.
  static std::pair<int32_t, int32_t> ThumbMiddle(ISliderCtl* s) {
    // Draws first because the thumb rectangle may be out of date until the slider has worked it
    // out again. With the default position in {10,10,50,230} the thumb is {12,109,47,131} and the
    // middle is 29, 120.
    s->CtlDraw();
    const RECT& t = Impl(s)->Thumb();
    return {(t.left + t.right) / 2, (t.top + t.bottom) / 2};
  }

  Target target;
};

// Frame = the rectangle less 2 on every side. Vertical {10,10,50,230}: frame
// {12,12,48,228}, half width 18, k 11, groove 194 long. Horizontal
// {10,10,230,40}: frame {12,12,228,38}, half height 13, k 8, groove 200 long.
TEST_F(SliderTest, Geometry) {
  struct Case {
    const char* name;
    RECT where;
    int32_t largest, pos;
    RECT groove, thumb;
  };
  const RECT vert{10, 10, 50, 230}, horz{10, 10, 230, 40};
  const RECT vGroove{28, 23, 32, 217}, hGroove{20, 23, 220, 27};
  const Case cases[] = {
      {"vertical at 0: the bottom", vert, 255, 0, vGroove, {12, 206, 47, 228}},
      {"vertical at the largest: the top", vert, 255, 255, vGroove, {12, 12, 47, 34}},
      {"vertical halfway", vert, 255, 128, vGroove, {12, 109, 47, 131}},
      {"vertical beyond the largest stays at the top", vert, 255, 300, vGroove, {12, 12, 47, 34}},
      {"vertical below 0 stays at the bottom", vert, 255, -40, vGroove, {12, 206, 47, 228}},
      {"largest 0 keeps the thumb at the bottom", vert, 0, 10, vGroove, {12, 206, 47, 228}},
      {"horizontal at 0: the right end", horz, 255, 0, hGroove, {212, 12, 228, 37}},
      {"horizontal at the largest: the left end", horz, 255, 255, hGroove, {12, 12, 28, 37}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ISliderCtl* s = Place(false, c.where);
    s->SliderSetMax(c.largest);
    // No explicit draw is needed before the rectangles are read, since setting a value redraws the
    // slider and that brings the geometry up to date.
    s->SliderSetPos(c.pos);
    // The longer side decides the direction: 40 wide by 220 high is vertical, 220 wide by 30 high
    // is horizontal.
    EXPECT_EQ(Impl(s)->Vertical(), c.where.bottom - c.where.top > c.where.right - c.where.left);
    EXPECT_EQ(Impl(s)->Groove(), c.groove);
    EXPECT_EQ(Impl(s)->Thumb(), c.thumb);
    s->Release();
  }
}

TEST_F(SliderTest, DraggedPastBothEnds) {
  struct Case {
    const char* name;
    bool second;
    RECT where;
    int32_t toX, toY;  // where the drag goes
    int32_t pos;
  };
  const RECT vert{10, 10, 50, 230}, horz{10, 10, 230, 40};
  const Case cases[] = {
      {"vertical to the top", false, vert, 30, 11, 255},   {"vertical far above", false, vert, 30, -500, 255},
      {"vertical to the bottom", false, vert, 30, 229, 0}, {"vertical far below", false, vert, 30, 5000, 0},
      {"horizontal to the left", true, horz, 11, 25, 255}, {"horizontal far right", true, horz, 900, 25, 0},
      {"horizontal far left", true, horz, -900, 25, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target belongs to the fixture and is shared by all cases, so earlier notes must go
    // before the exact comparison below.
    target.got.clear();
    ISliderCtl* s = Place(c.second, c.where);
    EXPECT_EQ(s->SliderGetPos(), 128);
    EXPECT_EQ(s->SliderGetMax(), 255);
    const auto [mx, my] = ThumbMiddle(s);
    Mouse(s, MOUSE_LDOWN, mx, my);
    EXPECT_EQ(wmgr.capture, static_cast<IMObject*>(s));
    EXPECT_EQ(wmgr.focus, nullptr) << "the keyboard focus goes to no control";
    // Drawing and hit testing have to round alike here. The middle at 120 is 97 pixels above the
    // groove's end, and 97 * 256 / 194 gives 128 again.
    EXPECT_EQ(s->SliderGetPos(), 128) << "pressing the thumb's middle keeps the position";
    Mouse(s, MOUSE_LDRAG, c.toX, c.toY);
    EXPECT_EQ(s->SliderGetPos(), c.pos);
    Mouse(s, MOUSE_LUP, c.toX, c.toY);
    EXPECT_EQ(s->SliderGetPos(), c.pos);
    EXPECT_EQ(wmgr.capture, nullptr);
    const std::vector<Target::Note> want = {
        {MSG_SliderMoving, 40, 128}, {MSG_SliderMoving, 40, c.pos}, {MSG_SliderReleased, 40, c.pos}};
    EXPECT_EQ(target.got, want) << "the press tells the position from before it";
    s->Release();
  }
}

TEST_F(SliderTest, PressesThatTakeNoThumb) {
  ISliderCtl* s = Place(false, {10, 10, 50, 230});
  s->CtlDraw();
  // A copy, not a reference, so the points below stay fixed whatever the slider recalculates
  // during the presses.
  const RECT t = Impl(s)->Thumb();
  struct Case {
    const char* name;
    int32_t x, y;
  };
  const Case cases[] = {
      {"the thumb's top edge", (t.left + t.right) / 2, t.top},
      {"the thumb's left edge", t.left, (t.top + t.bottom) / 2},
      {"the groove above the thumb", 30, 40},
  };
  // The thumb's top and left edges don't count as inside it, and a press in the groove doesn't
  // make the thumb jump. Such presses leave capture, focus, position and target untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(s, MOUSE_LDOWN, c.x, c.y);
    EXPECT_EQ(wmgr.capture, nullptr);
    EXPECT_EQ(wmgr.focusCalls, 0);
    EXPECT_TRUE(target.got.empty());
    EXPECT_EQ(s->SliderGetPos(), 128);
  }
  EXPECT_EQ(wmgr.cursor, WMCSR_ARROW);
  // The right button only tells the target it let go.
  Mouse(s, MOUSE_RDOWN, 30, 40);
  ASSERT_EQ(target.got.size(), 1u);
  EXPECT_EQ(target.got[0].id, MSG_SliderReleased);
  // Without a target the same press must be harmless, and the count stays at the one note from
  // before.
  s->CtlSetNotify(nullptr);
  Mouse(s, MOUSE_RDOWN, 30, 40);
  EXPECT_EQ(target.got.size(), 1u);
  s->Release();
}

TEST_F(SliderTest, StoredPositionBeyondTheLargestIsClampedByTheNextDrag) {
  ISliderCtl* s = Place(false, {10, 10, 50, 230});
  EXPECT_EQ(s->SliderSetPos(300), 128) << "answers the old position";
  EXPECT_EQ(s->SliderGetPos(), 300);
  EXPECT_EQ(s->SliderSetMax(100), 255) << "answers the old largest value";
  EXPECT_EQ(s->SliderSetMax(255), 100);
  EXPECT_EQ(s->SliderGetPos(), 300) << "the largest value does not move the position";
  const auto [mx, my] = ThumbMiddle(s);
  Mouse(s, MOUSE_LDOWN, mx, my);
  // The press itself recalculates the position. The thumb is drawn at the top with its centre at
  // 23, so 194 * 256 / 194 = 256, which is limited to the largest value, 255.
  EXPECT_EQ(s->SliderGetPos(), 255);
  // From the top, each pixel down is 256 / 194 of a unit.
  Mouse(s, MOUSE_LDRAG, mx, my + 2);
  // Two pixels down leave 192 of the groove's 194 pixels: 192 * 256 / 194 = 253.4, cut to 253.
  EXPECT_EQ(s->SliderGetPos(), 253);
  Mouse(s, MOUSE_LUP, mx, my + 2);
  s->Release();
}

// A slider too small for a groove keeps its position under the mouse.
TEST_F(SliderTest, TinySliderHasNoPositionUnderTheMouse) {
  // Taking 2 off every side leaves these rectangles a frame of zero or negative size, so there is
  // no groove length to divide by. Position 7 must survive both the drag and the release.
  for (const RECT& r : {RECT{0, 0, 3, 3}, RECT{0, 0, 4, 4}, RECT{5, 5, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << r);
    ISliderCtl* s = Place(false, r);
    s->SliderSetPos(7);
    Mouse(s, MOUSE_LDRAG, 1, 1);
    Mouse(s, MOUSE_LUP, 200, 200);
    EXPECT_EQ(s->SliderGetPos(), 7);
    s->Release();
  }
}

TEST_F(SliderTest, WhatEachKindPaints) {
  struct Case {
    const char* name;
    bool second;
    bool fillsBack;  // the rectangle in the parent's background
    uint32_t pen;    // the outline colour
    bool restores;   // the save-under copy first
    bool refreshes;  // the window's screen copy after
  };
  const Case cases[] = {
      {"SLIDER", false, true, 98, false, true},
      {"SLIDER2", true, false, 241, true, false},  // style element 2, state 4, attribute 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ISliderCtl* s = Place(c.second, {10, 10, 50, 230});
    s->SliderSetThumbColor(0xD01010B0u);
    s->SliderSetGrooveColor(0xFF00FF00u);
    // Drops whatever placing the slider and setting its colours painted, so the lists below
    // describe exactly one draw.
    draw.pens.clear(), draw.fills.clear(), draw.frames.clear(), draw.restored.clear(), draw.rects.clear();
    win.log.clear();
    s->CtlDraw();
    EXPECT_EQ(draw.pens, std::vector<uint32_t>{c.pen});
    std::vector<uint32_t> fills = {0xFF00FF00u, 0xD01010B0u};
    // The background has to come first, or it would cover the groove and thumb. SLIDER2 restores
    // the saved rectangle instead and so has no such fill.
    if (c.fillsBack) fills.insert(fills.begin(), 61u);
    EXPECT_EQ(draw.fills, fills) << "background, groove, thumb";
    EXPECT_EQ(draw.frames, std::vector<int32_t>{4}) << "the thumb's raised frame";
    EXPECT_EQ(draw.restored.size(), c.restores ? 1u : 0u);
    if (c.restores) {
      EXPECT_EQ(draw.restored[0], (RECT{10, 10, 50, 230}));
    }
    EXPECT_EQ(win.Count(MSG_WinRefresh) > 0, c.refreshes);
    // A hidden slider paints nothing.
    s->CtlShow(false);
    // Cleared after hiding, so anything CtlShow painted doesn't count and only the explicit draw
    // is judged.
    draw.pens.clear();
    s->CtlDraw();
    EXPECT_TRUE(draw.pens.empty());
    s->Release();
  }
  // Every value change redraws.
  ISliderCtl* s = Place(true, {10, 10, 50, 230});
  draw.pens.clear();
  s->SliderSetPos(3);
  s->SliderSetMax(9);
  // One draw sets the pen once, as the cases above show, so two pen colours mean two redraws, one
  // for each setter.
  EXPECT_EQ(draw.pens.size(), 2u);
  EXPECT_EQ(AsU32(s->Msg(MSG_DbOType, 0)), CTLTYPE_SLIDER);
  s->Release();
}

TEST_F(SliderTest, TemplateLines) {
  // After the id and location a line may give the largest value and then the position; left out,
  // they are 255 and 128. They are independent: a largest value of 50 alone leaves the position at
  // 128, beyond the end, and it isn't clamped.
  struct Case {
    const char* name;
    TPLFACTORY make;
    const char16_t* line;
    bool made;
    int32_t largest, pos;
  };
  const Case cases[] = {
      {"both values", MakeSliderFromTemplate, u"708,PARENT,10,10,200,20,0,100,40", true, 100, 40},
      {"defaults", MakeSlider2FromTemplate, u"709,PARENT,10,10,200,20,0", true, 255, 128},
      {"position missing", MakeSliderFromTemplate, u"710,PARENT,10,10,200,20,0,50", true, 50, 128},
      {"location missing", MakeSliderFromTemplate, u"711", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The factory moves this copy, so c.line still marks the start for the check that a refused
    // line consumed nothing.
    const char16_t* cursor = c.line;
    IControl* parent = win.Ctl();
    auto* s = static_cast<ISliderCtl*>(c.make(&cursor, &parent));
    ASSERT_EQ(s != nullptr, c.made);
    if (!s) {
      EXPECT_EQ(cursor, c.line) << "a failed line leaves the cursor";
      continue;
    }
    EXPECT_EQ(s->SliderGetMax(), c.largest);
    EXPECT_EQ(s->SliderGetPos(), c.pos);
    EXPECT_EQ(s->DbParent(), win.Ctl());
    s->Release();
  }
  uint32_t n = 0;
  const MAKEKIND* kinds = CMakeMgr::BuiltIns(&n);
  for (uint32_t i = 0; i < n; ++i) {
    const std::u16string k = kinds[i].keyword;
    if (k != u"SLIDER" && k != u"SLIDER2") continue;
    EXPECT_EQ(kinds[i].factory, k == u"SLIDER" ? MakeSliderFromTemplate : MakeSlider2FromTemplate);
    // Both keywords share one kind id, so only the factory tells them apart.
    EXPECT_EQ(kinds[i].kind, 0x100Cu);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Real input on the headless back end: the window manager routes the
// injected press, drag and release to the slider, which holds the mouse.

namespace {

class SliderInputTest : public shelltest::ShellTest {};

TEST_F(SliderInputTest, DraggedPastTheTopAndBackPastTheBottom) {
  CWindowM* host = Make(WINTYPE_DOCUMENT, 100, 100, 300, 300);
  ASSERT_NE(host, nullptr);
  CTRLLOC loc{CTRLLOC_PARENT, 40, 20, 80, 240, 0};
  ISliderCtl* s = MakeSlider2(host->Ctl(), 708, &loc);
  ASSERT_NE(s, nullptr);
  // The layout gives the slider its rectangle from loc. It must come before the draw and before
  // the thumb is read, or the press would aim at the wrong place.
  host->Msg(MSG_WinLayout, 0);
  s->CtlDraw();
  struct Target : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_SliderReleased) ++released;
      if (idMsg == MSG_SliderMoving) ++moving;
      return nullptr;
    }
    int moving = 0, released = 0;
  } target;
  s->CtlSetNotify(&target);
  // Turns a point of the host window into screen coordinates, which injected input uses. The
  // window manager overwrites pt in place.
  auto screen = [&](int32_t x, int32_t y) {
    int32_t pt[2] = {x, y};
    MSGS_WMgrPoint conv{host->Ctl(), pt};
    pgp[hWinMgr]->Msg(MSG_WMgrToScreen, MpPtr(&conv));
    return std::pair<int32_t, int32_t>{pt[0], pt[1]};
  };
  const RECT t = static_cast<CSliderBase*>(static_cast<IMObject*>(s))->Thumb();
  const auto [x, y] = screen((t.left + t.right) / 2, (t.top + t.bottom) / 2);
  plat->InjectMove(x, y);
  Pump();
  // The press lands one pixel below the thumb's centre, still well inside it, so the slider takes
  // the mouse.
  plat->InjectMove(x, y + 1);
  Pump();
  plat->InjectButton(wplat::kButtonLeft, true);
  Pump();
  EXPECT_EQ(pgp[hWinMgr]->Msg(MSG_WMgrGetCaptureCtl, 0), static_cast<IMObject*>(s));
  // Far above the window: the slider holds the mouse and stops at 255.
  plat->InjectMove(x, y - 400);
  Pump();
  EXPECT_EQ(s->SliderGetPos(), 255);
  plat->InjectMove(x, y + 600);
  Pump();
  EXPECT_EQ(s->SliderGetPos(), 0);
  plat->InjectButton(wplat::kButtonLeft, false);
  Pump();
  EXPECT_EQ(s->SliderGetPos(), 0);
  // The press and the two long drags each tell the target at least once. It is a lower bound,
  // since more moves may be delivered, while the release must be told exactly once.
  EXPECT_GE(target.moving, 3);
  EXPECT_EQ(target.released, 1);
  EXPECT_EQ(pgp[hWinMgr]->Msg(MSG_WMgrGetCaptureCtl, 0), nullptr);
}

}  // namespace

}  // namespace slider_test
