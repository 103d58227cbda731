// The decoder of imploded data: node-pkware's streams decode to the same
// bytes as node-pkware's own decoder, damaged streams answer their status
// with what was decoded before the damage, and the output stops at its cap.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "file/Explode.h"
#include "veldb_testkit/PkwarePeer.h"

namespace explode_test {

namespace {

using veldb::ExplodeBuffer;
using veldb::ExplodeResult;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// Bits in stream order, least significant first, as the format packs them.
class BitWriter {
 public:
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (m_used == 0) m_bytes.push_back(0);
      m_bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << m_used);
      m_used = (m_used + 1) & 7;
    }
  }
  // A code of the format: its bits inverted, most significant first.
  void Code(uint32_t code, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i) Put(((code >> (len - 1 - i)) & 1) ^ 1, 1);
  }
  void RawLiteral(uint8_t b) {
    Put(0, 1);
    Put(b, 8);
  }
  // Length 518 (symbol 15, code 1111111, 254 in 8 extra bits) or the end
  // code 519 (255); distances below 65 with the dictionary size 6 use
  // distance symbol 0 (code 00).
  void LongCopy(uint32_t dist) {
    Put(1, 1);
    Code(0x7F, 7);
    Put(254, 8);
    Code(0, 2);
    Put(dist - 1, 6);
  }
  void End() {
    Put(1, 1);
    Code(0x7F, 7);
    Put(255, 8);
  }
  std::vector<uint8_t> bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  uint32_t m_used = 0;
};

std::vector<uint8_t> RawStream(const std::string& literals, bool end) {
  BitWriter w;
  w.Put(0, 8);  // raw literals
  w.Put(6, 8);  // 4,096-byte window
  for (char c : literals) w.RawLiteral(static_cast<uint8_t>(c));
  if (end) w.End();
  return w.bytes();
}

struct HandCase {
  const char* name;
  std::vector<uint8_t> stream;
  int32_t status;
  std::string decoded;
};

TEST(Explode, HandMadeStreamsAnswerTheirStatus) {
  // A copy of length 3 (symbol 0, code 00) with distance 1 before any byte.
  BitWriter early;
  early.Put(0, 8);
  early.Put(6, 8);
  early.Put(1, 1);
  early.Code(0, 2);
  early.Code(0, 2);
  early.Put(0, 6);
  // The same copy after two literals repeats the last byte.
  BitWriter repeat;
  repeat.Put(0, 8);
  repeat.Put(6, 8);
  repeat.RawLiteral('a');
  repeat.RawLiteral('b');
  repeat.Put(1, 1);
  repeat.Code(0, 2);
  repeat.Code(0, 2);
  repeat.Put(0, 6);
  repeat.End();

  const HandCase cases[] = {
      {"empty input", {}, veldb::kExplodeShort, ""},
      {"one header byte", {0}, veldb::kExplodeShort, ""},
      {"literal mode 2", {2, 6, 0xFF, 0xFF}, veldb::kExplodeBadMode, ""},
      {"dictionary size 7", {0, 7, 0xFF, 0xFF}, veldb::kExplodeBadDict, ""},
      {"dictionary size 3", {1, 3, 0xFF, 0xFF}, veldb::kExplodeBadDict, ""},
      {"end code alone", RawStream("", true), veldb::kExplodeDone, ""},
      {"literals and end", RawStream("plan", true), veldb::kExplodeDone, "plan"},
      {"no end code", RawStream("plan", false), veldb::kExplodeShort, "plan"},
      {"copy before any byte", early.bytes(), veldb::kExplodeBadDistance, ""},
      {"copy of the last byte", repeat.bytes(), veldb::kExplodeDone, "abbbb"},
  };
  for (const HandCase& c : cases) {
    std::vector<uint8_t> out{1, 2, 3};
    const ExplodeResult r = ExplodeBuffer(c.stream.data(), c.stream.size(), &out);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.decoded) << c.name;
  }
}

TEST(Explode, DamageAfterAFullWindowKeepsWhatCameBefore) {
  // 8 literals, a copy of 518 repeated past two windows, then the stream
  // stops in the middle of a copy.
  BitWriter w;
  w.Put(0, 8);
  w.Put(6, 8);
  for (char c : std::string("01234567")) w.RawLiteral(static_cast<uint8_t>(c));
  for (int i = 0; i < 20; ++i) w.LongCopy(8);
  w.Put(1, 1);
  std::vector<uint8_t> stream = w.bytes();
  std::vector<uint8_t> out;
  const ExplodeResult r = ExplodeBuffer(stream.data(), stream.size(), &out);
  EXPECT_EQ(r.status, veldb::kExplodeShort);
  ASSERT_EQ(out.size(), 8u + 20u * 518u);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], '0' + i % 8) << i;
}

// A stream that decodes to far more than it holds stops at the cap with
// everything up to it, and the output starts small rather than at the size
// the old loader reserved.
TEST(Explode, OutputStopsAtTheCap) {
  BitWriter w;
  w.Put(0, 8);
  w.Put(6, 8);
  w.RawLiteral('z');
  for (int i = 0; i < 4000; ++i) w.LongCopy(1);  // 2,072,000 bytes
  w.End();
  const std::vector<uint8_t> stream = w.bytes();

  std::vector<uint8_t> out;
  ExplodeResult r = ExplodeBuffer(stream.data(), stream.size(), &out, size_t{1} << 20);
  EXPECT_EQ(r.status, veldb::kExplodeRefused);
  EXPECT_TRUE(r.capped);
  EXPECT_EQ(out.size(), size_t{1} << 20);
  EXPECT_LE(out.capacity(), size_t{1} << 20);

  r = ExplodeBuffer(stream.data(), stream.size(), &out);
  EXPECT_EQ(r.status, veldb::kExplodeDone);
  EXPECT_FALSE(r.capped);
  EXPECT_EQ(out.size(), 1u + 4000u * 518u);
  EXPECT_LT(out.capacity(), size_t{16} << 20);

  const std::vector<uint8_t> small = RawStream("plan", true);
  std::vector<uint8_t> fresh;
  r = ExplodeBuffer(small.data(), small.size(), &fresh);
  EXPECT_EQ(r.status, veldb::kExplodeDone);
  EXPECT_LE(fresh.capacity(), size_t{1} << 20);
}

struct Sink {
  std::vector<uint8_t> bytes;
  size_t refuseAfter = SIZE_MAX;
  size_t calls = 0;
};

int32_t SinkOutput(void* context, const uint8_t* data, size_t count) {
  auto* s = static_cast<Sink*>(context);
  if (++s->calls > s->refuseAfter) return 1;
  s->bytes.insert(s->bytes.end(), data, data + count);
  return 0;
}

struct ByteAtATime {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

size_t OneByte(void* context, const uint8_t** data) {
  auto* in = static_cast<ByteAtATime*>(context);
  if (in->pos == in->size) return 0;
  *data = in->data + in->pos++;
  return 1;
}

TEST(Explode, InputInSingleBytesAndRefusedOutput) {
  BitWriter w;
  w.Put(0, 8);
  w.Put(6, 8);
  w.RawLiteral('q');
  for (int i = 0; i < 20; ++i) w.LongCopy(1);
  w.End();
  const std::vector<uint8_t> stream = w.bytes();

  ByteAtATime in{stream.data(), stream.size()};
  Sink all;
  EXPECT_EQ(veldb::Explode(OneByte, &in, SinkOutput, &all), veldb::kExplodeDone);
  EXPECT_EQ(all.bytes, std::vector<uint8_t>(1 + 20 * 518, 'q'));
  EXPECT_EQ(all.calls, 3u);  // two full windows and the rest

  ByteAtATime again{stream.data(), stream.size()};
  Sink refusing;
  refusing.refuseAfter = 1;
  EXPECT_EQ(veldb::Explode(OneByte, &again, SinkOutput, &refusing), veldb::kExplodeRefused);
  EXPECT_EQ(refusing.bytes.size(), 4096u);
}

// Inputs that exercise literal runs, long matches, matches across windows
// and data that does not compress.
std::vector<uint8_t> PeerInput(int kind) {
  std::mt19937 gen(1234 + kind);
  std::vector<uint8_t> v;
  switch (kind) {
    case 0:  // text
      for (int i = 0; v.size() < 150000; ++i) {
        const std::string line = "LINE " + std::to_string(i % 97) + " 12.5 0 layer \"Walls\"\r\n";
        v.insert(v.end(), line.begin(), line.end());
      }
      break;
    case 1:  // random bytes
      v.resize(70000);
      for (auto& b : v) b = static_cast<uint8_t>(gen());
      break;
    case 2:  // long runs
      v.assign(300000, 0);
      for (size_t i = 0; i < v.size(); i += 1 + gen() % 5000) v[i] = static_cast<uint8_t>(gen());
      break;
    default:  // records: small numbers with repeats at all distances
      for (int i = 0; v.size() < 700000; ++i) {
        const uint32_t len = 30 + gen() % 60;
        for (uint32_t k = 0; k < len; ++k)
          v.push_back(static_cast<uint8_t>(k < 4 ? len >> (8 * k) : gen() % 7));
      }
      break;
  }
  return v;
}

TEST(Explode, PeerStreamsDecodeToThePeersBytes) {
  vtest::PkwarePeer peer;
  std::string err;
  ASSERT_TRUE(peer.Ready(&err)) << err;
  char dir[] = "/tmp/velexplXXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string d = dir;
  struct Mode {
    const char* type;
    const char* size;
  } const modes[] = {{"binary", "small"}, {"ascii", "medium"}, {"binary", "large"}, {"ascii", "large"}};
  std::vector<std::string> modeArgs;
  for (const Mode& m : modes) modeArgs.push_back(std::string(m.type) + ":" + m.size);
  for (int kind = 0; kind < 4; ++kind) {
    const std::vector<uint8_t> input = PeerInput(kind);
    WriteAll(d + "/in", input);
    ASSERT_TRUE(peer.RoundTrips(d + "/in", d, modeArgs, &err)) << kind << ": " << err;
    for (const Mode& m : modes) {
      SCOPED_TRACE(std::to_string(kind) + " " + m.type + " " + m.size);
      const std::string stem = d + "/" + m.type + "-" + m.size;
      const std::vector<uint8_t> stream = ReadAll(stem + ".imp");
      const std::vector<uint8_t> peerBytes = ReadAll(stem + ".back");
      // The fixture is good when the peer gets the input back.
      ASSERT_EQ(peerBytes, input);
      std::vector<uint8_t> ours;
      const ExplodeResult r = ExplodeBuffer(stream.data(), stream.size(), &ours);
      EXPECT_EQ(r.status, veldb::kExplodeDone);
      EXPECT_TRUE(ours == peerBytes) << "decoded " << ours.size() << " of " << peerBytes.size();
    }
  }
  std::remove((d + "/in").c_str());
  for (const std::string& m : modeArgs) {
    std::string stem = d + "/" + m;
    stem[stem.rfind(':')] = '-';
    for (const char* ext : {".imp", ".back"}) std::remove((stem + ext).c_str());
  }
  ::rmdir(dir);
}

}  // namespace

}  // namespace explode_test
