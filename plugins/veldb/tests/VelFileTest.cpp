// Whole drawing files of the built entity classes, versions 49 and 25: the
// outside python3 reader walks the file and decodes every entity body; read
// back through the identity table, every entity writes the same record
// again.
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "entities/VelCircles.h"
#include "entities/VelLines.h"
#include "entities/VelPaths.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "file/DrawingWriter.h"
#include "file/VelHdr.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_file_test {

using namespace enttest;

namespace {

namespace fs = std::filesystem;

class VelFileTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    char dir[] = "/tmp/velentsXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    fs::remove_all(m_dir);
    EntTest::TearDown();
  }
  // One entity of each class, a multi-polygon holding two polygons.
  void MakeDrawing() {
    auto* pt = Make<CVelPoint2>(kClassPoint2);
    pt->m_pt = {1, 2};
    auto* l2 = Make<CVelLine2>(kClassLine2);
    l2->m_line = {{0, 0}, {3, 4}};
    auto* l3 = Make<CVelLine3>(kClassLine3);
    l3->m_line = {{0, 0, 1}, {3, 4, 5}};
    auto* path = Make<CVelPath2>(kClassPath2);
    const GPOINT2D pp[] = {{0, 0}, {1, 1}, {2, 0}};
    path->m_nodes.Assign(pp, 3);
    auto* poly = Make<CVelPoly2>(kClassPoly2);
    const GPOINT2D pg[] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    poly->m_nodes.Assign(pg, 4);
    auto* path3 = Make<CVelPath3>(kClassPath3);
    const GPOINT3D p3[] = {{0, 0, 0}, {1, 2, 3}};
    path3->m_nodes.Assign(p3, 2);
    auto* poly3 = Make<CVelPoly3>(kClassPoly3);
    const GPOINT3D g3[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}};
    poly3->m_nodes.Assign(g3, 4);
    auto* mp = Make<CVelMPoly2>(kClassMPoly2);
    auto* inner = new CVelPoly2(doc.Doc(), mp->Ent());
    inner->m_nodes.Assign(pg, 4);
    auto* inner2 = new CVelPoly2(doc.Doc(), mp->Ent());
    const GPOINT2D hole[] = {{0.1, 0.1}, {0.2, 0.1}, {0.1, 0.2}, {0.1, 0.1}};
    inner2->m_nodes.Assign(hole, 4);
    auto* mp3 = Make<CVelMPoly3>(kClassMPoly3);
    auto* c2 = Make<CVelCir2>(kClassCir2);
    c2->m_cir = {{5, 5}, 2};
    auto* a2 = Make<CVelArc2>(kClassArc2);
    a2->m_arc = {{{5, 5}, 3}, 0.5, 1.5};
    auto* c3 = Make<CVelCir3>(kClassCir3);
    c3->m_cir.radius = 4;
    auto* a3 = Make<CVelArc3>(kClassArc3);
    a3->m_arc.radius = 6;
    a3->m_arc.sweep = 2;
    m_top = {pt, l2, l3, path, poly, path3, poly3, mp, mp3, c2, a2, c3, a3};
  }
  // Writes a list with the sublist markers around non-empty children.
  static void WriteList(DrawingWriter& w, IDbObject* parent) {
    IDbObject* end = parent->DbSLEnd();
    for (IDbObject* o = parent->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      auto* e = dynamic_cast<CVelEntity*>(static_cast<IMObject*>(o));
      ASSERT_NE(e, nullptr);
      ASSERT_TRUE(e->WriteRecord(w.Out(), w.Version(), DefaultRecCtx()));
      if (o->DbSLEnd() && o->DbFirstSL() != o->DbSLEnd()) {
        ASSERT_TRUE(w.BeginSublist());
        WriteList(w, o);
        ASSERT_TRUE(w.EndSublist());
      }
    }
  }

  std::string m_dir;
  std::vector<CVelEntity*> m_top;
};

// Makes an entity of each record through the identity table, under the
// current one, and keeps each record to compare.
class EntitySink : public IWalkSink {
 public:
  EntitySink(TestDoc* doc, uint32_t version) : m_doc(doc), m_version(version) {}
  void* OnRecord(const RecordRef& rec, void* current, uint32_t*, bool*) override {
    if (rec.type == kTypeBlock) return nullptr;
    const VelClassInfo* info = FindVelRecType(rec.type);
    EXPECT_NE(info, nullptr) << rec.type;
    if (!info) return nullptr;
    CVelEntity* e = VelMakeEntity(info->code, m_doc->Doc(), AsEntity(static_cast<IMObject*>(current)));
    EXPECT_NE(e, nullptr) << rec.type;
    if (!e) return nullptr;
    CBDScan s(rec.start, rec.length);
    EXPECT_TRUE(e->ReadRecord(s, m_version, DefaultRecCtx())) << rec.type;
    records.emplace_back(e, std::vector<uint8_t>(rec.start, rec.start + rec.length));
    return static_cast<IMObject*>(e);
  }
  std::vector<std::pair<CVelEntity*, std::vector<uint8_t>>> records;

 private:
  TestDoc* m_doc;
  uint32_t m_version;
};

TEST_F(VelFileTest, WholeFilesReadByThePeerAndByUs) {
  MakeDrawing();
  for (uint32_t version : {49u, 25u}) {
    SCOPED_TRACE(version);
    DrawingWriter w(version);
    CVelHdr hdr;
    hdr.WriteRecord(w.Out(), version, true);
    WriteList(w, root->Ent());
    const std::string path = m_dir + (version == 49 ? "/ents.vmdwg" : "/ents.vm7");
    std::string message;
    ASSERT_TRUE(w.Finish(path, false, &message)) << message;

    // The peer: every record's type, and its body decoded (or the reason
    // it could not be).
    const std::string script =
        "import sys, json\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
        "/plugins/veldb/tests/peer')\nimport velfile, velbodies\n"
        "d = velfile.read_file('" +
        path +
        "')\n"
        "def walk(recs, depth):\n"
        "    for r in recs:\n"
        "        if 'header' in r:\n"
        "            try:\n"
        "                f = velbodies.decode_record(r, d['header']['version'], exact=True)\n"
        "                print(depth, r['type'], len(json.dumps(f)) > 0)\n"
        "            except Exception as e:\n"
        "                print(depth, r['type'], 'ERR', e)\n"
        "        walk(r['children'], depth + 1)\n"
        "print('stopped', d['stopped'])\n"
        "walk(d['records'], 0)\n";
    std::string out, err;
    ASSERT_TRUE(
        vtest::RunPython(script, "", &out, &err, "the drawing file is judged by the outside python3 reader"))
        << err;
    EXPECT_EQ(out,
              "stopped None\n"
              "0 1 True\n0 2 True\n0 14 True\n0 3 True\n0 4 True\n0 15 True\n0 16 True\n0 13 True\n"
              "1 4 True\n1 4 True\n0 24 True\n0 6 True\n0 7 True\n0 21 True\n0 22 True\n");

    // Read back through the identity table; each entity writes the same
    // body again (ids are given afresh in this document, and colours of the
    // older generation pass through the document's conversion, so the
    // headers are compared by their length only).
    DrawingData data;
    ASSERT_TRUE(ReadDrawingData(path, &data)) << data.message;
    auto* back = new RootEnt(doc.Doc(), nullptr);
    EntitySink sink(&doc, version);
    const WalkResult r = WalkDrawing(data, back, sink);
    EXPECT_FALSE(r.damaged) << r.reason;
    EXPECT_EQ(sink.records.size(), 15u);
    for (const auto& [e, rec] : sink.records) {
      std::vector<uint8_t> again;
      RecWriter rw(&again);
      ASSERT_TRUE(e->WriteRecord(rw, version, DefaultRecCtx()));
      ASSERT_EQ(again.size(), rec.size());
      const auto frame = static_cast<ptrdiff_t>(e->FrameSize(version));
      EXPECT_TRUE(std::equal(again.begin() + frame, again.end(), rec.begin() + frame))
          << AsU32(e->Msg(MSG_EntGetRecType, 0));
    }
    back->Release();
  }
}

}  // namespace

namespace {

// Every record of the drawing cut at every length, and with bytes changed
// at random: the reader answers without reading outside the record (each
// record sits in a buffer of its own size, so the address sanitizer sees
// any byte read past it), and a record cut short of its body is refused.
TEST_F(VelFileTest, DamagedRecordsAreRefusedNeverReadPast) {
  MakeDrawing();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (uint32_t version : {49u, 25u, 24u}) {
    for (CVelEntity* e : m_top) {
      const uint32_t code = AsU32(e->Msg(MSG_DbOType, 0));
      // Version 24 records are the older layout: the same bytes stand in.
      const std::vector<uint8_t> whole = Record(e, version == 24 ? 25 : version);
      const uint32_t frame = e->FrameSize(version == 24 ? 25 : version);
      for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> rec(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        if (rec.size() >= 4) RecWriter(&rec).Patch32(0, static_cast<uint32_t>(rec.size()));
        CVelEntity* fresh = VelMakeEntity(code, doc.Doc(), root->Ent());
        CBDScan s(rec.data(), rec.size());
        const bool read = fresh->ReadRecord(s, version, DefaultRecCtx());
        if (version == 49 && cut >= frame && cut < whole.size() &&
            AsInt(e->Msg(MSG_DocFileBodySize, 49)) > 0 && code != kClassMPoly2 && code != kClassMPoly3) {
          EXPECT_FALSE(read) << code << " cut at " << cut;
        }
      }
      for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> rec = whole;
        for (int k = 0; k < 3; ++k) rec[4 + next() % (rec.size() - 4)] = static_cast<uint8_t>(next());
        CVelEntity* fresh = VelMakeEntity(code, doc.Doc(), root->Ent());
        CBDScan s(rec.data(), rec.size());
        fresh->ReadRecord(s, version, DefaultRecCtx());
      }
    }
  }
}

}  // namespace

}  // namespace vel_file_test
