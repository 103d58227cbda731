// Stroke fonts: glyph records, advances, character mapping, the reader's
// bounds over damaged files, and agreement with the python3 oracle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/fonts/GFontImpl.h"
#include "graphics/fonts/tests/FontKit.h"

namespace stroke_font_test {

namespace {

using namespace fonttest;

// A font holder that releases its font.
struct Font {
  explicit Font(CGFont* f) : font(f) {}
  ~Font() { font->Release(); }
  CGFont* font;
};

// A ".fnt" file: header (48 units, baseline 15, extra advance 12) at 768,
// then the given definitions; codes without one share an empty one.
Bytes MakeFnt(const std::vector<std::pair<int, Bytes>>& defs, const std::vector<std::pair<int, int>>& adv) {
  Bytes f(768, 0);
  for (auto [c, a] : adv) f[c] = static_cast<uint8_t>(a);
  const int16_t hdr[7] = {48, 0, 15, 0, 12, 0, 0};
  f.resize(768 + 14);
  std::memcpy(&f[768], hdr, sizeof hdr);
  const size_t empty = f.size();
  f.push_back(0xFF);
  std::vector<size_t> offs(256, empty);
  offs[0] = 768;
  for (const auto& [c, d] : defs) {
    offs[c] = f.size();
    f.insert(f.end(), d.begin(), d.end());
  }
  for (int c = 0; c < 256; ++c) {
    f[256 + 2 * c] = static_cast<uint8_t>(offs[c] & 0xFF);
    f[257 + 2 * c] = static_cast<uint8_t>(offs[c] >> 8);
  }
  return f;
}

const Bytes kA = {0x90, 0x3F, 0xA0, 0x0F, 0x1B, 0x1E, 0x85, 0x1E, 0xFF};
const Bytes kStar = {0x00, 0x0F, 0x84, 0x13, 0xFF};                       // a short line
const Bytes kRing = {0x0A, 0x94, 0x05, 0x40, 0x40, 0xFF};                 // full circle at (10, 20)
const Bytes kQuarter = {0x0A, 0x94, 0x05, 0x00, 0x40, 0x10, 0x0F, 0xFF};  // quarter circle, then a move

Bytes SampleFnt() {
  return MakeFnt({{'A', kA}, {42, kStar}, {248, kRing}, {237, kQuarter}},
                 {{'A', 32}, {42, 20}, {176, 7}, {248, 20}, {237, 9}, {216, 3}});
}

TEST(StrokeFont, LettersOfTheRecordExample) {
  Slots slots;
  slots.pack.files[u"stdtext.fnt"] = SampleFnt();
  Font f(MakeGFont0(nullptr, u"stdtext.fnt"));
  ASSERT_TRUE(f.font->Loaded());
  const GTEXT2D rec = Record(48);
  EXPECT_EQ(Draw(f.font, rec, u"A"),
            (std::vector<std::string>{"L 0.000000000 0.000000000 16.000000000 48.000000000",
                                      "L 16.000000000 48.000000000 32.000000000 0.000000000",
                                      "L 27.000000000 15.000000000 5.000000000 15.000000000"}));
  EXPECT_DOUBLE_EQ(Measure(f.font, rec, u"AA"), 88);
  // The second 'A' starts where the first one's advance ends.
  EXPECT_EQ(Draw(f.font, rec, u"AA")[3], "L 44.000000000 0.000000000 60.000000000 48.000000000");
}

TEST(StrokeFont, MappedCodesDrawOneGlyphAndMeasureAnother) {
  Slots slots;
  slots.pack.files[u"stdtext.fnt"] = SampleFnt();
  Font f(MakeGFont0(nullptr, u"stdtext.fnt"));
  const GTEXT2D rec = Record(48);
  struct Case {
    std::u16string text;
    double width;
    std::vector<std::string> draw;
  } cases[] = {
      // Degree: glyph 248 (a full circle), width of 176.
      {u"\u00B0", 19, {"A 10.000000000 5.000000000 5.000000000 1.570796327 6.283185307"}},
      // Above 255: drawn and measured as '*'.
      {u"\u4E00", 32, {"L 0.000000000 0.000000000 4.000000000 4.000000000"}},
      // 216 draws 237: a quarter circle and a move.
      {u"\u00D8", 15, {"A 10.000000000 5.000000000 5.000000000 0.000000000 1.570796327"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_DOUBLE_EQ(Measure(f.font, rec, c.text.c_str()), c.width);
    EXPECT_EQ(Draw(f.font, rec, c.text.c_str()), c.draw);
  }
}

TEST(StrokeFont, PlacedThroughTheProcessorsStack) {
  Slots slots;
  slots.pack.files[u"stdtext.fnt"] = SampleFnt();
  Font f(MakeGFont0(nullptr, u"stdtext.fnt"));
  // Height 24 (scale 0.5), top right at (100, 50), a quarter turn: the
  // box is 22 wide and 24 high; its bottom-left corner lies at
  // (100, 50) + rotate(90, (-22, -24)) = (124, 28).
  const GTEXT2D rec = Record(24, GJUST_TOP_RIGHT, 1.5707963267948966, {100, 50, 0});
  CRecorder gp;
  MSGS_GFontDraw d{&gp, &rec, u"A"};
  f.font->Msg(MSG_GFontDraw2, MpPtr(&d));
  ASSERT_EQ(gp.log.size(), 3u);
  EXPECT_EQ(gp.log[0], "L 124.000000000 28.000000000 100.000000000 36.000000000");
  EXPECT_EQ(gp.tmChanged, 2);
}

// Damaged files: every offset and record is checked against the file's
// size; what lies inside is drawn, nothing beyond is read.
TEST(StrokeFont, DamagedFilesStopAtTheirEnd) {
  const Bytes good = SampleFnt();
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  auto offsetOf = [](Bytes b, int code, size_t off) {
    b[256 + 2 * code] = static_cast<uint8_t>(off & 0xFF);
    b[257 + 2 * code] = static_cast<uint8_t>(off >> 8);
    return b;
  };
  Bytes open = MakeFnt({{'A', kA}, {'B', {0x90, 0x3F}}}, {{'A', 32}, {'B', 10}});
  Bytes openArc = MakeFnt({{'A', kA}, {'B', {0x0A, 0x94, 0x05}}}, {{'A', 32}, {'B', 10}});
  struct Case {
    const char* what;
    Bytes file;
    bool loaded;
    size_t lines;  // drawing "AB"
  } cases[] = {
      {"offset table cut", cut(good, 700), false, 0},
      {"header past the end", offsetOf(good, 0, 0xFFF0), false, 0},
      {"definition past the end", offsetOf(good, 'B', 0xFFF0), true, 3},
      {"definition without its end", open, true, 4},
      {"arc record cut", openArc, true, 3},
      {"empty file", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slots slots;
    slots.pack.files[u"bad.fnt"] = c.file;
    Font f(MakeGFont0(nullptr, u"bad.fnt"));
    EXPECT_EQ(f.font->Loaded(), c.loaded);
    const GTEXT2D rec = Record(48);
    EXPECT_EQ(Draw(f.font, rec, u"AB").size(), c.lines);
    if (!c.loaded) {
      EXPECT_EQ(Measure(f.font, rec, u"AB"), 0);
    }
  }
}

// Font names come from drawings: a name that would leave the resource
// folders is looked for nowhere.
TEST(StrokeFont, NamesWithPathsAreNotLookedFor) {
  for (const char16_t* name : {u"../secret.fnt", u"sub/x.fnt", u"a\\b.fnt", u"..", u"x..fnt"}) {
    SCOPED_TRACE(Utf8(name));
    Slots slots;
    Font f(MakeGFont0(nullptr, name));
    EXPECT_FALSE(f.font->Loaded());
    EXPECT_TRUE(slots.pack.asked.empty());
    EXPECT_TRUE(slots.svc.asked.empty());
  }
  Slots slots;
  Font f(MakeGFont0(nullptr, u"plain.fnt"));
  EXPECT_FALSE(f.font->Loaded());
  EXPECT_EQ(slots.pack.asked, std::vector<std::u16string>{u"plain.fnt"});
  EXPECT_EQ(slots.svc.asked, std::vector<std::u16string>{u"%RscPath/plain.fnt"});
}

}  // namespace

}  // namespace stroke_font_test
