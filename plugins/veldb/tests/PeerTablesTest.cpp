// The tables in whole drawing files judged by the outside python3 reader:
// it finds the table records and their entries (nested below version 40,
// the table's sub-list from 40), decodes the entries' fields by the record
// layouts, and writes the file again; we read its file back into tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "PythonPeer.h"
#include "TablesTestUtil.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "file/DrawingWriter.h"
#include "tables/ColorDefTbl.h"
#include "tables/FontTbl.h"
#include "tables/Grid0.h"
#include "tables/GridTbl.h"
#include "tables/LayerTbl.h"

namespace peer_tables_test {

namespace {

using namespace veldb;
using vtest::TestDoc;

// Prints every table record and entry as the peer sees it: kind, id, and
// the entry's number and name decoded from the record layouts.
const char kPeerTables[] = R"(
import struct, sys
sys.path.insert(0, PEERDIR)
import velfile
d = velfile.read_file(PATH)
v = d['header']['version']
def name(body, at):
    if v >= 40:
        end = at
        while body[end:end + 2] != b'\0\0':
            end += 2
        return body[at:end].decode('utf-16-le')
    return body[at:body.index(b'\0', at)].decode('latin-1')
def entry(kind, body):
    if kind == 129:
        return '%d %s' % (struct.unpack_from('<H', body)[0], name(body, 8))
    if kind == 130:
        return '%d %s' % (struct.unpack_from('<H', body)[0], name(body, 12))
    if kind in (145, 146, 147, 148):
        return '%d %s' % (struct.unpack_from('<I', body)[0], name(body, 9))
    return ''
tables = {2: 145, 4: 129, 8: 130}
print('stopped', d['stopped'])
for r in d['records']:
    body = bytes.fromhex(r['body'])
    print('table', r['kind'], len(body))
    # Below version 40 the entries follow the table's fixed part (5 bytes
    # for grids, 9 for layers and fonts), each after its 32-bit length,
    # until a 32-bit 0.
    o = 5 if r['kind'] == 2 else 9
    while v < 40 and r['kind'] in tables and o + 4 <= len(body):
        n = struct.unpack_from('<I', body, o)[0]
        if n == 0:
            break
        data = body[o + 4:o + n]
        o += n
        k = tables.get(r['kind'], 0)
        if k == 145:
            k = 145 + struct.unpack_from('<I', data)[0]
        print(' nested', entry(k, data))
    for c in r['children']:
        print(' entry', c['kind'], c['id'] > 0, entry(c['kind'], bytes.fromhex(c['body'])))
if REWRITE:
    open(PATH + '.peer', 'wb').write(velfile.build({'version': v, 'records': d['records'], 'keep_header': None}))
)";

// doc is declared first so that it outlives the tables that point to it. Tables built with false
// start with entries of their own: the peer is expected to list Rectangular, MERGE, STANDARD and
// three fonts that Fill does not add.
struct Tables {
  TestDoc doc;
  CVelGridTbl grids{&doc, false};
  CVelLayerTbl layers{&doc, false};
  CVelFontTbl fonts{&doc, false};
  CVelColorDefTbl colours{&doc};
};

void Fill(Tables* t) {
  t->grids.SetCurId(t->grids.Add(kGridHex, u"hex", -1)->Id());
  t->layers.SetCurId(t->layers.Add(u"walls", -1)->Id());
  // The new font is not made current, so Arial must still be the current one after the round trip.
  t->fonts.Add(u"romant.shx", false, -1);
  t->colours.Set(3, 0xFF112233);
}

// Reads the tables of a file through the record walk.
struct TableSet {
  CVelGridTbl* grids;
  CVelLayerTbl* layers;
  CVelFontTbl* fonts;
  CVelColorDefTbl* colours;
};

// Does one of two jobs, depending on current: a top-level record picks a table by its kind, and a
// child record goes to the table that was returned for its parent.
class TableSink : public IWalkSink {
 public:
  TableSink(TableSet t, uint32_t version) : m_t(t), m_version(version) {}
  void* OnRecord(const RecordRef& rec, void* current, uint32_t*, bool*) override {
    CBDScan s(rec.start, rec.length);
    // The walk is started with the sink itself as current, which marks the top level.
    if (current != this) {
      auto* table = static_cast<CVelTable*>(current);
      // Once ok is false it stays false, and the short-circuit skips the later reads.
      ok = ok && table->ReadEntryRecord(s, m_version);
      return nullptr;
    }
    CVelTable* table = nullptr;
    switch (rec.kind) {
      case kKindGridTbl:
        table = m_t.grids;
        break;
      case kKindLayerTbl:
        table = m_t.layers;
        break;
      case kKindFontTbl:
        table = m_t.fonts;
        break;
      // The colour table is read whole from its one record, so no table is handed on for children.
      case kKindColorTbl:
        ok = ok && m_t.colours->ReadRecord(s, m_version);
        return nullptr;
      default:
        ok = false;
        return nullptr;
    }
    ok = ok && table->ReadRecord(s, m_version);
    // Returned as a CVelTable pointer, the same type the cast from void* above expects; a pointer
    // to the derived class could hold another address.
    return table;
  }
  bool ok = true;

 private:
  TableSet m_t;
  uint32_t m_version;
};

// The same tables built with true. The font count of 4 checked at the end shows that the file's
// entries do not join a second set of starting ones.
struct ReadTables {
  TestDoc doc;
  CVelGridTbl grids{&doc, true};
  CVelLayerTbl layers{&doc, true};
  CVelFontTbl fonts{&doc, true};
  CVelColorDefTbl colours{&doc};
};

TEST(PeerTables, PeerReadsOurTablesAndWeReadItsFile) {
  const std::string dir = "/tmp/veltables_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  for (uint32_t version : {49u, 25u}) {
    const std::string path = dir + (version >= 40 ? "/t.vmdwg" : "/t.vmd");
    Tables t;
    Fill(&t);
    DrawingWriter w(version);
    // The order of these writes is the order of the tables in the expected text: kinds 2, 4, 8 and
    // 20.
    ASSERT_TRUE(t.grids.Write(w) && t.layers.Write(w) && t.fonts.Write(w) && t.colours.Write(w));
    std::string msg;
    ASSERT_TRUE(w.Finish(path, false, &msg)) << msg;

    // REWRITE makes the script also save the records it read as a second file, named path plus
    // ".peer".
    const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                               "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\nREWRITE = True\n" +
                               kPeerTables;
    std::string out, err;
    ASSERT_TRUE(
        vtest::RunPython(script, "", &out, &err, "the drawing file is judged by the outside python3 reader"))
        << err;
    std::string want = "stopped None\n";
    // From version 40 a line reads "entry 129 True 256 walls", where True is the peer's test that
    // the id is above 0. The nested form shows neither kind nor id and reads "nested 256 walls".
    auto line = [&](uint32_t kind, const std::string& rest) {
      want += version >= 40 ? " entry " + std::to_string(kind) + " True " + rest + "\n"
                            : " nested " + rest + "\n";
    };
    // Below version 40 the entries lie inside the table's body, so BodySize has to count them as
    // well.
    want += "table 2 " + std::to_string(t.grids.BodySize(version)) + "\n";
    line(145, "0 Rectangular");
    // The peer works out a nested grid's kind as 145 plus its first number, so the hex grid with
    // number 3 is kind 148.
    line(148, "3 hex");
    want += "table 4 " + std::to_string(t.layers.BodySize(version)) + "\n";
    line(129, "0 MERGE");
    line(129, "1 STANDARD");
    // The added layer gets number 256, not the 2 that would follow STANDARD, while the added font
    // takes the next number, 3.
    line(129, "256 walls");
    want += "table 8 " + std::to_string(t.fonts.BodySize(version)) + "\n";
    line(130, "0 Arial");
    line(130, "1 smooth.fnt");
    line(130, "2 simplex.shx");
    line(130, "3 romant.shx");
    want += "table 20 1032\n";
    EXPECT_EQ(out, want) << version;

    // The peer's own file of the same records, read back into tables.
    DrawingData data;
    ASSERT_TRUE(ReadDrawingData(path + ".peer", &data)) << data.message;
    ReadTables back;
    TableSink sink({&back.grids, &back.layers, &back.fonts, &back.colours}, version);
    const WalkResult r = WalkDrawing(data, &sink, sink);
    ASSERT_FALSE(r.damaged) << r.reason;
    ASSERT_TRUE(sink.ok);
    // Loaded runs after all records are in and before the current entries are asked for. The casts
    // give the braced list one element type, without which the loop could not deduce it.
    for (CVelTable* tb : {static_cast<CVelTable*>(&back.grids), static_cast<CVelTable*>(&back.layers),
                          static_cast<CVelTable*>(&back.fonts)})
      tb->Loaded(version);
    EXPECT_EQ(back.grids.CurGrid()->Name(), u"hex") << version;
    EXPECT_EQ(back.layers.CurLayer()->Name(), u"walls") << version;
    EXPECT_EQ(back.fonts.Cur()->Name(), u"Arial") << version;
    EXPECT_EQ(back.fonts.Count(), 4u);
    EXPECT_EQ(back.colours.Get(3), 0xFF112233u);
    EXPECT_TRUE(back.doc.warnings.empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace peer_tables_test
