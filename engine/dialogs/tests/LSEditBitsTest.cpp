// The bit-pattern line style editor over a stand-in style record.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"

namespace ls_edit_bits_test {

namespace {

using namespace dlgdoc;

// Edits one style record through the editor's fields and its bit control, and checks the record
// after each step. SetUp opens the editor on style with caller as the one to be told; Commit
// enters a text and confirms it, while Shown reads a field back. The editor changes the record at
// once on a valid entry, leaves it alone on an invalid one, and takes an unconfirmed name when it
// ends.
class LSEditBitsTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    // The inner cast picks the IMObject base of the style, and only that pointer is reinterpreted
    // as the interface the editor expects.
    d = MakeDlgLSEditBitPattern(reinterpret_cast<ILStyleIB*>(static_cast<IMObject*>(&style)), &caller);
    ASSERT_NE(d, nullptr);
    h = d->DlgGetCtl();
    Pump();
  }
  void Commit(uint32_t id, const char16_t* text) {
    IControl* e = Child(h, id);
    e->Msg(MSG_EditSetText, MpPtr(text));
    MSGS_EditText r{text, e};
    d->Msg(MSG_EditCommit, MpPtr(&r));
  }
  std::u16string Shown(uint32_t id) {
    return static_cast<const char16_t*>(Child(h, id)->Msg(MSG_EditGetText, 0));
  }
  BitStyle style;
  dlgtest::Owner caller;
  IDialog* d = nullptr;
  IDlgCtl* h = nullptr;
};

TEST_F(LSEditBitsTest, EditsKeepTheirLimits) {
  EXPECT_EQ(Shown(1605), u"0xf0000000");
  EXPECT_EQ(style.flags, std::vector<bool>{false});
  // Each case lists the whole record after its commit, and the cases build on each other: 32 valid
  // bits, once accepted, stay in the later rows. So a rejected entry such as 33 is seen to change
  // nothing, and an accepted one to change its own field only.
  struct Case {
    uint32_t id;
    const char16_t* text;
    int32_t valid, repeats;
    uint32_t pattern;
    float length;
  } cases[] = {
      {1606, u"33", 8, 2, 0xF0000000u, 1.5f},  {1606, u"0", 8, 2, 0xF0000000u, 1.5f},
      {1606, u"32", 32, 2, 0xF0000000u, 1.5f}, {1607, u"9", 32, 2, 0xF0000000u, 1.5f},
      {1607, u"4", 32, 4, 0xF0000000u, 1.5f},  {1605, u"0xff00ff00", 32, 4, 0xFF00FF00u, 1.5f},
      {1605, u"255", 32, 4, 255u, 1.5f},       {1608, u"-2", 32, 4, 255u, 1.5f},
      {1608, u"0", 32, 4, 255u, 1.5f},         {1608, u"2.25", 32, 4, 255u, 2.25f},
  };
  for (const Case& c : cases) {
    Commit(c.id, c.text);
    EXPECT_EQ(style.rec.validBits, c.valid) << c.id;
    EXPECT_EQ(style.rec.repeats, c.repeats) << c.id;
    EXPECT_EQ(style.rec.pattern, c.pattern) << c.id;
    // 1.5 and 2.25 are exact in binary, so the floats can be compared without a tolerance.
    EXPECT_EQ(style.rec.length, c.length) << c.id;
  }
  MSGS_BtnNotify restore{1604, Child(h, 1604), 1};
  d->Msg(MSG_BtnNotify, MpPtr(&restore));
  EXPECT_EQ(style.rec.pattern, 0xF0000000u);
  EXPECT_EQ(style.rec.validBits, 8);
  EXPECT_EQ(Shown(1606), u"8");
}

TEST_F(LSEditBitsTest, OnlyTheValidBitsToggleAndTheEndTellsTheCaller) {
  IControl* bits = Child(h, 1603);
  ASSERT_NE(bits, nullptr);
  bits->Msg(MSG_CtlDraw, 0);
  const RECT r = *bits->CtlGetRect();
  auto press = [&](int32_t x) {
    MOUSEPKT p{};
    p.kind = MOUSE_LDOWN;
    p.x = x;
    p.y = r.top + 4;
    bits->Msg(MSG_CtlMouse, MpPtr(&p));
  };
  press(r.left + 4);  // the first valid bit
  // The leftmost cell is the highest bit: 0xF0000000 without 0x80000000 is 0x70000000.
  EXPECT_EQ(style.rec.pattern, 0x70000000u);
  press(r.right - 4);  // beyond the 8 valid bits
  EXPECT_EQ(style.rec.pattern, 0x70000000u);
  Child(h, 1601)->Msg(MSG_EditSetText, MpPtr(u"Long dash"));
  h->DlgEnd(0);
  Pump();
  EXPECT_EQ(std::u16string(style.name->StrPtr()), u"Long dash");
  ASSERT_EQ(caller.Count(MSG_ThumbRefresh), 1);
  EXPECT_EQ(caller.Args(MSG_ThumbRefresh)[0], MpPtr(&style));
  // The false was there right after opening; ending the editor adds the true.
  EXPECT_EQ(style.flags, (std::vector<bool>{false, true}));
}

}  // namespace

}  // namespace ls_edit_bits_test
