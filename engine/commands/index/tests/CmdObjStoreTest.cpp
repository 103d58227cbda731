// The named-object index and the object cache: their records (judged by a
// python3 reader of the layout, with PIL decoding the images), the claiming
// of cache entries after a load, lookups, and records that do not hold
// together, which are refused whole.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PythonPeer.h"
#include "commands/tests/CmdTestImpl.h"
#include "tarne/ObjIndex.h"

namespace cmd_obj_store_test {

using namespace cmdtest;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveCache(IObjCache* c) {
  const uint32_t n = AsU32(c->Msg(MSG_OCSave, 0));
  Bytes b(n);
  c->Msg(MSG_OCCopyOut, MpPtr(b.data()));
  return b;
}
Bytes SaveIndex(INamedObjIdx* x) {
  const uint32_t n = AsU32(x->Msg(MSG_NOISave, 0));
  Bytes b(n);
  x->Msg(MSG_NOICopyOut, MpPtr(b.data()));
  return b;
}
uint32_t U32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint32_t Add(IObjCache* c, IMObject* payload, const char16_t* name, uint32_t a, uint32_t b) {
  MSGS_OCAdd r{payload, name, nullptr, a, b};
  return AsU32(c->Msg(MSG_OCAdd, MpPtr(&r)));
}
std::u16string NameOf(IObjCache* c, uint32_t n) {
  const auto* t = static_cast<const char16_t*>(c->Msg(MSG_OCGetName, MpPtr(&n)));
  return t ? t : u"(none)";
}

class ObjStoreTest : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    cache = MakeObjCache(&doc, RECTYPE_OBJCACHE);
    index = MakeNamedObjIdx(&doc, RECTYPE_NAMEDOBJIDX);
    ASSERT_TRUE(cache && index);
  }
  void TearDown() override {
    cache->Release();
    index->Release();
    CmdFixture::TearDown();
  }
  DocRecorder doc;
  IObjCache* cache = nullptr;
  INamedObjIdx* index = nullptr;
};

TEST_F(ObjStoreTest, EmptyStoresWriteTheirHeadersAlone) {
  const Bytes c = SaveCache(cache), x = SaveIndex(index);
  EXPECT_EQ(c, (Bytes{16, 0, 0, 0, 130, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(x, (Bytes{12, 0, 0, 0, 131, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ObjStoreTest, UnclaimedEntriesAreLeftOutButNumbersSurvive) {
  for (const char16_t* n : {u"one", u"two", u"three"}) Add(cache, MakeStr(n), n, 5, 1);
  EXPECT_EQ(Add(cache, MakeStr(u"dup"), u"TWO", 0, 0), 2u);  // a known name: nothing added
  EXPECT_EQ(Add(cache, nullptr, nullptr, 0, 0), 4u);         // no name: always a new entry
  // After a load only entries 1 and 3 are claimed by the drawing's objects.
  doc.hook = [this](MSGID id, MPPTR) -> void* {
    if (id == MSG_DbSendAll)
      for (uint32_t n : {1u, 3u}) cache->Msg(MSG_OCMarkUsed, MpPtr(&n));
    return nullptr;
  };
  cache->Msg(MSG_DocFileLoaded, 0);  // the document's notice after a load
  const Bytes rec = SaveCache(cache);
  EXPECT_EQ(U32(rec, 8), 4u);   // slots
  EXPECT_EQ(U32(rec, 12), 2u);  // written: entry 4 has B = 0
  // Entry 2 still works until the drawing is saved and read again.
  EXPECT_NE(cache->Msg(MSG_OCGetData, 2), nullptr);
  IObjCache* back = MakeObjCache(&doc, RECTYPE_OBJCACHE);
  ASSERT_EQ(back->Msg(MSG_OCLoad, MpPtr(rec.data())), nullptr);
  EXPECT_EQ(back->Msg(MSG_OCGetData, 2), nullptr);
  auto* three = static_cast<IStr*>(back->Msg(MSG_OCGetData, 3));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(std::u16string(three->StrPtr()), u"three");
  EXPECT_EQ(NameOf(back, 1), u"one");
  EXPECT_EQ(AsU32(back->Msg(MSG_OCFind, MpPtr(u"THREE"))), 3u);
  // A new entry takes the next number after every slot.
  EXPECT_EQ(Add(back, nullptr, u"five", 0, 1), 5u);
  back->Release();
}

TEST_F(ObjStoreTest, SetDataKeepsValuesGivenAs99) {
  const uint32_t n = Add(cache, MakeStr(u"a"), u"n", 7, 8);
  IStr* other = MakeStr(u"b");
  MSGS_OCSetData s{n, 0, other, OC_KEEP, OC_KEEP};
  cache->Msg(MSG_OCSetData, MpPtr(&s));
  EXPECT_EQ(cache->Msg(MSG_OCGetData, n), static_cast<IMObject*>(other));
  MSGS_OCSetData t{n, 0, other, 1, OC_KEEP};
  cache->Msg(MSG_OCSetData, MpPtr(&t));
  const Bytes rec = SaveCache(cache);
  // slot, "n", "", then A and B.
  ASSERT_GE(rec.size(), 16u + 4 + 4 + 2 + 8);
  EXPECT_EQ(U32(rec, 26), 1u);
  EXPECT_EQ(U32(rec, 30), 8u);
  EXPECT_EQ(cache->Msg(MSG_OCGetData, 0), nullptr);
  EXPECT_EQ(cache->Msg(MSG_OCGetData, 9), nullptr);
}

TEST_F(ObjStoreTest, SavingTwiceBeforeCopyingOutAnswersTheSameBlock) {
  Add(cache, MakeStr(u"x"), u"x", 0, 1);
  const uint32_t first = AsU32(cache->Msg(MSG_OCSave, 0));
  Add(cache, MakeStr(u"y"), u"y", 0, 1);
  EXPECT_EQ(AsU32(cache->Msg(MSG_OCSave, 0)), first);
  Bytes b(first);
  cache->Msg(MSG_OCCopyOut, MpPtr(b.data()));
  EXPECT_EQ(U32(b, 12), 1u);
  EXPECT_GT(AsU32(cache->Msg(MSG_OCSave, 0)), first);
  cache->Msg(MSG_OCCopyOut, 0);
}

TEST_F(ObjStoreTest, TheIndexNamesObjects) {
  Recorder obj;
  doc.hook = [&obj](MSGID id, MPPTR mp) -> void* {
    return id == MSG_IdxGet && static_cast<uint32_t>(mp) == 42 ? static_cast<IMObject*>(&obj) : nullptr;
  };
  const struct {
    uint32_t id;
    const char16_t* name;
    uint32_t answer;
  } adds[] = {{42, u"Pump", 0}, {43, u"Valve", 1}, {43, u"Valve B", 2}, {44, u"PUMP", 44}};
  for (const auto& a : adds) {
    MSGS_NOIAdd r{a.id, 0, a.name};
    EXPECT_EQ(AsU32(index->Msg(MSG_NOIAdd, MpPtr(&r))), a.answer);
  }
  EXPECT_EQ(AsU32(index->Msg(MSG_NOIFindId, MpPtr(u"pump"))), 44u);
  index->Msg(MSG_NOIRemoveId, 43);
  EXPECT_EQ(AsU32(index->Msg(MSG_NOIFindId, MpPtr(u"Valve"))), 0u);
  EXPECT_EQ(AsU32(index->Msg(MSG_NOIFindId, MpPtr(u"Valve B"))), 0u);
  MSGS_NOIAdd r{42, 0, u"Motor \u00e9"};
  index->Msg(MSG_NOIAdd, MpPtr(&r));
  const Bytes rec = SaveIndex(index);
  INamedObjIdx* back = MakeNamedObjIdx(&doc, RECTYPE_NAMEDOBJIDX);
  ASSERT_EQ(back->Msg(MSG_NOILoad, MpPtr(rec.data())), nullptr);
  EXPECT_EQ(back->Msg(MSG_NOIFindObj, MpPtr(u"motor \u00e9")), static_cast<IMObject*>(&obj));
  EXPECT_EQ(SaveIndex(back), rec);
  back->Release();
}

// A record as the tests build it: the frame, then the body.
Bytes Record(uint16_t type, const Bytes& body) {
  Bytes r(8);
  const uint32_t len = static_cast<uint32_t>(8 + body.size());
  std::memcpy(r.data(), &len, 4);
  std::memcpy(r.data() + 4, &type, 2);
  r.insert(r.end(), body.begin(), body.end());
  return r;
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

TEST_F(ObjStoreTest, DamagedRecordsAreRefusedWholeAndChangeNothing) {
  Add(cache, MakeStr(u"kept"), u"kept", 0, 1);
  MSGS_NOIAdd keep{5, 0, u"kept"};
  index->Msg(MSG_NOIAdd, MpPtr(&keep));
  // One good cache entry: slot 0, "a", "", A, B, kind 1 "t".
  Bytes entry;
  Put32(entry, 0);
  for (uint16_t c : {uint16_t{u'a'}, uint16_t{0}, uint16_t{0}})
    entry.insert(entry.end(), {uint8_t(c), uint8_t(c >> 8)});
  Put32(entry, 0);
  Put32(entry, 1);
  Put32(entry, 1);
  for (uint16_t c : {uint16_t{u't'}, uint16_t{0}}) entry.insert(entry.end(), {uint8_t(c), uint8_t(c >> 8)});
  auto cacheBody = [&](uint32_t slots, uint32_t count, const Bytes& entries) {
    Bytes b;
    Put32(b, slots);
    Put32(b, count);
    b.insert(b.end(), entries.begin(), entries.end());
    return Record(130, b);
  };
  Bytes cut = entry;
  cut.resize(cut.size() - 2);  // the text's terminator is missing
  Bytes bigPng = entry;
  bigPng.resize(bigPng.size() - 8);
  Put32(bigPng, 2);  // kind 2 with a byte count past the record
  Put32(bigPng, 0);
  Put32(bigPng, 1u << 30);
  Bytes badArray = entry;
  badArray.resize(badArray.size() - 8);
  Put32(badArray, 3);
  badArray.insert(badArray.end(), {0, 0, 0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0});
  const struct {
    const char* name;
    Bytes rec;
    bool ok;
  } cases[] = {
      {"a good record", cacheBody(1, 1, entry), true},
      {"a slot count of 2^32 - 1 sizes nothing beyond the record", cacheBody(0xffffffffu, 1, entry), true},
      {"more entries than the record holds", cacheBody(4, 1000000, entry), false},
      {"a name without its terminator", cacheBody(1, 1, cut), false},
      {"an image past the record's end", cacheBody(1, 1, bigPng), false},
      {"a packed array past the record's end", cacheBody(1, 1, badArray), false},
      {"a record shorter than its header", Record(130, Bytes{1, 0, 0}), false},
      {"a record of another type", Record(131, Bytes(8, 0)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IObjCache* fresh = MakeObjCache(&doc, RECTYPE_OBJCACHE);
    Add(fresh, MakeStr(u"kept"), u"kept", 0, 1);
    const void* answer = fresh->Msg(MSG_OCLoad, MpPtr(c.rec.data()));
    EXPECT_EQ(answer == nullptr, c.ok);
    EXPECT_EQ(NameOf(fresh, 1), c.ok ? u"a" : u"kept");
    fresh->Release();
  }
  // The index: a count that its record cannot hold, and a name cut short.
  Bytes idx;
  Put32(idx, 0x40000000u);
  Put32(idx, 9);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(index->Msg(MSG_NOILoad, MpPtr(Record(131, idx).data()))),
            OBJSTORE_DAMAGED);
  Bytes shortName;
  Put32(shortName, 1);
  Put32(shortName, 9);
  shortName.insert(shortName.end(), {'x', 0});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(index->Msg(MSG_NOILoad, MpPtr(Record(131, shortName).data()))),
            OBJSTORE_DAMAGED);
  EXPECT_EQ(AsU32(index->Msg(MSG_NOIFindId, MpPtr(u"kept"))), 5u);
}

// A system object that has no memory to give: it answers null to every
// allocation.
using NoMemory = Recorder;

TEST_F(ObjStoreTest, ARecordBlockThatCannotBeMadeFailsTheSave) {
  Add(cache, MakeStr(u"x"), u"x", 0, 1);
  NoMemory sys;
  pgp[hSystemM] = &sys;
  EXPECT_EQ(AsU32(cache->Msg(MSG_OCSave, 0)), 0u);
  EXPECT_EQ(AsU32(index->Msg(MSG_NOISave, 0)), 0u);
  pgp[hSystemM] = nullptr;
  // Nothing waits to be copied out: the next save builds the record.
  EXPECT_GT(AsU32(cache->Msg(MSG_OCSave, 0)), 16u);
  cache->Msg(MSG_OCCopyOut, 0);
}

TEST_F(ObjStoreTest, TheCacheRecordReadsBackInPython) {
  IImage* img = MakeImage(3, 2);
  ASSERT_NE(img, nullptr);
  IMGRASTER* r = img->ImgGetRaster();
  // Rows run bottom-up: the top-left pixel is the last row's first; bytes
  // in memory are blue, green, red, alpha.
  r->pixels[r->width * (r->height - 1)] = 0x80112233;
  IArray* arr = MakeArray(2, 4, 1);
  const uint8_t bytes[] = {1, 2, 3, 4};
  arr->ArAppend(bytes, 2);
  Add(cache, MakeStr(u"caf\u00e9"), u"text", 3, 4);
  Add(cache, img, u"image", 0, 1);
  Add(cache, arr, nullptr, 0, 1);
  Add(cache, nullptr, u"none", 0, 1);
  const Bytes rec = SaveCache(cache);
  std::string hex;
  for (uint8_t b : rec) {
    static const char d[] = "0123456789abcdef";
    hex += d[b >> 4];
    hex += d[b & 15];
  }
  std::stringstream script;
  script << std::ifstream(std::string(VELMORA_SOURCE_DIR) +
                          "/engine/commands/index/tests/data/objcache_peer.py")
                .rdbuf();
  ASSERT_FALSE(script.str().empty()) << "the peer script is missing";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script.str(), hex + "\n", &out, &err, "the object cache is read by python3 and PIL"))
      << err;
  EXPECT_EQ(out,
            "header 4 4\n"
            "0 text - 3 4 1 caf\xc3\xa9\n"
            "1 image - 0 1 2 3x2 11223380\n"
            "2 - - 0 1 3 2 2 01020304\n"
            "3 none - 0 1 0 -\n");
  // And our reader takes back what python read.
  IObjCache* back = MakeObjCache(&doc, RECTYPE_OBJCACHE);
  ASSERT_EQ(back->Msg(MSG_OCLoad, MpPtr(rec.data())), nullptr);
  auto* img2 = static_cast<IImage*>(back->Msg(MSG_OCGetData, 2));
  ASSERT_NE(img2, nullptr);
  EXPECT_EQ(img2->ImgGetRaster()->width, 3);
  EXPECT_EQ(img2->ImgGetRaster()->pixels[3], 0x80112233u);
  EXPECT_EQ(SaveCache(back), rec);
  back->Release();
}

}  // namespace

}  // namespace cmd_obj_store_test
