// What the document saves, judged by the outside python3 reader of the
// drawing file (tests/peer): the records, their ids and their nesting, in
// both written versions.
#include <algorithm>

#include "DocTestUtil.h"
#include "PythonPeer.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace doc_peer_test {

namespace {

using namespace vdoc;

// One line per record in walk order: depth, type, id ("-" when none).
const char kPeerShape[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velfile
d = velfile.read_file(PATH)
def walk(recs, depth):
    for r in recs:
        h = r.get('header') or {}
        kind = ['kind', r['kind']] if 'kind' in r else []
        print(depth, r['type'], r.get('id', h.get('id', '-')), *kind)
        walk(r['children'], depth + 1)
print('version', d['header']['version'], 'stopped', d['stopped'])
walk(d['records'], 0)
)";

std::string PeerShape(const std::string& path) {
  const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\n" + kPeerShape;
  std::string out, err;
  if (!vtest::RunPython(script, "", &out, &err, "the saved drawing is judged by the outside python3 reader"))
    return "python3 failed: " + err;
  return out;
}

class DocPeerTest : public DocTest {};

TEST_F(DocPeerTest, SavedDrawingReadsBackInThePeer) {
  // A sheet holding entities nested three levels, an unknown type among
  // them, and an object-cache record too short for the cache, which is kept
  // as read and written back in its place, before the cache's own record and
  // the named-object index's.
  const std::string from = Path("in.vmdwg");
  WriteFile(from,
            File49({Header49(), vtest::Rec49(130, 0, {1, 2, 3, 4}), Sheet49(5, 0x82, u"COMMON"),
                    vtest::Begin(), Ent49(97, 6), vtest::Begin(), Ent49(99, 7, {0xDE, 0xAD}), vtest::Begin(),
                    Ent49(98, 8), vtest::End(), vtest::End(), Ent49(98, 9), Line49(10), vtest::End()}));
  CVelFile* d = LoadDoc(from);
  ASSERT_NE(d, nullptr);
  auto* line = static_cast<IDbObject*>(d->Msg(MSG_IdxGet, MpU32(10)));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->DbOType(), 0x60002u);
  const std::string out = Path("out.vmdwg");
  ASSERT_TRUE(d->SaveAs(FromUtf8(out).c_str())) << ToUtf8(d->LastAlert());
  EXPECT_EQ(PeerShape(out),
            "version 49 stopped None\n"
            "0 0 0 kind 0\n"
            // The tables the file lacked, with their default entries.
            "0 0 11 kind 2\n"
            "1 0 12 kind 145\n"
            "0 0 13 kind 4\n"
            "1 0 14 kind 129\n"
            "1 0 15 kind 129\n"
            "0 0 16 kind 5\n"
            "1 0 17 kind 138\n"
            "1 0 18 kind 139\n"
            "0 0 19 kind 7\n"
            "1 0 20 kind 131\n"
            "1 0 21 kind 131\n"
            "0 0 22 kind 8\n"
            "1 0 23 kind 130\n"
            "1 0 24 kind 130\n"
            "1 0 25 kind 130\n"
            "0 130 -\n"
            "0 130 -\n"
            "0 131 -\n"
            "0 36 5\n"
            "1 97 6\n"
            "2 99 7\n"
            "3 98 8\n"
            "1 98 9\n"
            "1 2 10\n");
  // Saved again without a change, the file is the same byte for byte.
  CVelFile* again = LoadDoc(out);
  ASSERT_NE(again, nullptr);
  const std::string out2 = Path("out2.vmdwg");
  ASSERT_TRUE(again->SaveAs(FromUtf8(out2).c_str()));
  EXPECT_EQ(ReadFile(out2), ReadFile(out));
}

TEST_F(DocPeerTest, NewDrawingSavedInBothVersions) {
  struct Case {
    const char* name;
    const char* shape;
  };
  const Case cases[] = {
      // The header, the grid, layer, fill-style, line-style and font tables
      // (from version 40 with their entries as records of their own), the
      // records of the object cache and the named-object index, and the
      // COMMON sheet.
      {"plan.vmdwg",
       "version 49 stopped None\n0 0 0 kind 0\n0 0 1 kind 2\n1 0 2 kind 145\n0 0 3 kind 4\n1 0 4 kind 129\n"
       "1 0 5 kind 129\n0 0 6 kind 5\n1 0 7 kind 138\n1 0 8 kind 139\n0 0 9 kind 7\n1 0 10 kind 131\n"
       "1 0 11 kind 131\n0 0 12 kind 8\n1 0 13 kind 130\n1 0 14 kind 130\n1 0 15 kind 130\n0 130 -\n"
       "0 131 -\n0 36 16\n"},
      {"plan.vm7",
       "version 25 stopped None\n0 0 - kind 0\n0 0 - kind 2\n0 0 - kind 4\n0 0 - kind 5\n0 0 - kind 7\n"
       "0 0 - kind 8\n0 130 -\n0 131 -\n0 36 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVelFile* d = NewDoc(c.name);
    ASSERT_TRUE(d->SaveAs(FromUtf8(Path(c.name)).c_str())) << ToUtf8(d->LastAlert());
    EXPECT_EQ(PeerShape(Path(c.name)), c.shape);
  }
}

// A drawing spread as drafters draw (lines, filled circles, arcs, paths of
// eight points, polygons and texts at random over a 1000-unit square, many
// of them long, some in groups), written by the peer and saved by us in both
// versions: the files are byte for byte those the writer before the direct
// entity path wrote for it (tests/data/spread, see its README).
TEST_F(DocPeerTest, SpreadDrawingSavesTheSameBytesAsBefore) {
  const std::string from = Path("spread.vmdwg");
  const std::string script = "import sys, struct, random\nsys.path.insert(0, '" +
                             std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer')\nPATH = '" +
                             from + "'\n" + R"(
import velfile, velbodies as vb
rnd = random.Random(64)
def pt():
    return [round(rnd.uniform(0, 1000), 3), round(rnd.uniform(0, 1000), 3)]
def header(i):
    h = {"colour": 0xFF000000 | rnd.randrange(0x1000000), "pen": rnd.randrange(4)}
    if i % 5 == 1:
        h["fill"] = {"style": 0, "colour": 0xFF000000 | rnd.randrange(0x1000000), "third": 0}
    return h
def entity(i, rid):
    k = i % 6
    if k == 0:
        t, f = vb.LINE2, {"p1": pt(), "p2": pt()}
    elif k == 1:
        t, f = vb.CIR2, {"center": pt(), "radius": rnd.uniform(0.5, 400)}
    elif k == 2:
        t, f = vb.ARC2, {"center": pt(), "radius": rnd.uniform(0.5, 400),
                         "starting_angle": rnd.uniform(0, 6.28), "arc_width": rnd.uniform(0.1, 6.28)}
    elif k == 3:
        t, f = vb.PATH2, {"nodelist2": [pt() for _ in range(8)]}
    elif k == 4:
        t, f = vb.POLY2, {"nodelist2": [pt() for _ in range(rnd.randrange(3, 9))]}
    else:
        t, f = vb.TEXT2, {"origin": pt(), "text": "Room %d" % i,
                          "txstyle": {"height": rnd.uniform(0.5, 20), "bearing": rnd.uniform(0, 6.28)}}
    return vb.make_record(t, 49, f, header=header(i), record_id=rid)
kids, rid = [], 10
for i in range(600):
    kids.append(entity(i, rid))
    rid += 1
    if i % 97 == 96:
        group = vb.make_record(vb.GROUP, 49, {}, record_id=rid)
        rid += 1
        for j in range(7):
            group["children"].append(entity(i + j, rid))
            rid += 1
        kids.append(group)
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", 49)).hex()}
open(PATH, "wb").write(velfile.build({"version": 49, "records": [sheet]}))
)";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, "", &out, &err, "the peer writes the drawing file")) << err;
  CVelFile* d = LoadDoc(from);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(ToUtf8(d->LastAlert()), "");
  const std::string data = std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/data/spread/";
  for (const char* name : {"saved.vmdwg", "saved.vm7"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(d->SaveAs(FromUtf8(Path(name)).c_str())) << ToUtf8(d->LastAlert());
    const std::vector<uint8_t> want = ReadFile(data + name);
    ASSERT_FALSE(want.empty()) << "the fixture " << data << name << " is missing";
    const std::vector<uint8_t> got = ReadFile(Path(name));
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(diff.first == got.end() && diff.second == want.end())
        << "first difference at byte " << (diff.first - got.begin());
  }
}

}  // namespace

// A record whose coordinates or measures are not finite numbers is damaged:
// the drawing opens without it, and the finite records around it stay.
TEST_F(DocPeerTest, RecordsWithNonFiniteNumbersAreDropped) {
  const std::string path = Path("nonfinite.vmdwg");
  const std::string script = "import sys, struct, math\nsys.path.insert(0, '" +
                             std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer')\nPATH = '" +
                             path + "'\n" + R"(
import velfile, velbodies as vb
inf, nan = math.inf, math.nan
kids = [
    vb.make_record(vb.LINE2, 49, {"p1": [1, 2], "p2": [3, 4]}, record_id=10),
    vb.make_record(vb.CIR2, 49, {"center": [nan, 0], "radius": 1}, record_id=11),
    vb.make_record(vb.PATH2, 49, {"nodelist2": [[0, 0], [inf, 1], [2, 2]]}, record_id=12),
    vb.make_record(vb.ARC2, 49, {"center": [0, 0], "radius": 1, "starting_angle": -inf, "arc_width": 1},
                   record_id=13),
    vb.make_record(vb.LINE3, 49, {"p1": [0, 0, 0], "p2": [1, 1, nan]}, record_id=14),
    vb.make_record(vb.CIR2, 49, {"center": [5, 5], "radius": 2}, record_id=15),
]
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", 49)).hex()}
open(PATH, "wb").write(velfile.build({"version": 49, "records": [sheet]}))
)";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, "", &out, &err, "the peer writes the drawing file")) << err;
  CVelFile* d = LoadDoc(path);
  ASSERT_NE(d, nullptr);
  struct Want {
    uint32_t id;
    bool kept;
  } const wants[] = {{10, true}, {11, false}, {12, false}, {13, false}, {14, false}, {15, true}};
  for (const Want& w : wants)
    EXPECT_EQ(d->Msg(MSG_IdxGet, MpU32(w.id)) != nullptr, w.kept) << "record " << w.id;
}

// Texts other programs store without a font of their own, in drawings
// without a font table: font id 0 (the drawing's current font) and an id no
// font entry has. Opened, each text draws in the drawing's current font;
// saved, each is a text of the current font (0) again, as it was read.
class DocPeerFontsTest : public DocTest {
 protected:
  static void SetUpTestSuite() {
    DocTest::SetUpTestSuite();
    SessionFonts::AddBuiltinPack();
  }
};

TEST_F(DocPeerFontsTest, TextsWithoutAFontOfTheirOwnDrawInTheCurrentFont) {
  SessionFonts fonts;
  ASSERT_TRUE(fonts.Ready());
  struct Case {
    int version;
    const char* ext;
    int font;
  } const cases[] = {{49, ".vmdwg", 0}, {49, ".vmdwg", 4242}, {25, ".vm7", 0}, {25, ".vm7", 4242}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", font id " << c.font);
    const std::string path = Path("texts" + std::to_string(c.font) + c.ext);
    const std::string peer = "import sys, struct\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer')\nimport velfile, velbodies as vb\nPATH = '" + path +
                             "'\nVERSION = " + std::to_string(c.version) +
                             "\nFONT = " + std::to_string(c.font) + "\n";
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython(peer + R"(
kids = [vb.make_record(vb.TEXT2, VERSION, {"origin": [2, 2], "text": "Room", "font": FONT,
                                           "txstyle": {"height": 4}}, record_id=10),
        vb.make_record(vb.LINE2, VERSION, {"p1": [0, 0], "p2": [1, 0]}, record_id=11)]
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", VERSION)).hex()}
open(PATH, "wb").write(velfile.build({"version": VERSION, "records": [sheet]}))
)",
                                 "", &out, &err, "the peer writes the drawing file"))
        << err;
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr);
    // 10 pixels a unit: the text's four letters, four units high, ink more
    // than a few hundred pixels of the view.
    enttest::PixelView view(300, 100, {{0, 0, 0}, {30, 10, 0}, 1, {}});
    view.gd->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
    d->DefaultSheet()->Msg(MSG_EntDraw, MpPtr(view.gd));
    const std::vector<uint32_t> px = view.Pixels();
    ASSERT_FALSE(px.empty());
    EXPECT_GT(std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != px.front(); }), 300);
    const std::string saved = Path(std::string("saved") + c.ext);
    ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
    ASSERT_TRUE(vtest::RunPython(peer + "SAVED = '" + saved + R"('
def visit(recs):
    for r in recs:
        if r['type'] == vb.TEXT2:
            f = vb.decode_record(r, velfile.read_file(SAVED)['header']['version'])
            print(f['text'], f['font'])
        visit(r['children'])
visit(velfile.read_file(SAVED)['records'])
)",
                                 "", &out, &err, "the peer reads the saved drawing"))
        << err;
    EXPECT_EQ(out, "Room 0\n");
  }
}

}  // namespace doc_peer_test
