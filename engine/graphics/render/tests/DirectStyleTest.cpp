// The direct line- and fill-style renderers: dash walks, the kinds of fill,
// and records that name more than the renderers keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GeoProcFakes.h"
#include "tarnc/Image.h"
#include "tarne/StyleIB.h"
#include "tarnw/Draw.h"

namespace direct_style_test {

namespace {

using gptest::CFakeParent;

// Builds a line style record: the scale at byte 10, the count at byte 14 and the lengths from byte
// 50. The count is written as given, not taken from the vector.
std::vector<uint8_t> LineRecord(float scale, uint16_t n, const std::vector<float>& lengths) {
  std::vector<uint8_t> r(50 + 4 * lengths.size(), 0);
  std::memcpy(&r[10], &scale, 4);
  std::memcpy(&r[14], &n, 2);
  if (!lengths.empty()) std::memcpy(&r[50], lengths.data(), 4 * lengths.size());
  return r;
}

// One piece of a walk: pen is 1 for a dash and 0 for a gap, and t is where the piece ends as a
// fraction of the line.
struct Dash {
  int pen;
  double t;
};

// Feeds t back into each call, as a renderer would, until the line ends at 1 or the steps run out.
// The k == 0 clause makes the first call unconditional.
std::vector<Dash> Walk(ILStyleIB* s, double length, int steps) {
  std::vector<Dash> out;
  double t = 0;
  for (int k = 0; k < steps && (k == 0 || t < 1); ++k) {
    const int pen = s->LSNextDash(nullptr, &t, &length);
    out.push_back({pen, t});
  }
  return out;
}

TEST(DirectLStyle, DashWalks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> rec;
    double length;
    std::vector<Dash> want;
  };
  // On 10 units a dash of 2 advances t by 0.2 and a gap of 1 by 0.1. The first row's last dash
  // would end at 1.1 and is expected to be cut at 1.0. With three lengths the third is a dash and
  // the pattern restarts with another, hence two pens of 1 in a row.
  const Case cases[] = {
      {"dash 2 gap 1 on 10 units",
       LineRecord(1, 2, {2, 1}),
       10,
       {{1, 0.2}, {0, 0.3}, {1, 0.5}, {0, 0.6}, {1, 0.8}, {0, 0.9}, {1, 1.0}}},
      {"no lengths: solid", LineRecord(1, 0, {}), 10, {{1, 1.0}}},
      {"scale 0 counts as 1", LineRecord(0, 2, {2, 1}), 10, {{1, 0.2}, {0, 0.3}, {1, 0.5}}},
      {"scale 2", LineRecord(2, 2, {2, 1}), 10, {{1, 0.4}, {0, 0.6}, {1, 1.0}}},
      {"a scale that is not a number counts as 1",
       LineRecord(std::numeric_limits<float>::quiet_NaN(), 2, {2, 1}),
       10,
       {{1, 0.2}, {0, 0.3}, {1, 0.5}}},
      {"odd count restarts with a dash",
       LineRecord(1, 3, {1, 1, 1}),
       10,
       {{1, 0.1}, {0, 0.2}, {1, 0.3}, {1, 0.4}}},
      {"a zero length ends the line", LineRecord(1, 2, {0, 1}), 10, {{1, 1.0}}},
      {"a line of length 0 is one piece", LineRecord(1, 2, {2, 1}), 0, {{1, 1.0}}},
  };
  for (const Case& c : cases) {
    MRef<ILStyleIB> s(MakeCGDirectLStyle());
    s->Msg(MSG_LSSetData, MpPtr(c.rec.data()));
    // The walk is limited to the number of pieces wanted, so rows that stop short of 1.0 check
    // just the beginning of the pattern. A walk that ends too early fails the size check.
    const auto got = Walk(s.get(), c.length, static_cast<int>(c.want.size()));
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].pen, c.want[k].pen) << c.name << ", piece " << k;
      EXPECT_NEAR(got[k].t, c.want[k].t, 1e-6) << c.name << ", piece " << k;
    }
  }
}

// A record that names 200 lengths gives its first 65: the 66th piece starts
// the pattern again instead of reading (or storing) beyond the 65th.
TEST(DirectLStyle, TakesAtMost65Lengths) {
  // The lengths past the 65th are 50 so that using one would show: on a line of 1000 the 66th
  // piece would end at 0.115 instead of 0.066.
  std::vector<float> lengths(200, 50.0f);
  for (int k = 0; k < 65; ++k) lengths[k] = 1.0f;
  auto rec = LineRecord(1, 200, lengths);
  MRef<ILStyleIB> s(MakeCGDirectLStyle());
  s->Msg(MSG_LSSetData, MpPtr(rec.data()));
  EXPECT_EQ(AsInt(s->Msg(MSG_LSIsDashed, 0)), 1);
  double t = 0, length = 1000;
  int pen = 0;
  for (int k = 0; k < 65; ++k) pen = s->LSNextDash(nullptr, &t, &length);
  EXPECT_EQ(pen, 1);  // the 65th piece is a dash (odd count)
  EXPECT_NEAR(t, 0.065, 1e-6);
  pen = s->LSNextDash(nullptr, &t, &length);
  EXPECT_EQ(pen, 1);
  EXPECT_NEAR(t, 0.066, 1e-6);

  // A second record on the same object must replace the first completely, so the style is no
  // longer dashed.
  auto solid = LineRecord(1, 0, {});
  s->Msg(MSG_LSSetData, MpPtr(solid.data()));
  EXPECT_EQ(AsInt(s->Msg(MSG_LSIsDashed, 0)), 0);
  EXPECT_EQ(AsInt(s->Msg(MSG_FSGetKind, 0)), 0);
}

// Builds a fill style record: its size at byte 0, the kind at 4, the offset of the data at 5, a
// parameter at 6 and zeroed data from byte 41. A sizeField other than 0 is stored instead of the
// real size, which lets a record end before its buffer does.
std::vector<uint8_t> FillRecord(uint8_t kind, uint32_t dataBytes, uint32_t sizeField = 0) {
  std::vector<uint8_t> r(41 + dataBytes, 0);
  const uint32_t size = sizeField ? sizeField : static_cast<uint32_t>(r.size());
  std::memcpy(&r[0], &size, 4);
  r[4] = kind;
  r[5] = 41;
  r[6] = 7;  // the parameter handed to the style document
  return r;
}

void PutF(std::vector<uint8_t>& r, size_t at, float v) { std::memcpy(&r[at], &v, 4); }

TEST(DirectFStyle, KindCodes) {
  MRef<IFStyleIB> s(MakeCGDirectFStyle());
  // Before any data the style reports no fill.
  EXPECT_EQ(s->FSGetKind(), 0);
  const struct {
    uint8_t kind;
    int code;
  } cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 0}, {255, 0}};
  for (const auto& c : cases) {
    auto r = FillRecord(c.kind, 64);
    s->Msg(MSG_FSSetData, MpPtr(r.data()));
    EXPECT_EQ(s->FSGetKind(), c.code) << int(c.kind);
  }
  auto bad = FillRecord(1, 64);
  // The record has 105 bytes, so an offset of 200 points past its end. Kind 1 would otherwise
  // report 3; the style must report 0 instead.
  bad[5] = 200;  // data beyond the record
  s->Msg(MSG_FSSetData, MpPtr(bad.data()));
  EXPECT_EQ(s->FSGetKind(), 0);
}

// Records the device calls of the pattern and image fills.
class CRecDevice final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawSetFillColor: {
        const uint32_t old = fill;
        // Returning the previous colour, as a device does, lets the code under test restore it,
        // and the restoring call shows up in the log.
        fill = static_cast<uint32_t>(mp);
        log.push_back("fill " + std::to_string(mp));
        return RtnU32(old);
      }
      case MSG_DrawFillRect: {
        auto* r = MPARMPTR(const RECT*);
        log.push_back("rect " + Rc(*r));
        return nullptr;
      }
      case MSG_DrawPatternRect: {
        auto* p = MPARMPTR(const MSGS_DrawPatternRect*);
        log.push_back("pattern " + Rc(*p->rect) + " " + std::to_string(p->pattern[0]) + " " +
                      std::to_string(p->pattern[7]));
        return nullptr;
      }
      case MSG_DrawImage: {
        auto* q = MPARMPTR(const MSGS_DrawImage*);
        log.push_back("image " + std::to_string(q->x) + "," + std::to_string(q->y));
        return nullptr;
      }
      case MSG_DrawImageRect: {
        auto* q = MPARMPTR(const MSGS_DrawImageRect*);
        log.push_back("imagerect " + Rc(*q->dst) + (q->src ? " from " + Rc(*q->src) : std::string()));
        return nullptr;
      }
      default:
        return nullptr;
    }
  }
  static std::string Rc(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  uint32_t fill = 0x11;
  std::vector<std::string> log;
};

// A style document that hands out images and symbols and draws symbols by
// reporting where the stack puts the symbol's origin.
class CStyleDoc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FSGetImage: {
        auto* q = MPARMPTR(const MSGS_FSGetImage*);
        ++images;
        // The name is copied so that the test can compare it after the request record is gone.
        lastName = std::u16string(q->name);
        lastParam = q->param;
        return MakeImage(imageW, imageH);
      }
      case MSG_FSGetSymbol:
        ++symbols;
        return &symbol;
      case MSG_FSDrawSymbol: {
        auto* q = MPARMPTR(const MSGS_FSDrawSymbol*);
        // Sending the origin through the stack at the moment of drawing tells which cell the
        // symbol was placed in.
        GPOINT3D o{0, 0, 0};
        q->gp->GPGetTMStack()->Msg(MSG_TMSTformP3, MpPtr(&o));
        cells.push_back({o.x, o.y});
        return nullptr;
      }
      default:
        return nullptr;
    }
  }
  class CSym final : public IMObject {
    void* Msg(MSGDISPATCH) override { return nullptr; }
  } symbol;
  int images = 0, symbols = 0;
  uint32_t imageW = 2, imageH = 2, lastParam = 0;
  std::u16string lastName;
  std::vector<GPOINT2D> cells;
};

TEST(DirectFStyle, PatternFillsOverTheBackground) {
  CRecDevice dev;
  CFakeParent gp;
  gp.device = &dev;
  // The fake parent's oy flips the y axis: world y 50 becomes device 50 and world y 20 becomes 80,
  // which gives the rectangle 10,50,30,80 below.
  gp.oy = 100;
  auto r = FillRecord(0, 4000);  // far more data than a pattern keeps
  // A pattern is eight bytes, here 41 to 48. Marking its first and last with 0xAA and 0x55 gives
  // the 170 and 85 of the expected log.
  r[41] = 0xAA;
  r[48] = 0x55;
  r[49] = 0xFF;  // beyond the pattern: not part of it
  MRef<IFStyleIB> s(MakeCGDirectFStyle());
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  const double bounds[4] = {10, 50, 30, 20};
  MSGS_FSPaintArea pa{&gp, bounds};
  s->Msg(MSG_FSPaintArea, MpPtr(&pa));
  // The order matters: the background is filled first, the device's earlier colour 0x11 (17) is
  // put back, and the pattern is drawn last, over the background.
  const std::vector<std::string> want = {"fill " + std::to_string(gp.bkColor), "rect 10,50,30,80", "fill 17",
                                         "pattern 10,50,30,80 170 85"};
  EXPECT_EQ(dev.log, want);
}

TEST(DirectFStyle, HatchDrawsUnitPiecesInTheFillColour) {
  CFakeParent gp;
  auto r = FillRecord(1, 1000);  // longer than the four sets a hatch keeps
  // The sets are 18 bytes apart with the spacing at byte 2 of each, so the fifth begins at 72. Its
  // spacing of 0.5 would add lines if it were read.
  PutF(r, 41 + 2, 1.0f);         // set 0: spacing 1, angle 0, no offset
  PutF(r, 41 + 18 + 2, 0.0f);    // set 1: skipped
  PutF(r, 41 + 72 + 2, 0.5f);    // a fifth set: not part of the style
  MRef<IFStyleIB> s(MakeCGDirectFStyle());
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  const double bounds[4] = {0, 2.5, 3, 0};
  MSGS_FSPaintArea pa{&gp, bounds};
  const uint32_t line = gp.lineColor;
  s->Msg(MSG_FSPaintArea, MpPtr(&pa));
  // An area 3 wide and 2.5 high takes lines at y 0, 1 and 2, each in three pieces of length 1. The
  // line colour is switched to the fill colour before them and restored after.
  std::vector<std::string> want = {"LC " + std::to_string(gp.fillColor)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      want.push_back("L2 " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 1) + " " +
                     std::to_string(y));
  want.push_back("LC " + std::to_string(line));
  EXPECT_EQ(gp.log, want);
}

TEST(DirectFStyle, ImageIsLoadedOncePerName) {
  // Declared before the style, the document is destroyed after it, so the pointer handed over
  // stays valid for the style's whole life.
  CStyleDoc doc;
  CRecDevice dev;
  CFakeParent gp;
  gp.device = &dev;
  gp.oy = 10;
  MRef<IFStyleIB> s(MakeCGDirectFStyle());
  s->Msg(MSG_GPSetStyleDoc, MpPtr(&doc));
  // The stated size of 71 ends right after the six letters at byte 65, so the name has no
  // terminator inside the record although the buffer goes on.
  auto r = FillRecord(2, 300, 41 + 30);  // the name runs to the record's end
  r[41] = 1;                             // tile
  std::memcpy(&r[41 + 24], "bricks", 6);
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  EXPECT_EQ(doc.images, 1);
  EXPECT_EQ(doc.lastName, u"bricks");
  EXPECT_EQ(doc.lastParam, 7u);
  // The new name is shorter and ends at its terminator. A changed name must cause a second load,
  // where the repeated record above did not.
  std::memcpy(&r[41 + 24], "stone\0", 6);
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  EXPECT_EQ(doc.images, 2);

  const double bounds[4] = {0, 10, 4, 7};  // device 0,0 .. 4,3
  MSGS_FSPaintArea pa{&gp, bounds};
  s->Msg(MSG_FSPaintArea, MpPtr(&pa));
  // The image is 2 by 2, so tiles start at 0 and 2 in both directions; the second row reaches to y
  // 4, past the area's bottom at 3.
  const std::vector<std::string> tiles = {"image 0,0", "image 2,0", "image 0,2", "image 2,2"};
  EXPECT_EQ(dev.log, tiles);

  struct Mode {
    uint8_t mode;
    std::string want;
  };
  // The same area painted in the other modes: with a source rectangle, over the whole area, or
  // once at its corner. Mode 5 must draw nothing, which the empty string stands for.
  const Mode modes[] = {{2, "imagerect 0,0,4,3 from 0,0,1,1"},
                        {3, "imagerect 0,0,4,3"},
                        {4, "image 0,0"},
                        {6, "imagerect 0,0,4,3"},
                        {5, ""}};
  for (const Mode& m : modes) {
    r[41] = m.mode;
    s->Msg(MSG_FSSetData, MpPtr(r.data()));
    dev.log.clear();
    s->Msg(MSG_FSPaintArea, MpPtr(&pa));
    EXPECT_EQ(dev.log.empty() ? std::string() : dev.log.front(), m.want) << "mode " << int(m.mode);
  }
}

TEST(DirectFStyle, SymbolsFillTheirCells) {
  CStyleDoc doc;
  CFakeParent gp;
  MRef<IFStyleIB> s(MakeCGDirectFStyle());
  s->Msg(MSG_GPSetStyleDoc, MpPtr(&doc));
  // The zeroed buffer is longer than the symbol's data; the two values of 2 put first make the
  // cells 2 by 2.
  auto r = FillRecord(3, 400);  // longer than a symbol's data
  PutF(r, 41, 2.0f);
  PutF(r, 45, 2.0f);
  PutF(r, 49, 1.0f);
  PutF(r, 53, 1.0f);
  std::memcpy(&r[41 + 20], "tree", 5);
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  EXPECT_EQ(doc.symbols, 1);
  const double bounds[4] = {0, 3, 3, 0};
  MSGS_FSPaintArea pa{&gp, bounds};
  s->Msg(MSG_FSPaintArea, MpPtr(&pa));
  // Cells start at 0, 2 and 4 on an area of 3, so the last row and column begin beyond its edge. x
  // runs fastest: cell 1 is the next in the row, cell 3 starts the second row.
  ASSERT_EQ(doc.cells.size(), 9u);  // x and y each 0, 2, 4
  EXPECT_EQ(doc.cells[1].x, 2);
  EXPECT_EQ(doc.cells[3].y, 2);
  EXPECT_EQ(doc.cells[8].x, 4);
  // The parent is told of a changed transformation once per cell, and the log holds two RAW
  // entries per cell.
  EXPECT_EQ(gp.tmChanged, 9);
  EXPECT_EQ(std::count(gp.log.begin(), gp.log.end(), "RAW"), 18);
  // Cells of zero width paint nothing rather than looping.
  PutF(r, 41, 0.0f);
  s->Msg(MSG_FSSetData, MpPtr(r.data()));
  doc.cells.clear();
  s->Msg(MSG_FSPaintArea, MpPtr(&pa));
  EXPECT_TRUE(doc.cells.empty());
}

}  // namespace

}  // namespace direct_style_test
