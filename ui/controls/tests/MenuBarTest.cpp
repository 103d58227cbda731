// The menu bar on the headless shell with the real menu manager and
// drop-down menus: its place in the window, presses and moves over its
// entries, the open drop-down, the window drag from empty bar space, keys,
// MAINMENU off, the template line, and a click sequence of injected input.
#include <string>
#include <vector>

#include "controls/MenuBarImpl.h"
#include "shell/popups/PopupImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace menu_bar_test {

namespace {

using shelltest::Recorder;
using shelltest::ShellTest;

// Bar 9: File opens menu 2, Edit menu 3, Help runs a command, Empty opens
// menu 5, which has no entries.
const char16_t kBar[] =
    u"9 menu bar test\n"
    u"1,-2,0,File,,\n"
    u"1,-3,0,Edit,,\n"
    u"1,0,0,Help,,HELP;\n"
    u"1,-5,0,Empty,,\n"
    u"2,0,0,Open,,OPEN;\n"
    u"2,0,0,Save,,SAVE;\n"
    u"3,0,0,Cut,,CUT;\n";

// The values are positions in bar 9 and follow the order of its lines in kBar, because EntryX
// passes them on as item indexes.
enum Entry { kFile, kEdit, kHelp, kEmpty };

class MenuBarTest : public ShellTest {
 protected:
  // The order matters: the menu text is parsed before the bar that shows menu 9 is made, and the
  // body is added after the bar so that it fills the space the bar leaves.
  void SetUp() override {
    ShellTest::SetUp();
    // Scripts and documents go to recorders, so a chosen command is noted instead of run and
    // presses on the bar can be counted.
    Put(hScriptMgr, &scripts);
    Put(hDocMgr, &docs);
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    Send(MSG_WMgrLoadPackResources);
    ASSERT_TRUE(GPObj<IMenuMgr>(hMenuMgr)->MenuParse(kBar));
    host = Make(WINTYPE_DOCUMENT, 100, 100, 600, 400);
    ASSERT_NE(host, nullptr);
    pgp[hActiveWin] = host;
    bar = MakeMenuBar(host->Ctl(), 50, 9);
    ASSERT_NE(bar, nullptr);
    body = new shelltest::TestControl(host->Ctl(), 51, {0, 0, 0, 0});
    // Asks for all the remaining space. The body starts with an empty rectangle and gets its real
    // one from Layout.
    CTRLLOC all{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    body->Ctl()->CtlSetLoc(&all);
    Layout();
  }
  // Places the controls and then draws the bar. Tests call it again after changing a setting,
  // since the change shows only after a new layout.
  void Layout() {
    host->Msg(MSG_WinLayout, 0);
    bar->CtlDraw();
  }
  // Hands out the session's own settings, not a copy, so what a test writes here takes effect at
  // the next layout.
  static SESSSETTINGS* Settings() {
    return static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
  }
  CMenuBar* Impl() { return static_cast<CMenuBar*>(static_cast<IMObject*>(bar)); }
  const CMenuMode& Mode() { return Impl()->Mode(); }
  // The middle of an entry, from the bar's current positions, so that the tests don't depend on
  // the font's width.
  int32_t EntryX(int32_t i) { return Mode().ItemX(i) + Mode().ItemWidth(i) / 2; }
  int32_t BarY() { return (bar->CtlGetRect()->top + bar->CtlGetRect()->bottom) / 2; }
  // A packet straight to the bar, in its window's coordinates.
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{kind, x, y, 0, bar, host->Ctl(), 0, x, y};
    int32_t pt[2] = {x, y};
    MSGS_WMgrPoint conv{host->Ctl(), pt};
    // Converts the point in place. The bar's packet needs both forms, the window's coordinates in
    // x and y and the screen's in screenX and screenY.
    Send(MSG_WMgrToScreen, MpPtr(&conv));
    p.screenX = pt[0];
    p.screenY = pt[1];
    bar->CtlMouse(&p);
  }
  IMObject* Capture() { return static_cast<IMObject*>(Send(MSG_WMgrGetCaptureCtl)); }
  // Gives null both when no menu is open and when the open one is of another class, so tests
  // assert on it before use.
  CPopupMenuD* DropDown() { return dynamic_cast<CPopupMenuD*>(static_cast<IMObject*>(Mode().DropDown())); }
  // The recorder keeps just the message parameter, so the command texts are copied out here
  // through that pointer.
  std::vector<std::u16string> Ran() const {
    std::vector<std::u16string> out;
    for (MPPTR a : scripts.Args(MSG_ScriptRunText)) out.emplace_back(reinterpret_cast<const char16_t*>(a));
    return out;
  }

  Recorder scripts, docs;
  CWindowM* host = nullptr;
  IControl* bar = nullptr;
  shelltest::TestControl* body = nullptr;
};

TEST_F(MenuBarTest, DockedAtTheTopWithItsEntries) {
  // The window's inner rectangle is what the bar left of it.
  const RECT inner = *host->Ctl()->CtlGetInnerRect();
  const RECT r = *bar->CtlGetRect();
  // Edges are inclusive, so the next free line is the bar's bottom + 1.
  EXPECT_EQ(inner.top, r.bottom + 1);
  IMObject* draw = bar->CtlGetDraw();
  const int32_t textH = AsInt(draw->Msg(MSG_DrawGetTextHeight, 0));
  EXPECT_EQ(r.left, inner.left);
  EXPECT_EQ(r.right, inner.right);
  EXPECT_EQ(r.bottom - r.top, textH + 9) << "the UI font's height + 9";
  EXPECT_EQ(body->Ctl()->CtlGetRect()->top, r.bottom + 1);
  EXPECT_EQ(host->Msg(MSG_WinGetMenuBar, 0), static_cast<IMObject*>(bar));
  // Bar 9 has four lines in kBar; those that start with 2 or 3 belong to the drop-downs.
  ASSERT_EQ(Mode().ItemCount(), 4);
  for (int32_t i = 1; i < 4; ++i) EXPECT_GT(Mode().ItemX(i), Mode().ItemX(i - 1));
  EXPECT_EQ(Mode().HotItem(), -1);
  EXPECT_EQ(AsU32(bar->Msg(MSG_DbOType, 0)), CTLTYPE_MENUBAR);
  EXPECT_EQ(bar->DbId(), 50u);
  // A key only redraws: the bar answers 0.
  EXPECT_FALSE(bar->CtlKey('a'));
  EXPECT_FALSE(bar->CtlKey(KEY_ESC));
}

TEST_F(MenuBarTest, MainMenuOffTakesNoSpaceAndIgnoresTheMouse) {
  Settings()->mainMenu = 0;
  Layout();
  EXPECT_EQ(host->Msg(MSG_WinGetMenuBar, 0), nullptr) << "the window is told it has no bar";
  EXPECT_EQ(body->Ctl()->CtlGetRect()->top, bar->CtlGetRect()->top) << "the body starts where the bar stood";
  // This point would lie on the bar if it were shown. The press must neither capture the mouse,
  // open a menu nor be reported to the document manager.
  Mouse(MOUSE_LDOWN, 20, 5);
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
  EXPECT_EQ(docs.Count(MSG_DMgrMenuBarPress), 0);
  // Turning the setting back on shows that the bar returns, and leaves the settings as they were
  // found.
  Settings()->mainMenu = 1;
  Layout();
  EXPECT_EQ(host->Msg(MSG_WinGetMenuBar, 0), static_cast<IMObject*>(bar));
}

// Runs chains of events on one bar and checks, after every step, the open menu's number, the lit
// entry and any command run. The steps of a case build on each other; the cases don't.
TEST_F(MenuBarTest, PressesOnEntries) {
  struct Step {
    int32_t kind;
    int32_t entry;  // -1: empty bar space
    int32_t open;   // the open menu number after the step
    int32_t hot;
    const char16_t* ran;  // a command run, or null
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Help behaves in two ways. Pressed with no menu open, it runs its command and stays lit;
  // reached by moving while File is open, it closes that menu, runs nothing and leaves no entry
  // lit. The press on Empty lights nothing, because menu 5 has no rows to show.
  const Case cases[] = {
      {"a press opens the entry's menu", {{MOUSE_LDOWN, kFile, 2, kFile, nullptr}}},
      {"pressing the open entry closes it and opens none",
       {{MOUSE_LDOWN, kFile, 2, kFile, nullptr}, {MOUSE_LDOWN, kFile, 0, -1, nullptr}}},
      {"pressing another entry while open closes it",
       {{MOUSE_LDOWN, kFile, 2, kFile, nullptr}, {MOUSE_LDOWN, kEdit, 0, -1, nullptr}}},
      {"moving over another entry switches menus",
       {{MOUSE_LDOWN, kFile, 2, kFile, nullptr},
        {MOUSE_LUP, kFile, 2, kFile, nullptr},
        {MOUSE_MOVE, kEdit, 3, kEdit, nullptr},
        {MOUSE_MOVE, kFile, 2, kFile, nullptr}}},
      {"a right press acts as a left press", {{MOUSE_RDOWN, kEdit, 3, kEdit, nullptr}}},
      {"a right release closes and clears the entry",
       {{MOUSE_RDOWN, kEdit, 3, kEdit, nullptr}, {MOUSE_RUP, kEdit, 0, -1, nullptr}}},
      {"the end of hover closes and clears the entry",
       {{MOUSE_LDOWN, kFile, 2, kFile, nullptr}, {MOUSE_LEAVE, kFile, 0, -1, nullptr}}},
      {"a command entry runs its text", {{MOUSE_LDOWN, kHelp, 0, kHelp, u"HELP;"}}},
      {"moving while no menu is open only lights the entry", {{MOUSE_MOVE, kEdit, 0, kEdit, nullptr}}},
      {"a menu without entries leaves the bar idle", {{MOUSE_LDOWN, kEmpty, 0, -1, nullptr}}},
      {"moving onto a command entry ends the open menu",
       {{MOUSE_LDOWN, kFile, 2, kFile, nullptr}, {MOUSE_MOVE, kHelp, 0, -1, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& s : c.steps) {
      // Cleared for every step, so a command must show up in the very step that names it and not
      // be carried over from an earlier one.
      scripts.got.clear();
      Mouse(s.kind, s.entry >= 0 ? EntryX(s.entry) : 590, BarY());
      EXPECT_EQ(Mode().OpenMenuNumber(), s.open);
      EXPECT_EQ(Mode().DropDown() != nullptr, s.open != 0);
      EXPECT_EQ(Mode().HotItem(), s.hot);
      if (s.open) {
        // Menu 2 has two rows, Open and Save, and menu 3 has just Cut, so the row count confirms
        // that the right menu is shown.
        EXPECT_EQ(DropDown()->ItemCount(), s.open == 2 ? 2 : 1);
      }
      const std::vector<std::u16string> ran =
          s.ran ? std::vector<std::u16string>{s.ran} : std::vector<std::u16string>{};
      EXPECT_EQ(Ran(), ran);
    }
    // Brings the bar back to idle whatever the case left open, and checks that the mouse is let
    // go, so the next case starts afresh.
    bar->Msg(MSG_WinCancelCapture, 0);
    EXPECT_EQ(Mode().OpenMenuNumber(), 0);
    EXPECT_EQ(Mode().HotItem(), -1);
    EXPECT_EQ(Capture(), nullptr);
    Pump();
  }
  EXPECT_GT(docs.Count(MSG_DMgrMenuBarPress), 0);
  // Every report must name this bar as its sender.
  for (MPPTR a : docs.Args(MSG_DMgrMenuBarPress)) EXPECT_EQ(a, reinterpret_cast<MPPTR>(bar));
}

TEST_F(MenuBarTest, EventsBelowTheBarGoToTheDropDown) {
  Mouse(MOUSE_LDOWN, EntryX(kFile), BarY());
  Mouse(MOUSE_LUP, EntryX(kFile), BarY());
  CPopupMenuD* dd = DropDown();
  ASSERT_NE(dd, nullptr);
  EXPECT_EQ(Capture(), static_cast<IMObject*>(bar)) << "the bar keeps the mouse while its menu is open";
  // The second row of the drop-down, in the host's coordinates.
  const int32_t rowY = 3 + dd->RowHeight() + dd->RowHeight() / 2;
  int32_t pt[2] = {dd->X() + 20, dd->Y() + rowY};
  MSGS_WMgrPoint conv{host->Ctl(), pt};
  // The drop-down's place is in screen coordinates, while the bar holding the mouse gets its
  // events in the host's, so the point is converted first.
  Send(MSG_WMgrToClient, MpPtr(&conv));
  Mouse(MOUSE_MOVE, pt[0], pt[1]);
  EXPECT_TRUE(Mode().Flag()) << "passed on";
  EXPECT_EQ(dd->HotRow(), 1) << "the point arrived in the drop-down's coordinates";
  EXPECT_EQ(Mode().OpenMenuNumber(), 2);
  // Back onto the bar: the drop-down closes.
  Mouse(MOUSE_MOVE, EntryX(kFile), BarY());
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
  EXPECT_FALSE(Mode().Flag());
  Pump();
}

TEST_F(MenuBarTest, ChoosingAndCancellingInTheDropDown) {
  // Esc in the drop-down: it asks the bar to cancel.
  Mouse(MOUSE_LDOWN, EntryX(kFile), BarY());
  ASSERT_NE(DropDown(), nullptr);
  // The key goes in through the shell instead of straight to the bar, so it reaches the drop-down
  // first.
  Send(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
  Pump();
  // A choice: the menu closes, then the command runs.
  Mouse(MOUSE_LDOWN, EntryX(kFile), BarY());
  CPopupMenuD* dd = DropDown();
  ASSERT_NE(dd, nullptr);
  // Half a row below the margin is the middle of the first row, Open.
  int32_t pt[2] = {dd->X() + 20, dd->Y() + 3 + dd->RowHeight() / 2};
  MSGS_WMgrPoint conv{host->Ctl(), pt};
  Send(MSG_WMgrToClient, MpPtr(&conv));
  scripts.got.clear();
  // No release came on the bar before this one: it is a single press on File, carried down and let
  // go over the row, and that alone makes the choice.
  Mouse(MOUSE_LUP, pt[0], pt[1]);
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"OPEN;"});
  Pump();
}

TEST_F(MenuBarTest, PressOnEmptySpaceDragsTheWindow) {
  const auto hwnd = static_cast<wplat::WinId>(host->AsWindow()->WinGetHwnd());
  // The position is compared before and after, so the test doesn't depend on where the platform
  // put the window.
  wplat::Rect before{};
  ASSERT_TRUE(plat->GetRect(hwnd, &before));
  // Five pixels from the right end lies well past the last entry, on empty bar space.
  const int32_t x = bar->CtlGetRect()->right - 5, y = BarY();
  Mouse(MOUSE_LDOWN, x, y);
  EXPECT_EQ(Mode().HotItem(), -1);
  EXPECT_EQ(Capture(), static_cast<IMObject*>(bar)) << "the window drag holds the mouse";
  Mouse(MOUSE_LDRAG, x + 30, y + 12);
  // Mouse converts with the window's position at the time of the call. Once the drag has moved the
  // window, the same client point lies further along on the screen, yet the total must stay 30 by
  // 12, so the release adds no move.
  Mouse(MOUSE_LUP, x + 30, y + 12);
  wplat::Rect after{};
  ASSERT_TRUE(plat->GetRect(hwnd, &after));
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 12);
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
}

TEST_F(MenuBarTest, GoingAwayEndsTheDropDown) {
  Mouse(MOUSE_LDOWN, EntryX(kEdit), BarY());
  CPopupMenuD* dd = DropDown();
  ASSERT_NE(dd, nullptr);
  IWindow* ddWin = dd->Window();
  // The handle is taken before the bar goes, because the drop-down may not be asked for it
  // afterwards.
  const auto ddHwnd = static_cast<wplat::WinId>(ddWin->WinGetHwnd());
  bar->Release();
  // The helpers all go through this pointer, so it is cleared as soon as the bar is released.
  bar = nullptr;
  EXPECT_FALSE(plat->IsVisible(ddHwnd));
  // The window must forget the bar too, or it would keep a pointer to a released object.
  EXPECT_EQ(host->Msg(MSG_WinGetMenuBar, 0), nullptr);
  Pump();
}

TEST_F(MenuBarTest, TemplateLine) {
  struct Case {
    const char16_t* text;
    bool made;
  };
  // In the first text 60 is the bar's id and 9 its menu. The second lacks the menu number, and
  // that one bad line makes the whole window fail, not just the bar.
  const Case cases[] = {
      {u"WINDOW,1,10,10,300,200,0\n{\nMENUBAR,60,9\n}\nEND\n", true},
      {u"WINDOW,1,10,10,300,200,0\n{\nMENUBAR,60\n}\nEND\n", false},
  };
  for (const Case& c : cases) {
    MSGS_MakeFromTemplate r{nullptr, c.text};
    auto* win = static_cast<IControl*>(pgp[hMakeMgr]->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(win != nullptr, c.made);
    // A text that must fail leaves nothing to look into or close.
    if (!win) continue;
    auto* made = static_cast<IControl*>(win->DbFindChildId(60));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<CMenuBar*>(static_cast<IMObject*>(made))->Menu(), 9u);
    win->Msg(MSG_WinClose, 0);
  }
}

// Injected input through the platform and the window manager: click File,
// move over to Edit, then click the drop-down's entry.
TEST_F(MenuBarTest, ClicksFromInjectedInput) {
  Pump();
  // Turns a point in the host into screen coordinates, which the injected moves need. It is worked
  // out at each call, so it uses the window's current place.
  auto screen = [&](int32_t x, int32_t y) {
    int32_t pt[2] = {x, y};
    MSGS_WMgrPoint conv{host->Ctl(), pt};
    Send(MSG_WMgrToScreen, MpPtr(&conv));
    return std::pair<int32_t, int32_t>{pt[0], pt[1]};
  };
  auto [fx, fy] = screen(EntryX(kFile), BarY());
  plat->InjectMove(fx, fy);
  Pump();
  // One pixel further on, so that the platform sees a second, real change of position over File
  // before the click.
  plat->InjectMove(fx + 1, fy);
  Pump();
  plat->InjectButton(wplat::kButtonLeft, true);
  plat->InjectButton(wplat::kButtonLeft, false);
  Pump();
  // Press and release are both handled by now, and the menu stays open after the click. That lets
  // the next move switch to Edit with no button held.
  ASSERT_EQ(Mode().OpenMenuNumber(), 2);
  auto [ex, ey] = screen(EntryX(kEdit), BarY());
  plat->InjectMove(ex, ey);
  Pump();
  ASSERT_EQ(Mode().OpenMenuNumber(), 3) << "moving over Edit switches menus";
  CPopupMenuD* dd = DropDown();
  ASSERT_NE(dd, nullptr);
  // The drop-down's own place is already in screen coordinates, so this point needs no conversion.
  // It is the middle of the first row, Cut.
  plat->InjectMove(dd->X() + 20, dd->Y() + 3 + dd->RowHeight() / 2);
  Pump();
  EXPECT_EQ(dd->HotRow(), 0);
  plat->InjectButton(wplat::kButtonLeft, true);
  plat->InjectButton(wplat::kButtonLeft, false);
  Pump();
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"CUT;"});
  EXPECT_EQ(Mode().OpenMenuNumber(), 0);
}

}  // namespace

}  // namespace menu_bar_test
