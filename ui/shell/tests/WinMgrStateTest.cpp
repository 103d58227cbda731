// The window manager's own state: modal stack, rollover lock, cursors, hot
// keys, first paint, tag values, monitors and caption buttons, and its
// construction and destruction with and without the framework's managers.
#include <iterator>
#include <memory>

#include "shell/MakersImpl.h"
#include "shell/ShellSessionImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace win_mgr_state_test {

using namespace shelltest;

namespace {

class WinMgrState : public ShellTest {};

TEST_F(WinMgrState, ModalStackHoldsFifteenAndEscGoesToTheTop) {
  std::vector<Recorder> dialogs(17);
  Recorder cmds;
  Put(hCmdMgr, &cmds);
  for (Recorder& d : dialogs) Send(MSG_WMgrPushModal, MpPtr(&d));
  Send(MSG_CtlKey, KEY_ESC);
  // The 16th and 17th pushes were refused: the 15th is the top.
  EXPECT_EQ(dialogs[14].Count(MSG_CtlKey), 1);
  EXPECT_EQ(dialogs[15].Count(MSG_CtlKey), 0);
  EXPECT_EQ(dialogs[16].Count(MSG_CtlKey), 0);
  EXPECT_EQ(cmds.Count(MSG_CtlKey), 0);
  for (int i = 0; i < 20; ++i) Send(MSG_WMgrPushModal, 0);  // pops below empty do nothing
  Send(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(cmds.Count(MSG_CtlKey), 1);
  Send(MSG_WMgrPushModal, MpPtr(&dialogs[0]));
  Send(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(dialogs[0].Count(MSG_CtlKey), 1);
}

TEST_F(WinMgrState, ForgottenControlLeavesTheModalStack) {
  Recorder a, b;
  Send(MSG_WMgrPushModal, MpPtr(&a));
  Send(MSG_WMgrPushModal, MpPtr(&b));
  Send(MSG_WMgrForgetTarget, MpPtr(&b));
  Send(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(a.Count(MSG_CtlKey), 1);
  EXPECT_EQ(b.Count(MSG_CtlKey), 0);
}

TEST_F(WinMgrState, RolloverLockStaysWithinZeroToFive) {
  struct Case {
    std::vector<bool> steps;
    bool activates;  // MSG_WMgrActivate works only at 0
  };
  const Case cases[] = {
      {{false}, true},                               // -1 resets to 0
      {{true}, false},                               // 1
      {{true, true, true, true, true}, false},       // 5
      {{true, true, true, true, true, true}, true},  // 6 resets to 0
      {{true, false}, true},                         // back to 0
  };
  CWindowM* a = Make(WINTYPE_DOCUMENT, 10, 10, 200, 150);
  CWindowM* b = Make(WINTYPE_DOCUMENT, 40, 40, 200, 150);
  ASSERT_TRUE(a && b);
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) Send(MSG_WMgrLockRollover, MpBool(false));  // back to 0 through a reset
    for (bool step : c.steps) Send(MSG_WMgrLockRollover, MpBool(step));
    plat->Activate(b->Handle());
    EXPECT_EQ(AsBool(Send(MSG_WMgrActivate, MpPtr(a))), c.activates) << c.steps.size();
  }
}

TEST_F(WinMgrState, CursorIndexesSelectTheirShapes) {
  struct Case {
    int32_t index;
    int32_t shape;  // -1: hidden
  };
  const Case cases[] = {{13, wplat::kCursorArrow},    {31, wplat::kCursorArrow},
                        {7, wplat::kCursorWait},      {0, -1},
                        {15, wplat::kCursorSizeAll},  {9, wplat::kCursorSizeNWSE},
                        {12, wplat::kCursorSizeNESW}, {14, wplat::kCursorIBeam}};
  for (const Case& c : cases) {
    Send(MSG_WMgrSetCursor, static_cast<MPPTR>(c.index));
    const wplat::CursorId want = c.shape < 0 ? 0 : plat->SystemCursor(c.shape);
    EXPECT_EQ(plat->CurrentCursor(), want) << c.index;
  }
  // 17 is the file cursor, "BlueArrow.cur" of the resource folder: an image
  // cursor of its own.
  Send(MSG_WMgrSetCursor, 17);
  EXPECT_NE(plat->CurrentCursor(), 0u);
  EXPECT_NE(plat->CurrentCursor(), plat->SystemCursor(wplat::kCursorArrow));
}

TEST_F(WinMgrState, BusyEndsWithThePreviousCursor) {
  Send(MSG_WMgrSetCursor, 14);
  Send(MSG_WMgrSetBusy, MpBool(false));
  EXPECT_EQ(plat->CurrentCursor(), plat->SystemCursor(wplat::kCursorArrow));
  Send(MSG_WMgrSetCursor, 14);
  Send(MSG_WMgrSetBusy, MpBool(true));
  EXPECT_EQ(plat->CurrentCursor(), plat->SystemCursor(wplat::kCursorWait));
  Send(MSG_WMgrSetBusy, MpBool(false));
  EXPECT_EQ(plat->CurrentCursor(), plat->SystemCursor(wplat::kCursorIBeam));
}

TEST_F(WinMgrState, HotKeysMapKeysAndReplaceTheSameCombination) {
  Recorder first, second;
  const MSGID kMsg1 = 0x7001, kMsg2 = 0x7002;
  MSGS_WMgrHotKey f5{static_cast<uint16_t>(KEY_F1 + 4), 0, 1, 0, &first, kMsg1};
  Send(MSG_WMgrAddHotKey, MpPtr(&f5));
  Send(MSG_WMgrHotKey, 0x20074);  // Ctrl × 65536 + F5
  EXPECT_EQ(first.Count(kMsg1), 1);

  MSGS_WMgrHotKey again{static_cast<uint16_t>(KEY_F1 + 4), 0, 1, 0, &second, kMsg2};
  Send(MSG_WMgrAddHotKey, MpPtr(&again));
  Send(MSG_WMgrHotKey, 0x20074);
  EXPECT_EQ(first.Count(kMsg1), 1);
  EXPECT_EQ(second.Count(kMsg2), 1);

  // A lower-case letter is the upper-case key; all three modifiers.
  MSGS_WMgrHotKey letter{'q', 1, 1, 1, &first, kMsg1};
  Send(MSG_WMgrAddHotKey, MpPtr(&letter));
  Send(MSG_WMgrHotKey, 7 * 65536 + 'Q');
  EXPECT_EQ(first.Count(kMsg1), 2);

  MSGS_WMgrHotKey none{'x', 0, 0, 0, nullptr, kMsg1};
  Send(MSG_WMgrAddHotKey, MpPtr(&none));  // no target: nothing registered
  Send(MSG_WMgrHotKey, 'X');
  Send(MSG_WMgrHotKey, 0x12345);  // no entry: nothing
  EXPECT_EQ(first.Count(kMsg1), 2);

  Send(MSG_WMgrClearHotKeys);
  Send(MSG_WMgrHotKey, 0x20074);
  EXPECT_EQ(second.Count(kMsg2), 1);
  Send(MSG_WMgrAddHotKey, MpPtr(&again));  // a new list after clearing
  Send(MSG_WMgrHotKey, 0x20074);
  EXPECT_EQ(second.Count(kMsg2), 2);
}

TEST_F(WinMgrState, HotKeyFromThePlatformReachesItsTarget) {
  Recorder target;
  MSGS_WMgrHotKey f5{static_cast<uint16_t>(KEY_F1 + 4), 0, 1, 0, &target, 0x7001};
  Send(MSG_WMgrAddHotKey, MpPtr(&f5));
  plat->InjectKey(wplat::kVkControl, true);
  plat->InjectKey(wplat::kVkF1 + 4, true);
  plat->InjectKey(wplat::kVkF1 + 4, false);
  plat->InjectKey(wplat::kVkControl, false);
  Pump();
  EXPECT_EQ(target.Count(0x7001), 1);
}

TEST_F(WinMgrState, ScreenCaptureHotKeyStartsTheCommand) {
  Recorder cmds;
  Put(hCmdMgr, &cmds);
  Send(MSG_WMgrHotKey, (HKMOD_CONTROL | HKMOD_SHIFT) * 65536 + 'C');
  EXPECT_EQ(cmds.Count(MSG_CmdMgrScreenCap), 1);
}

TEST_F(WinMgrState, FirstPaintTellsEveryoneOnce) {
  Recorder app;
  Put(hApplication, &app);
  Send(MSG_WMgrFirstPaint);
  Send(MSG_WMgrFirstPaint);
  EXPECT_EQ(app.Count(MSG_WinSystemReady), 1);
}

TEST_F(WinMgrState, AlertTagsAskTheResourceTexts) {
  Recorder rsc;
  rsc.answer = [](MSGID id, MPPTR mp) -> void* {
    if (id != MSG_RscGetText) return nullptr;
    return const_cast<char16_t*>(mp == 700 ? u"title" : u"text");
  };
  Put(hRscMgr, &rsc);
  struct Case {
    const char16_t* tag;
    const char16_t* want;
  };
  const Case cases[] = {{u"UI_ALERT_TITLE", u"title"},
                        {u"ui_alert_text", u"text"},
                        {u"Ui_Alert_Title", u"title"},
                        {u"ui_alert", nullptr},
                        {u"ui_alert_titles", nullptr}};
  for (const Case& c : cases) {
    auto* got = static_cast<const char16_t*>(Send(MSG_EntGetTagValue, MpPtr(c.tag)));
    if (!c.want)
      EXPECT_EQ(got, nullptr);
    else
      EXPECT_EQ(std::u16string(got), std::u16string(c.want));
  }
}

TEST_F(WinMgrState, FitToMonitor) {
  plat->SetMonitors(
      {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 0}});
  struct Case {
    int32_t x, y, w, h;
    int32_t wx, wy, ww, wh;
  };
  const Case cases[] = {
      {100, 100, 400, 300, 100, 100, 400, 300},     // fits
      {0, 0, 2000, 300, 0, 0, 1919, 300},           // wider than the monitor: its width less one
      {1700, 100, 400, 300, 1519, 100, 400, 300},   // moved left by the overflow
      {-50, -20, 400, 300, 0, 0, 400, 300},         // kept inside the left and top
      {100, 900, 400, 300, 100, 753, 400, 300},     // 26 pixels stay free at the bottom
      {100, 10, 400, 1200, 100, 0, 400, 1079},      // taller than the monitor
      {2000, 100, 400, 300, 2000, 100, 400, 300},   // on the second monitor
      {5000, 5000, 200, 100, 1719, 953, 200, 100},  // centre outside every monitor: the first
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y, w = c.w, h = c.h;
    MSGS_WMgrFitToMonitor r{&x, &y, &w, &h};
    Send(MSG_WMgrFitToMonitor, MpPtr(&r));
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{c.wx, c.wy, c.ww, c.wh}))
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST_F(WinMgrState, MonitorTableKeepsSixtyFour) {
  std::vector<wplat::Monitor> many;
  for (int i = 0; i < 70; ++i)
    many.push_back({{i * 100, 0, i * 100 + 100, 100}, {i * 100, 0, i * 100 + 100, 100}, 0});
  plat->SetMonitors(many);
  CWinMgr::ResetMonitorTable();
  const CWinMgr::MonitorRect* table = nullptr;
  EXPECT_EQ(AsInt(Send(MSG_WMgrGetMonitors, MpPtr(&table))), WMGR_MAX_MONITORS);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[63].left, 6300);
  EXPECT_EQ(table[63].right, 6399);  // inclusive
}

TEST_F(WinMgrState, CaptionHitTest) {
  int32_t rect[4] = {0, 0, 399, 299};  // the area is {331, 5, 395, 26} with the main menu
  struct Case {
    int32_t x, y, want;
  };
  // 2 pixels left of the area's right edge is the close button; (right - x - 2) / 20 + 1 beyond.
  const Case cases[] = {{393, 10, 1}, {395, 5, 1},  {374, 10, 1}, {373, 10, 2}, {355, 26, 2}, {354, 10, 2},
                        {353, 10, 3}, {331, 10, 4}, {330, 10, 0}, {396, 10, 0}, {380, 27, 0}, {380, 4, 0}};
  for (const Case& c : cases) {
    MSGS_WMgrCaptionHit r{rect, c.x, c.y};
    EXPECT_EQ(AsInt(Send(MSG_WMgrCaptionHitTest, MpPtr(&r))), c.want) << c.x << "," << c.y;
  }
}

TEST_F(WinMgrState, AppNameIsCutToItsBuffer) {
  std::u16string longName(400, u'n');
  Send(MSG_WMgrSetAppName, MpPtr(longName.c_str()));
  auto* name = static_cast<const char16_t*>(Send(MSG_WMgrGetAppName));
  EXPECT_EQ(std::u16string(name), std::u16string(259, u'n'));
  Send(MSG_WMgrSetAppName, MpPtr(u"velmora"));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(Send(MSG_WMgrGetAppName))), u"velmora");
}

// The window manager made and destroyed with every manager slot empty, and
// with each manager present: each present one is released exactly once.
TEST_F(WinMgrState, DestructorReleasesOnlyThePresentManagers) {
  Wm()->Release();
  ASSERT_EQ(pgp[hWinMgr], nullptr);
  const uint32_t slots[] = {hEMAcctMgr, hPrintMgrM, hIniMgr,  hImageMgr, hSessionMgr, hUIStyleMgr,
                            hInstMgr,   hDocMgr,    hMenuMgr, hMakeMgr,  hIntFontMgr, hFontMgr2};
  for (uint32_t slot : slots) pgp[slot] = nullptr;
  // No managers at all.
  shell::MAKERFN makers[std::size(slots)];
  for (size_t i = 0; i < std::size(slots); ++i) {
    makers[i] = shell::ManagerMaker(slots[i]);
    shell::SetManagerMaker(slots[i], nullptr);
  }
  MakeWinMgr()->Release();
  for (size_t i = 0; i < std::size(slots); ++i) shell::SetManagerMaker(slots[i], makers[i]);

  // Some present, some not.
  struct Counted : IMObject {
    int* releases;
    explicit Counted(int* r) : releases(r) {}
    void* Msg(MSGDISPATCH) override { return nullptr; }
    void Release() override { ++*releases; }
  };
  int releases[12] = {};
  std::vector<std::unique_ptr<Counted>> owned;
  for (int i = 0; i < 12; ++i) owned.push_back(std::make_unique<Counted>(&releases[i]));
  IWinMgr* wm = MakeWinMgr();
  for (int i = 0; i < 12; i += 2) {
    // A manager the window manager made gives way to the counted stand-in.
    if (IMObject* p = pgp[slots[i]]) p->Release();
    pgp[slots[i]] = owned[static_cast<size_t>(i)].get();
  }
  for (int i = 1; i < 12; i += 2) {
    if (IMObject* p = pgp[slots[i]]) p->Release();
    pgp[slots[i]] = nullptr;
  }
  wm->Release();
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(releases[i], i % 2 == 0 ? 1 : 0) << slots[i];
    EXPECT_EQ(pgp[slots[i]], nullptr);
  }
  MakeWinMgr();  // for the shut-down of the fixture
}

}  // namespace

}  // namespace win_mgr_state_test
