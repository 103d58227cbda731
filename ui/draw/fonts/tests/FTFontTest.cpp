#include <sstream>

#include "FontTestUtil.h"
#include "PythonPeer.h"
#include "draw/fonts/FTFontImpl.h"
#include "draw/fonts/IntFontsImpl.h"
#include "tarnc/Array.h"

namespace ft_font_test {

namespace {

using fonttest::RecTarget;
using fonttest::SystemFont;

class FTFontTest : public fonttest::Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    m_reg = MakeIntFontMgr();
    ASSERT_NE(m_reg, nullptr);
  }
  void TearDown() override {
    for (IMObject* f : m_fonts) f->Release();
    if (m_reg) m_reg->Release();
    Core::TearDown();
  }
  IMObject* Font(const char16_t* face, int32_t ascent, int32_t descent, int32_t angle = 0) {
    auto* f = static_cast<IMObject*>(m_reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(face)));
    EXPECT_NE(f, nullptr);
    m_fonts.push_back(f);
    MSGS_FontSetSize size{ascent, descent, angle, 0};
    f->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size));
    return f;
  }
  static SIZE Measure(IMObject* f, const char16_t* text, bool* ok = nullptr) {
    SIZE s{-1, -1};
    MSGS_FontMeasure m{text, &s};
    const bool r = AsBool(f->Msg(FTFontMsg::MSG_FontMeasure, MpPtr(&m)));
    if (ok) *ok = r;
    return s;
  }
  static int32_t Advance(IMObject* f, char16_t c) { return AsInt(f->Msg(FTFontMsg::MSG_FontCharAdvance, c)); }
  static std::vector<int32_t> Positions(IMObject* f, const char16_t* text, int32_t n, int32_t x0 = 0) {
    std::vector<int32_t> out(size_t(n) + 1, -7);
    MSGS_FontCharPositions r{text, n, x0, out.data()};
    f->Msg(FTFontMsg::MSG_FontCharPositions, MpPtr(&r));
    return out;
  }

  IMObject* m_reg = nullptr;
  std::vector<IMObject*> m_fonts;
};

TEST_F(FTFontTest, AnAscentOfOneOrLessLeavesTheFontUnusable) {
  for (int32_t ascent : {1, 0, -5}) {
    IMObject* f = Font(u"arial.ttf", ascent, 2);
    MSGS_FontSetSize size{ascent, 2, 0, 0};
    EXPECT_FALSE(AsBool(f->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size)))) << ascent;
    bool ok = true;
    Measure(f, u"abc", &ok);
    EXPECT_FALSE(ok) << ascent;
    RecTarget t;
    MSGS_FontDraw d{&t, u"abc"};
    f->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&d));
    EXPECT_TRUE(t.masks.empty()) << ascent;
  }
}

TEST_F(FTFontTest, MeasuringLinesAndCharacters) {
  IMObject* f = Font(u"arial.ttf", 16, 4);
  const int32_t a = Advance(f, u'A'), b = Advance(f, u'B');
  ASSERT_GT(a, 0);
  const struct {
    const char16_t* text;
    SIZE size;
  } cases[] = {
      {u"A\nB", {std::max(a, b), 2 * 16 + 4}},
      {u"AB", {a + b, 16}},
      {u"A\r\nAA", {2 * a, 2 * 16 + 4}},
      {u"", {0, 16}},
  };
  for (const auto& c : cases) {
    const SIZE s = Measure(f, c.text);
    EXPECT_EQ(s.cx, c.size.cx) << fonttest::Utf8(c.text);
    EXPECT_EQ(s.cy, c.size.cy) << fonttest::Utf8(c.text);
  }
  // A null text answers the ascent and writes nothing.
  int32_t out[2] = {-7, -7};
  MSGS_FontCharPositions r{nullptr, 1, 0, out};
  EXPECT_EQ(AsInt(f->Msg(FTFontMsg::MSG_FontCharPositions, MpPtr(&r))), 16);
  EXPECT_EQ(out[0], -7);
  r.text = u"AB";
  EXPECT_EQ(AsInt(f->Msg(FTFontMsg::MSG_FontCharPositions, MpPtr(&r))), 20);
  // The same id means the descent here (a layout font answers its face name).
  EXPECT_EQ(AsInt(f->Msg(FTFontMsg::MSG_FontGetDescent, 0)), 4);
}

// Carets and hits take the character positions, which must be where the
// characters are drawn and measured: on a pair-kerned text the positions
// and the measures of every prefix agree, at small and large sizes.
TEST_F(FTFontTest, PositionsAgreeWithWhatIsDrawnAndMeasured) {
  const std::u16string text = u"AVAVAVAVAVAV";
  for (int32_t ascent : {20, 45}) {
    SCOPED_TRACE(ascent);
    IMObject* f = Font(u"arial.ttf", ascent, ascent / 4);
    const std::vector<int32_t> at = Positions(f, text.c_str(), static_cast<int32_t>(text.size()));
    // Each character starts where the text through it, measured, ends less
    // its own advance; the caret after the last is the whole measure.
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_EQ(at[i], Measure(f, text.substr(0, i + 1).c_str()).cx - Advance(f, text[i])) << i;
    EXPECT_EQ(at[text.size()], Measure(f, text.c_str()).cx);
  }
}

TEST_F(FTFontTest, FitCountsWhatFitsAndStopsAtLineFeeds) {
  IMObject* f = Font(u"DejaVuSansMono.ttf", 16, 4);
  const int32_t w = Advance(f, u'm');
  ASSERT_GT(w, 0);
  const struct {
    const char16_t* text;
    int32_t max;
    int32_t count, width;
  } cases[] = {
      {u"mmmm", 4 * w, 4, 4 * w},
      {u"mmmm", 4 * w - 1, 3, 3 * w},
      {u"mm\nmm", 100 * w, 3, 2 * w},
      {u"m\uF200m", 100 * w, 3, 2 * w},
      {u"mmmm", 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t count = -1;
    MSGS_FontFitChars r{c.text, 100, c.max, &count};
    EXPECT_EQ(AsInt(f->Msg(FTFontMsg::MSG_FontFit, MpPtr(&r))), c.width) << fonttest::Utf8(c.text) << c.max;
    EXPECT_EQ(count, c.count) << fonttest::Utf8(c.text) << c.max;
  }
}

// Wrapping: the lines drawn, by their baselines and characters.
TEST_F(FTFontTest, WrappedTextBreaksAtBlanksAndHyphensAndCutsLongWords) {
  IMObject* f = Font(u"DejaVuSansMono.ttf", 16, 4);
  const int32_t w = Advance(f, u'm');
  const struct {
    const char* what;
    const char16_t* text;
    int32_t boxWidth;
    std::vector<int32_t> masksPerLine;
  } cases[] = {
      {"blank breaks", u"mm mm", 3 * w, {2, 2}},
      {"hyphen breaks after itself", u"mm-mm", 4 * w, {3, 2}},
      {"hyphen before a digit does not break", u"m-12", 3 * w, {3, 1}},
      {"a long word is cut where a left edge reaches the width", u"mmmmm", 2 * w, {2, 2, 1}},
      {"a character wider than the box still takes a line", u"mm", 1, {1, 1}},
      {"a blank line", u"m\n\nm", 10 * w, {1, 0, 1}},
  };
  for (const auto& c : cases) {
    RecTarget t(400, 400);
    RECT box{0, 0, c.boxWidth, 399};
    MSGS_FontDrawWrapped r{&t, &box, c.text};
    EXPECT_EQ(f->Msg(FTFontMsg::MSG_FontDrawWrapped, MpPtr(&r)), nullptr) << c.what;
    std::vector<int32_t> perLine(c.masksPerLine.size(), 0);
    for (const auto& m : t.masks) {
      // Glyph masks of line k lie between its top and its baseline.
      const size_t line = size_t(m.y) / 20;
      ASSERT_LT(line, perLine.size()) << c.what;
      ++perLine[line];
    }
    EXPECT_EQ(perLine, c.masksPerLine) << c.what;
  }
  // Measuring gives the height the wrapping needed, and draws nothing.
  RecTarget t;
  MSGS_FontMeasureWrapped m{&t, 2 * w, u"mmmmm"};
  EXPECT_EQ(AsInt(f->Msg(FTFontMsg::MSG_FontMeasureWrapped, MpPtr(&m))), 3 * 20 + 2 * 4 + 1);
  EXPECT_TRUE(t.masks.empty());
  // A box too low for all lines answers where the drawing stopped.
  RECT low{0, 0, 2 * w, 25};
  const char16_t* text = u"mm mm mm";
  MSGS_FontDrawWrapped r{&t, &low, text};
  EXPECT_EQ(f->Msg(FTFontMsg::MSG_FontDrawWrapped, MpPtr(&r)), text + 3);
}

// The glyphs drawn are FreeType's own bitmaps of the same glyphs, at the
// baseline given to the font: drawn first, drawn again from what the font
// kept, elsewhere (left of the target too), and after the size went and
// came back.
TEST_F(FTFontTest, DrawnGlyphsAreFreeTypesBitmaps) {
  IMObject* f = Font(u"arial.ttf", 24, 6);
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, SystemFont("LiberationSans-Regular.ttf").c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 24);
  struct Case {
    const char* what;
    POINT at;
    int32_t sizeBetween;  // 0: none
  };
  const Case cases[] = {{"first", {10, 60}, 0},
                        {"again", {10, 60}, 0},
                        {"elsewhere", {-7, 33}, 0},
                        {"after another size", {10, 60}, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sizeBetween) {
      MSGS_FontSetSize other{c.sizeBetween, 4, 0, 0}, back{24, 6, 0, 0};
      f->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&other));
      RecTarget big;
      MSGS_FontDraw d{&big, u"gA"};
      f->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&d));
      ASSERT_EQ(big.masks.size(), 2u);
      EXPECT_GT(big.masks[1].rows, 20) << "drawn at the other size";
      f->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&back));
    }
    RecTarget t;
    f->Msg(FTFontMsg::MSG_FontSetPos, MpPtr(&c.at));
    MSGS_FontDraw d{&t, u"gA"};
    f->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&d));
    ASSERT_EQ(t.masks.size(), 2u);
    int32_t penX = c.at.x;
    const char16_t chars[] = {u'g', u'A'};
    for (size_t k = 0; k < 2; ++k) {
      ASSERT_EQ(FT_Load_Char(face, chars[k], FT_LOAD_RENDER), 0);
      const FT_Bitmap& bm = face->glyph->bitmap;
      const auto& m = t.masks[k];
      EXPECT_EQ(m.x, penX + face->glyph->bitmap_left);
      EXPECT_EQ(m.y, c.at.y - face->glyph->bitmap_top);
      ASSERT_EQ(m.rows, static_cast<int32_t>(bm.rows));
      ASSERT_EQ(m.cols, static_cast<int32_t>(bm.width));
      for (uint32_t i = 0; i < bm.rows; ++i)
        for (uint32_t j = 0; j < bm.width; ++j)
          ASSERT_EQ(m.bits[i * bm.width + j], bm.buffer[i * bm.pitch + j]) << k << " " << i << "," << j;
      penX += static_cast<int32_t>(face->glyph->advance.x >> 6);
    }
  }
  // An edit line draws the same bitmaps on one baseline.
  RecTarget t;
  int32_t pos[2] = {10, 60};
  const char16_t* line = u"gA";
  MSGS_FontEditLine e{&t, line, 2, pos, line, line, nullptr};
  f->Msg(FTFontMsg::MSG_FontDrawSel, MpPtr(&e));
  ASSERT_EQ(t.masks.size(), 2u);
  int32_t penX = 10, baseline = 0;
  for (size_t k = 0; k < 2; ++k) {
    ASSERT_EQ(FT_Load_Char(face, line[k], FT_LOAD_RENDER), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    const auto& m = t.masks[k];
    EXPECT_EQ(m.x, penX + face->glyph->bitmap_left);
    if (k == 0) baseline = m.y + face->glyph->bitmap_top;
    EXPECT_EQ(m.y + face->glyph->bitmap_top, baseline);
    ASSERT_EQ(m.rows, static_cast<int32_t>(bm.rows));
    ASSERT_EQ(m.cols, static_cast<int32_t>(bm.width));
    for (uint32_t i = 0; i < bm.rows; ++i)
      for (uint32_t j = 0; j < bm.width; ++j)
        ASSERT_EQ(m.bits[i * bm.width + j], bm.buffer[i * bm.pitch + j])
            << "edit line " << k << " " << i << "," << j;
    penX += static_cast<int32_t>(face->glyph->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// The edit line: cells per character, the selection's fill, the caret, tab
// stops, and the marker character that is never drawn.
TEST_F(FTFontTest, EditLineCellsSelectionAndCaret) {
  IMObject* f = Font(u"DejaVuSansMono.ttf", 16, 4);
  const int32_t w = Advance(f, u'm');
  const char16_t* text = u"ab\tc\uF200d";
  IArray* cells = MakeArray(sizeof(RECT), 16, 4);
  ASSERT_NE(cells, nullptr);
  RecTarget t;
  int32_t pos[2] = {5, 10};
  MSGS_FontEditLine line{&t, text, 6, pos, text + 1, text + 2, cells};
  f->Msg(FTFontMsg::MSG_FontDrawSel, MpPtr(&line));
  ASSERT_EQ(cells->ArCount(), 6u);
  auto* r = static_cast<const RECT*>(cells->ArData());
  EXPECT_EQ(r[0].left, 5);
  EXPECT_EQ(r[1].left, 5 + w);
  EXPECT_EQ(r[2].left, 5 + 2 * w);
  EXPECT_EQ(r[2].right, 5 + 4 * w - 1) << "a tab reaches the next stop, 4 tab widths from the start";
  EXPECT_EQ(r[3].left, 5 + 4 * w);
  EXPECT_EQ(r[0].top, 10);
  EXPECT_EQ(r[0].bottom, 10 + 16 - 1);
  // The selected 'b' has its cell filled; the colours are given back.
  ASSERT_EQ(t.fills.size(), 1u);
  EXPECT_EQ(t.fills[0].color, 0xFFFFD9BBu);
  EXPECT_EQ(t.fills[0].r.left, r[1].left);
  EXPECT_EQ(t.fill, 0xFFFFFFFFu);
  // a, b, c and d are drawn; the tab and the marker are not.
  EXPECT_EQ(t.masks.size(), 4u);
  EXPECT_TRUE(t.lines.empty()) << "no caret while a selection is shown";

  // An empty selection at the end of the text: the caret, and a cell for the end.
  t.Reset();
  cells->ArSetCount(0);
  const char16_t* two = u"ab";
  pos[0] = 0, pos[1] = 0;
  MSGS_FontEditLine end{&t, two, 2, pos, two + 2, two + 2, cells};
  f->Msg(FTFontMsg::MSG_FontDrawSel, MpPtr(&end));
  EXPECT_EQ(cells->ArCount(), 3u);
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0].color, 0xFF0000FFu);
  EXPECT_EQ(t.lines[0].r.left, 2 * w);
  EXPECT_EQ(pos[0], 2 * w);
  cells->Release();
}

// Two fonts of different sizes on one face each draw at their own size.
TEST_F(FTFontTest, FontsSharingAFaceKeepTheirSizes) {
  IMObject* small = Font(u"verdana.ttf", 10, 2);
  IMObject* big = Font(u"verdana.ttf", 40, 10);
  EXPECT_EQ(static_cast<CFTFont*>(small)->Face(), static_cast<CFTFont*>(big)->Face());
  const int32_t s1 = Measure(small, u"MMMM").cx;
  const int32_t b1 = Measure(big, u"MMMM").cx;
  EXPECT_EQ(Measure(small, u"MMMM").cx, s1);
  EXPECT_GT(b1, 3 * s1);
}

// Advances, ascender, descender and kerning of the shipped fonts against
// A glyph whose outline is a vertical line on the origin renders to rows of
// no width and no bitmap at all: upright it draws nothing and still advances
// the pen; turned it draws. The font is made by fonttools.
TEST_F(FTFontTest, AGlyphOfNoWidthDrawsNothingAndAdvances) {
  const std::string script = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(['.notdef', 'A'])
fb.setupCharacterMap({ord('A'): 'A'})
p = TTGlyphPen(None)
p.moveTo((0, 0)); p.lineTo((0, 700)); p.lineTo((0, 350)); p.closePath()
fb.setupGlyf({'.notdef': TTGlyphPen(None).glyph(), 'A': p.glyph()})
fb.setupHorizontalMetrics({'.notdef': (500, 0), 'A': (600, 0)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Thin', 'styleName': 'Regular'})
fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.save(sys.stdin.read().strip())
)";
  const std::string file = (UserFonts() / "Thin.ttf").string();
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, file, &out, &err, "fonttools (python3-fonttools) writes the font"))
      << err;
  IMObject* reg = MakeIntFontMgr();
  ASSERT_NE(reg, nullptr);
  for (int32_t angle : {0, 450}) {
    auto* f = static_cast<IMObject*>(reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(u"Thin.ttf")));
    ASSERT_NE(f, nullptr) << angle;
    MSGS_FontSetSize size{40, 10, angle, 0};
    ASSERT_TRUE(AsBool(f->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size)))) << angle;
    if (angle == 0) {
      const std::vector<int32_t> at = Positions(f, u"AAA", 3);
      EXPECT_GT(at[1], at[0]);
      EXPECT_EQ(at[2] - at[1], at[1] - at[0]);
    }
    RecTarget t;
    MSGS_FontDraw d{&t, u"AAA"};
    f->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&d));
    // Turned, the line has width and draws; upright it draws nothing.
    if (angle == 0) {
      for (const RecTarget::Mask& m : t.masks) EXPECT_TRUE(m.rows == 0 || m.cols == 0);
    }
    f->Release();
  }
  reg->Release();
}

// fonttools' reading of the same files, at pixel sizes.
TEST_F(FTFontTest, MetricsAgreeWithFonttools) {
  const struct {
    const char16_t* name;
    const char* file;
  } fonts[] = {{u"arial.ttf", "LiberationSans-Regular.ttf"}, {u"verdana.ttf", "DejaVuSans.ttf"}};
  const std::string script = R"(
import sys
from fontTools.ttLib import TTFont
path, size = sys.argv[1] if len(sys.argv) > 1 else None, None
for line in sys.stdin:
    path, size = line.split()
    size = int(size)
    f = TTFont(path)
    upem = f['head'].unitsPerEm
    cmap = f.getBestCmap()
    hmtx = f['hmtx']
    import math
    def px(v): return int(math.floor(v * size / upem + 0.5))
    asc = math.ceil(f['hhea'].ascent * size / upem)
    desc = math.floor(f['hhea'].descent * size / upem)
    out = [str(asc), str(desc)]
    for ch in 'AVToWay.':
        out.append(str(px(hmtx[cmap[ord(ch)]][0])))
    kern = f['kern'].kernTables[0].kernTable
    for a, b in ['AV', 'To', 'Wa', 'y.']:
        # FreeType's grid-fitted kerning: scaled to 26.6, damped below 25
        # pixels per em (times ppem / 25), then rounded to whole pixels.
        v = int(math.floor(kern.get((cmap[ord(a)], cmap[ord(b)]), 0) * size * 64 / upem + 0.5))
        if size < 25:
            v = int(math.copysign(math.floor(abs(v) * size / 25 + 0.5), v))
        out.append(str((v + 32) >> 6))
    print(' '.join(out))
)";
  std::string input;
  const int32_t sizes[] = {12, 17, 32};
  for (const auto& font : fonts)
    for (int32_t size : sizes) input += SystemFont(font.file) + " " + std::to_string(size) + "\n";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, input, &out, &err, "fonttools (python3-fonttools) reads the font files"))
      << err;
  std::istringstream lines(out);
  for (const auto& font : fonts)
    for (int32_t size : sizes) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream v(line);
      int32_t asc, desc;
      v >> asc >> desc;
      // Ascender and descender through the layout face's metrics record.
      IMObject* f = Font(font.name, size, 0);
      auto* face = static_cast<CFTFont*>(f)->Face();
      const FT_Size_Metrics& sm = face->Face()->size->metrics;
      EXPECT_EQ(sm.ascender >> 6, asc) << fonttest::Utf8(font.name) << " " << size;
      EXPECT_EQ(sm.descender >> 6, desc) << fonttest::Utf8(font.name) << " " << size;
      for (char16_t c : std::u16string(u"AVToWay.")) {
        int32_t want;
        v >> want;
        EXPECT_EQ(Advance(f, c), want) << fonttest::Utf8(font.name) << " " << size << " " << char(c);
      }
      for (const char16_t* pair : {u"AV", u"To", u"Wa", u"y."}) {
        int32_t kern;
        v >> kern;
        const std::vector<int32_t> pos = Positions(f, pair, 2);
        EXPECT_EQ(pos[1] - pos[0], Advance(f, pair[0]) + kern)
            << fonttest::Utf8(font.name) << " " << size << " " << fonttest::Utf8(pair);
      }
    }
}

}  // namespace

}  // namespace ft_font_test
