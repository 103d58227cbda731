// The drawing document's object cache and named-object index: reached
// through the document, written after the tables in every save and read
// back from their records, judged by the outside python3 readers of the file
// (velfile.py) and of the two records (velstores.py). Records of older
// files load; a damaged one is kept as read and the rest of the drawing
// stays.
#include <algorithm>
#include <cstring>

#include "DocTestUtil.h"
#include "shapes/DropMakers.h"
#include "tarnc/Array.h"
#include "tarnc/Image.h"

namespace doc_stores_test {

namespace {

using namespace vdoc;

// The top-level record types of a saved file, then one line per record of
// the two stores ("damaged" for one that does not decode), and "ok" when
// every record of the file decoded.
const char kPeerStores[] = R"(
import velfile, velstores
d = velfile.read_file(PATH)
print('stopped', d['stopped'])
print(*[r['type'] for r in d['records']])
damaged = []
def walk(recs):
    for r in recs:
        if 'damaged' in r:
            damaged.append(r['type'])
        walk(r['children'])
walk(d['records'])
for r in d['records']:
    if r['type'] not in (130, 131):
        continue
    try:
        s = velstores.decode(bytes.fromhex(r['body']))
    except velstores.FormatError:
        print(r['type'], 'damaged')
        continue
    if s['type'] == 131:
        print(131, *['%d:%s' % (e['id'], ascii(e['name'])) for e in s['entries']])
        continue
    print(130, 'slots', s['slots'])
    for e in s['entries']:
        what = ''
        if 'text' in e: what = ascii(e['text'])
        if 'png' in e: what = 'png %dx%d' % (e['png']['width'], e['png']['height'])
        if 'array' in e: what = 'array %d %s' % (e['array']['count'], e['array']['data'])
        print(' ', e['slot'], ascii(e['name']), ascii(e['name2']), e['a'], e['b'], e['kind'], what)
print('ok' if not damaged else 'damaged records: %s' % damaged)
)";

std::string PeerStores(const std::string& path) {
  std::string out, why;
  if (!ReadWithPeer(path, kPeerStores, &out, &why)) return why;
  return out;
}

// Records of the two stores as the file description lays them out.
void PutName(RecWriter& w, std::u16string_view s) {
  for (char16_t c : s) w.Put16(c);
  w.Put16(0);
}
struct CacheEntry {
  uint32_t slot;
  std::u16string name, name2;
  uint32_t a, b;
  std::u16string text;  // a text payload
};
std::vector<uint8_t> Cache130(uint32_t slots, const std::vector<CacheEntry>& entries) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(0);
  w.Put16(130);
  w.Put16(0);
  w.Put32(slots);
  w.Put32(static_cast<uint32_t>(entries.size()));
  for (const CacheEntry& e : entries) {
    w.Put32(e.slot);
    PutName(w, e.name);
    PutName(w, e.name2);
    w.Put32(e.a);
    w.Put32(e.b);
    w.Put32(1);
    PutName(w, e.text);
  }
  w.Patch32(0, static_cast<uint32_t>(out.size()));
  return out;
}
std::vector<uint8_t> Index131(const std::vector<std::pair<uint32_t, std::u16string>>& entries) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(0);
  w.Put16(131);
  w.Put16(0);
  w.Put32(static_cast<uint32_t>(entries.size()));
  for (const auto& [id, name] : entries) {
    w.Put32(id);
    PutName(w, name);
  }
  w.Patch32(0, static_cast<uint32_t>(out.size()));
  return out;
}
// The record with its length word set to its size again after a change.
std::vector<uint8_t> Resized(std::vector<uint8_t> rec) {
  const auto n = static_cast<uint32_t>(rec.size());
  for (int i = 0; i < 4; ++i) rec[i] = static_cast<uint8_t>(n >> (8 * i));
  return rec;
}

std::u16string Text(void* p) {
  auto* s = static_cast<IMObject*>(p);
  return s && s->ObjDType() == DATATYPE_STRING ? std::u16string(static_cast<IStr*>(s)->StrPtr()) : u"(none)";
}
int32_t Width(void* p) {
  auto* i = static_cast<IMObject*>(p);
  return i && i->ObjDType() == DATATYPE_IMAGE ? static_cast<IImage*>(i)->ImgGetRaster()->width : -1;
}

uint32_t Add(CVelFile* d, IMObject* payload, const char16_t* name, const char16_t* name2, uint32_t a,
             uint32_t b) {
  MSGS_OCAdd r{payload, name, name2, a, b};
  return AsU32(d->Msg(MSG_OCAdd, MpPtr(&r)));
}

class DocStoresTest : public DocTest {};

// Items of every payload kind, a link's image and named objects, put in
// through the document: the saved file holds the cache's record and then the
// index's between the tables and the sheets, the outside readers decode
// them, and a load gives every item back under its number. The load's
// collection finds the items nobody refers to, and the next save leaves
// them out while the link's keeps its number.
TEST_F(DocStoresTest, StoresRoundTripThroughSaveAndLoad) {
  CVelFile* d = NewDoc("plan.vmdwg");
  ASSERT_NE(d->ObjCache(), nullptr);
  ASSERT_NE(d->NamedIndex(), nullptr);
  ASSERT_EQ(Add(d, MakeStr(u"Gr\u00fc\u00dfe"), u"note", u"memo", 7, 3), 1u);
  uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
  IArray* packed = MakeArray(1, 16, 1);
  ASSERT_NE(packed, nullptr);
  packed->ArAppend(bytes, sizeof bytes);
  ASSERT_EQ(Add(d, packed, u"bytes", nullptr, 0, 1), 2u);
  ASSERT_EQ(Add(d, MakeImage(3, 5), u"logo", nullptr, 1, 2), 3u);
  ASSERT_EQ(Add(d, MakeStr(u"scratch"), u"scratch", nullptr, 1, 0), 4u);  // value B 0: never written
  XLinkSource s;
  s.url = u"https://example.org/";
  s.title = u"Example";
  s.image = MakeImage(6, 4);
  CVelXLink* link = MakeXLinkAt(d->Doc(), {1, 2}, s);
  ASSERT_NE(link, nullptr);
  link->Msg(MSG_EntDataChanged, 0);
  ASSERT_EQ(link->m_cacheId, 5u) << "the link's image went into the document's cache";
  EXPECT_EQ(d->Msg(MSG_OCGetData, 5), static_cast<IMObject*>(link->Image()));
  const uint32_t linkId = link->DbId();
  const uint32_t sheetId = Sheets(d)[0]->DbId();
  ASSERT_NE(linkId, 0u);
  for (const auto& [id, name] : {std::pair{linkId, u"Front door"}, std::pair{sheetId, u"Ground floor"}}) {
    MSGS_NOIAdd r{id, 0, name};
    d->Msg(MSG_NOIAdd, MpPtr(&r));
  }
  const std::string path = Path("plan.vmdwg");
  ASSERT_TRUE(d->SaveAs(FromUtf8(path).c_str())) << ToUtf8(d->LastAlert());
  const std::string names =
      "131 " + std::to_string(linkId) + ":'Front door' " + std::to_string(sheetId) + ":'Ground floor'\n";
  EXPECT_EQ(PeerStores(path),
            "stopped None\n"
            "0 0 0 0 0 0 130 131 36\n"
            "130 slots 5\n"
            "  0 'note' 'memo' 7 3 1 'Gr\\xfc\\xdfe'\n"
            "  1 'bytes' '' 0 1 3 array 5 deadbeef00\n"
            "  2 'logo' '' 1 2 2 png 3x5\n"
            "  4 '' '' 1 2 2 png 6x4\n" +
                names + "ok\n");

  CVelFile* back = LoadDoc(path);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->ReadOnly());
  EXPECT_EQ(Text(back->Msg(MSG_OCGetData, 1)), u"Gr\u00fc\u00dfe");
  auto* array = static_cast<IArray*>(static_cast<IMObject*>(back->Msg(MSG_OCGetData, 2)));
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->ArByteCount(), sizeof bytes);
  EXPECT_EQ(std::memcmp(array->ArData(), bytes, sizeof bytes), 0);
  EXPECT_EQ(Width(back->Msg(MSG_OCGetData, 3)), 3);
  EXPECT_EQ(back->Msg(MSG_OCGetData, 4), nullptr) << "an item whose value B is 0 is not saved";
  EXPECT_EQ(AsU32(back->Msg(MSG_OCFind, MpPtr(u"LOGO"))), 3u);
  auto* link2 = dynamic_cast<CVelXLink*>(static_cast<IMObject*>(back->Msg(MSG_IdxGet, MpU32(linkId))));
  ASSERT_NE(link2, nullptr);
  EXPECT_EQ(link2->m_cacheId, 5u);
  EXPECT_EQ(Width(link2->Image()), 6) << "the link takes its image from the cache";
  EXPECT_EQ(back->Msg(MSG_NOIFindObj, MpPtr(u"front door")), static_cast<IMObject*>(link2));
  EXPECT_EQ(AsU32(back->Msg(MSG_NOIFindId, MpPtr(u"Ground floor"))), sheetId);

  // Nobody refers to items 1 to 3: still there, but not saved again.
  const std::string path2 = Path("plan2.vmdwg");
  ASSERT_TRUE(back->SaveAs(FromUtf8(path2).c_str())) << ToUtf8(back->LastAlert());
  EXPECT_EQ(Text(back->Msg(MSG_OCGetData, 1)), u"Gr\u00fc\u00dfe");
  EXPECT_EQ(PeerStores(path2),
            "stopped None\n0 0 0 0 0 0 130 131 36\n130 slots 5\n  4 '' '' 1 2 2 png 6x4\n" + names + "ok\n");
  CVelFile* again = LoadDoc(path2);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Msg(MSG_OCGetData, 1), nullptr);
  EXPECT_EQ(Width(again->Msg(MSG_OCGetData, 5)), 6);
}

// A link copied into another drawing belongs to that drawing (its id in that
// drawing's index, nothing left pointing at the first drawing, which closes
// first) and takes a copy of its image into that drawing's cache; the first
// drawing's item stays, and the copy's item is saved with the second drawing.
TEST_F(DocStoresTest, ALinkImportedIntoAnotherDrawingUsesThatDrawingsCache) {
  CVelFile* from = NewDoc("from.vmdwg");
  CVelFile* to = NewDoc("to.vmdwg");
  ASSERT_EQ(Add(to, MakeStr(u"other"), u"other", nullptr, 1, 1), 1u);
  XLinkSource s;
  s.url = u"https://example.org/";
  s.image = MakeImage(7, 2);
  CVelXLink* link = MakeXLinkAt(from->Doc(), {1, 2}, s);
  ASSERT_NE(link, nullptr);
  link->Msg(MSG_EntDataChanged, 0);
  ASSERT_EQ(link->m_cacheId, 1u);
  MSGS_DocFileImportEntity r{link, nullptr};
  auto* copy = dynamic_cast<CVelXLink*>(static_cast<IMObject*>(to->Msg(MSG_DocFileImportEntity, MpPtr(&r))));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Doc(), to->Doc());
  EXPECT_EQ(to->Msg(MSG_IdxGet, MpU32(copy->DbId())), static_cast<IMObject*>(copy));
  EXPECT_EQ(copy->m_cacheId, 2u);
  EXPECT_EQ(to->Msg(MSG_OCGetData, 2), static_cast<IMObject*>(copy->Image()));
  EXPECT_NE(copy->Image(), link->Image());
  EXPECT_EQ(from->Msg(MSG_OCGetData, 1), static_cast<IMObject*>(link->Image()));
  EXPECT_EQ(to->Msg(MSG_OCGetData, 3), nullptr);
  const uint32_t id = copy->DbId();
  ASSERT_TRUE(to->SaveAs(FromUtf8(Path("to.vmdwg")).c_str())) << ToUtf8(to->LastAlert());
  CVelFile* back = LoadDoc(Path("to.vmdwg"));
  ASSERT_NE(back, nullptr);
  auto* loaded = dynamic_cast<CVelXLink*>(static_cast<IMObject*>(back->Msg(MSG_IdxGet, MpU32(id))));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_cacheId, 2u);
  EXPECT_EQ(Width(loaded->Image()), 7);
}

// What older builds wrote: a new drawing without either record, and the
// records of a file they read, kept as read wherever they stood. Both load;
// the next save writes the stores' own records after the tables, the cache's
// without the items no object of the drawing claimed at the load.
TEST_F(DocStoresTest, FilesOfOlderBuildsLoad) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool held;           // the items and names of the records are there
    const char* stores;  // what the saved file holds, as the peer prints it
  };
  const std::vector<uint8_t> cache =
      Cache130(3, {{0, u"first", u"", 1, 2, u"one"}, {2, u"third", u"3rd", 4, 5, u"three"}});
  const std::vector<uint8_t> index = Index131({{5, u"Sheet"}, {10, u"Line"}});
  const Case cases[] = {
      {"no store records",
       File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Line49(10), vtest::End()}), false,
       "130 slots 0\n131\n"},
      {"records kept after the tables",
       File49(
           {Header49(), cache, index, Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Line49(10), vtest::End()}),
       true, "130 slots 3\n131 5:'Sheet' 10:'Line'\n"},
      {"records kept after the entities",
       File49(
           {Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Line49(10), vtest::End(), index, cache}),
       true, "130 slots 3\n131 5:'Sheet' 10:'Line'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("old.vmdwg");
    WriteFile(path, c.file);
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->ReadOnly());
    EXPECT_EQ(Sheets(d).size(), 1u);
    void* line = d->Msg(MSG_IdxGet, MpU32(10));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(d->Msg(MSG_OCGetData, 3)), c.held ? u"three" : u"(none)");
    EXPECT_EQ(Text(d->Msg(MSG_OCGetData, 1)), c.held ? u"one" : u"(none)");
    EXPECT_EQ(d->Msg(MSG_OCGetData, 2), nullptr);
    EXPECT_EQ(d->Msg(MSG_NOIFindObj, MpPtr(u"line")), c.held ? line : nullptr);
    ASSERT_TRUE(d->SaveAs(FromUtf8(Path("new.vmdwg")).c_str())) << ToUtf8(d->LastAlert());
    EXPECT_EQ(PeerStores(Path("new.vmdwg")),
              std::string("stopped None\n0 0 0 0 0 0 130 131 36\n") + c.stores + "ok\n");
  }
}

// A damaged record of either store (a count past its end, a text without
// its terminator, a payload past its end, a frame alone) crashes nothing and
// loses nothing: the rest of the drawing loads and stays editable, what the
// store read before stays, and the record goes back into the file as it was
// read, before the store's own; loading and saving that file again keeps it
// once, unchanged.
TEST_F(DocStoresTest, DamagedRecordsAreKeptAndTheDrawingLoads) {
  std::vector<uint8_t> countPast = Cache130(2, {{0, u"a", u"", 1, 2, u"x"}});
  countPast[12] = 9;
  std::vector<uint8_t> openName = Cache130(1, {{0, u"name", u"", 1, 2, u"text"}});
  openName.resize(openName.size() - 2);  // the payload's terminator
  std::vector<uint8_t> png = Cache130(1, {});
  {
    RecWriter w(&png);
    png[12] = 1;
    w.Put32(0);
    PutName(w, u"img");
    PutName(w, u"");
    for (uint32_t v : {1u, 2u, 2u, 0u, 1000u}) w.Put32(v);  // A, B, kind 2, 0, then 1000 bytes of PNG
    w.PutBytes("\x89PNG", 4);
  }
  std::vector<uint8_t> indexPast = Index131({{7, u"x"}});
  indexPast[8] = 3;
  std::vector<uint8_t> indexOpen = Index131({{7, u"name"}});
  indexOpen.resize(indexOpen.size() - 2);
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> record;
  };
  const Case cases[] = {
      {"cache: entry count past the record", 130, countPast},
      {"cache: text without terminator", 130, Resized(openName)},
      {"cache: image bytes past the record", 130, Resized(png)},
      {"cache: frame alone", 130, vtest::Rec49(130, 0, {1, 2, 3, 4})},
      {"index: entry count past the record", 131, indexPast},
      {"index: name without terminator", 131, Resized(indexOpen)},
  };
  const std::vector<uint8_t> goodCache = Cache130(1, {{0, u"kept", u"", 1, 2, u"before"}});
  const std::vector<uint8_t> goodIndex = Index131({{10, u"Line"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool cache = c.type == 130;
    const std::string path = Path("damaged.vmdwg");
    WriteFile(path, File49({Header49(), cache ? goodCache : goodIndex, c.record, Sheet49(5, 0x82, u"COMMON"),
                            vtest::Begin(), Line49(10), vtest::End()}));
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->ReadOnly()) << ToUtf8(d->LoadProblem());
    ASSERT_EQ(Sheets(d).size(), 1u);
    ASSERT_NE(d->Msg(MSG_IdxGet, MpU32(10)), nullptr) << "the drawing after the record is read";
    if (cache)
      EXPECT_EQ(Text(d->Msg(MSG_OCGetData, 1)), u"before");
    else
      EXPECT_EQ(AsU32(d->Msg(MSG_NOIFindId, MpPtr(u"line"))), 10u);
    ASSERT_EQ(d->KeptStoreRecords(c.type).size(), 1u);
    EXPECT_EQ(d->KeptStoreRecords(c.type)[0], c.record);
    EXPECT_TRUE(d->KeptStoreRecords(cache ? 131 : 130).empty());

    const std::string saved = Path("saved.vmdwg");
    ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
    const std::string peer = PeerStores(saved);
    EXPECT_EQ(peer.substr(0, peer.find('\n', 13) + 1),
              std::string("stopped None\n0 0 0 0 0 0 ") + (cache ? "130 130 131" : "130 131 131") + " 36\n");
    EXPECT_NE(peer.find(cache ? "130 damaged\n130 slots 1\n" : "130 slots 0\n131 damaged\n131 10:'Line'\n"),
              std::string::npos)
        << peer;
    const std::vector<uint8_t> bytes = ReadFile(saved);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), c.record.begin(), c.record.end()), bytes.end())
        << "the damaged record is in the file as it was read";

    CVelFile* again = LoadDoc(saved);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->KeptStoreRecords(c.type).size(), 1u);
    EXPECT_EQ(again->KeptStoreRecords(c.type)[0], c.record);
    const std::string saved2 = Path("saved2.vmdwg");
    ASSERT_TRUE(again->SaveAs(FromUtf8(saved2).c_str()));
    const std::vector<uint8_t> bytes2 = ReadFile(saved2);
    const auto first = std::search(bytes2.begin(), bytes2.end(), c.record.begin(), c.record.end());
    ASSERT_NE(first, bytes2.end());
    EXPECT_EQ(std::search(first + 1, bytes2.end(), c.record.begin(), c.record.end()), bytes2.end())
        << "kept once";
  }
}

}  // namespace

}  // namespace doc_stores_test
