// The circular menu: sector geometry, the centre, choosing, cancelling and
// what a ring shows.
#include <cmath>

#include "PopupFixtureImpl.h"

namespace circular_menu_test {

using namespace popuptest;

namespace {

class Ring : public PopupTest {
 protected:
  CPopupMenuC* Open(uint32_t menu, IControl* own = nullptr) {
    return Watch<CPopupMenuC>(MakePopupMenuC(own ? own : owner->Ctl(), 300, 200, 7, menu, 0));
  }
  // A point at a distance and angle (degrees, counter-clockwise from the
  // right) from the centre of a ring of radius 70.
  static void At(double dist, double deg, int32_t* x, int32_t* y) {
    const double a = deg * 3.141592653589793 / 180;
    *x = 71 + static_cast<int32_t>(std::lround(dist * std::cos(a)));
    *y = 71 - static_cast<int32_t>(std::lround(dist * std::sin(a)));
  }
};

TEST(RingGeometry, Sectors) {
  struct Case {
    int32_t dx, dy;  // from the centre, y up
    int32_t sector;
  };
  const Case cases[] = {
      {0, 0, 0},   {10, 0, 0},    {0, 15, 0},  {11, 11, 0},   // within 16 pixels: the centre
      {17, 0, 1},  {0, 17, 5},    {-17, 0, 9}, {0, -17, 13},  // the four main directions
      {40, -4, 1}, {40, 4, 1},                                // either side of 0 degrees
      {40, 17, 2}, {40, -17, 16},                             // about 23 and 337 degrees
      {16, 0, 1},  {15, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(CPopupMenuC::SectorAt(70, 71 + c.dx, 71 - c.dy), c.sector);
  }
  // Every sector covers 22.5 degrees, starting 0.49 of a sector early.
  for (int32_t s = 1; s <= 16; ++s) {
    const double mid = (s - 1) * 22.5;
    const double a = mid * 3.141592653589793 / 180;
    EXPECT_EQ(CPopupMenuC::SectorAt(70, 71 + int32_t(std::lround(50 * std::cos(a))),
                                    71 - int32_t(std::lround(50 * std::sin(a)))),
              s);
  }
}

TEST_F(Ring, ShowsTheCentreAndSixteenSectors) {
  CPopupMenuC* c = Open(6);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ItemCount(), 20) << "navigation items are kept";
  EXPECT_EQ(c->W(), 141);
  EXPECT_EQ(c->Radius(), 70);
  EXPECT_EQ(c->X(), 400);
  EXPECT_EQ(c->Y(), 300);
  // A ring of only its navigation item still opens; a menu without records
  // makes none.
  EXPECT_NE(Open(9), nullptr);
  EXPECT_EQ(MakePopupMenuC(owner->Ctl(), 0, 0, 7, 77, 0), nullptr);
}

TEST_F(Ring, ChoosingASector) {
  struct Case {
    double deg;
    int32_t kind;
    const char16_t* ran;  // null: nothing
  };
  const Case cases[] = {
      {0, MOUSE_LUP, u"RING1;"},                                  // sector 1: item 1
      {90, MOUSE_RUP, u"RING5;"},                                 // the right button's release chooses too
      {337.5, MOUSE_LUP, u"RING16;"}, {90, MOUSE_MOVE, nullptr},  // a move only makes the sector hot
      {90, MOUSE_LDOWN, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.deg);
    scripts.got.clear();
    owner->got.clear();
    CPopupMenuC* c = Open(6);
    ASSERT_NE(c, nullptr);
    int32_t x, y;
    At(40, k.deg, &x, &y);
    Mouse(c->Ctl(), k.kind, x, y);
    if (k.ran) {
      EXPECT_EQ(Ran(), std::vector<std::u16string>{k.ran});
      EXPECT_EQ(owner->Count(MSG_DocFileMenuNote), 1);
      EXPECT_TRUE(owner->Deleted(c));
    } else {
      EXPECT_TRUE(Ran().empty());
      EXPECT_EQ(c->HotSector(), 5);
      c->Msg(MSG_CtlEndPopup, 0);
    }
  }
}

TEST_F(Ring, SectorsPastTheItemsChooseNothing) {
  CPopupMenuC* c = Open(4);  // one record: the centre only
  ASSERT_NE(c, nullptr);
  int32_t x, y;
  At(40, 45, &x, &y);
  Mouse(c->Ctl(), MOUSE_LUP, x, y);
  EXPECT_TRUE(Ran().empty());
  EXPECT_FALSE(owner->Deleted(c));
}

TEST_F(Ring, TheCentre) {
  // A first record linking to menu 1 makes the centre Enter.
  CPopupMenuC* c = Open(6);
  ASSERT_NE(c, nullptr);
  Mouse(c->Ctl(), MOUSE_LUP, 71 + 10, 71);
  EXPECT_EQ(scripts.Count(MSG_ScriptEnter), 1);
  EXPECT_TRUE(owner->Deleted(c));
  // A first record linking to another menu opens that menu instead.
  scripts.got.clear();
  c = Open(8);
  ASSERT_NE(c, nullptr);
  Mouse(c->Ctl(), MOUSE_LUP, 71, 71);
  EXPECT_EQ(scripts.Count(MSG_ScriptEnter), 0);
  auto* sub = As<CPopupMenuC>(c->Submenu());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ItemCount(), 1);  // menu 4
  // Esc in the submenu returns to the first ring.
  pgp[hWinMgr]->Msg(MSG_CtlKey, KEY_ESC);
  EXPECT_EQ(c->Submenu(), nullptr);
  EXPECT_FALSE(owner->Deleted(c));
  c->Msg(MSG_CtlEndPopup, 0);
}

TEST_F(Ring, LeavingOrClickingOutsideCancels) {
  struct Case {
    const char* what;
    int32_t kind;
    double dist;
  };
  const Case cases[] = {{"80 pixels out", MOUSE_LUP, 80},
                        {"a move beyond the ring", MOUSE_MOVE, 72},
                        {"leave", MOUSE_LEAVE, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CPopupMenuC* c = Open(6);
    ASSERT_NE(c, nullptr);
    int32_t x, y;
    At(k.dist, 0, &x, &y);
    Mouse(c->Ctl(), k.kind, x, y);
    EXPECT_TRUE(owner->Deleted(c));
    EXPECT_TRUE(Ran().empty());
  }
}

TEST_F(Ring, TooltipNamesTheHotSector) {
  CPopupMenuC* c = Open(6);
  ASSERT_NE(c, nullptr);
  int32_t x, y;
  At(40, 90, &x, &y);
  Mouse(c->Ctl(), MOUSE_MOVE, x, y);
  CTLHOVER h{c->Ctl(), x, y};
  EXPECT_NE(c->Msg(MSG_CtlTooltip, MpPtr(&h)), nullptr);
  Mouse(c->Ctl(), MOUSE_MOVE, 71, 71);
  EXPECT_EQ(c->Msg(MSG_CtlTooltip, MpPtr(&h)), nullptr) << "the centre has no tooltip";
  c->Msg(MSG_CtlEndPopup, 0);
}

}  // namespace

}  // namespace circular_menu_test
