// The block cipher on both paths: known answers, the key schedules, CBC.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Aes.h"
#include "AesTables.h"

namespace aes_test {

namespace {

// Checks the AES-256 code against fixed answers and against itself, once on the portable path and
// once on the processor's AES instructions. The table tests stand alone; the parameterised fixture
// builds the shared tables first, then sets up one context and forces its path, so a test body
// only has to expand a key before it encrypts or decrypts. Expected values are hex text, and
// random inputs come from seeded generators, so a failure repeats with the same data.
std::vector<uint8_t> Hex(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  // The C++ standard fixes the mt19937 sequence for a given seed, so the same n and seed give the
  // same bytes everywhere. Each draw keeps only its low 8 bits.
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

const char* PathName(AesPath p) { return p == AesPath::AesNi ? "AesNi" : "Portable"; }

TEST(AesTables, SboxKnownEntries) {
  ASSERT_TRUE(AesEnsureTables());
  const AesTables& t = g_aesTables;
  // The pairs run both ways: 0x53 goes to 0xED through sbox, and invSbox must bring 0xED back to
  // 0x53.
  struct Case {
    const uint8_t* table;
    uint8_t in, out;
  } cases[] = {
      {t.sbox, 0x00, 0x63},    {t.sbox, 0x53, 0xED},    {t.sbox, 0xFF, 0x16},
      {t.invSbox, 0x63, 0x00}, {t.invSbox, 0xED, 0x53}, {t.invSbox, 0x00, 0x52},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[c.in], c.out) << "entry " << int(c.in);
  EXPECT_EQ(t.rcon[0], 0x01);
  EXPECT_EQ(t.rcon[7], 0x80);
  // Round constants double in GF(2^8): twice 0x80 is 0x100, which reduced by 0x11B leaves 0x1B,
  // and twice that is 0x36. Entry 8 is thus the first to need the reduction.
  EXPECT_EQ(t.rcon[8], 0x1B);
  EXPECT_EQ(t.rcon[9], 0x36);
}

TEST(AesTables, RebuildGivesTheSameTables) {
  ASSERT_TRUE(AesEnsureTables());
  auto fresh = std::make_unique<AesTables>();
  ASSERT_TRUE(AesBuildTables(fresh.get()));
  const AesTables& a = *fresh;
  const AesTables& b = g_aesTables;
  EXPECT_EQ(0, std::memcmp(a.sbox, b.sbox, sizeof a.sbox));
  EXPECT_EQ(0, std::memcmp(a.invSbox, b.invSbox, sizeof a.invSbox));
  EXPECT_EQ(0, std::memcmp(a.rcon, b.rcon, sizeof a.rcon));
  EXPECT_EQ(0, std::memcmp(a.te, b.te, sizeof a.te));
  EXPECT_EQ(0, std::memcmp(a.fe, b.fe, sizeof a.fe));
  EXPECT_EQ(0, std::memcmp(a.td, b.td, sizeof a.td));
  EXPECT_EQ(0, std::memcmp(a.fd, b.fd, sizeof a.fd));
}

class AesPathTest : public ::testing::TestWithParam<AesPath> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AesEnsureTables());
    // Skipping here keeps the test body from running, so the instructions are not executed on a
    // processor that lacks them.
    if (GetParam() == AesPath::AesNi && !AesNiAvailable())
      GTEST_SKIP() << "processor has no AES instructions";
    AesSetAes256(&ctx_);
    // Has to follow AesSetAes256, which picks a path by itself and would overwrite this choice.
    AesSetPath(&ctx_, GetParam());
  }
  AesCtx ctx_;
};

TEST_P(AesPathTest, Fips197Aes256Block) {
  auto key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  auto pt = Hex("00112233445566778899aabbccddeeff");
  // This one call serves both directions: the encryption below has no AesExpandKey before it.
  AesPrepareDecrypt(&ctx_, key.data());
  uint8_t ct[16], back[16];
  AesEncryptBlock(&ctx_, pt.data(), ct);
  EXPECT_EQ(ToHex(ct, 16), "8ea2b7ca516745bfeafc49904b496089");
  AesDecryptBlock(&ctx_, ct, back);
  EXPECT_EQ(ToHex(back, 16), "00112233445566778899aabbccddeeff");
}

TEST_P(AesPathTest, Fips197KeyExpansion) {
  auto key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  AesExpandKey(&ctx_, key.data());
  // Prints the word's bytes in memory order, so the text reads like the standard's words, although
  // the integer's value differs on a little-endian machine.
  auto word = [&](int i) { return ToHex(reinterpret_cast<const uint8_t*>(&ctx_.ek[i]), 4); };
  // Words 0 to 7 are the key itself, so 8 is the first computed one. Word 12 takes the extra
  // substitution that 256-bit keys have halfway through each eight words, and 59 is the last of 4
  // * 15 words.
  EXPECT_EQ(word(8), "9ba35411");
  EXPECT_EQ(word(12), "a8b09c1a");
  EXPECT_EQ(word(59), "706c631e");
}

// SP 800-38A F.2.5/F.2.6: CBC-AES256 with a non-zero IV, in one call and in
// two pieces carried on by the chaining value.
TEST_P(AesPathTest, Sp80038aCbcAes256) {
  auto key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  auto pt =
      Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string want =
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
      "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
  AesPrepareDecrypt(&ctx_, key.data());
  std::vector<uint8_t> ct(64), back(64);
  auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  AesCbcEncrypt(&ctx_, iv.data(), pt.data(), ct.data(), 4);
  EXPECT_EQ(ToHex(ct.data(), 64), want);

  // The CBC calls change the IV buffer in place, so each independent run needs it set afresh.
  iv = Hex("000102030405060708090a0b0c0d0e0f");
  std::vector<uint8_t> pieces(64);
  AesCbcEncrypt(&ctx_, iv.data(), pt.data(), pieces.data(), 1);
  // The IV is deliberately not reset here: it holds the first ciphertext block, which block two
  // must be chained to.
  AesCbcEncrypt(&ctx_, iv.data(), pt.data() + 16, pieces.data() + 16, 3);
  EXPECT_EQ(pieces, ct);

  iv = Hex("000102030405060708090a0b0c0d0e0f");
  AesCbcDecrypt(&ctx_, iv.data(), ct.data(), back.data(), 4);
  EXPECT_EQ(back, pt);
}

TEST_P(AesPathTest, CbcWithZeroIv) {
  auto key = RandomBytes(32, 7);
  AesPrepareDecrypt(&ctx_, key.data());
  uint8_t zero[16] = {};

  // Two equal blocks encrypt differently; one block is the bare cipher.
  std::vector<uint8_t> two(32, 0x5A), ct(32);
  uint8_t iv[16] = {};
  AesCbcEncrypt(&ctx_, iv, two.data(), ct.data(), 2);
  EXPECT_NE(0, std::memcmp(ct.data(), ct.data() + 16, 16));
  uint8_t bare[16];
  // XOR with a zero IV leaves the first block as it is, so its CBC output must equal the plain
  // block encryption. The second block is mixed with that output first and so differs.
  AesEncryptBlock(&ctx_, two.data(), bare);
  EXPECT_EQ(0, std::memcmp(bare, ct.data(), 16));

  // No blocks touches nothing.
  std::memset(iv, 0, 16);
  uint8_t untouched[16] = {1};
  AesCbcEncrypt(&ctx_, iv, two.data(), untouched, 0);
  AesCbcDecrypt(&ctx_, iv, two.data(), untouched, 0);
  EXPECT_EQ(untouched[0], 1);
  // The chaining value must stay too, since no ciphertext block exists to replace it.
  EXPECT_EQ(0, std::memcmp(iv, zero, 16));
}

// Block counts around the eight-block interleave of the fast decryption,
// decrypted apart and in place, against the other path's output.
TEST_P(AesPathTest, CbcRoundTripAndAgreesWithPortable) {
  auto key = RandomBytes(32, 11);
  AesPrepareDecrypt(&ctx_, key.data());
  AesCtx ref;
  AesSetAes256(&ref);
  AesSetPath(&ref, AesPath::Portable);
  AesPrepareDecrypt(&ref, key.data());
  // Both paths must leave identical key material in the context, whichever of them expanded it.
  EXPECT_EQ(0, std::memcmp(ref.ek, ctx_.ek, sizeof ref.ek));
  EXPECT_EQ(0, std::memcmp(ref.dk, ctx_.dk, sizeof ref.dk));

  // With groups of eight, 7 forms no group, 8 exactly one, 9 one and a single block, and 17 two
  // and a single block.
  for (size_t blocks : {1u, 7u, 8u, 9u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(::testing::Message() << PathName(GetParam()) << " blocks " << blocks);
    auto pt = RandomBytes(blocks * 16, static_cast<uint32_t>(blocks));
    std::vector<uint8_t> ct(pt.size()), refCt(pt.size()), back(pt.size());
    uint8_t iv[16] = {}, refIv[16] = {};
    AesCbcEncrypt(&ctx_, iv, pt.data(), ct.data(), blocks);
    AesCbcEncrypt(&ref, refIv, pt.data(), refCt.data(), blocks);
    EXPECT_EQ(ct, refCt);
    EXPECT_EQ(0, std::memcmp(iv, ct.data() + ct.size() - 16, 16));

    std::memset(iv, 0, 16);
    AesCbcDecrypt(&ctx_, iv, ct.data(), back.data(), blocks);
    EXPECT_EQ(back, pt);
    // After decryption the chaining value is the last ciphertext block as well, not the last
    // plaintext block.
    EXPECT_EQ(0, std::memcmp(iv, ct.data() + ct.size() - 16, 16));

    std::memset(iv, 0, 16);
    // Each plaintext block needs the ciphertext block before it, which an in-place run has already
    // overwritten, so the code must keep a copy. This step comes last because it destroys ct.
    AesCbcDecrypt(&ctx_, iv, ct.data(), ct.data(), blocks);
    EXPECT_EQ(ct, pt);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, AesPathTest, ::testing::Values(AesPath::Portable, AesPath::AesNi),
                         [](const auto& info) { return std::string(PathName(info.param)); });

TEST(AesContext, ChoosesInstructionsWhenPresent) {
  AesCtx ctx;
  AesSetAes256(&ctx);
  EXPECT_EQ(ctx.nb, 4u);
  EXPECT_EQ(ctx.nk, 8u);
  EXPECT_EQ(ctx.nr, 14u);
  EXPECT_EQ(ctx.path, AesNiAvailable() ? AesPath::AesNi : AesPath::Portable);
}

}  // namespace

}  // namespace aes_test
