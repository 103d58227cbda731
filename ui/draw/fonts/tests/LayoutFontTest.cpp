/*
 * Tests the layout font and its manager by their messages and by direct calls. The main fixture
 * puts a log tap in the system slot, makes the manager, and keeps each font it hands out until
 * teardown. A typical test sets a box, an origin or an alignment, calls Layout with a recording
 * target, and then reads the font's line and glyph records or calls Draw and reads the masks,
 * strokes and fills the target caught. Two tests compare pixels with bitmaps made by FreeType
 * directly. The last one runs without the pack and counts substitute searches through a second
 * tap.
 */
#include <cmath>

#include "FontTestUtil.h"
#include "draw/fonts/Font2Impl.h"
#include "draw/fonts/LayoutFontsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PackMgr.h"

namespace layout_font_test {

namespace {

using fonttest::RecTarget;
using fonttest::SystemFont;

// Catches log lines on their way to the system object.
class LogTap : public IMObject {
 public:
  explicit LogTap(IMObject* sys) : m_sys(sys) {}
  // Joins the two text parts, taking a null part as empty, and then passes the message on, so the
  // system object still sees it.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_LogLine) {
      auto* r = reinterpret_cast<const MSGS_LogLine*>(mp);
      lines.push_back(std::u16string(r->text ? r->text : u"") + (r->text2 ? r->text2 : u""));
    }
    return m_sys->Msg(idMsg, mp);
  }
  std::vector<std::u16string> lines;

 private:
  IMObject* m_sys;
};

class LayoutTest : public fonttest::Core {
 protected:
  // The tap goes into the slot before the manager is made, so lines logged during its creation are
  // caught too. The tap forwards to the old object, and m_sys keeps that pointer for TearDown to
  // put back.
  void SetUp() override {
    Core::SetUp();
    m_tap = std::make_unique<LogTap>(pgp[hSystemM]);
    m_sys = pgp[hSystemM];
    pgp[hSystemM] = m_tap.get();
    m_mgr = static_cast<CFontMgr2*>(MakeFontMgr2());
    ASSERT_NE(m_mgr, nullptr);
    EXPECT_EQ(pgp[hFontMgr2], m_mgr);
  }
  // Fonts go before the manager that made them. The slot gets the real system object back before
  // the base class tears down, because the tap dies with the fixture. The manager is null if SetUp
  // stopped at its assertion.
  void TearDown() override {
    for (IMObject* f : m_fonts) f->Release();
    if (m_mgr) m_mgr->Release();
    pgp[hSystemM] = m_sys;
    Core::TearDown();
  }
  // {answer, face id}
  std::pair<bool, int32_t> Open(const char16_t* name) {
    // Starts at -1, so an id the manager did not write shows up as -1. Tests compare the whole
    // pair, which checks the answer and the face together.
    int32_t id = -1;
    MSGS_FontSelect r{name, &id};
    const bool own = AsBool(m_mgr->Msg(FontMgr2Msg::MSG_FontOpen, MpPtr(&r)));
    return {own, id};
  }
  // Makes a font that the fixture owns: m_fonts releases it in TearDown, so tests must not. The
  // angle is in tenths of a degree, so 300 turns the text by 30 degrees.
  CFont2* Font(const char16_t* name, int32_t height, int32_t angle = 0) {
    MSGS_FontSelect r{name, nullptr};
    auto* f = static_cast<CFont2*>(m_mgr->Msg(FontMgr2Msg::MSG_FontMakeByName, MpPtr(&r)));
    EXPECT_NE(f, nullptr);
    m_fonts.push_back(f);
    MSGS_FontHeightAngle ha{height, 0, angle, 0};
    f->Msg(Font2Msg::MSG_FontSetHeightAngle, MpPtr(&ha));
    return f;
  }
  // With a zero parameter this message answers the face's name as UTF-16 text, not a number.
  static std::u16string FaceName(CFont2* f) {
    return static_cast<const char16_t*>(f->Msg(Font2Msg::MSG_FontGetDescent, 0));
  }
  // The right and bottom edges belong to the box: 0 to 399 is 400 pixels wide.
  static void Box(CFont2* f, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RECT r{x1, y1, x2, y2};
    f->Msg(Font2Msg::MSG_FontSetBox, MpPtr(&r));
  }

  std::unique_ptr<LogTap> m_tap;
  IMObject* m_sys = nullptr;
  CFontMgr2* m_mgr = nullptr;
  std::vector<IMObject*> m_fonts;
};

TEST_F(LayoutTest, FacesBySelectionAndSubstitution) {
  const auto arial = Open(u"Arial");
  EXPECT_TRUE(arial.first);
  EXPECT_EQ(Open(u"arial.ttf"), arial) << "one face for both spellings";
  // Counted after both spellings of the plain face are open, so only the substitutes can raise it.
  const size_t faces = m_mgr->FaceCount();

  // A name whose extension is not registered, and a file that is nowhere:
  // each gets one substitute face, reused when asked again.
  for (const char16_t* name : {u"drawing.otf", u"missing.ttf"}) {
    const auto first = Open(name);
    EXPECT_FALSE(first.first) << fonttest::Utf8(name);
    // The substitute is loaded from the same arial.ttf but is a face of its own, since its name
    // also records the request it stands in for.
    EXPECT_NE(first.second, arial.second) << fonttest::Utf8(name);
    EXPECT_EQ(Open(name), first) << fonttest::Utf8(name);
    EXPECT_EQ(FaceName(Font(name, 20)), u"arial.ttf - substituted for " + std::u16string(name));
  }
  // Each name was asked for three times, twice by Open and once by Font, yet the two names add
  // only two faces.
  EXPECT_EQ(m_mgr->FaceCount(), faces + 2);
  // A name longer than a path names no file: it is substituted, not opened.
  std::u16string tooLong(300, u'a');
  tooLong += u".ttf";
  EXPECT_FALSE(Open(tooLong.c_str()).first);
  // The plain face keeps its own name.
  EXPECT_EQ(FaceName(Font(u"arial", 20)), u"Arial.ttf") << "the name as first opened";

  // Receives the default names one message at a time. Its null answer does not end the listing, as
  // two names are expected.
  struct Names : IMObject {
    std::vector<std::u16string> got;
    void* Msg(MSGDISPATCH) override {
      if (idMsg == FontMgr2Msg::MSG_FontAddName) got.push_back(reinterpret_cast<const char16_t*>(mp));
      return nullptr;
    }
  } names;
  m_mgr->Msg(FontMgr2Msg::MSG_FontListDefaults, MpPtr(&names));
  EXPECT_EQ(names.got, (std::vector<std::u16string>{u"unicode.ttf", u"verdana.ttf"}));
}

TEST_F(LayoutTest, TallGlyphsAreRenderedForEachUse) {
  Open(u"verdana");
  CFTFontFace2* face = nullptr;
  // Open answers only an id, so Select is used to get at the face object itself.
  m_mgr->Select(u"verdana", &face);
  // The limit lies between 79 and 80: up to 79 a second request returns the same bitmap, from 80
  // on each request gets a new one.
  const struct {
    uint16_t height;
    bool cached;
  } cases[] = {{79, true}, {80, false}, {120, false}};
  for (const auto& c : cases) {
    const uint64_t key = FontGlyphKey(0, face->Id(), c.height, u'W');
    const FONTMETRICS* m = face->GlyphMetrics(key);
    ASSERT_NE(m, nullptr);
    // Rendering works from a copy, so whatever it does to the cache cannot alter the metrics
    // passed to the second call.
    const FONTMETRICS copy = *m;
    FONTBITMAP* a = face->RenderGlyph(&copy);
    ASSERT_NE(a, nullptr);
    // A bitmap held by the cache has loose 0, one made for a single use has -1.
    EXPECT_EQ(a->loose, c.cached ? 0 : -1) << c.height;
    // The size counts 32 bytes beyond the pixel rows.
    EXPECT_EQ(a->size, a->rows * a->pitch + 32);
    FONTBITMAP* b = face->RenderGlyph(&copy);
    EXPECT_EQ(a == b, c.cached) << c.height;
    face->ReleaseBitmap(a);
    // A cached bitmap came back twice as one pointer and is released once; two separate bitmaps
    // need a release each.
    if (b != a) face->ReleaseBitmap(b);
  }
  int32_t six[6] = {};
  MSGS_FontFaceAscent asc{32, six};
  // The answer is the descent as a positive number, while six[3] holds the same distance with a
  // negative sign.
  const int32_t descent = AsInt(face->Msg(FontFace2Msg::MSG_FontFaceAscent, MpPtr(&asc)));
  EXPECT_EQ(six[1], 32);
  EXPECT_EQ(descent, -six[3]);
  EXPECT_GT(six[2], 0);
}

// A target that says the size of its raster, as the drawing context does.
class RasterTarget : public RecTarget {
 public:
  // The bounds are inclusive, so a raster 160 wide ends at 159.
  RasterTarget(int32_t w, int32_t h) : RecTarget(w, h), bounds{0, 0, w - 1, h - 1} {}
  void* Msg(MSGDISPATCH) override {
    // The answer points into this object, so it is valid only as long as the target lives.
    if (idMsg == MSG_DrawClipBounds) return &bounds;
    return RecTarget::Msg(idMsg, mp);
  }
  RECT bounds;
};

// A glyph taller than the raster is drawn from its outline into the part of
// it that the raster holds: the pixels there are FreeType's own bitmap of
// the glyph, and no mask is larger than the raster. A glyph off the raster
// draws nothing.
TEST_F(LayoutTest, TallGlyphsDrawOnlyWhereTheyLandOnTheRaster) {
  constexpr int32_t kW = 160, kH = 120, kHeight = 300;
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face ref = nullptr;
  // The reference face must be the file that "arial" resolves to in these tests, or no pixel
  // comparison below could hold.
  ASSERT_EQ(FT_New_Face(lib, SystemFont("LiberationSans-Regular.ttf").c_str(), 0, &ref), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(ref, 0, kHeight), 0);
  const struct {
    const char* what;
    char16_t c;
    int32_t angle;  // tenths of a degree
    POINT origin;   // of the baseline
    bool inked;
  } cases[] = {
      {"covering the raster", u'W', 0, {-60, 250}, true},
      {"off the left and top edges", u'@', 0, {-120, 120}, true},
      {"off the right and bottom edges", u'g', 0, {90, 60}, true},
      {"turned by 30 degrees", u'W', 300, {-20, 240}, true},
      {"right of the raster", u'W', 0, {kW + 5, 100}, false},
      {"below the raster", u'W', 0, {0, kH + 400}, false},
      {"above the raster", u'g', 0, {0, -300}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFont2* f = Font(u"arial", kHeight, c.angle);
    f->Msg(Font2Msg::MSG_FontSetOrigin, MpPtr(&c.origin));
    // A new target for each case, so the canvas holds the pixels of one glyph only.
    RasterTarget t(kW, kH);
    const char16_t text[] = {c.c, 0};
    ASSERT_TRUE(f->Layout(&t, text, false));
    f->Draw();
    // The product is taken in 64 bits, so an oversized mask fails the check instead of overflowing
    // it.
    for (const auto& m : t.masks) EXPECT_LE(int64_t{m.rows} * m.cols, int64_t{kW} * kH);

    // FreeType's bitmap of the glyph, turned as the font turns it.
    FT_Glyph g = nullptr;
    ASSERT_EQ(FT_Load_Char(ref, c.c, FT_LOAD_DEFAULT), 0);
    // Takes a copy of the outline out of the face's slot, so turning it leaves the reference face
    // unchanged for the next case.
    ASSERT_EQ(FT_Get_Glyph(ref->glyph, &g), 0);
    // FreeType's matrix is in 16.16 fixed point. For 300 tenths the angle is 30 degrees, the
    // cosine 0.8660 becomes 56755 and the sine 0.5 becomes 32768.
    const double a = c.angle / 10.0 * 3.141592654 / 180.0;
    const auto cs = static_cast<FT_Fixed>(std::cos(a) * 65536),
               sn = static_cast<FT_Fixed>(std::sin(a) * 65536);
    FT_Matrix turn = c.angle ? FT_Matrix{cs, -sn, sn, cs} : FT_Matrix{0x10000, 0, 0, 0x10000};
    FT_Glyph_Transform(g, &turn, nullptr);
    // The last argument frees the outline glyph and leaves the bitmap glyph in g, so the single
    // FT_Done_Glyph below is enough.
    ASSERT_EQ(FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
    const auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
    // Guards the test itself: a glyph with no more pixels than the raster would not exercise the
    // case being tested.
    ASSERT_GT(int64_t{bg->bitmap.rows} * bg->bitmap.width, int64_t{kW} * kH) << "the glyph is not taller";
    std::vector<uint8_t> want(size_t(kW) * kH, 0);
    for (uint32_t i = 0; i < bg->bitmap.rows; ++i)
      for (uint32_t j = 0; j < bg->bitmap.width; ++j) {
        // FreeType measures top upwards from the baseline, while raster rows run downwards, so it
        // is subtracted. With the origin at y 250, a bitmap with top 200 would put its first row
        // at y 50.
        const int32_t x = c.origin.x + bg->left + int32_t(j), y = c.origin.y - bg->top + int32_t(i);
        // Pixels that land off the raster are dropped, so for the three cases outside it the
        // expected canvas stays zero.
        if (x >= 0 && y >= 0 && x < kW && y < kH)
          want[size_t(y) * kW + x] = bg->bitmap.buffer[i * bg->bitmap.pitch + j];
      }
    FT_Done_Glyph(g);
    // An untouched canvas reports a negative right edge.
    EXPECT_EQ(t.Inked().right >= 0, c.inked);
    size_t differ = 0;
    // The rasteriser places a turned glyph's slanted edges to within one
    // level of coverage wherever its pixels start.
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      differ += want[i] != t.canvas[i];
      worst = std::max(worst, std::abs(int(want[i]) - int(t.canvas[i])));
    }
    // An upright glyph must match exactly. A turned one may differ by one level, in at most 20 of
    // the 19200 pixels.
    EXPECT_LE(worst, c.angle ? 1 : 0) << differ << " pixels are not FreeType's";
    EXPECT_LE(differ, c.angle ? 20u : 0u);
  }
  FT_Done_Face(ref);
  FT_Done_FreeType(lib);
}

TEST_F(LayoutTest, RecordsLinesAndParagraphs) {
  CFont2* f = Font(u"DejaVuSansMono.ttf", 20);
  Box(f, 0, 0, 399, 399);
  RecTarget t;
  ASSERT_TRUE(f->Layout(&t, u"abc\r\ndef", false));
  // Eight characters give seven glyph records: the CR gets none, while the LF is kept as the
  // fourth glyph of line one.
  EXPECT_EQ(f->GlyphCount(), 7u);
  ASSERT_EQ(f->LineCount(), 2u);
  EXPECT_EQ(f->Lines()[0].count, 4u) << "the LF ends the first line";
  EXPECT_EQ(f->Lines()[1].count, 3u);
  // The index counts without the CR: "d" stands at offset 5 in the text but has index 4.
  EXPECT_EQ(f->Glyphs()[4].index, 4u);

  // Laying the same text out again adds nothing to the cache.
  const size_t entries = m_mgr->Cache()->EntryCount();
  f->Layout(&t, u"abc\r\ndef", false);
  EXPECT_EQ(m_mgr->Cache()->EntryCount(), entries);

  // Empty text keeps the previous layout.
  EXPECT_FALSE(f->Layout(&t, u"", false));
  EXPECT_EQ(f->LineCount(), 2u);
  // 40 is two lines times the font height of 20, so the refused empty text did not disturb this
  // value either.
  EXPECT_EQ(AsInt(f->Msg(Font2Msg::MSG_FontSetPos, 0)), 40);
}

// Wrapping in boxes of a number of glyph widths (the font is monospaced).
TEST_F(LayoutTest, WrapsAtSpacesAndCutsWordsThatDoNotFit) {
  CFont2* f = Font(u"DejaVuSansMono.ttf", 20);
  RecTarget t;
  // Laying out one glyph puts its metrics into the cache, where its key finds them.
  f->Layout(&t, u"m", false);
  const FONTMETRICS* m = m_mgr->Cache()->Find(f->Glyphs()[0].key);
  ASSERT_NE(m, nullptr);
  // Advances are in 64ths of a pixel, so 768 would be 12 pixels.
  const int32_t w = m->advX / 64;
  // In a box of 6 glyphs "aa bb " fills the first line with its last space included, and "cc" is
  // left with 2. In a box of 3 glyphs the seven letters split into 3, 3 and 1.
  const struct {
    const char* what;
    const char16_t* text;
    int32_t boxGlyphs;  // the box is this many glyphs wide, plus a pixel; 0: narrower than one
    std::vector<uint32_t> counts;
  } cases[] = {
      {"a line ends after its last space", u"aa bb cc", 6, {6, 2}},
      {"a word without spaces ends before the first glyph that does not fit", u"abcdefg", 3, {3, 3, 1}},
      {"a box narrower than one glyph gives no lines", u"abc", 0, {}},
  };
  for (const auto& c : cases) {
    Box(f, 0, 0, c.boxGlyphs ? c.boxGlyphs * w : w / 2, 399);
    // The last argument turns wrapping on. Layout succeeds even when the box is too narrow and no
    // line results.
    ASSERT_TRUE(f->Layout(&t, c.text, true)) << c.what;
    std::vector<uint32_t> counts;
    for (uint32_t i = 0; i < f->LineCount(); ++i) counts.push_back(f->Lines()[i].count);
    EXPECT_EQ(counts, c.counts) << c.what;
  }
}

TEST_F(LayoutTest, ParagraphDirectionChoosesTheAlignment) {
  CFont2* f = Font(u"verdana", 20);
  Box(f, 0, 0, 399, 399);
  RecTarget t;
  // With 0 the first letter of the text decides: Hebrew or Arabic gives 2, Latin gives 1, whatever
  // follows. Other values are kept, so Hebrew text with 1 stays at 1.
  const struct {
    const char16_t* text;
    int32_t align, want;
  } cases[] = {
      {u"\u05D0\u05D1 abc", 0, 2},
      {u"abc \u05D0\u05D1", 0, 1},
      {u"\u0627\u0628", 0, 2},
      {u"\u05D0\u05D1", 1, 1},
      {u"abc", 3, 3},
  };
  for (const auto& c : cases) {
    f->Msg(Font2Msg::MSG_FontSetAlign, static_cast<uint32_t>(c.align));
    ASSERT_TRUE(f->Layout(&t, c.text, false));
    ASSERT_EQ(f->LineCount(), 1u);
    EXPECT_EQ(f->Lines()[0].align, c.want) << fonttest::Utf8(c.text);
  }
  // Right-aligned text ends at the box's right edge.
  f->Msg(Font2Msg::MSG_FontSetAlign, 2);
  f->Layout(&t, u"ab", false);
  f->Draw();
  ASSERT_EQ(t.masks.size(), 2u);
  const auto& last = t.masks.back();
  // The box's last column is 399, so x plus the width may reach 400. The lower limit leaves room
  // for the blank space to the right of the letter.
  EXPECT_LE(last.x + last.cols, 400);
  EXPECT_GE(last.x + last.cols, 390);
}

TEST_F(LayoutTest, LinesBelowTheBoxDrawOnlyTheirBand) {
  CFont2* f = Font(u"verdana", 20);
  MSGS_FontColors colors{0xFF000000, 0xFF00FF00, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
  f->Msg(Font2Msg::MSG_FontSetColors, MpPtr(&colors));
  // At height 20 the second line still starts inside this box, which ends at 30, and the third
  // starts below it.
  Box(f, 0, 0, 200, 30);
  RecTarget t;
  MSGS_FontText text{&t, u"one\ntwo\nthree"};
  // This one message does both the layout and the drawing, so there is no separate Draw call.
  f->Msg(Font2Msg::MSG_FontDrawLayout, MpPtr(&text));
  EXPECT_EQ(t.fills.size(), 3u) << "every line fills its band";
  for (const auto& m : t.masks) EXPECT_LT(m.y, 30) << "no glyph of a line below the box";
  // Three letters each for "one" and "two"; the five of "three" must not appear.
  EXPECT_EQ(t.masks.size(), 6u) << "\"one\" and \"two\" start inside the box";
  EXPECT_EQ(t.text, 0xFF000000u) << "the target's colours are given back";
}

TEST_F(LayoutTest, EndMarkAfterATrailingBlank) {
  CFont2* f = Font(u"verdana", 20);
  Box(f, 0, 0, 300, 300);
  RecTarget t;
  // Both ends are 5, an empty selection behind the fifth glyph, which is the end of either text.
  MSGS_FontSelection sel{1, 5, 5};
  for (const char16_t* text : {u"abcd ", u"abcde"}) {
    // Without this the strokes of the first text would be counted again for the second.
    t.Reset();
    f->Layout(&t, text, false);
    f->Msg(Font2Msg::MSG_FontSetSelection, MpPtr(&sel));
    f->Draw();
    size_t caretLines = 0;
    for (const auto& l : t.lines) caretLines += l.color == 0xFF0000FF;
    // The caret after the last glyph (3 strokes), and the end mark (3 more)
    // only after a blank.
    EXPECT_EQ(caretLines, text[4] == u' ' ? 6u : 3u) << fonttest::Utf8(text);
  }
}

// Plays the receiver of a font's glyph cells. A reset opens the sequence, one message follows for
// each cell, and a last message closes it.
class TxIndex : public IMObject {
 public:
  struct Cell {
    RECT r;
    uint32_t index;
    uint16_t flags, value;
  };
  void* Msg(MSGDISPATCH) override {
    // The parameter here is the number of cells to come, not a pointer.
    if (idMsg == TxIndexMsg::MSG_FontTxReset) cells.clear(), reserved = static_cast<uint32_t>(mp);
    if (idMsg == TxIndexMsg::MSG_FontTxAddCell) {
      auto* r = reinterpret_cast<const MSGS_FontTxAddCell*>(mp);
      // The box is copied, so the cell stays usable after the message returns.
      cells.push_back({*r->box, r->index, r->flags, r->value});
    }
    if (idMsg == TxIndexMsg::MSG_FontTxCells) done = true;
    return nullptr;
  }
  std::vector<Cell> cells;
  uint32_t reserved = 0;
  bool done = false;
};

TEST_F(LayoutTest, CellsFollowTheVisualOrder) {
  CFont2* f = Font(u"verdana", 20);
  Box(f, 0, 0, 399, 399);
  // Left alignment is set explicitly, so the first cell must start at the box's left edge, which
  // the last check relies on.
  f->Msg(Font2Msg::MSG_FontSetAlign, 1);
  RecTarget t;
  f->Layout(&t, u"a \u05D0\u05D1", false);
  TxIndex idx;
  f->Msg(Font2Msg::MSG_FontGetPos, MpPtr(&idx));
  EXPECT_TRUE(idx.done);
  EXPECT_EQ(idx.reserved, 4u);
  ASSERT_EQ(idx.cells.size(), 4u);
  // From left to right come "a", the space, and then the two Hebrew letters in reverse, so index 3
  // stands before index 2.
  const uint32_t order[] = {0, 1, 3, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(idx.cells[i].index, order[i]);
    // Bit 0 of the flags marks a glyph that runs from right to left.
    EXPECT_EQ(idx.cells[i].flags & 1, order[i] >= 2 ? 1 : 0);
    if (i) {
      // Neighbouring cells share an edge, so no x between them falls into a gap.
      EXPECT_EQ(idx.cells[i].r.left, idx.cells[i - 1].r.right);
    }
  }
  EXPECT_EQ(idx.cells[0].r.left, 0);
}

// The layout font draws FreeType's own bitmap with its baseline at the
// origin's y.
TEST_F(LayoutTest, DrawnGlyphIsFreeTypesBitmap) {
  CFont2* f = Font(u"arial", 30);
  const POINT origin{10, 60};
  f->Msg(Font2Msg::MSG_FontSetOrigin, MpPtr(&origin));
  RecTarget t;
  ASSERT_TRUE(f->Layout(&t, u"g", false));
  f->Draw();
  ASSERT_EQ(t.masks.size(), 1u);
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, SystemFont("LiberationSans-Regular.ttf").c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 30);
  ASSERT_EQ(FT_Load_Char(face, u'g', FT_LOAD_RENDER), 0);
  // A reference into the face's glyph slot, so the face may be closed only after the last
  // comparison.
  const FT_Bitmap& bm = face->glyph->bitmap;
  const auto& m = t.masks[0];
  EXPECT_EQ(m.x, origin.x + face->glyph->bitmap_left);
  EXPECT_EQ(m.y, origin.y - face->glyph->bitmap_top);
  ASSERT_EQ(m.rows, static_cast<int32_t>(bm.rows));
  ASSERT_EQ(m.cols, static_cast<int32_t>(bm.width));
  // The mask's rows are packed at the glyph's width, while FreeType's rows are pitch bytes apart.
  for (uint32_t i = 0; i < bm.rows; ++i)
    for (uint32_t j = 0; j < bm.width; ++j) ASSERT_EQ(m.bits[i * bm.width + j], bm.buffer[i * bm.pitch + j]);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// Without the pack and without "arial.ttf" anywhere, a missing face is
// replaced once by a face that draws nothing, and the log says so.
class LayoutNoPackTest : public LayoutTest {
 protected:
  bool WithPack() override { return false; }
};

// Counts the searches for the substitute on their way to the pack manager,
// where every search for a face file begins.
class PackTap : public IMObject {
 public:
  explicit PackTap(IMObject* real) : m_real(real) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PackFindAny && mp) {
      const auto* r = reinterpret_cast<const MSGS_PackFindAny*>(mp);
      std::u16string n = r->name ? r->name : u"";
      // ASCII capitals are lowered on a copy, so any spelling of the name counts and the pack
      // manager gets the request unchanged.
      for (char16_t& c : n)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      substituteSearches += n == u"arial.ttf";
    }
    return MsgTo(m_real, idMsg, mp);
  }
  // The tap lives on the test's stack, so a release must not delete it.
  void Release() override {}
  int substituteSearches = 0;

 private:
  IMObject* m_real;
};

TEST_F(LayoutNoPackTest, SubstituteThatCannotBeHadIsTriedOnce) {
  PackTap packs(pgp[hPackMgr]);
  IMObject* const realPacks = pgp[hPackMgr];
  pgp[hPackMgr] = &packs;
  const auto a = Open(u"first.ttf");
  EXPECT_FALSE(a.first);
  // The repeated request must find the face already made: it adds neither a search nor a log line
  // to the counts below.
  EXPECT_EQ(Open(u"first.ttf"), a);
  const auto b = Open(u"second.ttf");
  EXPECT_FALSE(b.first);
  // The real pack manager goes back before the tap leaves scope, and searches made after this are
  // no longer counted.
  pgp[hPackMgr] = realPacks;
  EXPECT_EQ(packs.substituteSearches, 1) << "the substitute is looked for once, not once a missing face";
  size_t logged = 0;
  for (const auto& l : m_tap->lines) logged += l.find(u"cannot be opened") != std::u16string::npos;
  EXPECT_EQ(logged, 2u) << "one line per requested name";
  CFont2* f = Font(u"first.ttf", 20);
  EXPECT_EQ(FaceName(f), u"arial.ttf - substituted for first.ttf");
  Box(f, 0, 0, 100, 100);
  RecTarget t;
  // Layout works with the empty substitute face; the missing glyphs show only as an absence of
  // masks.
  EXPECT_TRUE(f->Layout(&t, u"abc", false));
  f->Draw();
  EXPECT_TRUE(t.masks.empty());
}

}  // namespace

}  // namespace layout_font_test
