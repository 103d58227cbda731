// The box a stroke or shape font gives for a text's strokes: it holds every
// stroke the font sends for the text, glyphs reaching past their cells
// included, at every height, direction and justification; and a renderer
// that leaves out a text by that box draws the same pixels as the font
// drawing the text itself, for texts just past each edge of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/fonts/GFontImpl.h"
#include "graphics/fonts/tests/FontKit.h"
#include "tarnw/Draw.h"

namespace ink_box_test {

namespace {

using namespace fonttest;

const char* const kFonts[] = {
    "avg-l.fnt",    "fancy.fnt",   "fancym.fnt",   "greek.fnt",  "hand.fnt",    "handw.fnt", "helv.fnt",
    "Helvnrw.fnt",  "hlv-l.fnt",   "hlv-lo.fnt",   "hlv-lt.fnt", "serif.fnt",   "slant.fnt", "smooth.fnt",
    "stdcolum.fnt", "stdtext.fnt", "stdtextm.fnt", "arch.shx",   "complex.shx", "gdt.shx",   "isocp.shx",
    "isoct2.shx",   "isoct3.shx",  "romans.shx",   "romant.shx", "simplex.shx", "txt.shx"};

// One generated font served by the stand-in pack while it lives.
struct LoadedFont {
  explicit LoadedFont(const char* name) : uname(name, name + std::strlen(name)) {
    Bytes bytes = ReadAll(std::string(VELMORA_DRAWING_FONTS) + "/" + name);
    if (!bytes.empty()) slots.pack.files[uname] = std::move(bytes);
    font = uname.ends_with(u".fnt") ? MakeGFont0(nullptr, uname.c_str()) : MakeGFont2(nullptr, uname.c_str());
  }
  ~LoadedFont() { font->Release(); }
  Slots slots;
  std::u16string uname;
  CGFont* font = nullptr;
};

bool InkBox(IMObject* font, const GTEXT2D& rec, const char16_t* text, GEXT3* box) {
  MSGS_GFontInkBox2 r{&rec, text, box, nullptr};
  return AsBool(font->Msg(MSG_GFontInkBox2, MpPtr(&r)));
}

// The bounds of what the recorder logged: line and polyline points, and
// each arc's whole circle.
struct Stroked {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Take(double x, double y, double r = 0) {
    x0 = std::min(x0, x - r);
    y0 = std::min(y0, y - r);
    x1 = std::max(x1, x + r);
    y1 = std::max(y1, y + r);
  }
};

Stroked Strokes(const std::vector<std::string>& log) {
  Stroked s;
  for (const std::string& l : log) {
    std::istringstream in(l.substr(2));
    double a, b, c, d;
    if (l[0] == 'L' && in >> a >> b >> c >> d) {
      s.Take(a, b);
      s.Take(c, d);
    } else if (l[0] == 'A' && in >> a >> b >> c) {
      s.Take(a, b, std::fabs(c));
    } else if (l[0] == 'P') {
      int n = 0;
      in >> n;
      for (int i = 0; i < n && in >> a >> b; ++i) s.Take(a, b);
    }
  }
  return s;
}

TEST(InkBox, HoldsEveryStrokeOfEveryFont) {
  std::u16string all;
  for (char16_t c = 32; c < 256; ++c) all += c;
  const std::u16string texts[] = {u"Room 12", u"gjpqy_|()[]{}", u"\u00C9\u00C5\u00E7\u00D8\u00F8", u"\u4E00x",
                                  all};
  struct Placement {
    double height, angle;
    int32_t just;
  } const placements[] = {
      {2.5, 0, GJUST_BOTTOM_LEFT},        {2.5, 0.4, GJUST_MIDDLE_CENTER},
      {1000, 2.9, GJUST_ABOVE_FAR_RIGHT}, {0.01, -1.2, GJUST_BELOW_FAR_LEFT},
      {-3, 0.7, GJUST_TOP_RIGHT},         {40, 3.14159, GJUST_MIDDLE_FAR_RIGHT},
  };
  size_t reachesBelow = 0;
  for (const char* name : kFonts) {
    SCOPED_TRACE(name);
    LoadedFont f(name);
    ASSERT_TRUE(f.font->Loaded());
    for (const Placement& p : placements)
      for (const std::u16string& t : texts) {
        const GTEXT2D rec = Record(p.height, p.just, p.angle, {37.5, -12.25, 0});
        GEXT3 box{};
        ASSERT_TRUE(InkBox(f.font, rec, t.c_str(), &box));
        ASSERT_TRUE(box.valid);
        const Stroked s = Strokes(Draw(f.font, rec, t.c_str()));
        // The recorder writes nine decimals.
        const double eps = 1e-8 + 1e-12 * std::fabs(p.height) * 256;
        EXPECT_LE(box.low.x, s.x0 + eps) << p.height << " " << p.angle << " " << Utf8(t);
        EXPECT_LE(box.low.y, s.y0 + eps) << p.height << " " << p.angle << " " << Utf8(t);
        EXPECT_GE(box.high.x, s.x1 - eps) << p.height << " " << p.angle << " " << Utf8(t);
        EXPECT_GE(box.high.y, s.y1 - eps) << p.height << " " << p.angle << " " << Utf8(t);
        // The text's own box lies inside too.
        MSGS_GFontBox2 tb{&rec, Measure(f.font, rec, t.c_str()), {}};
        f.font->Msg(MSG_GFontBox2, MpPtr(&tb));
        for (const GPOINT2D& q : tb.out) {
          EXPECT_TRUE(q.x >= box.low.x - eps && q.x <= box.high.x + eps && q.y >= box.low.y - eps &&
                      q.y <= box.high.y + eps);
        }
        if (p.angle == 0 && t == texts[1]) reachesBelow += box.low.y < rec.origin.y - 0.1 * p.height;
      }
  }
  // Descenders reach below the baseline in most fonts: the box is not the
  // text's own.
  EXPECT_GT(reachesBelow, std::size(kFonts) / 2);
}

// A font that could not be loaded, and an empty text, give no box to trust.
TEST(InkBox, NoBoxWithoutTheFont) {
  Slots slots;
  CGFont* missing = MakeGFont0(nullptr, u"nothere.fnt");
  const GTEXT2D rec = Record(10);
  GEXT3 box{};
  EXPECT_FALSE(InkBox(missing, rec, u"abc", &box));
  EXPECT_FALSE(box.valid);
  missing->Release();
  LoadedFont f("romans.shx");
  EXPECT_TRUE(InkBox(f.font, rec, u"", &box));
  EXPECT_EQ(box.low.x, 0);
  EXPECT_EQ(box.high.y, 10);  // the empty text's box: the height over its start
}

constexpr int32_t kSide = 160;

// A renderer over an image of its own, looking at 0..100 in world units.
struct Screen {
  IImage* image = MakeImage(kSide, kSide);
  IDraw* draw = image ? MakeDraw(image) : nullptr;
  IGeoProc* gp = MakeGDraw(nullptr);
  Screen() {
    const RECT rc{0, 0, kSide - 1, kSide - 1};
    MSGS_GPSetDevice dev{draw, &rc, 96, 96};
    gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
    GEXT3 box{{0, 0, 0}, {100, 100, 0}, 1, {}};
    MSGS_GPStdView sv{9, 0, &box, 0, {}};
    gp->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  ~Screen() {
    gp->Release();
    draw->Release();
    image->Release();
  }
  std::vector<uint32_t> Paint(uint32_t width, const std::function<void(IGeoProc*)>& drawAll) {
    gp->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
    gp->Msg(MSG_GPSetLColor, MpU32(0xFF0000C0));
    gp->Msg(MSG_GPSetLWidth, MpU32(width));
    drawAll(gp);
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) px.push_back(draw->GetPixel(x, y));
    return px;
  }
};

// Texts around the view, their own boxes just off it by a few pixels to a
// few text heights, so that only what reaches past their cells can show:
// drawn through the renderer, which leaves out what its kept box places off
// the device, the picture is the font's own drawing of every text.
TEST(InkBox, TextsPastTheEdgesKeepTheirPixels) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  const std::u16string text = u"\u00C9gjpq(|)y\u00C5";
  double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
  screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
  double px = 0;
  screen.gp->Msg(MSG_GPPixelSize, MpPtr(&px));
  ASSERT_GT(px, 0);
  const double l = win[0], top = win[1], r = win[2], b = win[3];
  struct Look {
    double height, angle;
    int32_t just;
    uint32_t pen;
  } const looks[] = {
      {12, 0, GJUST_BOTTOM_LEFT, 0},     {12, 0, GJUST_TOP_RIGHT, 3},
      {5, 0.35, GJUST_MIDDLE_CENTER, 0}, {12, 1.5708, GJUST_BOTTOM_LEFT, 2},
      {8, 3.3, GJUST_BELOW_FAR_LEFT, 0},
  };
  for (const char* name : kFonts) {
    SCOPED_TRACE(name);
    LoadedFont f(name);
    ASSERT_TRUE(f.font->Loaded());
    for (const Look& k : looks) {
      // Origins on rings about the view, from just past its edges outwards.
      // The text's width and height stand off the left and bottom edges.
      const double w = Measure(f.font, Record(k.height), text.c_str()), h = k.height;
      std::vector<GTEXT2D> recs;
      for (double d : {0.5, 2.5, 4.0, 6.0, 9.0, 13.0, 20.0})
        for (double t = -0.2; t <= 1.2; t += 0.11) {
          const double x = l + t * (r - l), y = b + t * (top - b), dx = d * px;
          const GPOINT3D at[] = {{x, b - dx, 0}, {x, b - dx - h, 0}, {x, top + dx, 0},
                                 {l - dx, y, 0}, {l - dx - w, y, 0}, {r + dx, y, 0}};
          for (const GPOINT3D& o : at) recs.push_back(Record(k.height, k.just, k.angle, o));
        }
      const std::vector<uint32_t> want = screen.Paint(k.pen, [&](IGeoProc* gp) {
        for (const GTEXT2D& rec : recs) {
          MSGS_GFontDraw d{gp, &rec, text.c_str()};
          f.font->Msg(MSG_GFontDraw2, MpPtr(&d));
        }
      });
      // The first draw keeps each record's box, the second goes by it.
      for (int pass = 0; pass < 2; ++pass) {
        const std::vector<uint32_t> got = screen.Paint(k.pen, [&](IGeoProc* gp) {
          for (GTEXT2D& rec : recs) {
            MSGS_GPText2 t{f.font, &rec, text.c_str(), 0, {}};
            gp->Msg(MSG_GPText2, MpPtr(&t));
          }
        });
        size_t differ = 0;
        for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
        EXPECT_EQ(differ, 0u) << "height " << k.height << ", angle " << k.angle << ", pen " << k.pen
                              << ", pass " << pass;
      }
      // Some text reaches into view, so that an empty picture cannot pass.
      size_t inked = 0;
      const std::vector<uint32_t> blank = screen.Paint(0, [](IGeoProc*) {});
      for (size_t i = 0; i < want.size(); ++i) inked += want[i] != blank[i];
      EXPECT_GT(inked, 0u) << "height " << k.height << ", angle " << k.angle;
    }
  }
}

// Zoomed out until texts stand under three pixels high, each text still
// shows, as a line along its baseline from its start to its measured end,
// in its direction; texts of no width show nothing.
TEST(InkBox, TextsTooSmallToReadAreLinesAlongTheirBaselines) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  GEXT3 all{{0, 0, 0}, {1000, 1000, 0}, 1, {}};
  MSGS_GPStdView sv{9, 0, &all, 0, {}};
  screen.gp->Msg(MSG_GPStdView, MpPtr(&sv));
  double px = 0;
  screen.gp->Msg(MSG_GPPixelSize, MpPtr(&px));
  ASSERT_GT(px, 2);
  const std::vector<uint32_t> blank = screen.Paint(0, [](IGeoProc*) {});
  struct Case {
    const char* font;
    const char16_t* text;
    double height;  // pixels
    double angle;
    int32_t just;
  } const cases[] = {
      {"romans.shx", u"Room 12", 2.5, 0, GJUST_BOTTOM_LEFT},
      {"stdtext.fnt", u"Kitchen", 1.0, 0.6, GJUST_MIDDLE_CENTER},
      {"slant.fnt", u"gjpqy", 2.9, 3.5, GJUST_TOP_RIGHT},
      {"txt.shx", u"W", 0.3, -1.2, GJUST_BOTTOM_LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    LoadedFont f(c.font);
    ASSERT_TRUE(f.font->Loaded());
    GTEXT2D rec = Record(c.height * px, c.just, c.angle, {400, 600, 0});
    const std::vector<uint32_t> got = screen.Paint(0, [&](IGeoProc* gp) {
      MSGS_GPText2 t{f.font, &rec, c.text, 0, {}};
      gp->Msg(MSG_GPText2, MpPtr(&t));
    });
    const std::vector<uint32_t> want = screen.Paint(0, [&](IGeoProc* gp) {
      MSGS_GFontBaseLine2 bl{&rec, Measure(f.font, rec, c.text), {}};
      f.font->Msg(MSG_GFontBaseLine2, MpPtr(&bl));
      GLINE2D l{bl.out[0], bl.out[1]};
      gp->Msg(MSG_GPLine2, MpPtr(&l));
    });
    EXPECT_TRUE(got == want);
    size_t inked = 0;
    for (size_t i = 0; i < got.size(); ++i) inked += got[i] != blank[i];
    // About the text's width in pixels.
    const double w = Measure(f.font, rec, c.text) / px;
    EXPECT_GE(static_cast<double>(inked), w - 2);
    EXPECT_LE(static_cast<double>(inked), 2 * w + 4);
  }
  // A text the font cannot measure (no glyph of it drawn) shows nothing.
  LoadedFont missing("nothere.fnt");
  GTEXT2D rec = Record(2 * px);
  const std::vector<uint32_t> got = screen.Paint(0, [&](IGeoProc* gp) {
    MSGS_GPText2 t{missing.font, &rec, u"abc", 0, {}};
    gp->Msg(MSG_GPText2, MpPtr(&t));
  });
  EXPECT_TRUE(got == blank);
}

}  // namespace

}  // namespace ink_box_test
