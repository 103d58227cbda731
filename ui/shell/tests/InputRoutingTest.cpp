// Mouse and key routing through the window manager: targets, leave packets,
// capture, the wheel, swallowed and suspended input, the command manager and
// the modal stack, focus and hover help.
#include "shell/ShellSessionImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace input_routing_test {

using namespace shelltest;

namespace {

// The window's client area starts at screen (100, 100), and the gap between the two controls and
// the space below them are bare window. The controls belong to the window and are freed with it.
class Routing : public ShellTest {
 protected:
  CWindowM* win = nullptr;
  TestControl* a = nullptr;
  TestControl* b = nullptr;
  Recorder cmds, app, tools, popup;

  void SetUp() override {
    ShellTest::SetUp();
    win = Make(WINTYPE_DOCUMENT, 100, 100, 400, 300);
    ASSERT_NE(win, nullptr);
    a = new TestControl(AsControl(win), 1, {10, 10, 100, 100});
    b = new TestControl(AsControl(win), 2, {150, 10, 250, 100});
    win->Msg(MSG_WinLayout, 0);
  }

  // Coordinates are relative to the window passed in. The packet names that window as its target
  // and leaves the screen position 0, as the window manager works out both on the way to the
  // receiver.
  void Mouse(int32_t kind, int32_t x, int32_t y, CWindowM* in = nullptr) {
    CWindowM* w = in ? in : win;
    MOUSEPKT p{kind, x, y, kind == MOUSE_WHEEL ? 120 : 0, AsControl(w), AsControl(w), 0, 0, 0};
    Send(MSG_WMgrMouse, MpPtr(&p));
  }
  bool Key(uint32_t k) { return AsBool(Send(MSG_CtlKey, k)); }
};

// The move to x = 160 enters b, but it only produces the leave for a; b hears of the mouse with
// the next move. Screen positions add the window's origin: 100 + 170 = 270 and 100 + 20 = 120.
TEST_F(Routing, MovingToAnotherControlSendsLeaveAndDropsTheEnteringMove) {
  Mouse(MOUSE_MOVE, 20, 20);
  Mouse(MOUSE_MOVE, 30, 30);
  Mouse(MOUSE_MOVE, 160, 20);
  EXPECT_EQ(a->Kinds(), (std::vector<int32_t>{MOUSE_MOVE, MOUSE_MOVE, MOUSE_LEAVE}));
  EXPECT_TRUE(b->packets.empty());
  Mouse(MOUSE_MOVE, 170, 20);
  ASSERT_EQ(b->Kinds(), (std::vector<int32_t>{MOUSE_MOVE}));
  EXPECT_EQ(b->packets[0].target, AsControl(b));
  EXPECT_EQ(b->packets[0].screenX, 270);
  EXPECT_EQ(b->packets[0].screenY, 120);
  // A press that enters another control is delivered after the leave.
  Mouse(MOUSE_LDOWN, 20, 20);
  EXPECT_EQ(b->Kinds().back(), MOUSE_LEAVE);
  EXPECT_EQ(a->Kinds().back(), MOUSE_LDOWN);
}

TEST_F(Routing, CaptureTakesEveryPacketInItsOwnWindow) {
  CWindowM* other = Make(WINTYPE_DOCUMENT, 600, 100, 200, 200);
  ASSERT_NE(other, nullptr);
  Send(MSG_WMgrCaptureCtl, MpPtr(a));
  EXPECT_EQ(plat->CaptureWin(), win->Handle());
  Mouse(MOUSE_LDRAG, 10, 10, other);
  ASSERT_EQ(a->packets.size(), 1u);
  // The point (10, 10) in the other window is (610, 110) on the screen and so (510, 10) in the
  // capturing control's window. Positions are relative to the window, not to the control.
  EXPECT_EQ(a->packets[0].x, 510);
  EXPECT_EQ(a->packets[0].y, 10);
  EXPECT_EQ(a->packets[0].window, AsControl(win));
  Mouse(MOUSE_LUP, 170, 20);  // over b, still captured
  EXPECT_EQ(a->Kinds().back(), MOUSE_LUP);
  EXPECT_TRUE(b->packets.empty());
  // Passing 0 ends the capture, on the platform as well, and answers the control that held it.
  EXPECT_EQ(static_cast<IControl*>(Send(MSG_WMgrCaptureCtl, 0)), AsControl(a));
  EXPECT_EQ(plat->CaptureWin(), 0u);
}

TEST_F(Routing, WheelGoesToTheMouseTarget) {
  Mouse(MOUSE_MOVE, 20, 20);
  // The position lies over b, but the wheel follows the target set by the last move, which is a.
  Mouse(MOUSE_WHEEL, 170, 20);
  ASSERT_EQ(a->Kinds(), (std::vector<int32_t>{MOUSE_MOVE, MOUSE_WHEEL}));
  EXPECT_EQ(a->packets[1].extra, 120);
  EXPECT_TRUE(b->packets.empty());
}

TEST_F(Routing, SwallowedAndSuspendedInput) {
  struct Case {
    int32_t kind;
    bool ends;  // ends the swallowing
  };
  const Case cases[] = {{MOUSE_LDOWN, false}, {MOUSE_RDOWN, false}, {MOUSE_LDRAG, false}, {MOUSE_LUP, true},
                        {MOUSE_RUP, true},    {MOUSE_MOVE, true},   {MOUSE_LEAVE, true}};
  for (const Case& c : cases) {
    a->packets.clear();
    Send(MSG_WMgrSwallowMouse);
    Mouse(c.kind, 20, 20);
    Mouse(MOUSE_LDOWN, 20, 20);
    // The packet that ends the swallowing is itself swallowed. So after a release only the press
    // behind it arrives, and after a press neither does.
    const size_t want = c.ends ? 1 : 0;
    EXPECT_EQ(a->packets.size(), want) << c.kind;
    Send(MSG_WMgrSuspendMouse, MpBool(false));
    Mouse(MOUSE_LUP, 20, 20);  // ends any swallowing left
  }
  a->packets.clear();
  Send(MSG_WMgrSuspendMouse, MpBool(true));
  Mouse(MOUSE_LDOWN, 20, 20);
  EXPECT_TRUE(a->packets.empty());
  EXPECT_TRUE(AsBool(Send(MSG_WMgrIsMouseSuspended)));
}

TEST_F(Routing, RightPressWhileAPopupIsOpenCancelsIt) {
  Put(hCurAlert, &popup);
  Put(hToolsMgr, &tools);
  Mouse(MOUSE_RDOWN, 20, 20);
  // The right press is used up by the cancelling, so the control under the mouse must not see it.
  EXPECT_EQ(tools.Count(MSG_CmdToolsCancel), 1);
  EXPECT_TRUE(a->packets.empty());
}

TEST_F(Routing, BareWindowAreasGoToTheCommandManagerElseTheApplication) {
  Put(hApplication, &app);
  // The point (350, 250) is outside both controls. With no command manager in its slot the
  // application gets the press.
  Mouse(MOUSE_LDOWN, 350, 250);
  EXPECT_EQ(app.Count(MSG_CtlMouse), 1);
  Put(hCmdMgr, &cmds);
  Mouse(MOUSE_LUP, 350, 250);
  EXPECT_EQ(cmds.Count(MSG_CtlMouse), 1);
  ASSERT_EQ(app.packets.size(), 2u);  // the application is left
  EXPECT_EQ(app.packets[1].kind, MOUSE_LEAVE);
  // The right button may be taken as Enter by the command manager.
  cmds.answer = [](MSGID id, MPPTR) -> void* { return RtnBool(id == MSG_WMgrRightButtonEnter); };
  Mouse(MOUSE_RDOWN, 20, 20);
  EXPECT_TRUE(a->packets.empty());
}

// The receivers are added from the last in line to the first, and the counts show that each new
// one takes the key from those behind it. The focus object stays at one key once a command manager
// is there.
TEST_F(Routing, KeysGoToModalInterceptorCommandsFocusApplication) {
  Recorder dialog, interceptor, focus;
  Put(hApplication, &app);
  EXPECT_FALSE(Key('x'));
  EXPECT_EQ(app.Count(MSG_CtlKey), 1);
  Put(hFocusObj, &focus);
  Key('x');
  EXPECT_EQ(focus.Count(MSG_CtlKey), 1);
  Put(hCmdMgr, &cmds);
  Key('x');
  EXPECT_EQ(cmds.Count(MSG_CtlKey), 1);
  EXPECT_EQ(focus.Count(MSG_CtlKey), 1);

  interceptor.answer = [](MSGID id, MPPTR mp) -> void* { return RtnBool(id == MSG_CtlKey && mp == 'i'); };
  Send(MSG_WMgrSetCapture, MpPtr(&interceptor));
  EXPECT_TRUE(Key('i'));
  EXPECT_EQ(cmds.Count(MSG_CtlKey), 1);
  Key('j');  // not used by the interceptor: on to the command manager
  EXPECT_EQ(cmds.Count(MSG_CtlKey), 2);

  // Esc reaches the modal dialog even while a command runs.
  Send(MSG_WMgrPushModal, MpPtr(&dialog));
  Key(KEY_ESC);
  EXPECT_EQ(dialog.Count(MSG_CtlKey), 1);
  // Still the two keys from before, 'i' and 'j': for Esc the modal dialog comes ahead of the
  // interceptor.
  EXPECT_EQ(interceptor.Count(MSG_CtlKey), 2);
  Send(MSG_WMgrPushModal, 0);

  // An open popup is cancelled by Esc and Enter through the tools manager.
  Put(hCurAlert, &popup);
  Put(hToolsMgr, &tools);
  EXPECT_FALSE(Key(KEY_ENTER));
  EXPECT_EQ(tools.Count(MSG_CmdToolsCancel), 1);
  // The last key the command manager saw is still 'j', so Enter went to the popup alone.
  EXPECT_EQ(cmds.Args(MSG_CtlKey).back(), MPPTR{'j'});
}

// Setting the focus answers the object that held it before, nothing the first time. While the
// focus is locked the call changes nothing and answers the current holder.
TEST_F(Routing, FocusMovesHighlightAndCanBeLocked) {
  EXPECT_EQ(Send(MSG_WMgrSetFocusCtl, MpPtr(a)), nullptr);
  EXPECT_TRUE(a->Highlighted());
  EXPECT_EQ(Send(MSG_WMgrSetFocusCtl, MpPtr(b)), static_cast<IMObject*>(a));
  EXPECT_FALSE(a->Highlighted());
  EXPECT_TRUE(b->Highlighted());
  Send(MSG_WMgrLockFocus);
  EXPECT_EQ(Send(MSG_WMgrSetFocusCtl, MpPtr(a)), static_cast<IMObject*>(b));
  EXPECT_EQ(pgp[hFocusObj], static_cast<IMObject*>(b));
  Send(MSG_WMgrUnlockFocus);
  Send(MSG_WMgrSetFocusCtl, MpPtr(a));
  EXPECT_EQ(Send(MSG_WMgrGetFocusCtl), static_cast<IMObject*>(a));
}

TEST_F(Routing, HoverHelpAsksOnlyALiveTargetWhileTooltipsAreOn) {
  Mouse(MOUSE_MOVE, 20, 20);
  Send(MSG_WMgrEnableTooltips, MpBool(false));
  // MSG_TimeFired is answered with 1 whether or not a control was asked, so the control's own
  // counter has to show the difference.
  EXPECT_EQ(AsInt(Send(MSG_TimeFired)), 1);
  EXPECT_EQ(a->tooltips, 0);
  Send(MSG_WMgrEnableTooltips, MpBool(true));
  EXPECT_EQ(AsInt(Send(MSG_TimeFired)), 1);
  EXPECT_EQ(a->tooltips, 1);
  // A target that went away is not asked.
  a->Release();
  // The mouse target was this control, so the next timer message would reach freed memory if the
  // window manager still held it. Clearing the pointer keeps the test from using it too.
  a = nullptr;
  EXPECT_EQ(AsInt(Send(MSG_TimeFired)), 1);
}

// Before the window closes, a is both the mouse target and the capture holder, so both references
// have to be dropped with it.
TEST_F(Routing, ClosedWindowLeavesNoTargetBehind) {
  Mouse(MOUSE_MOVE, 20, 20);
  Send(MSG_WMgrCaptureCtl, MpPtr(a));
  win->Msg(MSG_WinClose, 0);
  win = nullptr;
  a = b = nullptr;
  // Routing after the window went: nothing may reach the freed controls.
  MOUSEPKT leave{MOUSE_LEAVE, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  Send(MSG_WMgrMouse, MpPtr(&leave));
  Put(hApplication, &app);
  // The wheel normally goes to the remembered mouse target, which makes it the packet most likely
  // to find a stale one.
  MOUSEPKT wheel{MOUSE_WHEEL, 0, 0, 120, nullptr, nullptr, 0, 0, 0};
  Send(MSG_WMgrMouse, MpPtr(&wheel));
  EXPECT_EQ(Send(MSG_WMgrGetCaptureCtl), nullptr);
}

}  // namespace

}  // namespace input_routing_test
