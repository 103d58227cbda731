// The zlib filter stages and the one-call functions, checked against each
// other and against python3's zlib module as the peer that reads and writes
// the same format.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnc.h"

// Compresses generated byte blocks, expands them again and compares the result with the input,
// then damages or cuts the compressed form and checks that it is refused. Filter puts one filter
// stage in front of an array sink and returns the bytes with the sink's status; Deflate and
// Inflate wrap it, while Compress makes the one-call version. Stages are connected before the run
// starts, and the outcome is read at the sink. The Peer fixture exchanges files with a python3
// child process, which is started with the environment declared here.
extern char** environ;

namespace compress_z_lib_test {

namespace {

using Stage = MRef<IDStream>;
using Bytes = std::vector<uint8_t>;

// Test data of the kinds the system compresses, made the same way each run.
Bytes Random(size_t n, uint32_t seed = 1) {
  Bytes b(n);
  for (auto& x : b) {
    // Unsigned arithmetic wraps at 32 bits by rule. The byte is taken from the top because the low
    // bits of such a generator repeat after short cycles.
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<uint8_t>(seed >> 24);
  }
  return b;
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }
Bytes Text(size_t n) {
  static const char* words[] = {"line ",  "arc ",  "circle ",  "layer ",
                                "sheet ", "0.25,", "12.5\r\n", "COMMON "};
  Bytes b;
  uint32_t seed = 7;
  while (b.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const char* w = words[(seed >> 16) % 8];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}
// Pixels of a smooth image with a little noise: blue, green, red, alpha.
Bytes Pixels(size_t n) {
  Bytes b(n);
  Bytes noise = Random(n / 4 + 1, 3);
  for (size_t i = 0; i + 3 < n; i += 4) {
    size_t px = i / 4;
    // For pixel 1000 blue is 1000 % 256 = 232, green is 1 plus 0 to 3 of noise, and red is 128 + 6
    // = 134, so neighbours differ little while the noise keeps the rows from being plain repeats.
    b[i] = static_cast<uint8_t>(px % 256);
    b[i + 1] = static_cast<uint8_t>((px / 512) % 256 + (noise[px] & 3));
    b[i + 2] = static_cast<uint8_t>(128 + (px % 7));
    b[i + 3] = 255;
  }
  return b;
}

uint32_t Size(const Bytes& b) { return static_cast<uint32_t>(b.size()); }
// Room for input that does not shrink: a tenth extra plus 4096, so one byte gets 4097 and even
// empty input leaves space for the stream's header and checksum.
uint32_t Room(const Bytes& b) { return Size(b) + Size(b) / 10 + 4096; }

struct Result {
  Bytes bytes;
  int32_t status;
};

// Pumps the input through one filter into a byte array, whole or in pieces.
Result Filter(IDStream* filter, const Bytes& in, size_t piece = 0) {
  // With piece 0 a source drives the chain; otherwise the code below plays the source and sends
  // run, writes and end itself.
  MRef<IArray> a(MakeArray(0u));
  Stage sink(MakeDSArySink(a.get()));
  sink->DSConnect(filter);
  if (piece == 0) {
    // The last argument false keeps ownership with the vector; the source must not free this
    // block.
    Stage src(MakeDSMemSource(const_cast<uint8_t*>(in.data()), Size(in), false));
    filter->DSConnect(src.get());
    src->DSRun();
  } else {
    filter->DSRun();
    for (size_t at = 0; at < in.size(); at += piece) {
      uint32_t n = static_cast<uint32_t>(std::min(piece, in.size() - at));
      // A short count means the chain has stopped. The end is still sent, and the sink's status
      // then tells why.
      if (filter->DSWrite(in.data() + at, n) != n) break;
    }
    // Lets the filter write out what it still holds and judge whether its input was complete.
    filter->DSEnd();
  }
  auto* p = static_cast<uint8_t*>(a->ArData());
  return {Bytes(p, p + a->ArCount()), sink->DSStatus(0)};
}
Result Deflate(const Bytes& in, size_t piece = 0) {
  return Filter(Stage(MakeCompressZLib()).get(), in, piece);
}
Result Inflate(const Bytes& in, size_t piece = 0) {
  return Filter(Stage(MakeUncompressZLib()).get(), in, piece);
}

Bytes Compress(const Bytes& in) {
  Bytes out(Room(in));
  out.resize(CompressZLib(in.data(), Size(in), out.data(), Size(out)));
  return out;
}

TEST(CompressZLib, OneCallRoundTrip) {
  struct Case {
    const char* name;
    Bytes in;
  } cases[] = {
      {"one byte", {42}},
      {"text", Text(10000)},
      {"random", Random(100000)},
      {"zeros", Zeros(1 << 20)},
  };
  for (auto& c : cases) {
    Bytes z = Compress(c.in);
    ASSERT_FALSE(z.empty()) << c.name;
    Bytes back(c.in.size());
    EXPECT_EQ(UnCompressZLib(z.data(), Size(z), back.data(), Size(back)), Size(c.in)) << c.name;
    EXPECT_EQ(back, c.in) << c.name;
    EXPECT_EQ(UnCompressZLib(z.data(), Size(z), back.data(), Size(back) - 1), 0u)
        << c.name << ": one byte short";
  }
}

TEST(CompressZLib, OneCallRefusesWhatDoesNotFitOrIsDamaged) {
  Bytes in = Text(5000);
  Bytes z = Compress(in);
  Bytes out(z.size() - 1);
  EXPECT_EQ(CompressZLib(in.data(), Size(in), out.data(), Size(out)), 0u)
      << "compressed output one byte short";
  Bytes flipped = z;
  flipped[z.size() / 2] ^= 0x55;
  Bytes trailer = z;
  // A zlib stream ends with its Adler-32 checksum, so here the data itself expands in full and the
  // last comparison alone fails.
  trailer.back() ^= 1;
  struct Case {
    const char* name;
    Bytes z;
  } cases[] = {
      {"cut short", Bytes(z.begin(), z.end() - 1)},
      {"half", Bytes(z.begin(), z.begin() + z.size() / 2)},
      {"a byte changed", flipped},
      {"wrong checksum", trailer},
      {"not zlib data", Random(300)},
      {"nothing", {}},
  };
  for (auto& c : cases) {
    Bytes back(in.size() + 100);
    EXPECT_EQ(UnCompressZLib(c.z.data(), Size(c.z), back.data(), Size(back)), 0u) << c.name;
  }
}

TEST(CompressZLib, ChainRoundTrip) {
  struct Case {
    const char* name;
    Bytes in;
  } cases[] = {
      {"text", Text(20000)},
      {"random, much larger than the output buffer", Random(3 << 20)},
      {"zeros: one write expands to many buffers", Zeros(4 << 20)},
      {"pixels", Pixels(2 << 20)},
  };
  for (auto& c : cases) {
    // Memory sink to memory sink, as the image codec uses the filters.
    Bytes z(Room(c.in));
    Stage src(MakeDSMemSource(c.in.data(), Size(c.in), false));
    Stage deflate(MakeCompressZLib());
    Stage zsink(MakeDSMemSink(z.data(), Size(z)));
    deflate->DSConnect(src.get());
    zsink->DSConnect(deflate.get());
    src->DSRun();
    ASSERT_EQ(zsink->DSStatus(0), DS_OK) << c.name;
    z.resize(zsink->DSSize());
    // 0x78 means deflate with a 32 KB window. In 0x5E the top two bits hold level 1, and the low
    // bits make 0x785E = 30814 a multiple of 31, as the header check requires.
    EXPECT_EQ(z[0], 0x78) << c.name;
    EXPECT_EQ(z[1], 0x5E) << c.name << ": the header's level field says fast";

    Bytes back(c.in.size());
    Stage zsrc(MakeDSMemSource(z.data(), Size(z), false));
    Stage inflate(MakeUncompressZLib());
    Stage sink(MakeDSMemSink(back.data(), Size(back)));
    inflate->DSConnect(zsrc.get());
    sink->DSConnect(inflate.get());
    zsrc->DSRun();
    EXPECT_EQ(sink->DSStatus(0), DS_OK) << c.name;
    EXPECT_EQ(sink->DSSize(), Size(c.in)) << c.name;
    EXPECT_EQ(back, c.in) << c.name;

    // A second run of the same chain gives the same bytes.
    zsrc->DSRun();
    // The size is that of one run, not two, so the filter and the sink must start afresh when
    // DSRun comes again.
    EXPECT_EQ(sink->DSSize(), Size(c.in)) << c.name;
    EXPECT_EQ(back, c.in) << c.name;
  }
}

TEST(CompressZLib, FiltersTakeTheirInputInPieces) {
  // Every piece is a sync-flushed block of its own, so tiny pieces get less data.
  struct Case {
    size_t piece, size;
  } cases[] = {{1, 20000}, {7, 60000}, {4096, 600000}, {100000, 600000}};
  for (auto& c : cases) {
    Bytes in = Pixels(c.size);
    Result z = Deflate(in, c.piece);
    EXPECT_EQ(z.status, DS_OK) << c.piece;
    Result back = Inflate(z.bytes);
    EXPECT_EQ(back.status, DS_OK) << c.piece;
    EXPECT_EQ(back.bytes, in) << "deflated in pieces of " << c.piece;
    back = Inflate(Deflate(in).bytes, c.piece);
    EXPECT_EQ(back.status, DS_OK) << c.piece;
    EXPECT_EQ(back.bytes, in) << "inflated in pieces of " << c.piece;
  }
}

TEST(CompressZLib, InflatingFilterReportsBadData) {
  Bytes in = Text(50000);
  Bytes z = Deflate(in).bytes;
  Bytes flipped = z;
  flipped[z.size() / 3] ^= 0xFF;
  Bytes header = z;
  // The low four bits name the method and deflate is 8, so 0x77 fails in the header before any
  // data is expanded.
  header[0] = 0x77;
  // The cut stream lacks three of its four checksum bytes: all the text can be expanded, yet the
  // end is not reached, so the fault shows when the input ends.
  struct Case {
    const char* name;
    Bytes z;
  } cases[] = {
      {"a byte changed", flipped},
      {"bad header", header},
      {"not zlib data", Random(1000)},
      {"cut short", Bytes(z.begin(), z.end() - 3)},
      {"only the start", Bytes(z.begin(), z.begin() + 2)},
  };
  for (auto& c : cases) {
    Bytes out(in.size() + 10);
    Stage src(MakeDSMemSource(c.z.data(), Size(c.z), false));
    Stage inflate(MakeUncompressZLib());
    Stage sink(MakeDSMemSink(out.data(), Size(out)));
    inflate->DSConnect(src.get());
    sink->DSConnect(inflate.get());
    src->DSRun();
    EXPECT_EQ(sink->DSStatus(0), DS_BADDATA) << c.name;
    EXPECT_EQ(sink->DSSize(), 0u) << c.name;
  }
}

TEST(CompressZLib, DamagedDataLeavesTheDestinationFileAlone) {
  char tmpl[] = "/tmp/zlibsinkXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string p = std::string(tmpl) + "/dest";
  std::ofstream(p) << "keep";
  Bytes bad = Deflate(Text(1000)).bytes;
  // Half a stream can expand well until its input runs out, so the file must stay untouched until
  // the end of the run has been judged.
  bad.resize(bad.size() / 2);
  std::u16string wide(p.begin(), p.end());
  Stage src(MakeDSMemSource(bad.data(), Size(bad), false));
  Stage inflate(MakeUncompressZLib());
  Stage sink(MakeDSFileSink(wide.c_str(), false));
  inflate->DSConnect(src.get());
  sink->DSConnect(inflate.get());
  src->DSRun();
  EXPECT_EQ(sink->DSStatus(0), DS_BADDATA);
  std::ifstream f(p);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "keep");
  std::system(("rm -rf " + std::string(tmpl)).c_str());
}

TEST(CompressZLib, BytesAfterTheStreamAreIgnored) {
  Bytes in = Text(3000);
  Bytes z = Deflate(in).bytes;
  Bytes tail = Random(5000);
  z.insert(z.end(), tail.begin(), tail.end());
  // Pieces of 100 put whole writes of tail data after the stream's end, where the filter must
  // neither fail nor add output.
  for (size_t piece : {0u, 100u}) {
    Result back = Inflate(z, piece);
    EXPECT_EQ(back.status, DS_OK) << piece;
    EXPECT_EQ(back.bytes, in) << piece;
  }
}

// A run with no input still writes a whole stream that holds nothing; no
// bytes at all are no stream, which zlib itself calls an error.
TEST(CompressZLib, EmptyInputIsAWholeStreamAndNoBytesAreNone) {
  Result z = Deflate({});
  EXPECT_EQ(z.status, DS_OK);
  EXPECT_FALSE(z.bytes.empty());
  Result back = Inflate(z.bytes);
  EXPECT_EQ(back.status, DS_OK);
  EXPECT_TRUE(back.bytes.empty());
  // With piece 1 and no bytes the write loop is not entered, so the filter sees a run and an end
  // with nothing between.
  for (size_t piece : {0u, 1u}) {
    Result none = Inflate({}, piece);
    EXPECT_EQ(none.status, DS_BADDATA) << piece;
    EXPECT_TRUE(none.bytes.empty()) << piece;
  }
}

// ---------------------------------------------------------------------------
// python3's zlib module as the peer

constexpr const char* kPython = "/usr/bin/python3";
// Takes the mode and two file names. The mode ours repeats the settings and the two flushes that
// the one-call function is compared with; flushes resets the compressor after each 5000 bytes, so
// 150000 bytes hold 30 such points; a digit is the level.
constexpr const char* kPeer = R"(
import sys, zlib
mode, src, dst = sys.argv[1:4]
data = open(src, 'rb').read()
if mode == 'decompress':
    out = zlib.decompress(data)
elif mode == 'ours':
    c = zlib.compressobj(4, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY)
    out = c.compress(data) + c.flush(zlib.Z_SYNC_FLUSH) + c.flush(zlib.Z_FINISH)
elif mode == 'flushes':
    c = zlib.compressobj(9)
    out = b''.join(c.compress(data[i:i + 5000]) + c.flush(zlib.Z_FULL_FLUSH) for i in range(0, len(data), 5000))
    out += c.flush()
else:
    out = zlib.compress(data, int(mode))
open(dst, 'wb').write(out)
)";

class Peer : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body but TearDown still runs, which is why it checks for
    // an empty m_dir.
    ASSERT_EQ(access(kPython, X_OK), 0)
        << kPython << " is missing: the zlib peer tests need Debian's python3";
    char tmpl[] = "/tmp/zlibpeerXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override {
    if (!m_dir.empty()) std::system(("rm -rf " + m_dir).c_str());
  }

  // What python makes of the bytes in the given mode; fails the test when
  // python does not succeed (zlib.decompress raises on damaged data).
  Bytes Python(const std::string& mode, const Bytes& in) {
    std::string src = m_dir + "/in", dst = m_dir + "/out";
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(in.data()), in.size());
    // Calls in one test share this name; a result left from the call before must not be read as
    // the new one.
    std::remove(dst.c_str());
    std::vector<std::string> args = {kPython, "-c", kPeer, mode, src, dst};
    std::vector<char*> argv;
    // The pointers lead into the strings in args, which must stay unchanged until the process is
    // started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, kPython, nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "python3 zlib " << mode << " failed";
      // Empty bytes equal the expected result for empty input, so the failure recorded above is
      // what fails that case.
      return {};
    }
    std::ifstream f(dst, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  std::string m_dir;
};

TEST_F(Peer, PythonReadsWhatWeCompress) {
  // Inputs are built twice, once to compare and once to compress, which works because the
  // generators start from fixed seeds.
  struct Case {
    const char* name;
    Bytes in;
    Bytes z;
  } cases[] = {
      {"one call", Text(40000), Compress(Text(40000))},
      {"chain", Pixels(1 << 20), Deflate(Pixels(1 << 20)).bytes},
      {"chain fed in pieces", Random(200000), Deflate(Random(200000), 7000).bytes},
      {"chain, zeros past the output buffer", Zeros(3 << 20), Deflate(Zeros(3 << 20)).bytes},
      {"chain, no input", {}, Deflate({}).bytes},
  };
  for (auto& c : cases) {
    ASSERT_FALSE(c.z.empty()) << c.name;
    EXPECT_EQ(Python("decompress", c.z), c.in) << c.name;
  }
}

TEST_F(Peer, OneCallMatchesTheSameSettingsByteForByte) {
  for (const Bytes& in : {Text(30000), Pixels(100000), Bytes{}}) {
    Bytes z(Room(in));
    z.resize(CompressZLib(in.data(), Size(in), z.data(), Size(z)));
    ASSERT_FALSE(z.empty());
    // Equal compressed bytes ask more than a round trip: level, window, memory level and order of
    // flushes must agree.
    EXPECT_EQ(z, Python("ours", in)) << in.size() << " bytes: level 4, window 15, memory level 8";
  }
}

TEST_F(Peer, WeReadWhatPythonCompresses) {
  Bytes in = Text(150000);
  Bytes pixels = Pixels(700000);
  for (const char* mode : {"1", "6", "9", "flushes"}) {
    for (const Bytes* data : {&in, &pixels}) {
      Bytes z = Python(mode, *data);
      ASSERT_FALSE(z.empty()) << mode;
      Bytes back(data->size());
      EXPECT_EQ(UnCompressZLib(z.data(), Size(z), back.data(), Size(back)), data->size()) << mode;
      EXPECT_EQ(back, *data) << mode;
      Result r = Inflate(z);
      EXPECT_EQ(r.status, DS_OK) << mode;
      EXPECT_EQ(r.bytes, *data) << mode;
    }
  }
}

}  // namespace

}  // namespace compress_z_lib_test
