// The box a TrueType font gives for a text: a renderer that leaves out a
// text by that box draws the same pixels as the same font without a box,
// for texts of several faces just past each edge of the view, at every
// height from three pixels up, in every direction and justification, on
// one line or several; texts far off are left out; and a text made too
// small to read by a zoom-out draws its baseline within the box and the
// pixels the font says it may reach past it. A turned text is as long as
// the same text unturned, and stands where its justification puts it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnc/SystemM.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"

namespace tt_ink_box_test {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 160;

// The faces: the pack's substitutes, a face from Debian's fonts folder, and
// a truncated file in the user's fonts folder, which the layout font draws
// in its substitute.
const char16_t* const kFaces[] = {u"arial.ttf", u"Courier New.ttf", u"verdana.ttf", u"DejaVuSerif-Bold.ttf",
                                  u"broken.ttf"};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A running core with the built-in pack, the font registry and the layout
// fonts' manager, over scratch home and fonts folders.
class TTFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velttinkXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    fs::create_directories(m_dir / "home");
    fs::create_directories(m_dir / "data/fonts");
    // The first kilobyte of a real face: its tables point past its end.
    std::ifstream real("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(real) << "fonts-dejavu-core is not installed (scripts/deps.sh installs it)";
    std::string head(1024, '\0');
    real.read(head.data(), 1024);
    std::ofstream(m_dir / "data/fonts/broken.ttf", std::ios::binary) << head;
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
      const char* old = std::getenv(v);
      m_saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::setenv("HOME", (m_dir / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    ASSERT_TRUE(packs->PackAddMem(pack, size));
    packs->PackEnum(nullptr, pgp[hRscMgr], MSG_PackOnPack);
    m_registry = MakeIntFontMgr();
    m_layouts = MakeFontMgr2();
    ASSERT_TRUE(m_registry && m_layouts);
  }
  void TearDown() override {
    if (m_layouts) m_layouts->Release();
    if (m_registry) m_registry->Release();
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    InitGPPtrs();
    for (auto& [name, value] : m_saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  fs::path m_dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
  IMObject* m_registry = nullptr;
  IMObject* m_layouts = nullptr;
};

// A drawing font as the document holds it.
struct Font {
  explicit Font(const char16_t* name) : font(MakeGFont3(nullptr, name)) {}
  ~Font() { font->Release(); }
  CGFont* font;
};

// The font as it is, counting its drawn texts; or without a box, so that
// the renderer draws every text it is given.
class CFontView final : public IMObject {
 public:
  CFontView(IMObject* f, bool boxed) : m_font(f), m_boxed(boxed) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GFontInkBox2 && !m_boxed) return nullptr;
    if (idMsg == MSG_GFontDraw2) ++drawn;
    return m_font->Msg(idMsg, mp);
  }
  size_t drawn = 0;

 private:
  IMObject* m_font;
  bool m_boxed;
};

GTEXT2D Record(double height, int32_t just, double angle, GPOINT2D at, double spacing = 1.0) {
  GTEXT2D r{};
  r.height = height;
  r.spacing = spacing;
  r.angle = angle;
  r.just = just;
  r.origin = {at.x, at.y, 0};
  r.orient = {1, 0, 0, 0};
  return r;
}

// A renderer over an image of its own.
struct Screen {
  const int32_t side;
  IImage* image = MakeImage(side, side);
  IDraw* draw = image ? MakeDraw(image) : nullptr;
  IGeoProc* gp = MakeGDraw(nullptr);
  explicit Screen(int32_t sideIn = kSide) : side(sideIn) {
    const RECT rc{0, 0, side - 1, side - 1};
    MSGS_GPSetDevice dev{draw, &rc, 96, 96};
    gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
  }
  ~Screen() {
    gp->Release();
    draw->Release();
    image->Release();
  }
  void Look(double x0, double y0, double x1, double y1) {
    GEXT3 box{{x0, y0, 0}, {x1, y1, 0}, 1, {}};
    MSGS_GPStdView sv{9, 0, &box, 0, {}};
    gp->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  double Pixel() {
    double px = 0;
    gp->Msg(MSG_GPPixelSize, MpPtr(&px));
    return px;
  }
  std::vector<uint32_t> Paint(const std::function<void(IGeoProc*)>& drawAll) {
    gp->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
    gp->Msg(MSG_GPSetLColor, MpU32(0xFF0000C0));
    gp->Msg(MSG_GPSetTColor, MpU32(0xFF0000C0));
    gp->Msg(MSG_GPSetLWidth, MpU32(0));
    drawAll(gp);
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) px.push_back(draw->GetPixel(x, y));
    return px;
  }
  void Texts(IMObject* font, std::vector<GTEXT2D>& recs, const std::u16string& text) {
    for (GTEXT2D& rec : recs) {
      MSGS_GPText2 t{font, &rec, text.c_str(), 0, {}};
      gp->Msg(MSG_GPText2, MpPtr(&t));
    }
  }
};

size_t Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Texts on rings about the view, from just past its edges outwards by a
// few pixels to a few text sizes: whatever part of a text a box left out
// would show on the picture.
TEST_F(TTFonts, TextsPastTheEdgesKeepTheirPixels) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(0, 0, 100, 100);
  double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
  screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
  const double px = screen.Pixel();
  ASSERT_GT(px, 0);
  const double l = win[0], top = win[1], r = win[2], b = win[3];
  const std::u16string texts[] = {u"gjpq(|)y\u00C5\u00C9", u"Ag\nsecond line\r\n\u00C7",
                                  u"\u05D0\u05D1\u05D2 abc"};
  struct Look {
    double pixels, angle;  // height in pixels
    int32_t just;
    double spacing;
  } const looks[] = {
      {3.2, 0, GJUST_BOTTOM_LEFT, 1},      {4.5, 0.35, GJUST_MIDDLE_CENTER, 1},
      {7, 1.5708, GJUST_TOP_RIGHT, 2.5},   {12, 3.3, GJUST_BELOW_FAR_LEFT, 1},
      {16, 5.9, GJUST_ABOVE_FAR_RIGHT, 1}, {24, -0.5, GJUST_MIDDLE_FAR_CENTER, 1},
      {9, 7.0, GJUST_BOTTOM_RIGHT, 0.2},   {60, 2.2, GJUST_MIDDLE_FAR_RIGHT, 1},
      {90, 0, GJUST_ABOVE_CENTER, 1},      {5.5, 4.4, GJUST_BELOW_CENTER, 1.5},
  };
  for (const char16_t* face : kFaces) {
    SCOPED_TRACE(Narrow(face));
    Font f(face);
    CFontView boxed(f.font, true), plain(f.font, false);
    for (const Look& k : looks) {
      size_t inked = 0;
      for (const std::u16string& text : texts) {
        const double h = k.pixels * px, size = h * 12;  // about the text's length
        std::vector<GTEXT2D> recs;
        for (double d : {0.5, 2.0, 4.0, 8.0, 16.0, 40.0})
          for (double t = -0.25; t <= 1.25; t += 0.125) {
            const double x = l + t * (r - l), y = b + t * (top - b), dx = d * px;
            const GPOINT2D at[] = {{x, b - dx}, {x, b - dx - size}, {x, top + dx}, {x, top + dx + size},
                                   {l - dx, y}, {l - dx - size, y}, {r + dx, y},   {r + dx + size, y}};
            for (const GPOINT2D& o : at) recs.push_back(Record(h, k.just, k.angle, o, k.spacing));
          }
        std::vector<GTEXT2D> plainRecs = recs;
        const std::vector<uint32_t> want =
            screen.Paint([&](IGeoProc*) { screen.Texts(&plain, plainRecs, text); });
        // The first draw keeps each record's box, the second goes by it.
        for (int pass = 0; pass < 2; ++pass) {
          const std::vector<uint32_t> got =
              screen.Paint([&](IGeoProc*) { screen.Texts(&boxed, recs, text); });
          EXPECT_EQ(Differ(want, got), 0u) << Narrow(text.substr(0, 2)) << ": " << k.pixels << " px, angle "
                                           << k.angle << ", just " << k.just << ", pass " << pass;
        }
        inked += Differ(want, screen.Paint([](IGeoProc*) {}));
      }
      // Some text reaches into view, so that an empty picture cannot pass.
      EXPECT_GT(inked, 0u) << k.pixels << " px, angle " << k.angle;
    }
  }
}

// Texts several of their boxes away are left out, and so cost no layout.
TEST_F(TTFonts, TextsFarOffAreLeftOut) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(0, 0, 100, 100);
  const double px = screen.Pixel();
  for (const char16_t* face : kFaces) {
    SCOPED_TRACE(Narrow(face));
    Font f(face);
    CFontView boxed(f.font, true);
    const std::u16string text = u"Room 12\nKitchen";
    std::vector<GTEXT2D> recs;
    for (double pixels : {3.0, 10.0, 40.0}) {
      const double h = pixels * px, off = 60 * h + 10 * px;
      for (int32_t just = 0; just < GJUST_COUNT; ++just) {
        const double angle = just * 0.3;
        for (const GPOINT2D at :
             {GPOINT2D{-off, 50}, GPOINT2D{100 + off, 50}, GPOINT2D{50, -off}, GPOINT2D{50, 100 + off}})
          recs.push_back(Record(h, just, angle, at, 1.5));
      }
    }
    screen.Paint([&](IGeoProc*) { screen.Texts(&boxed, recs, text); });
    EXPECT_EQ(boxed.drawn, 0u);
    for (const GTEXT2D& rec : recs) EXPECT_TRUE(rec.box.valid);
  }
}

// Zoomed out until texts stand under three pixels high, each shows as a
// line along its baseline whose pixels lie within the box mapped to the
// device and grown by the reach the font gives, the pen and the edge.
TEST_F(TTFonts, TextsTooSmallToReadStayWithinTheirReach) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  const std::vector<uint32_t> blank = screen.Paint([](IGeoProc*) {});
  struct Case {
    double pixels, angle, zoom;
    int32_t just;
    const char16_t* text;
  } const cases[] = {
      {2.5, 0, 1e3, GJUST_BOTTOM_LEFT, u"Room 12"},
      {1.0, 0.6, 1e6, GJUST_MIDDLE_CENTER, u"Kitchen and dining"},
      {0.01, 1.2, 1e9, GJUST_TOP_RIGHT, u"gjpqy WWWWWW"},
      {0.3, -1.2, 1e4, GJUST_MIDDLE_FAR_RIGHT, u"\u05D0\u05D1 abc\nsecond"},
  };
  for (const char16_t* face : kFaces) {
    SCOPED_TRACE(Narrow(face));
    Font f(face);
    for (const Case& c : cases) {
      screen.Look(0, 0, c.zoom, c.zoom);
      const double px = screen.Pixel();
      GTEXT2D rec = Record(c.pixels * px, c.just, c.angle, {0.4 * c.zoom, 0.6 * c.zoom});
      GEXT3 box{};
      uint32_t reach = 0;
      MSGS_GFontInkBox2 ink{&rec, c.text, &box, &reach};
      ASSERT_TRUE(AsBool(f.font->Msg(MSG_GFontInkBox2, MpPtr(&ink))));
      const std::vector<uint32_t> got = screen.Paint([&](IGeoProc* gp) {
        MSGS_GPText2 t{f.font, &rec, c.text, 0, {}};
        gp->Msg(MSG_GPText2, MpPtr(&t));
      });
      POINT lo{}, hi{};
      const GPOINT2D a{box.low.x, box.high.y}, z{box.high.x, box.low.y};
      MSGS_GPWorldToDev2 ta{&a, &lo}, tz{&z, &hi};
      screen.gp->Msg(MSG_GPWorldToDev2, MpPtr(&ta));
      screen.gp->Msg(MSG_GPWorldToDev2, MpPtr(&tz));
      const int64_t grow = int64_t{reach} + 2;
      size_t inked = 0, outside = 0;
      for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
          if (got[size_t(y) * kSide + x] == blank[size_t(y) * kSide + x]) continue;
          ++inked;
          outside += x < lo.x - grow || x > hi.x + grow || y < lo.y - grow || y > hi.y + grow;
        }
      EXPECT_GT(inked, 0u) << Narrow(c.text);
      EXPECT_EQ(outside, 0u) << Narrow(c.text) << ", reach " << reach;
    }
  }
}

// How far one text's ink reaches along its baseline, from its origin, in
// pixels: the ink turned back by the text's angle.
struct Along {
  double lo = 1e9, hi = -1e9;
  size_t inked = 0;
};

Along InkAlong(Screen& screen, IMObject* font, GTEXT2D rec, const std::u16string& text,
               const std::vector<uint32_t>& blank) {
  const GPOINT2D at{rec.origin.x, rec.origin.y};
  POINT o{};
  MSGS_GPWorldToDev2 w2d{&at, &o};
  screen.gp->Msg(MSG_GPWorldToDev2, MpPtr(&w2d));
  const std::vector<uint32_t> got = screen.Paint([&](IGeoProc* gp) {
    MSGS_GPText2 t{font, &rec, text.c_str(), 0, {}};
    gp->Msg(MSG_GPText2, MpPtr(&t));
  });
  const double c = std::cos(rec.angle), s = std::sin(rec.angle);
  Along a;
  for (int32_t y = 0; y < screen.side; ++y)
    for (int32_t x = 0; x < screen.side; ++x) {
      const size_t i = size_t(y) * size_t(screen.side) + size_t(x);
      if (got[i] == blank[i]) continue;
      const double dx = x + 0.5 - o.x, dy = o.y - (y + 0.5), u = dx * c + dy * s;
      a.lo = std::min(a.lo, u);
      a.hi = std::max(a.hi, u);
      ++a.inked;
    }
  return a;
}

// Turned any way, a text keeps the length it has unturned, and its
// justification puts its start, middle or end on its origin: measured from
// where the left-justified text stands at that angle, since the layout sets
// every text's baseline above its origin on the screen, whatever its
// direction. A turned text readable on screen is set back along its
// baseline by 0.3 of its layout's height (16 pixels for 12); a text too
// small to read is its baseline, unshifted.
TEST_F(TTFonts, TurnedTextsKeepTheirLengthAndJustification) {
  Screen screen(320);
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(0, 0, 100, 100);
  const double px = screen.Pixel();
  ASSERT_GT(px, 0);
  const std::vector<uint32_t> blank = screen.Paint([](IGeoProc*) {});
  const std::u16string text = u"Room 12 Kitchen";
  const double degrees[] = {0, 30, 90, 135, 180, 270, 330};
  struct Just {
    int32_t code;
    double at;  // where the origin lies along the text, from its start
  } const justs[] = {{GJUST_BOTTOM_LEFT, 0}, {GJUST_BOTTOM_CENTER, 0.5}, {GJUST_BOTTOM_RIGHT, 1}};
  struct Size {
    double pixels, shift;  // the set-back of a turned text, in pixels
  } const sizes[] = {{12, 0.3 * 16}, {1.5, 0}};
  for (const char16_t* face : kFaces) {
    SCOPED_TRACE(Narrow(face));
    Font f(face);
    for (const Size& z : sizes) {
      Along flat[3];
      for (double deg : degrees) {
        const double angle = deg * 3.141592654 / 180, shift = deg == 0 ? 0 : z.shift;
        Along got[3];
        for (size_t j = 0; j < 3; ++j) {
          got[j] =
              InkAlong(screen, f.font, Record(z.pixels * px, justs[j].code, angle, {50, 50}), text, blank);
          if (deg == 0) flat[j] = got[j];
        }
        for (size_t j = 0; j < 3; ++j) {
          const std::string where = std::to_string(z.pixels) + " px, " + std::to_string(int(deg)) +
                                    " degrees, just " + std::to_string(justs[j].code);
          ASSERT_GT(got[j].inked, 0u) << where;
          EXPECT_NEAR(got[j].hi - got[j].lo, flat[j].hi - flat[j].lo, 2.5) << where;
          EXPECT_NEAR(got[j].lo - got[0].lo, flat[j].lo - flat[0].lo + justs[j].at * shift, 2.5) << where;
        }
      }
    }
  }
}

// A font that cannot read its face gives no box, and is drawn whole.
TEST(TTInkBox, NoBoxWithoutTheLayoutFonts) {
  GetGPAdr();
  IMObject* saved = pgp[hFontMgr2];
  pgp[hFontMgr2] = nullptr;
  {
    Font f(u"arial.ttf");
    GTEXT2D rec = Record(10, 0, 0, {0, 0});
    GEXT3 box{};
    uint32_t reach = 7;
    MSGS_GFontInkBox2 ink{&rec, u"abc", &box, &reach};
    EXPECT_FALSE(AsBool(f.font->Msg(MSG_GFontInkBox2, MpPtr(&ink))));
    EXPECT_FALSE(box.valid);
    EXPECT_EQ(reach, 0u);
  }
  pgp[hFontMgr2] = saved;
}

}  // namespace

}  // namespace tt_ink_box_test
