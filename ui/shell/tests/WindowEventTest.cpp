// Platform events turned into mouse packets and key codes, painting and the
// start-up notices of the first paint, on the headless back end.
#include "shell/ShellSessionImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace window_event_test {

using namespace shelltest;

namespace {

// Injects activations, pointer moves, buttons, wheel turns, keys and closes into the back end,
// pumps, and checks what two recorders heard. One recorder sits in the command manager's slot and
// receives key codes and mouse packets; the other sits in the application's slot and receives
// notices. Both are put in place before the window is made, so they also hear its start-up. The
// window's origin is (100, 100), so client coordinates are the screen's less 100.
class WindowEvents : public ShellTest {
 protected:
  Recorder cmds, app;
  CWindowM* win = nullptr;

  void SetUp() override {
    ShellTest::SetUp();
    Put(hCmdMgr, &cmds);
    Put(hApplication, &app);
    win = Make(WINTYPE_DOCUMENT, 100, 100, 400, 300);
    ASSERT_NE(win, nullptr);
    plat->Activate(win->Handle());
    Pump();
    // Only the command recorder is emptied. The application recorder keeps the notices of this
    // first pump, because the first paint test counts them.
    cmds.got.clear();
    cmds.packets.clear();
  }
  std::vector<MPPTR> Keys() { return cmds.Args(MSG_CtlKey); }
};

// The platform's activations tell the window manager: the application is
// active while one of its windows is, moving between its own windows keeps
// it so.
TEST_F(WindowEvents, ActivationTellsTheApplicationState) {
  CWindowM* other = Make(WINTYPE_DOCUMENT, 600, 100, 200, 200);
  ASSERT_NE(other, nullptr);
  plat->Activate(other->Handle());
  Pump();
  EXPECT_TRUE(AsBool(Send(MSG_WMgrIsAppActive)));
  // Minimising the active window does not hand the activation to win, which is still open, so the
  // state has to drop to inactive here.
  plat->Minimize(other->Handle());
  Pump();
  EXPECT_FALSE(AsBool(Send(MSG_WMgrIsAppActive))) << "no window of the program is active";
  plat->Activate(win->Handle());
  Pump();
  EXPECT_TRUE(AsBool(Send(MSG_WMgrIsAppActive)));
}

// Setting the cursor position moves the pointer.
TEST_F(WindowEvents, SetCursorPosMovesThePointer) {
  const int32_t to[2] = {150, 160};
  EXPECT_TRUE(AsBool(Send(MSG_WMgrSetCursorPos, MpPtr(to))));
  int32_t at[2] = {0, 0};
  ASSERT_TRUE(AsBool(Send(MSG_WMgrGetCursorPos, MpPtr(at))));
  EXPECT_EQ(at[0], 150);
  EXPECT_EQ(at[1], 160);
}

TEST_F(WindowEvents, KeysGiveFrameworkCodesAndCharacters) {
  struct Case {
    uint32_t vk;
    const char16_t* text;  // typed after the key-down, or null
    std::vector<MPPTR> want;
  };
  // Function keys give 0xF100 plus their number: kVkF1 + 4 is F5 and gives 0xF105, kVkF1 + 15 is
  // F16 and gives 0xF110. For a letter the code comes from the typed text, so the same kVkA gives
  // 0x61 or 0x41. Each list holds one code, so neither the key-up nor Escape's key-down together
  // with its text may add a second.
  const Case cases[] = {
      {wplat::kVkF1 + 4, nullptr, {0xF105}}, {wplat::kVkF1 + 15, nullptr, {0xF110}},
      {wplat::kVkUp, nullptr, {0xF001}},     {wplat::kVkNext, nullptr, {0xF008}},
      {wplat::kVkDelete, nullptr, {0x7F}},   {wplat::kVkHelp, nullptr, {0xF00C}},
      {wplat::kVkA, u"a", {0x61}},           {wplat::kVkA, u"A", {0x41}},
      {wplat::kVkEscape, u"\x1b", {27}},
  };
  plat->InjectMove(150, 150);
  Pump();
  for (const Case& c : cases) {
    cmds.got.clear();
    plat->InjectKey(c.vk, true);
    if (c.text) plat->InjectText(c.text);
    plat->InjectKey(c.vk, false);
    Pump();
    EXPECT_EQ(Keys(), c.want) << c.vk;
  }
}

TEST_F(WindowEvents, MovesToTheSamePlaceGiveOnePacket) {
  plat->InjectMove(150, 160);
  Pump();
  plat->InjectMove(150, 160);
  Pump();
  ASSERT_EQ(cmds.packets.size(), 1u);
  EXPECT_EQ(cmds.packets[0].kind, MOUSE_MOVE);
  EXPECT_EQ(cmds.packets[0].x, 50);
  EXPECT_EQ(cmds.packets[0].y, 60);
  EXPECT_EQ(cmds.packets[0].screenX, 150);
  EXPECT_EQ(cmds.packets[0].screenY, 160);
}

TEST_F(WindowEvents, ButtonsAndMovesGiveTheirKinds) {
  struct Step {
    int kind;  // 0 move, 1 press, 2 release, 3 wheel
    int32_t button;
    int32_t x;
    int32_t want;
  };
  // The steps build on each other: a move becomes a drag of whichever button an earlier step left
  // pressed. Each move has a new x, since a move to the same place would give no packet.
  const Step steps[] = {{0, 0, 150, MOUSE_MOVE},
                        {1, wplat::kButtonLeft, 0, MOUSE_LDOWN},
                        {0, 0, 160, MOUSE_LDRAG},
                        {2, wplat::kButtonLeft, 0, MOUSE_LUP},
                        {1, wplat::kButtonRight, 0, MOUSE_RDOWN},
                        {0, 0, 170, MOUSE_RDRAG},
                        {2, wplat::kButtonRight, 0, MOUSE_RUP},
                        {1, wplat::kButtonMiddle, 0, MOUSE_MDOWN},
                        {0, 0, 180, MOUSE_MDRAG},
                        {2, wplat::kButtonMiddle, 0, MOUSE_MUP},
                        {3, 0, 0, MOUSE_WHEEL}};
  for (const Step& s : steps) {
    // Emptied for each step, so that a size of 1 proves the step gave exactly one packet.
    cmds.packets.clear();
    if (s.kind == 0) plat->InjectMove(s.x, 150);
    if (s.kind == 1) plat->InjectButton(s.button, true);
    if (s.kind == 2) plat->InjectButton(s.button, false);
    if (s.kind == 3) plat->InjectWheel(-240);
    Pump();
    ASSERT_EQ(cmds.packets.size(), 1u) << s.want;
    EXPECT_EQ(cmds.packets[0].kind, s.want);
    if (s.want == MOUSE_WHEEL) {
      EXPECT_EQ(cmds.packets[0].extra, -240);
    }
  }
}

TEST_F(WindowEvents, WheelGoesThroughTheWindowTheMouseWasLastIn) {
  CWindowM* other = Make(WINTYPE_DOCUMENT, 600, 100, 200, 200);
  ASSERT_NE(other, nullptr);
  plat->InjectMove(650, 150);  // the mouse is in the other window
  Pump();
  cmds.packets.clear();
  // The event is built by hand and dispatched directly, so that it can name win while the mouse
  // was last in the other window.
  wplat::Event wheel;
  wheel.type = wplat::kEvWheel;
  wheel.win = win->Handle();
  wheel.x = 20, wheel.y = 30;
  wheel.screenX = 120, wheel.screenY = 130;
  wheel.delta = 120;
  shell::DispatchOne(wheel);
  ASSERT_EQ(cmds.packets.size(), 1u);
  EXPECT_EQ(cmds.packets[0].window, AsControl(other));
  // The position is worked out again from the screen point against the other window's origin (600,
  // 100): 120 - 600 = -480 and 130 - 100 = 30. The event's own 20 and 30 are not used, and a
  // coordinate may be negative.
  EXPECT_EQ(cmds.packets[0].x, 120 - 600);
  EXPECT_EQ(cmds.packets[0].y, 130 - 100);
}

TEST_F(WindowEvents, OnlyTheProgramsFirstPaintAsksForTheUpdateCheck) {
  // The fixture's window painted first: the update check was asked for then.
  const int checks = app.Count(MSG_SysStartUpdateCheck);
  EXPECT_GE(checks, 1);
  EXPECT_EQ(app.Count(MSG_WinSystemReady), 1);
  CWindowM* second = Make(WINTYPE_DOCUMENT, 600, 100, 200, 200);
  ASSERT_NE(second, nullptr);
  // Asks for a paint of the second window, so that unchanged counts mean the notices were held
  // back and not that nothing was painted.
  plat->Invalidate(second->Handle(), nullptr);
  Pump();
  Pump();
  EXPECT_EQ(app.Count(MSG_SysStartUpdateCheck), checks);
  EXPECT_EQ(app.Count(MSG_WinSystemReady), 1);
}

TEST_F(WindowEvents, CloseButtonClosesTheWindow) {
  // The handle is read first because the close releases the window object; win must not be used
  // after the pump.
  const wplat::WinId id = win->Handle();
  plat->InjectClose(id);
  Pump();
  EXPECT_EQ(plat->UserData(id), 0u);
  EXPECT_EQ(app.Count(MSG_WinClose), 1);
}

}  // namespace

}  // namespace window_event_test
