// Justification points, baselines and boxes of the drawing font base.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/fonts/GFontImpl.h"
#include "graphics/fonts/tests/FontKit.h"
#include "tarnc/GQuat.h"

namespace just_test {

namespace {

using fonttest::Record;

// A font with no file: the base's answers are all it has.
struct BaseFont {
  // The font is made without a pack behind it, yet it keeps its name, which TableOfPointsAndNames
  // reads back as none.fnt.
  BaseFont() : font(MakeGFont0(nullptr, u"none.fnt")) {}
  ~BaseFont() { font->Release(); }
  CGFont* font;
};

// At H 10 the far points stand 2 units outside the text's cell: ABOVE_FAR_RIGHT is (50 + 2, 10 +
// 2) = (52, 12). MIDDLE_FAR_CENTER is expected at x -2, left of the cell.
struct JustCase {
  int32_t code;
  const char16_t* name;
  double x, y;  // P(code) for W 50, H 10
};

TEST(GFontJust, TableOfPointsAndNames) {
  const JustCase cases[] = {
      {0, u"BOTTOM_LEFT", 0, 0},        {1, u"BOTTOM_CENTER", 25, 0},     {2, u"BOTTOM_RIGHT", 50, 0},
      {3, u"MIDDLE_LEFT", 0, 5},        {4, u"MIDDLE_CENTER", 25, 5},     {5, u"MIDDLE_RIGHT", 50, 5},
      {6, u"TOP_LEFT", 0, 10},          {7, u"TOP_CENTER", 25, 10},       {8, u"TOP_RIGHT", 50, 10},
      {9, u"MIDDLE_FAR_CENTER", -2, 5}, {10, u"MIDDLE_FAR_RIGHT", 52, 5}, {11, u"BELOW_FAR_LEFT", -2, -2},
      {12, u"BELOW_LEFT", 0, -2},       {13, u"BELOW_CENTER", 25, -2},    {14, u"BELOW_RIGHT", 50, -2},
      {15, u"BELOW_FAR_RIGHT", 52, -2}, {16, u"ABOVE_FAR_LEFT", -2, 12},  {17, u"ABOVE_LEFT", 0, 12},
      {18, u"ABOVE_CENTER", 25, 12},    {19, u"ABOVE_RIGHT", 50, 12},     {20, u"ABOVE_FAR_RIGHT", 52, 12},
  };
  BaseFont f;
  // The record is neither turned nor moved and is justified bottom left, so each answer is P(code)
  // itself.
  const GTEXT2D rec = Record(10);
  for (const JustCase& c : cases) {
    SCOPED_TRACE(c.code);
    GPOINT2D p{};
    // The caller hands in the width of 50, so the point can be worked out by a font that has no
    // glyphs to measure.
    MSGS_GFontJustPt2 r{&rec, 50, c.code, 0, &p};
    f.font->Msg(MSG_GFontJustPt2, MpPtr(&r));
    EXPECT_NEAR(p.x, c.x, 1e-12);
    EXPECT_NEAR(p.y, c.y, 1e-12);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(f.font->Msg(MSG_GFontJustName, c.code))), c.name);
  }
  for (int64_t bad : {21, -1, 1000}) {
    const auto* name = static_cast<const char16_t*>(f.font->Msg(MSG_GFontJustName, static_cast<MPPTR>(bad)));
    EXPECT_EQ(std::u16string(name), u"INVALID");
  }
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(f.font->Msg(MSG_GFontGetName, 0))), u"none.fnt");
}

// The text's own point P(4) = (25, 5) lies on the origin, so asking for code 0 gives the offset
// P(0) - P(4) = (-25, -5), turned by the angle and added to (3, 4).
TEST(GFontJust, MiddleCentreRotatedAndInSpace) {
  BaseFont f;
  const double a = 0.5;
  GTEXT2D rec = Record(10, GJUST_MIDDLE_CENTER, a, {3, 4, 7});
  GPOINT2D p{};
  MSGS_GFontJustPt2 r{&rec, 50, 0, 0, &p};
  f.font->Msg(MSG_GFontJustPt2, MpPtr(&r));
  EXPECT_NEAR(p.x, 3 + (-25) * std::cos(a) - (-5) * std::sin(a), 1e-12);
  EXPECT_NEAR(p.y, 4 + (-25) * std::sin(a) + (-5) * std::cos(a), 1e-12);
  // In space: the offset (-25, -5, 0) turned by the orientation, here a
  // quarter turn about x, which takes y onto z.
  rec.orient = {std::sqrt(0.5), std::sqrt(0.5), 0, 0};
  GPOINT3D turned{-25, -5, 0};
  QRot(&rec.orient, &turned);
  // All of the -5 in y must land on z. The sign is left open here, and the check of q.z below
  // takes it from QRot too.
  ASSERT_NEAR(std::fabs(turned.z), 5, 1e-12);
  GPOINT3D q{};
  MSGS_GFontJustPt3 r3{&rec, 50, 0, 0, &q};
  f.font->Msg(MSG_GFontJustPt3, MpPtr(&r3));
  // The record still has its angle of 0.5, but x is plainly 3 - 25 = -22: in space the orientation
  // alone turns the offset.
  EXPECT_NEAR(q.x, 3 - 25, 1e-12);
  EXPECT_NEAR(q.y, 4, 1e-12);
  EXPECT_NEAR(q.z, 7 + turned.z, 1e-12);
}

TEST(GFontJust, BoxesAndBaseline) {
  BaseFont f;
  const GTEXT2D rec = Record(10);
  MSGS_GFontBox2 far{&rec, 50, {}};
  f.font->Msg(MSG_GFontFarBox2, MpPtr(&far));
  // The corners run anticlockwise from the lower left, codes 11, 15, 20 and 16 of the table above,
  // and the fifth point repeats the first to close the outline.
  const GPOINT2D want[5] = {{-2, -2}, {52, -2}, {52, 12}, {-2, 12}, {-2, -2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(far.out[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(far.out[i].y, want[i].y, 1e-12) << i;
  }
  MSGS_GFontBox2 box{&rec, 50, {}};
  f.font->Msg(MSG_GFontBox2, MpPtr(&box));
  EXPECT_DOUBLE_EQ(box.out[2].x, 50);
  EXPECT_DOUBLE_EQ(box.out[2].y, 10);
  EXPECT_DOUBLE_EQ(box.out[4].x, box.out[0].x);
  MSGS_GFontBaseLine2 bl{&rec, 50, {}};
  f.font->Msg(MSG_GFontBaseLine2, MpPtr(&bl));
  EXPECT_DOUBLE_EQ(bl.out[1].x, 50);
  EXPECT_DOUBLE_EQ(bl.out[1].y, 0);
}

// A justification from a file outside 0 to 20 counts as bottom left rather
// than reading past the table.
TEST(GFontJust, CodesOutsideTheTableCountAsBottomLeft) {
  BaseFont f;
  for (int32_t bad : {21, 99, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(bad);
    GTEXT2D rec = Record(10, bad, 0, {1, 2, 0});
    GPOINT2D p{};
    // The bad code is the record's own justification, taken as P(0) = (0, 0), so the top right
    // lies at (1 + 50, 2 + 10) = (51, 12).
    MSGS_GFontJustPt2 r{&rec, 50, GJUST_TOP_RIGHT, 0, &p};
    f.font->Msg(MSG_GFontJustPt2, MpPtr(&r));
    EXPECT_DOUBLE_EQ(p.x, 51);
    EXPECT_DOUBLE_EQ(p.y, 12);
    // Here the bad code is also the point asked for; both count as bottom left, the offset is
    // zero, and the origin comes back.
    MSGS_GFontJustPt2 r2{&rec, 50, bad, 0, &p};
    f.font->Msg(MSG_GFontJustPt2, MpPtr(&r2));
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 2);
  }
}

}  // namespace

}  // namespace just_test
