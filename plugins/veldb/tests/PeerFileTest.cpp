// Our drawing files judged by the outside python3 reader (tests/peer), and
// its files read by us: the nesting, the frames and the common entity
// headers must agree, in both written versions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "PythonPeer.h"
#include "RecordTestUtil.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "file/DrawingWriter.h"
#include "file/EntHeader.h"
#include "file/VelHdr.h"

namespace peer_file_test {

namespace {

using namespace veldb;
namespace fs = std::filesystem;

// One line per record in walk order: depth, type, kind, id, colour (hex),
// pen width, layer, fill style (number below version 40) and fill colour;
// "-" for what a record does not have.
const char kPeerSummary[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velfile
d = velfile.read_file(PATH)
def g(h, k):
    return h.get(k, '-') if h else '-'
def walk(recs, depth):
    for r in recs:
        h = r.get('header')
        fill = (h or {}).get('fill') or {}
        style = fill.get('style', g(h, 'fill_style_number'))
        colour = fill.get('colour', g(h, 'fill_colour'))
        print(depth, r['type'], r.get('kind', '-'), r.get('id', g(h, 'id')),
              '%x' % h['colour'] if h else '-', g(h, 'pen'), g(h, 'layer'), style,
              '%x' % colour if colour != '-' else '-')
        walk(r['children'], depth + 1)
print('version', d['header']['version'], 'stopped', d['stopped'])
walk(d['records'], 0)
)";

// The script reads PEERDIR and PATH as plain variables, so their assignments go in front of it.
// Both are pasted into single-quoted Python literals, so neither path may hold a quote or a
// backslash. The result is empty when Python fails, so callers look at err before comparing.
std::string PeerSummary(const std::string& path, std::string* err) {
  std::string script = kPeerSummary;
  script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer'\nPATH = '" + path +
           "'\n" + script;
  std::string out;
  if (!vtest::RunPython(script, "", &out, err, "the drawing file is judged by the outside python3 reader"))
    return {};
  return out;
}

struct Ent {
  uint32_t type, id, colour, pen, layer;
  bool fill;
};

// Writes one entity record: the header fields, then data as its body. It returns void because
// ASSERT_TRUE needs that, and a failed assertion leaves only this helper, not the test that called
// it.
void WriteEnt(DrawingWriter& w, const Ent& e, const std::vector<uint8_t>& data = {}) {
  IRecordIds ids;
  EntHeader h;
  h.type = e.type;
  h.objectId = e.id;
  h.colour = e.colour;
  h.penWidth = e.pen;
  h.layer = e.layer;
  // Set for every entity, but e.fill decides whether it counts: type 6 reads back as 4 ff00ff00 in
  // version 49 and as 4 ff00 in version 25, the others as dashes or zeros.
  h.fill = {4, 0xFF00FF00, 0};
  const size_t at = w.BeginRecord();
  WriteEntHeader(w.Out(), w.Version(), e.fill, h, ids, 0);
  w.Out().PutBytes(data.data(), data.size());
  ASSERT_TRUE(w.EndRecord(at));
}

class PeerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a pointer to a literal.
    char dir[] = "/tmp/velpeerXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string m_dir;
};

// Writes the same five entities in both versions: 36 holds 2 and 10, 10 holds 6, and 99 stands
// alone at the top. The tree the peer prints must match to the character.
TEST_F(PeerFileTest, OurFilesReadByThePeer) {
  struct Case {
    uint32_t version;
    // The line "1 2 - 7 ff0000ff 2 3 - -" means depth 1, type 2, no kind, id 7, colour ff0000ff,
    // pen 2, layer 3 and no fill. In version 25 the same entity gives id 0, colour ff without its
    // top byte, and 0 0 for the fill.
    const char* expected;
  } const cases[] = {
      {49,
       "version 49 stopped None\n"
       "0 0 0 0 - - - - -\n"
       "0 0 4 2 - - - - -\n"
       "1 0 129 3 - - - - -\n"
       "0 36 - 6 ff000000 0 0 - -\n"
       "1 2 - 7 ff0000ff 2 3 - -\n"
       "1 10 - 8 ff000000 0 0 - -\n"
       "2 6 - 9 ff000000 1 0 4 ff00ff00\n"
       "0 99 - 11 ff000000 0 0 - -\n"},
      // Version 25: colours in their old form, numbers for styles and
      // layers, no ids kept.
      {25,
       "version 25 stopped None\n"
       "0 0 0 - - - - - -\n"
       "0 0 4 - - - - - -\n"
       "0 36 - 0 0 0 0 0 0\n"
       "1 2 - 0 ff 2 3 0 0\n"
       "1 10 - 0 0 0 0 0 0\n"
       "2 6 - 0 0 1 0 4 ff00\n"
       "0 99 - 0 0 0 0 0 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    DrawingWriter w(c.version);
    CVelHdr hdr;
    hdr.WriteRecord(w.Out(), c.version, true);
    if (c.version >= kVersionWide) {
      // The last argument, 2, equals the two body bytes that Put16 adds next. The entry below
      // passes 0 there and is closed through BeginRecord and EndRecord instead.
      WriteBlockFrame(w.Out(), c.version, 0, 4, 2, 2);
      w.Out().Put16(1);
      // What is written between BeginSublist and EndSublist becomes the children of the record
      // before it, so the peer finds kind 129 at depth 1.
      ASSERT_TRUE(w.BeginSublist());
      const size_t at = w.BeginRecord();
      WriteBlockFrame(w.Out(), c.version, 0, 129, 3, 0);
      w.Out().Put32(0);
      WriteRecStr(w.Out(), c.version, u"Walls");
      ASSERT_TRUE(w.EndRecord(at));
      ASSERT_TRUE(w.EndSublist());
    } else {
      WriteBlockFrame(w.Out(), c.version, 0, 4, 0, 0);
    }
    WriteEnt(w, {36, 6, 0xFF000000, 0, 0, false}, {'C', 0, 0, 0});
    ASSERT_TRUE(w.BeginSublist());
    WriteEnt(w, {2, 7, 0xFF0000FF, 2, 3, false}, std::vector<uint8_t>(32, 0));
    WriteEnt(w, {10, 8, 0xFF000000, 0, 0, false});
    // Opened right after type 10, so type 6 lands at depth 2. Both lists must be closed before
    // type 99 is written, or it would print deeper than depth 0.
    ASSERT_TRUE(w.BeginSublist());
    WriteEnt(w, {6, 9, 0xFF000000, 1, 0, true}, std::vector<uint8_t>(24, 0));
    ASSERT_TRUE(w.EndSublist());
    ASSERT_TRUE(w.EndSublist());
    WriteEnt(w, {99, 11, 0xFF000000, 0, 0, false}, {1, 2, 3});
    const std::string path = m_dir + (c.version == 49 ? "/ours.vmdwg" : "/ours.vm7");
    std::string message;
    ASSERT_TRUE(w.Finish(path, false, &message)) << message;

    std::string err;
    const std::string summary = PeerSummary(path, &err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(summary, c.expected);
  }
}

// Files the peer writes from a description: we find the same records, the
// same nesting and the same entity headers.
TEST_F(PeerFileTest, PeerFilesReadByUs) {
  struct Case {
    uint32_t version;
    // Version 25 keeps no ids, so 0 comes back, and layers and fill styles pass through the Ids
    // class below. An omitted layer counts as 0 and reads as 3000.
    const char* expected;
  } const cases[] = {
      {49,
       "0 2 21 ff0000ff 2 7\n"
       "0 10 22 ff000000 0 0\n"
       "1 6 23 ff00ff00 1 7 fill 5 ff0000ff\n"
       "1 99 24 ff000000 0 0\n"},
      {25,
       "0 2 0 ff0000ff 2 3007\n"
       "0 10 0 ff000000 0 3000\n"
       "1 6 0 ff00ff00 1 3007 fill 1005 ff0000ff\n"
       "1 99 0 ff000000 0 3000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string path = m_dir + (c.version == 49 ? "/peer.vmdwg" : "/peer.vm7");
    // Version 25 takes colours in their old form (direct colours without
    // alpha) and numbers for fill styles.
    const bool old = c.version < kVersionWide;
    std::ostringstream layout;
    // The stream prints the colours in decimal, as JSON has no hexadecimal: 0xFF0000FF goes out as
    // 4278190335. The type 6 header gives its fill in both forms, as an object and as separate
    // numbers, so one layout serves both versions.
    layout << "{\"version\": " << c.version << ", \"records\": ["
           << "{\"type\": 2, \"header\": {\"colour\": " << (old ? 0x0000FF : 0xFF0000FF)
           << ", \"pen\": 2, \"layer\": 7, \"id\": 21}, \"body\": \"00112233\"},"
           << "{\"type\": 10, \"header\": {\"colour\": " << (old ? 0 : 0xFF000000)
           << ", \"id\": 22}, \"children\": ["
           << "{\"type\": 6, \"header\": {\"colour\": " << (old ? 0x00FF00 : 0xFF00FF00)
           << ", \"pen\": 1, \"layer\": 7, \"id\": 23, \"fill\": {\"style\": 5, \"colour\": 4278190335}, "
           << "\"fill_style_number\": 5, \"fill_colour\": 255}, \"body\": \"\"},"
           << "{\"type\": 99, \"header\": {\"colour\": " << (old ? 0 : 0xFF000000)
           << ", \"id\": 24}, \"body\": \"0102\"}"
           << "]}]}";
    const std::string script =
        "import sys, json\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
        "/plugins/veldb/tests/peer')\nimport velfile\nlayout = json.loads(sys.stdin.read())\n"
        "open('" +
        path + "', 'wb').write(velfile.build(layout))\n";
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython(script, layout.str(), &out, &err, "the peer writes the drawing file"))
        << err;

    DrawingData d;
    ASSERT_TRUE(ReadDrawingData(path, &d)) << d.message;
    ASSERT_FALSE(d.damaged);
    // The peer writes no ids into files below version 40; header colours
    // pass through the legacy conversion there.
    class Ids : public IRecordIds {
     public:
      bool legacy = false;
      // The different offsets show which hook a value went through: style 5 becomes 1005 and layer
      // 7 becomes 3007.
      uint32_t FillStyleNumToId(uint32_t n) override { return 1000 + n; }
      uint32_t LayerCheckId(uint32_t l) override { return 3000 + l; }
      uint32_t ConvertColor(uint32_t colour) override { return legacy ? ConvertLegacyColor(colour) : colour; }
    } ids;
    ids.legacy = old;
    struct Sink : IWalkSink {
      IRecordIds* ids;
      bool idsKept;
      uint32_t version;
      std::string summary;
      // OnRecord hands out the addresses of these ints, so each has its own allocation; ints held
      // directly in the vector would move when it grows.
      std::vector<std::unique_ptr<int>> depths;
      void* OnRecord(const RecordRef& rec, void* current, uint32_t*, bool*) override {
        // The pointer returned for a record comes back as current for its children. Type 10 at
        // depth 0 returns a pointer to 1, so types 6 and 99 below it read depth 1; null means the
        // top level.
        const int depth = current ? *static_cast<int*>(current) : 0;
        CBDScan s(rec.start, rec.length);
        EntHeader h;
        const bool fill = rec.type == 6;
        // OnRecord returns a value, so ASSERT cannot be used here; the word "damaged" in the
        // summary makes the final comparison fail instead.
        if (!ReadEntHeader(s, version, fill, idsKept, *ids, &h)) summary += "damaged ";
        char line[160];
        std::snprintf(line, sizeof line, "%d %u %u %x %u %u", depth, h.type, h.objectId, h.colour, h.penWidth,
                      h.layer);
        summary += line;
        if (fill) {
          std::snprintf(line, sizeof line, " fill %u %x", h.fill.style, h.fill.colour);
          summary += line;
        }
        summary += "\n";
        depths.push_back(std::make_unique<int>(depth + 1));
        return depths.back().get();
      }
    } sink;
    sink.ids = &ids;
    sink.idsKept = d.header.idsKept;
    sink.version = d.header.version;
    const WalkResult r = WalkDrawing(d, nullptr, sink);
    EXPECT_FALSE(r.damaged) << r.reason;
    EXPECT_EQ(sink.summary, c.expected);
  }
}

}  // namespace

}  // namespace peer_file_test
