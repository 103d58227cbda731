// The grid table and its four kinds: snapping with the ortho constraint,
// the rectangular grid's lines and their 4-pixel limit, the derived values,
// the records of every generation; the rules are judged by a python3 oracle
// written from the grids' description (oracle/grids.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "PythonPeer.h"
#include "TablesTestUtil.h"
#include "tables/Grid0.h"
#include "tables/GridTbl.h"
#include "tables/Grids.h"
#include "tarne/GeoProc.h"

namespace grid_test {

namespace {

using namespace veldb;
using vtest::ReadTableBytes;
using vtest::TableBytes;
using vtest::TestDoc;

// A processor that shows a world box at a pixel size and keeps what the
// grid sends it.
class FakeProc final : public IGeoProc {
 public:
  double pixel = 0.01;
  // The outline of the visible area, closed by repeating the first corner as the fifth. The grid
  // gets the address of this array, so Show has to be called before Draw.
  GPOINT3D corners[5]{};
  struct Line {
    uint32_t colour;
    GLINE2D line;
  };
  std::vector<Line> lines;
  uint32_t colour = 0;
  // -1 means that no width was sent. A check for 0 or 1 therefore also proves that the grid set
  // one.
  int32_t width = -1;
  bool styleSet = false, fillSet = false;

  void Show(double x1, double y1, double x2, double y2) {
    corners[0] = {x1, y1, 0}, corners[1] = {x2, y1, 0}, corners[2] = {x2, y2, 0}, corners[3] = {x1, y2, 0};
    corners[4] = corners[0];
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPPixelSize:
        *reinterpret_cast<double*>(mp) = pixel;
        // The answer is non-null even when pixel is 0, so a test can hand the grid a useless size
        // that it still takes as answered.
        return reinterpret_cast<void*>(1);
      case MSG_GPViewOnPlane:
        return corners;
      case MSG_GPSetLColor:
        colour = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_GPLine2:
        lines.push_back({colour, *reinterpret_cast<const GLINE2D*>(mp)});
        return nullptr;
      case MSG_GPSetLWidth:
        width = static_cast<int32_t>(mp);
        return nullptr;
      case MSG_GPSetLStyleIB:
        // True when the last line style sent was 0, which is stricter than noting that some style
        // was sent.
        styleSet = mp == 0;
        return nullptr;
      case MSG_GPSetFillProps: {
        const auto* f = reinterpret_cast<const MSGS_GPSetFillProps*>(mp);
        // The pointer is tested first, so a message without fill properties counts as not set.
        fillSet = f->fill && f->fill->color == 0 && f->fill->styleId == 0;
        return nullptr;
      }
      default:
        return nullptr;
    }
  }
};

TEST(GridTbl, NewDrawingHasOneRectangularGrid) {
  TestDoc doc;
  CVelGridTbl t(&doc, false);
  ASSERT_EQ(t.Count(), 1u);
  EXPECT_EQ(t.Grid(0)->Name(), u"Rectangular");
  EXPECT_EQ(t.Grid(0)->GridKind(), kGridRect);
  EXPECT_EQ(t.CurGrid(), t.Grid(0));
  EXPECT_EQ(t.Format(), 4);
  // The grid kinds are 0 to 3. Numbers on either side are refused and the table keeps its one
  // grid.
  EXPECT_EQ(t.Add(4, u"x", -1), nullptr);
  EXPECT_EQ(t.Add(-1, u"x", -1), nullptr);
  EXPECT_EQ(t.Count(), 1u);
  // The last argument is the position: 0 puts the grid in front of the existing one, while -1,
  // used elsewhere, appends it.
  CVelGrid* g = t.Add(kGridHex, u"(new grid name)", 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(t.IndexOf(g), 0);
  g->SetProtected(true);
  // Here 1 means refused and 0 means deleted. The fill style table answers 1 for a deletion that
  // worked, so the two must not be treated alike.
  EXPECT_EQ(t.Delete(g), 1);
  g->SetProtected(false);
  EXPECT_EQ(t.Delete(g), 0);
  EXPECT_EQ(t.Count(), 1u);
}

TEST(Grid0, SnappingAndOrtho) {
  TestDoc doc;
  CVelGridTbl t(&doc, false);
  // A default grid snaps to quarters and answers 1 even on a snap position.
  GPOINT2D p{1.3, -0.6};
  EXPECT_EQ(t.Snap(&p), 1);
  // A spacing of 1 with 4 divisions snaps in steps of 0.25. 1.3 is 5.2 steps and goes to 5, and
  // -0.6 is -2.4 steps and goes to -2.
  EXPECT_DOUBLE_EQ(p.x, 1.25);
  EXPECT_DOUBLE_EQ(p.y, -0.5);
  EXPECT_EQ(t.Snap(&p), 1);
  // Snap off and no ortho: unchanged, 0.
  doc.snap = false;
  p = {1.3, 2.2};
  EXPECT_EQ(t.Snap(&p), 0);
  EXPECT_DOUBLE_EQ(p.x, 1.3);
  // Ortho from (0, 0).
  doc.ortho = true;
  // Ortho keeps the axis with the larger distance from the last point and sets the other back to
  // it. At equal distances y is kept, so (4, 4) becomes (0, 4).
  const struct { GPOINT2D in, out; } cases[] = {{{5, 3}, {5, 0}}, {{3, 5}, {0, 5}}, {{4, 4}, {0, 4}}};
  for (const auto& c : cases) {
    GPOINT2D q = c.in;
    EXPECT_EQ(t.Snap(&q), 1);
    EXPECT_DOUBLE_EQ(q.x, c.out.x);
    EXPECT_DOUBLE_EQ(q.y, c.out.y);
  }
  // A running command that refuses ortho.
  doc.orthoOk = false;
  GPOINT2D q{5, 3};
  EXPECT_EQ(t.Snap(&q), 0);
  EXPECT_DOUBLE_EQ(q.y, 3);
  // Other kinds never snap.
  doc.snap = true;
  doc.orthoOk = true;
  // The table hands the point to its current grid, so choosing the hexagonal one is enough to stop
  // both snapping and ortho, although the document has both switched on.
  t.SetCurId(t.Add(kGridHex, u"hex", -1)->Id());
  q = {5.1, 3.1};
  EXPECT_EQ(t.Snap(&q), 0);
  EXPECT_DOUBLE_EQ(q.x, 5.1);
}

TEST(Grid0, DerivedSteps) {
  TestDoc doc;
  CVelGrid0 g(&doc);
  g.square = false;
  g.triangular = true;
  g.spacing = {10, 3, 3};
  // A null pointer names no particular field and recomputes the derived values. An address says
  // which field was changed, which matters for the colours below.
  g.DataChanged(nullptr);
  // In a triangular grid y follows from x as the height of an equilateral triangle, 10 times
  // 0.866025403, and replaces the 3 set above. With the default of 4 divisions the step is a
  // quarter of that.
  EXPECT_NEAR(g.spacing.y, 8.66025403, 1e-12);
  EXPECT_NEAR(g.sy, 8.66025403 / 4, 1e-12);
  g.nsnap = 0;
  g.DataChanged(&g.nsnap);
  // Zero divisions would mean dividing by 0, so the count is raised to 1 and the step becomes the
  // full spacing of 10.
  EXPECT_EQ(g.nsnap, 1);
  EXPECT_DOUBLE_EQ(g.sx, 10);
  // Changing a colour switches automatic colours off.
  EXPECT_TRUE(g.autoColor);
  g.minorColor = 0;
  // The grid recognises the colour by the address of its own field. Assigning the field without
  // this call leaves automatic colours on.
  g.DataChanged(&g.minorColor);
  EXPECT_FALSE(g.autoColor);
}

TEST(Grid0, DrawingLimitsAndColours) {
  TestDoc doc;
  CVelGrid0 g(&doc);
  FakeProc proc;
  proc.Show(0, 0, 10, 10);
  // 1 unit seen at 0.3 units a pixel is under 4 pixels: nothing.
  proc.pixel = 0.3;
  // 1 divided by 0.3 is 3.3 pixels. Width, style and fill are still sent, because the checks below
  // expect them although no line is drawn.
  g.Draw(&proc);
  EXPECT_TRUE(proc.lines.empty());
  EXPECT_EQ(proc.width, 0);
  EXPECT_TRUE(proc.styleSet);
  EXPECT_TRUE(proc.fillSet);
  // At 0.25 it draws; automatic colours on white are 0x28000000/0x60000000.
  proc.pixel = 0.25;
  g.Draw(&proc);
  ASSERT_FALSE(proc.lines.empty());
  for (const auto& l : proc.lines) EXPECT_TRUE(l.colour == 0x28000000u || l.colour == 0x60000000u);
  // Zero, negative and not-a-number spacings draw nothing even when the
  // processor answers no pixel size.
  for (double s : {0.0, -1.0, std::nan("")}) {
    FakeProc p2;
    // With a pixel size of 0 the 4-pixel rule cannot hold these spacings back, so the spacing
    // needs a check of its own before lines are counted out.
    p2.pixel = 0;
    p2.Show(0, 0, 10, 10);
    g.spacing.x = s;
    g.square = true;
    g.DataChanged(nullptr);
    g.Draw(&p2);
    EXPECT_TRUE(p2.lines.empty()) << s;
  }
  // Hidden grid, printing width.
  doc.shown = false;
  doc.printing = true;
  FakeProc p3;
  // The loop left a spacing that is not a number. A good one is restored, so that the hidden state
  // is what keeps the grid from drawing here.
  g.spacing.x = 1;
  g.DataChanged(nullptr);
  g.Draw(&p3);
  EXPECT_TRUE(p3.lines.empty());
  // The width is 1 when printing and 0 otherwise, and it is sent even for a hidden grid.
  EXPECT_EQ(p3.width, 1);
}

// --- the oracle

std::string Fmt(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Lower-case digits without prefix or leading zeros, at most eight of them, so 12 bytes are
// enough.
std::string Hex(uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}

TEST(GridOracle, AgreesOnSnapDrawAndHex) {
  std::ostringstream cases;
  // Fixed seed, so a failing case can be repeated. Adding or removing a call of rnd shifts the
  // values of the cases after it.
  uint32_t seed = 12345;
  auto rnd = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65536.0;
  };
  // Snapping: spacings, divisions (0 included), square and triangular,
  // snap and ortho switches, 2-D and 3-D, ties of the ortho rule.
  for (int i = 0; i < 300; ++i) {
    TestDoc doc;
    CVelGrid0 g(&doc);
    g.spacing = {rnd(0.1, 20), rnd(0.1, 20), rnd(0.1, 20)};
    // The cast cuts off the fraction, which gives 0 to 8 divisions.
    g.nsnap = static_cast<int32_t>(rnd(0, 9));
    g.square = i % 3 == 0;
    g.triangular = i % 5 == 0;
    // Spacing and divisions are saved before DataChanged, which may overwrite them, for example 0
    // divisions by 1. The oracle gets the raw input and has to derive the same values itself.
    const GPOINT3D sp = g.spacing;
    const int32_t ns = g.nsnap;
    g.DataChanged(nullptr);
    doc.snap = i % 2 == 0;
    doc.ortho = i % 4 < 2;
    doc.orthoOk = i % 7 != 0;
    // Rounded to whole numbers, so that adding 3 or 4 below gives exact distances. With fractions,
    // rounding could break a tie.
    doc.last = {std::round(rnd(-5, 5)), std::round(rnd(-5, 5)), std::round(rnd(-5, 5))};
    GPOINT3D p{rnd(-100, 100), rnd(-100, 100), rnd(-100, 100)};
    if (i % 11 == 0) p = {doc.last.x + 3, doc.last.y + 3, doc.last.z + 3};  // ties
    // Here x and z tie with y behind them. When the index is a multiple of both 11 and 13, this
    // line wins.
    if (i % 13 == 0) p = {doc.last.x + 4, doc.last.y + 2, doc.last.z + 4};
    const int dim = i % 2 ? 3 : 2;
    const GPOINT3D in = p;
    int32_t ans;
    if (dim == 2) {
      GPOINT2D q{p.x, p.y};
      ans = g.Snap(&q);
      // The 2-D call knows nothing of z, so the old value is carried over for the oracle.
      p = {q.x, q.y, p.z};
    } else {
      ans = g.SnapPt3(&p);
    }
    cases << "snap " << Fmt(sp.x) << ' ' << Fmt(sp.y) << ' ' << Fmt(sp.z) << ' ' << ns << ' ' << g.square
          << ' ' << g.triangular << ' ' << doc.snap << ' ' << doc.ortho << ' ' << doc.orthoOk << ' '
          << Fmt(doc.last.x) << ' ' << Fmt(doc.last.y) << ' ' << Fmt(doc.last.z) << ' ' << Fmt(in.x) << ' '
          << Fmt(in.y) << ' ' << Fmt(in.z) << ' ' << dim << " -> " << ans << ' ' << Fmt(p.x) << ' '
          << Fmt(p.y) << ' ' << Fmt(p.z) << '\n';
  }
  // Drawing: views, pixel sizes at and around the 4-pixel limit, major
  // intervals 0, negative and ordinary, automatic and stored colours.
  const struct {
    double dx, pixel;
    int32_t nmajor;
    bool autoColor, shown;
    double x1, y1, x2, y2;
  } draws[] = {
      {1, 0.25, 5, true, true, 0, 0, 10, 8},
      {1, 0.2500001, 5, true, true, 0, 0, 10, 8},
      {2.5, 0.1, 0, false, true, -13.3, -7, 9, 4},
      {0.5, 0.01, -1, true, true, -3, -2, 3, 2},
      {3, 0.5, 2, false, true, -100, 50, -20, 90},
      {1, 0.1, 5, true, false, 0, 0, 10, 10},
      {7, 1.75, 3, true, true, 1000, -5000, 1400, -4700},
  };
  // The rows meet the limit from both sides: 1/0.25 and 7/1.75 are exactly 4 pixels, while
  // 1/0.2500001 is just below.
  for (const auto& d : draws) {
    TestDoc doc;
    doc.shown = d.shown;
    doc.bk = 0xFF203040;
    CVelGrid0 g(&doc);
    g.spacing = {d.dx, d.dx, d.dx};
    g.nmajor = d.nmajor;
    g.autoColor = d.autoColor;
    // The colours are assigned without naming their fields to DataChanged, so autoColor stays as
    // the row sets it. With automatic colours on, these two must not show up in the lines.
    g.minorColor = 0x11223344;
    g.majorColor = 0x55667788;
    g.DataChanged(nullptr);
    FakeProc proc;
    proc.pixel = d.pixel;
    proc.Show(d.x1, d.y1, d.x2, d.y2);
    g.Draw(&proc);
    cases << "draw " << Fmt(d.dx) << ' ' << Fmt(d.dx) << ' ' << d.nmajor << ' ' << d.autoColor << ' '
          << Hex(doc.bk) << ' ' << Hex(g.minorColor) << ' ' << Hex(g.majorColor) << ' ' << d.shown << ' '
          << Fmt(d.pixel) << ' ' << Fmt(std::min(d.x1, d.x2)) << ' ' << Fmt(std::min(d.y1, d.y2)) << ' '
          << Fmt(std::max(d.x1, d.x2)) << ' ' << Fmt(std::max(d.y1, d.y2)) << " -> " << proc.lines.size();
    for (const auto& l : proc.lines)
      cases << ' ' << Hex(l.colour) << ' ' << Fmt(l.line.start.x) << ' ' << Fmt(l.line.start.y) << ' '
            << Fmt(l.line.end.x) << ' ' << Fmt(l.line.end.y);
    cases << '\n';
  }
  // The hexagonal grid's cell values.
  for (double w : {1.0, 2.0, 0.37, 15.5})
    for (bool vertical : {false, true}) {
      TestDoc doc;
      CVelGrid3 g(&doc);
      g.width = w;
      g.height = w * 1.3;
      g.vertical = vertical;
      g.DataChanged(nullptr);
      // The height is printed after DataChanged, so the oracle sees the value the grid holds at
      // that point.
      cases << "hex " << Fmt(w) << ' ' << Fmt(g.height) << ' ' << vertical << " ->";
      for (double v : g.cell) cases << ' ' << Fmt(v);
      cases << '\n';
    }
  std::string script =
      "exec(open('" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/oracle/grids.py').read())";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, cases.str(), &out, &err, "the grid rules are judged by a python3 oracle"))
      << err << out;
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

// --- records

TEST(GridTbl, RoundTripOfEveryKind) {
  for (uint32_t version : {25u, 39u, 49u}) {
    TestDoc doc;
    CVelGridTbl t(&doc, false);
    auto* r = static_cast<CVelGrid0*>(t.Grid(0));
    r->spacing = {2, 3, 4};
    // Square is switched off so that the three different spacings outlast DataChanged.
    r->square = false;
    r->nsnap = 8;
    r->nmajor = 7;
    r->style = 3;
    r->autoColor = false;
    r->minorColor = 0x01020304;
    r->origin = {1, 2, 3};
    r->DataChanged(nullptr);
    auto* c = static_cast<CVelGrid1*>(t.Add(kGridCircular, u"circ", -1));
    c->nmajor = 10;
    c->deltar = 2.5;
    c->extra = 9;
    auto* a = static_cast<CVelGrid2*>(t.Add(kGridAngular, u"ang", -1));
    a->extraFlag = true;
    a->rotyz = 0.5;
    a->nmajor = 11;
    auto* h = static_cast<CVelGrid3*>(t.Add(kGridHex, u"hex", -1));
    h->vertical = true;
    h->width = 2;
    h->snapMidPts = false;
    h->DataChanged(nullptr);
    h->SetProtected(true);
    // The third grid becomes the current one, so a reader that fell back to the first would be
    // noticed.
    t.SetCurId(a->Id());

    TestDoc d2;
    CVelGridTbl back(&d2, true);
    ASSERT_TRUE(ReadTableBytes(&back, TableBytes(t, version), version)) << version;
    ASSERT_EQ(back.Count(), 4u);
    EXPECT_EQ(back.CurGrid()->Name(), u"ang") << version;
    auto* r2 = static_cast<CVelGrid0*>(back.Grid(0));
    EXPECT_EQ(r2->nsnap, 8);
    EXPECT_DOUBLE_EQ(r2->spacing.z, 4);
    EXPECT_DOUBLE_EQ(r2->origin.y, 2);
    EXPECT_FALSE(r2->autoColor);
    // Below version 40 the major interval, style and colours are not stored.
    EXPECT_EQ(r2->nmajor, version >= 40 ? 7 : 5);
    EXPECT_EQ(r2->style, version >= 40 ? 3 : 1);
    EXPECT_EQ(r2->minorColor, version >= 40 ? 0x01020304u : kGridMinorColor);
    auto* c2 = static_cast<CVelGrid1*>(back.Grid(1));
    EXPECT_EQ(c2->nmajor, version >= 40 ? 10 : 5);
    EXPECT_DOUBLE_EQ(c2->deltar, 2.5);
    EXPECT_DOUBLE_EQ(c2->extra, 9);
    auto* a2 = static_cast<CVelGrid2*>(back.Grid(2));
    EXPECT_TRUE(a2->extraFlag);
    EXPECT_DOUBLE_EQ(a2->rotyz, 0.5);
    auto* h2 = static_cast<CVelGrid3*>(back.Grid(3));
    EXPECT_TRUE(h2->vertical);
    EXPECT_FALSE(h2->snapMidPts);
    EXPECT_TRUE(h2->snapEndPts);
    EXPECT_TRUE(h2->IsProtected());
    // The cell values are worked out from the width: 2 times the sine of 60 degrees is about
    // 1.732.
    EXPECT_DOUBLE_EQ(h2->cell[1], std::sin(1.047197551) * 2);
    // Body sizes: n + 61/77, circular n + 93/105, angular n + 85/97, hex n + 129/61.
    const uint32_t wide = version >= 40;
    // The counts above take n as the bytes of the name with its terminator. \"Rectangular\" needs
    // 12 bytes at version 25, which gives 73, and 24 at version 49, which gives 101.
    EXPECT_EQ(r2->BodySize(version),
              9 + r2->Name().size() * (wide ? 2 : 1) + (wide ? 2 : 1) + (wide ? 68 : 52));
    // \"hex\" and its terminator are 4 characters: 133 bytes in the old layout, 69 in the new. The
    // old one is longer because it also stores the derived cell values.
    EXPECT_EQ(h2->BodySize(version), 4 * (wide ? 2 : 1) + 9 + (wide ? 52 : 120));
  }
}

TEST(GridTbl, HexagonalCellsInVersion39) {
  TestDoc doc;
  CVelGrid3 h(&doc);
  h.vertical = true;
  h.width = 2;
  h.DataChanged(nullptr);
  std::vector<uint8_t> out;
  RecWriter w(&out);
  h.WriteBody(w, 39);
  CBDScan s(out.data(), out.size());
  s.Skip(9 + 1 + 40);  // kind, flags, size byte, empty name, five doubles
  // The inverse of the sine of 60 degrees, about 1.1547. The last three cell values are fractions
  // of it: 0.2887, then 0.4330 twice.
  const double hh = 1 / std::sin(1.047197551);
  const double want[9] = {2, 1.7320508, 1, 1, 0.5, 1, 0.25 * hh, 0.375 * hh, 0.375 * hh};
  // Reads advance the scan, so the order of the list is the order in the record.
  for (double v : want) EXPECT_NEAR(s.ReadDouble(), v, 1e-7);
}

TEST(GridTbl, FormatThreeTakesNoColours) {
  TestDoc doc;
  CVelGridTbl t(&doc, false);
  auto* r = static_cast<CVelGrid0*>(t.Grid(0));
  r->minorColor = 0x01020304;
  r->style = 9;
  r->nmajor = 3;
  auto bytes = TableBytes(t, 49);
  // The frame takes 12 bytes, so the format is the first byte after it. The version stays 49,
  // which shows that the format decides about style and colours, while the major interval is still
  // read.
  bytes[12] = 3;  // the table's format byte
  TestDoc d2;
  CVelGridTbl back(&d2, true);
  ASSERT_TRUE(ReadTableBytes(&back, bytes, 49));
  auto* r2 = static_cast<CVelGrid0*>(back.Grid(0));
  EXPECT_EQ(r2->nmajor, 3);
  EXPECT_EQ(r2->style, 1);
  EXPECT_EQ(r2->minorColor, kGridMinorColor);
}

TEST(GridTbl, ReadsTheOldestRecords) {
  // Below version 25: ten bytes, the current offset, nested grids.
  std::vector<uint8_t> rec;
  RecWriter w(&rec);
  w.Put32(0);
  w.Put8(0);
  w.Put8(kKindGridTbl);
  w.PutZeros(6);
  w.PutZeros(10);
  // This field follows 12 bytes of frame and 10 further bytes, so it lies at byte 22, where the
  // patch below writes.
  w.Put32(0);  // patched: the second grid's offset
  auto rect = [&](const char* name, float sx) {
    const size_t at = rec.size();
    w.Put32(0);
    w.Put16(0);
    // One byte more than the length, to include the terminator.
    w.PutBytes(name, std::char_traits<char>::length(name) + 1);
    w.Put8(0);
    // The fourth number is the x spacing. The two after it, y and z, are left at 0.
    for (float f : {0.f, 0.f, 0.f, sx, 0.f, 0.f}) w.PutFloat(f);
    w.Put16(2);
    w.Put16(0);                              // not square
    while (rec.size() - at < 40) w.Put8(0);  // room for the kind at 38
    // A name of three letters brings the grid to 39 bytes, and the padding makes it 40. The
    // patched size includes its own four bytes.
    w.Patch32(at, static_cast<uint32_t>(rec.size() - at));
    return at;
  };
  rect("one", 0);
  const size_t second = rect("two", 3);
  // A size of 0 ends the list of grids.
  w.Put32(0);
  w.Patch32(0, static_cast<uint32_t>(rec.size()));
  // The current grid is given by its offset from the start of the record. The first grid begins at
  // 26 and takes 40 bytes, so this writes 66.
  w.Patch32(22, static_cast<uint32_t>(second));
  TestDoc doc;
  CVelGridTbl t(&doc, true);
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(t.ReadRecord(s, 20));
  // Loaded is called after the record and before the current grid is asked for, in the order used
  // for old fill style tables too.
  t.Loaded(20);
  ASSERT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.CurGrid()->Name(), u"two");
  auto* one = static_cast<CVelGrid0*>(t.Grid(0));
  // A zero x spacing reads 1; zero y and z take the x spacing.
  EXPECT_DOUBLE_EQ(one->spacing.x, 1);
  EXPECT_DOUBLE_EQ(one->spacing.y, 1);
  EXPECT_DOUBLE_EQ(static_cast<CVelGrid0*>(t.Grid(1))->spacing.y, 3);
  EXPECT_EQ(one->nsnap, 2);
}

}  // namespace

}  // namespace grid_test
