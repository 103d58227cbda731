// The context's state and protocol: colours, modes, save-under, clearing,
// cloning, the text seam, images and masks, and caller sizes that must not
// overrun or hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "draw/DrawFontImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/Array.h"
#include "tarnw.h"

namespace {

struct Canvas {
  MRef<IBkImage> img;
  MRef<IDraw> d;
  Canvas(int32_t w, int32_t h, bool opaque = false)
      : img(opaque ? MakeBkImage(w, h, nullptr, nullptr) : MakeMemDrawImage(w, h, nullptr)),
        d(MakeDraw(img.get())) {
    img->ImgSetDraw(d.get());
  }
  ~Canvas() {
    if (img) img->ImgSetDraw(nullptr);
  }
  uint32_t& At(int32_t x, int32_t y) {
    IMGRASTER* r = img->ImgGetRaster();
    return r->pixels[x + size_t(r->height - 1 - y) * r->width];
  }
  int Count(uint32_t v) {
    IMGRASTER* r = img->ImgGetRaster();
    int n = 0;
    for (uint32_t* p = r->pixels; p < r->end; ++p) n += *p == v;
    return n;
  }
};

// A palette that answers one table, to see when colours are resolved.
class TestPalette final : public IPaletteMgr {
 public:
  uint32_t entry = 0xFF0000FF;  // red, colour-value order
  bool dim = false;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PalResolve) return RtnU32((mp >> 24) ? uint32_t(mp) : entry);
    if (idMsg == MSG_PalIsDim) return RtnBool(dim);
    return nullptr;
  }
};

TEST(DrawContext, ColoursAreResolvedWhenSet) {
  TestPalette pal;
  pgp[hPaletteMgr] = &pal;
  Canvas c(4, 4);
  EXPECT_EQ(c.d->SetPenColor(0x00000007), 0u);
  pal.entry = 0xFF00FF00;  // a later change does not alter the stored colour
  c.d->SetPixel(1, 1);
  EXPECT_EQ(c.At(1, 1), 0xFFFF0000u) << "red in pixel byte order";
  EXPECT_EQ(AsU32(c.d->Msg(MSG_DrawGetPenColor, 0)), 0x00000007u);
  EXPECT_EQ(c.d->SetPenColor(0x80000000), 0x00000007u);
  c.d->Line(0, 0, 3, 0);  // alpha 0 stays... no: 0x80 alpha draws; alpha 0 below
  c.d->SetPenColor(0x00FFFFFF & 0);
  pgp[hPaletteMgr] = nullptr;
  c.d->SetPenColor(0x00123456);  // no palette: alpha 0, the line draws nothing
  uint32_t before = c.At(0, 3);
  c.d->Line(0, 3, 3, 3);
  EXPECT_EQ(c.At(0, 3), before);
  EXPECT_EQ(AsInt(c.d->Msg(MSG_DrawGetMode, 0)), AsInt(c.d->Msg(MSG_DrawGetMode2, 0)));
  c.d->Msg(MSG_DrawSetMode, 3);
  EXPECT_EQ(AsInt(c.d->Msg(MSG_DrawGetMode2, 0)), 3);
  EXPECT_EQ(AsInt(c.d->Msg(MSG_DrawSetLineWeight, 7)), 7);
  EXPECT_EQ(AsInt(c.d->Msg(MSG_DrawGetLineWeight, 0)), 7);
}

// A polyline writes the pixels its segments write one by one, in every
// pixel rule: where plotting a pixel again changes nothing, segments of no
// length are left to the segment that follows them from the same point, and
// one that ends the polyline is drawn (the segment before it may not write
// its own end).
TEST(DrawContext, PolylinesWriteTheirSegmentsPixels) {
  struct Look {
    const char* name;
    uint32_t pen;
    bool dotted, blendOff, aa;
  } looks[] = {
      {"opaque", 0xFF2040C0, false, false, false},
      {"alpha over", 0x80A03010, false, false, false},
      {"dotted", 0xFF2040C0, true, false, false},
      {"alpha, blending off", 0x70C0C000, false, true, false},
      {"anti-aliased", 0xFF2040C0, false, false, true},
      {"no alpha", 0x002040C0, false, false, false},
  };
  struct Line {
    const char* name;
    std::vector<POINT> pts;
  } lines[] = {
      {"ends with no length after a step", {{5, 5}, {6, 5}, {6, 5}}},
      {"ends with no length after a diagonal", {{5, 5}, {6, 6}, {6, 6}, {6, 6}}},
      {"runs at a few pixels",
       {{4, 4}, {4, 4}, {4, 4}, {5, 4}, {5, 4}, {5, 5}, {5, 5}, {4, 5}, {4, 4}, {4, 4}}},
      {"no length only", {{7, 3}, {7, 3}, {7, 3}}},
      {"a run before a long line", {{2, 9}, {2, 9}, {2, 9}, {13, 2}, {13, 2}, {1, 1}}},
      {"runs off the raster", {{-3, 4}, {-3, 4}, {2, 4}, {2, 4}, {2, 40}, {2, 40}, {5, 40}}},
      {"a run at the far corner", {{15, 11}, {15, 11}, {14, 10}, {14, 10}, {15, 11}}},
      {"steps to every neighbour",
       {{8, 6}, {9, 6}, {10, 7}, {10, 8}, {9, 9}, {8, 9}, {7, 8}, {7, 7}, {8, 6}, {8, 5}, {7, 4}}},
      {"steps of two pixels", {{3, 3}, {5, 3}, {5, 4}, {3, 5}, {4, 7}, {4, 7}, {6, 8}}},
      {"steps across the edges",
       {{1, 0}, {0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {0, 0}, {15, 11}, {16, 12}, {15, 12}}},
  };
  for (const Look& look : looks)
    for (const Line& line : lines) {
      Canvas poly(16, 12), segs(16, 12);
      for (Canvas* c : {&poly, &segs}) {
        c->d->Msg(look.aa ? MSG_DrawAntialiasOn : MSG_DrawAntialiasOff, 0);
        c->d->SetPenColor(look.pen);
        if (look.dotted) c->d->Msg(MSG_DrawSetDotted, 1);
        if (look.blendOff) c->d->Msg(MSG_DrawSetBlend, 0);
        // Something under the lines for an alpha pen to blend with.
        c->d->Msg(MSG_DrawSetFillColor, 0xFF808080);
        c->d->FillRect(0, 0, 8, 12);
      }
      const MSGS_DrawPoints all{line.pts.data(), static_cast<int32_t>(line.pts.size())};
      poly.d->Msg(MSG_DrawPolyline, MpPtr(&all));
      for (size_t i = 0; i + 1 < line.pts.size(); ++i)
        segs.d->Line(line.pts[i].x, line.pts[i].y, line.pts[i + 1].x, line.pts[i + 1].y);
      IMGRASTER *a = poly.img->ImgGetRaster(), *b = segs.img->ImgGetRaster();
      EXPECT_TRUE(std::equal(a->pixels, a->end, b->pixels)) << look.name << ", " << line.name;
    }
}

TEST(DrawContext, ClearLayeredAndOpaque) {
  Canvas c(5, 4, true);
  c.d->Msg(MSG_DrawSetFillColor, 0xFF00FF00);
  c.d->Clear();
  EXPECT_EQ(c.Count(0xFFFFFFFFu), 20);
  EXPECT_EQ(c.d->GetMode(), 1);
  EXPECT_EQ(AsU32(c.d->Msg(MSG_DrawGetFillColor, 0)), 0xFFFFFFFFu);
  c.d->SetMode(0);
  c.d->Msg(MSG_DrawSetLayered, 1);
  EXPECT_TRUE(AsBool(c.d->Msg(MSG_DrawIsLayered, 0)));
  c.d->Clear();
  EXPECT_EQ(c.Count(0u), 20);
  EXPECT_EQ(c.d->GetMode(), 1);
}

TEST(DrawContext, SaveUnderRectsAndExchange) {
  Canvas c(10, 8, true);
  EXPECT_FALSE(AsBool(c.d->Msg(MSG_DrawUseSaveUnder, 1))) << "no buffer yet";
  c.d->Msg(MSG_DrawUseSaveUnder, 0);
  c.d->SetFillColor(0xFF0000FF);
  c.d->FillRect(0, 0, 9, 7);
  RECT part{-5, -5, 2, 1};  // partly outside: only the inside is copied
  c.d->Msg(MSG_DrawSaveRect, MpPtr(&part));
  c.d->SetFillColor(0xFFFF0000);
  c.d->FillRect(0, 0, 9, 7);
  c.d->Msg(MSG_DrawRestoreRect, MpPtr(&part));
  EXPECT_EQ(c.At(2, 1), 0xFFFF0000u) << "red again, pixel order";
  EXPECT_EQ(c.At(3, 1), 0xFF0000FFu);
  EXPECT_EQ(c.At(0, 2), 0xFF0000FFu);
  // Margin forms grow by 2.
  RECT mid{4, 4, 4, 4};
  c.d->Msg(MSG_DrawSaveRectMargin, MpPtr(&mid));
  c.d->SetFillColor(0xFF00FF00);
  c.d->FillRect(0, 0, 9, 7);
  c.d->Msg(MSG_DrawRestoreRectMargin, MpPtr(&mid));
  EXPECT_EQ(c.At(2, 2), 0xFF0000FFu);
  EXPECT_EQ(c.At(6, 6), 0xFF0000FFu);
  EXPECT_EQ(c.At(7, 6), 0xFF00FF00u);
  // Whole image, then the exchange: mode 5 reveals the saved pixels.
  c.d->Msg(MSG_DrawSaveAll, 0);
  c.d->SetFillColor(0xFFFFFFFF);
  c.d->FillRect(0, 0, 9, 7);
  c.d->Msg(MSG_DrawRestoreAll, 0);
  EXPECT_EQ(c.At(9, 7), 0xFF00FF00u);
  EXPECT_TRUE(AsBool(c.d->Msg(MSG_DrawUseSaveUnder, 1)));  // image and buffer exchanged
  c.d->Msg(MSG_DrawUseSaveUnder, 0);
}

TEST(DrawContext, CloneHasItsOwnImage) {
  Canvas c(6, 5, true);
  MRef<IDraw> cl(static_cast<IDraw*>(c.d->Msg(MSG_DrawClone, 0)));
  ASSERT_TRUE(cl);
  IImage* img = cl->GetImage();
  ASSERT_NE(img, c.img.get());
  IMGRASTER* r = img->ImgGetRaster();
  EXPECT_EQ(r->width, 6);
  EXPECT_EQ(r->height, 5);
  cl->SetPenColor(0xFF000000);
  cl->SetPixel(0, 0);
  EXPECT_EQ(c.At(0, 0), 0xFF000000u);
}

// A font registry whose fonts note what the context asks of them.
struct FontLog {
  std::vector<std::string> calls;
};
class LogFont final : public IMObject {
 public:
  explicit LogFont(FontLog* log) : m_log(log) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case drawfont::MSG_FontSetSize: {
        auto* s = MPARMPTR(const drawfont::SetSize*);
        m_asc = s->ascent;
        m_desc = s->descent;
        m_log->calls.push_back("size " + std::to_string(s->ascent) + " " + std::to_string(s->descent) + " " +
                               std::to_string(s->style));
        return RtnBool(true);
      }
      case drawfont::MSG_FontSetPos: {
        auto* p = MPARMPTR(const POINT*);
        m_log->calls.push_back("pos " + std::to_string(p->x) + " " + std::to_string(p->y));
        return nullptr;
      }
      case drawfont::MSG_FontMeasure: {
        auto* m = MPARMPTR(const drawfont::Measure*);
        *m->out = {101, 21};
        return RtnBool(true);
      }
      case drawfont::MSG_FontDraw:
        m_log->calls.push_back("draw");
        return nullptr;
      case drawfont::MSG_FontGetAscent:
        return RtnInt(m_asc);
      case drawfont::MSG_FontGetDescent:
        return RtnInt(m_desc);
    }
    return nullptr;
  }

 private:
  FontLog* m_log;
  int32_t m_asc = 0, m_desc = 0;
};
class LogRegistry final : public IMObject {
 public:
  FontLog log;
  int opened = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != IntFontMgrMsg::MSG_FontOpen) return nullptr;
    ++opened;
    return new LogFont(&log);
  }
};

TEST(DrawContext, TextGoesThroughTheFontProtocol) {
  Canvas c(20, 20);
  EXPECT_EQ(AsInt(c.d->Msg(MSG_DrawGetTextHeight, 0)), 16) << "no font";
  MSGS_DrawText t{1, 2, u"x"};
  c.d->Msg(MSG_DrawText, MpPtr(&t));  // nothing without a font
  LogRegistry reg;
  pgp[hIntFontMgr] = &reg;
  MSGS_DrawSetFont f{u"Arial.TTF", 20, 0, 1, 0};
  c.d->Msg(MSG_DrawSetFont, MpPtr(&f));
  MSGS_DrawSetFont g{u"arial.ttf", 30, 0, 0, 1};
  c.d->Msg(MSG_DrawSetFont, MpPtr(&g));
  EXPECT_EQ(reg.opened, 1) << "the same face, compared ignoring case, keeps the font";
  EXPECT_EQ(AsInt(c.d->Msg(MSG_DrawGetTextHeight, 0)), 30);
  reg.log.calls.clear();
  struct Case {
    int32_t align;
    const char* pos;
  } cases[] = {
      {8, "pos -91 31"}, {4, "pos -40 20"}, {0, "pos 10 10"}, {10, "pos -111 20"}, {99, "pos 10 10"}};
  for (const Case& k : cases) {
    MSGS_DrawTextAligned a{10, 10, k.align, u"abc"};
    c.d->Msg(MSG_DrawTextAligned, MpPtr(&a));
    ASSERT_EQ(reg.log.calls.size(), 2u);
    EXPECT_EQ(reg.log.calls[0], k.pos) << "align " << k.align;
    EXPECT_EQ(reg.log.calls[1], "draw");
    reg.log.calls.clear();
  }
  MSGS_DrawTextAligned nul{10, 10, 0, nullptr};
  c.d->Msg(MSG_DrawTextAligned, MpPtr(&nul));
  EXPECT_TRUE(reg.log.calls.empty());
  c.img->ImgSetDraw(nullptr);
  c.d.reset();  // releases its font before the registry goes
  pgp[hIntFontMgr] = nullptr;
  // Without a registry the stand-in font keeps the metrics and draws nothing.
  Canvas e(8, 8);
  e.d->Msg(MSG_DrawSetFont, MpPtr(&f));
  EXPECT_EQ(AsInt(e.d->Msg(MSG_DrawGetTextHeight, 0)), 20);
  e.d->Msg(MSG_DrawText, MpPtr(&t));
  EXPECT_EQ(e.Count(0u), 64);
}

IImage* TestImage(int32_t w, int32_t h) {  // pixel (x, y) = 0xFF000000 | y << 8 | x
  IImage* img = MakeImage(uint32_t(w), uint32_t(h));
  IMGRASTER* r = img->ImgGetRaster();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      r->pixels[x + size_t(h - 1 - y) * w] = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
  return img;
}

TEST(DrawContext, ImagesScaleCentreFitAndStretchMasks) {
  MRef<IImage> img(TestImage(4, 2));
  Canvas c(16, 16);
  RECT dst{2, 3, 9, 6};  // twice as wide and high: each source pixel 2 x 2
  MSGS_DrawImageRect r{img.get(), &dst, nullptr};
  c.d->Msg(MSG_DrawImageRect, MpPtr(&r));
  EXPECT_EQ(c.At(2, 3), 0xFF000000u);
  EXPECT_EQ(c.At(3, 4), 0xFF000000u);
  EXPECT_EQ(c.At(9, 6), 0xFF000103u);
  EXPECT_EQ(c.At(1, 3), 0u);
  RECT badSrc{-50, -50, 1000, 1000};  // cut to the image, never read outside it
  MSGS_DrawImageRect bad{img.get(), &dst, &badSrc};
  c.d->Msg(MSG_DrawImageRect, MpPtr(&bad));

  Canvas f(10, 10);
  RECT sq{0, 0, 9, 9};
  MSGS_DrawImageIn fit{img.get(), &sq};
  f.d->Msg(MSG_DrawImageFit, MpPtr(&fit));
  EXPECT_EQ(f.At(5, 0), 0xFF000000u) << "black band above";
  EXPECT_EQ(f.At(5, 9), 0xFF000000u) << "black band below";
  EXPECT_EQ(f.At(9, 5), 0xFF000103u);  // rows 2..6 hold the image scaled by 2.5
  EXPECT_EQ(AsU32(f.d->Msg(MSG_DrawGetFillColor, 0)), 0u) << "fill colour restored";

  // A rect twice as wide repeats the middle column.
  Canvas m(16, 4);
  RECT wide{0, 0, 7, 1};
  MSGS_DrawImageIn mask{img.get(), &wide};
  m.d->Msg(MSG_DrawMask, MpPtr(&mask));
  uint32_t row[8];
  for (int x = 0; x < 8; ++x) row[x] = m.At(x, 0) & 0xFF;
  EXPECT_EQ(std::vector<uint32_t>(row, row + 8), (std::vector<uint32_t>{0, 1, 2, 2, 2, 2, 2, 3}));
  RECT narrow{0, 2, 1, 3};
  MSGS_DrawImageIn mask2{img.get(), &narrow};
  m.d->Msg(MSG_DrawMask, MpPtr(&mask2));
  EXPECT_EQ(m.At(0, 2) & 0xFF, 0u);
  EXPECT_EQ(m.At(1, 2) & 0xFF, 3u) << "the middle columns left out";

  // Centred with integer halves; tiled at every multiple.
  Canvas t(9, 5);
  RECT all{0, 0, 8, 4};
  MSGS_DrawImageIn cen{img.get(), &all};
  t.d->Msg(MSG_DrawImageCentered, MpPtr(&cen));
  EXPECT_EQ(t.At(2, 1), 0xFF000000u);
  EXPECT_EQ(t.At(1, 1), 0u);
  Canvas tl(9, 5);
  MSGS_DrawImageIn tile{img.get(), &all};
  tl.d->Msg(MSG_DrawImageTiled, MpPtr(&tile));
  EXPECT_EQ(tl.At(4, 2), 0xFF000000u);
  EXPECT_EQ(tl.At(7, 3), 0xFF000103u);
  EXPECT_EQ(tl.At(8, 4), 0u) << "no tile starts at the right or bottom edge";
}

// Sizes and coordinates from callers: nothing written outside, nothing slow.
TEST(DrawContext, HostileSizesAreCutOrRefused) {
  Canvas c(32, 24);
  auto t0 = std::chrono::steady_clock::now();
  c.d->SetPenColor(0xFFFFFFFF);
  c.d->SetFillColor(0x80FFFFFF);
  c.d->Line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  c.d->Line(INT32_MIN, 5, INT32_MAX, 6);
  c.d->Msg(MSG_DrawAntialiasOn, 0);
  c.d->Line(INT32_MIN, 5, INT32_MAX, 9);
  c.d->FillRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  RECT r{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  c.d->Msg(MSG_DrawRect, MpPtr(&r));
  MSGS_DrawNestedRects nr{&r, INT32_MAX};
  c.d->Msg(MSG_DrawNestedRects, MpPtr(&nr));
  MSGS_DrawGradientRect gr{2, 0xFF000000, 0xFFFFFFFF, &r};
  c.d->Msg(MSG_DrawGradientRect, MpPtr(&gr));
  uint8_t pat[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  MSGS_DrawPatternRect pr{&r, pat};
  c.d->Msg(MSG_DrawPatternRect, MpPtr(&pr));
  POINT far[4] = {
      {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  MSGS_DrawPoints fp{far, 4};
  c.d->Msg(MSG_DrawFillPolygon, MpPtr(&fp));
  int32_t negative[2] = {4, -3};
  MSGS_DrawPolyPoly bad{far, negative, 2};
  c.d->Msg(MSG_DrawFillPolyPolygon, MpPtr(&bad));
  c.d->Msg(MSG_DrawPolyPolyline, MpPtr(&bad));
  MSGS_DrawTriangles tri{1, far};
  c.d->Msg(MSG_DrawFillTriangles, MpPtr(&tri));
  MSGS_DrawPolylinePen pen{far, 4, 5};
  c.d->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  MSGS_DrawCircleAA ring{16, 12, INT32_MAX, 3};
  c.d->Msg(MSG_DrawCircleAA, MpPtr(&ring));
  MSGS_DrawCircle circ{INT32_MAX, INT32_MAX, INT32_MAX};
  c.d->Msg(MSG_DrawCircle, MpPtr(&circ));
  c.d->Msg(MSG_DrawFillCircle, MpPtr(&circ));
  MSGS_DrawRoundRect rr{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX};
  c.d->Msg(MSG_DrawFillRoundRect, MpPtr(&rr));
  MSGS_DrawFillRoundRectEx rx{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 40, 1, 2};
  c.d->Msg(MSG_DrawFillRoundRectEx, MpPtr(&rx));
  MSGS_DrawArc pie{16, 12, 10, 0, INT32_MAX};
  c.d->Msg(MSG_DrawPie, MpPtr(&pie));
  uint8_t cov[4] = {255, 255, 255, 255};
  MSGS_DrawAlphaMask am{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, cov};
  c.d->Msg(MSG_DrawAlphaMask, MpPtr(&am));
  MSGS_DrawAlphaMask neg{0, 0, 2, 2, -2, cov};
  c.d->Msg(MSG_DrawAlphaMask, MpPtr(&neg));
  MRef<IImage> one(TestImage(1, 1));
  MSGS_DrawImageIn tile{one.get(), &r};
  c.d->Msg(MSG_DrawImageTiled, MpPtr(&tile));
  MSGS_DrawImageRotated rot{one.get(), 16, 12, INT32_MAX, INT32_MAX, nullptr, 0.5};
  c.d->Msg(MSG_DrawImageRotated, MpPtr(&rot));
  MSGS_DrawXY outside{1000, -5};
  EXPECT_EQ(AsU32(c.d->Msg(MSG_DrawGetPixel, MpPtr(&outside))), 0u);
  EXPECT_EQ(c.d->Msg(MSG_DrawGetPixelPtr, MpPtr(&outside)), nullptr);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 20.0) << "far-off shapes must be cut, not walked";
}

// A zoomed-in pattern or fill under a polygon clip, or with dots, hands the
// context spans reaching far past the raster: they cost what their visible
// part costs, and ink exactly the pixels of the span cut to the raster (the
// dots keep their phase).
TEST(DrawContext, FarSpansUnderAClipOrDotsAreCutFirst) {
  constexpr int32_t kW = 40, kH = 30, kFar = 1 << 30;
  POINT tri[3] = {{2, 1}, {37, 4}, {9, 27}};
  struct Case {
    const char* name;
    bool clip, dots;
    uint32_t fill;
  } const cases[] = {
      {"polygon clip", true, false, 0xFF2040C0},
      {"polygon clip, blended", true, false, 0x802040C0},
      {"dots", false, true, 0xFF2040C0},
      {"polygon clip and dots", true, true, 0xFF2040C0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto paint = [&](Canvas& c, int32_t x1, int32_t x2) {
      c.d->SetFillColor(k.fill);
      if (k.clip) {
        c.d->Msg(MSG_DrawClipPush, 0);
        MSGS_DrawPoints p{tri, 3};
        c.d->Msg(MSG_DrawClipPolygon, MpPtr(&p));
      }
      if (k.dots) c.d->Msg(MSG_DrawSetDotted, 1);
      c.d->FillRect(x1, -kFar, x2, kFar);
      uint8_t pat[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
      RECT r{x1, -kFar, x2, kFar};
      MSGS_DrawPatternRect pr{&r, pat};
      c.d->Msg(MSG_DrawPatternRect, MpPtr(&pr));
      MSGS_DrawCircle circ{kW / 2, kH / 2, kFar};
      c.d->Msg(MSG_DrawFillCircle, MpPtr(&circ));
      if (k.dots) c.d->Msg(MSG_DrawSetDotted, 0);
      if (k.clip) c.d->Msg(MSG_DrawClipPop, 0);
    };
    Canvas near(kW, kH), far(kW, kH);
    paint(near, 0, kW - 1);
    const auto t0 = std::chrono::steady_clock::now();
    paint(far, -kFar, kFar);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 20.0) << "spans must be cut before their pixels are walked";
    IMGRASTER* a = near.img->ImgGetRaster();
    IMGRASTER* b = far.img->ImgGetRaster();
    EXPECT_TRUE(std::equal(a->pixels, a->end, b->pixels, b->end)) << "the far spans inked other pixels";
    EXPECT_GT(kW * kH - far.Count(0), 0) << "nothing was drawn";
  }
}

// Lines that run mostly off the raster, in every direction, ink exactly the
// pixels the same lines ink where the whole of them lies on a raster: the
// small raster against the matching part of a large one. Lines are walked
// only where they cross the raster, on either axis.
TEST(DrawContext, LinesOffTheRasterInkWhatTheWholeLineWould) {
  constexpr int32_t kW = 64, kH = 48, kSpan = 600, kBig = 2 * kSpan + 200;
  POINT tri[3] = {{2, 1}, {61, 4}, {9, 45}};
  enum Clip { kNone, kPolygon, kRects };
  struct Case {
    const char* name;
    bool aa;
    Clip clip;
    uint32_t pen;
  } const cases[] = {
      {"plain", false, kNone, 0xFF2040C0},
      {"plain, blended", false, kNone, 0x802040C0},
      {"plain, polygon clip", false, kPolygon, 0xFF2040C0},
      {"plain, two rectangles clip", false, kRects, 0xFF2040C0},
      {"plain, blended, two rectangles clip", false, kRects, 0x802040C0},
      {"anti-aliased", true, kNone, 0xFF2040C0},
      {"anti-aliased, polygon clip", true, kPolygon, 0xFF2040C0},
      {"anti-aliased, two rectangles clip", true, kRects, 0xFF2040C0},
  };
  std::mt19937 rng(42);
  std::uniform_int_distribution<int32_t> x(-kSpan, kW + kSpan), y(-kSpan, kH + kSpan);
  std::vector<RECT> lines(400);
  for (RECT& l : lines) l = {x(rng), y(rng), x(rng), y(rng)};
  // And short ones, inside the raster or at its edges, as curves are drawn.
  std::uniform_int_distribution<int32_t> ix(-2, kW + 1), iy(-2, kH + 1), step(-9, 9);
  for (int i = 0; i < 200; ++i) {
    const int32_t x0 = ix(rng), y0 = iy(rng);
    lines.push_back({x0, y0, x0 + step(rng), y0 + step(rng)});
  }
  // Crossing the raster's corners at shallow and steep slopes, and missing it just.
  lines.push_back({-kSpan, -3, kW + kSpan, 1});
  lines.push_back({-2, -kSpan, 3, kH + kSpan});
  lines.push_back({-kSpan, kH + 2, kW + kSpan, kH - 1});
  lines.push_back({-kSpan, -1, kW + kSpan, -2});
  lines.push_back({kW + kSpan, -kSpan, -kSpan, kH + kSpan});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto draw = [&](Canvas& c, int32_t off) {
      c.d->Msg(k.aa ? MSG_DrawAntialiasOn : MSG_DrawAntialiasOff, 0);
      c.d->SetPenColor(k.pen);
      POINT moved[3];
      for (int i = 0; i < 3; ++i) moved[i] = {tri[i].x + off, tri[i].y + off};
      if (k.clip != kNone) c.d->Msg(MSG_DrawClipPush, 0);
      if (k.clip == kPolygon) {
        MSGS_DrawPoints p{moved, 3};
        c.d->Msg(MSG_DrawClipPolygon, MpPtr(&p));
      }
      if (k.clip == kRects) {
        RECT a{3 + off, 2 + off, 50 + off, 40 + off}, b{10 + off, -5 + off, 70 + off, 30 + off};
        c.d->Msg(MSG_DrawClipRect, MpPtr(&a));
        c.d->Msg(MSG_DrawClipRect, MpPtr(&b));
      }
      for (const RECT& l : lines) c.d->Line(l.left + off, l.top + off, l.right + off, l.bottom + off);
      if (k.clip != kNone) c.d->Msg(MSG_DrawClipPop, 0);
    };
    Canvas small(kW, kH), big(kBig, kBig);
    draw(small, 0);
    draw(big, kSpan);
    int differ = 0, inked = 0;
    for (int32_t py = 0; py < kH; ++py)
      for (int32_t px = 0; px < kW; ++px) {
        differ += small.At(px, py) != big.At(px + kSpan, py + kSpan);
        inked += small.At(px, py) != 0;
      }
    EXPECT_EQ(differ, 0) << "pixels differ from the whole lines'";
    EXPECT_GT(inked, 100) << "the lines inked little of the raster";
  }
}

// See-through pens (a selection's colour) and an opaque one on lines,
// polylines and circles in every mode of the pixel rule, over pixels of every colour and alpha: the
// walk over the raster writes each pixel as the rule plotting it one by one
// does (under a clip that is not rectangles, which plots every pixel
// through the rule).
TEST(DrawContext, WalkedLinesWriteAsThePixelRuleInEveryMode) {
  constexpr int32_t kW = 64, kH = 48;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> x(-40, kW + 40), y(-40, kH + 40);
  std::vector<RECT> lines(300);
  for (RECT& l : lines) l = {x(rng), y(rng), x(rng), y(rng)};
  // Rows, columns and diagonals both ways, as the short sides of curves
  // are, some of them cut by the raster's edges.
  for (int i = 0; i < 120; ++i) {
    const int32_t x0 = x(rng), y0 = y(rng), len = x(rng) - kW / 2;
    const int32_t ex[] = {x0 + len, x0, x0 + len, x0 - len};
    const int32_t ey[] = {y0, y0 + len, y0 + len, y0 + len};
    lines.push_back({x0, y0, ex[i % 4], ey[i % 4]});
  }
  // Polylines as curves a few pixels across give them: steps of no length,
  // to a neighbour and longer, on and off the raster.
  std::vector<std::vector<POINT>> polys(40);
  // Half of them start at the raster's edges.
  std::uniform_int_distribution<int32_t> walk(-3, 3), jump(-15, 15), edgeX(-4, kW + 3), edgeY(-4, kH + 3);
  for (size_t k = 0; k < polys.size(); ++k) {
    auto& poly = polys[k];
    const int32_t ex = edgeX(rng), ey = edgeY(rng);
    const POINT edges[4] = {{-1, ey}, {kW, ey}, {ex, -1}, {ex, kH}};
    POINT at = k % 2 ? POINT{x(rng), y(rng)} : edges[(k / 2) % 4];
    for (int i = 0; i < 30; ++i) {
      poly.push_back(at);
      const bool far = i % 7 == 6;
      at = {at.x + (far ? jump(rng) : walk(rng)), at.y + (far ? jump(rng) : walk(rng))};
    }
  }
  // The polylines of small circles, wholly inside the raster, as a curve's
  // polyline gives them.
  for (int32_t r = 2; r < kH / 2 - 3; r += 3) {
    std::vector<POINT> circle;
    const int32_t sides = 6 + r;
    for (int32_t i = 0; i <= sides; ++i) {
      const double a = 6.283185307179586 * i / sides;
      circle.push_back({static_cast<int32_t>(std::lround(kW / 2 + r * std::cos(a))),
                        static_cast<int32_t>(std::lround(kH / 2 + r * std::sin(a)))});
    }
    polys.push_back(circle);
  }
  // Circles wholly inside, across the raster's edges and around it.
  std::vector<MSGS_DrawCircle> circles;
  std::uniform_int_distribution<int32_t> radius(0, 70);
  for (int i = 0; i < 40; ++i) circles.push_back({x(rng), y(rng), i < 8 ? i % 4 : radius(rng)});
  circles.push_back({kW / 2, kH / 2, kH / 2 - 2});
  circles.push_back({kW / 2, kH / 2, 3 * kW});
  // Pixels of every value, and a plain white ground where the lines meet
  // runs of one value and pixels their own earlier blends have settled.
  std::vector<uint32_t> noise(size_t{kW} * kH), white(size_t{kW} * kH, 0xFFFFFFFFu);
  for (uint32_t& p : noise) p = rng();
  for (const std::vector<uint32_t>* grounds : {&noise, &white})
    for (uint32_t mode : {DRAW_MODE_OPAQUE, DRAW_MODE_OVER, DRAW_MODE_SOURCE, DRAW_MODE_KEEP})
      for (uint32_t pen : {0x01FF00FFu, 0x802040C0u, 0xAFFF00FFu, 0xFE10E0A0u, 0xFF2040C0u}) {
        const std::vector<uint32_t>& ground = *grounds;
        auto draw = [&](Canvas& c, bool byPixel) {
          for (int32_t py = 0; py < kH; ++py)
            for (int32_t px = 0; px < kW; ++px) c.At(px, py) = ground[size_t(py) * kW + px];
          c.d->Msg(MSG_DrawAntialiasOff, 0);
          c.d->SetMode(mode);
          c.d->SetPenColor(pen);
          if (byPixel) {
            // A triangle that holds the whole raster.
            POINT all[3] = {{-1, -1}, {3 * kW, -1}, {-1, 3 * kH}};
            MSGS_DrawPoints p{all, 3};
            c.d->Msg(MSG_DrawClipPush, 0);
            c.d->Msg(MSG_DrawClipPolygon, MpPtr(&p));
          }
          for (const RECT& l : lines) c.d->Line(l.left, l.top, l.right, l.bottom);
          for (const auto& poly : polys) {
            const MSGS_DrawPoints all{poly.data(), static_cast<int32_t>(poly.size())};
            c.d->Msg(MSG_DrawPolyline, MpPtr(&all));
          }
          for (const MSGS_DrawCircle& k : circles) c.d->Msg(MSG_DrawCircle, MpPtr(&k));
          if (byPixel) c.d->Msg(MSG_DrawClipPop, 0);
        };
        Canvas walked(kW, kH), plotted(kW, kH);
        draw(walked, false);
        draw(plotted, true);
        int differ = 0, changed = 0;
        for (int32_t py = 0; py < kH; ++py)
          for (int32_t px = 0; px < kW; ++px) {
            differ += walked.At(px, py) != plotted.At(px, py);
            changed += walked.At(px, py) != ground[size_t(py) * kW + px];
          }
        const char* on = grounds == &white ? "white" : "noise";
        EXPECT_EQ(differ, 0) << on << ", mode " << mode << ", pen " << std::hex << pen;
        EXPECT_GT(changed, 500) << on << ", mode " << mode << ", pen " << std::hex << pen;
      }
}

TEST(DrawContext, CleanPolygonsDropsRepeatsAndCloses) {
  MRef<IArray> ar(MakeArray(sizeof(POINT), 8, 4));
  POINT pts[] = {{0, 0}, {0, 0}, {5, 0}, {5, 5}, {1, 1}, {2, 2}, {2, 2}, {1, 1}};
  ar->ArAppend(pts, 8);
  int32_t counts[2] = {4, 4};
  Canvas c(4, 4);
  MSGS_DrawCleanPolygons r{ar.get(), counts, 2};
  c.d->Msg(MSG_DrawCleanPolygons, MpPtr(&r));
  EXPECT_EQ(counts[0], 4);  // one repeat out, the first point appended
  EXPECT_EQ(counts[1], 3);  // one repeat out, already closed
  ASSERT_EQ(ar->ArCount(), 7u);
  auto* p = static_cast<POINT*>(ar->ArAt(3));
  EXPECT_EQ(p->x, 0);
  int32_t lying[1] = {100};  // more points than the array holds: refused
  MSGS_DrawCleanPolygons l{ar.get(), lying, 1};
  c.d->Msg(MSG_DrawCleanPolygons, MpPtr(&l));
  EXPECT_EQ(ar->ArCount(), 7u);
}

TEST(DrawContext, AntiAliasedPairsAddUp) {
  Canvas c(40, 20);
  c.d->SetPenColor(0xFFFFFFFF);
  c.d->Msg(MSG_DrawAntialiasOn, 0);
  c.d->SetMode(2);
  c.d->Line(1, 1, 35, 12);
  for (int32_t x = 2; x < 35; ++x) {
    uint32_t sum = 0;
    for (int32_t y = 0; y < 20; ++y) sum += c.At(x, y) >> 24;
    EXPECT_NEAR(sum, 255u, 1u) << "column " << x;
  }
  EXPECT_EQ(c.At(35, 12), 0xFFFFFFFFu);
}

}  // namespace

#include "draw/ABfrImpl.h"
#include "draw/BlendSpanImpl.h"

namespace {

// The SSE2 span blend against the portable one and the pixel rule, every mode, odd lengths.
TEST(BlendSpan, MatchesThePortableRule) {
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int32_t mode : {0, 1, 2, 3, 7})
    for (uint32_t a : {0u, 1u, 127u, 128u, 254u}) {
      std::vector<uint32_t> px(37);
      for (uint32_t& v : px) v = next();
      const std::vector<uint32_t> orig = px;
      std::vector<uint32_t> ref = px;
      const uint32_t src = (next() & 0xFFFFFFu) | a << 24;
      BlendSpan(px.data(), px.size(), src, mode);
      BlendSpanPortable(ref.data(), ref.size(), src, mode);
      EXPECT_EQ(px, ref) << "mode " << mode << " alpha " << a;
      Canvas c(37, 1);
      for (int32_t x = 0; x < 37; ++x) c.At(x, 0) = orig[size_t(x)];
      c.d->SetMode(mode);
      c.d->SetPenColor(SwapRB(src));
      for (int32_t x = 0; x < 37; ++x) c.d->SetPixel(x, 0);
      for (int32_t x = 0; x < 37; ++x) EXPECT_EQ(c.At(x, 0), ref[size_t(x)]) << "mode " << mode << " x " << x;
    }
}

}  // namespace

namespace {

// The coverage-mask blend: every form against the portable one, and a mask drawn by the context against the
// pixel rule (one pixel at a time, in mode over, the coverage as the colour's alpha). Runs of zero and full
// coverage, aligned and not, take the kernels' shortcuts; odd lengths reach their tails.
TEST(MaskSpan, MatchesThePortableRuleAndThePixelRule) {
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const int32_t n = 75;
  const std::vector<std::vector<uint8_t>> masks = [&] {
    std::vector<std::vector<uint8_t>> m(5, std::vector<uint8_t>(size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
      m[0][size_t(i)] = uint8_t(next() >> 24);                              // any coverage
      m[1][size_t(i)] = (i / 8) % 3 == 0 ? 0 : (i / 8) % 3 == 1 ? 255 : 1;  // aligned runs
      m[2][size_t(i)] = (i / 5) % 2 ? 255 : 0;                              // unaligned runs
      m[3][size_t(i)] = uint8_t(i < 40 ? 0 : 254);
      m[4][size_t(i)] = uint8_t(i & 1 ? 128 : 255);
    }
    return m;
  }();
  for (size_t k = 0; k < masks.size(); ++k) {
    const std::vector<uint8_t>& cov = masks[k];
    std::vector<uint32_t> orig(static_cast<size_t>(n));
    for (uint32_t& v : orig) v = next();
    const uint32_t rgb = next() & 0xFFFFFFu;
    std::vector<uint32_t> ref = orig, sse = orig, avx = orig, best = orig;
    MaskSpanPortable(ref.data(), cov.data(), ref.size(), rgb);
    MaskSpanSse2(sse.data(), cov.data(), sse.size(), rgb);
    MaskSpan(best.data(), cov.data(), best.size(), rgb);
    EXPECT_EQ(sse, ref) << "mask " << k;
    EXPECT_EQ(best, ref) << "mask " << k;
    if (HaveAvx2()) {
      MaskSpanAvx2(avx.data(), cov.data(), avx.size(), rgb);
      EXPECT_EQ(avx, ref) << "mask " << k;
    }
    Canvas rule(n, 1), mask(n, 1);
    for (int32_t x = 0; x < n; ++x) rule.At(x, 0) = mask.At(x, 0) = orig[size_t(x)];
    rule.d->SetMode(DRAW_MODE_OVER);
    for (int32_t x = 0; x < n; ++x) {
      rule.d->SetPenColor(SwapRB(rgb | uint32_t(cov[size_t(x)]) << 24));
      rule.d->SetPixel(x, 0);
    }
    mask.d->SetTextColor(SwapRB(rgb));
    MSGS_DrawAlphaMask am{0, 0, 1, n, n, cov.data()};
    mask.d->Msg(MSG_DrawAlphaMask, MpPtr(&am));
    for (int32_t x = 0; x < n; ++x) {
      EXPECT_EQ(mask.At(x, 0), rule.At(x, 0)) << "mask " << k << " x " << x;
      EXPECT_EQ(ref[size_t(x)], rule.At(x, 0)) << "mask " << k << " x " << x;
    }
  }
}

// Glyph masks go through MaskRows: narrow rows end in a tail that rows above the last may read with one wide
// load. Each block here is exactly as long as its last row needs, so a read past it shows under ASan; every
// row must match the portable rule.
TEST(MaskSpan, RowsOfNarrowMasksMatchThePortableRule) {
  uint32_t seed = 11;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const struct {
    size_t rows, n, pitch;
  } cases[] = {{5, 3, 3}, {4, 7, 9}, {3, 13, 13}, {6, 1, 2}, {2, 8, 8}, {7, 5, 6}, {1, 6, 6}};
  for (const auto& c : cases) {
    std::vector<uint8_t> cov((c.rows - 1) * c.pitch + c.n);
    for (uint8_t& v : cov) {
      const uint32_t r = next() >> 24;
      v = uint8_t(r < 64 ? 0 : r < 128 ? 255 : r);
    }
    const size_t width = c.n + 3;  // the raster row is wider than the mask
    std::vector<uint32_t> orig(c.rows * width);
    for (uint32_t& v : orig) v = next();
    const uint32_t rgb = next() & 0xFFFFFFu;
    std::vector<uint32_t> ref = orig, got = orig;
    for (size_t r = 0; r < c.rows; ++r)
      MaskSpanPortable(ref.data() + r * width, cov.data() + r * c.pitch, c.n, rgb);
    MaskRows(got.data(), ptrdiff_t(width), cov.data(), c.pitch, c.rows, c.n, rgb);
    EXPECT_EQ(got, ref) << c.rows << " rows of " << c.n << ", pitch " << c.pitch;
  }
}

// The one-pixel pen blends straight into the raster where the buffer's mask would blend by the plain rule:
// random polylines (steep, shallow, diagonal, straight, of length 0, partly off the raster) over a random
// translucent picture must give the pixels the buffer path gives, the buffer's box cutting off what spills
// past a segment's ends.
TEST(PenPolyline, OnePixelPenDirectMatchesTheBuffer) {
  uint32_t seed = 3;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  auto in = [&](int32_t lo, int32_t hi) { return lo + int32_t((next() >> 8) % uint32_t(hi - lo + 1)); };
  const int32_t w = 97, h = 61;
  Canvas direct(w, h), buffered(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) direct.At(x, y) = buffered.At(x, y) = next();
  MRef<CABfr> abfr(new CABfr);
  for (int round = 0; round < 200; ++round) {
    std::vector<POINT> pts;
    const int32_t n = in(2, 6);
    for (int32_t i = 0; i < n; ++i) {
      if (i && in(0, 5) == 0) {
        pts.push_back(pts.back());  // a segment of length 0
      } else if (i && in(0, 4) == 0) {
        const int32_t k = in(-30, 30);  // straight or diagonal
        const int32_t kind = in(0, 2);
        pts.push_back({pts.back().x + (kind != 1 ? k : 0), pts.back().y + (kind != 0 ? k : 0)});
      } else {
        pts.push_back({in(-20, w + 20), in(-20, h + 20)});
      }
    }
    const uint32_t colour = next() | 0xFF000000u;
    direct.d->SetPenColor(colour);
    buffered.d->SetPenColor(colour);
    MSGS_DrawPolylinePen a{pts.data(), n, 0};
    direct.d->Msg(MSG_DrawPolylinePen, MpPtr(&a));
    MSGS_ABfrPolyline b{buffered.d.get(), pts.data(), n, 0};
    abfr->Msg(MSG_ABfrPolyline, MpPtr(&b));
  }
  int differ = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) differ += direct.At(x, y) != buffered.At(x, y);
  EXPECT_EQ(differ, 0);
}

// Wide pens stamp through each row's run of full cells; the bytes must be
// those of the plain rule, stamp after stamp over the mask, on the raster.
// The last case, a pen of radius 4,096 along 2,000 pixels, once took
// minutes: each stamp walked the whole mask over a buffer as wide as the pen.
TEST(PenPolyline, WidePensGiveThePlainRulesPixels) {
  uint32_t seed = 11;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  struct Case {
    int32_t radius;
    std::vector<POINT> points;
  };
  const int32_t w = 160, h = 90;
  const Case cases[] = {
      {48, {{-30, 10}, {190, 70}, {40, 80}, {40, 80}, {100, -60}}},
      {60, {{80, 45}, {81, 45}, {81, 120}, {-50, 30}}},
      {130, {{-200, -100}, {300, 200}, {10, 40}}},
      {4096, {{-1000, 20}, {1000, 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    Canvas got(w, h), want(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) got.At(x, y) = want.At(x, y) = next();
    const uint32_t colour = next() | 0xFF000000u;
    got.d->SetPenColor(colour);
    want.d->SetPenColor(colour);
    const auto n = static_cast<int32_t>(c.points.size());
    MSGS_DrawPolylinePen a{c.points.data(), n, c.radius};
    got.d->Msg(MSG_DrawPolylinePen, MpPtr(&a));

    MRef<CPenAA> pen(CPenAA::Get(c.radius));
    ASSERT_TRUE(pen);
    const int64_t r = c.radius, s = pen->Size();
    want.d->Msg(MSG_DrawSetTextColor, AsU32(want.d->Msg(MSG_DrawGetPenColor, 0)));
    for (int32_t i = 0; i + 1 < n; ++i) {
      const POINT p = c.points[size_t(i)], q = c.points[size_t(i) + 1];
      // The segment's box on the raster.
      const int64_t x0 = std::max<int64_t>(std::min(p.x, q.x) - r, 0),
                    y0 = std::max<int64_t>(std::min(p.y, q.y) - r, 0);
      const int64_t x1 = std::min<int64_t>(std::max(p.x, q.x) + r, w - 1),
                    y1 = std::min<int64_t>(std::max(p.y, q.y) + r, h - 1);
      if (x0 > x1 || y0 > y1) continue;
      const int64_t bw = x1 - x0 + 1, bh = y1 - y0 + 1;
      std::vector<uint8_t> cov(size_t(bw * bh), 0);
      SegmentSteps(p.x, p.y, q.x, q.y, r, x0, y0, bw, bh, [&](int64_t sx, int64_t sy, uint32_t wt) {
        // Only the mask cells over the box.
        const int64_t my0 = std::max<int64_t>(0, y0 - (sy - r)),
                      my1 = std::min<int64_t>(s, y0 + bh - (sy - r));
        const int64_t mx0 = std::max<int64_t>(0, x0 - (sx - r)),
                      mx1 = std::min<int64_t>(s, x0 + bw - (sx - r));
        for (int64_t my = my0; my < my1; ++my)
          for (int64_t mx = mx0; mx < mx1; ++mx) {
            const int64_t cx = sx - r + mx - x0, cy = sy - r + my - y0;
            const uint32_t m = pen->Mask()[size_t(my * s + mx)];
            if (m == 0) continue;
            uint8_t& b = cov[size_t(cy * bw + cx)];
            const uint32_t t = Div255(wt * m);
            b = static_cast<uint8_t>(b + Div255(t * (255u - b)));
          }
      });
      MSGS_DrawAlphaMask m{int32_t(x0), int32_t(y0), int32_t(bh), int32_t(bw), int32_t(bw), cov.data()};
      want.d->Msg(MSG_DrawAlphaMask, MpPtr(&m));
    }
    int differ = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) differ += got.At(x, y) != want.At(x, y);
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace

// The diagonal gradients measure distances rounded to whole pixels: over a
// 3 by 4 rectangle the diagonal is 4 (3.6), a pixel 1.4 away from the
// corner is 1, so it gets a quarter of the way.
TEST(DrawContext, DiagonalGradientsRoundTheirDistances) {
  for (int32_t kind : {2, 3}) {
    SCOPED_TRACE(kind);
    Canvas c(8, 8);
    RECT r{0, 0, 2, 3};
    MSGS_DrawGradientRect g{kind, 0xFF000000, 0xFFFFFFFF, &r};
    c.d->Msg(MSG_DrawGradientRect, MpPtr(&g));
    IMGRASTER* px = c.img->ImgGetRaster();
    const uint32_t got = px->pixels[1 + size_t(px->height - 1 - 1) * px->width];
    EXPECT_EQ(got & 0xFF, 63u) << std::hex << got;
  }
}

// Gradients that vary along one axis work their colours out once a row or a
// column; they must paint what the pixel rule paints pixel by pixel (here
// forced by a second clip entry that covers the whole raster), for
// rectangles reaching off the raster, translucent colours and dots.
TEST(DrawContext, GradientsAlongOneAxisKeepThePixelRule) {
  struct Case {
    int32_t kind;
    uint32_t c1, c2;
  };
  const Case cases[] = {{0, 0xFF102030, 0xFFF0E0D0}, {1, 0xFF102030, 0xFFF0E0D0}, {5, 0xFF000000, 0xFFFFFFFF},
                        {6, 0xFF000000, 0xFFFFFFFF}, {0, 0x80FF0000, 0x2000FF00}, {1, 0x80FF0000, 0x2000FF00},
                        {2, 0xFF102030, 0xFFF0E0D0}, {4, 0x80FF0000, 0x2000FF00}};
  for (const Case& k : cases)
    for (bool dots : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << k.kind << " colours " << std::hex << k.c1 << " dots " << dots);
      Canvas fast(32, 24), slow(32, 24);
      RECT whole{0, 0, 31, 23};
      slow.d->Msg(MSG_DrawClipRect, MpPtr(&whole));
      RECT r{-5, -3, 40, 30};
      MSGS_DrawGradientRect g{k.kind, k.c1, k.c2, &r};
      for (Canvas* c : {&fast, &slow}) {
        c->d->SetFillColor(0xFF404040);
        c->d->FillRect(0, 0, 31, 23);
        if (dots) c->d->Msg(MSG_DrawSetDotted, 1);
        c->d->Msg(MSG_DrawGradientRect, MpPtr(&g));
      }
      IMGRASTER* a = fast.img->ImgGetRaster();
      IMGRASTER* b = slow.img->ImgGetRaster();
      ASSERT_TRUE(std::equal(a->pixels, a->end, b->pixels));
    }
  // Along the axis the rectangle's own edges set the colour, not the raster's.
  Canvas c(32, 24);
  RECT r{-10, -10, 53, 53};  // 64 x 64: t = (v + 10) / 64
  MSGS_DrawGradientRect down{0, 0xFF000000, 0xFF0000FF, &r}, across{1, 0xFF000000, 0xFF0000FF, &r};
  c.d->Msg(MSG_DrawGradientRect, MpPtr(&down));
  EXPECT_EQ(c.At(5, 0) & 0xFF0000, uint32_t(255 * 10 / 64) << 16);
  EXPECT_EQ(c.At(5, 22) & 0xFF0000, uint32_t(255 * 32 / 64) << 16);
  c.d->Msg(MSG_DrawGradientRect, MpPtr(&across));
  EXPECT_EQ(c.At(22, 5) & 0xFF0000, uint32_t(255 * 32 / 64) << 16);
}

// Anti-aliased shapes fill the runs between their straight edges as spans;
// they must paint what the pixel rule paints pixel by pixel (forced by a
// second clip entry over the whole raster), translucent and dotted too.
TEST(DrawContext, AntialiasedShapesKeepThePixelRuleOnTheirRuns) {
  MSGS_DrawCircleAA ring{20, 14, 9, 3};
  MSGS_DrawArcAA arc{20, 14, 9, 0.5, 2.5, 2};
  MSGS_DrawCircle disc{-3, 10, 12};
  MSGS_DrawRoundRectAA frame{2, 3, 37, 26, 6, 2};
  MSGS_DrawFillRoundRectEx filled{-4, 4, 30, 40, 5, 1, 1};
  const std::pair<MSGID, const void*> shapes[] = {{MSG_DrawCircleAA, &ring},
                                                  {MSG_DrawArcAA, &arc},
                                                  {MSG_DrawFillCircleAA, &disc},
                                                  {MSG_DrawRoundRectAA, &frame},
                                                  {MSG_DrawFillRoundRectEx, &filled}};
  for (const auto& [msg, rec] : shapes)
    for (uint32_t colour : {0xFF2080E0u, 0x702080E0u})
      for (bool dots : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "message " << msg << " colour " << std::hex << colour << " dots " << dots);
        Canvas fast(40, 30), slow(40, 30);
        RECT whole{0, 0, 39, 29};
        slow.d->Msg(MSG_DrawClipRect, MpPtr(&whole));
        for (Canvas* c : {&fast, &slow}) {
          c->d->SetFillColor(0xFF404040);
          c->d->FillRect(0, 0, 39, 29);
          c->d->SetPenColor(colour);
          c->d->SetFillColor(colour);
          if (dots) c->d->Msg(MSG_DrawSetDotted, 1);
          c->d->Msg(msg, MpPtr(rec));
        }
        IMGRASTER* a = fast.img->ImgGetRaster();
        IMGRASTER* b = slow.img->ImgGetRaster();
        ASSERT_TRUE(std::equal(a->pixels, a->end, b->pixels));
        EXPECT_LT(fast.Count(0xFF404040), 40 * 30) << "the shape drew";
      }
}
