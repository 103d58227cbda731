// Attributes in a drawing file: each attribute record becomes a live
// attribute of the entity whose sublist holds it and is written back byte
// for byte; a record no attribute can read is kept as it stands, takes no
// id, and is never read past its length.
#include <functional>

#include "DocTestUtil.h"
#include "PythonPeer.h"
#include "tarne/Attributes.h"

namespace attribute_file_test {

namespace {

using namespace vdoc;

// The peer's view of the attribute records: "kind body" per record, the
// body being everything after the type and kind words.
const char kPeerAttributes[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velfile
d = velfile.read_file(PATH)
def walk(recs):
    for r in recs:
        if r['type'] == 254:
            print(r['kind'], r['body'])
        walk(r['children'])
print('stopped', d['stopped'])
walk(d['records'])
)";

std::string PeerAttributes(const std::string& path) {
  const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\n" + kPeerAttributes;
  std::string out, err;
  if (!vtest::RunPython(script, "", &out, &err,
                        "the attribute records are judged by the outside python3 reader"))
    return "python3 failed: " + err;
  return out;
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// An attribute record: {length, 254, type, object id} and the body.
std::vector<uint8_t> Atr(uint16_t type, uint32_t id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(static_cast<uint32_t>(12 + body.size()));
  w.Put16(254);
  w.Put16(type);
  w.Put32(id);
  w.PutBytes(body.data(), body.size());
  return out;
}

std::vector<uint8_t> Text(const std::u16string& s) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  for (char16_t c : s) w.Put16(static_cast<uint16_t>(c));
  w.Put16(0);
  return out;
}

std::vector<uint8_t> U32s(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  for (uint32_t v : values) w.Put32(v);
  return out;
}

std::vector<uint8_t> Doubles(std::initializer_list<double> values) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  for (double v : values) w.PutDouble(v);
  return out;
}

using vtest::Cat;

class AttributeFileTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    RegisterAtrFactories();
  }
  // The drawing every case starts from: a sheet with the line, loaded and
  // saved once so that it carries the default tables as the document
  // writes them; without the sheet's end marker, so that the line is its
  // last record. Empty when it could not be made.
  std::vector<uint8_t> Base() {
    const std::string seed = Path("seed.vmdwg");
    WriteFile(seed,
              File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Line49(10), vtest::End()}));
    CVelFile* s = LoadDoc(seed);
    const std::string basePath = Path("base.vmdwg");
    if (!s || !s->SaveAs(FromUtf8(basePath).c_str())) return {};
    std::vector<uint8_t> base = ReadFile(basePath);
    if (base.size() < 5 || std::vector<uint8_t>(base.end() - 5, base.end()) != vtest::End()) return {};
    base.resize(base.size() - 5);
    return base;
  }
};

// The text an attribute answers; "(none)" for no answer.
std::u16string AtrText(IMObject* a) {
  const auto* t = static_cast<const char16_t*>(a->Msg(MSG_AtrGetText, 0));
  return t ? t : u"(none)";
}

TEST_F(AttributeFileTest, AttributeRecordsLoadLiveAndSaveUnchanged) {
  const std::vector<uint8_t> base = Base();
  ASSERT_FALSE(base.empty());

  const std::vector<uint8_t> tip = Atr(1, 501, Text(u"Pump P-101"));
  const std::vector<uint8_t> notify = Atr(2, 502, U32s({2, 7, 9}));
  const std::vector<uint8_t> link = Atr(3, 503, Cat({U32s({1, 10, 12}), Doubles({0, 0, 0, 1, 2, 0})}));
  const std::vector<uint8_t> tag = Atr(5, 504, Cat({Text(u"floor"), {0}, Text(u"2")}));
  const std::vector<uint8_t> toolbar = Atr(6, 505, Cat({{0}, Text(u"Pumps"), U32s({200, 300})}));
  // An attribute type no factory makes; its bytes 26..29 look like an id.
  const std::vector<uint8_t> unknownType =
      Atr(9, 506, Cat({std::vector<uint8_t>(14, 0), U32s({0x00412345})}));

  using Check = std::function<void(IMObject * first)>;
  const Check noCheck = [](IMObject*) {};
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;     // after the line, inside the sheet
    std::vector<uint8_t> written;  // what the save puts there (empty: the tail)
    uint32_t owner;                // the object whose sublist holds the records
    std::vector<uint32_t> types;   // the class codes in that sublist
    Check live;                    // asked of the first object there
  } const cases[] = {
      {"every kind under one line",
       Cat({vtest::Begin(), tip, notify, link, tag, toolbar, vtest::End()}),
       {},
       10,
       {0x600FE, 0x600FE, 0x600FE, 0x600FE, 0x600FE},
       [](IMObject* first) {
         EXPECT_EQ(AtrText(first), u"Pump P-101");
         IDbObject* e = static_cast<IDbObject*>(first)->DbParent();
         ASSERT_NE(e->DbFindAtr(DBATR_TOOLTIP, nullptr), nullptr);
         std::u16string name = u"FLOOR", value = u"2";
         EXPECT_NE(e->DbFindTag(name.data(), value.data(), nullptr), nullptr);
         std::u16string barName = u"pumps";
         IAttribute* bar = e->DbFindToolbar(barName.data());
         ASSERT_NE(bar, nullptr);
         EXPECT_EQ(AtrText(AsObj(bar)), u"Pumps");
         auto* ref = AsObj(e->DbFindAtr(DBATR_LINKREF, nullptr));
         ASSERT_NE(ref, nullptr);
         const auto* pt = static_cast<const GPOINT3D*>(ref->Msg(MSG_AtrGetEvent, MpU32(1)));
         ASSERT_NE(pt, nullptr);
         EXPECT_EQ(pt->x, 1.0);
         EXPECT_EQ(pt->y, 2.0);
         EXPECT_EQ(ref->Msg(MSG_AtrGetEvent, MpU32(2)), nullptr);
       }},
      // A tooltip whose text has no terminator: kept, not read past.
      {"tooltip without its terminator",
       Cat({vtest::Begin(), Atr(1, 507, {'A', 0, 'B', 0}), vtest::End()}),
       {},
       10,
       {0x600FF},
       [](IMObject* first) { EXPECT_EQ(AtrText(first), u"(none)"); }},
      {"notify count past the record",
       Cat({vtest::Begin(), Atr(2, 508, U32s({1000, 7})), vtest::End()}),
       {},
       10,
       {0x600FF},
       noCheck},
      {"link reference cut short",
       Cat({vtest::Begin(), Atr(3, 509, U32s({1, 10, 12})), vtest::End()}),
       {},
       10,
       {0x600FF},
       noCheck},
      // Shorter than its own frame.
      {"record of 10 bytes",
       Cat({vtest::Begin(), {10, 0, 0, 0, 254, 0, 1, 0, 0, 0}, vtest::End()}),
       {},
       10,
       {0x600FF},
       noCheck},
      {"unknown attribute type",
       Cat({vtest::Begin(), unknownType, tip, vtest::End()}),
       {},
       10,
       {0x600FF, 0x600FE},
       noCheck},
      // A record kept for its unknown type cannot carry a live attribute:
      // the attribute is kept as well.
      {"under a kept record",
       Cat({Ent49(99, 11), vtest::Begin(), tip, vtest::End()}),
       {},
       11,
       {0x600FF},
       noCheck},
      // A tag whose length runs past its body reads as if it were exact.
      {"tag with bytes after its body",
       Cat({vtest::Begin(), Atr(5, 510, Cat({Text(u"k"), {0}, Text(u"v"), {0xEE, 0xEE}})), vtest::End()}),
       Cat({vtest::Begin(), Atr(5, 510, Cat({Text(u"k"), {0}, Text(u"v")})), vtest::End()}),
       10,
       {0x600FE},
       [](IMObject* first) { EXPECT_EQ(AtrText(first), u"k"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = Path("in" + std::to_string(n) + ".vmdwg");
    const std::string out = Path("out" + std::to_string(n) + ".vmdwg");
    ++n;
    WriteFile(in, Cat({base, c.tail, vtest::End()}));
    CVelFile* d = LoadDoc(in);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->LoadProblem().empty()) << ToUtf8(d->LoadProblem());
    auto* owner = static_cast<IDbObject*>(d->Msg(MSG_IdxGet, MpU32(c.owner)));
    ASSERT_NE(owner, nullptr);
    std::vector<uint32_t> types;
    IMObject* first = nullptr;
    for (IDbObject* o = owner->DbFirstSL(); o && o != owner->DbSLEnd(); o = o->DbNextMain()) {
      if (!first) first = o;
      types.push_back(o->DbOType());
    }
    EXPECT_EQ(types, c.types);
    if (first) c.live(first);
    // No id is taken from the bytes of a kept attribute record.
    EXPECT_EQ(d->Msg(MSG_IdxGet, MpU32(0x00412345)), nullptr);

    ASSERT_TRUE(d->SaveAs(FromUtf8(out).c_str())) << ToUtf8(d->LastAlert());
    const std::vector<uint8_t>& tail = c.written.empty() ? c.tail : c.written;
    EXPECT_EQ(ReadFile(out), Cat({base, tail, vtest::End()}));

    // The peer finds the same attribute records, in order.
    std::string want = "stopped None\n";
    for (size_t at = 0; at + 8 <= tail.size();) {
      const uint32_t len = tail[at] | tail[at + 1] << 8 | tail[at + 2] << 16 | uint32_t{tail[at + 3]} << 24;
      if (len > 5 && tail[at + 4] == 254)
        want += std::to_string(tail[at + 6] | tail[at + 7] << 8) + " " + Hex(&tail[at + 8], len - 8) + "\n";
      at += len;
    }
    EXPECT_EQ(PeerAttributes(out), want);
  }
}

// Files of version 25 carry attribute records in the same frame: a drawing
// saved there and read back has its attributes live again.
TEST_F(AttributeFileTest, AttributesLiveThroughAVersion25File) {
  const std::vector<uint8_t> base = Base();
  ASSERT_FALSE(base.empty());
  const std::string in = Path("in.vmdwg");
  WriteFile(in, Cat({base, vtest::Begin(), Atr(1, 501, Text(u"Pump P-101")),
                     Atr(5, 502, Cat({Text(u"floor"), {0}, Text(u"2")})), vtest::End(), vtest::End()}));
  CVelFile* d = LoadDoc(in);
  ASSERT_NE(d, nullptr);
  const std::string old = Path("plan.vm7");
  ASSERT_TRUE(d->SaveAs(FromUtf8(old).c_str())) << ToUtf8(d->LastAlert());
  CVelFile* back = LoadDoc(old);
  ASSERT_NE(back, nullptr);
  const std::vector<IDbObject*> sheets = Sheets(back);
  ASSERT_EQ(sheets.size(), 1u);
  IDbObject* line = sheets[0]->DbFirstSL();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->DbOType(), 0x60002u);
  auto* tip = AsObj(line->DbFindAtr(DBATR_TOOLTIP, nullptr));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(AtrText(tip), u"Pump P-101");
  std::u16string name = u"floor";
  EXPECT_NE(line->DbFindTag(name.data(), nullptr, nullptr), nullptr);
}

}  // namespace

}  // namespace attribute_file_test
