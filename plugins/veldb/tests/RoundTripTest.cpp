// A drawing loaded into keepers and saved again, as the loader and the writer
// walk it: records the system cannot interpret keep their bytes and their
// place, version rules drop what a later version cannot hold, and the file
// header keeps its reserved bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <variant>

#include "RecordTestUtil.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "file/DrawingWriter.h"
#include "file/VelHdr.h"
#include "file/VelUnknown.h"
#include "file/VelUnknownIB.h"

namespace round_trip_test {

namespace {

using namespace veldb;
namespace fs = std::filesystem;

struct Obj {
  std::variant<std::monostate, CVelHdr, CVelUnknownIB, CVelUnknown> keeper;
  std::vector<std::unique_ptr<Obj>> children;
};

// Every record becomes a keeper: the drawing header, unknown blocks and
// unknown entities (no entity class is known here).
class KeeperSink : public IWalkSink {
 public:
  KeeperSink(uint32_t version, bool idsKept) : m_version(version), m_idsKept(idsKept) {}
  void* OnRecord(const RecordRef& rec, void* current, uint32_t*, bool*) override {
    auto obj = std::make_unique<Obj>();
    CBDScan s(rec.start, rec.length);
    if (rec.type == kTypeBlock && rec.kind == 0) {
      CVelHdr h;
      EXPECT_TRUE(h.ReadRecord(s, m_version, m_idsKept));
      obj->keeper = h;
    } else if (rec.type == kTypeBlock) {
      CVelUnknownIB b;
      EXPECT_TRUE(b.ReadRecord(s, m_version, false, 0));
      obj->keeper = std::move(b);
    } else {
      CVelUnknown u(rec.type);
      EntHeader h;
      u.ReadRecord(s, m_version, m_idsKept, m_ids, &h);
      obj->keeper = std::move(u);
    }
    Obj* made = obj.get();
    static_cast<Obj*>(current)->children.push_back(std::move(obj));
    return rec.type == kTypeNoLast ? nullptr : made;
  }

 private:
  uint32_t m_version;
  bool m_idsKept;
  IRecordIds m_ids;
};

// Writes a list as the writer does: an object whose body size is negative
// is skipped with its children; a non-empty sublist gets its markers.
void WriteList(DrawingWriter& w, const Obj& list) {
  const uint32_t v = w.Version();
  for (const auto& child : list.children) {
    const Obj& o = *child;
    if (const auto* h = std::get_if<CVelHdr>(&o.keeper)) {
      h->WriteRecord(w.Out(), v, true);
    } else if (const auto* b = std::get_if<CVelUnknownIB>(&o.keeper)) {
      if (b->BodySize(v) < 0) continue;
      b->WriteRecord(w.Out(), v, b->ObjectId());
    } else if (const auto* u = std::get_if<CVelUnknown>(&o.keeper)) {
      if (u->BodySize(v) < 0) continue;
      u->WriteRecord(w.Out());
    }
    if (!o.children.empty()) {
      ASSERT_TRUE(w.BeginSublist());
      WriteList(w, o);
      ASSERT_TRUE(w.EndSublist());
    }
  }
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/velroundXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Loads the file and saves it under the path in the version.
  void LoadAndSave(const std::string& from, const std::string& to, uint32_t version) {
    DrawingData d;
    ASSERT_TRUE(ReadDrawingData(from, &d)) << d.message;
    Obj root;
    KeeperSink sink(d.header.version, d.header.idsKept);
    const WalkResult r = WalkDrawing(d, &root, sink);
    ASSERT_FALSE(r.damaged) << r.reason;
    std::array<uint8_t, kHeaderSizeCurrent> kept{};
    std::copy(d.header.bytes.begin(), d.header.bytes.begin() + kHeaderSizeCurrent, kept.begin());
    ASSERT_EQ(CheckSaveTarget(to, version), "");
    DrawingWriter w(version, kept);
    WriteList(w, root);
    std::string message;
    ASSERT_TRUE(w.Finish(to, true, &message)) << message;
  }

  std::string m_dir;
};

// An entity record of version 49 with its 30-byte header and some data.
std::vector<uint8_t> Ent49(uint16_t type, uint32_t id, std::vector<uint8_t> data) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(0);
  w.Put16(type);
  for (uint32_t v : {0xFF000000u, 0u, 0u, 0u, 0u, id}) w.Put32(v);
  w.PutBytes(data.data(), data.size());
  w.Patch32(0, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> Ent25(uint8_t type, std::vector<uint8_t> data) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(0);
  w.Put8(type);
  w.PutZeros(27);
  w.PutBytes(data.data(), data.size());
  w.Patch32(0, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> HeaderRecord(uint32_t version) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  CVelHdr().WriteRecord(w, version, true);
  return out;
}

TEST_F(RoundTripTest, CurrentFileTravelsByteForByte) {
  using vtest::Begin;
  using vtest::Cat;
  using vtest::End;
  // Magic "MRQX", reserved bytes 6 and 8..15 set; a type-99 record between
  // siblings in a sublist, an unknown block kind 77, and a type-221 record
  // whose begin marker opens nothing.
  const std::vector<uint8_t> header = {'M', 'R', 'Q', 'X', 49, 0, 0x5A, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t> body =
      Cat({HeaderRecord(49), vtest::Rec49(0, 77, {9, 0, 0, 0, 'k', 'e', 'p', 't'}), Ent49(10, 5, {}), Begin(),
           Ent49(2, 6, {1, 2, 3}), Ent49(99, 7, {0xDE, 0xAD}), Ent49(6, 8, {4}), End(), Ent49(221, 9, {})});
  const std::string from = m_dir + "/in.vmdwg", to = m_dir + "/out.vmdwg";
  std::ofstream(from, std::ios::binary)
      .write(reinterpret_cast<const char*>(Cat({header, body}).data()), header.size() + body.size());
  LoadAndSave(from, to, 49);
  const std::vector<uint8_t> out = ReadAll(to);
  std::vector<uint8_t> expected = Cat({header, body});
  std::copy_n("ZOLV", 4, expected.begin());  // written as ZOLV whatever was read
  EXPECT_EQ(out, expected);
}

TEST_F(RoundTripTest, OlderUnknownRecordsStayInOlderFilesOnly) {
  std::vector<uint8_t> old(128, 0);
  old[47] = 25;
  const std::vector<uint8_t> body =
      vtest::Cat({HeaderRecord(25), vtest::Rec25(0, 77, {'b'}), Ent25(10, {}), vtest::Begin(),
                  Ent25(99, {7, 7}), Ent25(2, {1}), vtest::End()});
  const std::string from = m_dir + "/in.vm7";
  std::ofstream(from, std::ios::binary)
      .write(reinterpret_cast<const char*>(vtest::Cat({old, body}).data()), old.size() + body.size());

  // Saved as 25 everything stays (the header's own record is rewritten).
  LoadAndSave(from, m_dir + "/out.vm7", 25);
  std::vector<uint8_t> out = ReadAll(m_dir + "/out.vm7");
  ASSERT_GE(out.size(), 128u);
  EXPECT_EQ(out[47], 25);
  EXPECT_TRUE(std::equal(out.begin() + 128 + 512, out.end(), body.begin() + 512, body.end()));

  // Saved as 49 the records of the older file are dropped, and with them
  // the group's sublist and its markers.
  LoadAndSave(from, m_dir + "/out.vmdwg", 49);
  out = ReadAll(m_dir + "/out.vmdwg");
  ASSERT_EQ(out.size(), 16u + 12u + 506u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "ZOLV");
}

}  // namespace

}  // namespace round_trip_test
