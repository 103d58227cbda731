// The sheet dialogs on the headless shell, built from the plug-in's own
// templates: a new sheet placed after or before the current one, the
// current sheet renamed, the sheets reordered, and a dialog whose command
// ended first.
#include "tarnw/ListCtl.h"
#include "tests/ShellCmdTestUtil.h"

namespace sheet_dlg_test {

using namespace vctest;

namespace {

class SheetDlgTest : public ShellCmdTest {
 protected:
  std::u16string CurName() { return CurSheetName(); }
  std::vector<std::u16string> Names() { return SheetNames(); }
  using Names_t = std::vector<std::u16string>;
};

TEST_F(SheetDlgTest, NewSheetGoesAfterOrBeforeTheCurrentOne) {
  struct Case {
    const char16_t* open;  // the keys that open the dialog, "" for a right click at the name prompt
    const char16_t* name;
    int32_t button;  // 0: Enter in the field
    Names_t names;
    const char16_t* current;
  };
  const Case cases[] = {
      {u"NEWSHEETDLG;", u"New", 0, {u"COMMON", u"Detail", u"New", u"Last"}, u"New"},
      {u"NEWSHEETDLG;", u"New", 140, {u"COMMON", u"Detail", u"New", u"Last"}, u"New"},
      {u"NEWSHEETDLG;", u"New", 130, {u"COMMON", u"New", u"Detail", u"Last"}, u"New"},
      {u"", u"New", 130, {u"COMMON", u"New", u"Detail", u"Last"}, u"New"},
      {u"NEWSHEETDLG;", u"New", 120, {u"COMMON", u"Detail", u"Last"}, u"Detail"},
      {u"NEWSHEETDLG;", u"", 0, {u"COMMON", u"Detail", u"Last"}, u"Detail"},
      // A name a sheet has: that sheet becomes current, nothing is added.
      {u"NEWSHEETDLG;", u"Last", 0, {u"COMMON", u"Detail", u"Last"}, u"Last"},
      // The same name in other letters is refused.
      {u"NEWSHEETDLG;", u"detail", 0, {u"COMMON", u"Detail", u"Last"}, u"Detail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    Type(u"NEWSHEET;Detail;NEWSHEET;Last;SWITCHSHEET;Detail;");
    ASSERT_EQ(CurName(), u"Detail");
    if (c.open[0]) {
      Type(c.open);
    } else {
      Type(u"NEWSHEET;");
      RightClick();  // no name: the dialog asks for one
    }
    EXPECT_FALSE(AtRoot()) << "the command waits for its dialog";
    Answer(c.name, c.button);
    EXPECT_TRUE(AtRoot());
    CloseAlert();
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(CurName(), c.current);
    // Back to the two sheets for the next case.
    for (const std::u16string& n : Names())
      if (n == u"New") Type(u"DELSHEET;New;");
  }
}

TEST_F(SheetDlgTest, NoCurrentSheetPutsTheNewOneFirst) {
  Type(u"NEWSHEET;Detail;");
  doc->Msg(MSG_DocFileSetCurSheet, 0);
  Type(u"NEWSHEETDLG;");
  Answer(u"Front", 0);
  EXPECT_EQ(Names(), (Names_t{u"Front", u"COMMON", u"Detail"}));
  EXPECT_EQ(CurName(), u"Front");
}

TEST_F(SheetDlgTest, RenamingTheCurrentSheet) {
  // The COMMON sheet keeps its name: no dialog.
  Type(u"RENAMESHEETDLG;");
  EXPECT_TRUE(CloseAlert());
  EXPECT_TRUE(AtRoot());
  struct Case {
    const char16_t* name;
    int32_t button;
    const char16_t* after;
    bool alert;
  };
  const Case cases[] = {
      {u"Plan", 130, u"Plan", false},           {u"Elevation", 0, u"Elevation", false},
      {u"Other", 120, u"Elevation", false},     {u"common", 130, u"Elevation", true},
      {u"ELEVATION", 130, u"ELEVATION", false},  // its own name in other letters
  };
  Type(u"NEWSHEET;Detail;");
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    Type(u"RENAMESHEETDLG;");
    EXPECT_FALSE(AtRoot());
    Answer(c.name, c.button);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(CloseAlert(), c.alert) << "Sheet name already in use";
    EXPECT_EQ(CurName(), c.after);
  }
}

TEST_F(SheetDlgTest, ReorderingTheSheets) {
  Type(u"NEWSHEET;A;NEWSHEET;B;NEWSHEET;Gone;DELSHEET;Gone;");
  ASSERT_EQ(Names(), (Names_t{u"COMMON", u"A", u"B"}));
  struct Case {
    bool reverse;  // the user turned the list round
    int32_t button;
    Names_t names;
  };
  const Case cases[] = {
      {false, 130, {u"COMMON", u"A", u"B"}},
      {true, 120, {u"COMMON", u"A", u"B"}},
      {true, 130, {u"B", u"A", u"COMMON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Type(u"REORDERSHEETSDLG;");
    EXPECT_TRUE(AtRoot()) << "the keyword acts at once";
    IControl* list = Focus();
    IDialog* d = Dialog();
    ASSERT_TRUE(list && d);
    ASSERT_EQ(AsInt(list->Msg(MSG_ListGetSel, 0)), -1);
    // The listed sheets, the deleted one left out.
    std::vector<std::pair<std::u16string, void*>> items;
    for (int32_t i = 0;; ++i) {
      const auto* n = static_cast<const char16_t*>(list->Msg(MSG_ListNameAt, static_cast<MPPTR>(i)));
      if (!n) break;
      items.emplace_back(n, list->Msg(MSG_ListValueAt, static_cast<MPPTR>(i)));
    }
    ASSERT_EQ(items.size(), Names().size());
    if (c.reverse) {
      list->Msg(MSG_ListClear, 0);
      for (auto it = items.rbegin(); it != items.rend(); ++it) {
        MSGS_ListAddItem r{it->first.c_str(), it->second};
        list->Msg(MSG_ListAddItem, MpPtr(&r));
      }
    }
    Press(d, c.button);
    EXPECT_EQ(Names(), c.names);
  }
}

TEST_F(SheetDlgTest, DialogOfAnEndedCommandAnswersNobody) {
  Type(u"NEWSHEETDLG;");
  IDialog* d = Dialog();
  ASSERT_NE(d, nullptr);
  Focus()->Msg(MSG_EditSetText, MpPtr(u"Late"));
  pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);  // the command ends while the dialog is open
  EXPECT_TRUE(AtRoot());
  Pump();
  EXPECT_EQ(Dialog(), nullptr) << "the dialog closed with its command";
  EXPECT_EQ(Names(), (Names_t{u"COMMON"}));
}

}  // namespace

}  // namespace sheet_dlg_test
