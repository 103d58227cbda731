// The drop-down menu: what it shows, row hits, choosing, cancelling,
// submenus and Esc through the window manager's modal stack.
#include "PopupFixtureImpl.h"

namespace drop_down_test {

using namespace popuptest;

namespace {

class DropDown : public PopupTest {
 protected:
  CPopupMenuD* Open(uint32_t menu = 2) {
    IControl* c = MakePopupMenuD(owner->Ctl(), 10, 20, 7, menu, 0);
    return Watch<CPopupMenuD>(c);
  }
  // The middle of a row, in the popup's window.
  static int32_t RowY(CPopupMenuD* d, int32_t row) { return 3 + row * d->RowHeight() + d->RowHeight() / 2; }
};

TEST_F(DropDown, ShowsTheMenuWithoutNavigationItems) {
  CPopupMenuD* d = Open();
  ASSERT_NE(d, nullptr);
  const std::vector<std::u16string> want = {u"Open", u"Save", u"<sep>", u"More", u"Quit"};
  ASSERT_EQ(d->ItemCount(), 5);
  for (int32_t i = 0; i < d->ItemCount(); ++i)
    EXPECT_EQ(d->ItemAt(i)->label ? std::u16string(d->ItemAt(i)->label) : u"<sep>", want[size_t(i)]);
  EXPECT_EQ(AsU32(d->Msg(MSG_DbOType, 0)), CTLTYPE_POPUP);
  EXPECT_EQ(d->Ctl()->DbId(), 999u);
  // Under the owner's point, on the screen; the height fits every row.
  EXPECT_EQ(d->X(), 110);
  EXPECT_EQ(d->Y(), 120);
  EXPECT_EQ(d->H(), 5 * d->RowHeight() + 8);
  EXPECT_GT(d->RowHeight(), 10);
  EXPECT_EQ(AsInt(d->Window()->Msg(MSG_WinGetKind, 0)), WINTYPE_DROPDOWN);
  // A menu without items makes no popup.
  EXPECT_EQ(MakePopupMenuD(owner->Ctl(), 0, 0, 7, 9, 0), nullptr);
  EXPECT_EQ(MakePopupMenuD(owner->Ctl(), 0, 0, 64, 2, 0), nullptr);
}

TEST_F(DropDown, RowsUnderThePointer) {
  CPopupMenuD* d = Open();
  ASSERT_NE(d, nullptr);
  const int32_t h = d->RowHeight();
  struct Case {
    int32_t x, y, hot;
    int cancels;
  };
  const Case cases[] = {
      {20, 3, 0, 0},                   // the first row's top
      {20, 3 + h - 1, 0, 0},           // its last line
      {20, 3 + h, 1, 0},               // the second row
      {20, 3 + 4 * h + 1, 4, 0},       // the last row
      {500, 3 + h, 1, 0},              // right of the menu: the row still counts
      {20, 3 + 5 * h + h / 2, -1, 0},  // half a row below the items: only clears the row
      {20, 1, -1, 0},                  // above the first row, inside the window
      {20, -h / 2, -1, 0},             // half a row above: no row, no cancel
      {-1, 3 + h, -1, 1},              // left of the menu cancels
      {20, d->H() + 2 * h, -1, 1},     // two rows below cancels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    owner->got.clear();
    Mouse(d->Ctl(), MOUSE_MOVE, c.x, c.y);
    EXPECT_EQ(owner->Count(MSG_CtlPopupCancel), c.cancels);
    if (!c.cancels) {
      EXPECT_EQ(d->HotRow(), c.hot);
    }
    EXPECT_EQ(owner->Count(MSG_CtlMenuOpened), 1);
  }
  // Presses are not rows' business.
  owner->got.clear();
  Mouse(d->Ctl(), MOUSE_LDOWN, 20, RowY(d, 1));
  EXPECT_TRUE(owner->got.empty());
}

TEST_F(DropDown, ChoosingRunsTheCommandAfterTheMenusClose) {
  CPopupMenuD* d = Open();
  ASSERT_NE(d, nullptr);
  owner->onMsg = [&](MSGID id, MPPTR) {
    if (id == MSG_CtlPopupDone) d->Msg(MSG_CtlEndPopup, 0);
  };
  // A separator chooses nothing.
  Mouse(d->Ctl(), MOUSE_LUP, 20, RowY(d, 2));
  EXPECT_TRUE(Ran().empty());
  EXPECT_EQ(owner->Count(MSG_CtlPopupDone), 0);
  // The right button's release chooses as the left one's.
  const int before = OpenWindows();
  Mouse(d->Ctl(), MOUSE_RUP, 20, RowY(d, 1));
  EXPECT_EQ(owner->Count(MSG_CtlPopupDone), 1);
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"SAVE;"});
  EXPECT_EQ(OpenWindows(), before - 1) << "the drop-down's window closed";
}

TEST_F(DropDown, TheContextRunsTheCommandFirst) {
  shelltest::Recorder context;
  context.answer = [](MSGID id, MPPTR) -> void* { return id == MSG_ScriptRunText ? RtnBool(true) : nullptr; };
  CPopupMenuD* d = Open();
  ASSERT_NE(d, nullptr);
  d->Ctl()->CtlSetContext(&context);
  Mouse(d->Ctl(), MOUSE_LUP, 20, RowY(d, 0));
  EXPECT_EQ(context.Count(MSG_ScriptRunText), 1);
  EXPECT_TRUE(Ran().empty()) << "the context took it";
}

TEST_F(DropDown, SubmenuAndEscClosesOnlyTheSubmenu) {
  CPopupMenuD* d = Open();
  ASSERT_NE(d, nullptr);
  Mouse(d->Ctl(), MOUSE_LUP, 20, RowY(d, 3));
  auto* sub = As<CPopupMenuD>(d->Submenu());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ItemCount(), 2);
  // Packets to the parent go on to the submenu, in its window's coordinates.
  int32_t pt[2] = {20, sub->Y() - d->Y() + 3 + sub->RowHeight() + 2};
  Mouse(d->Ctl(), MOUSE_MOVE, pt[0], pt[1]);
  EXPECT_EQ(sub->HotRow(), 1);
  EXPECT_EQ(d->HotRow(), 3);
  // Esc goes to the top of the modal stack: the submenu tells its parent.
  pgp[hWinMgr]->Msg(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(d->Submenu(), nullptr);
  EXPECT_FALSE(d->Closing());
  EXPECT_EQ(owner->Count(MSG_CtlPopupCancel), 0);
  Pump();
  // Esc again: now the drop-down asks its owner to cancel.
  pgp[hWinMgr]->Msg(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(owner->Count(MSG_CtlPopupCancel), 1);
}

TEST_F(DropDown, InjectedClickThroughTheWindowManager) {
  CPopupMenuD* d = Open();
  ASSERT_NE(d, nullptr);
  owner->onMsg = [&](MSGID id, MPPTR) {
    if (id == MSG_CtlPopupDone) d->Msg(MSG_CtlEndPopup, 0);
  };
  Pump();
  const int32_t x = d->X() + 20, y = d->Y() + RowY(d, 0);
  plat->InjectMove(x, y);
  Pump();
  EXPECT_EQ(d->HotRow(), 0);
  plat->InjectButton(wplat::kButtonLeft, true);
  plat->InjectButton(wplat::kButtonLeft, false);
  Pump();
  EXPECT_EQ(Ran(), std::vector<std::u16string>{u"OPEN;"});
}

}  // namespace

// Menus whose longest label has an accelerator, the widest one or a short
// one, as drawn: on every row the accelerator starts a clear gap after the
// end of the label, and nothing is drawn in between.
TEST_F(DropDown, AcceleratorsStartAGapAfterTheLongestLabel) {
  ASSERT_TRUE(
      GPObj<IMenuMgr>(hMenuMgr)->MenuParse(u"12 accelerators\n"
                                           u"2,0,0,Zoom In\tF7,,ZIN;\n"
                                           u"2,0,0,Zoom Extents\tCTRL+E,,ZEXT;\n"
                                           u"2,0,0,Redraw\tF5,,REDRAW;\n"
                                           u"3,0,0,Zoom Extents of All Views\tF6,,ZALL;\n"
                                           u"3,0,0,Pan\tCTRL+SHIFT+P,,PAN;\n"));
  struct Case {
    uint32_t menu;
    int32_t rows;
  };
  for (const Case& c : {Case{2, 3}, Case{3, 2}}) {
    SCOPED_TRACE(testing::Message() << "menu " << c.menu);
    auto* d = Watch<CPopupMenuD>(MakePopupMenuD(owner->Ctl(), 10, 20, 12, c.menu, 0));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->ItemCount(), c.rows);
    d->Msg(MSG_CtlDraw, 0);
    auto* win = dynamic_cast<CWindowM*>(static_cast<IMObject*>(d->Window()));
    ASSERT_NE(win, nullptr);
    const IMGRASTER* r = win->BackBuffer()->ImgGetRaster();
    ASSERT_EQ(r->width, d->W());
    // Rows are stored bottom-up; text is far from the background it is on,
    // which is the same across a row (here: the empty image column).
    auto px = [r](int32_t x, int32_t y) {
      return r->pixels[size_t(r->height - 1 - y) * size_t(r->width) + size_t(x)];
    };
    auto luma = [](uint32_t v) { return int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF); };
    IMObject* measure = popup::MeasureDraw(owner->Ctl());
    for (int32_t row = 0; row < c.rows; ++row) {
      const MENUITEM* it = d->ItemAt(row);
      SCOPED_TRACE(testing::Message() << "row " << row);
      const int32_t top = 4 + row * d->RowHeight(), bottom = top + d->RowHeight() - 2;
      std::vector<bool> ink(size_t(r->width), false);
      for (int32_t y = top; y < bottom; ++y) {
        const int ref = luma(px(UISBAR_MARGIN + UISITEM_FIRST + 2, y));
        for (int32_t x = UISBAR_MARGIN; x < r->width - UISBAR_MARGIN; ++x)
          if (std::abs(luma(px(x, y)) - ref) > 150) ink[size_t(x)] = true;
      }
      int32_t first = -1, last = -1;
      for (int32_t x = 0; x < r->width; ++x)
        if (ink[size_t(x)]) {
          if (first < 0) first = x;
          last = x;
        }
      ASSERT_GE(first, 0) << "nothing drawn";
      const int32_t labelEnd = first + popup::Extent(measure, it->label).cx;
      const int32_t accelStart = last + 1 - popup::Extent(measure, it->accelText).cx;
      EXPECT_GE(accelStart - labelEnd, 12)
          << "label ends at " << labelEnd << ", accelerator starts at " << accelStart;
      for (int32_t x = labelEnd + 1; x < accelStart - 1; ++x) EXPECT_FALSE(ink[size_t(x)]) << "ink at " << x;
    }
    d->Msg(MSG_CtlEndPopup, 0);
    Pump();
  }
}

}  // namespace drop_down_test
