// Writing a drawing's stream and reading it back: nesting survives, empty
// sublists are not written, and what a reader would refuse is not saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "RecordTestUtil.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "file/DrawingWriter.h"
#include "file/VelHdr.h"

namespace drawing_writer_test {

namespace {

using namespace veldb;
namespace fs = std::filesystem;

class DrawingWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // array, not a pointer to the literal.
    char dir[] = "/tmp/velwriteXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }

  std::string m_dir;
};

// An entity record of the version with its common header and no data.
void Entity(DrawingWriter& w, uint32_t type) {
  IRecordIds ids;
  EntHeader h;
  h.type = type;
  // What goes into Out() between the two calls becomes the record's content, and the position
  // returned here has to reach EndRecord unchanged. A failed ASSERT ends only this helper; the
  // calling test carries on.
  const size_t at = w.BeginRecord();
  WriteEntHeader(w.Out(), w.Version(), false, h, ids, 0);
  ASSERT_TRUE(w.EndRecord(at));
}

// Walks the stream by the little-endian length at the start of each record. That length counts its
// own four bytes, so adding it to the offset lands on the next record. A begin or end marker is
// known by a length of 5: the length field and one byte.
size_t CountMarkers(const RecordBytes& records) {
  size_t n = 0;
  for (size_t at = 0; at + 4 <= records.size();) {
    const uint32_t len = records[at] | records[at + 1] << 8 | records[at + 2] << 16 | records[at + 3] << 24;
    // A zero length ends the walk; without this the offset would stop moving and the loop would
    // not finish.
    if (len == 0) break;
    if (len == 5) ++n;
    at += len;
  }
  return n;
}

TEST_F(DrawingWriterTest, NestingSurvivesAndEmptySublistsGo) {
  for (uint32_t version : {49u, 25u}) {
    SCOPED_TRACE(version);
    DrawingWriter w(version);
    CVelHdr hdr;
    hdr.WriteRecord(w.Out(), version, true);
    // group(group(group(line))) circle, and a group whose sublist is empty.
    Entity(w, 10);
    ASSERT_TRUE(w.BeginSublist());
    Entity(w, 10);
    ASSERT_TRUE(w.BeginSublist());
    Entity(w, 10);
    ASSERT_TRUE(w.BeginSublist());
    Entity(w, 2);
    ASSERT_TRUE(w.EndSublist());
    ASSERT_TRUE(w.EndSublist());
    ASSERT_TRUE(w.EndSublist());
    Entity(w, 10);
    ASSERT_TRUE(w.BeginSublist());
    ASSERT_TRUE(w.EndSublist());
    Entity(w, 6);
    const std::string path = Path(version == 49 ? "plan.vmdwg" : "plan.vm7");
    std::string message;
    ASSERT_TRUE(w.Finish(path, true, &message)) << message;

    DrawingData d;
    ASSERT_TRUE(ReadDrawingData(path, &d)) << d.message;
    EXPECT_EQ(d.header.version, version);
    EXPECT_EQ(d.header.current, version == 49);
    vtest::Node root;
    vtest::TreeSink sink;
    const WalkResult r = WalkDrawing(d, &root, sink);
    EXPECT_FALSE(r.damaged) << r.reason;
    // Below version 40 the table blocks come first, from their own pass.
    EXPECT_EQ(vtest::Shape(root), "0 10(10(10(2))) 10 6");
    // Three nested sublists give three begin and three end markers. Had the empty sublist been
    // written, the count would be 8.
    EXPECT_EQ(CountMarkers(d.records), 6u);

    CVelHdr back;
    // The scan starts at the first byte of the records, so this works only because the header was
    // written before the first entity.
    CBDScan s(d.records.data(), d.records.size());
    EXPECT_TRUE(back.ReadRecord(s, version, d.header.idsKept));
  }
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Copies raw bytes without skipping white space. A file that cannot be opened gives an empty
  // vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Records ("2", "10"), begin and end markers, with a chance to write out
// after each: empty sublists, nested ones among them, fall on every side of
// a part written out.
void Script(DrawingWriter& w, bool spill) {
  // Without its empty sublists the sequence reads 10(10) 2 10 6 10(2 2) 2. The three sublists
  // opened in a row near the end hold no record, so all three vanish.
  for (const char* op : {"10", "(", "10", "(", ")", ")", "2", "10", "(", "(", ")", ")", "6", "10",
                         "(",  "2", "(",  ")", "2", ")", "(", "(",  "(", ")", ")", ")", "2"}) {
    if (op[0] == '(') {
      ASSERT_TRUE(w.BeginSublist());
    } else if (op[0] == ')') {
      ASSERT_TRUE(w.EndSublist());
    } else {
      Entity(w, static_cast<uint32_t>(std::atoi(op)));
    }
    // Spill follows markers as well as records, so a part may go out while a sublist is open and
    // not yet known to be empty.
    if (spill) {
      ASSERT_TRUE(w.Spill());
    }
  }
}

TEST_F(DrawingWriterTest, WritingOutAsItGoesWritesTheSameBytes) {
  const std::string whole = Path("whole.vmdwg");
  std::string message;
  {
    DrawingWriter w(49);
    CVelHdr().WriteRecord(w.Out(), 49, true);
    Script(w, false);
    ASSERT_TRUE(w.Finish(whole, false, &message)) << message;
  }
  const std::vector<uint8_t> expected = FileBytes(whole);
  // Parts written by a thread of the writer's, and by the making thread on
  // one processor.
  for (bool one : {false, true}) {
    SCOPED_TRACE(one ? "one processor" : "every processor");
    // Empty in the first round. In the second the pin lasts until the loop body ends, so it
    // outlives the writers made in between.
    std::optional<vtest::OneProcessor> pin;
    if (one) {
      ASSERT_TRUE(pin.emplace().Pinned());
    }
    // The sizes run from 1 to 1048576, far beyond what this short script produces; the file's
    // bytes must not depend on the choice.
    for (size_t spillAt : {size_t{1}, size_t{40}, size_t{97}, size_t{300}, size_t{1} << 20}) {
      SCOPED_TRACE(spillAt);
      const std::string path = Path("streamed.vmdwg");
      DrawingWriter w(49);
      w.StreamTo(path, spillAt);
      CVelHdr().WriteRecord(w.Out(), 49, true);
      Script(w, true);
      ASSERT_TRUE(w.Finish(path, false, &message)) << message;
      EXPECT_EQ(FileBytes(path), expected);
      EXPECT_FALSE(fs::exists(Path("streamed.$$$")));
    }
  }
  DrawingData d;
  ASSERT_TRUE(ReadDrawingData(whole, &d)) << d.message;
  vtest::Node root;
  vtest::TreeSink sink;
  EXPECT_FALSE(WalkDrawing(d, &root, sink).damaged);
  EXPECT_EQ(vtest::Shape(root), "0 10(10) 2 10 6 10(2 2) 2");
}

TEST_F(DrawingWriterTest, AFailureAfterPartsWereWrittenLeavesTheOldFile) {
  const std::string path = Path("plan.vmdwg");
  const std::vector<uint8_t> old{1, 2, 3};
  std::string message;
  ASSERT_TRUE(WriteDrawingBytes(path, old, false, &message)) << message;
  // In the first case the writer is told of a failure. In the second nothing failed, but Finish
  // names a path other than the one given to StreamTo.
  struct Case {
    const char* name;
    std::string finishPath;
    bool fail;
  } cases[] = {
      {"a record that could not be stored", path, true},
      {"another path at the end", Path("other.vmdwg"), false},
  };
  for (bool one : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(one ? "one processor" : "every processor");
      std::optional<vtest::OneProcessor> pin;
      if (one) {
        ASSERT_TRUE(pin.emplace().Pinned());
      }
      {
        DrawingWriter w(49);
        w.StreamTo(path, 1);
        CVelHdr().WriteRecord(w.Out(), 49, true);
        Script(w, true);
        ASSERT_TRUE(fs::exists(Path("plan.$$$"))) << c.name;  // parts went out
        if (c.fail) w.Fail("the object could not be stored");
        EXPECT_FALSE(w.Finish(c.finishPath, true, &message)) << c.name;
      }
      // The three old bytes were written once, before the loops, so each round also relies on the
      // earlier ones having left them alone.
      EXPECT_EQ(FileBytes(path), old) << c.name;
      EXPECT_FALSE(fs::exists(Path("plan.$$$"))) << c.name;
      EXPECT_FALSE(fs::exists(Path("plan.prior.vmdwg"))) << c.name;
      EXPECT_FALSE(fs::exists(Path("other.vmdwg"))) << c.name;
    }
}

TEST_F(DrawingWriterTest, RefusesWhatCannotBeReadBack) {
  const std::string path = Path("deep.vmdwg");
  {
    DrawingWriter w(49);
    bool refused = false;
    // With a limit of N, i runs from 0 to N, which is N + 1 attempts, so the last one at the
    // latest has to be refused.
    for (uint32_t i = 0; i <= kMaxSublistDepth && !refused; ++i) {
      Entity(w, 10);
      refused = !w.BeginSublist();
    }
    EXPECT_TRUE(refused);
    std::string message;
    // The refusal has to stick: Finish fails too, so a caller that ignored BeginSublist's result
    // still gets no file.
    EXPECT_FALSE(w.Finish(path, true, &message));
    EXPECT_NE(message.find("nested"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(path));
  }
  {
    DrawingWriter w(49);
    Entity(w, 10);
    ASSERT_TRUE(w.BeginSublist());
    Entity(w, 2);
    std::string message;
    EXPECT_FALSE(w.Finish(path, true, &message));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(w.EndSublist() && w.EndSublist());  // only one was open
  }
}

}  // namespace

}  // namespace drawing_writer_test
