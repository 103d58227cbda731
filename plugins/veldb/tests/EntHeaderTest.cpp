// The common entity header and the table-block frame in every layout.
#include <gtest/gtest.h>

#include "file/EntHeader.h"

namespace ent_header_test {

namespace {

using namespace veldb;

// Table numbers map to ids by adding a base per table, so that a test sees
// which table answered.
class MappedIds : public IRecordIds {
 public:
  // When set, ConvertColor runs the stored value through ConvertLegacyColor; when clear, colours
  // come back unchanged, so a test can tell a stored colour from one that the header rules
  // altered.
  bool legacy = false;
  uint32_t FillStyleNumToId(uint32_t n) override { return 1000 + n; }
  uint32_t LineStyleNumToId(uint32_t n) override { return 2000 + n; }
  // A layer of 3002 in a result shows that the record held a layer number and went through this
  // lookup. Records of version 40 and above are expected to give their stored layer untouched, as
  // 4 stays 4.
  uint32_t LayerCheckId(uint32_t l) override { return 3000 + l; }
  uint32_t ConvertColor(uint32_t c) override { return legacy ? ConvertLegacyColor(c) : c; }
  // The reverse lookups undo the bases when a header is written in an older layout: 1004 becomes 4
  // again. The arithmetic is unsigned, so an id below its base would wrap to a huge number.
  uint32_t FillStyleNumber(uint32_t id) override { return id - 1000; }
  uint32_t LineStyleNumber(uint32_t id) override { return id - 2000; }
  uint32_t LayerNumber(uint32_t id) override { return id - 3000; }
};

// Builds a record from pairs of width in bytes and value, in order. Widths other than 1, 2 and 4
// add nothing.
std::vector<uint8_t> Bytes(std::initializer_list<std::pair<int, uint32_t>> fields) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  for (auto [width, v] : fields) {
    if (width == 1) w.Put8(v);
    if (width == 2) w.Put16(v);
    if (width == 4) w.Put32(v);
  }
  // The length field counts the whole record.
  const uint32_t n = static_cast<uint32_t>(out.size());
  // Overwrites the first four bytes, so a field list has to start with {4, 0} as a placeholder.
  // The version 49 row with fill, for instance, gets 4 + 2 + 9 * 4 = 42.
  w.Patch32(0, n);
  return out;
}

// The scan ends exactly where the vector does, so reading past the data is reading past the
// record. The header is handed on without being reset here, which matters to tests that read twice
// into the same one.
bool Read(const std::vector<uint8_t>& rec, uint32_t version, bool hasFill, EntHeader* h, bool idsKept = true,
          bool legacy = false) {
  MappedIds ids;
  ids.legacy = legacy;
  CBDScan s(rec.data(), rec.size());
  return ReadEntHeader(s, version, hasFill, idsKept, ids, h);
}

// Before version 47 a record names no line style: the style numbered 0.
TEST(EntHeader, CurrentLayoutsByVersion) {
  // One record with the header it must give. The last number is how many attribute chunks are
  // kept, not their size.
  struct Case {
    const char* name;
    uint32_t version;
    std::vector<uint8_t> rec;
    uint32_t pen, colour, lineStyle, layer, flags, id;
    FillRec fill;
    size_t attributes;
  } const cases[] = {
      {"49 with fill",
       49,
       Bytes({{4, 0},
              {2, 2},
              {4, 0xFF0000FF},
              {4, 77},
              {4, 3},
              {4, 5},
              {4, 0x20},
              {4, 42},
              {4, 9},
              {4, 0xFF00FF00},
              {4, 1}}),
       3,
       0xFF0000FF,
       77,
       5,
       0x20,
       42,
       {9, 0xFF00FF00, 1},
       0},
      {"48 with fill and attribute chunks",
       48,
       Bytes({{4, 0},
              {2, 2},
              {4, 1},
              {4, 2},
              {4, 3},
              {4, 4},
              {4, 0},
              {4, 6},
              {4, 7},
              {4, 8},
              {4, 9},
              {4, 12},
              {4, 1},
              {4, 0xABCD},
              {4, 8},
              {4, 5},
              {4, 0}}),
       3,
       1,
       2,
       4,
       0,
       6,
       {7, 8, 9},
       2},
      {"47: line style, no pen width",
       47,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 2}, {4, 4}, {4, 0}, {4, 6}, {4, 0}}),
       0,
       1,
       2,
       4,
       0,
       6,
       {1000, 0, 0},
       0},
      {"45: chain that starts with 0 makes no attribute",
       45,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 0}, {4, 6}, {4, 0}}),
       0,
       1,
       2000,
       4,
       0,
       6,
       {1000, 0, 0},
       0},
      {"41 without chunks",
       41,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 0}, {4, 6}}),
       0,
       1,
       2000,
       4,
       0,
       6,
       {1000, 0, 0},
       0},
      {"40 without chunks: style 1 and the old fill colour",
       40,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 0xFF112233}, {4, 4}, {4, 0}, {4, 6}}),
       0,
       1,
       2000,
       4,
       0,
       6,
       {1001, 0xFF112233, 0},
       0},
      {"42 with a fill chunk: bit 0 cleared",
       42,
       Bytes({{4, 0},
              {2, 2},
              {4, 1},
              {4, 4},
              {4, 0x11},
              {4, 6},
              {4, 8},
              {4, 99},
              {4, 14},
              {4, 256},
              {2, 3},
              {4, 0xFF445566},
              {4, 0}}),
       0,
       1,
       2000,
       4,
       0x10,
       6,
       {1003, 0xFF445566, 0},
       0},
  };
  // The rows show what is stored from version to version: 48 and 49 hold line style, pen width and
  // a three-part fill; 47 drops the pen width and the fill; 45 also lacks the line style; 40 has a
  // fill colour right after the colour.
  for (const auto& c : cases) {
    EntHeader h;
    ASSERT_TRUE(Read(c.rec, c.version, true, &h)) << c.name;
    EXPECT_EQ(h.type, 2u) << c.name;
    EXPECT_EQ(h.penWidth, c.pen) << c.name;
    EXPECT_EQ(h.colour, c.colour) << c.name;
    EXPECT_EQ(h.lineStyle, c.lineStyle) << c.name;
    EXPECT_EQ(h.layer, c.layer) << c.name;
    // The row for version 42 stores 0x11 and expects 0x10: bit 0 is removed once the chunks are
    // read, while bit 4 survives.
    EXPECT_EQ(h.flags, c.flags) << c.name;
    EXPECT_EQ(h.objectId, c.id) << c.name;
    // In versions 48 and 49 the fill style is stored as an id and comes back as is. The older rows
    // expect a table lookup: number 0 gives 1000, version 40 gives 1001, and the fill chunk's
    // number 3 gives 1003.
    EXPECT_EQ(h.fill.style, c.fill.style) << c.name;
    // In the version 42 row the chunk of length 8 and type 99 is stepped over. The next has length
    // 14, which is 4 for the length, 4 for the type, 2 for the style number and 4 for this colour.
    EXPECT_EQ(h.fill.colour, c.fill.colour) << c.name;
    EXPECT_EQ(h.fill.third, c.fill.third) << c.name;
    // The version 48 row has chunks of length 12 and 8 before the ending 0, hence two. The chunks
    // of the version 42 row supply the fill and are not counted as attributes.
    EXPECT_EQ(h.attributes.size(), c.attributes) << c.name;
  }
}

// The attributes hold pointers into the record's bytes, so the record must outlive the header that
// was read from it.
TEST(EntHeader, AttributeChunksPointIntoTheRecord) {
  const std::vector<uint8_t> rec = Bytes({{4, 0},
                                          {2, 2},
                                          {4, 1},
                                          {4, 4},
                                          {4, 0},
                                          {4, 6},
                                          {4, 12},
                                          {4, 1},
                                          {4, 0xABCD},
                                          {4, 8},
                                          {4, 5},
                                          {4, 0},
                                          {4, 77}});
  EntHeader h;
  MappedIds ids;
  // The scan is made here instead of through Read because its position after the header is checked
  // at the end.
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(ReadEntHeader(s, 46, false, true, ids, &h));
  ASSERT_EQ(h.attributes.size(), 2u);
  EXPECT_EQ(h.attributes[0].type, 1u);
  // A chunk's length includes its own length and type fields, 8 bytes together, so 12 leaves 4
  // bytes of data and the following 8 leaves none.
  EXPECT_EQ(h.attributes[0].size, 4u);
  // Values are stored low byte first, so 0xABCD begins with 0xCD.
  EXPECT_EQ(h.attributes[0].data[0], 0xCD);
  EXPECT_EQ(h.attributes[1].type, 5u);
  EXPECT_EQ(h.attributes[1].size, 0u);
  EXPECT_EQ(s.Read32(), 77u);  // the class's data follows the chain
}

TEST(EntHeader, DamagedHeadersAreRefused) {
  // Each record breaks one rule. A chunk length of 40 has just 8 bytes left to cover; 4 cannot
  // hold length and type; a sound chunk of 8 still needs a closing 0; and a fill chunk of length 2
  // does not even cover its own length field.
  struct Case {
    const char* name;
    uint32_t version;
    std::vector<uint8_t> rec;
  } const cases[] = {
      {"49 cut short", 49, Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 2}})},
      {"attribute chunk past the record", 46,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 0}, {4, 6}, {4, 40}, {4, 1}})},
      {"attribute chunk shorter than its type", 46,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 0}, {4, 6}, {4, 4}, {4, 0}})},
      {"attribute chain without its end", 46,
       Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 0}, {4, 6}, {4, 8}, {4, 1}})},
      {"fill chunk past the record", 42, Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 1}, {4, 6}, {4, 100}})},
      {"fill chunk of length 2", 42, Bytes({{4, 0}, {2, 2}, {4, 1}, {4, 4}, {4, 1}, {4, 6}, {4, 2}, {4, 0}})},
      {"25 cut short", 25, Bytes({{4, 0}, {1, 2}, {1, 26}, {4, 0}})},
  };
  for (const auto& c : cases) {
    EntHeader h;
    // Only the refusal is checked. What the header holds after a failed read is not promised here.
    EXPECT_FALSE(Read(c.rec, c.version, true, &h)) << c.name;
  }
}

// The layout of versions 25 to 39: numbers for styles and layers, legacy
// colours, the pen-width code.
TEST(EntHeader, OlderLayoutReadsAndRoundTrips) {
  // Pen codes and the widths they give. The rows fit steps of 26: 52 gives 2 and 255 gives 10,
  // while small nonzero codes such as 1 still give 1, so that a pen with a width does not become
  // one without.
  struct Case {
    uint32_t code, pen;
  } const pens[] = {{0, 0}, {1, 1}, {12, 1}, {39, 2}, {52, 2}, {255, 10}};
  for (const auto& p : pens) {
    const std::vector<uint8_t> rec = Bytes({{4, 0},
                                            {1, 2},
                                            {1, p.code},
                                            {4, 0},
                                            {4, 0},
                                            {2, 0},
                                            {2, 0},
                                            {2, 0},
                                            {2, 0},
                                            {4, 0},
                                            {2, 0},
                                            {4, 0}});
    EntHeader h;
    ASSERT_TRUE(Read(rec, 25, false, &h));
    EXPECT_EQ(h.penWidth, p.pen) << p.code;
  }

  // The fields after the length are type, pen code, colour, fill colour, fill-style number,
  // line-style number, a word the header does not keep, layer number, float, another word and the
  // object id.
  const std::vector<uint8_t> rec = Bytes({{4, 0},
                                          {1, 6},
                                          {1, 52},
                                          {4, 0x00112233},
                                          {4, 0x01000007},
                                          {2, 4},
                                          {2, 3},
                                          {2, 9},
                                          {2, 2},
                                          {4, 0},
                                          {2, 0},
                                          {4, 55}});
  // The same 32 is passed to WriteEntHeader below as the frame size, so the fixture and the
  // written record must agree on it.
  ASSERT_EQ(rec.size(), 32u);
  EntHeader h;
  ASSERT_TRUE(Read(rec, 25, true, &h, true, true));
  EXPECT_EQ(h.type, 6u);
  EXPECT_EQ(h.penWidth, 2u);
  // A legacy colour with a top byte of 0 is a plain colour and becomes opaque: 0x00112233 gives
  // 0xFF112233.
  EXPECT_EQ(h.colour, 0xFF112233u);
  EXPECT_EQ(h.lineStyle, 2003u);
  EXPECT_EQ(h.layer, 3002u);
  EXPECT_EQ(h.objectId, 55u);
  EXPECT_EQ(h.fill.style, 1004u);
  // A top byte of 1 marks an index in the low byte, which is moved to start at 0x100: 0x01000007
  // gives 0x107.
  EXPECT_EQ(h.fill.colour, 0x107u);
  EXPECT_EQ(h.fill.third, 0u);

  EntHeader fresh;
  ASSERT_TRUE(Read(rec, 25, true, &fresh, false, true));
  EXPECT_EQ(fresh.objectId, 0u);  // ids not kept: the loader gives a new one

  // Written back in the same version, with the legacy colour form.
  std::vector<uint8_t> out;
  RecWriter w(&out);
  MappedIds ids;
  // Writing reverses the reading: pen width 2 becomes code 52, the ids become table numbers, and
  // both colours return to their packed form. The word that held 9 comes out as 0, since the
  // header has no place for it.
  WriteEntHeader(w, 25, true, h, ids, 32);
  const std::vector<uint8_t> expected = Bytes({{4, 0},
                                               {1, 6},
                                               {1, 52},
                                               {4, 0x00112233},
                                               {4, 0x01000007},
                                               {2, 4},
                                               {2, 3},
                                               {2, 0},
                                               {2, 2},
                                               {4, 0},
                                               {2, 0},
                                               {4, 55}});
  EXPECT_EQ(out, expected);
}

TEST(EntHeader, OlderFillRules) {
  // Fill-style number 0 leaves the style and clears the colour; a nonzero
  // float clears the fill to style number 0.
  const std::vector<uint8_t> noStyle = Bytes({{4, 0},
                                              {1, 6},
                                              {1, 0},
                                              {4, 0},
                                              {4, 0x00FF0000},
                                              {2, 0},
                                              {2, 0},
                                              {2, 0},
                                              {2, 0},
                                              {4, 0},
                                              {2, 0},
                                              {4, 0}});
  EntHeader h;
  ASSERT_TRUE(Read(noStyle, 30, true, &h));
  // The two flags part the cases: the fill as a whole was given, but its style was not, so a
  // caller can keep the style it already has.
  EXPECT_FALSE(h.fillStyleSet);
  EXPECT_TRUE(h.fillSet);
  // Legacy conversion is off, so the stored 0x00FF0000 would come back unchanged. A result of 0
  // can come only from the clearing rule.
  EXPECT_EQ(h.fill.colour, 0u);

  const std::vector<uint8_t> withFloat = Bytes({{4, 0},
                                                {1, 6},
                                                {1, 0},
                                                {4, 0},
                                                {4, 0x00FF0000},
                                                {2, 5},
                                                {2, 0},
                                                {2, 0},
                                                {2, 0},
                                                {4, 0x3F800000},
                                                {2, 0},
                                                {4, 0}});
  ASSERT_TRUE(Read(withFloat, 30, true, &h));
  // 0x3F800000 is the float 1.0. Without it, style number 5 would give 1005.
  EXPECT_EQ(h.fill.style, 1000u);
  EXPECT_EQ(h.fill.colour, 0u);
}

TEST(EntHeader, OldestLayouts) {
  // Version 24: colour index at 7, fill index at 8, pen code at 9.
  const std::vector<uint8_t> v24 = Bytes({{4, 0},
                                          {1, 2},
                                          {1, 0},
                                          {1, 0},
                                          {1, 12},
                                          {1, 13},
                                          {1, 26},
                                          {2, 0},
                                          {2, 7},
                                          {2, 20},
                                          {2, 0},
                                          {2, 2},
                                          {4, 0},
                                          {4, 31}});
  // The fields add up to 28 bytes: the length, six single bytes, five words, then two four-byte
  // fields, the last being the id.
  ASSERT_EQ(v24.size(), 28u);
  EntHeader h;
  ASSERT_TRUE(Read(v24, 24, true, &h, true, true));
  // Single-byte colours are indexes too: 12 gives 0x100 + 12 = 0x10C, and the fill's 13 gives
  // 0x10D.
  EXPECT_EQ(h.colour, 0x10Cu);
  EXPECT_EQ(h.penWidth, 1u);
  EXPECT_EQ(h.layer, 3007u);  // a number, as in versions 25 to 39
  // Line-style numbers this old count from one lower, so the stored 20 is looked up as 21.
  EXPECT_EQ(h.lineStyle, 2021u);
  EXPECT_EQ(h.fill.style, 1002u);
  EXPECT_EQ(h.fill.colour, 0x10Du);
  EXPECT_EQ(h.objectId, 31u);

  // Below 24: the fill colour is the colour, no pen width; line-style
  // number 21 would be style 22, which means none.
  const std::vector<uint8_t> v20 =
      Bytes({{4, 0}, {1, 2}, {1, 0}, {1, 5}, {1, 0}, {2, 3}, {2, 21}, {2, 0}, {2, 1}, {4, 0}, {4, 8}});
  ASSERT_EQ(v20.size(), 24u);
  // The header still holds the version 24 values, so the zero pen width and object id expected
  // below also show that this read overwrites the earlier 1 and 31.
  ASSERT_TRUE(Read(v20, 20, true, &h, false, true));
  EXPECT_EQ(h.colour, 0x105u);
  EXPECT_EQ(h.penWidth, 0u);
  EXPECT_EQ(h.layer, 3003u);
  // The stored 21 would become 22, which is replaced by number 0 before the lookup, giving 2000.
  EXPECT_EQ(h.lineStyle, 2000u);
  EXPECT_EQ(h.fill.style, 1001u);
  EXPECT_EQ(h.fill.colour, 0x105u);
  EXPECT_EQ(h.objectId, 0u);
}

TEST(EntHeader, CurrentLayoutRoundTrips) {
  EntHeader h;
  h.type = 13;
  h.colour = 0xFF010203;
  h.lineStyle = 5;
  h.penWidth = 2;
  h.layer = 6;
  h.flags = 0x40;
  h.objectId = 77;
  h.fill = {8, 0xFF00FF00, 3};
  // Without a fill, the record has no room for it, so the fill is compared only in the second
  // pass.
  for (bool hasFill : {false, true}) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    MappedIds ids;
    WriteEntHeader(w, 49, hasFill, h, ids, EntityFrameSize(49, hasFill));
    // By the version 49 field list this is 30 bytes without a fill and 12 more with one.
    ASSERT_EQ(out.size(), EntityFrameSize(49, hasFill));
    EntHeader back;
    ASSERT_TRUE(Read(out, 49, hasFill, &back));
    EXPECT_EQ(back.type, 13u);
    EXPECT_EQ(back.colour, h.colour);
    EXPECT_EQ(back.lineStyle, 5u);
    EXPECT_EQ(back.penWidth, 2u);
    EXPECT_EQ(back.layer, 6u);
    EXPECT_EQ(back.flags, 0x40u);
    EXPECT_EQ(back.objectId, 77u);
    if (hasFill) {
      EXPECT_EQ(back.fill.style, 8u);
      EXPECT_EQ(back.fill.colour, 0xFF00FF00u);
      EXPECT_EQ(back.fill.third, 3u);
    }
  }
}

TEST(EntHeader, BlockFrames) {
  // A frame and what it must give. The nested flag marks an entry inside a table, which in version
  // 25 has nothing but its length.
  struct Case {
    const char* name;
    uint32_t version;
    bool nested;
    std::vector<uint8_t> rec;
    uint32_t kind, id, size;
  } const cases[] = {
      {"49", 49, false, Bytes({{4, 0}, {2, 0}, {2, 4}, {4, 1234}}), 4, 1234, 12},
      {"41 fill-style table", 41, false,
       Bytes({{4, 0}, {2, 0}, {2, 5}, {4, 8}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {2, 0}}), 5, 8, 30},
      {"43 fill-style table", 43, false, Bytes({{4, 0}, {2, 0}, {2, 5}, {4, 8}}), 5, 8, 12},
      {"25", 25, false, Bytes({{4, 0}, {1, 0}, {1, 7}}), 7, 0, 6},
      {"25 nested entry", 25, true, Bytes({{4, 0}}), 129, 0, 4},
      {"20", 20, false, Bytes({{4, 0}, {1, 0}, {1, 3}, {4, 0}, {2, 0}}), 3, 0, 12},
  };
  for (const auto& c : cases) {
    CBDScan s(c.rec.data(), c.rec.size());
    BlockFrame f;
    // The kind 129 is passed for all rows, but only the nested version 25 entry takes it; the
    // others read their kind from the record.
    ASSERT_TRUE(ReadBlockFrame(s, c.version, c.nested, 129, &f)) << c.name;
    EXPECT_EQ(f.kind, c.kind) << c.name;
    EXPECT_EQ(f.objectId, c.id) << c.name;
    EXPECT_EQ(f.size, c.size) << c.name;
    // These records hold a frame and no body, so the scan must end at their size. For the
    // fill-style table of version 41 that means passing 18 further bytes after the id, which
    // version 43 no longer has.
    EXPECT_EQ(s.Offset(), c.size) << c.name;
  }
  const std::vector<uint8_t> cut = Bytes({{4, 0}, {2, 0}, {2, 4}});
  CBDScan s(cut.data(), cut.size());
  BlockFrame f;
  // The record stops after the kind, 8 bytes in, where version 49 still needs the four-byte id.
  EXPECT_FALSE(ReadBlockFrame(s, 49, false, 0, &f));

  std::vector<uint8_t> out;
  RecWriter w(&out);
  // The last argument is the size of the body to follow, which the length counts in advance: 12 +
  // 3 = 15.
  WriteBlockFrame(w, 49, 0, 77, 9, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{15, 0, 0, 0, 0, 0, 77, 0, 9, 0, 0, 0}));
  out.clear();
  // The older frame has a one-byte kind and no id, so 9 is dropped and the length is 6 + 3 = 9.
  WriteBlockFrame(w, 25, 0, 77, 9, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 0, 0, 0, 0, 77}));
  out.clear();
  // Kind 129 in this version is written as a bare length, 4 + 3 = 7. The kind is lost from the
  // bytes, which is why ReadBlockFrame has to be told it.
  WriteBlockFrame(w, 25, 0, 129, 9, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 0, 0, 0}));
}

}  // namespace

}  // namespace ent_header_test
