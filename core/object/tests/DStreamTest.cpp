// Data streams: sources, sinks, running a chain and keeping its status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnc.h"

namespace d_stream_test {

namespace {

using Stage = MRef<IDStream>;
using Bytes = std::vector<uint8_t>;

// Joins sources, filters and sinks into short chains, runs them and checks what arrives at the far
// end and which status it keeps. RunChain connects each stage to the one before it and starts the
// source, which pushes bytes on by DSWrite; a few tests skip it to drive a sink or set a status by
// hand. A failure status passes down the chain, and the sinks tested for it then report size 0 and
// leave an existing file alone. File tests work in the folder the fixture makes.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string Text(IStr* s) { return std::u16string(s->StrPtr(), s->StrLen()); }
Bytes Iota(size_t n) {
  Bytes b(n);
  // 7 is odd, so 256 bytes pass before the values repeat; lost or shifted bytes then show up.
  // Index 36 gives 253 and index 37 gives 260, kept as 4.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

// Connects the stages from the sink end and runs the chain.
void RunChain(std::initializer_list<IDStream*> chain) {
  // The list needs at least one stage, and the source comes first, because the run starts there.
  IDStream* up = nullptr;
  for (IDStream* s : chain) {
    if (up) s->DSConnect(up);
    up = s;
  }
  (*chain.begin())->DSRun();
}

// A folder of its own for each test, removed afterwards.
class DStream : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dstreamXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

  std::string Path(const std::string& name) { return m_dir + "/" + name; }
  static void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A file that cannot be opened reads as empty, so a test that expects no bytes accepts a missing
  // file too.
  static Bytes Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  std::string m_dir;
};

TEST_F(DStream, MemorySinkTakesWhatFitsOrStopsFull) {
  struct Case {
    uint32_t source, room, size;
    int32_t status;
  } cases[] = {
      {10, 10, 10, DS_OK}, {10, 11, 10, DS_OK}, {10, 8, 0, DS_FULL}, {0, 0, 0, DS_OK}, {1, 0, 0, DS_FULL},
  };
  for (auto& c : cases) {
    // One byte more than the sink is told about; 0xEE there must survive the run.
    Bytes in = Iota(c.source), out(c.room + 1, 0xEE);
    Stage src(MakeDSMemSource(in.data(), c.source, false));
    Stage sink(MakeDSMemSink(out.data(), c.room));
    RunChain({src.get(), sink.get()});
    // 10 bytes into a block of 8 give size 0, not 8: a sink that overflowed reports nothing.
    EXPECT_EQ(sink->DSSize(), c.size) << c.source << " into " << c.room;
    EXPECT_EQ(sink->DSStatus(0), c.status) << c.source << " into " << c.room;
    EXPECT_EQ(out[c.room], 0xEE) << "nothing is written past the block";
    if (c.status == DS_OK) {
      EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    }
  }
}

TEST_F(DStream, StringSinkJoinsBytesIntoUnits) {
  struct Case {
    const char* name;
    // Units come low byte first: AC 20 becomes 0x20AC. A lone byte waits for the next block, so
    // the blocks 41, 00 42 and 00 still give AB.
    std::vector<Bytes> blocks;
    std::u16string text;
  } cases[] = {
      {"two units", {{0x41, 0x00, 0x42, 0x00}}, u"AB"},
      {"above 255", {{0xAC, 0x20}}, u"\u20ac"},
      {"an odd byte at the end is dropped", {{0x41, 0x00, 0x42}}, u"A"},
      {"a unit split across blocks", {{0x41}, {0x00, 0x42}, {0x00}}, u"AB"},
      {"single bytes", {{0x43}, {0x00}, {0x44}, {0x00}}, u"CD"},
      {"zero units are kept", {{0x41, 0x00, 0x00, 0x00, 0x42, 0x00}}, std::u16string(u"A\0B", 3)},
  };
  for (auto& c : cases) {
    MRef<IStr> s(MakeStr(u"old"));
    Stage sink(MakeDSStrSink(s.get()));
    // Called without a source: DSRun clears the old text. No DSEnd follows, so the string must be
    // up to date and terminated after the last write.
    sink->DSRun();
    for (auto& b : c.blocks)
      EXPECT_EQ(sink->DSWrite(b.data(), static_cast<uint32_t>(b.size())), b.size()) << c.name;
    EXPECT_EQ(Text(s.get()), c.text) << c.name;
    EXPECT_EQ(s->StrPtr()[s->StrLen()], 0) << c.name << ": terminated";
    EXPECT_EQ(sink->DSSize(), c.text.size()) << c.name;
  }
}

TEST_F(DStream, ArraySinkAppendsBytesAndRefusesWiderElements) {
  Bytes in = Iota(1000);
  MRef<IArray> a(MakeArray(16u));
  Stage src(MakeDSMemSource(in.data(), 1000, false));
  Stage sink(MakeDSArySink(a.get()));
  RunChain({src.get(), sink.get()});
  EXPECT_EQ(sink->DSSize(), 1000u);
  auto* p = static_cast<uint8_t*>(a->ArData());
  EXPECT_EQ(Bytes(p, p + a->ArCount()), in);

  // One-byte elements alone are not enough: the sink appends packed bytes, so elements spaced 4
  // bytes apart are refused too.
  struct Case {
    const char* name;
    IArray* array;
  } refused[] = {
      {"no array", nullptr},
      {"4-byte elements", MakeArray(4, 0, 0)},
      {"bytes in 4-byte strides", MakeArrayCopy(in.data(), 3)},
      {"object pointers", MakeObjArray(0, false)},
  };
  for (auto& c : refused) {
    MRef<IArray> held(c.array);
    EXPECT_EQ(MakeDSArySink(c.array), nullptr) << c.name;
  }
}

TEST_F(DStream, RunningTwiceGivesTheSameResult) {
  Bytes in = Iota(300);
  MRef<IStr> s(MakeStr());
  MRef<IArray> a(MakeArray(0u));
  Bytes mem(300);
  struct Case {
    const char* name;
    IDStream* sink;
  } cases[] = {{"string", MakeDSStrSink(s.get())},
               {"array", MakeDSArySink(a.get())},
               {"memory", MakeDSMemSink(mem.data(), 300)}};
  for (auto& c : cases) {
    Stage sink(c.sink);
    Stage src(MakeDSMemSource(in.data(), 300, false));
    RunChain({src.get(), sink.get()});
    uint32_t first = sink->DSSize();
    src->DSRun();
    EXPECT_EQ(sink->DSSize(), first) << c.name;
    EXPECT_NE(first, 0u) << c.name;
  }
  // 300 bytes are 150 units. A second run that appended would leave 300 units and 600 array bytes.
  EXPECT_EQ(s->StrLen(), 150u);
  EXPECT_EQ(a->ArCount(), 300u);
}

TEST_F(DStream, SinkKeepsItsStatusAcrossRuns) {
  Bytes in = Iota(10), out(8);
  Stage src(MakeDSMemSource(in.data(), 10, false));
  Stage sink(MakeDSMemSink(out.data(), 8));
  RunChain({src.get(), sink.get()});
  EXPECT_EQ(sink->DSSize(), 0u);
  Stage small(MakeDSMemSource(in.data(), 4, false));
  // 4 bytes would fit into 8, yet the status from the first run stays with the sink and the new
  // source cannot clear it.
  sink->DSConnect(small.get());
  small->DSRun();
  EXPECT_EQ(sink->DSSize(), 0u) << "a sink that was once full stays so until it is replaced";
  EXPECT_EQ(sink->DSStatus(0), DS_FULL);
}

TEST_F(DStream, StatusReachesEveryStageDownstream) {
  Bytes in = Iota(10), out(10);
  Stage src(MakeDSMemSource(in.data(), 10, false));
  Stage filter(MakeCompressZLib());
  Stage sink(MakeDSMemSink(out.data(), 10));
  filter->DSConnect(src.get());
  sink->DSConnect(filter.get());
  // A nonzero argument sets the status and returns it; 5 then travels through the filter to the
  // sink without a run.
  EXPECT_EQ(src->DSStatus(5), 5);
  EXPECT_EQ(sink->DSStatus(0), 5);
  EXPECT_EQ(sink->DSSize(), 0u);
  EXPECT_EQ(filter->DSWrite(in.data(), 10), 0u) << "a stopped chain takes nothing";
  EXPECT_EQ(src->DSStatus(0), 5) << "0 asks without changing";
}

TEST_F(DStream, FileSinkReplacesTheFileWithWhatItReceived) {
  struct Case {
    const char* name;
    // As text, units that fit into 8 bits are written as single bytes; 0x20AC does not, so the
    // file gets FF FE and 16-bit units.
    bool text;
    Bytes in;
    Bytes file;
  } cases[] = {
      {"bytes", false, {0, 1, 2, 0xFF, 0}, {0, 1, 2, 0xFF, 0}},
      {"no bytes", false, {}, {}},
      {"8-bit text", true, {'h', 0, 'i', 0}, {'h', 'i'}},
      {"wide text", true, {0xAC, 0x20, 'x', 0}, {0xFF, 0xFE, 0xAC, 0x20, 'x', 0}},
  };
  for (auto& c : cases) {
    std::string p = Path("out.bin");
    // Longer than any of the new contents, 11 bytes against at most 6, so a tail left in place
    // would show.
    Write(p, {'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'});
    Stage src(MakeDSMemSource(c.in.data(), static_cast<uint32_t>(c.in.size()), false));
    Stage sink(MakeDSFileSink(Wide(p).c_str(), c.text));
    RunChain({src.get(), sink.get()});
    EXPECT_EQ(sink->DSStatus(0), DS_OK) << c.name;
    EXPECT_EQ(Read(p), c.file) << c.name;
  }
}

TEST_F(DStream, FileSourceDeliversBytesOrText) {
  struct Case {
    const char* name;
    // Text arrives as 16-bit units with a closing zero: the 2 bytes ab become 6, and an empty file
    // still yields 2. A leading FF FE is dropped.
    bool text;
    Bytes file;
    Bytes out;
  } cases[] = {
      {"bytes", false, {1, 0, 2, 3}, {1, 0, 2, 3}},
      {"empty file", false, {}, {}},
      {"text with its terminator", true, {'a', 'b'}, {'a', 0, 'b', 0, 0, 0}},
      {"UTF-16 text", true, {0xFF, 0xFE, 0xAC, 0x20}, {0xAC, 0x20, 0, 0}},
      {"empty text", true, {}, {0, 0}},
  };
  for (auto& c : cases) {
    std::string p = Path("in.dat");
    Write(p, c.file);
    MRef<IArray> a(MakeArray(0u));
    Stage src(MakeDSFileSource(Wide(p).c_str(), c.text));
    Stage sink(MakeDSArySink(a.get()));
    RunChain({src.get(), sink.get()});
    EXPECT_EQ(sink->DSStatus(0), DS_OK) << c.name;
    auto* d = static_cast<uint8_t*>(a->ArData());
    EXPECT_EQ(Bytes(d, d + a->ArCount()), c.out) << c.name;
  }
}

TEST_F(DStream, FileCopiedThroughAChain) {
  Bytes in = Iota(70000);
  Write(Path("a"), in);
  Stage src(MakeDSFileSource(Wide(Path("a")).c_str(), false));
  Stage sink(MakeDSFileSink(Wide(Path("b")).c_str(), false));
  RunChain({src.get(), sink.get()});
  EXPECT_EQ(sink->DSSize(), 70000u);
  EXPECT_EQ(Read(Path("b")), in);
}

TEST_F(DStream, UnreadableSourceLeavesTheDestinationUntouched) {
  struct Case {
    const char* name;
    std::string source;
    bool text;
    bool filter;
  } cases[] = {
      {"missing file", "missing", false, false},
      {"missing text file", "missing", true, false},
      {"a folder", ".", false, false},
      {"missing file through a filter", "missing", false, true},
  };
  const Bytes kept = {'k', 'e', 'e', 'p'};
  for (auto& c : cases) {
    std::string dest = Path("dest");
    Write(dest, kept);
    Stage src(MakeDSFileSource(Wide(Path(c.source)).c_str(), c.text));
    // The source is made even when its file cannot be read; the failure is in its status, not in a
    // null pointer.
    ASSERT_TRUE(src) << c.name;
    EXPECT_EQ(src->DSStatus(0), DS_READFAILED) << c.name << ": the source knows from the start";
    Stage filter(c.filter ? MakeCompressZLib() : nullptr);
    Stage sink(MakeDSFileSink(Wide(dest).c_str(), c.text));
    if (filter)
      RunChain({src.get(), filter.get(), sink.get()});
    else
      RunChain({src.get(), sink.get()});
    EXPECT_EQ(src->DSStatus(0), DS_READFAILED) << c.name << ": the run keeps the failure";
    EXPECT_EQ(sink->DSStatus(0), DS_READFAILED) << c.name;
    EXPECT_EQ(sink->DSSize(), 0u) << c.name;
    EXPECT_EQ(Read(dest), kept) << c.name << ": the destination is untouched";
    // Running again must not clear the read failure and empty the destination.
    src->DSRun();
    EXPECT_EQ(Read(dest), kept) << c.name << ": also on a second run";
  }
}

TEST_F(DStream, FileSinkPathIsBoundedByItsBuffer) {
  std::string base = m_dir + "/";
  // The sink keeps what its buffer holds; the file services then take paths
  // of up to SVC_MAX_PATH - 1 units and refuse longer ones as a failed write.
  struct Case {
    size_t length;  // units, without the terminator
    bool made;
    bool written;
  } cases[] = {{SVC_MAX_PATH - 1, true, true},
               {DS_MAXPATH - 2, true, false},
               {DS_MAXPATH - 1, true, false},
               {DS_MAXPATH, false, false},
               {DS_MAXPATH + 300, false, false}};
  for (auto& c : cases) {
    std::string p = base + std::string(c.length - base.size(), 'n');
    ASSERT_EQ(p.size(), c.length);
    Stage sink(MakeDSFileSink(Wide(p).c_str(), false));
    // DS_MAXPATH - 1 units and the terminator just fill the buffer; one unit more and no sink is
    // made.
    EXPECT_EQ(static_cast<bool>(sink), c.made) << c.length;
    if (!sink) continue;
    // The path is kept whole, never cut into another name.
    Bytes in = {1, 2, 3};
    Stage src(MakeDSMemSource(in.data(), 3, false));
    RunChain({src.get(), sink.get()});
    EXPECT_EQ(sink->DSStatus(0), c.written ? DS_OK : DS_WRITEFAILED) << c.length;
    EXPECT_EQ(Read(p), c.written ? in : Bytes{}) << c.length;
    // Must go before the next case: its name is also the first shortened form of the longer paths,
    // and the loop below would then find it.
    if (c.written) unlink(p.c_str());
    // Tries every shorter form from SVC_MAX_PATH - 1 units up to one below the full length;
    // finding a file would mean the path had been cut.
    for (size_t cut = SVC_MAX_PATH - 1; cut < c.length && !c.written; ++cut)
      EXPECT_NE(access(p.substr(0, cut).c_str(), F_OK), 0) << cut;
  }
  EXPECT_EQ(MakeDSFileSink(u"", false), nullptr);
  EXPECT_EQ(MakeDSFileSink(nullptr, true), nullptr);
}

TEST_F(DStream, FailedFileWriteIsReported) {
  Bytes in = {1, 2, 3};
  Stage src(MakeDSMemSource(in.data(), 3, false));
  Stage sink(MakeDSFileSink(Wide(Path("no/such/folder/x")).c_str(), false));
  RunChain({src.get(), sink.get()});
  EXPECT_EQ(sink->DSStatus(0), DS_WRITEFAILED);
  EXPECT_EQ(sink->DSSize(), 0u);
}

TEST_F(DStream, MemoryStagesRefuseMissingBlocks) {
  EXPECT_EQ(MakeDSMemSource(nullptr, 4, false), nullptr);
  EXPECT_EQ(MakeDSMemSink(nullptr, 4), nullptr);
  EXPECT_EQ(MakeDSStrSink(nullptr), nullptr);
  // A null block is accepted when its length is 0 and makes an empty source.
  Stage empty(MakeDSMemSource(nullptr, 0, false));
  EXPECT_TRUE(empty);
  // An owning source frees its block; the leak checker sees it otherwise.
  void* block = std::malloc(64);
  std::memset(block, 1, 64);
  Stage owner(MakeDSMemSource(block, 64, true));
  Bytes out(64);
  Stage sink(MakeDSMemSink(out.data(), 64));
  RunChain({owner.get(), sink.get()});
  EXPECT_EQ(sink->DSSize(), 64u);
}

// A stage that takes nothing and never says why.
class Stubborn : public IDStream {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DSStatus:
        // 0 is a question and leaves the value alone; other values are stored.
        if (MPARMINT) m_nStatus = MPARMINT;
        return RtnInt(m_nStatus);
      case MSG_DSWrite:
        ++m_nWrites;
        // Null counts as zero bytes taken, and the status stays unset.
        return nullptr;
    }
    return nullptr;
  }
  int32_t m_nStatus = 0;
  int m_nWrites = 0;
};

TEST_F(DStream, StageThatTakesNothingStopsTheRun) {
  Bytes in = Iota(10);
  // Declared before src, so it is destroyed after the stage that points to it.
  Stubborn stubborn;
  Stage src(MakeDSMemSource(in.data(), 10, false));
  // Sets the link by hand: the stage given here is the one src writes to.
  src->DSSetUpstream(&stubborn);
  src->DSRun();
  EXPECT_EQ(stubborn.m_nWrites, 1);
  // The stage refused without a reason, so the source sets DS_FULL itself after one write instead
  // of trying again.
  EXPECT_EQ(stubborn.m_nStatus, DS_FULL);
}

TEST_F(DStream, StagesWithoutNeighboursDoNoHarm) {
  Bytes in = Iota(10);
  Stage src(MakeDSMemSource(in.data(), 10, false));
  src->DSRun();
  EXPECT_EQ(src->DSStatus(0), DS_OK);
  EXPECT_EQ(src->DSSize(), 0u) << "only sinks have a size";
  Stage filter(MakeCompressZLib());
  filter->DSConnect(src.get());
  // With no stage after it, the filter's output has nowhere to go, which is not an error.
  src->DSRun();
  EXPECT_EQ(filter->DSStatus(0), DS_OK);
}

}  // namespace

}  // namespace d_stream_test
