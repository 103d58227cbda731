// The file's fixed layout: versions by extension, the two file headers,
// record strings, legacy colours, frame sizes and the type tables.
#include <gtest/gtest.h>

#include <cstring>

#include "file/FileFormat.h"

namespace file_format_test {

namespace {

using namespace veldb;

// The extension is what follows the last dot of the last path part, in upper or lower case. A dot
// in a directory name does not count, and plan.vmdwg.bak ends in bak. Unknown extensions get 24
// just like old.vel, so IsDrawingExtension is needed to tell the two apart.
TEST(FileFormat, VersionByExtension) {
  struct Case {
    const char* path;
    uint32_t version;
    bool known;
  } const cases[] = {
      {"/d/plan.vmdwg", 49, true},   {"/d/PLAN.VMDWG", 49, true}, {"t.vmtpl", 49, true},
      {"l.vmlib", 49, true},         {"c.VmCat", 49, true},       {"a.vm7", 25, true},
      {"a.vt7", 25, true},           {"a.vg7", 25, true},         {"a.vs7", 25, true},
      {"a.vsc", 25, true},           {"old.vel", 24, true},       {"old.vmt", 24, true},
      {"plan", 24, false},           {"plan.txt", 24, false},     {"d.vmdwg/plan", 24, false},
      {"plan.vmdwg.bak", 24, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionForPath(c.path), c.version) << c.path;
    EXPECT_EQ(IsDrawingExtension(c.path), c.known) << c.path;
  }
}

TEST(FileFormat, ReadsBothHeaders) {
  // The header takes 16 bytes, with the version in byte 4 and the compression mark in byte 7. The
  // 0xAA behind it belongs to the content and must not count towards the size.
  std::vector<uint8_t> current = {'M', 'R', 'Q', 'X', 45, 0, 9, 1, 1, 2, 3, 4, 5, 6, 7, 8, 0xAA};
  FileHeader h;
  ASSERT_TRUE(ReadFileHeader(current.data(), current.size(), &h));
  EXPECT_TRUE(h.current);
  EXPECT_EQ(h.size, 16u);
  EXPECT_EQ(h.version, 45u);
  EXPECT_TRUE(h.compressed);
  EXPECT_TRUE(h.idsKept);

  current[7] = 2;  // only exactly 1 means compressed
  ASSERT_TRUE(ReadFileHeader(current.data(), current.size(), &h));
  EXPECT_FALSE(h.compressed);
  EXPECT_FALSE(ReadFileHeader(current.data(), 15, &h));

  std::vector<uint8_t> old(130, 0);
  // The opening text of an old header is not checked: data without the current mark is read as
  // old, provided it has at least 128 bytes.
  std::memcpy(old.data(), "anything at all", 15);
  old[47] = 25;
  // In the old header the value 3 also reads as compressed, whereas the current one accepts
  // nothing but 1.
  old[48] = 3;
  old[49] = 0;
  ASSERT_TRUE(ReadFileHeader(old.data(), old.size(), &h));
  EXPECT_FALSE(h.current);
  EXPECT_EQ(h.size, 128u);
  EXPECT_EQ(h.version, 25u);
  EXPECT_TRUE(h.compressed);
  EXPECT_FALSE(h.idsKept);
  EXPECT_FALSE(ReadFileHeader(old.data(), 127, &h));
}

TEST(FileFormat, WritesBothHeaders) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  // These are the header bytes kept from a file that was read. Writing replaces the version, 40 by
  // 49, and clears the compression mark in byte 7, while bytes 8 to 15 come through unchanged.
  const std::array<uint8_t, 16> kept = {'M', 'R', 'Q', 'X', 40, 0, 9, 1, 1, 2, 3, 4, 5, 6, 7, 8};
  WriteCurrentHeader(w, kept, 49);
  const std::vector<uint8_t> expected = {'Z', 'O', 'L', 'V', 49, 0, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(out, expected);

  out.clear();
  WriteOldHeader(w, 25);
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 44), "VEL (Velmora for Windows) 7.6X.XX           ");
  EXPECT_EQ(out[44], 0x0D);
  EXPECT_EQ(out[45], 0x0A);
  EXPECT_EQ(out[46], 0x1A);
  EXPECT_EQ(out[47], 25);
  EXPECT_EQ(out[48], 0);
  EXPECT_EQ(out[49], 0);
  // Bytes 50 to 126 are filled with zeros, and a closing 0xFF makes up the 128.
  for (int i = 50; i < 127; ++i) EXPECT_EQ(out[i], 0) << i;
  EXPECT_EQ(out[127], 0xFF);
}

TEST(FileFormat, RecordStrings) {
  struct Case {
    uint32_t version;
    std::vector<uint8_t> bytes;
    bool ok;
    std::u16string text;
    size_t consumed;
  } const cases[] = {
      {49, {'A', 0, 0x34, 0x12, 0, 0, 'x'}, true, u"A\x1234", 6},
      {49, {0, 0}, true, u"", 2},
      {49, {'A', 0, 'B'}, false, u"", 0},  // no terminator within the record
      {25, {'p', 0xE9, 0, 'x'}, true, u"p\u00e9", 3},
      {25, {'p', 'q'}, false, u"", 0},
  };
  // When the terminator is missing, the scan itself must turn to failed as well, so that later
  // reads from it fail too. Text and offset are compared just for strings that were read.
  for (const auto& c : cases) {
    CBDScan s(c.bytes.data(), c.bytes.size());
    std::u16string text;
    EXPECT_EQ(ReadRecStr(s, c.version, &text), c.ok);
    EXPECT_EQ(s.Failed(), !c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(s.Offset(), c.consumed);
  }

  std::vector<uint8_t> out;
  RecWriter w(&out);
  // Version 25 has one byte per character. U+00FF still fits and is kept, while U+0100 does not
  // and becomes an underscore.
  WriteRecStr(w, 25, u"a\u00ff\u0100b");
  EXPECT_EQ(out, (std::vector<uint8_t>{'a', 0xFF, '_', 'b', 0}));
  out.clear();
  WriteRecStr(w, 49, u"a\u0100");
  EXPECT_EQ(out, (std::vector<uint8_t>{'a', 0, 0, 1, 0, 0}));
  // The size includes the terminator: two characters and a zero unit of two bytes each make 6.
  EXPECT_EQ(RecStrSize(49, u"a\u0100"), 6u);
  out.clear();
  WriteRecStr(w, 49, u"");
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0}));
}

TEST(FileFormat, LegacyColours) {
  // The three system colours replace the old codes 0x01000010, 0x01000011 and 0x01000012 in this
  // order. Reading gives their plain colour, so the code cannot be recovered when the colour is
  // written again.
  const LegacySysColors sys{0x111111, 0x222222, 0x333333};
  struct Case {
    uint32_t in, read;
  } const reads[] = {
      {0x00123456, 0xFF123456}, {0x01000005, 0x105},      {0x01000010, 0xFF111111},
      {0x01000011, 0xFF222222}, {0x01000012, 0xFF333333}, {0xFF00FF00, 0xFF00FF00},
  };
  for (const auto& c : reads) EXPECT_EQ(ConvertLegacyColor(c.in, sys), c.read) << std::hex << c.in;
  struct WCase {
    // An opaque colour loses its top byte. Both 0x105 and 0x7 come out with 0x01 on top and their
    // low byte below.
    uint32_t in, written;
  } const writes[] = {{0xFF123456, 0x123456}, {0x1000000, 0x000000}, {0x105, 0x01000005}, {0x7, 0x01000007}};
  for (const auto& c : writes) EXPECT_EQ(LegacyWriteColor(c.in), c.written) << std::hex << c.in;
}

TEST(FileFormat, FrameSizes) {
  EXPECT_EQ(BlockFrameSize(49, 129), 12u);
  // At version 25 the size depends on the kind as well: 4 bytes for kind 129, 6 for kind 4.
  EXPECT_EQ(BlockFrameSize(25, 129), 4u);
  EXPECT_EQ(BlockFrameSize(25, 4), 6u);
  EXPECT_EQ(BlockFrameSize(20, 4), 12u);
  EXPECT_EQ(EntityFrameSize(49, false), 30u);
  // The flag adds 12 bytes at version 49, from 30 to 42.
  EXPECT_EQ(EntityFrameSize(49, true), 42u);
  EXPECT_EQ(EntityFrameSize(25, true), 32u);
  EXPECT_EQ(EntityFrameSize(24, false), 28u);
}

TEST(FileFormat, TypeTables) {
  // An assertion, because the lines below read through the pointer without a check.
  ASSERT_NE(FindRecordType(11), nullptr);
  EXPECT_EQ(FindRecordType(11)->parent, RecParent::kSymbolDefs);
  EXPECT_EQ(FindRecordType(36)->parent, RecParent::kEntities);
  EXPECT_EQ(FindRecordType(254)->parent, RecParent::kAttribute);
  EXPECT_EQ(FindRecordType(130)->parent, RecParent::kObjectCache);
  EXPECT_STREQ(FindRecordType(32)->className, "CVelXPEnt");
  for (uint32_t unknown : {17u, 99u, 221u, 255u}) EXPECT_EQ(FindRecordType(unknown), nullptr) << unknown;
  EXPECT_STREQ(FindBlockKind(149)->className, "CVelFStyle7");
  EXPECT_EQ(FindBlockKind(77), nullptr);
  // The old tables have numbers of their own: CVelXPEnt is 4 here and 32 in the current table, so
  // a number must be looked up in the table of its generation.
  EXPECT_STREQ(FindOldRecordType(4)->className, "CVelXPEnt");
  EXPECT_STREQ(FindOldBlockKind(17)->className, "CVelFontTbl");
  EXPECT_EQ(OldContainerSize(29), 132u);
  // An old type without a known container size answers 0.
  EXPECT_EQ(OldContainerSize(10), 0u);
}

}  // namespace

}  // namespace file_format_test
