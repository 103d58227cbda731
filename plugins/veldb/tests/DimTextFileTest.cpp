// Whole drawing files of dimensions and texts, versions 49 and 25: the
// outside python3 reader walks the file and decodes every body; read back
// through the identity table, every entity writes the same body again. A
// text without characters is left out of the file and stays as it was.
#include <unistd.h>

#include <filesystem>

#include "entities/VelDims.h"
#include "entities/VelTexts.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "file/DrawingWriter.h"
#include "file/RecordWalk.h"
#include "file/VelHdr.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace dim_text_file_test {

using namespace enttest;

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own and a drawing with the dimension and text entities.
// WriteList turns that drawing into records, and EntitySink below turns the records back into
// entities.
class DimTextFileTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    char dir[] = "/tmp/veldimsXXXXXX";
    // mkdtemp writes the final name over the X's, so dir has to be a writable array and is copied
    // to m_dir only afterwards.
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    fs::remove_all(m_dir);
    EntTest::TearDown();
  }
  // The order of creation is the order of the lines the test expects from the peer. Changing an
  // entity or its text here means changing that expected output and the count of 8 records too.
  void MakeDrawing() {
    auto* l = Make<CVelLDim2>(kClassLDim2);
    l->m_d.realdist = 12.5;
    l->m_d.dim.dimtext = u"<> mm";
    auto* c = Make<CVelCDim2>(kClassCDim2);
    c->m_d.arworg = {2, 0};
    c->m_d.flags = CDIMF_DIAMETER;
    auto* a = Make<CVelADim2>(kClassADim2);
    // The angular dimension gets its text in the style and not in dimtext, which is why the peer
    // prints nothing after type 30.
    a->m_d.dim.style.fmttext = u"<> deg";
    auto* o = Make<CVelODim2>(kClassODim2);
    o->m_d.odsets = {{1, 1}, {2, 1.5}};
    auto* t = Make<CVelText2>(kClassText2);
    t->SetText(u"single");
    // Placed between entities that do have records, so leaving it out must not disturb its
    // neighbours.
    auto* empty = Make<CVelText2>(kClassText2);  // no text: left out
    m_empty = empty;
    auto* f = Make<CVelTxItem>(kClassTxItem);
    f->m_t.item_type = TXITEM_TAG;
    f->m_t.tag_name = u"PART";
    auto* m = Make<CVelMText>(kClassMText);
    m->SetText(u"two\nlines");
    auto* p = Make<CVelPText>(kClassPText);
    p->SetText(u"paragraph");
  }
  // Writes one level of the list, without going down into children. A failed ASSERT returns from
  // this helper only; the test itself goes on.
  static void WriteList(DrawingWriter& w, IDbObject* parent) {
    IDbObject* end = parent->DbSLEnd();
    for (IDbObject* o = parent->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      auto* e = dynamic_cast<CVelEntity*>(static_cast<IMObject*>(o));
      ASSERT_NE(e, nullptr);
      e->WriteRecord(w.Out(), w.Version(), DefaultRecCtx());
    }
  }
  std::string m_dir;
  CVelEntity* m_empty = nullptr;
};

// Rebuilds an entity from each record the walk hands over and keeps it with a copy of the record's
// bytes, in walk order, for the test to write again and compare. The version has to be that of the
// file, because ReadRecord decodes by it.
class EntitySink : public IWalkSink {
 public:
  EntitySink(TestDoc* doc, uint32_t version) : m_doc(doc), m_version(version) {}
  void* OnRecord(const RecordRef& rec, void* current, uint32_t*, bool*) override {
    // Blocks are not entities, so they are passed over before the class lookup and do not count
    // among the records.
    if (rec.type == kTypeBlock) return nullptr;
    const VelClassInfo* info = FindVelRecType(rec.type);
    // ASSERT cannot be used in a function that returns a value, hence an EXPECT followed by a
    // plain check and return.
    EXPECT_NE(info, nullptr) << rec.type;
    if (!info) return nullptr;
    CVelEntity* e = VelMakeEntity(info->code, m_doc->Doc(), AsEntity(static_cast<IMObject*>(current)));
    EXPECT_NE(e, nullptr) << rec.type;
    if (!e) return nullptr;
    CBDScan s(rec.start, rec.length);
    EXPECT_TRUE(e->ReadRecord(s, m_version, DefaultRecCtx())) << rec.type;
    records.emplace_back(e, std::vector<uint8_t>(rec.start, rec.start + rec.length));
    return nullptr;
  }
  std::vector<std::pair<CVelEntity*, std::vector<uint8_t>>> records;

 private:
  TestDoc* m_doc;
  uint32_t m_version;
};

TEST_F(DimTextFileTest, WholeFilesReadByThePeerAndByUs) {
  MakeDrawing();
  // The same entities are written in both versions and must give the peer the same texts.
  for (uint32_t version : {49u, 25u}) {
    SCOPED_TRACE(version);
    DrawingWriter w(version);
    CVelHdr hdr;
    hdr.WriteRecord(w.Out(), version, true);
    WriteList(w, root->Ent());
    const std::string path = m_dir + (version == 49 ? "/dims.vmdwg" : "/dims.vm7");
    std::string message;
    ASSERT_TRUE(w.Finish(path, false, &message)) << message;
    // Leaving the empty text out of the file must not erase it from the drawing.
    EXPECT_FALSE(AsBool(m_empty->Msg(MSG_DbIsErased, 0)));

    // A body that fails to decode prints an ERR line instead of ending the script, so the
    // comparison shows which record type failed and still covers the others.
    const std::string script =
        "import sys, json\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
        "/plugins/veldb/tests/peer')\nimport velfile, velbodies\n"
        "d = velfile.read_file('" +
        path +
        "')\n"
        "print('stopped', d['stopped'])\n"
        "for r in d['records']:\n"
        "    if 'header' not in r: continue\n"
        "    try:\n"
        "        f = velbodies.decode_record(r, d['header']['version'], exact=True)\n"
        "        print(r['type'], f.get('dimtext', f.get('text', f.get('tag_name', ''))))\n"
        "    except Exception as e:\n"
        "        print(r['type'], 'ERR', e)\n";
    std::string out, err;
    ASSERT_TRUE(
        vtest::RunPython(script, "", &out, &err, "the drawing file is judged by the outside python3 reader"))
        << err;
    // The line break inside the multi-line text splits its entry, so "58 two" and "lines" are one
    // record.
    EXPECT_EQ(out, "stopped None\n28 <> mm\n29 \n30 \n31 \n5 single\n50 PART\n58 two\nlines\n70 paragraph\n");

    DrawingData data;
    ASSERT_TRUE(ReadDrawingData(path, &data)) << data.message;
    auto* back = new RootEnt(doc.Doc(), nullptr);
    EntitySink sink(&doc, version);
    const WalkResult r = WalkDrawing(data, back, sink);
    EXPECT_FALSE(r.damaged) << r.reason;
    EXPECT_EQ(sink.records.size(), 8u);
    for (const auto& [e, rec] : sink.records) {
      std::vector<uint8_t> again;
      RecWriter rw(&again);
      ASSERT_TRUE(e->WriteRecord(rw, version, DefaultRecCtx()));
      // Must stop on a difference, since std::equal below takes the length from the new bytes
      // alone and would read past a shorter record.
      ASSERT_EQ(again.size(), rec.size());
      // Only the bytes after the frame are compared; the frame itself is covered by the total size
      // alone.
      const auto frame = static_cast<ptrdiff_t>(e->FrameSize(version));
      EXPECT_TRUE(std::equal(again.begin() + frame, again.end(), rec.begin() + frame))
          << AsU32(e->Msg(MSG_EntGetRecType, 0));
    }
    // Comes after the loop because the sink holds plain pointers to entities made under this root.
    back->Release();
  }
}

}  // namespace

}  // namespace dim_text_file_test
