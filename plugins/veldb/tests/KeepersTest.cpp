// The record keepers: records the system cannot interpret travel through a
// load and a save unchanged, or are dropped where the version rules say.
#include <gtest/gtest.h>

#include "RecordTestUtil.h"
#include "file/VelUnknown.h"
#include "file/VelUnknownIB.h"
#include "file/VelXPEnt.h"

namespace keepers_test {

namespace {

using namespace veldb;

// A version-49 entity record of a type: the 30-byte common header and data.
std::vector<uint8_t> Entity49(uint16_t type, uint32_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(static_cast<uint32_t>(30 + data.size()));
  w.Put16(type);
  for (uint32_t v : {0xFF102030u, 4u, 1u, 5u, 0u, id}) w.Put32(v);
  w.PutBytes(data.data(), data.size());
  return out;
}

std::vector<uint8_t> Entity25(uint8_t type, uint32_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(static_cast<uint32_t>(32 + data.size()));
  w.Put8(type);
  w.Put8(26);
  w.Put32(0x00102030);
  w.Put32(0);
  w.PutZeros(14);
  w.Put32(id);
  w.PutBytes(data.data(), data.size());
  return out;
}

TEST(Keepers, UnknownEntityRecordTravelsByteForByte) {
  const std::vector<uint8_t> rec = Entity49(99, 321, {1, 2, 3, 4, 5, 0, 0xFF});
  CVelUnknown keeper(99);
  IRecordIds ids;
  EntHeader h;
  CBDScan s(rec.data(), rec.size());
  keeper.ReadRecord(s, 49, true, ids, &h);
  EXPECT_EQ(h.objectId, 321u);
  EXPECT_EQ(keeper.RecType(), 99u);
  ASSERT_EQ(keeper.BodySize(49), static_cast<int64_t>(rec.size()) - 30);
  EXPECT_EQ(keeper.BodySize(49) + keeper.FrameSize(49), static_cast<int64_t>(rec.size()));
  std::vector<uint8_t> out;
  RecWriter w(&out);
  keeper.WriteRecord(w);
  EXPECT_EQ(out, rec);
  // Records of later files go into older ones unchanged too.
  EXPECT_EQ(keeper.BodySize(25), static_cast<int64_t>(rec.size()) - 32);
}

TEST(Keepers, UnknownRecordsOfOlderFilesAreDroppedFromCurrentOnes) {
  const std::vector<uint8_t> rec = Entity25(99, 7, {9, 9, 9});
  CVelUnknown keeper(99);
  IRecordIds ids;
  EntHeader h;
  CBDScan s(rec.data(), rec.size());
  keeper.ReadRecord(s, 25, false, ids, &h);
  EXPECT_EQ(h.objectId, 0u);  // ids not kept
  EXPECT_EQ(keeper.BodySize(49), -1);
  EXPECT_EQ(keeper.BodySize(25), 3);
  std::vector<uint8_t> out;
  RecWriter w(&out);
  keeper.WriteRecord(w);
  EXPECT_EQ(out, rec);

  // A record too short for any header is kept all the same.
  const std::vector<uint8_t> tiny = {6, 0, 0, 0, 99, 0};
  CVelUnknown small(99);
  CBDScan t(tiny.data(), tiny.size());
  small.ReadRecord(t, 49, true, ids, &h);
  EXPECT_EQ(small.Record(), tiny);
  EXPECT_EQ(small.BodySize(49), -24);  // negative: not written

  // The oldest files number their types and lay out their fronts their own
  // way: their records go into no file that is written.
  std::vector<uint8_t> v24(28 + 3, 0);
  v24[0] = static_cast<uint8_t>(v24.size());
  v24[4] = 10;  // no type of the old numbering; a group in later files
  CVelUnknown oldest(10);
  CBDScan o(v24.data(), v24.size());
  oldest.ReadRecord(o, 24, false, ids, &h);
  for (uint32_t version : {25u, 39u, 49u}) EXPECT_LT(oldest.BodySize(version), 0) << version;
}

TEST(Keepers, UnknownBlockKeepsKindAndTakesTheFrameOfTheVersionSaved) {
  const std::vector<uint8_t> rec = vtest::Rec49(0, 77, {0x2A, 0, 0, 0, 'b', 'o', 'd', 'y'});  // id 42, body
  CVelUnknownIB keeper;
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(keeper.ReadRecord(s, 49, false, 0));
  EXPECT_EQ(keeper.Kind(), 77u);
  EXPECT_EQ(keeper.ObjectId(), 42u);
  EXPECT_EQ(keeper.Body(), (std::vector<uint8_t>{'b', 'o', 'd', 'y'}));

  struct Case {
    uint32_t version;
    uint32_t id;
    std::vector<uint8_t> written;
  } const cases[] = {
      {49, 42, {16, 0, 0, 0, 0, 0, 77, 0, 42, 0, 0, 0, 'b', 'o', 'd', 'y'}},
      {49, 500, {16, 0, 0, 0, 0, 0, 77, 0, 0xF4, 1, 0, 0, 'b', 'o', 'd', 'y'}},
      {25, 42, {10, 0, 0, 0, 0, 77, 'b', 'o', 'd', 'y'}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(keeper.BodySize(c.version), 4);
    std::vector<uint8_t> out;
    RecWriter w(&out);
    keeper.WriteRecord(w, c.version, c.id);
    EXPECT_EQ(out, c.written) << c.version;
  }

  // A kind of the oldest files' own numbering (2: grids from version 25)
  // goes into no file that is written.
  std::vector<uint8_t> v24 = {14, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 'x', 'y'};
  CVelUnknownIB oldest;
  CBDScan o24(v24.data(), v24.size());
  ASSERT_TRUE(oldest.ReadRecord(o24, 24, false, 0));
  for (uint32_t version : {25u, 39u, 49u}) EXPECT_EQ(oldest.BodySize(version), -1) << version;

  // An unknown block of an older file is not written into a current one.
  const std::vector<uint8_t> old = vtest::Rec25(0, 77, {'x'});
  CVelUnknownIB older;
  CBDScan o(old.data(), old.size());
  ASSERT_TRUE(older.ReadRecord(o, 25, false, 0));
  EXPECT_EQ(older.BodySize(49), -1);
  EXPECT_EQ(older.BodySize(25), 1);

  const std::vector<uint8_t> cut = {9, 0, 0, 0, 0};
  CVelUnknownIB broken;
  CBDScan b(cut.data(), cut.size());
  EXPECT_FALSE(broken.ReadRecord(b, 49, false, 0));
}

TEST(Keepers, PluginRecordWithoutItsPluginKeepsItsData) {
  // xpid 4097 and six bytes of the plug-in's own data.
  const std::vector<uint8_t> rec = Entity49(32, 12, {0x01, 0x10, 0, 0, 1, 2, 3, 4, 5, 6});
  CVelXPEnt keeper;
  IRecordIds ids;
  EntHeader h;
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(keeper.ReadRecord(s, 49, true, ids, &h));
  EXPECT_EQ(keeper.XPId(), 4097u);
  EXPECT_EQ(keeper.BodySize(49), 10);
  EXPECT_EQ(keeper.ListLine(), u"  xpid=4097 ndata=10\n");
  std::vector<uint8_t> out;
  RecWriter w(&out);
  keeper.WriteRecord(w, 49, h, ids);
  EXPECT_EQ(out, rec);

  // A version-46 record has a shorter header and an attribute chain; the
  // plug-in's bytes are all kept and come out after a current header.
  std::vector<uint8_t> v46;
  RecWriter w46(&v46);
  w46.Put32(0);
  w46.Put16(32);
  for (uint32_t v : {0xFF000000u, 2u, 0u, 12u, 0u}) w46.Put32(v);
  w46.PutBytes("\x01\x10\x00\x00\xAA\xBB", 6);
  w46.Patch32(0, static_cast<uint32_t>(v46.size()));
  CVelXPEnt older;
  CBDScan s46(v46.data(), v46.size());
  ASSERT_TRUE(older.ReadRecord(s46, 46, true, ids, &h));
  EXPECT_EQ(older.XPId(), 4097u);
  EXPECT_EQ(older.Data(), (std::vector<uint8_t>{0x01, 0x10, 0, 0, 0xAA, 0xBB}));

  // A record of type 4 of the oldest files keeps a 16-bit id: a later file
  // takes it as type 32 with the id widened, the data after it unchanged.
  std::vector<uint8_t> v24;
  RecWriter w24(&v24);
  w24.Put32(0);
  w24.Put8(4);
  w24.PutZeros(23);
  w24.PutBytes("\x01\x10\xAA\xBB", 4);
  w24.Patch32(0, static_cast<uint32_t>(v24.size()));
  CVelXPEnt oldest;
  CBDScan s24(v24.data(), v24.size());
  ASSERT_TRUE(oldest.ReadRecord(s24, 24, false, ids, &h));
  EXPECT_EQ(oldest.XPId(), 4097u);
  for (uint32_t version : {25u, 49u}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(oldest.BodySize(version), 6);
    std::vector<uint8_t> out25;
    RecWriter w25(&out25);
    oldest.WriteRecord(w25, version, h, ids);
    CVelXPEnt back;
    EntHeader hb;
    CBDScan sb(out25.data(), out25.size());
    ASSERT_TRUE(back.ReadRecord(sb, version, true, ids, &hb));
    EXPECT_EQ(hb.type, kTypeXPEnt);
    EXPECT_EQ(back.XPId(), 4097u);
    EXPECT_EQ(back.Data(), (std::vector<uint8_t>{0x01, 0x10, 0, 0, 0xAA, 0xBB}));
  }

  const std::vector<uint8_t> noId = Entity49(32, 12, {1, 2});
  CVelXPEnt broken;
  CBDScan b(noId.data(), noId.size());
  EXPECT_FALSE(broken.ReadRecord(b, 49, true, ids, &h));
}

}  // namespace

}  // namespace keepers_test
