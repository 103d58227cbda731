// The rectangular menu: rows and the middle row, centring on the point,
// choosing, the middle row's two meanings, submenus and closing.
#include "PopupFixtureImpl.h"

namespace rect_menu_test {

using namespace popuptest;

namespace {

class RectMenu : public PopupTest {
 protected:
  CPopupMenuR* Open(uint32_t menu, bool cont = false, int32_t x = 300, int32_t y = 200) {
    IControl* c = cont ? MakePopupMenuRC(owner->Ctl(), x, y, 7, menu, 0)
                       : MakePopupMenuR(owner->Ctl(), x, y, 7, menu, 0);
    return Watch<CPopupMenuR>(c);
  }
  static int32_t RowY(CPopupMenuR* r, int32_t row) { return 3 + row * r->RowHeight() + r->RowHeight() / 2; }
  // Lets closing animations run out.
  void Settle() {
    for (int i = 0; i < 40; ++i) {
      plat->AdvanceClock(20);
      Pump();
    }
  }
};

TEST_F(RectMenu, RowsAndTheMiddleRow) {
  struct Case {
    uint32_t menu;
    int32_t items, rows, middle;
  };
  const Case cases[] = {{2, 5, 6, 2}, {5, 4, 5, 2}, {3, 2, 3, 1}, {4, 1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    CPopupMenuR* r = Open(c.menu);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ItemCount(), c.items);
    EXPECT_EQ(r->Rows(), c.rows);
    EXPECT_EQ(r->MiddleRow(), c.middle);
    EXPECT_EQ(r->HotRow(), c.middle) << "the middle row starts hot";
    EXPECT_EQ(r->H(), c.rows * r->RowHeight() + 8);
    // Centred on the point (on the screen: the owner's window is at 100, 100);
    // an odd count first moves down by half the unpadded row.
    const int32_t shift = (c.items % 2) ? (r->RowHeight() - 10) / 2 : 0;
    EXPECT_EQ(r->X(), 400 - r->W() / 2);
    EXPECT_EQ(r->Y(), 300 + shift - r->H() / 2);
    r->Msg(MSG_CtlEndPopup, 0);
  }
}

TEST_F(RectMenu, ChoosingAnItemNotesItsLinkAndRunsTheCommand) {
  CPopupMenuR* r = Open(2);
  ASSERT_NE(r, nullptr);
  const int before = OpenWindows();
  Mouse(r->Ctl(), MOUSE_LUP, 20, RowY(r, 1));  // row 1 shows item 1, "Save"
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"SAVE;"});
  ASSERT_EQ(owner->Count(MSG_DocFileMenuNote), 1);
  for (const auto& g : owner->got)
    if (g.first == MSG_DocFileMenuNote) {
      EXPECT_EQ(g.second, 11u);
    }
  EXPECT_TRUE(Ended(r));
  Settle();
  EXPECT_EQ(OpenWindows(), before - 1) << "closed after its animation";
}

TEST_F(RectMenu, RowsBelowTheMiddleShowTheNextItem) {
  CPopupMenuR* r = Open(2);
  ASSERT_NE(r, nullptr);
  Mouse(r->Ctl(), MOUSE_LUP, 20, RowY(r, 5));  // row 5: item 4, "Quit"
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"QUIT;"});
}

TEST_F(RectMenu, MiddleRowOfATopMenuIsEnter) {
  for (bool cont : {false, true}) {
    SCOPED_TRACE(cont);
    scripts.got.clear();
    CPopupMenuR* r = Open(4, cont);
    ASSERT_NE(r, nullptr);
    Mouse(r->Ctl(), MOUSE_LUP, 20, RowY(r, r->MiddleRow()));
    EXPECT_EQ(scripts.Count(MSG_ScriptEnter), cont ? 0 : 1);
    EXPECT_TRUE(Ran().empty());
    EXPECT_TRUE(Ended(r));
    Settle();
  }
}

TEST_F(RectMenu, MiddleRowOfASubmenuOpensItsParent) {
  CPopupMenuR* r = Open(3);  // its first record, "Back...", links to menu 2
  ASSERT_NE(r, nullptr);
  Mouse(r->Ctl(), MOUSE_LUP, 20, RowY(r, r->MiddleRow()));
  auto* sub = As<CPopupMenuR>(r->Submenu());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ItemCount(), 5);
  EXPECT_EQ(owner->Count(MSG_DocFileMenuNote), 1);
  EXPECT_TRUE(scripts.got.empty());
  // The submenu sits at the pointer.
  EXPECT_EQ(sub->X() + sub->W() / 2, r->X() + 20 - 24);
  // A command in the submenu closes both.
  int32_t pt[2] = {sub->X() - r->X() + 20, sub->Y() - r->Y() + RowY(sub, 0)};
  Mouse(r->Ctl(), MOUSE_LUP, pt[0], pt[1]);
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"OPEN;"});
  EXPECT_TRUE(Ended(r));
  Settle();
}

TEST_F(RectMenu, EscAndClicksOutsideCancel) {
  struct Case {
    const char* what;
    int32_t kind, x, y;
    bool key;
  };
  const Case cases[] = {{"Esc", 0, 0, 0, true},
                        {"up above the menu", MOUSE_LUP, 20, -30, false},
                        {"up below the menu", MOUSE_RUP, 20, 900, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPopupMenuR* r = Open(2);
    ASSERT_NE(r, nullptr);
    if (c.key)
      pgp[hWinMgr]->Msg(MSG_CtlKey, KEY_ESC);
    else
      Mouse(r->Ctl(), c.kind, c.x, c.y);
    EXPECT_TRUE(Ended(r));
    EXPECT_TRUE(Ran().empty());
    Settle();
  }
  // A move outside only clears the row of a top menu.
  CPopupMenuR* r = Open(2);
  Mouse(r->Ctl(), MOUSE_MOVE, 20, -30);
  EXPECT_FALSE(r->Closing());
  EXPECT_EQ(r->HotRow(), -1);
}

TEST_F(RectMenu, EscInASubmenuReturnsToTheParent) {
  CPopupMenuR* r = Open(2);
  ASSERT_NE(r, nullptr);
  Mouse(r->Ctl(), MOUSE_LUP, 20, RowY(r, 4));  // "More" opens menu 3
  ASSERT_NE(r->Submenu(), nullptr);
  pgp[hWinMgr]->Msg(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(r->Submenu(), nullptr);
  EXPECT_FALSE(r->Closing());
  Settle();
  // A move outside a submenu cancels it too.
  Mouse(r->Ctl(), MOUSE_LUP, 20, RowY(r, 4));
  ASSERT_NE(r->Submenu(), nullptr);
  Mouse(r->Ctl(), MOUSE_MOVE, 2000, 20);
  EXPECT_EQ(r->Submenu(), nullptr);
  Settle();
}

}  // namespace

}  // namespace rect_menu_test
