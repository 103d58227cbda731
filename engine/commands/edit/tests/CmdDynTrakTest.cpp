// The dynamic tracker: the transform it sends its owner as the cursor
// moves, with Shift turning (in steps when snapping is on), Ctrl scaling,
// the arrow keys, and the cursor set by the command.
#include <cmath>

#include "commands/tests/CmdTestImpl.h"
#include "tarne/DynTrak.h"

namespace cmd_dyn_trak_test {

using namespace cmdtest;

namespace {

constexpr double kPi = 3.14159265358979;

class DynTrakTest : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    pgp[hWinMgr] = &winmgr;
    pgp[ppt3CsrNoGrid] = reinterpret_cast<IMObject*>(&noGrid);
    winmgr.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_WMgrIsShiftDown) return RtnBool(shift);
      if (id == MSG_WMgrIsCtrlDown) return RtnBool(ctrl);
      return nullptr;
    };
    owner.hook = [this](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_DTTransform) {
        state = *reinterpret_cast<const MSGS_DTTransform*>(mp);
        ++sent;
      }
      return nullptr;
    };
    trak = MakeDynTrak(&owner);
    ASSERT_NE(trak, nullptr);
    EXPECT_EQ(Count(&winmgr, MSG_WMgrSetCapture), 1);
  }
  void TearDown() override {
    trak->Release();
    EXPECT_EQ(Count(&winmgr, MSG_WMgrSetCapture), 2);  // the previous input object is back
    CmdFixture::TearDown();
  }
  void Move(double x, double y, int32_t devY) {
    noGrid = GPOINT3D{x, y, 0};
    GPOINT3D snapped{std::round(x), std::round(y), 0};
    MOUSEPKT p{};
    p.kind = 6;
    p.y = devY;
    MSGS_CmdNotifyPt n{&p, &snapped};
    trak->Msg(MSG_CmdNotifyPt, MpPtr(&n));
  }
  // Where the transform puts a point.
  GPOINT3D Place(double x, double y) {
    GPOINT3D p{x, y, 0};
    TFormP3(&state.matrix, &p);
    return p;
  }
  Recorder winmgr, owner;
  IDynTrak* trak = nullptr;
  MSGS_DTTransform state{};
  GPOINT3D noGrid{};
  bool shift = false, ctrl = false;
  int sent = 0;
};

}  // namespace

TEST_F(DynTrakTest, MoveTurnScale) {
  const GPOINT3D base{1, 0, 0};
  trak->Msg(MSG_DTSetBase, MpPtr(&base));
  // The base point follows the snapped cursor.
  Move(10.2, 5.1, 100);
  EXPECT_EQ(state.mode, DTMODE_MOVED);
  GPOINT3D at = Place(1, 0);
  EXPECT_NEAR(at.x, 10, 1e-12);
  EXPECT_NEAR(at.y, 5, 1e-12);
  // Shift turns towards the cursor as seen from the anchor.
  shift = true;
  Move(10.2, 8.1, 100);
  EXPECT_EQ(state.mode, DTMODE_TURNED);
  EXPECT_NEAR(state.angle, kPi / 2, 1e-12);
  at = Place(2, 0);  // one unit along +x from the base turns to +y
  EXPECT_NEAR(at.x, 10, 1e-9);
  EXPECT_NEAR(at.y, 6, 1e-9);
  // On the anchor itself the angle stays.
  Move(10.2, 5.1, 100);
  EXPECT_NEAR(state.angle, kPi / 2, 1e-12);
  // With snapping, in 15-degree steps, unless Ctrl is held too.
  trak->Msg(MSG_DTSetSnap, MpBool(true));
  Move(10.2 + std::cos(0.3), 5.1 + std::sin(0.3), 100);
  EXPECT_EQ(state.mode, DTMODE_TURNED_SNAPPED);
  EXPECT_NEAR(state.angle, kPi / 12, 1e-9);
  ctrl = true;
  Move(10.2 + std::cos(0.3), 5.1 + std::sin(0.31), 100);
  EXPECT_EQ(state.mode, DTMODE_TURNED);
  trak->Msg(MSG_DTSetSnap, MpBool(false));
  // Ctrl alone scales by the device rows moved, at most 80 percent a move.
  shift = false;
  Move(0, 0, 50);  // up 50 rows: x1.5
  EXPECT_EQ(state.mode, DTMODE_SCALED);
  EXPECT_NEAR(state.scale[0], 1.5, 1e-12);
  Move(0, 0, 250);  // down 200 rows, limited to 80: x0.2
  EXPECT_NEAR(state.scale[0], 0.3, 1e-12);
  EXPECT_EQ(state.scale[1], state.scale[0]);
}

TEST_F(DynTrakTest, KeysAndCursor) {
  struct Case {
    uint32_t key;
    int answer;
    double angle;
    double scale;
  } cases[] = {
      {0xF003, 1, 0.26179938783333334, 1},  // left: one step
      {0xF004, 1, 0, 1},                    // right: back to where it was
      {0xF004, 1, 2 * kPi - 0.26179938783333334, 1},
      {0xF001, 1, 2 * kPi - 0.26179938783333334, 1.399999976158142},
      {0xF002, 1, 2 * kPi - 0.26179938783333334, 1},
      {'a', 0, 2 * kPi - 0.26179938783333334, 1},
      {0xF009, 0, 2 * kPi - 0.26179938783333334, 1},  // no settings dialog here
  };
  for (const Case& c : cases) {
    const int before = Count(&owner, MSG_CmdRestoreCsr);
    EXPECT_EQ(AsInt(trak->Msg(MSG_CtlKey, c.key)), c.answer) << c.key;
    EXPECT_NEAR(state.angle, c.angle, 1e-6) << c.key;
    EXPECT_NEAR(state.scale[0], c.scale, 1e-12) << c.key;
    EXPECT_EQ(Count(&owner, MSG_CmdRestoreCsr), before + c.answer) << c.key;
  }
  // The cursor set at the last mouse point sends nothing.
  Move(3, 4, 0);
  const int n = sent;
  GPOINT3D same{3, 4, 0}, other{7, 1, 0};
  trak->Msg(MSG_DTSetCursor, MpPtr(&same));
  EXPECT_EQ(sent, n);
  trak->Msg(MSG_DTSetCursor, MpPtr(&other));
  EXPECT_EQ(sent, n + 1);
  EXPECT_EQ(state.cursor.x, 7);
  // Keys go to a control that holds the focus.
  Recorder edit;
  pgp[hFocusObj] = &edit;
  EXPECT_EQ(AsInt(trak->Msg(MSG_CtlKey, 0xF003)), 0);
  pgp[hFocusObj] = nullptr;
  EXPECT_TRUE(AsBool(trak->Msg(MSG_DTIsOn, 0)));
}

}  // namespace cmd_dyn_trak_test
