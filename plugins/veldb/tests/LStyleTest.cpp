// Line styles: the table's defaults, the bit-pattern and segment-length
// dash walks (judged by a python3 oracle written from their description,
// oracle/dashes.py), refusing to delete a style in use, and the records of
// every generation.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "PythonPeer.h"
#include "TablesTestUtil.h"
#include "tables/LStyleTbl.h"
#include "tarne/GeoProc.h"

namespace l_style_test {

namespace {

using namespace veldb;
using vtest::ReadTableBytes;
using vtest::TableBytes;
using vtest::TestDoc;

class DpiProc final : public IGeoProc {
 public:
  int32_t dpi = 96;
  double pixel = 0.5;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPGetDpi) return RtnInt(dpi);
    // The double goes out through the message pointer; the return value only says that the
    // question was answered.
    if (idMsg == MSG_GPPixelSize) {
      *reinterpret_cast<double*>(mp) = pixel;
      return RtnBool(true);
    }
    return nullptr;
  }
};

// The walk of one segment: (t, pen) after each call.
std::vector<std::pair<double, int>> Walk(CVelLStyle* s, IGeoProc* gp, double length) {
  std::vector<std::pair<double, int>> out;
  double t = 0;
  // t is the fraction of the segment already covered, so the walk is done at 1. The guard ends a
  // walk whose steps stop advancing; a result of 100000 entries therefore means that the end was
  // never reached.
  for (int guard = 0; t < 1 && guard < 100000; ++guard) {
    // The message carries the addresses of t and length, so the style moves t forward in place and
    // returns the pen. The temporary message lives until the end of the full expression, which is
    // long enough for the call.
    const int pen = AsInt(s->Msg(
        MSG_LSNextDash, MpPtr(std::make_unique<MSGS_LSNextDash>(MSGS_LSNextDash{gp, &t, &length}).get())));
    // t is read after the call, so each entry holds the end of a stretch, not its start; the start
    // is the previous entry's t, or 0.
    out.push_back({t, pen});
  }
  return out;
}

TEST(LStyleTbl, NewDrawingDefaults) {
  TestDoc doc;
  // With false the table starts with its default styles; the tests pass true for a table about to
  // be filled from a record, which would otherwise hold the defaults twice.
  CVelLStyleTbl t(&doc, false);
  ASSERT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.Style(0)->Name(), u"Solid");
  EXPECT_EQ(t.Style(1)->Name(), u"No Outline");
  EXPECT_EQ(t.CurStyle(), t.Style(0));
  EXPECT_EQ(t.Style(0)->state, kLSSolid);
  EXPECT_EQ(t.Style(1)->state, kLSNoLine);
  EXPECT_FALSE(AsBool(t.Style(0)->Msg(MSG_LSIsDashed, 0)));
  EXPECT_EQ(t.Style(0)->flags, 3u);
  EXPECT_EQ(t.SolidId(), t.Style(0)->Id());
  EXPECT_EQ(t.NoLineId(), t.Style(1)->Id());
  // The first argument picks the class: 0 for a bit pattern, 1 for segment lengths. The defaults
  // hold numbers 0 and 1, so this style gets 2. Class 2 is unknown and gives null.
  EXPECT_EQ(t.Add(1, u"dashes", 0)->Number(), 2);
  EXPECT_EQ(t.Add(2, u"bad", 0), nullptr);
  t.SetCurId(0);
  EXPECT_EQ(t.CurStyle(), t.Style(0));
  // A number that no style has resolves to the solid style's id, not to 0.
  EXPECT_EQ(t.NumToId(99), t.SolidId());
}

TEST(LStyle, WalkEdgeCases) {
  TestDoc doc;
  CVelLStyleTbl t(&doc, false);
  DpiProc proc;
  // Four ones, four zeros, A 1, B 8 at 96 dpi: 12 pixels a bit, whatever
  // the zoom (the world length of 48 pixels follows the pixel size).
  for (double pixel : {0.5, 0.01}) {
    proc.pixel = pixel;
    auto* s = static_cast<CVelLStyle0*>(t.Add(0, u"half", 0));
    // The pattern is read from its top bit down and only the first 8 bits count, so 0xF0000000
    // means 1111 0000.
    s->repeats = 1, s->bits = 8, s->pattern = 0xF0000000;
    s->DataChanged();
    // The world length is 240 at pixel size 0.5 and 4.8 at 0.01. Both are 480 pixels, so stretches
    // of 48 pixels must give the same ten fractions at either zoom.
    const double len = 480 * pixel;  // 480 pixels
    const auto w = Walk(s, &proc, len);
    // Ten stretches; a sum of ten steps may end a rounding error short of
    // the end, which one more call covers.
    ASSERT_GE(w.size(), 10u);
    ASSERT_LE(w.size(), 11u);
    if (w.size() == 11) {
      EXPECT_LT(1 - w[9].first, 1e-12);
    }
    for (size_t i = 0; i < 10; ++i) {
      // Multiplying the fraction by 480 turns it back into pixels: 0.1 is 48, 0.2 is 96.
      EXPECT_NEAR(w[i].first * 480, 48.0 * double(i + 1), 1e-9);
      EXPECT_EQ(w[i].second, i % 2 == 0 ? 1 : 0);
    }
  }
  // Pattern 0 draws nothing.
  const auto none = Walk(t.Style(1), &proc, 10);
  // The pen stays up for the whole segment, so a single call must take t to the end.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].second, 0);
  // Segment lengths {2, 1} on 10: 0..2, 3..5, 6..8, 9..10 drawn.
  auto* segs = static_cast<CVelLStyle1*>(t.Add(1, u"segs", 0));
  // The lengths alternate between pen down and pen up, starting down. The stretches end at 2, 3,
  // 5, 6, 8 and 9, and the last dash, which would run to 11, is cut at the segment's end, 10.
  segs->segments = {2, 1};
  const auto w = Walk(segs, &proc, 10);
  const std::vector<std::pair<double, int>> want = {{0.2, 1}, {0.3, 0}, {0.5, 1}, {0.6, 0},
                                                    {0.8, 1}, {0.9, 0}, {1.0, 1}};
  ASSERT_EQ(w.size(), want.size());
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_NEAR(w[i].first, want[i].first, 1e-6);
    EXPECT_EQ(w[i].second, want[i].second);
  }
  // Counts from a file beyond the editor's ranges still end the walk.
  auto* odd = static_cast<CVelLStyle0*>(t.Add(0, u"odd", 0));
  odd->repeats = 0, odd->bits = 200, odd->pattern = 0xAAAAAAAA;
  odd->DataChanged();
  // Fewer entries than the guard allows proves that t reached 1 by itself.
  EXPECT_LT(Walk(odd, &proc, 10).size(), 100000u);
  proc.dpi = 0;  // no resolution: one stretch
  EXPECT_EQ(Walk(odd, &proc, 10).size(), 1u);
}

// Seventeen significant digits are enough to restore any finite double exactly, so the oracle
// works from the very numbers the walk used.
std::string Fmt(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Each case becomes one input line: its parameters, an arrow, then the (t, pen) pairs our walk
// gave. All lines go to the oracle in one run.
TEST(LStyle, OracleAgreesOnDashWalks) {
  TestDoc doc;
  CVelLStyleTbl t(&doc, false);
  DpiProc proc;
  std::ostringstream cases;
  // a is the repeat count and b the bit count. Some patterns have set bits beyond the count:
  // 0x00FFFFFF with 8 bits has only zeros in use, and 0x6FFFFFFF with 4 bits means 0110.
  const struct {
    int32_t a, b;
    uint32_t pattern;
    float scale;
    int32_t dpi;
    double pixel, length;
  } bitCases[] = {
      {1, 8, 0xF0000000, 1, 96, 0.5, 240},   {2, 8, 0xF0000000, 1, 96, 0.5, 240},
      {1, 32, 0xFF00FF0F, 0.5, 96, 0.01, 7}, {3, 5, 0xB8000000, 2, 300, 0.02, 11.5},
      {1, 4, 0x6FFFFFFF, 1, 96, 1, 1000},    {1, 8, 0x00FFFFFF, 1, 96, 1, 50},
      {8, 1, 0x80000000, 1, 96, 1, 10},      {1, 3, 0x40000000, 0, 72, 0.1, 3},
  };
  for (const auto& c : bitCases) {
    auto* s = static_cast<CVelLStyle0*>(t.Add(0, u"b", 0));
    s->repeats = c.a, s->bits = c.b, s->pattern = c.pattern, s->scale = c.scale;
    s->DataChanged();
    proc.dpi = c.dpi, proc.pixel = c.pixel;
    char hex[12];
    std::snprintf(hex, sizeof hex, "%x", c.pattern);
    // The oracle gets the scale the style really works with, not the stored one; one case stores a
    // scale of 0.
    cases << "bits " << c.a << ' ' << c.b << ' ' << hex << ' ' << Fmt(s->EffectiveScale()) << ' ' << c.dpi
          << ' ' << Fmt(c.pixel) << ' ' << Fmt(c.length) << " ->";
    for (const auto& [tt, pen] : Walk(s, &proc, c.length)) cases << ' ' << Fmt(tt) << ' ' << pen;
    cases << '\n';
  }
  // Besides plain dashes these cover an empty list, a zero first length, a single length and an
  // odd count.
  const struct {
    float scale;
    double length;
    std::vector<float> segs;
  } segCases[] = {
      {1, 10, {2, 1}},   {1, 10, {2, 1, 1}}, {2.5, 33, {0.4f, 0.3f, 0.1f, 0.2f}},
      {1, 5, {}},        {1, 4, {0, 1}},     {0.1f, 1, {1, 1}},
      {1, 1e-3, {1, 2}}, {3, 100, {7}},
  };
  for (const auto& c : segCases) {
    auto* s = static_cast<CVelLStyle1*>(t.Add(1, u"s", 0));
    s->scale = c.scale;
    s->segments = c.segs;
    // No resolution or pixel size is passed here, because segment lengths are measured in the same
    // units as the segment itself.
    cases << "segs " << Fmt(s->EffectiveScale()) << ' ' << Fmt(c.length) << ' ';
    for (float v : c.segs) cases << Fmt(v) << ',';
    cases << " ->";
    for (const auto& [tt, pen] : Walk(s, &proc, c.length)) cases << ' ' << Fmt(tt) << ' ' << pen;
    cases << '\n';
  }
  const std::string script =
      "exec(open('" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/oracle/dashes.py').read())";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, cases.str(), &out, &err, "the dash walks are judged by a python3 oracle"))
      << err << out;
  EXPECT_EQ(out.substr(0, 3), "ok ") << out;
}

TEST(LStyleTbl, DeletingAStyleInUseIsRefused) {
  TestDoc doc;
  CVelLStyleTbl t(&doc, false);
  CVelLStyle* used = t.Add(1, u"used", 0);
  CVelLStyle* free = t.Add(1, u"free", 0);
  // This entry puts the style's id among the document's uses, which is what makes the table refuse
  // the deletion below.
  doc.uses = {{0, used->Id(), 0}};
  EXPECT_EQ(t.Delete(t.Style(0)), 2);  // protected
  EXPECT_EQ(t.Delete(used), 3);        // a drawing object names it
  EXPECT_EQ(t.FindByName(u"used"), used->Id());
  // 1 reports a deletion, while 2 and 3 are refusals that leave the style in the table. Once it is
  // gone, its name resolves to id 0.
  EXPECT_EQ(t.Delete(free), 1);
  EXPECT_EQ(t.FindByName(u"free"), 0u);
}

TEST(LStyleTbl, RoundTripInWrittenVersions) {
  // The record layout changes at 40 and at 47, so the list has versions below, between and above
  // those steps.
  for (uint32_t version : {25u, 39u, 46u, 49u}) {
    TestDoc doc;
    CVelLStyleTbl t(&doc, false);
    auto* b = static_cast<CVelLStyle0*>(t.Add(0, u"dots", 0));
    b->repeats = 2, b->bits = 6, b->pattern = 0xA8000000, b->scale = 0.5f;
    b->DataChanged();
    auto* s = static_cast<CVelLStyle1*>(t.Add(1, u"segs", 0));
    // These lengths are exact in binary, so the vectors can be compared with plain equality after
    // the round trip.
    s->segments = {1.5f, 0.5f, 0.25f};
    t.SetCurId(s->Id());
    TestDoc d2;
    CVelLStyleTbl back(&d2, true);
    ASSERT_TRUE(ReadTableBytes(&back, TableBytes(t, version), version)) << version;
    ASSERT_EQ(back.Count(), 4u);
    EXPECT_EQ(back.CurStyle()->Name(), u"segs") << version;
    auto* b2 = static_cast<CVelLStyle0*>(back.Style(2));
    EXPECT_EQ(b2->pattern, 0xA8000000u);
    EXPECT_EQ(b2->bits, 6);
    EXPECT_EQ(b2->repeats, 2);
    EXPECT_FLOAT_EQ(b2->scale, 0.5f);
    EXPECT_EQ(b2->state, kLSPattern);
    EXPECT_EQ(static_cast<CVelLStyle1*>(back.Style(3))->segments, (std::vector<float>{1.5f, 0.5f, 0.25f}));
    EXPECT_EQ(back.Style(1)->state, kLSNoLine);
    EXPECT_TRUE(back.Style(0)->IsProtected());
    EXPECT_EQ(back.NextNumber(), 4u);
    // The last 12 bytes are the three float lengths. The total is 30 bytes for versions 25 and 39,
    // 35 for 46 and 43 for 49.
    EXPECT_EQ(s->BodySize(version), 5 + (version >= 40 ? 10u : 5u) + (version >= 47 ? 16u : 8u) + 12u);
    EXPECT_TRUE(d2.warnings.empty());
  }
}

TEST(LStyleTbl, CurrentIdAboveSixteenBitsFallsBackToSolid) {
  TestDoc doc;
  CVelLStyleTbl t(&doc, false);
  // Ids handed out after this lie above 65535, so the current style's id does not fit in 16 bits.
  doc.KeepId(70000);
  t.SetCurId(t.Add(1, u"late", 0)->Id());
  TestDoc d2;
  CVelLStyleTbl back(&d2, true);
  ASSERT_TRUE(ReadTableBytes(&back, TableBytes(t, 49), 49));
  EXPECT_EQ(back.CurStyle()->Name(), u"Solid");
  // The fallback is not silent: the document being read into gets exactly one warning, which names
  // the line style.
  ASSERT_EQ(d2.warnings.size(), 1u);
  EXPECT_NE(d2.warnings[0].find(u"line style"), std::u16string::npos);
}

TEST(LStyleTbl, ReadsTheOldestRecordsAndEndsOnAnUnknownClass) {
  std::vector<uint8_t> rec;
  RecWriter w(&rec);
  // A placeholder for the record's size, patched once the whole record has been built.
  w.Put32(0);
  w.Put8(0);
  w.Put8(kKindLStyleTbl);
  w.PutZeros(6);
  w.Put16(1);
  w.Put16(5);
  w.Put16(0);
  // Appends one nested style record. Its size counts its own four bytes: 50 without lengths, 58
  // with the two of "dash".
  auto old = [&](uint16_t number, const char* name, std::vector<float> segs) {
    const size_t at = rec.size();
    w.Put32(0);
    w.Put16(number);
    w.PutZeros(4);
    w.PutFloat(1.0f);
    w.Put16(static_cast<uint32_t>(segs.size()));
    w.Put16(1);
    // The name field has a fixed 32 bytes. It is zeroed first, and snprintf leaves room for the
    // terminator, so what follows the name is zeros.
    char field[32] = {};
    std::snprintf(field, sizeof field, "%s", name);
    w.PutBytes(field, 32);
    for (float f : segs) w.PutFloat(f);
    w.Patch32(at, static_cast<uint32_t>(rec.size() - at));
  };
  old(0, "Solid", {});
  old(3, "dash", {0.5f, 0.25f});
  // A zero where the next record's size would stand closes the list of styles.
  w.Put32(0);
  w.Patch32(0, static_cast<uint32_t>(rec.size()));
  TestDoc doc;
  CVelLStyleTbl t(&doc, true);
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(t.ReadRecord(s, 24));
  t.Loaded(24);
  ASSERT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.Style(0)->Number(), 0);
  EXPECT_EQ(t.Style(1)->Number(), 4);  // a number other than 0 is raised by 1
  EXPECT_EQ(t.NumToId(4), t.Style(1)->Id());
  EXPECT_EQ(t.CurStyle(), t.Style(0));
  EXPECT_DOUBLE_EQ(t.DefaultScale(), 1.0);

  // Version 39: a nested record whose class byte is 7 ends the table.
  TestDoc d2;
  CVelLStyleTbl src(&d2, false);
  auto bytes = TableBytes(src, 39);
  bytes[6 + 13 + 4 + 2] = 7;  // the first style's class byte
  TestDoc d3;
  CVelLStyleTbl cut(&d3, true);
  CBDScan s2(bytes.data(), bytes.size());
  // The read still succeeds, but nothing is kept: neither the style with the unknown class nor the
  // one after it.
  ASSERT_TRUE(cut.ReadRecord(s2, 39));
  EXPECT_EQ(cut.Count(), 0u);
}

}  // namespace

}  // namespace l_style_test
