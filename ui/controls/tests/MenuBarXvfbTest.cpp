// The menu bar and the tooltip on X11: an Xvfb server, real pointer moves
// and clicks from xdotool, and the server's own time between them.
#include <chrono>
#include <functional>
#include <string>

#include "Xvfb.h"
#include "controls/MenuBarImpl.h"
#include "controls/TooltipImpl.h"
#include "shell/popups/PopupImpl.h"
#include "tarnw_testkit/MenuWindowX11Impl.h"

namespace menu_bar_xvfb_test {

namespace {

const char16_t kBar[] =
    u"9 menu bar on X11\n"
    u"1,-2,0,File,,\n"
    u"1,-3,0,Edit,,\n"
    u"2,0,0,Open,,OPEN;\n"
    u"2,0,0,Save,,SAVE;\n"
    u"3,0,0,Cut,,CUT;\n";

class MenuBarOnX11 : public shelltest::MenuWindowOnX11 {
 protected:
  IControl* bar = nullptr;
  shelltest::TestControl* body = nullptr;

  void SetUp() override {
    Start(kBar);
    if (HasFatalFailure()) return;
    bar = MakeMenuBar(host->Ctl(), 50, 9);
    ASSERT_NE(bar, nullptr);
    body = new shelltest::TestControl(host->Ctl(), 51, {0, 0, 0, 0});
    CTRLLOC all{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    body->Ctl()->CtlSetLoc(&all);
    host->Msg(MSG_WinLayout, 0);
    host->Msg(MSG_WinDraw, 0);
    pgp[hActiveWin] = host;
    PumpUntil([&] { return Mode().ItemCount() == 2; }, 300);
  }

  const CMenuMode& Mode() { return static_cast<CMenuBar*>(static_cast<IMObject*>(bar))->Mode(); }

  // A point of the host's client area on the screen.
  std::pair<std::string, std::string> Screen(int32_t x, int32_t y) {
    int32_t pt[2] = {x, y};
    MSGS_WMgrPoint conv{host->Ctl(), pt};
    pgp[hWinMgr]->Msg(MSG_WMgrToScreen, MpPtr(&conv));
    return {std::to_string(pt[0]), std::to_string(pt[1])};
  }
  bool MoveTo(int32_t x, int32_t y) {
    const auto [sx, sy] = Screen(x, y);
    return xvfb.Xdotool({"mousemove", sx, sy});
  }
  int32_t EntryX(int32_t i) { return Mode().ItemX(i) + Mode().ItemWidth(i) / 2; }
  int32_t BarY() { return (bar->CtlGetRect()->top + bar->CtlGetRect()->bottom) / 2; }
};

TEST_F(MenuBarOnX11, ClickAnEntryThenAnItemOfItsMenu) {
  ASSERT_EQ(Mode().ItemCount(), 2) << "the bar was drawn";
  ASSERT_TRUE(MoveTo(EntryX(0), BarY()));
  PumpUntil([&] { return Mode().HotItem() == 0; });
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([&] { return Mode().OpenMenuNumber() == 2; });
  ASSERT_EQ(Mode().OpenMenuNumber(), 2);
  // Over to Edit: its menu takes the place of File's.
  ASSERT_TRUE(MoveTo(EntryX(1), BarY()));
  PumpUntil([&] { return Mode().OpenMenuNumber() == 3; });
  ASSERT_EQ(Mode().OpenMenuNumber(), 3);
  auto* dd = dynamic_cast<CPopupMenuD*>(static_cast<IMObject*>(Mode().DropDown()));
  ASSERT_NE(dd, nullptr);
  const int32_t x = dd->X() + 20, y = dd->Y() + 3 + dd->RowHeight() / 2;
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
  PumpUntil([&] { return dd->HotRow() == 0; });
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([&] { return scripts.Count(MSG_ScriptRunText) > 0; });
  ASSERT_EQ(scripts.Count(MSG_ScriptRunText), 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(scripts.Args(MSG_ScriptRunText)[0])), u"CUT;");
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
}

// The pointer rests on a control with a tooltip text: after the hover delay
// a tooltip window opens beside it; it closes after the display time.
TEST_F(MenuBarOnX11, TooltipAfterTheHoverDelay) {
  auto* rec = static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
  rec->ttShowMs = 600;
  body->Ctl()->CtlSetTooltip(u"Drawing area");
  const RECT r = *body->Ctl()->CtlGetRect();
  // The delay runs from the pointer's arrival over the control: a later
  // move inside it does not start it again.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(MoveTo(r.left + 40, r.top + 40));
  PumpUntil([] { return true; }, 50);
  ASSERT_TRUE(MoveTo(r.left + 41, r.top + 40));
  PumpUntil([] { return pgp[hTooltip] != nullptr; }, 0);
  auto* tip = dynamic_cast<CTooltip*>(pgp[hTooltip]);
  ASSERT_NE(tip, nullptr);
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), rec->ttWaitMs - 20) << "not before the hover delay";
  ASSERT_NE(tip->Window(), nullptr);
  const auto id = static_cast<wplat::WinId>(tip->Window()->WinGetHwnd());
  EXPECT_TRUE(shell::Host()->IsVisible(id));
  EXPECT_EQ(std::u16string(tip->Text()->StrPtr()), u"Drawing area");
  PumpUntil([] { return pgp[hTooltip] == nullptr; }, 0);
  EXPECT_EQ(pgp[hTooltip], nullptr) << "gone after the display time";
}

}  // namespace

}  // namespace menu_bar_xvfb_test
