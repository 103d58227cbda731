// Fill styles: the table's defaults, numbers and special styles, refusing
// to delete a style in use, the records of every generation for all eight
// kinds, and the hatch lines (judged by a python3 oracle written from their
// description, oracle/hatch.py), with the sets that must draw nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "PythonPeer.h"
#include "TablesTestUtil.h"
#include "tables/FStyleTbl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/SystemM.h"
#include "tarnc/TMStack.h"
#include "tarne.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"
#include "tarnw/Draw.h"

namespace f_style_test {

namespace {

using namespace veldb;
using vtest::ReadTableBytes;
using vtest::TableBytes;
using vtest::TestDoc;

// Stands in for the processor a style paints on. It answers the pixel size, view matrix and colour
// requests from its own fields and stores what the style draws, so a test sets the fields first,
// calls PaintArea, then reads lines and colours. Other messages get nullptr.
class HatchProc final : public IGeoProc {
 public:
  double pixel = 0.001;
  // Handed out by address, so a test can shift the view through m[3][0] and m[3][1] before
  // painting and the style sees the change. It starts as the identity.
  TMATD view{};
  uint32_t line = 0x11, fill = 0x22;
  std::vector<GLINE2D> lines;
  std::vector<uint32_t> colours;
  HatchProc() { TMIdentity(&view); }
  // mp changes meaning with the message: an address to write to for the pixel size, the colour
  // itself for MSG_GPSetLColor, and the address of a GLINE2D for MSG_GPLine2. A new case must cast
  // it to match.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPPixelSize:
        *reinterpret_cast<double*>(mp) = pixel;
        return RtnBool(true);
      case MSG_GPGetViewTM:
        return &view;
      case MSG_GPGetLColor:
        return RtnU32(line);
      case MSG_GPGetFColor:
        return RtnU32(fill);
      case MSG_GPSetLColor:
        line = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_GPLine2:
        // The line is copied, so the painter may reuse or drop its own GLINE2D once the call
        // returns.
        lines.push_back(*reinterpret_cast<const GLINE2D*>(mp));
        // The line colour in force at this moment is kept beside the line. Reading it after
        // painting would not do, because the style puts the old colour back when it has finished.
        colours.push_back(line);
        return nullptr;
    }
    return nullptr;
  }
};

TEST(FStyleTbl, NewDrawingDefaultsAndNumbers) {
  TestDoc doc;
  // With false the table starts as that of a new drawing, holding its two built-in styles. The
  // tests that read a record pass true, and then the styles come from the record.
  CVelFStyleTbl t(&doc, false);
  ASSERT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.Style(0)->Name(), u"No Fill");
  EXPECT_EQ(t.Style(0)->Number(), 256);
  EXPECT_EQ(t.Style(1)->Number(), 257);
  EXPECT_EQ(t.CurStyle(), t.Style(0));
  // The short numbers 0 and 1 lead to the built-in styles, although Number() reports 256 and 257
  // for them.
  EXPECT_EQ(t.NumToId(0), t.Style(0)->Id());
  EXPECT_EQ(t.NumToId(1), t.Style(1)->Id());
  EXPECT_EQ(t.NumToId(256), t.NoFillId());  // not stored there: "No Fill" as the fallback
  EXPECT_EQ(t.NoFillId(), t.Style(0)->Id());
  EXPECT_EQ(t.SolidId(), t.Style(1)->Id());
  // Delete tells its outcomes apart by number: 2 refuses the two special styles, 3 refuses a style
  // in use, and 1 means the style is gone.
  EXPECT_EQ(t.Delete(t.Style(0)), 2);
  EXPECT_EQ(t.Delete(t.Style(1)), 2);
  CVelFStyle* brush = t.Add(kFSBrush, u"(New Fill Style)", 0);
  // Numbers run on from the built-in 256 and 257, so the first added style gets 258.
  EXPECT_EQ(brush->Number(), 258);
  // The eight kinds are 0 to 7. Kind 8 is one past the end and yields nullptr, not a style.
  EXPECT_EQ(t.Add(8, u"x", 0), nullptr);
  // A second kind-0 style becomes "No Fill".
  CVelFStyle* hollow = t.Add(kFSHollow, u"empty", 0);
  EXPECT_EQ(t.NoFill(), hollow);
  // An id that names no style leaves "No Fill" current.
  t.SetCurId(999999);
  EXPECT_EQ(t.CurStyle(), hollow);
}

TEST(FStyleTbl, DeleteInUseAndImport) {
  TestDoc doc;
  CVelFStyleTbl t(&doc, false);
  CVelFStyle* used = t.Add(kFSHatch, u"bricks", 0);
  CVelFStyle* spare = t.Add(kFSBrush, u"spare", 0);
  // The third value of an entry is the id of the style in use. This makes the document report one
  // use of the hatch style and none of the spare one.
  doc.uses = {{0, 0, used->Id()}};
  EXPECT_EQ(t.Delete(used), 3);
  // The refused deletion leaves the style in the table and marked as used, so the pointer stays
  // good for the import below.
  EXPECT_TRUE(used->IsUsed());
  EXPECT_EQ(t.Delete(spare), 1);
  // FindByName answers with an id, and 0 stands for no match.
  EXPECT_EQ(t.FindByName(u"spare"), 0u);

  TestDoc d2;
  // A second document with its own table. FindOrAdd takes a style from the first table and answers
  // with the id that is valid in this one, either of a matching style or of a new copy.
  CVelFStyleTbl other(&d2, false);
  EXPECT_EQ(other.FindOrAdd(*t.Style(1)), other.SolidId());  // "Solid" exists there
  const size_t before = other.Count();
  // One dash of 1 and one gap of 1, a bearing of 0.5, a pattern length of 2 and a spacing of 1.
  // The set has to travel with the copy, not just the name.
  static_cast<CVelFStyle3*>(used)->sets.push_back({{1, -1}, 0.5f, 0, 0, 2, 1});
  const uint32_t id = other.FindOrAdd(*used);
  ASSERT_EQ(other.Count(), before + 1);
  auto* copy = static_cast<CVelFStyle3*>(other.FindId(id));
  ASSERT_EQ(copy->sets.size(), 1u);
  EXPECT_EQ(copy->sets[0].segments, (std::vector<float>{1, -1}));
  // The copy starts with clear flags, although its source has just been marked as used in the
  // other drawing.
  EXPECT_EQ(copy->flags, 0u);
}

TEST(FStyleTbl, RoundTripOfEveryKind) {
  // The same table is written and read back at three versions. Text is held in single bytes at 25
  // and in 16-bit units at 49, so names, file names and the data behind them sit at different
  // offsets.
  for (uint32_t version : {25u, 39u, 49u}) {
    TestDoc doc;
    CVelFStyleTbl t(&doc, false);
    auto* brush = static_cast<CVelFStylePat*>(t.Add(kFSBrush, u"brush", 0));
    brush->pattern = {1, 2, 3, 4, 5, 6, 7, 8};
    auto* hatch = static_cast<CVelFStyle3*>(t.Add(kFSHatch, u"hatch", 0));
    // The second set has no segments at all. The reader must know where the segments of the first
    // set end to find it.
    hatch->sets = {{{0.5f, -0.25f}, 0.7f, 1, 2, 0.75f, 0.3f}, {{}, 0, 0, 0, 0, 2}};
    hatch->sampleSize = 3;
    auto* bmp = static_cast<CVelFStyle4*>(t.Add(kFSBitmap, u"bmp", 0));
    bmp->fillType = 1;
    bmp->fileName = u"tiles.png";
    bmp->value1 = 2.5;
    auto* sym = static_cast<CVelFStyle5*>(t.Add(kFSSymbol, u"sym", 0));
    sym->values = {2, 3, 4, 5, 6, 7, 8};
    sym->symbolName = u"tree";
    auto* ah = static_cast<CVelFStyle6*>(t.Add(kFSAHatch, u"ansi", 0));
    ah->families = {{{0.5f, -0.25f, 0, -0.25f}, 0.785398f, 1, 2, 0.125, 0.2}};
    auto* grad = static_cast<CVelFStyle7*>(t.Add(kFSGradient, u"ramp", 0));
    grad->gradientType = 4;
    grad->secondId = 77;
    // The current style is the third one, not the default \"No Fill\", so the check on CurStyle
    // below passes just when the current id is stored and found again.
    t.SetCurId(brush->Id());

    TestDoc d2;
    CVelFStyleTbl back(&d2, true);
    ASSERT_TRUE(ReadTableBytes(&back, TableBytes(t, version), version)) << version;
    // Two built-in styles and six added ones make 8. A table that kept defaults of its own next to
    // those it read would hold 10.
    ASSERT_EQ(back.Count(), 8u) << version;
    EXPECT_EQ(back.CurStyle()->Name(), u"brush") << version;
    // The special styles must be recognised again among the styles read, because NumToId and the
    // fallback for unknown ids depend on them.
    EXPECT_EQ(back.NoFill(), back.Style(0));
    EXPECT_EQ(back.Solid(), back.Style(1));
    EXPECT_EQ(back.NumToId(0), back.Style(0)->Id());
    EXPECT_EQ(static_cast<CVelFStylePat*>(back.Style(2))->pattern, brush->pattern);
    auto* h2 = static_cast<CVelFStyle3*>(back.Style(3));
    ASSERT_EQ(h2->sets.size(), 2u);
    EXPECT_EQ(h2->sets[0].segments, hatch->sets[0].segments);
    EXPECT_FLOAT_EQ(h2->sets[0].bearing, 0.7f);
    EXPECT_DOUBLE_EQ(h2->sampleSize, 3);
    auto* b2 = static_cast<CVelFStyle4*>(back.Style(4));
    EXPECT_EQ(b2->fileName, u"tiles.png");
    EXPECT_EQ(b2->fillType, 1);
    auto* s2 = static_cast<CVelFStyle5*>(back.Style(5));
    EXPECT_EQ(s2->symbolName, u"tree");
    EXPECT_DOUBLE_EQ(s2->values[6], 8);
    auto* a2 = static_cast<CVelFStyle6*>(back.Style(6));
    ASSERT_EQ(a2->families.size(), 1u);
    EXPECT_EQ(a2->families[0].dashes, ah->families[0].dashes);
    EXPECT_FLOAT_EQ(a2->families[0].angle, 0.785398f);
    auto* g2 = static_cast<CVelFStyle7*>(back.Style(7));
    EXPECT_EQ(g2->gradientType, 4);
    EXPECT_EQ(g2->secondId, 77u);
    // Eight styles hold the numbers 256 to 263, so 264 is the next free one. Were this number
    // lost, a style added after loading could repeat one already taken.
    EXPECT_EQ(back.NextNumber(), 264u);
  }
}

TEST(FStyleTbl, OlderLayouts) {
  {  // version 41: format and next number after the frame's 18 further bytes; "No Fill" current
    std::vector<uint8_t> rec;
    RecWriter w(&rec);
    // The size counts the whole record: a frame of 12 bytes, 18 further bytes, then one byte of
    // format and two of next number, 33 in total.
    w.Put32(12 + 18 + 3);
    w.Put16(0);
    w.Put16(kKindFStyleTbl);
    w.Put32(5);
    w.PutZeros(18);
    w.Put8(4);
    // 300 differs from the number a new table would go on with, so it can appear below just when
    // it is read from the right place.
    w.Put16(300);
    TestDoc doc;
    CVelFStyleTbl t(&doc, true);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, 41));
    EXPECT_EQ(t.NextNumber(), 300u);
  }
  {  // a gradient of version 44 keeps its second id 18 bytes in, 49 16 bytes in
    for (uint32_t version : {44u, 49u}) {
      std::vector<uint8_t> body;
      RecWriter w(&body);
      w.Put16(300);
      w.Put8(kFSGradient);
      // The offset counts from the start of the record, but ReadBody gets the body without its
      // frame. 12 bytes of frame, 5 of fixed fields and 4 for the name \"g\" with its terminator
      // give 21, which is byte 9 of the body. The reader has to take the 12 off again.
      w.Put8(12 + 5 + 4);  // the data offset from the record's start (frame included)
      w.Put8(0);
      w.Put16(u'g');
      w.Put16(0);
      std::vector<uint8_t> data(22, 0);
      // Just the low byte of the id is set, at the place this version uses. A read from the other
      // version's place would not give 42.
      data[version == 44 ? 18 : 16] = 42;
      w.PutBytes(data.data(), data.size());
      // The style is read on its own, without a document or a table, so ReadBody has to work with
      // a null owner.
      CVelFStyle7 p(nullptr);
      CBDScan d(body.data(), body.size());
      ASSERT_TRUE(p.ReadBody(d, version));
      EXPECT_EQ(p.secondId, 42u) << version;
    }
  }
  {  // version 24: a hatch record with spacings {2, 0, 0, 0} makes one set
    std::vector<uint8_t> rec;
    RecWriter w(&rec);
    // The size is not known yet. It is written as 0 here and patched once the record is complete.
    w.Put32(0);
    w.Put8(0);
    w.Put8(kKindFStyleTbl);
    w.PutZeros(6);
    w.Put16(1);
    w.Put16(10);
    // Start of the nested style record. Its size, patched below, counts from here and includes its
    // own four bytes.
    const size_t at = rec.size();
    w.Put32(0);
    w.Put8(1);          // old class: hatch
    // Four bytes of size, five of fixed fields and two for \"h\" with its terminator put the data
    // at byte 11. A longer name would need a larger offset.
    w.Put8(4 + 5 + 2);  // data offset from the record's start
    w.Put16(5);
    w.Put8(0);
    w.PutBytes("h", 2);
    // The old record has four fixed slots of 18 bytes, and a slot counts when its spacing is not
    // 0. Slots two to four still carry a bearing of 90, so it is the spacing that must rule them
    // out.
    for (float spacing : {2.f, 0.f, 0.f, 0.f}) {
      w.Put16(0);
      w.PutFloat(spacing);
      w.PutFloat(90);
      w.PutFloat(0);
      w.PutFloat(0);
    }
    w.Patch32(at, static_cast<uint32_t>(rec.size() - at));
    // A size of 0 ends the list of styles.
    w.Put32(0);
    w.Patch32(0, static_cast<uint32_t>(rec.size()));
    TestDoc doc;
    CVelFStyleTbl t(&doc, true);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, 24));
    // Loaded follows once the whole record is read, with the same version. The count of 1 after it
    // shows that no built-in styles are added to an old table.
    t.Loaded(24);
    ASSERT_EQ(t.Count(), 1u);
    auto* h = static_cast<CVelFStyle3*>(t.Style(0));
    ASSERT_EQ(h->sets.size(), 1u);
    // The old record holds the bearing in degrees, the set holds it in radians: 90 becomes about
    // 1.5708.
    EXPECT_NEAR(h->sets[0].bearing, 3.141592654 / 2, 1e-6);
    EXPECT_EQ(h->Number(), 5);
  }
}

// The offset from the record's start to a style's data is a single byte, so it ends at 255. A name
// of 300 units takes 301 bytes at version 25 and 602 at 49 with its terminator. The writer must
// cut the name, or the offset would wrap and the pattern would be read from the wrong place.
TEST(FStyleTbl, LongNamesStillFindTheirData) {
  TestDoc doc;
  CVelFStyleTbl t(&doc, false);
  auto* b = static_cast<CVelFStylePat*>(t.Add(kFSBrush, std::u16string(300, u'n'), 0));
  b->pattern = {9, 9, 9, 9, 9, 9, 9, 9};
  for (uint32_t version : {25u, 49u}) {
    TestDoc d2;
    CVelFStyleTbl back(&d2, true);
    ASSERT_TRUE(ReadTableBytes(&back, TableBytes(t, version), version)) << version;
    auto* b2 = static_cast<CVelFStylePat*>(back.Style(2));
    EXPECT_EQ(b2->pattern, b->pattern) << version;
    EXPECT_LT(b2->Name().size(), 300u);
  }
}

TEST(Hatch, LinesAndSetsThatDrawNothing) {
  TestDoc doc;
  CVelFStyleTbl t(&doc, false);
  auto* h = static_cast<CVelFStyle3*>(t.Add(kFSHatch, u"h", 0));
  // The order is left, top, right, bottom with y pointing up, so the top is the larger number. The
  // other boxes passed to PaintArea follow it too.
  const double box[4] = {0, 10, 10, 0};
  h->sets = {{{}, 0, 0, 0, 0, 1}};
  HatchProc p;
  h->PaintArea(&p, box);
  // Spacing 1 over a height of 10 gives lines at y = 0 to 9. The upper edge at 10 gets no line, so
  // there are 10 and not 11.
  ASSERT_EQ(p.lines.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(p.lines[i].start.y, double(i), 1e-12);
    EXPECT_NEAR(p.lines[i].start.x, 0, 1e-12);
    EXPECT_NEAR(p.lines[i].end.x, 10, 1e-12);
    EXPECT_EQ(p.colours[i], 0x22u);  // in the fill colour
  }
  EXPECT_EQ(p.line, 0x11u);  // the line colour again afterwards
  // Sets that would never end, or lay out lines closer than a pixel, draw
  // nothing: spacing 0, negative, not a number, only zero-length segments,
  // a spacing or a pattern below one pixel.
  const HatchSet nothing[] = {
      {{}, 0, 0, 0, 0, 0},
      {{}, 0, 0, 0, 0, -1},
      {{}, 0, 0, 0, 0, std::nanf("")},
      {{0, 0}, 0, 0, 0, 2, 1},
      {{0, -0.f}, 0, 0, 0, 0, 1},
      {{}, 0, 0, 0, 0, 0.0005f},
      {{0.0002f, -0.0002f}, 0, 0, 0, 0.0004f, 1},
  };
  // HatchProc's pixel is 0.001, so the spacing of 0.0005 is half a pixel. The last set has a good
  // spacing of 1, but its pattern of 0.0004 is too short, so both measures need their own check.
  for (const HatchSet& s : nothing) {
    h->sets = {s};
    HatchProc q;
    h->PaintArea(&q, box);
    EXPECT_TRUE(q.lines.empty()) << s.spacing;
  }
  // One pixel a line is still laid out.
  h->sets = {{{}, 0, 0, 0, 0, 0.001f}};
  HatchProc q;
  const double small[4] = {0, 0.1, 0.1, 0};
  h->PaintArea(&q, small);
  // 0.1 divided by 0.001 is 100. One line more or less is allowed because neither 0.001f nor 0.1
  // is exact in binary.
  EXPECT_NEAR(double(q.lines.size()), 100, 1);
  // The same for the ACAD kind's families: dy 0, negative, not a number,
  // below a pixel, and dashes that never advance.
  auto* fam = static_cast<CVelFStyle6*>(t.Add(kFSAHatch, u"families", 0));
  const AHatchFamily none6[] = {
      {{}, 0, 0, 0, 1, 0},      {{}, 0, 0, 0, 1, -2},    {{}, 0, 0, 0, 1, std::nan("")},
      {{}, 0, 0, 0, 1, 0.0001}, {{0, 0}, 0, 0, 0, 1, 1},
  };
  // dy, the last value, is the distance between lines. The last family has a good dy of 1 and
  // fails on its dashes alone: walking along a line in steps of 0 would never reach its end.
  for (const AHatchFamily& f : none6) {
    fam->families = {f};
    HatchProc q6;
    fam->PaintArea(&q6, box);
    EXPECT_TRUE(q6.lines.empty()) << f.dy;
  }
  // The ACAD kind ends a family at two gaps in a row; the hatch kind goes on.
  auto* ah = static_cast<CVelFStyle6*>(t.Add(kFSAHatch, u"a", 0));
  ah->families = {{{0.5f, -0.25f, 0, -0.25f}, 0, 0, 0, 1, 1}};
  HatchProc r;
  ah->PaintArea(&r, box);
  // The 0 after the first gap counts as another gap. The family ends there as a whole, not just
  // its first line, so a box with room for ten lines shows a single dash of 0.5.
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NEAR(r.lines[0].end.x - r.lines[0].start.x, 0.5, 1e-9);
  h->sets = {{{0.5f, -0.25f, 0, -0.25f}, 0, 0, 0, 1, 1}};
  HatchProc r3;
  h->PaintArea(&r3, box);
  // The segments add up to 1, so a row of width 10 holds ten dashes, and ten rows make 100. The
  // segment of length 0 adds no line of its own.
  EXPECT_EQ(r3.lines.size(), 100u);
  // Segments {1, -1} with pattern length 2 start dashes at even x.
  h->sets = {{{1, -1}, 0, 0, 0, 2, 1}};
  HatchProc r4;
  // The left edge at 0.5 does not fall on the pattern. A dash that started at the edge, because
  // the pattern was laid out from there or because it was cut there, would fail the check.
  const double odd[4] = {0.5, 3, 7.5, 0};
  h->PaintArea(&r4, odd);
  ASSERT_FALSE(r4.lines.empty());
  for (const auto& l : r4.lines) EXPECT_NEAR(std::fmod(l.start.x, 2), 0, 1e-9);
}

// 17 significant digits bring a double back exactly, so the oracle computes with the same values
// as the code under test.
std::string Fmt(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

TEST(Hatch, OracleAgreesOnHatchLines) {
  TestDoc doc;
  CVelFStyleTbl t(&doc, false);
  auto* h = static_cast<CVelFStyle3*>(t.Add(kFSHatch, u"h", 0));
  std::ostringstream cases;
  // A fixed seed and 32-bit unsigned arithmetic, which wraps by definition, repeat the same cases
  // on each run. The lambda takes 16 bits from the middle and never quite reaches hi. From 99 the
  // first draw is 45188/65536, about 0.6895, so the first bearing is about 1.213.
  uint32_t seed = 99;
  auto rnd = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65536.0;
  };
  const std::vector<std::vector<float>> patterns = {
      {}, {1, -1}, {0.5f, -0.25f, 0, -0.25f}, {2, -0.5f, 0.25f, -0.5f}};
  for (int i = 0; i < 80; ++i) {
    HatchSet s;
    s.segments = patterns[size_t(i) % patterns.size()];
    // The values are rounded to float before they are stored, and the rounded ones are written to
    // the oracle. Passing the double from rnd instead would give small differences that are no
    // errors.
    s.bearing = static_cast<float>(rnd(-3.2, 3.2));
    s.side = static_cast<float>(rnd(-5, 5));
    s.along = static_cast<float>(rnd(-5, 5));
    // The pattern length is drawn apart from the segments, so {1, -1} may come with a length other
    // than 2. The oracle is given both.
    s.patternLength = static_cast<float>(rnd(0.5, 4));
    s.spacing = static_cast<float>(rnd(0.2, 3));
    h->sets = {s};
    HatchProc p;
    p.view.m[3][0] = rnd(-20, 20);
    p.view.m[3][1] = rnd(-20, 20);
    const double l = rnd(-20, 20), b = rnd(-20, 20);
    // Values in braces are evaluated from left to right, so the top is drawn before the right edge
    // and the sequence stays the same. Top and right lie 1 to 15 units beyond bottom and left, so
    // the box is never empty.
    const double box[4] = {l, b + rnd(1, 15), l + rnd(1, 15), b};
    h->PaintArea(&p, box);
    cases << "hatch " << Fmt(s.bearing) << ' ' << Fmt(s.side) << ' ' << Fmt(s.along) << ' '
          << Fmt(s.patternLength) << ' ' << Fmt(s.spacing) << ' ' << Fmt(p.view.m[3][0]) << ' '
          << Fmt(p.view.m[3][1]);
    for (double v : box) cases << ' ' << Fmt(v);
    cases << ' ';
    // The segments form one field with a comma after each number, such as 1,-1, for the second
    // pattern. The first pattern leaves the field empty.
    for (float v : s.segments) cases << Fmt(v) << ',';
    cases << " ->";
    for (const auto& ln : p.lines)
      cases << ' ' << Fmt(ln.start.x) << ' ' << Fmt(ln.start.y) << ' ' << Fmt(ln.end.x) << ' '
            << Fmt(ln.end.y);
    cases << '\n';
  }
  // The oracle is opened from the source tree when the test runs, so that directory must still be
  // there and not just at build time.
  const std::string script =
      "exec(open('" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/oracle/hatch.py').read())";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, cases.str(), &out, &err, "hatch lines are judged by a python3 oracle"))
      << err << out;
  // The oracle's answer opens with \"ok \" when it agrees. Otherwise its whole output becomes the
  // failure message. With no output, substr gives an empty string and the check fails without
  // throwing.
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

}  // namespace

namespace {

// A device that keeps the images drawn on it.
class ImageDev final : public IMObject {
 public:
  std::vector<std::pair<int32_t, int32_t>> at;
  // Target and source rectangle of each MSG_DrawImageRect, in step with each other. Plain
  // MSG_DrawImage calls go to the list of positions instead, which is how tiling and fitting are
  // told apart.
  std::vector<RECT> into, from;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DrawImage) {
      const auto* d = reinterpret_cast<const MSGS_DrawImage*>(mp);
      at.push_back({d->x, d->y});
    }
    if (idMsg == MSG_DrawImageRect) {
      const auto* d = reinterpret_cast<const MSGS_DrawImageRect*>(mp);
      into.push_back(*d->dst);
      // The source may be null. It is then kept as a rectangle of -1, so the two lists keep the
      // same length and nothing reads through a null pointer.
      from.push_back(d->src ? *d->src : RECT{-1, -1, -1, -1});
    }
    return nullptr;
  }
};

class DevProc final : public IGeoProc {
 public:
  ImageDev dev;
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    // The pointer leaves as void*, and a receiver turns it back into an IMObject*. It therefore
    // has to be converted to that base class before its type is lost.
    return idMsg == MSG_GPGetDevice ? static_cast<IMObject*>(&dev) : nullptr;
  }
};

TEST(Bitmap, FallBackOnlyForPlainNames) {
  const struct {
    const char16_t* name;
    const char16_t* path;  // null: no fall-back
  } cases[] = {
      {u"#tiles.png", u"%RscPath/tiles.png"},
      {u"tiles.png", u"%RscPath/tiles.png"},
      {u"../secret.png", nullptr},
      {u"#../x.png", nullptr},
      {u"a/b.png", nullptr},
      {u"a\\b.png", nullptr},
      {u"#", nullptr},
      {u"..png", nullptr},
  };
  // One leading # is dropped and the rest must be a bare file name. A separator of either kind is
  // refused, so is \"..\" even inside \"..png\", and a lone # leaves no name at all.
  for (const auto& c : cases) {
    std::u16string path;
    EXPECT_EQ(BitmapFallbackPath(c.name, &path), c.path != nullptr);
    if (c.path) {
      EXPECT_EQ(path, c.path);
    }
  }
  std::u16string path;
  // The prefix %RscPath/ has 9 units. With 254 more and the terminator that makes exactly 264, and
  // 255 would need 265.
  EXPECT_TRUE(BitmapFallbackPath(std::u16string(254, u'a'), &path));
  EXPECT_FALSE(BitmapFallbackPath(std::u16string(255, u'a'), &path));  // past the 264-unit buffer
}

TEST(Bitmap, TilesAndFits) {
  GetGPAdr();
  // The process id keeps test processes that run at the same time out of each other's files.
  const std::string dir = "/tmp/velbmp_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  auto save = [&](uint32_t w, uint32_t h, const char* name) {
    MRef<IImage> img(MakeImage(w, h));
    const std::string p = dir + "/" + name;
    // Copying byte by byte into 16-bit units is right just for ASCII, which the directory and the
    // file names used here are.
    const std::u16string wide(p.begin(), p.end());
    EXPECT_TRUE(img->ImgSaveFile(wide.c_str()));
    return wide;
  };
  TestDoc doc;
  CVelFStyleTbl t(&doc, false);
  auto* b = static_cast<CVelFStyle4*>(t.Add(kFSBitmap, u"bmp", 0));
  b->fileName = save(10, 10, "ten.bmp");
  b->fillType = 1;
  DevProc p;
  const RECT r{0, 0, 24, 9};
  EXPECT_EQ(b->PaintRect(&p, &r), 1);
  // Tiles of 10 start at 0, 10 and 20. The last one reaches past the right edge at 24 and is still
  // sent whole. The height of 10 rows, 0 to 9, takes one row of tiles.
  EXPECT_EQ(p.dev.at, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {10, 0}, {20, 0}}));
  // Fitting keeps the proportions: rows 25..74, then columns 25..74.
  const RECT square{0, 0, 99, 99};
  // The edges of a RECT are inclusive, so the square is 100 wide. An image of 200 by 100 shrinks
  // to 100 by 50, and half of the 50 rows left over puts it at 25 to 74.
  for (auto [w, h, want] :
       {std::tuple{200u, 100u, RECT{0, 25, 99, 74}}, std::tuple{100u, 200u, RECT{25, 0, 74, 99}}}) {
    b->fileName = save(w, h, w > h ? "wide.bmp" : "tall.bmp");
    b->fillType = 3;
    // The style has already painted from an earlier file, so it is told of the new name and fill
    // type before it paints again.
    b->DataChanged();
    DevProc q;
    EXPECT_EQ(b->PaintRect(&q, &square), 1);
    ASSERT_EQ(q.dev.into.size(), 1u);
    EXPECT_EQ(q.dev.into[0].top, want.top);
    EXPECT_EQ(q.dev.into[0].bottom, want.bottom);
    EXPECT_EQ(q.dev.into[0].left, want.left);
    EXPECT_EQ(q.dev.into[0].right, want.right);
  }
  // A file that loads neither way paints nothing.
  b->fileName = u"../missing.bmp";
  b->DataChanged();
  DevProc none;
  EXPECT_EQ(b->PaintRect(&none, &square), 0);
  EXPECT_TRUE(none.dev.into.empty());
  // Without a rectangle the answer is 1 even though the file cannot be loaded, so the rectangle is
  // looked at before the image.
  EXPECT_EQ(b->PaintRect(&none, nullptr), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A symbol definition whose one child notes where its base point lands.
class SymChild final : public CDbObject {
 public:
  SymChild(IMObject* parent, std::vector<GPOINT3D>* out) : CDbObject(parent, 0), m_out(out) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntDraw) {
      // The matrix on top of the processor's stack is the placement of the current copy. Sending
      // the base point through it shows where that copy lands in the drawing.
      auto* tms = static_cast<IMObject*>(reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPGetTMStack, 0));
      GPOINT3D p{1, 1, 0};  // the definition's base point
      tms->Msg(MSG_TMSTformP3, MpPtr(&p));
      m_out->push_back(p);
      return nullptr;
    }
    return CDbObject::Msg(idMsg, mp);
  }

 private:
  // Borrowed from the test, so the vector must outlive the definition and its children.
  std::vector<GPOINT3D>* m_out;
};

class SymDef final : public CDbObject {
 public:
  SymDef() : CDbObject(nullptr, 0) {}
  // The base point given here must equal the one SymChild transforms. If the two differed, the
  // recorded points would lie beside the grid points and both the exact checks and the oracle
  // would fail.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntGetId) return RtnU32(500);
    if (idMsg == MSG_EntGetInfo) {
      *static_cast<GPOINT3D*>(reinterpret_cast<const MSGS_EntGetInfo*>(mp)->output) = {1, 1, 0};
      return RtnBool(true);
    }
    return CDbObject::Msg(idMsg, mp);
  }
};

class StackProc final : public IGeoProc {
 public:
  // Owned by this object and released in the destructor. The pointer handed out for
  // MSG_GPGetTMStack carries no extra reference from here.
  ITMStack* tms = MakeTMStack();
  double pixel = 0.001;
  ~StackProc() override { tms->Release(); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPGetTMStack) return tms;
    if (idMsg == MSG_GPPixelSize) {
      *reinterpret_cast<double*>(mp) = pixel;
      return RtnBool(true);
    }
    return nullptr;
  }
};

TEST(Symbol, PlacementsAndGridsThatPlaceNothing) {
  GetGPAdr();
  InitGPPtrs();
  ASSERT_NE(InitConApp(), nullptr);
  std::vector<GPOINT3D> placed;
  auto* def = new SymDef;
  // The pointer is not kept, since the child is attached to def by its constructor.
  new SymChild(def, &placed);
  TestDoc doc;
  doc.symName = u"tree";
  doc.symDef = def;
  doc.symId = 500;
  CVelFStyleTbl t(&doc, false);
  auto* s = static_cast<CVelFStyle5*>(t.Add(kFSSymbol, u"trees", 0));
  s->symbolName = u"tree";
  // Values 1 and 2 are the steps in x and y, and value 6 is the angle of the grid in radians. The
  // tests below change these three.
  s->values = {2, 2, 2, 1, 1, 0, 0};
  const double box[4] = {0, 4, 4, 0};
  StackProc p;
  s->PaintArea(&p, box);
  // Painting looked the definition up by its name and stored the id it found.
  EXPECT_EQ(s->symDefId, 500u);
  ASSERT_EQ(placed.size(), 9u);  // x and y at 0, 2 and 4
  // The fifth of nine points is the middle one whether the grid is walked by rows or by columns,
  // so the check does not depend on that order.
  EXPECT_NEAR(placed[4].x, 2, 1e-12);
  EXPECT_NEAR(placed[4].y, 2, 1e-12);
  // Steps of 0, below 0, not a number or below one pixel place nothing.
  for (double step : {0.0, -1.0, std::nan(""), 0.0005}) {
    placed.clear();
    // Just the x step is spoiled while the y step stays at 2, so one bad step has to be enough to
    // stop the grid.
    s->values[1] = step;
    s->PaintArea(&p, box);
    EXPECT_TRUE(placed.empty()) << step;
  }
  // A name without a definition paints nothing.
  s->values[1] = 2;
  s->symbolName = u"none";
  // The id found earlier is cleared as well. With 500 still in place, the style could reach the
  // old definition without using the new name.
  s->symDefId = 0;
  placed.clear();
  s->PaintArea(&p, box);
  EXPECT_TRUE(placed.empty());

  // The oracle on turned grids.
  s->symbolName = u"tree";
  std::ostringstream cases;
  uint32_t seed = 7;
  auto rnd = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65536.0;
  };
  for (int i = 0; i < 40; ++i) {
    s->values = {2, rnd(0.5, 3), rnd(0.5, 3), 1, 1, 0, rnd(-3.2, 3.2)};
    const double l = rnd(-10, 10), b = rnd(-10, 10);
    const double bx[4] = {l, b + rnd(1, 8), l + rnd(1, 8), b};
    // The children append to the same vector, so it has to be emptied before each case.
    placed.clear();
    s->PaintArea(&p, bx);
    cases << "sym " << Fmt(s->values[1]) << ' ' << Fmt(s->values[2]) << ' ' << Fmt(s->values[6]);
    for (double v : bx) cases << ' ' << Fmt(v);
    cases << " ->";
    // Each copy's base point lands on its grid point.
    for (const auto& q : placed) cases << ' ' << Fmt(q.x) << ' ' << Fmt(q.y);
    cases << '\n';
  }
  const std::string script =
      "exec(open('" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/oracle/symbols.py').read())";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, cases.str(), &out, &err, "symbol placements are judged by a python3 oracle"))
      << err << out;
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
  // The document holds def as a plain pointer and painting reaches it there, so it is released
  // after the last paint.
  def->Release();
  // Messages still waiting are delivered while the system exists, and then the system that
  // InitConApp set up is shut down.
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
}

}  // namespace

namespace {

// A device that keeps fills, patterns and gradients.
class PaintDev final : public IMObject {
 public:
  // A colour that none of the styles uses as its own, so the log shows whether a style took the
  // device's fill colour or one it has stored.
  uint32_t fill = 0xFF00FF00;
  std::vector<std::string> log;
  void* Msg(MSGDISPATCH) override {
    char b[96];
    switch (idMsg) {
      case MSG_DrawGetFillColor:
        return RtnU32(fill);
      case MSG_DrawSetFillColor:
        fill = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawFillRect:
        std::snprintf(b, sizeof b, "fill %x", fill);
        log.push_back(b);
        return nullptr;
      case MSG_DrawPatternRect: {
        const auto* r = reinterpret_cast<const MSGS_DrawPatternRect*>(mp);
        // The log holds the fill colour at the time of the call and the first byte of the pattern,
        // which stands for the whole pattern here.
        std::snprintf(b, sizeof b, "pattern %x %x", fill, r->pattern[0]);
        log.push_back(b);
        return nullptr;
      }
      case MSG_DrawGradientRect: {
        const auto* g = reinterpret_cast<const MSGS_DrawGradientRect*>(mp);
        std::snprintf(b, sizeof b, "gradient %d %x %x", g->kind, g->c1, g->c2);
        log.push_back(b);
        return nullptr;
      }
    }
    return nullptr;
  }
};

class PaintProc final : public IGeoProc {
 public:
  PaintDev dev;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPGetDevice) return static_cast<IMObject*>(&dev);
    // World units become pixels one to one, with the fraction cut off and y not turned over. That
    // is enough to bring the bounds of PaintArea to the device.
    if (idMsg == MSG_GPWorldToDev2) {
      const auto* r = reinterpret_cast<const MSGS_GPWorldToDev2*>(mp);
      *r->out = {static_cast<int32_t>(r->in->x), static_cast<int32_t>(r->in->y)};
      return RtnBool(true);
    }
    return nullptr;
  }
};

TEST(PlainFills, SolidBrushAndGradient) {
  GetGPAdr();
  TestDoc doc;
  doc.bk = 0xFFFFFFFF;
  CVelFStyleTbl t(&doc, false);
  auto* brush = t.Add(kFSBrush, u"brush", 0);
  auto* grad = static_cast<CVelFStyle7*>(t.Add(kFSGradient, u"ramp", 0));
  const RECT r{0, 0, 9, 9};
  const struct {
    CVelFStyle* style;
    int32_t colourType;
    std::vector<std::string> want;
  } cases[] = {
      {t.Solid(), 0, {"fill ff00ff00"}},
      {brush,
       0,
       {"fill ffffffff", "pattern ff00ff00 aa"}},   // background, then the pattern in the fill colour
      {grad, 0, {"gradient 4 ffffffff ff909090"}},  // the stored colours
      {grad, 9, {"gradient 4 ff00ff00 ff00ff00"}},  // the fill colour for both
  };
  grad->gradientType = 4;
  for (const auto& c : cases) {
    // Set for each case, although just the gradient rows depend on it: 0 takes the two stored
    // colours, 9 the device's fill colour.
    grad->colourType = c.colourType;
    PaintProc p;
    EXPECT_EQ(c.style->PaintRect(&p, &r), 1);
    EXPECT_EQ(p.dev.log, c.want);
    // The brush sets the background colour for its first fill, so it has to put the old colour
    // back before it draws the pattern and leaves.
    EXPECT_EQ(p.dev.fill, 0xFF00FF00u);  // the device's fill colour as it was
    // No rectangle: 1, nothing painted.
    PaintProc q;
    EXPECT_EQ(c.style->PaintRect(&q, nullptr), 1);
    EXPECT_TRUE(q.dev.log.empty());
  }
  // The hollow style never paints.
  PaintProc p;
  const double bounds[4] = {0, 10, 10, 0};
  EXPECT_EQ(t.NoFill()->PaintArea(&p, bounds), 0);
  EXPECT_EQ(t.Solid()->PaintArea(&p, bounds), 1);
  // Both styles painted on the same device, and the single entry comes from the solid one.
  EXPECT_EQ(p.dev.log.size(), 1u);
}

}  // namespace

}  // namespace f_style_test
