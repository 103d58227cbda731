// A sheet of many children redrawn into a renderer: the children off the
// device are left out, and the picture is the one of drawing every child in
// list order, after each change a user can make (a child moved into view,
// erased, brought back, added, the view panned).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "entities/VelCircles.h"
#include "entities/VelEllipse.h"
#include "entities/VelLines.h"
#include "entities/VelTexts.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PackMgr.h"
#include "tarne/GFont.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"
#include "tarnw/SessionMgr.h"
#include "veldb_testkit/EntityTestUtil.h"
#include "views/SheetCull.h"
#include "views/VelSheet.h"

namespace sheet_cull_test {

namespace {

using namespace veldb;
using namespace enttest;

constexpr int32_t kSide = 160;
constexpr int kLattice = 40;  // kLattice * kLattice circles, 10 units apart

// A renderer over an image of its own.
struct Screen {
  IImage* image = MakeImage(kSide, kSide);
  IDraw* draw = image ? MakeDraw(image) : nullptr;
  IGeoProc* gp = MakeGDraw(nullptr);
  Screen() {
    const RECT rc{0, 0, kSide - 1, kSide - 1};
    MSGS_GPSetDevice dev{draw, &rc, 96, 96};
    gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
  }
  ~Screen() {
    gp->Release();
    draw->Release();
    image->Release();
  }
  // kind 9 is the plan view; kind 1, what ZEXT asks for, the drawing's own.
  void Look(double x0, double y0, double x1, double y1, int32_t kind = 9) {
    GEXT3 box{{x0, y0, 0}, {x1, y1, 0}, 1, {}};
    MSGS_GPStdView sv{kind, 0, &box, 0, {}};
    gp->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  double Pixel() {
    double px = 0;
    gp->Msg(MSG_GPPixelSize, MpPtr(&px));
    return px;
  }
  std::vector<uint32_t> Paint(const std::function<void(IGeoProc*)>& drawAll) {
    gp->Msg(MSG_GPClear, MpU32(0xFFFFFF));
    drawAll(gp);
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) px.push_back(draw->GetPixel(x, y));
    return px;
  }
};

// The session manager's settings, anti-aliased or not: wide pens are drawn
// only when anti-aliased.
class CAaSession final : public IMObject {
 public:
  SESSSETTINGS s{};
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_SessGetSettings ? &s : nullptr;
  }
};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Places uniform over a square and sizes log-uniform, as a drafter's
// drawing spreads them: from under a unit to the whole sheet.
class SpreadRandom {
 public:
  explicit SpreadRandom(uint32_t seed) : m_rnd(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rnd); }
  double Size(double lo, double hi) { return std::exp(Uniform(std::log(lo), std::log(hi))); }

 private:
  std::mt19937 m_rnd;
};

class SheetCull : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    sheet = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    // Circles in red on a lattice; after every seventh a blue line across
    // it and its neighbour, so that the order of the two kinds shows.
    for (int i = 0; i < kLattice * kLattice; ++i) {
      const double x = (i % kLattice) * 10.0, y = (i / kLattice) * 10.0;
      circles.push_back(AddCircle(x + 4, y + 4, 3, 0x0000FF));
      if (i % 7 == 0) {
        auto* l = static_cast<CVelLine2*>(VelMakeEntity(kClassLine2, doc.Doc(), sheet->Ent()));
        l->m_line = {{x, y + 4}, {x + 14, y + 4}};
        l->Props().color = 0xFF0000;
      }
    }
  }
  CVelCir2* AddCircle(double x, double y, double r, uint32_t colour) {
    auto* c = static_cast<CVelCir2*>(VelMakeEntity(kClassCir2, doc.Doc(), sheet->Ent()));
    c->m_cir = {{x, y}, r};
    c->Props().color = colour;
    c->Msg(MSG_EntDataChanged, 0);
    return c;
  }
  // Texts of the words in turn, spread at random over 400 units square, of
  // every height, turn and justification, in the fonts first.. first + fonts
  // - 1 in turn, some with wide pens.
  CVelSheet* SpreadTexts(uint32_t seed, const std::vector<const char16_t*>& words, int count, uint32_t first,
                         uint32_t fonts) {
    auto* texts = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    SpreadRandom r(seed);
    for (int i = 0; i < count; ++i) {
      auto* t = static_cast<CVelText2*>(VelMakeEntity(kClassText2, doc.Doc(), texts->Ent()));
      t->m_t.text = words[static_cast<size_t>(i) % words.size()];
      const double x = r.Uniform(0, 400), y = r.Uniform(0, 400);
      t->m_t.origin = {x, y};
      t->m_t.style.height = r.Size(0.05, 12.0);
      t->m_t.style.bearing = i % 3 ? r.Uniform(0, 6.28) : 0.0;
      t->m_t.style.just = static_cast<int32_t>(i % GJUST_COUNT);
      t->m_t.font = first + static_cast<uint32_t>(i) % fonts;
      t->Props().color = 0xFF000000u | (i * 2654435761u & 0xFFFFFFu);
      t->Props().weight = i % 5 == 0 ? 6 : 0;
      t->Msg(MSG_EntDataChanged, 0);
    }
    return texts;
  }
  struct TextView {
    const char* what;
    double x0, y0, x1, y1;
    bool small;  // a small view sends under a fifth of the texts
  };
  // The views of the spread texts' drawing (400 units square) the cull is
  // judged in: the whole of it, small parts inside and at its edges, and
  // beside it.
  static inline const std::vector<TextView> kSpreadTextViews = {
      {"the whole drawing", -10, -10, 410, 410, false},
      {"a small part in the middle", 190, 190, 215, 215, true},
      {"a small part at a corner", 0, 0, 20, 20, true},
      {"a small part at the top edge", 300, 385, 320, 405, true},
      {"a few units", 120.5, 260.5, 124.5, 264.5, true},
      {"beside the drawing", 430, 100, 450, 120, true}};
  // A small view panned steps times by (dx, dy); every other step the view
  // is wide units across instead.
  struct TextPan {
    int steps;
    double dx, dy, wide;
  };
  // The sheet's cull draws the picture of every text drawn, in each view
  // (a view not small inks more than inkedShare of its pixels) and along
  // the pan.
  static void ExpectTextsCulledAsDrawn(CVelSheet* texts, int count, Screen& screen,
                                       const std::vector<uint32_t>& blank, const std::vector<TextView>& views,
                                       double inkedShare, TextPan pan) {
    auto cull = [&](IGeoProc* gp) { texts->Msg(MSG_EntDraw, MpPtr(gp)); };
    auto every = [&](IGeoProc* gp) {
      IDbObject* end = texts->DbSLEnd();
      for (IDbObject* o = texts->DbFirstSL(); o && o != end; o = o->DbNextMain())
        o->Msg(MSG_EntDraw, MpPtr(gp));
    };
    for (const TextView& v : views) {
      screen.Look(v.x0, v.y0, v.x1, v.y1);
      const std::vector<uint32_t> want = screen.Paint(every);
      const std::vector<uint32_t> got = screen.Paint(cull);
      size_t differ = 0, inked = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        differ += want[i] != got[i];
        inked += want[i] != blank[i];
      }
      EXPECT_EQ(differ, 0u) << v.what;
      if (v.small)
        EXPECT_LT(texts->Cull().LastSent(), static_cast<size_t>(count) / 5) << v.what;
      else
        EXPECT_GT(static_cast<double>(inked), inkedShare * static_cast<double>(want.size())) << v.what;
    }
    size_t differing = 0;
    for (int k = 0; k < pan.steps; ++k) {
      const double x = 40 + k * pan.dx, y = 60 + k * pan.dy, side = k % 2 ? 16 : pan.wide;
      screen.Look(x, y, x + side, y + side);
      const std::vector<uint32_t> want = screen.Paint(every);
      differing += want != screen.Paint(cull);
    }
    EXPECT_EQ(differing, 0u);
  }
  // The picture of every child drawn in list order, as the sheet drew them
  // before it left any out.
  void AllChildren(IGeoProc* gp) {
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
  }
  // A line from (x, y) in a random direction, up to the whole square long.
  CVelLine2* AddLine(CVelSheet* parent, SpreadRandom& r, double x, double y) {
    auto* l = static_cast<CVelLine2*>(VelMakeEntity(kClassLine2, doc.Doc(), parent->Ent()));
    const double a = r.Uniform(0, 6.28), len = r.Size(1, 1000);
    l->m_line = {{x, y}, {x + len * std::cos(a), y + len * std::sin(a)}};
    return l;
  }
  CVelCir2* AddCircle(CVelSheet* parent, SpreadRandom& r, double x, double y) {
    auto* c = static_cast<CVelCir2*>(VelMakeEntity(kClassCir2, doc.Doc(), parent->Ent()));
    c->m_cir = {{x, y}, r.Size(0.5, 500)};
    return c;
  }
  // A sheet of n lines, circles and arcs in turn at random over a 1000-unit
  // square, their sizes log-uniform from under a unit to the whole square,
  // in colours of their own.
  CVelSheet* AddSpread(int n) {
    auto* spread = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    SpreadRandom r(1964);
    for (int i = 0; i < n; ++i) {
      const double x = r.Uniform(0, 1000), y = r.Uniform(0, 1000);
      const uint32_t colour = 0xFF000000u | (i * 2654435761u & 0xFFFFFFu);
      CVelEntity* e = nullptr;
      if (i % 3 == 0) {
        e = AddLine(spread, r, x, y);
      } else if (i % 3 == 1) {
        e = AddCircle(spread, r, x, y);
      } else {
        auto* a = static_cast<CVelArc2*>(VelMakeEntity(kClassArc2, doc.Doc(), spread->Ent()));
        const double radius = r.Size(0.5, 500), start = r.Uniform(0, 6.28);
        a->m_arc = {{{x, y}, radius}, start, r.Uniform(0.2, 6)};
        e = a;
      }
      e->Props().color = colour;
      e->Msg(MSG_EntDataChanged, 0);
    }
    return spread;
  }
  size_t Children() {
    size_t n = 0;
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) ++n;
    return n;
  }

  CVelSheet* sheet = nullptr;
  std::vector<CVelCir2*> circles;
};

TEST_F(SheetCull, RedrawLeavesOutWhatIsOffTheDeviceAndKeepsThePicture) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(100, 100, 140, 140);
  TMATD right;
  TMIdentity(&right);
  TMTran(&right, 300, 0, 0);
  TMATD toView;
  TMIdentity(&toView);
  TMTran(&toView, 120, 120, 0);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"the first redraw, every child drawn", [] {}},
      {"the second redraw, from the cells", [] {}},
      {"a circle from far off moved into view", [&] { circles[0]->Msg(MSG_EntTransform, MpPtr(&toView)); }},
      {"a circle in view erased", [&] { circles[13 * kLattice + 12]->DbErase(true); }},
      {"the same brought back", [&] { circles[13 * kLattice + 12]->DbErase(false); }},
      {"a circle added in view", [&] { AddCircle(125, 118, 6, 0x00FF00); }},
      {"a circle moved out of view",
       [&] { circles[12 * kLattice + 11]->Msg(MSG_EntTransform, MpPtr(&right)); }},
      {"the view panned", [&] { screen.Look(20, 300, 60, 340); }},
      {"the view zoomed out to all", [&] { screen.Look(-10, -10, 400, 400); }},
  };
  for (const Step& s : steps) {
    s.change();
    const std::vector<uint32_t> want = screen.Paint([&](IGeoProc* gp) { AllChildren(gp); });
    const std::vector<uint32_t> got = screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
    EXPECT_TRUE(want == got) << s.what;
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
    EXPECT_EQ(differ, 0u) << s.what;
    // Something shows, so that an empty picture cannot pass.
    size_t inked = 0;
    for (uint32_t p : got) inked += (p & 0xFFFFFF) != (got[0] & 0xFFFFFF);
    EXPECT_GT(inked, 0u) << s.what;
  }
  // Zoomed in, a redraw sends far fewer children than the sheet holds.
  screen.Look(100, 100, 140, 140);
  screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
  screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
  EXPECT_LT(sheet->Cull().LastSent(), Children() / 2);
}

// Solid lines are left out by the box of their end points, a few pixels
// past an edge, and further for a wide pen: the picture keeps every pixel of
// theirs that reaches the device, as the sheet drew them before it had
// cells. Each case is a sheet of enough copies of one line for cells, all in
// one cell, that lies off by the case's pixels.
TEST_F(SheetCull, LinesPastTheEdgesKeepTheirPixels) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  // Beside the lattice, which lies from 0 to 400.
  screen.Look(600, 600, 640, 640);
  double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
  screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
  double px = 0;
  screen.gp->Msg(MSG_GPPixelSize, MpPtr(&px));
  ASSERT_GT(px, 0);
  const double l = win[0], t = win[1], r = win[2], b = win[3];
  struct Case {
    const char* edge;
    std::function<GLINE2D(double)> at;  // the line that distance past the edge
  } const edges[] = {
      // Short pieces about the middle of each edge: wide pens stamp less.
      {"left",
       [&](double d) {
         return GLINE2D{{l - d, 618}, {l - d, 622}};
       }},
      {"right",
       [&](double d) {
         return GLINE2D{{r + d, 618}, {r + d, 622}};
       }},
      {"above",
       [&](double d) {
         return GLINE2D{{618, t + d}, {622, t + d}};
       }},
      {"below",
       [&](double d) {
         return GLINE2D{{618, b - d}, {622, b - d}};
       }},
      {"leaning to the right edge",
       [&](double d) {
         return GLINE2D{{r + d, 618}, {r + d + 4, 622}};
       }},
  };
  CAaSession session;
  IMObject* const oldSession = pgp[hSessionMgr];
  pgp[hSessionMgr] = &session;
  for (const Case& e : edges) {
    for (uint32_t weight : {0u, 9u}) {
      for (double k : {0.3, 2.2, 4.4, 7.5, 11.0})
        for (uint8_t aa : {0, 1}) {
          session.s.antialiasing = aa;
          auto* lines = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
          for (int n = 0; n < 1100; ++n) {
            auto* ln = static_cast<CVelLine2*>(VelMakeEntity(kClassLine2, doc.Doc(), lines->Ent()));
            ln->m_line = e.at(k * px);
            ln->Props().color = 0xFF00AA00;
            ln->Props().weight = weight;
          }
          // A line in the middle keeps the sheet itself on the device, in a
          // cell of its own.
          auto* mid = static_cast<CVelLine2*>(VelMakeEntity(kClassLine2, doc.Doc(), lines->Ent()));
          mid->m_line = {{619, 620}, {621, 620}};
          // The first redraw of a new sheet walks every child; the next
          // ones go by the cells.
          auto redraw = [&](IGeoProc* gp) { lines->Msg(MSG_EntDraw, MpPtr(gp)); };
          const std::vector<uint32_t> want = screen.Paint(redraw);
          for (int pass = 0; pass < 2; ++pass) {
            const std::vector<uint32_t> got = screen.Paint(redraw);
            size_t differ = 0;
            for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
            EXPECT_EQ(differ, 0u) << e.edge << ", weight " << weight << ", " << k << " pixels off, "
                                  << (aa ? "anti-aliased" : "aliased") << ", redraw " << pass;
          }
          lines->DbErase(true);
        }
    }
  }
  pgp[hSessionMgr] = oldSession;
  // Far enough off, the lines are not sent at all.
  auto* far = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
  for (int n = 0; n < 1100; ++n) {
    auto* ln = static_cast<CVelLine2*>(VelMakeEntity(kClassLine2, doc.Doc(), far->Ent()));
    ln->m_line = edges[1].at(40 * px);
  }
  for (int pass = 0; pass < 2; ++pass) screen.Paint([&](IGeoProc* gp) { far->Msg(MSG_EntDraw, MpPtr(gp)); });
  EXPECT_EQ(far->Cull().LastSent(), 0u);
}

// A drawing spread as drafters draw: lines, circles and arcs at random over
// a 1000-unit square, their sizes from a unit to the whole sheet, so that
// every part of it is crossed by long lines and large circles. Zoomed in on
// small parts of it, a redraw keeps the picture of drawing every child and
// sends a few times the children whose box meets the view, not the most of
// the drawing.
TEST_F(SheetCull, SpreadDrawingZoomedInSendsWhatMeetsTheView) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  constexpr int kCount = 20000;
  CVelSheet* spread = AddSpread(kCount);
  auto cull = [&](IGeoProc* gp) { spread->Msg(MSG_EntDraw, MpPtr(gp)); };
  auto every = [&](IGeoProc* gp) {
    IDbObject* end = spread->DbSLEnd();
    for (IDbObject* o = spread->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
  };
  // The children whose kept box meets the view's world rectangle.
  auto meeting = [&] {
    double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
    screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
    const double x0 = std::min(win[0], win[2]), x1 = std::max(win[0], win[2]);
    const double y0 = std::min(win[1], win[3]), y1 = std::max(win[1], win[3]);
    size_t n = 0;
    IDbObject* end = spread->DbSLEnd();
    for (IDbObject* o = spread->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      const auto* b = static_cast<const GEXT3*>(o->Msg(MSG_EntGetCachedGeo, 0));
      n += b && b->valid && b->low.x <= x1 && b->high.x >= x0 && b->low.y <= y1 && b->high.y >= y0;
    }
    return n;
  };
  struct View {
    const char* what;
    double x0, y0, x1, y1;
    bool small;  // a small part of the drawing
  } const views[] = {
      {"the whole drawing", -10, -10, 1010, 1010, false},
      {"a quarter of it", 250, 250, 750, 750, false},
      {"a small part in the middle", 480, 480, 520, 520, true},
      {"a small part at a corner", 0, 0, 30, 30, true},
      {"a small part at an edge", 970, 400, 1000, 440, true},
      {"a single unit", 300, 700, 301, 701, true},
      {"beside the drawing", 1500, 1500, 1540, 1540, true},
  };
  // The first redraw walks every child and makes the cells.
  screen.Look(-10, -10, 1010, 1010);
  screen.Paint(cull);
  for (const View& v : views) {
    screen.Look(v.x0, v.y0, v.x1, v.y1);
    const std::vector<uint32_t> want = screen.Paint(every);
    const std::vector<uint32_t> got = screen.Paint(cull);
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
    EXPECT_EQ(differ, 0u) << v.what;
    if (!v.small) continue;
    const size_t meets = meeting();
    EXPECT_LT(meets, static_cast<size_t>(kCount) / 10) << v.what;
    EXPECT_LE(spread->Cull().LastSent(), 4 * meets + 64) << v.what << ": " << meets << " meet the view";
    EXPECT_LT(spread->Cull().LastSent(), static_cast<size_t>(kCount) / 5) << v.what;
  }
}

// On the drawing's own view (straight down, not turned) a thin solid circle
// under 600 pixels is drawn by the device's midpoint walk; inside a block's
// placing (here an identity on the transformation stack) as before, as the
// polyline of its chords. Every pixel of the device's circle lies on the
// circle within two pixels (its centre and radius round to pixels), and
// every pixel of the polyline has one of the device's within two (the
// chords lie at most 0.73 pixel inside the circle), so no part of a curve
// is lost. Curves the device does not draw (wide, larger, arcs, ellipses)
// keep their pixels exactly. Cases lie across and beside each edge of the
// view, with the view inside a circle, and at huge radii; then a spread
// drawing, where both pictures lie within two pixels of each other.
TEST_F(SheetCull, CurvesOnThePlainViewKeepTheirPixels) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(600, 600, 640, 640, 1);
  double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
  screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
  double px = 0;
  screen.gp->Msg(MSG_GPPixelSize, MpPtr(&px));
  ASSERT_GT(px, 0);
  const double l = win[0], t = win[1], r = win[2], b = win[3], mx = (l + r) / 2, my = (t + b) / 2;
  auto* stack = static_cast<ITMStack*>(screen.gp->Msg(MSG_GPGetTMStack, 0));
  ASSERT_NE(stack, nullptr);
  // A sheet paints its paper first.
  auto* empty = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
  const std::vector<uint32_t> blank = screen.Paint([&](IGeoProc* gp) { empty->Msg(MSG_EntDraw, MpPtr(gp)); });
  // Inked pixels of a picture, as (x, y).
  auto inked = [&](const std::vector<uint32_t>& pic) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < kSide * kSide; ++i)
      if (pic[i] != blank[i]) out.push_back({i % kSide, i / kSide});
    return out;
  };
  // How many pixels of a have none of b within two pixels; not asked of
  // the pixels within two of the raster's edge, whose neighbour may lie
  // just past it.
  auto strays = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& bpic) {
    size_t n = 0;
    for (auto [x, y] : inked(a)) {
      if (x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2) continue;
      bool near = false;
      for (int32_t dy = -2; dy <= 2 && !near; ++dy)
        for (int32_t dx = -2; dx <= 2 && !near; ++dx) {
          const int32_t u = x + dx, v = y + dy;
          near = bpic[v * kSide + u] != blank[v * kSide + u];
        }
      n += !near;
    }
    return n;
  };
  auto both = [&](CVelSheet* s, std::vector<uint32_t>* plain, std::vector<uint32_t>* placed) {
    auto redraw = [&](IGeoProc* gp) { s->Msg(MSG_EntDraw, MpPtr(gp)); };
    *plain = screen.Paint(redraw);
    stack->Msg(MSG_TMSPush, 0);
    *placed = screen.Paint(redraw);
    stack->Msg(MSG_TMSPop, 0);
  };
  enum Kind { kCircle, kArc, kEllipse };
  struct Case {
    const char* what;
    Kind kind;
    double x, y, radius;  // world units
    uint32_t weight;
    bool same;  // drawn as before, pixel for pixel
  } const cases[] = {
      {"a circle under a pixel", kCircle, mx, my, 0.3 * px, 0, false},
      {"a circle of three pixels", kCircle, mx, my, 3 * px, 0, false},
      {"a circle of forty pixels", kCircle, mx + 0.37 * px, my - 0.61 * px, 40 * px, 0, false},
      {"a circle across every edge", kCircle, mx, my, 100 * px, 0, false},
      {"the view inside a circle", kCircle, mx, my, 150 * px, 0, false},
      {"across the left edge", kCircle, l + 5 * px, my, 30 * px, 0, false},
      {"beside the left edge", kCircle, l - 5 * px, my, 30 * px, 0, false},
      {"across the right edge", kCircle, r - 5 * px, my, 30 * px, 0, false},
      {"beside the right edge", kCircle, r + 5 * px, my, 30 * px, 0, false},
      {"across the top edge", kCircle, mx, t - 5 * px, 30 * px, 0, false},
      {"beside the top edge", kCircle, mx, t + 5 * px, 30 * px, 0, false},
      {"across the bottom edge", kCircle, mx, b + 5 * px, 30 * px, 0, false},
      {"beside the bottom edge", kCircle, mx, b - 5 * px, 30 * px, 0, false},
      {"just past a corner", kCircle, r + 20 * px, t + 20 * px, 29 * px, 0, false},
      {"590 pixels, off the left", kCircle, l - 560 * px, my + 7 * px, 590 * px, 0, false},
      {"700 pixels, off the left", kCircle, l - 660 * px, my, 700 * px, 0, true},
      {"huge, off the left", kCircle, l - 1e5 * px + 50 * px, my, 1e5 * px, 0, true},
      {"wide", kCircle, mx, my, 30 * px, 9, true},
      {"an arc across an edge", kArc, r - 10 * px, my, 40 * px, 0, true},
      {"an ellipse", kEllipse, mx, my, 30 * px, 0, true},
  };
  for (const Case& k : cases) {
    auto* s = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    CVelEntity* e = nullptr;
    if (k.kind == kCircle) {
      auto* c = static_cast<CVelCir2*>(VelMakeEntity(kClassCir2, doc.Doc(), s->Ent()));
      c->m_cir = {{k.x, k.y}, k.radius};
      e = c;
    } else if (k.kind == kArc) {
      auto* a = static_cast<CVelArc2*>(VelMakeEntity(kClassArc2, doc.Doc(), s->Ent()));
      a->m_arc = {{{k.x, k.y}, k.radius}, 1.0, 4.0};
      e = a;
    } else {
      auto* el = static_cast<CVelElp2*>(VelMakeEntity(kClassElp2, doc.Doc(), s->Ent()));
      el->Geo() = {{k.x, k.y}, k.radius, 0.5, 0.4};
      e = el;
    }
    e->Props().color = 0xFF000000;
    e->Props().weight = k.weight;
    if (GFILLREC* f = e->RecordFill()) f->color = 0;  // outlines only
    e->Msg(MSG_EntDataChanged, 0);
    std::vector<uint32_t> plain, placed;
    both(s, &plain, &placed);
    s->DbErase(true);
    if (k.same) {
      EXPECT_TRUE(plain == placed) << k.what;
      continue;
    }
    // The device's pixels lie on the circle (a pixel's centre is at l + x
    // px, t - y px), and the polyline's beside them: where the chords cut
    // inside a corner of the view, the device inks the pixels the circle
    // crosses there and the polyline none.
    size_t off = 0;
    for (auto [x, y] : inked(plain))
      off += std::fabs(std::hypot(l + x * px - k.x, t - y * px - k.y) - k.radius) > 2 * px;
    EXPECT_EQ(off, 0u) << k.what << ": pixels of the device's circle off the circle";
    EXPECT_EQ(strays(placed, plain), 0u) << k.what << ": pixels of the polyline far from the device's circle";
  }
  // A spread drawing, zoomed in on a small part of it and on the whole.
  CVelSheet* spread = AddSpread(3000);
  IDbObject* const end = spread->DbSLEnd();
  for (IDbObject* o = spread->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    auto* e = static_cast<CVelEntity*>(o);
    e->Props().weight = 0;
    if (GFILLREC* f = e->RecordFill()) f->color = 0;
    e->Msg(MSG_EntDataChanged, 0);
  }
  const double views[][4] = {{480, 480, 520, 520}, {0, 0, 30, 30}, {-10, -10, 1010, 1010}};
  for (const auto& v : views) {
    screen.Look(v[0], v[1], v[2], v[3], 1);
    std::vector<uint32_t> plain, placed;
    both(spread, &plain, &placed);
    EXPECT_EQ(strays(plain, placed), 0u) << "the spread drawing at " << v[0] << ", " << v[1];
    EXPECT_EQ(strays(placed, plain), 0u) << "the spread drawing at " << v[0] << ", " << v[1];
  }
}

// Every child of a spread drawing selected, erased, brought back and
// deselected, as select all, ERASE and UNDO do: the picture stays that of
// drawing every child, and a redraw zoomed in after each change still sends
// few children, the cells kept through the erasure and its undoing.
TEST_F(SheetCull, SpreadDrawingErasedAndBroughtBackKeepsItsCells) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  constexpr int kCount = 20000;
  CVelSheet* spread = AddSpread(kCount);
  auto forEach = [&](const std::function<void(IDbObject*)>& f) {
    IDbObject* end = spread->DbSLEnd();
    for (IDbObject* o = spread->DbFirstSL(); o && o != end; o = o->DbNextMain()) f(o);
  };
  auto cull = [&](IGeoProc* gp) { spread->Msg(MSG_EntDraw, MpPtr(gp)); };
  auto every = [&](IGeoProc* gp) {
    forEach([&](IDbObject* o) {
      if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
    });
  };
  struct Step {
    const char* what;
    std::function<void(IDbObject*)> change;
    bool shows;
  } const steps[] = {
      {"every child selected", [](IDbObject* o) { o->Msg(MSG_DbSetSelected, MpBool(true)); }, true},
      {"every child erased", [](IDbObject* o) { o->DbErase(true); }, false},
      {"every child brought back", [](IDbObject* o) { o->DbErase(false); }, true},
      {"every child deselected", [](IDbObject* o) { o->Msg(MSG_DbSetSelected, MpBool(false)); }, true},
  };
  screen.Look(-10, -10, 1010, 1010);
  // A sheet paints its paper first.
  auto* empty = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
  const std::vector<uint32_t> blank = screen.Paint([&](IGeoProc* gp) { empty->Msg(MSG_EntDraw, MpPtr(gp)); });
  screen.Paint(cull);
  for (const Step& s : steps) {
    forEach(s.change);
    // The first redraw after the change, zoomed in on a small part.
    screen.Look(480, 480, 520, 520);
    const std::vector<uint32_t> small = screen.Paint(cull);
    EXPECT_LT(spread->Cull().LastSent(), static_cast<size_t>(kCount) / 5) << s.what;
    EXPECT_TRUE(small == screen.Paint(every)) << s.what;
    screen.Look(-10, -10, 1010, 1010);
    const std::vector<uint32_t> whole = screen.Paint(cull);
    EXPECT_TRUE(whole == screen.Paint(every)) << s.what;
    size_t inked = 0;
    for (size_t i = 0; i < whole.size(); ++i) inked += whole[i] != blank[i];
    if (s.shows)
      EXPECT_GT(inked, whole.size() / 4) << s.what;
    else
      EXPECT_EQ(inked, 0u) << s.what;
  }
}

// The generated stroke and shape fonts, served as the resource pack serves
// them, each with a font entry in the test document, ids from kFirstId on.
// A font table's entry in a test drawing: it answers with its font, which
// it owns.
class FontEntry final : public IMObject {
 public:
  explicit FontEntry(IMObject* f) : font(f) {}
  ~FontEntry() override {
    if (font) font->Release();
  }
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_FontEntGetGFont ? font : nullptr;
  }
  IMObject* font;
};

class GeneratedFonts {
 public:
  static constexpr uint32_t kFirstId = 70000;
  static constexpr const char* kNames[] = {
      "avg-l.fnt",    "fancy.fnt",   "fancym.fnt",   "greek.fnt",  "hand.fnt",    "handw.fnt", "helv.fnt",
      "Helvnrw.fnt",  "hlv-l.fnt",   "hlv-lo.fnt",   "hlv-lt.fnt", "serif.fnt",   "slant.fnt", "smooth.fnt",
      "stdcolum.fnt", "stdtext.fnt", "stdtextm.fnt", "arch.shx",   "complex.shx", "gdt.shx",   "isocp.shx",
      "isoct2.shx",   "isoct3.shx",  "romans.shx",   "romant.shx", "simplex.shx", "txt.shx"};
  static constexpr uint32_t kCount = std::size(kNames);

  explicit GeneratedFonts(TestDoc* doc) : m_doc(doc) {
    for (const char* n : kNames) {
      std::ifstream in(std::string(VELMORA_DRAWING_FONTS) + "/" + n, std::ios::binary);
      m_pack.files[std::u16string(n, n + std::strlen(n))].assign(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
    }
    m_oldPack = pgp[hPackMgr];
    pgp[hPackMgr] = &m_pack;
    for (const char* n : kNames) {
      const std::u16string name(n, n + std::strlen(n));
      auto* font = static_cast<IMObject*>(m_mgr->Msg(MSG_GFontGet, MpPtr(name.c_str())));
      m_entries.push_back(std::make_unique<FontEntry>(font));
      if (font) m_doc->index[kFirstId + static_cast<uint32_t>(m_entries.size()) - 1] = m_entries.back().get();
    }
  }
  ~GeneratedFonts() {
    for (uint32_t k = 0; k < m_entries.size(); ++k) m_doc->index.erase(kFirstId + k);
    m_entries.clear();
    m_mgr->Release();
    pgp[hPackMgr] = m_oldPack;
  }
  IMObject* Font(uint32_t id) const {
    return id - kFirstId < m_entries.size() ? m_entries[id - kFirstId]->font : nullptr;
  }
  // The picture the texts' strokes make, each drawn by its font with the
  // text's attributes: no box of the text's is asked.
  void Strokes(CVelSheet* sheet, IGeoProc* gp) const {
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      auto* t = static_cast<CVelText2*>(o);
      const auto* rec = static_cast<const GTEXT2D*>(t->Msg(MSG_EntGetGeo2, 5));
      if (t->DbIsErased() || !rec || !AsBool(t->Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) continue;
      MSGS_GFontDraw d{gp, rec, t->m_t.text.c_str()};
      Font(t->m_t.font)->Msg(MSG_GFontDraw2, MpPtr(&d));
    }
  }
  // Every font loaded, with its strokes.
  bool Loaded() const {
    for (const auto& e : m_entries)
      if (!e->font) return false;
    return true;
  }

 private:
  class CPack final : public IMObject {
   public:
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_PackFindAny) return nullptr;
      const auto* r = MPARMPTR(const MSGS_PackFindAny*);
      auto it = files.find(r->name ? r->name : u"");
      if (it == files.end() || it->second.size() < 100) return nullptr;
      if (r->size) *r->size = static_cast<int32_t>(it->second.size());
      return it->second.data();
    }
    std::map<std::u16string, std::string> files;
  };
  TestDoc* m_doc;
  CPack m_pack;
  IMObject* m_oldPack = nullptr;
  IMObject* m_mgr = MakeFontMgr();
  std::vector<std::unique_ptr<FontEntry>> m_entries;
};

// Texts of every generated font spread over the drawing, of every height
// from below a pixel to a large part of the view, in every direction and
// justification, some with wide pens: zoomed in on small parts and on the
// edges, the picture is the one of drawing every child, and the texts away
// from the view are not sent.
TEST_F(SheetCull, SpreadTextsOfEveryFontKeepThePicture) {
  GeneratedFonts fonts(&doc);
  ASSERT_TRUE(fonts.Loaded());
  constexpr int kCount = 2000;
  CVelSheet* texts = SpreadTexts(1987, {u"Room", u"gjpqy", u"\u00C9TAGE (2)", u"|_|", u"Ag"}, kCount,
                                 GeneratedFonts::kFirstId, GeneratedFonts::kCount);
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(-10, -10, 410, 410);
  // A sheet paints its paper first.
  auto* empty = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
  const std::vector<uint32_t> blank = screen.Paint([&](IGeoProc* gp) { empty->Msg(MSG_EntDraw, MpPtr(gp)); });
  screen.Paint([&](IGeoProc* gp) { texts->Msg(MSG_EntDraw, MpPtr(gp)); });
  // The pan: a small view moved by about a text's height at a time across
  // the drawing.
  ExpectTextsCulledAsDrawn(texts, kCount, screen, blank, kSpreadTextViews, 0.25, {60, 5.4, 4.6, 16});
}

// Texts without a font draw nothing: among lines, circles and arcs of other
// colours and pens, at every place in the list, the picture is the one of
// the drawing without them, whether the sheet draws or every child does.
TEST_F(SheetCull, TextsWithoutAFontLeaveThePictureAsItWas) {
  auto* spread = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
  SpreadRandom r(2024);
  std::vector<CVelText2*> texts;
  for (uint32_t i = 0; i < 3000; ++i) {
    const double x = r.Uniform(0, 1000), y = r.Uniform(0, 1000);
    CVelEntity* e = nullptr;
    if (i % 3 == 0) {
      e = AddLine(spread, r, x, y);
    } else if (i % 3 == 1) {
      auto* t = static_cast<CVelText2*>(VelMakeEntity(kClassText2, doc.Doc(), spread->Ent()));
      t->m_t.text = i % 4 ? u"Room 12" : u"gjpqy";
      t->m_t.origin = {x, y};
      t->m_t.style.height = r.Size(0.5, 40);
      t->m_t.style.bearing = r.Uniform(0, 6.28);
      texts.push_back(t);
      e = t;
    } else {
      e = AddCircle(spread, r, x, y);
    }
    // A text's pen and colour differ from the next child's.
    e->Props().color = 0xFF000000u | (i * 2654435761u & 0xFFFFFFu);
    e->Props().weight = i % 7;
    e->Msg(MSG_EntDataChanged, 0);
  }
  for (CVelText2* t : texts) ASSERT_EQ(t->m_t.font, 0u);
  IDbObject* end = spread->DbSLEnd();
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  auto cull = [&](IGeoProc* gp) { spread->Msg(MSG_EntDraw, MpPtr(gp)); };
  auto every = [&](IGeoProc* gp) {
    for (IDbObject* o = spread->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
  };
  const struct {
    const char* what;
    double x0, y0, x1, y1;
  } views[] = {
      {"the whole drawing", -10, -10, 1010, 1010},
      {"a small part", 480, 480, 520, 520},
      {"a few units", 300.5, 610.5, 306.5, 616.5},
  };
  for (const auto& v : views) {
    screen.Look(v.x0, v.y0, v.x1, v.y1);
    for (CVelText2* t : texts) t->DbErase(false);
    const std::vector<uint32_t> withEvery = screen.Paint(every);
    screen.Paint(cull);
    const std::vector<uint32_t> withCull = screen.Paint(cull);
    for (CVelText2* t : texts) t->DbErase(true);
    const std::vector<uint32_t> without = screen.Paint(every);
    EXPECT_TRUE(withEvery == without) << v.what;
    EXPECT_TRUE(withCull == without) << v.what;
  }
}

// Texts whose own boxes lie a few pixels past an edge, turned so that their
// descenders reach into the view: enough copies for cells, four groups of
// them, one past each edge. The picture keeps every pixel of theirs that
// reaches the device, in every font, and texts well off are not sent.
TEST_F(SheetCull, TextsPastTheEdgesKeepTheirPixels) {
  GeneratedFonts fonts(&doc);
  ASSERT_TRUE(fonts.Loaded());
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(600, 600, 640, 640);
  double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
  screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
  double px = 0;
  screen.gp->Msg(MSG_GPPixelSize, MpPtr(&px));
  ASSERT_GT(px, 0);
  const double l = win[0], t = win[1], r = win[2], b = win[3], mid = 620, h = 20 * px;
  const double half = std::acos(-1.0) / 2;
  // A text's own box from its origin reaches h in its up direction; its
  // descenders reach the other way. Each lies past its edge by `off` pixels.
  struct Group {
    const char* edge;
    double angle;
    std::function<GPOINT2D(double off)> at;
  } const groups[] = {
      {"above", 0,
       [&](double off) {
         return GPOINT2D{mid - 5 * h / 2, t + off * px};
       }},
      {"below", 2 * half,
       [&](double off) {
         return GPOINT2D{mid + 5 * h / 2, b - off * px};
       }},
      {"left", half,
       [&](double off) {
         return GPOINT2D{l - off * px, mid - 5 * h / 2};
       }},
      {"right", -half,
       [&](double off) {
         return GPOINT2D{r + off * px, mid + 5 * h / 2};
       }},
  };
  auto sheetOf = [&](uint32_t font, double off) {
    auto* s = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    for (int n = 0; n < 1100; ++n) {
      const Group& g = groups[n % 4];
      auto* tx = static_cast<CVelText2*>(VelMakeEntity(kClassText2, doc.Doc(), s->Ent()));
      tx->m_t.text = u"gjpqy";
      tx->m_t.origin = g.at(off);
      tx->m_t.style.height = h;
      tx->m_t.style.bearing = g.angle;
      tx->m_t.font = GeneratedFonts::kFirstId + font;
      tx->Props().color = 0xFF00AA00;
      tx->Msg(MSG_EntDataChanged, 0);
    }
    return s;
  };
  // A sheet paints its paper first.
  auto* empty = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
  const std::vector<uint32_t> blank = screen.Paint([&](IGeoProc* gp) { empty->Msg(MSG_EntDraw, MpPtr(gp)); });
  size_t inkedFonts = 0;
  for (uint32_t f = 0; f < GeneratedFonts::kCount; ++f) {
    CVelSheet* s = sheetOf(f, 3.5);
    auto redraw = [&](IGeoProc* gp) { s->Msg(MSG_EntDraw, MpPtr(gp)); };
    const std::vector<uint32_t> want = screen.Paint([&](IGeoProc* gp) { fonts.Strokes(s, gp); });
    // The first redraw walks every child; the next ones go by the cells.
    for (int pass = 0; pass < 3; ++pass) {
      const std::vector<uint32_t> got = screen.Paint(redraw);
      size_t differ = 0;
      for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
      EXPECT_EQ(differ, 0u) << GeneratedFonts::kNames[f] << ", redraw " << pass;
    }
    inkedFonts += want != blank;
    s->DbErase(true);
  }
  // The descenders show in most fonts, so that the case is not empty.
  EXPECT_GT(inkedFonts, GeneratedFonts::kCount / 2);
  // Far enough off, the texts are not sent at all.
  CVelSheet* far = sheetOf(15, 60);
  for (int pass = 0; pass < 2; ++pass) screen.Paint([&](IGeoProc* gp) { far->Msg(MSG_EntDraw, MpPtr(gp)); });
  EXPECT_EQ(far->Cull().LastSent(), 0u);
}

// TrueType faces as a session has them: the built-in pack's substitutes and
// a face of Debian's fonts folder, laid out by the layout fonts' manager,
// each with a font entry in the test document, ids from kFirstId on.
class TrueTypeFonts {
 public:
  static constexpr uint32_t kFirstId = 80000;
  static constexpr const char16_t* kNames[] = {u"arial.ttf", u"Courier New.ttf", u"verdana.ttf",
                                               u"DejaVuSerif-Bold.ttf"};
  static constexpr uint32_t kCount = std::size(kNames);

  explicit TrueTypeFonts(TestDoc* doc) : m_doc(doc) {
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    m_ready = packs && packs->PackAddMem(pack, size);
    if (!m_ready) return;
    packs->PackEnum(nullptr, pgp[hRscMgr], MSG_PackOnPack);
    m_registry = MakeIntFontMgr();
    m_layouts = MakeFontMgr2();
    m_mgr = MakeFontMgr();
    m_ready = m_registry && m_layouts && m_mgr;
    if (!m_ready) return;
    for (const char16_t* name : kNames) {
      auto* font = static_cast<IMObject*>(m_mgr->Msg(MSG_GFontGet, MpPtr(name)));
      m_entries.push_back(std::make_unique<FontEntry>(font));
      m_ready = m_ready && font && font->Msg(MSG_GFontGetTTF, 0);
      m_doc->index[kFirstId + static_cast<uint32_t>(m_entries.size()) - 1] = m_entries.back().get();
    }
  }
  ~TrueTypeFonts() {
    for (uint32_t k = 0; k < m_entries.size(); ++k) m_doc->index.erase(kFirstId + k);
    m_entries.clear();
    if (m_mgr) m_mgr->Release();
    if (m_layouts) m_layouts->Release();
    if (m_registry) m_registry->Release();
  }
  bool Ready() const { return m_ready; }

 private:
  TestDoc* m_doc;
  bool m_ready = false;
  IMObject* m_registry = nullptr;
  IMObject* m_layouts = nullptr;
  IMObject* m_mgr = nullptr;
  std::vector<std::unique_ptr<FontEntry>> m_entries;
};

// Texts of TrueType faces spread over the drawing, of every height from
// below a pixel to a large part of the view, in every direction and
// justification, on one line or two: zoomed in on small parts and edges,
// zoomed out until most are lines along their baselines, and panned, the
// picture is the one of drawing every child, and the texts away from the
// view are not sent.
TEST_F(SheetCull, SpreadTrueTypeTextsKeepThePicture) {
  TrueTypeFonts fonts(&doc);
  ASSERT_TRUE(fonts.Ready()) << "the pack's faces or DejaVuSerif-Bold.ttf (fonts-dejavu-core) are missing";
  constexpr int kCount = 1500;
  CVelSheet* texts =
      SpreadTexts(4711, {u"Room", u"gjpqy", u"\u00C9TAGE (2)", u"Ag\nsecond", u"\u05D0\u05D1 ab"}, kCount,
                  TrueTypeFonts::kFirstId, TrueTypeFonts::kCount);
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(-10, -10, 410, 410);
  const std::vector<uint32_t> blank = screen.Paint([](IGeoProc*) {});
  screen.Paint([&](IGeoProc* gp) { texts->Msg(MSG_EntDraw, MpPtr(gp)); });
  // The pan: a small view moved by about a text's height at a time, and a
  // wider one where most texts are lines, across the drawing.
  ExpectTextsCulledAsDrawn(texts, kCount, screen, blank,
                           [] {
                             std::vector<TextView> views = kSpreadTextViews;
                             views.push_back({"a part zoomed out to lines", 100, 100, 160, 160, false});
                             return views;
                           }(),
                           0.0, {40, 7.9, 6.1, 70});
}

// Texts made too small to read by the zoom, just past each edge, turned so
// that the lines along their baselines run into the view: enough copies for
// cells. The picture keeps every pixel of those lines in every face.
TEST_F(SheetCull, TrueTypeLinesPastTheEdgesKeepTheirPixels) {
  TrueTypeFonts fonts(&doc);
  ASSERT_TRUE(fonts.Ready()) << "the pack's faces or DejaVuSerif-Bold.ttf (fonts-dejavu-core) are missing";
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(600, 600, 640, 640);
  double win[4] = {0, 0, 0, 0};  // left, top, right, bottom
  screen.gp->Msg(MSG_GPGetWinRect, MpPtr(win));
  const double px = screen.Pixel();
  ASSERT_GT(px, 0);
  const double l = win[0], t = win[1], r = win[2], b = win[3], half = std::acos(-1.0) / 2;
  // Each text starts `off` pixels past its edge and runs into the view.
  struct Group {
    double angle;
    int32_t just;
    std::function<GPOINT2D(double off, double along)> at;
  } const groups[] = {
      {-half, GJUST_BOTTOM_LEFT,
       [&](double off, double along) {
         return GPOINT2D{l + along, t + off * px};
       }},
      {half, GJUST_BOTTOM_LEFT,
       [&](double off, double along) {
         return GPOINT2D{l + along, b - off * px};
       }},
      {0, GJUST_BOTTOM_LEFT,
       [&](double off, double along) {
         return GPOINT2D{l - off * px, b + along};
       }},
      {0, GJUST_BOTTOM_RIGHT,
       [&](double off, double along) {
         return GPOINT2D{r + off * px, b + along};
       }},
  };
  const std::vector<uint32_t> blank = screen.Paint([](IGeoProc*) {});
  for (uint32_t f = 0; f < TrueTypeFonts::kCount; ++f) {
    auto* s = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    for (int n = 0; n < 1100; ++n) {
      const Group& g = groups[n % 4];
      auto* tx = static_cast<CVelText2*>(VelMakeEntity(kClassText2, doc.Doc(), s->Ent()));
      tx->m_t.text = n % 8 < 4 ? u"Room 12" : u"WWW";
      tx->m_t.origin = g.at(n % 3 == 0 ? 4 : 5, (n / 4 % 40) * px * 4);
      tx->m_t.style.height = (n % 2 ? 0.02 : 0.1) * px;
      tx->m_t.style.bearing = g.angle;
      tx->m_t.style.just = g.just;
      tx->m_t.font = TrueTypeFonts::kFirstId + f;
      tx->Props().color = 0xFF00AA00;
      tx->Msg(MSG_EntDataChanged, 0);
    }
    auto redraw = [&](IGeoProc* gp) { s->Msg(MSG_EntDraw, MpPtr(gp)); };
    auto every = [&](IGeoProc* gp) {
      IDbObject* end = s->DbSLEnd();
      for (IDbObject* o = s->DbFirstSL(); o && o != end; o = o->DbNextMain()) o->Msg(MSG_EntDraw, MpPtr(gp));
    };
    const std::vector<uint32_t> want = screen.Paint(every);
    EXPECT_TRUE(want != blank) << Narrow(TrueTypeFonts::kNames[f]);
    // The first redraw walks every child; the next ones go by the cells.
    for (int pass = 0; pass < 3; ++pass) {
      const std::vector<uint32_t> got = screen.Paint(redraw);
      size_t differ = 0;
      for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
      EXPECT_EQ(differ, 0u) << Narrow(TrueTypeFonts::kNames[f]) << ", redraw " << pass;
    }
    s->DbErase(true);
  }
}

// A view that shows one object alone draws every child: no cells apply.
TEST_F(SheetCull, ObjectViewDrawsEveryChild) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(100, 100, 140, 140);
  screen.gp->Msg(MSG_ViewSetObjId, MpU32(999999));
  for (int i = 0; i < 2; ++i) screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
  EXPECT_EQ(sheet->Cull().LastSent(), Children());
}

}  // namespace

}  // namespace sheet_cull_test
