// The bit editor: which bit a press toggles, masked cells, the reversed
// order, and what never toggles.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarne/Thumbnails.h"
#include "tarnw/MakeMgr.h"

namespace sample_ctl_test {

namespace {

using namespace dlgdoc;

constexpr char16_t kBitsDialog[] =
    u"DIALOG2,900,400,300,\"Bits\",NONMODAL\n{\nEDITBITS,1603,PARENT,20,40,147,147,0\n"
    u"EDITBITS,1604,PARENT,20,200,360,24,0\nGSAMPLE,1602,PARENT,200,40,147,147,0\n}\nEND\n";

class SampleCtlTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    host = MakeDlgCtl(&owner, kBitsDialog, nullptr);
    ASSERT_NE(host, nullptr);
    Pump();
  }
  void Press(IControl* c, int32_t x, int32_t y, int32_t kind = MOUSE_LDOWN) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    c->Msg(MSG_CtlMouse, MpPtr(&p));
  }
  dlgtest::Owner owner;
  shelltest::Recorder notify;
  IDlgCtl* host = nullptr;
};

TEST_F(SampleCtlTest, APressTogglesTheBitUnderItWithinTheGrid) {
  IControl* bits = Child(host, 1603);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->Msg(MSG_DbOType, 0), RtnU32(CTLTYPE_EDITBITS));
  uint8_t pattern[8] = {};
  uint8_t mask[8] = {};
  mask[7] = 0x01;  // the bottom right cell
  MSGS_ThumbSetBits set{pattern, 8, 8, 0xFFFFFFFFu, 0xFF000000u};
  bits->Msg(MSG_ThumbSetBits, MpPtr(&set));
  bits->Msg(MSG_ThumbSetBitMask, MpPtr(mask));
  bits->CtlSetNotify(&notify);
  bits->Msg(MSG_CtlDraw, 0);
  const RECT r = *bits->CtlGetRect();
  // Cells of (147 - 1 - 2) / 8 - 2 = 16 pixels, a gap of 2, from the inner
  // rectangle's corner plus the gap.
  const int32_t x0 = r.left + 1 + 2, y0 = r.top + 1 + 2, step = 18;
  struct Case {
    int32_t x, y;
    int32_t byte;
    uint8_t bit;
  } cases[] = {
      {x0 + 1, y0 + 1, 0, 0x80},              // the top left cell
      {r.left, r.top, 0, 0x80},               // the border gives the first cell
      {x0 + 2 * step + 17, y0 + 5, 0, 0x20},  // a gap belongs to the cell left of it
      {x0 + 3 * step + 3, y0 + 2 * step + 3, 2, 0x10},
      {r.right + 40, r.bottom + 40, 7, 0x00},  // beyond the last cell: the masked corner
      {r.right + 40, y0 + 1, 0, 0x01},         // right of the last column
  };
  for (const Case& c : cases) {
    uint8_t before[8];
    std::copy(pattern, pattern + 8, before);
    const int refreshes = notify.Count(MSG_ThumbRefresh);
    Press(bits, c.x, c.y);
    for (int32_t i = 0; i < 8; ++i)
      EXPECT_EQ(pattern[i], static_cast<uint8_t>(before[i] ^ (i == c.byte ? c.bit : 0))) << c.x << "," << c.y;
    EXPECT_EQ(notify.Count(MSG_ThumbRefresh), refreshes + 1);
  }
  // Releases and moves never toggle.
  uint8_t before[8];
  std::copy(pattern, pattern + 8, before);
  Press(bits, x0 + 1, y0 + 1, MOUSE_LUP);
  Press(bits, x0 + 1, y0 + 1, MOUSE_MOVE);
  EXPECT_TRUE(std::equal(pattern, pattern + 8, before));
}

TEST_F(SampleCtlTest, ReversedRowsTakeTheirBytesFromTheLast) {
  IControl* bits = Child(host, 1604);
  ASSERT_NE(bits, nullptr);
  uint32_t word = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(&word);
  MSGS_ThumbSetBits set{bytes, 32, 1, 0xFFFFFFFFu, 0xFF000000u};
  bits->Msg(MSG_ThumbSetBits, MpPtr(&set));
  bits->Msg(MSG_ThumbBitsReversed, 0);
  // With 8 valid bits the mask covers the 24 bits after them.
  uint32_t mask = 0xFFFFFFFFu >> 8;
  bits->Msg(MSG_ThumbSetBitMask, MpPtr(&mask));
  bits->Msg(MSG_CtlDraw, 0);
  const RECT r = *bits->CtlGetRect();
  Press(bits, r.left + 4, r.top + 4);  // the leftmost cell: bit 0x80 of the fourth byte
  EXPECT_EQ(word, 0x80000000u);
  Press(bits, r.right - 4, r.top + 4);  // masked
  EXPECT_EQ(word, 0x80000000u);
}

TEST_F(SampleCtlTest, ControlsWithoutContentDrawNothing) {
  for (uint32_t id : {1602u, 1603u}) {
    IControl* c = Child(host, id);
    ASSERT_NE(c, nullptr);
    notify.got.clear();
    c->CtlSetNotify(&notify);
    c->Msg(MSG_CtlDraw, 0);
    Press(c, 5, 5);
    EXPECT_EQ(notify.Count(MSG_ThumbRefresh), 0) << id;
  }
  EXPECT_EQ(Child(host, 1602)->Msg(MSG_DbOType, 0), RtnU32(CTLTYPE_GSAMPLE));
}

}  // namespace

}  // namespace sample_ctl_test
