// The divider bar: drag steps that grow or shrink the control before it,
// steps its notify target refuses, the cursor, what it paints and the ids
// it leaves alone.
#include <memory>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/DividerBarImpl.h"
#include "controls/MakeMgrImpl.h"

namespace divider_bar_test {

namespace {

class WMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WMgrCaptureCtl) capture = reinterpret_cast<IMObject*>(mp);
    if (idMsg == MSG_WMgrSetCursor) cursor = static_cast<int32_t>(mp);
    if (idMsg == MSG_WMgrSetCursorPos) {
      const auto* p = reinterpret_cast<const int32_t*>(mp);
      moves.push_back({p[0], p[1]});
    }
    return nullptr;
  }
  IMObject* capture = nullptr;
  int32_t cursor = 0;
  std::vector<std::pair<int32_t, int32_t>> moves;
};

// Answers each step with the next answer of its list (1 when the list is out).
class Target : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_CtlDividerDrag) return nullptr;
    asked.push_back(*reinterpret_cast<const MSGS_CtlDividerDrag*>(mp));
    const size_t i = asked.size() - 1;
    return RtnInt(i < answers.size() ? answers[i] : 1);
  }
  std::vector<MSGS_CtlDividerDrag> asked;
  std::vector<int32_t> answers;
};

// The window holds a neighbour docked at one edge, the bar docked after it
// and a control that takes the rest.
class DividerBarTest : public ctltest::WindowFixture<WMgr, ctltest::AttrStyle> {
 protected:
  // mode CTRLLOC_LEFT: a bar dragged sideways; CTRLLOC_TOP: up and down.
  IControl* Build(int32_t mode) {
    neighbour = ctltest::NewControl(win.Ctl(), 10)->Ctl();
    CTRLLOC nl{CTRLLOC_ALL, 0, 0, 0, 0, 100};
    neighbour->CtlSetLoc(&nl);
    CTRLLOC bl{mode, 0, 0, 0, 0, 4};
    bar = MakeDividerBar(win.Ctl(), 11, &bl);
    rest = ctltest::NewControl(win.Ctl(), 12)->Ctl();
    win.Ctl()->CtlRelayout();
    return bar;
  }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    // The screen is the window moved by (500, 100).
    MOUSEPKT p{kind, x, y, 0, bar, win.Ctl(), 0, x + 500, y + 100};
    bar->CtlMouse(&p);
  }
  int32_t NeighbourSize() { return neighbour->CtlGetLoc()->size; }

  Target target;
  IControl* neighbour = nullptr;
  IControl* bar = nullptr;
  IControl* rest = nullptr;
};

TEST_F(DividerBarTest, EveryStepTakenWithoutNotifyTarget) {
  struct Case {
    const char* name;
    int32_t mode;
    bool vertical;
    int32_t cursor;
  };
  const Case cases[] = {
      {"docked left: dragged sideways", CTRLLOC_LEFT, true, 2},
      {"docked at the top: dragged up and down", CTRLLOC_TOP, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.mode);
    auto* impl = static_cast<CDividerBar*>(static_cast<IMObject*>(bar));
    EXPECT_EQ(impl->Vertical(), c.vertical);
    // The neighbour takes the bar's mode at the first step.
    EXPECT_EQ(neighbour->CtlGetLoc()->mode, CTRLLOC_ALL);
    const RECT start = *bar->CtlGetRect();
    const int32_t x = (start.left + start.right) / 2, y = (start.top + start.bottom) / 2;
    Mouse(MOUSE_LDOWN, x, y);
    EXPECT_EQ(wmgr.capture, bar);
    EXPECT_EQ(wmgr.cursor, c.cursor);
    const int32_t steps[][2] = {{10, 110}, {-5, 105}, {-60, 45}, {0, 45}};
    int32_t mx = x, my = y;
    for (const auto& s : steps) {
      (c.vertical ? mx : my) += s[0];
      Mouse(MOUSE_LDRAG, mx, my);
      EXPECT_EQ(neighbour->CtlGetLoc()->mode, c.mode);
      EXPECT_EQ(NeighbourSize(), s[1]);
      // The bar follows the neighbour's edge at once.
      const RECT& now = *bar->CtlGetRect();
      EXPECT_EQ(c.vertical ? now.left : now.top, s[1] + 1);
    }
    Mouse(MOUSE_LUP, mx, my);
    EXPECT_EQ(wmgr.capture, nullptr);
    EXPECT_TRUE(wmgr.moves.empty()) << "the mouse is never put back";
    EXPECT_GT(win.Count(MSG_WinRefresh), 0u) << "the window redraws";
    neighbour->Release();
    bar->Release();
    rest->Release();
  }
}

TEST_F(DividerBarTest, RefusedStepLeavesTheSizeAndPutsTheMouseBack) {
  Build(CTRLLOC_LEFT);
  bar->CtlSetNotify(&target);
  target.answers = {1, 0, 0, 1};
  Mouse(MOUSE_LDOWN, 102, 50);
  Mouse(MOUSE_LDRAG, 112, 50);  // taken: 110
  EXPECT_EQ(NeighbourSize(), 110);
  Mouse(MOUSE_LDRAG, 120, 60);  // refused
  EXPECT_EQ(NeighbourSize(), 110);
  ASSERT_EQ(wmgr.moves.size(), 1u);
  EXPECT_EQ(wmgr.moves[0], (std::pair<int32_t, int32_t>{612, 150})) << "back where the drag last stood";
  Mouse(MOUSE_LDRAG, 125, 60);  // refused again: still the last accepted point
  EXPECT_EQ(wmgr.moves.back(), (std::pair<int32_t, int32_t>{612, 150}));
  Mouse(MOUSE_LDRAG, 130, 60);  // taken: 5 more from the last step's start
  EXPECT_EQ(NeighbourSize(), 115);
  ASSERT_EQ(target.asked.size(), 4u);
  const int32_t want[][3] = {{10, 0, 11}, {8, 0, 11}, {5, 0, 11}, {5, 0, 11}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(target.asked[i].dx, want[i][0]);
    EXPECT_EQ(target.asked[i].dy, want[i][1]);
    EXPECT_EQ(target.asked[i].id, want[i][2]);
  }
  Mouse(MOUSE_LUP, 130, 60);
  neighbour->Release();
  bar->Release();
  rest->Release();
}

// A target that keeps the neighbour between 20 and 150 pixels, as the
// property sheet keeps its page tree: steps past either limit are refused.
TEST_F(DividerBarTest, TargetClampsTheNeighbour) {
  struct Clamp : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_CtlDividerDrag) return nullptr;
      const auto* r = reinterpret_cast<const MSGS_CtlDividerDrag*>(mp);
      const int32_t want = *size + r->dx;
      return RtnInt(want >= 20 && want <= 150 ? 1 : 0);
    }
    int32_t* size = nullptr;
  } clamp;
  Build(CTRLLOC_LEFT);
  clamp.size = &neighbour->CtlGetLoc()->size;
  bar->CtlSetNotify(&clamp);
  struct Step {
    int32_t x;
    int32_t size;
    bool refused;
  };
  // Each step's distance runs from where the previous step stood.
  const Step steps[] = {
      {142, 140, false},  // +40
      {162, 140, true},   // 160 is past 150
      {172, 150, false},  // +10: the largest exactly
      {182, 150, true},   // 160 again
      {52, 20, false},    // -130: the smallest exactly
      {50, 20, true},     // 18
  };
  Mouse(MOUSE_LDOWN, 102, 50);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.x);
    const size_t moves = wmgr.moves.size();
    Mouse(MOUSE_LDRAG, st.x, 50);
    EXPECT_EQ(NeighbourSize(), st.size);
    EXPECT_EQ(wmgr.moves.size(), moves + (st.refused ? 1 : 0));
    EXPECT_EQ(bar->CtlGetRect()->left, st.size + 1);
  }
  Mouse(MOUSE_LUP, 102, 50);
  neighbour->Release();
  bar->Release();
  rest->Release();
}

// Only a drag that began with a press on the bar moves anything.
TEST_F(DividerBarTest, DragWithoutPressDoesNothing) {
  Build(CTRLLOC_TOP);
  bar->CtlSetNotify(&target);
  Mouse(MOUSE_LDRAG, 50, 150);
  Mouse(MOUSE_LDOWN, 50, 102);
  Mouse(MOUSE_LUP, 50, 102);
  Mouse(MOUSE_LDRAG, 50, 180);
  EXPECT_TRUE(target.asked.empty());
  EXPECT_EQ(NeighbourSize(), 100);
  neighbour->Release();
  bar->Release();
  rest->Release();
}

// A bar with nothing before it still lays its parent out.
TEST_F(DividerBarTest, FirstChildHasNoNeighbour) {
  CTRLLOC bl{CTRLLOC_LEFT, 0, 0, 0, 0, 4};
  bar = MakeDividerBar(win.Ctl(), 11, &bl);
  win.Ctl()->CtlRelayout();
  Mouse(MOUSE_LDOWN, 2, 50);
  Mouse(MOUSE_LDRAG, 30, 50);
  Mouse(MOUSE_LUP, 30, 50);
  EXPECT_EQ(*bar->CtlGetRect(), (RECT{0, 0, 4, 299}));
  bar->Release();
}

TEST_F(DividerBarTest, PaintsInTheStyleColourAndLeavesForeignIds) {
  Build(CTRLLOC_LEFT);
  draw.rects.clear();
  bar->CtlDraw();
  EXPECT_EQ(draw.fill, 242u) << "element 2, state 4, attribute 2";
  const RECT r = *bar->CtlGetRect();
  EXPECT_EQ(draw.rects, (std::vector<RECT>{r, r})) << "filled, then saved under";
  EXPECT_EQ(AsU32(bar->Msg(MSG_DbOType, 0)), CTLTYPE_DIVIDERBAR);
  EXPECT_EQ(bar->DbId(), 11u) << "object ids go to the database object";
  EXPECT_EQ(bar->CtlGetWindow(), win.Ctl()) << "control ids go to the control base";
  // Any other id answers 0: a close request does not reach the window.
  EXPECT_EQ(bar->Msg(MSG_WinClose, 0), nullptr);
  EXPECT_EQ(win.Count(MSG_WinClose), 0u);
  neighbour->Release();
  bar->Release();
  rest->Release();
}

TEST_F(DividerBarTest, TemplateLine) {
  struct Case {
    const char16_t* line;
    bool made;
  };
  const Case cases[] = {
      {u"1230,LEFT,0,0,0,0,4,255,128", true},
      {u"1231,LEFT,0,0,0,0,4", true},
      {u"1232", false},
  };
  for (const Case& c : cases) {
    const char16_t* cursor = c.line;
    IControl* parent = win.Ctl();
    IControl* d = MakeDividerBarFromTemplate(&cursor, &parent);
    ASSERT_EQ(d != nullptr, c.made);
    if (!d) continue;
    EXPECT_EQ(d->CtlGetLoc()->size, 4);
    d->Release();
  }
  uint32_t n = 0;
  const MAKEKIND* kinds = CMakeMgr::BuiltIns(&n);
  bool found = false;
  for (uint32_t i = 0; i < n; ++i)
    if (std::u16string(kinds[i].keyword) == u"DIVIDERBAR") {
      found = true;
      EXPECT_EQ(kinds[i].kind, 0x1015u);
      EXPECT_EQ(kinds[i].factory, MakeDividerBarFromTemplate);
    }
  EXPECT_TRUE(found);
}

}  // namespace

}  // namespace divider_bar_test
