// Containers: the background each kind paints, what they ignore, and the
// layout that fills the offered rectangle.
#include "ControlTestUtil.h"

namespace container_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::Recorder;
using ctltest::SlotSwap;
using ctltest::SystemFixture;

class ContainerTest : public SystemFixture {};

// A UI-style manager that answers the container colour and logs the panel
// messages with their part.
struct Styles : IMObject {
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_UIStyleGetAttr: {
        const auto* a = reinterpret_cast<const MSGS_UIStyleGetAttr*>(mp);
        attr = {a->element, a->state, a->attribute, 0};
        return RtnU32(0xFF445566u);
      }
      case MSG_UIStyleDrawBack:
      case MSG_UIStyleDrawFrame:
        parts.push_back(reinterpret_cast<const MSGS_UIStylePart*>(mp)->part);
        ids.push_back(idMsg);
        return nullptr;
      case MSG_UIStyleDrawChildren:
        ids.push_back(idMsg);
        return nullptr;
    }
    return nullptr;
  }
  RECT attr{};
  std::vector<int32_t> parts;
  std::vector<MSGID> ids;
};

TEST_F(ContainerTest, Backgrounds) {
  struct Image : IMObject {
    void* Msg(MSGDISPATCH) override { return nullptr; }
  } image;
  enum Kind { kPlain, kStyleColour, kGradient, kTiled, kPanel, kPanelEx };
  struct Case {
    const char* name;
    Kind kind;
    uint32_t fill;  // the fill colour set, for plain fills
  };
  const Case cases[] = {
      {"colour 0 is the style's container colour", kStyleColour, 0xFF445566u},
      {"a set colour", kPlain, 0xFF102030u},
      {"the gradient colour value", kGradient, 0},
      {"a background image is tiled", kTiled, 0},
      {"a style panel", kPanel, 0},
      {"an extended container is a panel", kPanelEx, 0},
  };
  const RECT area{0, 0, 99, 49};
  const std::vector<MSGID> panel{MSG_UIStyleDrawBack, MSG_UIStyleDrawChildren, MSG_UIStyleDrawFrame};
  for (const Case& c : cases) {
    Styles styles;
    SlotSwap slot(hUIStyleMgr, &styles);
    FakeDraw draw;
    FakeWindow win;
    win.Ctl()->CtlSetDraw(&draw);
    CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 9};
    IControl* box = c.kind == kPanelEx ? MakeContainerEx(win.Ctl(), 3, &loc) : MakeContainer(win.Ctl(), 3);
    ASSERT_NE(box, nullptr);
    if (c.kind == kPlain) box->CtlSetBkColor(c.fill);
    if (c.kind == kGradient) box->CtlSetBkColor(CONTAINER_GRADIENT);
    if (c.kind == kTiled) box->Msg(MSG_CtlSetBkImage, MpPtr(&image));
    if (c.kind == kPanel) box->Msg(MSG_CtlSetStylePanel, 0);
    RECT offered = area;
    win.Ctl()->CtlResize(&offered);
    draw.ids.clear();
    draw.rects.clear();
    box->CtlDraw();
    switch (c.kind) {
      case kStyleColour:
        EXPECT_EQ(styles.attr, (RECT{2, 4, 2, 0})) << c.name;
        [[fallthrough]];
      case kPlain:
        EXPECT_EQ(draw.fill, c.fill) << c.name;
        EXPECT_EQ(draw.ids, (std::vector<MSGID>{MSG_DrawSetFillColor, MSG_DrawFillRect, MSG_DrawSaveRect}))
            << c.name;
        break;
      case kGradient:
        EXPECT_EQ(draw.gradient,
                  (RECT{0, static_cast<int32_t>(0xFF381F1Fu), static_cast<int32_t>(0xFFC08F83u), 0}));
        EXPECT_EQ(draw.ids, (std::vector<MSGID>{MSG_DrawGradientRect, MSG_DrawSaveRect})) << c.name;
        break;
      case kTiled:
        EXPECT_EQ(static_cast<IMObject*>(draw.tiled), &image);
        EXPECT_EQ(draw.ids, (std::vector<MSGID>{MSG_DrawImageTiled, MSG_DrawSaveRect})) << c.name;
        break;
      case kPanel:
      case kPanelEx:
        EXPECT_EQ(styles.ids, panel) << c.name;
        EXPECT_EQ(styles.parts, (std::vector<int32_t>(2, c.kind == kPanel ? 14 : 0))) << c.name;
        EXPECT_TRUE(draw.ids.empty()) << c.name;
        break;
    }
    for (const RECT& r : draw.rects) EXPECT_EQ(r, area) << c.name;
  }
}

// Keys, closing and relayout requests do nothing in a container; in
// particular Esc does not end the program.
TEST_F(ContainerTest, IgnoredRequests) {
  Recorder script, parentLog;
  SlotSwap slot(hScriptMgr, &script);
  FakeWindow win;
  CTRLLOC loc{};
  for (IControl* box : {MakeContainer(win.Ctl(), 1), MakeContainerEx(win.Ctl(), 2, &loc)}) {
    EXPECT_EQ(box->DbOType(), CTLTYPE_CONTAINER);
    EXPECT_FALSE(box->CtlKey(27));
    EXPECT_EQ(box->Msg(MSG_WinClose, 0), nullptr);
    EXPECT_EQ(box->Msg(MSG_DlgRelayout, 0), nullptr);
    EXPECT_EQ(box->Msg(MSG_ImgPaint, 0), nullptr);
    // The database and control protocols still reach the base.
    EXPECT_EQ(box->DbParent(), win.Ctl());
    EXPECT_EQ(box->CtlGetWindow(), win.Ctl());
  }
  EXPECT_TRUE(script.texts.empty());
  EXPECT_EQ(win.Count(MSG_WinClose), 0u);
}

// A container ignores its location, fills the rectangle and leaves it whole
// for the next sibling; hidden, it is not laid out and paints nothing. A
// container without parent (a drop-down's holder) lays out from what it is
// given.
TEST_F(ContainerTest, Layout) {
  FakeDraw draw;
  FakeWindow win;
  win.Ctl()->CtlSetDraw(&draw);
  IControl* box = MakeContainer(win.Ctl(), 1);
  CTRLLOC loc{CTRLLOC_LEFT, 0, 0, 0, 0, 30};
  box->CtlSetLoc(&loc);
  IControl* kid = ctltest::NewControl(box, 2)->Ctl();
  CTRLLOC top{CTRLLOC_TOP, 0, 0, 0, 0, 10};
  kid->CtlSetLoc(&top);
  IControl* next = ctltest::NewControl(win.Ctl(), 3)->Ctl();
  CTRLLOC left{CTRLLOC_LEFT, 0, 0, 0, 0, 30};
  next->CtlSetLoc(&left);
  RECT offered{0, 0, 199, 99};
  win.Ctl()->CtlResize(&offered);
  EXPECT_EQ(*box->CtlGetRect(), (RECT{0, 0, 199, 99}));
  EXPECT_EQ(*box->CtlGetInnerRect(), (RECT{0, 11, 199, 99}))
      << "the docked child shrank the container's inner";
  EXPECT_EQ(*kid->CtlGetRect(), (RECT{0, 0, 199, 10}));
  EXPECT_EQ(*next->CtlGetRect(), (RECT{0, 0, 30, 99}));
  EXPECT_EQ(box->CtlGetDraw(), &draw);

  box->CtlShow(false);
  draw.ids.clear();
  box->CtlDraw();
  EXPECT_TRUE(draw.ids.empty());

  IControl* holder = MakeContainer(nullptr, 999);
  RECT popup{5, 5, 60, 80};
  holder->CtlResize(&popup);
  EXPECT_EQ(*holder->CtlGetRect(), popup);
  holder->CtlDraw();  // no drawing interface: nothing
  holder->Release();
}

}  // namespace

namespace {

// Containers painted by the real rasteriser into a back buffer: a blue
// container over the whole window and, in a control placed inside it, a
// green one; both edges of each rectangle are painted.
TEST_F(ContainerTest, PaintsIntoABackBuffer) {
  const RECT rc{0, 0, 80, 50};
  MRef<IBkImage> image(MakeBkImage(80, 50, nullptr, &rc));
  ASSERT_TRUE(image);
  MRef<IDraw> draw(MakeDraw(image.get()));
  ASSERT_TRUE(draw);
  ctltest::FakeWindow win;
  win.Ctl()->CtlSetDraw(draw.get());
  IControl* back = MakeContainer(win.Ctl(), 1);
  back->CtlSetBkColor(0xFFFF0000u);
  IControl* cell = ctltest::NewControl(back, 2)->Ctl();
  CTRLLOC loc{CTRLLOC_PARENT, 10, 10, 29, 19, 0};
  cell->CtlSetLoc(&loc);
  IControl* front = MakeContainer(cell, 3);
  front->CtlSetBkColor(0xFF00FF00u);
  RECT offered{0, 0, 79, 49};
  win.Ctl()->CtlResize(&offered);
  win.Ctl()->CtlDraw();
  const uint32_t blue = draw->GetPixel(0, 0);
  const uint32_t green = draw->GetPixel(10, 10);
  struct Case {
    int32_t x, y;
    bool green;
  };
  const Case cases[] = {{9, 9, false},   {10, 10, true},  {29, 19, true}, {30, 19, false},
                        {29, 20, false}, {79, 49, false}, {20, 15, true}};
  for (const Case& c : cases)
    EXPECT_EQ(draw->GetPixel(c.x, c.y), c.green ? green : blue) << c.x << "," << c.y;
  // Colour values hold red in the lowest byte; pixels are the bytes blue,
  // green, red, alpha.
  EXPECT_EQ(blue, 0xFF0000FFu);
  EXPECT_EQ(green, 0xFF00FF00u);
}

}  // namespace

}  // namespace container_test
