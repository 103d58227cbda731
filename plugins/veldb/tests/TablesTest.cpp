// The table protocol with the font, layer and colour tables: defaults of a
// new drawing, adding at positions, deleting protected entries, names
// without regard to case, imports, and the records of every generation.
#include <gtest/gtest.h>

#include "TablesTestUtil.h"
#include "tables/ColorDefTbl.h"
#include "tables/FontTbl.h"
#include "tables/LayerTbl.h"

namespace tables_test {

namespace {

using namespace veldb;
using vtest::ReadTableBytes;
using vtest::TableBytes;
using vtest::TestDoc;

// Takes the names in list order, so that one comparison checks both which entries a table holds
// and where each one stands.
std::vector<std::u16string> Names(const CVelTable& t) {
  std::vector<std::u16string> out;
  for (size_t i = 0; i < t.Count(); ++i) out.push_back(t.At(i)->Name());
  return out;
}

// --- fonts

TEST(FontTbl, NewDrawingDefaults) {
  // The false makes the table of a new drawing, filled with its defaults; the loading tests below
  // pass true and get a table that waits for ReadRecord.
  TestDoc doc;
  CVelFontTbl t(&doc, false);
  EXPECT_EQ(Names(t), (std::vector<std::u16string>{u"Arial", u"smooth.fnt", u"simplex.shx"}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(t.At(i)->IsProtected());
    EXPECT_EQ(t.At(i)->Number(), static_cast<int32_t>(i));
  }
  EXPECT_EQ(t.Cur(), t.At(0));
  EXPECT_EQ(t.NextNumber(), 3u);
  EXPECT_EQ(t.Add(u"romant.shx", false, -1)->Number(), 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(t.ClassLabel()), reinterpret_cast<const char*>(u"Font Table"));
}

TEST(FontTbl, KindFromTheName) {
  // The extension decides, in any case of letters, and only when it ends the name: a.fnt.bak holds
  // .fnt in the middle and is an outline font, as are names with no extension or with .ttf.
  const struct {
    const char16_t* name;
    int32_t kind;
  } cases[] = {{u"SMOOTH.FNT", kFontStroke}, {u"smooth.fnt", kFontStroke},  {u"simplex.Shx", kFontShape},
               {u"Arial", kFontOutline},     {u"DejaVu.ttf", kFontOutline}, {u"a.fnt.bak", kFontOutline}};
  for (const auto& c : cases) EXPECT_EQ(FontKindOf(c.name), c.kind) << std::string(c.name, c.name + 3);
}

TEST(FontTbl, FindOrAddImportsByName) {
  TestDoc a, b;
  CVelFontTbl src(&a, false), dst(&b, false);
  CVelFont* shape = src.Add(u"romant.shx", false, -1);
  // A name that exists in any case answers the existing entry.
  EXPECT_EQ(dst.FindOrAdd(*src.Font(0)), dst.At(0)->Id());
  const size_t before = dst.Count();
  const uint32_t id = dst.FindOrAdd(*shape);
  ASSERT_EQ(dst.Count(), before + 1);
  EXPECT_EQ(dst.FindId(id)->Name(), u"romant.shx");
  EXPECT_EQ(dst.FindId(id)->Number(), 3);
  EXPECT_EQ(dst.FindByName(u"ROMANT.SHX"), id);
  EXPECT_EQ(dst.FindByName(u"none"), 0u);
}

// Versions 39 and 25 nest the entries in the table record and 49 writes them as records of their
// own, so the list covers both sides of the change at version 40.
TEST(FontTbl, RoundTripInWrittenVersions) {
  for (uint32_t version : {39u, 25u, 49u}) {
    TestDoc doc;
    CVelFontTbl t(&doc, false);
    // Position 1 puts the font second in the list while its number is 3, so a reader that sorted
    // by number would fail the order check below.
    CVelFont* added = t.Add(u"romant.shx", false, 1);
    t.SetCurId(added->Id());
    const auto bytes = TableBytes(t, version);
    TestDoc doc2;
    CVelFontTbl back(&doc2, true);
    ASSERT_TRUE(ReadTableBytes(&back, bytes, version)) << version;
    EXPECT_EQ(Names(back),
              (std::vector<std::u16string>{u"Arial", u"romant.shx", u"smooth.fnt", u"simplex.shx"}))
        << version;
    ASSERT_NE(back.Cur(), nullptr);
    EXPECT_EQ(back.Cur()->Name(), u"romant.shx") << version;
    // The highest number loaded is 3, so new fonts must start at 4 or two fonts would share a
    // number.
    EXPECT_EQ(back.NextNumber(), 4u);
    EXPECT_TRUE(back.At(0)->IsProtected());
    EXPECT_EQ(static_cast<CVelFont*>(back.At(3))->FontKind(), kFontShape);
    if (version >= 40) {
      EXPECT_EQ(back.Cur()->Id(), added->Id());  // ids travel from version 40
      // The table record's body is 5 bytes; the entries follow as records.
      EXPECT_EQ(bytes[0], 12 + 5);
    } else {
      // Nested entries end with a 32-bit 0 inside the table record.
      const uint32_t len = bytes[0] | bytes[1] << 8;
      // Below version 40 the table record is the whole stream, so its length field counts all the
      // bytes; its two low bytes are enough while the table stays under 65536 bytes.
      EXPECT_EQ(len, bytes.size());
      EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0));
    }
  }
}

std::vector<uint8_t> OldFontTable(uint32_t version) {
  // Below version 25: a count, (23 and 24) format and next number, entries.
  std::vector<uint8_t> rec;
  RecWriter w(&rec);
  w.Put32(0);
  w.Put8(0);
  w.Put8(kKindFontTbl);
  w.PutZeros(6);
  w.Put16(3);  // says 3 entries, holds 2 then a 0
  if (version >= 23) {
    w.Put16(1);
    w.Put16(7);
  }
  auto entry = [&](uint16_t number, const char* name) {
    if (version >= 23) {
      // An entry's length counts its own 4 bytes and the 37 that follow: 2 for the number, 2 more,
      // 32 for the name and 1 at the end. Below version 23 an entry has no length and takes a
      // fixed 80 bytes.
      w.Put32(4 + 37);
      w.Put16(number);
      w.Put16(9);
      char field[32] = {};
      std::snprintf(field, sizeof field, "%s", name);
      w.PutBytes(field, 32);
      w.Put8(1);
    } else {
      w.Put16(number);
      w.PutZeros(46);
      char field[32] = {};
      std::snprintf(field, sizeof field, "%s", name);
      w.PutBytes(field, 32);
    }
  };
  entry(1, "txt.shx");
  entry(5, "Courier New");
  // The reader has to stop at this 0: the count above promises one more entry, and reading on
  // would leave the record.
  w.Put32(0);
  w.Patch32(0, static_cast<uint32_t>(rec.size()));
  return rec;
}

TEST(FontTbl, ReadsTheOldestTables) {
  for (uint32_t version : {22u, 23u}) {
    TestDoc doc;
    CVelFontTbl t(&doc, true);
    const auto rec = OldFontTable(version);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, version)) << version;
    t.Loaded(version);
    EXPECT_EQ(Names(t), (std::vector<std::u16string>{u"txt.shx", u"Courier New"})) << version;
    EXPECT_EQ(static_cast<CVelFont*>(t.At(0))->FontKind(), kFontShape);
    EXPECT_EQ(t.At(0)->IsProtected(), version >= 23);
    EXPECT_EQ(t.NumToId(5), t.At(1)->Id());
    EXPECT_EQ(t.Cur(), t.At(0));
    // A number without an entry answers the first font.
    EXPECT_EQ(t.NumToId(77), t.At(0)->Id());
  }
}

// --- current ids in 16 bits

TEST(Tables, CurrentIdAboveSixteenBitsFallsBackWithAWarning) {
  TestDoc doc;
  CVelFontTbl fonts(&doc, false);
  CVelLayerTbl layers(&doc, false);
  // Raise the id counter past 65535, as a long-lived drawing does.
  doc.KeepId(70000);
  // A current id such as 70001 would be cut to 4465 in a 16-bit field and could then name a wrong
  // entry or none, so the load is expected to choose the default one.
  fonts.SetCurId(fonts.Add(u"romant.shx", false, -1)->Id());
  layers.SetCurId(layers.Add(u"walls", -1)->Id());
  ASSERT_GT(fonts.CurId(), 65535u);

  // Both tables are loaded into one document, so its warnings come in the order of loading: the
  // font's first, the layer's second.
  TestDoc d2;
  CVelFontTbl f2(&d2, true);
  ASSERT_TRUE(ReadTableBytes(&f2, TableBytes(fonts, 49), 49));
  EXPECT_EQ(f2.Cur()->Name(), u"Arial");
  CVelLayerTbl l2(&d2, true);
  ASSERT_TRUE(ReadTableBytes(&l2, TableBytes(layers, 49), 49));
  EXPECT_EQ(l2.Cur()->Name(), u"STANDARD");
  ASSERT_EQ(d2.warnings.size(), 2u);
  EXPECT_NE(d2.warnings[0].find(u"font"), std::u16string::npos);
  EXPECT_NE(d2.warnings[1].find(u"layer"), std::u16string::npos);
  // Below the limit the id survives and nothing is said.
  TestDoc d3;
  CVelLayerTbl small(&d3, false);
  small.SetCurId(small.Add(u"walls", -1)->Id());
  CVelLayerTbl l3(&d3, true);
  ASSERT_TRUE(ReadTableBytes(&l3, TableBytes(small, 49), 49));
  EXPECT_EQ(l3.Cur()->Name(), u"walls");
  EXPECT_TRUE(d3.warnings.empty());
}

// --- layers

TEST(LayerTbl, NewDrawingDefaultsAndProtection) {
  TestDoc doc;
  CVelLayerTbl t(&doc, false);
  EXPECT_EQ(Names(t), (std::vector<std::u16string>{u"MERGE", u"STANDARD"}));
  EXPECT_EQ(t.CurLayer()->Name(), u"STANDARD");
  EXPECT_EQ(t.MergeId(), t.At(0)->Id());
  EXPECT_EQ(t.StdId(), t.At(1)->Id());
  EXPECT_EQ(t.Delete(t.Layer(0)), 0);
  EXPECT_EQ(t.Delete(t.Layer(1)), 0);
  EXPECT_EQ(t.Count(), 2u);
  CVelLayer* first = t.Add(u"(new)", -1);
  // The first layer added to a new drawing gets number 256, far above the 0 and 1 that the old
  // tables below give to MERGE and STANDARD.
  EXPECT_EQ(first->Number(), 256);
  EXPECT_FALSE(first->IsProtected());
  EXPECT_EQ(doc.layerChanges.back(), t.CurId());
  EXPECT_EQ(t.Delete(first), 1);
  EXPECT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.FindByName(u"standard"), t.StdId());
}

TEST(LayerTbl, AddingAtPositions) {
  // A new drawing has two layers, so 0, 1 and 2 are the places that exist; -1 and a position past
  // the end, such as 9, both append at index 2.
  const struct {
    int32_t position;
    size_t index;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 2}, {9, 2}};
  for (const auto& c : cases) {
    TestDoc doc;
    CVelLayerTbl t(&doc, false);
    CVelLayer* l = t.Add(u"x", c.position);
    EXPECT_EQ(t.IndexOf(l), static_cast<int32_t>(c.index)) << c.position;
  }
}

TEST(LayerTbl, SettingCurrentShowsAndUnlocks) {
  TestDoc doc;
  CVelLayerTbl t(&doc, false);
  CVelLayer* l = t.Add(u"hidden", -1);
  l->hidden = l->locked = true;
  t.SetCurId(l->Id());
  EXPECT_FALSE(l->hidden);
  EXPECT_FALSE(l->locked);
  EXPECT_EQ(doc.layerChanges.back(), l->Id());
  // An id that names no layer changes nothing.
  t.SetCurId(999999);
  EXPECT_EQ(t.CurLayer(), l);
}

TEST(LayerTbl, UsedScanAndImport) {
  TestDoc doc;
  CVelLayerTbl t(&doc, false);
  CVelLayer* walls = t.Add(u"walls", -1);
  doc.uses = {{walls->Id(), 0, 0}, {t.StdId(), 0, 0}};
  t.ScanUsed();
  EXPECT_TRUE(walls->IsUsed());
  EXPECT_TRUE(t.Layer(1)->IsUsed());
  EXPECT_FALSE(t.Layer(0)->IsUsed());

  TestDoc d2;
  CVelLayerTbl other(&d2, false);
  EXPECT_EQ(other.FindOrAdd(*t.Layer(1)), other.StdId());
  walls->locked = true;
  walls->level = 2;
  walls->text2 = u"second";
  const uint32_t id = other.FindOrAdd(*walls);
  auto* copy = static_cast<CVelLayer*>(other.FindId(id));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->locked);
  EXPECT_EQ(copy->level, 2);
  EXPECT_EQ(copy->text2, u"second");
  // d2 lists no objects and was not scanned, so the used mark comes from the import alone. The
  // number 256 is the next one free in the new table.
  EXPECT_TRUE(copy->IsUsed());
  EXPECT_EQ(copy->Number(), 256);
}

TEST(LayerTbl, RoundTripInWrittenVersions) {
  for (uint32_t version : {25u, 39u, 49u}) {
    TestDoc doc;
    CVelLayerTbl t(&doc, false);
    CVelLayer* l = t.Add(u"walls", -1);
    l->noPrint = true;
    l->level = 1;
    l->text2 = u"two";
    l->text3 = u"three";
    // Inserting doors at 1 moves STANDARD to the third place, so the check on StdId shows that the
    // layer is not found by its place.
    t.Add(u"doors", 1)->hidden = true;
    t.SetCurId(l->Id());
    TestDoc d2;
    CVelLayerTbl back(&d2, true);
    ASSERT_TRUE(ReadTableBytes(&back, TableBytes(t, version), version)) << version;
    EXPECT_EQ(Names(back), (std::vector<std::u16string>{u"MERGE", u"doors", u"STANDARD", u"walls"}));
    EXPECT_EQ(back.CurLayer()->Name(), u"walls");
    EXPECT_TRUE(back.Layer(3)->noPrint);
    EXPECT_EQ(back.Layer(3)->level, 1);
    EXPECT_TRUE(back.Layer(1)->hidden);
    EXPECT_EQ(back.Layer(3)->text2, version >= 40 ? u"two" : u"");
    EXPECT_EQ(back.MergeId(), back.At(0)->Id());
    EXPECT_EQ(back.StdId(), back.At(2)->Id());
    EXPECT_EQ(back.NextNumber(), 258u);
    EXPECT_TRUE(d2.warnings.empty());
  }
}

// A version 39 layer table whose entries are given by number and name, with
// a stored current number.
std::vector<uint8_t> Layers39(std::initializer_list<std::pair<uint16_t, const char*>> layers, uint16_t cur) {
  std::vector<uint8_t> rec;
  RecWriter w(&rec);
  w.Put32(0);
  w.Put8(0);
  w.Put8(kKindLayerTbl);
  w.Put8(0);
  w.Put16(300);
  w.Put16(cur);
  w.Put32(0);
  for (const auto& [number, name] : layers) {
    const size_t n = std::char_traits<char>::length(name) + 1;
    // The length is made of its own 4 bytes, the number and two zero fields with 8, and the name
    // with its closing 0: MERGE gives n = 6 and a length of 18.
    w.Put32(static_cast<uint32_t>(4 + 8 + n));
    w.Put16(number);
    w.Put16(0);
    w.Put32(0);
    w.PutBytes(name, n);
  }
  w.Put32(0);
  w.Patch32(0, static_cast<uint32_t>(rec.size()));
  return rec;
}

TEST(LayerTbl, LoadingOldFilesMendsTheSpecialLayers) {
  {  // the current number has no layer: STANDARD
    TestDoc doc;
    CVelLayerTbl t(&doc, true);
    // 999 matches none of the three numbers; both the current layer and an unknown number asked of
    // NumToId must then answer STANDARD.
    const auto rec = Layers39({{0, "MERGE"}, {1, "STANDARD"}, {256, "a"}}, 999);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, 39));
    t.Loaded(39);
    EXPECT_EQ(t.CurLayer()->Name(), u"STANDARD");
    EXPECT_EQ(t.NumToId(12345), t.StdId());
  }
  {  // no layer numbered 1: a STANDARD layer at the second place
    TestDoc doc;
    CVelLayerTbl t(&doc, true);
    // The merge layer is known by its number 0, although it is called m here. The current number
    // 256 is looked up as a number too, so the layer a stays current while the inserted STANDARD
    // moves it from index 1 to 2.
    const auto rec = Layers39({{0, "m"}, {256, "a"}, {257, "b"}}, 256);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, 39));
    t.Loaded(39);
    EXPECT_EQ(Names(t), (std::vector<std::u16string>{u"m", u"STANDARD", u"a", u"b"}));
    EXPECT_FALSE(t.Layer(1)->IsProtected());
    EXPECT_EQ(t.StdId(), t.At(1)->Id());
    EXPECT_EQ(t.MergeId(), t.At(0)->Id());
    EXPECT_EQ(t.CurLayer()->Name(), u"a");
  }
  {  // a damaged nested length fails the read
    TestDoc doc;
    CVelLayerTbl t(&doc, true);
    auto rec = Layers39({{0, "MERGE"}}, 0);
    // Byte 15 is the low byte of the first entry's length, after 15 bytes of table fields. The
    // true length is 18 and the whole record has 37 bytes, so a length of 200 runs past its end.
    rec[15] = 200;
    CBDScan s(rec.data(), rec.size());
    EXPECT_FALSE(t.ReadRecord(s, 39));
  }
}

// --- colours

TEST(ColorDefTbl, NewTableAndSetting) {
  TestDoc doc;
  CVelColorDefTbl t(&doc);
  // A new table has one page, indexes 0 to 255. Outside it Get answers 0xFFFFFF and Set answers
  // false without growing the table.
  for (uint32_t i : {0u, 100u, 255u}) EXPECT_EQ(t.Get(i), 128u);
  EXPECT_EQ(t.Get(256), 0xFFFFFFu);
  EXPECT_TRUE(t.Set(255, 0xFF102030));
  EXPECT_EQ(t.Get(255), 0xFF102030u);
  EXPECT_FALSE(t.Set(256, 1));
  EXPECT_EQ(t.Get(256), 0xFFFFFFu);
}

// pages is what the record claims and valuesHeld what it really carries, so a caller can make the
// two disagree; the frame's body length goes by the second.
std::vector<uint8_t> ColorRecord(uint32_t version, uint32_t pages, uint32_t valuesHeld) {
  std::vector<uint8_t> rec;
  RecWriter w(&rec);
  WriteBlockFrame(w, version, 0, kKindColorTbl, 0, 8 + 4 * valuesHeld);
  w.Put32(7);
  w.Put32(pages);
  for (uint32_t i = 0; i < valuesHeld; ++i) w.Put32(0xFF000000 | i);
  return rec;
}

TEST(ColorDefTbl, ReadsPagesAndRoundTrips) {
  for (uint32_t version : {25u, 49u}) {
    TestDoc doc;
    CVelColorDefTbl t(&doc);
    const auto rec = ColorRecord(version, 2, 512);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, version));
    EXPECT_EQ(t.Get(511), 0xFF0001FFu);
    EXPECT_EQ(t.Get(512), 0xFFFFFFu);
    EXPECT_EQ(t.BodySize(), 8u + 2048u);
    std::vector<uint8_t> out;
    RecWriter w(&out);
    t.WriteRecord(w, version);
    EXPECT_EQ(out.size(), rec.size());
    // Only what follows the frame is compared byte for byte, and that includes the leading 7: the
    // table has to keep it as read.
    EXPECT_TRUE(std::equal(out.begin() + BlockFrameSize(version, 20), out.end(),
                           rec.begin() + BlockFrameSize(version, 20)));
  }
}

TEST(ColorDefTbl, PageCountBeyondTheRecordIsCut) {
  const struct {
    uint32_t pages, held, keptPages;
  } cases[] = {
      {3, 512, 2},         // one page short
      {0x400000, 256, 1},  // pages * 1024 overflows 32 bits
      {0xFFFFFFFF, 0, 0},  // nothing held at all
      {5, 300, 1},         // a partial page is not a page
  };
  // With 300 values one page of 256 is kept and the 44 left over are ignored. 0x400000 pages would
  // be exactly 2^32 bytes, which is 0 in 32 bits, so a product taken in 32 bits would let the
  // false count through.
  for (const auto& c : cases) {
    TestDoc doc;
    CVelColorDefTbl t(&doc);
    const auto rec = ColorRecord(49, c.pages, c.held);
    CBDScan s(rec.data(), rec.size());
    ASSERT_TRUE(t.ReadRecord(s, 49)) << c.pages;
    EXPECT_EQ(t.Pages(), c.keptPages) << c.pages;
    EXPECT_EQ(doc.warnings.size(), 1u) << c.pages;
    EXPECT_EQ(t.Get(c.keptPages * 256), 0xFFFFFFu);
  }
  // A record too short for its page count field is damaged.
  TestDoc doc;
  CVelColorDefTbl t(&doc);
  auto rec = ColorRecord(49, 1, 0);
  rec.resize(rec.size() - 2);
  CBDScan s(rec.data(), rec.size());
  EXPECT_FALSE(t.ReadRecord(s, 49));
  // A refused read leaves the one page of the new table in place.
  EXPECT_EQ(t.Pages(), 1u);
}

}  // namespace

}  // namespace tables_test
