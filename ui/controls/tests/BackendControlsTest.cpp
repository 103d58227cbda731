// Controls in a real window driven by a user's input: a click on a push
// button, typing into an edit and a choice from a combo box's drop-down, on
// the headless back end with injected input and on X11 under Xvfb with real
// input from xdotool.
#include <string>
#include <vector>

#include "BackendTestUtil.h"
#include "controls/ComboCtlImpl.h"
#include "controls/EditImpl.h"
#include "controls/TreeListImpl.h"

namespace backend_controls_test {

namespace {

// The owner of the controls: keeps their notifications in order.
struct Owner : IMObject {
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_BtnNotify: {
        const auto* r = reinterpret_cast<const MSGS_BtnNotify*>(mp);
        log.push_back("button " + std::to_string(r->id) + " " + std::to_string(r->state));
        break;
      }
      case MSG_EditCommit: {
        const auto* r = reinterpret_cast<const MSGS_EditText*>(mp);
        log.push_back("commit " +
                      std::string(r->text, r->text + std::char_traits<char16_t>::length(r->text)));
        break;
      }
      case MSG_TreeSelected:
        log.push_back("chosen " + std::to_string(reinterpret_cast<const MSGS_ItemChoice*>(mp)->index));
        break;
    }
    return nullptr;
  }
  bool Has(const std::string& entry) const {
    for (const std::string& s : log)
      if (s == entry) return true;
    return false;
  }
  std::vector<std::string> log;
};

class ControlsOnBackend : public ctltest::BackendTest {
 protected:
  void SetUp() override {
    StartWithWindow(true);
    if (HasFatalFailure()) return;
    pgp[hActiveWin] = win;
    CTRLLOC at{CTRLLOC_PARENT, 20, 20, 140, 48, 0};
    button = MakePushButton(AsControl(win), 801, &at, u"Apply", false, false);
    at = {CTRLLOC_PARENT, 20, 70, 220, 94, 0};
    edit = MakeEditCtl(AsControl(win), 802, &at, u"");
    at = {CTRLLOC_PARENT, 20, 120, 220, 144, 0};
    combo = MakeComboCtl(AsControl(win), 803, &at, 120);
    ASSERT_TRUE(button && edit && combo);
    for (IControl* c :
         {static_cast<IControl*>(button), static_cast<IControl*>(edit), static_cast<IControl*>(combo)})
      c->CtlSetNotify(&owner);
    for (const char16_t* t : {u"Red", u"Green", u"Blue", u"Cyan"}) combo->TreeAdd(t);
    PumpUntil([&] { return combo->CtlGetRect()->right == 220; }, 0);
    ASSERT_EQ(combo->CtlGetRect()->right, 220);
    win->Msg(MSG_WinDraw, 0);
    win->Msg(MSG_WinRefresh, 0);
    PumpUntil([] { return true; }, 100);
  }

  // A point of a control in screen coordinates.
  void ToScreen(IControl* ctl, int32_t* pt) {
    MSGS_WMgrPoint r{ctl, pt};
    pgp[hWinMgr]->Msg(MSG_WMgrToScreen, MpPtr(&r));
  }
  void ClickAt(IControl* ctl, int32_t x, int32_t y) {
    int32_t pt[2] = {x, y};
    ToScreen(ctl, pt);
    MoveTo(pt[0], pt[1]);
    PumpUntil([] { return true; }, 50);
    Click();
  }
  std::u16string EditText() { return edit->EditGetText(); }

  IButtonCtl* button = nullptr;
  IEditCtl* edit = nullptr;
  ITreeCtl* combo = nullptr;
  Owner owner;
};

TEST_P(ControlsOnBackend, ClickOnAPushButton) {
  const RECT r = *button->CtlGetRect();
  ClickAt(button, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PumpUntil([&] { return owner.Has("button 801 0"); });
  EXPECT_EQ(owner.log, (std::vector<std::string>{"button 801 1", "button 801 0"}));
}

TEST_P(ControlsOnBackend, TypingIntoAnEdit) {
  const RECT r = *edit->CtlGetRect();
  ClickAt(edit, r.left + 30, (r.top + r.bottom) / 2);
  PumpUntil([&] { return pgp[hFocusObj] == static_cast<IMObject*>(edit); });
  ASSERT_EQ(pgp[hFocusObj], static_cast<IMObject*>(edit)) << "a click gives the edit the focus";
  Type("abc12");
  PumpUntil([&] { return EditText() == u"abc12"; });
  EXPECT_EQ(EditText(), u"abc12");
  Key("BackSpace", wplat::kVkBack, 8);
  PumpUntil([&] { return EditText() == u"abc1"; });
  EXPECT_EQ(EditText(), u"abc1");
  Key("Return", wplat::kVkReturn, 13);
  PumpUntil([&] { return owner.Has("commit abc1"); });
  EXPECT_TRUE(owner.Has("commit abc1"));
  EXPECT_EQ(static_cast<CEditCtl*>(static_cast<IMObject*>(edit))->SelStart(), 4);
}

TEST_P(ControlsOnBackend, ChoiceFromAComboBoxDropDown) {
  auto* c = static_cast<CComboCtl*>(static_cast<IMObject*>(combo));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(combo->Msg(MSG_EditGetText, 0))), u"Red");
  // The button sits in the field's right end.
  const RECT r = *combo->CtlGetRect();
  ClickAt(combo, r.right - 10, (r.top + r.bottom) / 2);
  PumpUntil([&] { return c->IsOpen() && shell::Host()->IsVisible(c->DropWindow()->WinGetHwnd()); });
  ASSERT_TRUE(c->IsOpen());
  IWindow* drop = c->DropWindow();
  ASSERT_TRUE(shell::Host()->IsVisible(drop->WinGetHwnd()));
  // The third row of the list, "Blue", once the list has painted its rows.
  ITreeCtl* list = c->DropList();
  PumpUntil([&] { return list->CtlGetFrameRect()->bottom > 0; });
  const RECT f = *list->CtlGetFrameRect();
  const auto* impl = static_cast<CTreeList2*>(static_cast<IMObject*>(list));
  const int32_t rowH = impl->ItemHeight();
  ASSERT_GT(rowH, 4);
  ClickAt(list, (f.left + f.right) / 2, f.top + 2 * rowH + rowH / 2);
  PumpUntil([&] { return owner.Has("chosen 2"); });
  EXPECT_TRUE(owner.Has("chosen 2"));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(combo->Msg(MSG_EditGetText, 0))), u"Blue");
  PumpUntil([&] { return !c->IsOpen(); });
  EXPECT_FALSE(c->IsOpen()) << "the choice closes the drop-down";
  // A second time: the button opens it and a second click on it closes it.
  ClickAt(combo, r.right - 10, (r.top + r.bottom) / 2);
  PumpUntil([&] { return c->IsOpen(); });
  EXPECT_TRUE(c->IsOpen());
  PumpUntil([] { return true; }, 300);  // past the double-click time
  ClickAt(combo, r.right - 10, (r.top + r.bottom) / 2);
  PumpUntil([&] { return !c->IsOpen(); });
  EXPECT_FALSE(c->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Backends, ControlsOnBackend, ::testing::Values("headless", "x11"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

}  // namespace backend_controls_test
