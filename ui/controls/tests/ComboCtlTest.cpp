// The combo box on the headless back end with a real window manager: the
// field follows the first item and the selection, the button opens and
// closes the drop-down window below the box, every closer closes it, a
// choice in the list reaches the owner, and a drop-down window closed by
// someone else is forgotten.
#include <functional>
#include <string>
#include <vector>

#include "BackendTestUtil.h"
#include "ControlTestUtil.h"
#include "controls/ComboCtlImpl.h"

namespace combo_ctl_test {

namespace {

// The combo's owner: keeps what the box tells it.
struct Owner : IMObject {
  void* Msg(MSGDISPATCH) override {
    ids.push_back(idMsg);
    if (idMsg == MSG_TreeSelected) {
      const auto* r = reinterpret_cast<const MSGS_ItemChoice*>(mp);
      chosen.push_back({r->id, r->control, r->index});
    }
    if (idMsg == MSG_EditCommit) {
      const auto* r = reinterpret_cast<const MSGS_EditText*>(mp);
      commits.emplace_back(r->text);
      commitFrom = r->edit;
    }
    if (idMsg == MSG_TreeListOpening) opening = reinterpret_cast<IMObject*>(mp);
    return nullptr;
  }
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (MSGID i : ids) n += i == id;
    return n;
  }
  std::vector<MSGID> ids;
  std::vector<MSGS_ItemChoice> chosen;
  std::vector<std::u16string> commits;
  IControl* commitFrom = nullptr;
  IMObject* opening = nullptr;
};

class ComboCtlTest : public ctltest::BackendTest {
 protected:
  void SetUp() override {
    StartWithWindow();
    if (HasFatalFailure()) return;
    pgp[hActiveWin] = win;
    CTRLLOC loc{CTRLLOC_PARENT, 10, 10, 200, 34, 0};
    ITreeCtl* c = MakeComboCtl(AsControl(win), 1220, &loc, 150);
    ASSERT_NE(c, nullptr);
    combo = static_cast<CComboCtl*>(static_cast<IMObject*>(c));
    c->CtlSetNotify(&owner);
    PumpUntil([&] { return c->CtlGetRect()->right == 200; }, 0);
    ASSERT_EQ(c->CtlGetRect()->right, 200);
  }

  ITreeCtl* Box() { return combo->Combo(); }
  std::u16string Field() { return static_cast<const char16_t*>(Box()->Msg(MSG_EditGetText, 0)); }
  void Button(int32_t id = COMBO_ID_BUTTON, uint8_t state = 1) {
    MSGS_BtnNotify r{id, nullptr, state};
    Box()->Msg(MSG_BtnNotify, MpPtr(&r));
  }
  void Fill() {
    for (const char16_t* t : {u"alpha", u"beta", u"gamma"}) Box()->TreeAdd(t);
  }
  // The platform's window of the open drop-down, or 0.
  wplat::WinId DropId() { return combo->DropWindow() ? combo->DropWindow()->WinGetHwnd() : 0; }

  CComboCtl* combo = nullptr;
  Owner owner;
};

TEST_P(ComboCtlTest, PartsAndLayout) {
  EXPECT_EQ(Box()->DbOType(), CTLTYPE_COMBO);
  EXPECT_EQ(combo->DropHeight(), 150);
  IEditCtl* edit = combo->EditField();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->DbId(), COMBO_ID_EDIT);
  EXPECT_EQ(edit->DbParent(), static_cast<IDbObject*>(Box()));
  EXPECT_EQ(edit->CtlGetNotify(), static_cast<IMObject*>(combo));
  EXPECT_EQ(*edit->CtlGetRect(), (RECT{10, 10, 200, 34})) << "the field takes the box's whole height";
  auto* button = static_cast<IControl*>(edit->DbFirstSL());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->DbId(), COMBO_ID_BUTTON);
  EXPECT_EQ(combo->DropBox()->DbId(), COMBO_ID_DROPDOWN);
  IDbObject* holder = combo->DropBox()->DbParent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->DbParent(), nullptr) << "closed, the drop-down waits in a holder outside every window";
  EXPECT_EQ(combo->DropList()->DbId(), COMBO_ID_LIST);
  EXPECT_EQ(combo->DropList()->CtlGetNotify(), static_cast<IMObject*>(combo));
  // Keys are not the box's; the field's editable flag is.
  EXPECT_FALSE(Box()->CtlKey(u'x'));
  Box()->Msg(MSG_EditSetEditable, MpBool(false));
  EXPECT_FALSE(edit->CtlKey(u'x'));
  EXPECT_EQ(Field(), u"");
}

// The first item after a clear becomes the field's text; later ones do not.
TEST_P(ComboCtlTest, FieldFollowsTheFirstItemAndTheSelection) {
  struct Step {
    const char* name;
    const char16_t* add;  // null: clear
    const char16_t* field;
  };
  const Step steps[] = {
      {"first item", u"alpha", u"alpha"},
      {"second item", u"beta", u"alpha"},
      {"clear", nullptr, u""},
      {"first after the clear", u"gamma", u"gamma"},
      {"then another", u"delta", u"gamma"},
  };
  for (const Step& s : steps) {
    if (s.add)
      Box()->TreeAdd(s.add);
    else
      Box()->TreeClear();
    EXPECT_EQ(Field(), s.field) << s.name;
  }
  // Tree-list messages the box does not answer go to its list.
  EXPECT_EQ(Box()->TreeFindText(u"DELTA"), 1);
  EXPECT_EQ(Box()->TreeFindText(u"alpha"), -1);
  EXPECT_EQ(std::u16string(Box()->TreeItemText(0)), u"gamma");
  struct Sel {
    int32_t index;
    const char16_t* field;
    int32_t sel;
  };
  for (const Sel& s : {Sel{1, u"delta", 1}, Sel{0, u"gamma", 0}, Sel{-1, u"", -1}}) {
    Box()->TreeSetSel(s.index);
    EXPECT_EQ(Field(), s.field) << s.index;
    EXPECT_EQ(Box()->TreeGetSel(), s.sel) << s.index;
  }
}

TEST_P(ComboCtlTest, ButtonOpensTheDropDownBelowTheBox) {
  Fill();
  Button();
  ASSERT_TRUE(combo->IsOpen());
  ASSERT_NE(combo->DropWindow(), nullptr);
  EXPECT_EQ(owner.opening, static_cast<IMObject*>(combo->DropList())) << "the owner hears first";
  EXPECT_EQ(combo->DropBox()->DbParent(), static_cast<IDbObject*>(combo->DropWindow()));
  EXPECT_EQ(pgp[hHoverCtl], static_cast<IMObject*>(combo->DropWindow()));
  EXPECT_EQ(combo->DropWindow()->WinGetKind(), WINTYPE_DROPDOWN);
  EXPECT_EQ(combo->DropWindow()->WinGetLayer(), 2);
  wplat::Rect r;
  ASSERT_TRUE(shell::Host()->GetRect(DropId(), &r));
  // The box's bottom-left corner in screen coordinates, as wide as the box.
  int32_t corner[2] = {10, 34};
  MSGS_WMgrPoint p{Box(), corner};
  pgp[hWinMgr]->Msg(MSG_WMgrToScreen, MpPtr(&p));
  EXPECT_EQ(r.left, corner[0]);
  EXPECT_EQ(r.top, corner[1]);
  EXPECT_EQ(r.Width(), 200 - 10 + 1);
  EXPECT_EQ(r.Height(), 150);
  EXPECT_TRUE(shell::Host()->IsVisible(DropId()));
  EXPECT_NE(shell::Host()->ActiveWin(), DropId()) << "shown without activation";
  // Showing the open box again hands the hover back to its drop-down.
  pgp[hWinMgr]->Msg(MSG_WMgrSetHoverCtl, 0);
  Box()->CtlShow(true);
  EXPECT_EQ(pgp[hHoverCtl], static_cast<IMObject*>(combo->DropWindow()));
  EXPECT_TRUE(combo->IsOpen());
  // The button is momentary: its second click reports 1 again and closes.
  const wplat::WinId id = DropId();
  Button();
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->DropWindow(), nullptr);
  EXPECT_FALSE(shell::Host()->IsVisible(id));
  EXPECT_EQ(combo->DropBox()->DbParent()->DbParent(), nullptr)
      << "back in its holder before the window closed";
  combo->DropList()->CtlChanged(true);  // finds no window, and no closed one
  EXPECT_EQ(owner.Count(MSG_TreeListOpening), 1u);
  // It opens again with the same list.
  Button();
  EXPECT_TRUE(combo->IsOpen());
  EXPECT_EQ(std::u16string(combo->DropList()->TreeItemText(2)), u"gamma");
}

TEST_P(ComboCtlTest, EveryCloserClosesTheDropDown) {
  struct Case {
    const char* name;
    std::function<void(ITreeCtl*)> close;
  };
  const Case cases[] = {
      {"MSG_ComboClose, also sent when the window moves", [](ITreeCtl* c) { c->Msg(MSG_ComboClose, 0); }},
      {"the dialog ends", [](ITreeCtl* c) { c->Msg(MSG_DlgEnd, 0); }},
      {"the field loses the focus",
       [](ITreeCtl* c) {
         MSGS_EditLostFocus r{1, nullptr};
         c->Msg(MSG_EditLostFocus, MpPtr(&r));
       }},
      {"the box is hidden", [](ITreeCtl* c) { c->CtlShow(false); }},
      {"another button of the box",
       [](ITreeCtl* c) {
         MSGS_BtnNotify r{7, nullptr, 1};
         c->Msg(MSG_BtnNotify, MpPtr(&r));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box()->CtlShow(true);
    Button();
    ASSERT_TRUE(combo->IsOpen());
    const wplat::WinId id = DropId();
    c.close(Box());
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_FALSE(shell::Host()->IsVisible(id));
    EXPECT_EQ(combo->DropBox()->DbParent()->DbParent(), nullptr);
  }
  // Closing a closed box does nothing.
  Box()->Msg(MSG_ComboClose, 0);
  EXPECT_FALSE(combo->IsOpen());
}

TEST_P(ComboCtlTest, ChoiceAndCommitReachTheOwner) {
  Fill();
  Button();
  ASSERT_TRUE(combo->IsOpen());
  // A choice that does not come from the box's own list is ignored.
  MSGS_ItemChoice stranger{4, Box(), 2};
  Box()->Msg(MSG_TreeSelected, MpPtr(&stranger));
  EXPECT_TRUE(owner.chosen.empty());
  EXPECT_TRUE(combo->IsOpen());
  MSGS_ItemChoice pick{COMBO_ID_LIST, combo->DropList(), 2};
  Box()->Msg(MSG_TreeSelected, MpPtr(&pick));
  EXPECT_EQ(Field(), u"gamma");
  ASSERT_EQ(owner.chosen.size(), 1u);
  EXPECT_EQ(owner.chosen[0].id, 1220);
  EXPECT_EQ(owner.chosen[0].control, static_cast<IControl*>(combo->DropList()));
  EXPECT_EQ(owner.chosen[0].index, 2);
  EXPECT_FALSE(combo->IsOpen()) << "the field's lost highlight closes the drop-down";
  // Enter in the field: the drop-down closes and the owner gets the field's record.
  Button();
  ASSERT_TRUE(combo->IsOpen());
  pgp[hWinMgr]->Msg(MSG_WMgrSetFocusCtl, MpPtr(combo->EditField()));
  combo->EditField()->CtlKey(KEY_END);
  combo->EditField()->CtlKey(u'!');
  combo->EditField()->CtlKey(KEY_ENTER);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(owner.commits, std::vector<std::u16string>{u"gamma!"});
  EXPECT_EQ(owner.commitFrom, static_cast<IControl*>(combo->EditField())) << "the field, not the box";
}

// The drop-down window closed by someone else (its owner went) takes the
// container and the list with it; the box forgets them and keeps working
// as a field.
TEST_P(ComboCtlTest, DropDownClosedFromOutsideIsForgotten) {
  Fill();
  Button();
  ASSERT_TRUE(combo->IsOpen());
  combo->DropWindow()->WinClose();
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->DropWindow(), nullptr);
  EXPECT_EQ(combo->DropList(), nullptr);
  EXPECT_EQ(pgp[hHoverCtl], nullptr);
  Box()->TreeClear();
  Box()->TreeAdd(u"later");
  EXPECT_EQ(Box()->TreeFindText(u"later"), 0) << "no list: answered 0";
  Button();
  EXPECT_FALSE(combo->IsOpen()) << "nothing to drop down";
  Box()->Release();
}

TEST_P(ComboCtlTest, DestroyedWhileOpenClosesTheWindow) {
  Fill();
  Button();
  const wplat::WinId id = DropId();
  ASSERT_TRUE(shell::Host()->IsVisible(id));
  Box()->Release();
  EXPECT_FALSE(shell::Host()->IsVisible(id));
}

TEST_P(ComboCtlTest, TemplateLine) {
  IMObject* mgr = pgp[hMakeMgr];
  ASSERT_NE(mgr, nullptr);
  struct Case {
    const char16_t* line;
    bool made;
    int32_t height;
  };
  const Case cases[] = {
      {u"COMBOBOX,1220,PARENT,90,-34,-110,24,0,220\nEND", true, 220},
      {u"COMBOBOX,1221,PARENT,90,-34,-110,24,0\nEND", false, 0},
      {u"COMBOBOX,1222,PARENT,90,-34,-110,24,0,-5\nEND", false, 0},
      {u"COMBOBOX,1223,PARENT,90,-34,-110,24,0,x\nEND", false, 0},
  };
  for (const Case& c : cases) {
    MSGS_MakeFromTemplate r{AsControl(win), c.line};
    auto* made = static_cast<IMObject*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(made != nullptr, c.made);
    if (!made) continue;
    EXPECT_EQ(AsU32(made->Msg(MSG_DbOType, 0)), CTLTYPE_COMBO);
    EXPECT_EQ(static_cast<CComboCtl*>(made)->DropHeight(), c.height);
  }
}

INSTANTIATE_TEST_SUITE_P(Headless, ComboCtlTest, ::testing::Values("headless"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

}  // namespace combo_ctl_test
