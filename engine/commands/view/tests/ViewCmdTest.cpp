// The view commands on a stand-in canvas and processor: what a DYNPAN
// drag does in each mode, the keys that choose the mode, the wheel, and
// the zoom keywords.
#include <cmath>

#include "commands/CmdSettingsImpl.h"
#include "commands/tests/CmdTestImpl.h"
#include "commands/view/ViewImpl.h"

using namespace cmdtest;
using namespace viewcmd;

namespace {

GVIEW StartView() {
  GVIEW v{};
  v.centre = {10, 20, 0};
  v.width = 200;
  v.height = 100;
  v.depth = 50;
  v.direction = {0, 0, -1};
  v.up = {0, 1, 0};
  return v;
}
GPVIEWINFO Info() {
  GPVIEWINFO i{};
  i.winWidth = 200;
  i.winHeight = 100;
  i.devWidth = 800;
  i.devHeight = 400;
  i.xAxis = {1, 0, 0};
  i.yAxis = {0, 1, 0};
  i.zAxis = {0, 0, 1};
  return i;
}
void ExpectNear(const GPOINT3D& a, const GPOINT3D& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(DynPanDrag, EachModeFromTheViewKeptWhenItBegan) {
  const DragStart s{StartView(), Info(), POINT{100, 100}, POINT{400, 200}};
  // Zoom: 64 pixels down double the size, 64 up halve it.
  GVIEW z = DragView(kZoom, s, s.mouse, POINT{100, 164}, s.view);
  EXPECT_DOUBLE_EQ(z.width, 400);
  EXPECT_DOUBLE_EQ(z.height, 200);
  z = DragView(kZoom, s, s.mouse, POINT{100, 36}, s.view);
  EXPECT_DOUBLE_EQ(z.width, 100);
  EXPECT_DOUBLE_EQ(z.height, 50);
  // Pan: the drawing follows the mouse, at the view's scale.
  const GVIEW p = DragView(kPan, s, POINT{100, 100}, POINT{140, 120}, s.view);
  ExpectNear(p.centre, GPOINT3D{0, 25, 0});
  // A pitch over the whole canvas height, and a yaw over its width, turn
  // once round and come back to where they began; half of it looks back.
  for (int32_t mode : {kPitch, kYaw}) {
    const POINT whole = mode == kPitch ? POINT{100, 100 - 400} : POINT{100 - 800, 100};
    const GVIEW t = DragView(mode, s, s.mouse, whole, s.view);
    ExpectNear(t.direction, s.view.direction);
    ExpectNear(t.up, s.view.up);
    const POINT half = mode == kPitch ? POINT{100, 100 - 200} : POINT{100 - 400, 100};
    ExpectNear(DragView(mode, s, s.mouse, half, s.view).direction, GPOINT3D{0, 0, 1});
  }
  // Roll: a quarter turn of the mouse about the window centre turns the up
  // direction a quarter turn about the line of sight.
  const DragStart r{StartView(), Info(), POINT{500, 200}, POINT{400, 200}};
  const GVIEW rolled = DragView(kRoll, r, r.mouse, POINT{400, 300}, r.view);
  EXPECT_NEAR(std::fabs(rolled.up.x), 1, 1e-9);
  EXPECT_NEAR(rolled.up.y, 0, 1e-9);
}

class ViewCmdTest : public MgrFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MgrFixture::SetUp());
    for (auto [slot, obj] :
         {std::pair<uint32_t, IMObject*>{hDocMgr, &docmgr}, {hWinMgr, &winmgr}, {hCmdRcvr, &prompt}})
      pgp[slot] = obj;
    view = StartView();
    proc.hook = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case MSG_GPGetView:
          return &view;
        case MSG_GPGetViewInfo:
          *reinterpret_cast<GPVIEWINFO*>(mp) = Info();
          return nullptr;
        case MSG_GPSetView:
          view = *reinterpret_cast<const GVIEW*>(mp);
          return nullptr;
        case MSG_GPZoomAt:
          zoomFactor = reinterpret_cast<const MSGS_GPZoomAt*>(mp)->factor;
          return nullptr;
        case MSG_GPGetViewSize:
          reinterpret_cast<GVIEW*>(mp)->width = view.width;
          reinterpret_cast<GVIEW*>(mp)->height = view.height;
          return nullptr;
        case MSG_GPPixelSize:
          *reinterpret_cast<double*>(mp) = 0.25;
          return RtnU32(1);
      }
      return nullptr;
    };
    canvas.Answer(MSG_CnvGetGDraw, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&proc)));
    canvas.Answer(MSG_CnvGetView, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&docview)));
    docmgr.Answer(MSG_DMgrGetCurCanvas, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&canvas)));
    winmgr.hook = [this](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_WMgrIsShiftDown) return RtnBool(shift);
      if (id == MSG_WMgrIsKeyDown) return RtnBool(keys.find(static_cast<char>(mp)) != std::string::npos);
      return nullptr;
    };
  }
  void TearDown() override {
    for (uint32_t s : {hDocMgr, hWinMgr, hCmdRcvr, hCurCanvas}) pgp[s] = nullptr;
    MgrFixture::TearDown();
  }
  void Mouse(int32_t kind, int32_t x, int32_t y, int32_t extra = 0) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.extra = extra;
    p.target = reinterpret_cast<IControl*>(static_cast<IMObject*>(&canvas));
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  void MouseOn(IMObject* on, int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.target = reinterpret_cast<IControl*>(on);
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  Recorder docmgr, winmgr, prompt, proc, canvas, docview;
  GVIEW view{};
  double zoomFactor = 0;
  bool shift = false;
  std::string keys;
};

TEST_F(ViewCmdTest, DynPanModesFollowTheKeysHeldAndShiftWins) {
  struct Case {
    const char* name;
    bool shift;
    const char* keys;
    double width;     // after a drag 64 pixels down
    GPOINT3D centre;  // after it
  } cases[] = {
      {"none: pan", false, "", 200, {10, 36, 0}},
      {"Shift: zoom", true, "", 400, {10, 20, 0}},
      {"Shift and R: zoom", true, "R", 400, {10, 20, 0}},
      {"P: pitch, size kept", false, "P", 200, {10, 20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = StartView();
    EXPECT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"DYNPAN"))), 1);
    IMObject* cmd = pgp[hCurCmd];
    ASSERT_NE(cmd, pgp[hRootCmd]);
    shift = c.shift;
    keys = c.keys;
    // A mode begins at the first move made in it.
    Mouse(MOUSE_LDOWN, 100, 100);
    Mouse(MOUSE_LDRAG, 100, 100);
    Mouse(MOUSE_LDRAG, 100, 132);
    Mouse(MOUSE_LDRAG, 100, 164);
    Mouse(MOUSE_LUP, 100, 164);
    EXPECT_DOUBLE_EQ(view.width, c.width);
    ExpectNear(view.centre, c.centre);
    // The document view keeps the record, so that its regeneration does not undo the drag.
    EXPECT_GT(Count(&docview, MSG_ViewSetState), 0);
    // Typed keys are taken, and Enter ends it.
    EXPECT_EQ(AsInt(cmd->Msg(MSG_CmdKey, 'x')), 1);
    EXPECT_EQ(pgp[hCurCmd], cmd);
    cmd->Msg(MSG_CmdKey, 13);
    EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  }
}

TEST_F(ViewCmdTest, TheWheelZoomsAboutTheMouseAndTheKeywordsScale) {
  mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"DYNPAN"));
  for (const auto& [extra, factor] : {std::pair<int32_t, double>{120, 0.707}, {0, 1.414}, {-120, 1.414}}) {
    Mouse(MOUSE_WHEEL, 5, 5, extra);
    EXPECT_DOUBLE_EQ(zoomFactor, factor) << extra;
  }
  Mouse(MOUSE_RDOWN, 5, 5);
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  view = StartView();
  view.width = 123.456789;
  view.depth = 7.25;
  mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"ZIN"));
  EXPECT_DOUBLE_EQ(view.width, 61.7283945);
  mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"ZOUT"));
  EXPECT_EQ(view.width, 123.456789);
  EXPECT_EQ(view.height, 100);
  EXPECT_EQ(view.depth, 7.25);
  // Without a canvas nothing happens.
  docmgr.answers.clear();
  view.width = 1;
  mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"ZIN"));
  EXPECT_EQ(view.width, 1);
}

TEST(RtPanGeometry, TheShownPartFollowsTheDragAndTheDropMovesTheView) {
  const struct {
    int32_t dx, dy;
    RECT shown;
  } cases[] = {
      {0, 0, {400, 300, 799, 599}},
      {30, -10, {370, 310, 769, 609}},
      {-400, 300, {800, 0, 1199, 299}},   // to the image's edge
      {-900, 0, {1300, 300, 1699, 599}},  // beyond it: nothing new is drawn there
  };
  for (const auto& c : cases) {
    const RECT r = RtPanShown(400, 300, c.dx, c.dy);
    EXPECT_EQ(r.left, c.shown.left);
    EXPECT_EQ(r.top, c.shown.top);
    EXPECT_EQ(r.right, c.shown.right);
    EXPECT_EQ(r.bottom, c.shown.bottom);
  }
  const GVIEW v = RtPanDropped(StartView(), 0.5, 30, -10);
  ExpectNear(v.centre, GPOINT3D{-5, 15, 0});
  EXPECT_EQ(v.width, 200);
}

TEST_F(ViewCmdTest, RtPanRendersOnceAtThePressAndMovesTheViewAtTheRelease) {
  const RECT rect{0, 0, 401, 301};  // inner size 400 x 300
  canvas.Answer(MSG_CtlGetRect, reinterpret_cast<MPPTR>(&rect));
  docview.Answer(MSG_ViewGetGDraw, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&proc)));
  int renders = 0;
  GVIEW rendered{}, dropped{};
  bool droppedSet = false;
  docview.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == 26643) {  // the whole drawing into the back image's renderer
      ++renders;
      rendered = *static_cast<const GVIEW*>(reinterpret_cast<IGeoProc*>(mp)->Msg(MSG_GPGetView, 0));
    } else if (id == 26644) {
      dropped = *reinterpret_cast<const GVIEW*>(mp);
      droppedSet = true;
    }
    return nullptr;
  };
  pgp[hCurCanvas] = &canvas;
  Recorder other;
  ASSERT_EQ(AsInt(mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"RTPAN"))), 1);
  IMObject* cmd = pgp[hCurCmd];
  ASSERT_NE(cmd, pgp[hRootCmd]);
  // A press on a canvas that is not the current one prepares nothing.
  MouseOn(&other, MOUSE_LDOWN, 10, 10);
  EXPECT_EQ(renders, 0);
  MouseOn(&canvas, MOUSE_LDOWN, 100, 100);
  ASSERT_EQ(renders, 1);
  // The picture is three times the view, its centre one pixel up and left.
  EXPECT_DOUBLE_EQ(rendered.width, 600);
  EXPECT_DOUBLE_EQ(rendered.height, 300);
  ExpectNear(rendered.centre, GPOINT3D{10 - 0.25, 20 + 0.25, 0});
  // Moving draws nothing again, also far outside the picture.
  for (POINT at : {POINT{130, 90}, POINT{5000, -5000}, POINT{130, 90}})
    MouseOn(&canvas, MOUSE_LDRAG, at.x, at.y);
  EXPECT_EQ(renders, 1);
  EXPECT_FALSE(droppedSet);
  EXPECT_EQ(pgp[hCurCmd], cmd);
  MouseOn(&canvas, MOUSE_LUP, 130, 90);
  ASSERT_TRUE(droppedSet);
  ExpectNear(dropped.centre, GPOINT3D{10 - 30 * 0.25, 20 - 10 * 0.25, 0});
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_NE(Find(&canvas, MSG_CtlDraw), -1);
  // Without a processor a press prepares nothing and the right button ends it.
  docview.answers.clear();
  mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"RTPAN"));
  MouseOn(&canvas, MOUSE_LDOWN, 100, 100);
  MouseOn(&canvas, MOUSE_LUP, 120, 100);
  EXPECT_EQ(renders, 1);
  EXPECT_NE(pgp[hCurCmd], pgp[hRootCmd]);
  MouseOn(&canvas, MOUSE_RDOWN, 120, 100);
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
}

}  // namespace

namespace {

// "ZOBJ" pressed where no entity is: nothing is stored under the cursor and
// nothing zooms; a release before its own press is ignored, the release
// after it ends the command.
TEST_F(ViewCmdTest, ZObjOnEmptySpaceZoomsNothingAndEndsAtTheRelease) {
  pgp[hCsrEnt] = nullptr;
  mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"ZOBJ"));
  IMObject* cmd = pgp[hCurCmd];
  ASSERT_NE(cmd, pgp[hRootCmd]);
  Mouse(MOUSE_LUP, 40, 40);
  EXPECT_EQ(pgp[hCurCmd], cmd) << "a release before the press ends nothing";
  Mouse(MOUSE_LDOWN, 40, 40);
  EXPECT_EQ(pgp[hCsrEnt], nullptr);
  EXPECT_EQ(Count(&proc, MSG_GPZoomExt), 0);
  Mouse(MOUSE_LUP, 40, 40);
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_EQ(Count(&proc, MSG_GPZoomExt), 0);
}

// "ZEXT" hands the document view a box to measure into and fits the view
// to what it measured; a view with nothing to measure zooms nothing.
TEST_F(ViewCmdTest, ZExtFitsTheBoxTheViewMeasures) {
  struct Case {
    const char* name;
    GEXT3 measured;
    bool zooms;
  } cases[] = {
      {"a drawing", {{-3, -2, 0}, {7, 5, 0}, 1, {}}, true},
      {"an empty drawing", {{}, {}, 0, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GEXT3 zoomed{};
    int zooms = 0;
    const auto inner = proc.hook;
    proc.hook = [&](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_GPZoomExt) {
        zoomed = *reinterpret_cast<const GEXT3*>(mp);
        ++zooms;
      }
      return inner(id, mp);
    };
    docview.hook = [&](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_ViewGetExtents || !mp) return nullptr;
      *reinterpret_cast<GEXT3*>(mp) = c.measured;
      return RtnBool(c.measured.valid != 0);
    };
    mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(u"ZEXT"));
    proc.hook = inner;
    docview.hook = nullptr;
    ASSERT_EQ(zooms, c.zooms ? 1 : 0);
    if (!c.zooms) continue;
    ExpectNear(zoomed.low, c.measured.low);
    ExpectNear(zoomed.high, c.measured.high);
    EXPECT_TRUE(zoomed.valid);
  }
}

// "MOVEOBJWIN" typed with no active window waits for a press like
// "MOVEWIN": the window pressed in is captured and shown see-through while
// it is dragged, and the release ends the command.
TEST_F(ViewCmdTest, MoveObjWinWithoutAnActiveWindowWaitsLikeMoveWin) {
  pgp[hActiveWin] = nullptr;
  for (char16_t k : std::u16string(u"MOVEOBJWIN\r")) mgr->Msg(MSG_CtlKey, k);
  IMObject* cmd = pgp[hCurCmd];
  ASSERT_NE(cmd, pgp[hRootCmd]) << "the command waits for a press";
  Recorder win;
  MOUSEPKT p{};
  p.kind = MOUSE_LDOWN;
  p.window = reinterpret_cast<IControl*>(static_cast<IMObject*>(&win));
  p.screenX = 300;
  p.screenY = 200;
  cmd->Msg(MSG_CmdMouse, MpPtr(&p));
  EXPECT_EQ(Count(&winmgr, MSG_WMgrCaptureCtl), 1);
  EXPECT_EQ(Count(&win, MSG_WinSetDim), 1);
  p.kind = MOUSE_LUP;
  cmd->Msg(MSG_CmdMouse, MpPtr(&p));
  EXPECT_EQ(Count(&win, MSG_WinSetDim), 2) << "shown whole again";
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
}

}  // namespace
