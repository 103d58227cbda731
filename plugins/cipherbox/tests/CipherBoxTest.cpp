// The cipher service through its messages.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <thread>

#include "Aes.h"
#include "AesTables.h"
#include "CipherBox.h"
#include "CipherTestUtil.h"
#include "tarnc/GlobalPtrs.h"

namespace cipher_box_test {

using namespace cbtest;

namespace {

// Drives the cipher service through Msg and its argument records, as its callers do. The fixture
// makes the services object and then the service, and its helpers wrap each message in one call,
// so the tests deal in arrays, paths and numbers. The service registers itself in slot hCipherBox,
// so the slot must be empty before each test and empty again after its release. Where a test needs
// a ciphertext with a chosen ending, it uses the AES code directly.
class CipherBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    // A service left over from an earlier test is caught here, before it can confuse this one.
    ASSERT_EQ(GPObj(hCipherBox), nullptr);
    // Files are written by the services object, as in the program.
    svc_ = MakeCServices();
    ASSERT_NE(svc_, nullptr);
    box_ = MakeCipherBox(nullptr);
    ASSERT_NE(box_, nullptr);
    key_ = MakeArrayOf(RandomBytes(32, 1));
  }
  void TearDown() override {
    key_->Release();
    if (box_) box_->Release();
    // Holds only if the fixture's release was the last one, so a test that takes a reference on
    // the service and keeps it fails here.
    EXPECT_EQ(GPObj(hCipherBox), nullptr);
    if (svc_) svc_->Release();
  }

  IArray* Encrypt(IArray* key, IArray* data) {
    MSGS_CipherData r{key, data};
    // The caller owns the returned reference, hence the Ar around the calls in the tests. Null
    // means the service refused.
    return static_cast<IArray*>(box_->Msg(MSG_CipherEncrypt, MpPtr(&r)));
  }
  IArray* Decrypt(IArray* key, IArray* data) {
    MSGS_CipherData r{key, data};
    return static_cast<IArray*>(box_->Msg(MSG_CipherDecrypt, MpPtr(&r)));
  }
  uint32_t EncryptToFile(IArray* key, IArray* data, const std::string& path) {
    // The record points into this string, so it must live until Msg returns.
    std::u16string p = U16(path);
    MSGS_CipherToFile r{key, data, p.data()};
    // The pointer-sized answer carries a number here: 1 for a written file, 0 for a failure.
    return AsU32(box_->Msg(MSG_CipherEncryptToFile, MpPtr(&r)));
  }
  IArray* DecryptFile(IArray* key, const std::string& path) {
    std::u16string p = U16(path);
    MSGS_CipherFile r{key, p.data()};
    return static_cast<IArray*>(box_->Msg(MSG_CipherDecryptFile, MpPtr(&r)));
  }
  uint32_t Random() { return AsU32(box_->Msg(MSG_CipherRandom, 0)); }
  void Seed(const Bytes& b) {
    MSGS_CipherSeed r{const_cast<uint8_t*>(b.data()), static_cast<int32_t>(b.size())};
    EXPECT_EQ(box_->Msg(MSG_CipherSeed, MpPtr(&r)), nullptr);
  }

  IServices* svc_ = nullptr;
  CCipherBox* box_ = nullptr;
  // 32 bytes from seed 1, the key for tests that do not need one of their own.
  IArray* key_ = nullptr;
};

TEST_F(CipherBoxTest, RegistersAndAnswersItsIdentity) {
  EXPECT_EQ(GPObj(hCipherBox), box_);
  EXPECT_EQ(box_->DbOType(), 0x10002u);
  EXPECT_EQ(box_->DbId(), 4112u);
  EXPECT_EQ(CipherBoxGlobals().service, box_);
  EXPECT_EQ(CipherBoxGlobals().hModule, nullptr);
  // Messages nobody handles answer 0.
  for (MSGID id : {MSGID(MSGC_CIPHER | 0x05), MSGID(MSGC_CIPHER | 0x0A), MSGID(MSGC_AR | 0x03)})
    EXPECT_EQ(box_->Msg(id, 0), nullptr) << id;
}

// Does not use the fixture, because that would fill the slot before InitCipherBox could.
TEST(CipherBoxInit, InitBindsOnceAndReleaseClearsTheSlot) {
  GetGPAdr();
  ASSERT_EQ(GPObj(hCipherBox), nullptr);
  InitCipherBox();
  IMObject* first = GPObj(hCipherBox);
  ASSERT_NE(first, nullptr);
  InitCipherBox();
  EXPECT_EQ(GPObj(hCipherBox), first);
  // One release empties the slot after two InitCipherBox calls, which shows that the second call
  // added no reference.
  first->Release();
  EXPECT_EQ(GPObj(hCipherBox), nullptr);
  EXPECT_EQ(CipherBoxGlobals().service, nullptr);
}

TEST_F(CipherBoxTest, CiphertextSizesAndRoundTrip) {
  // Padding adds 1 to 16 bytes and never none: 15 bytes grow by 1 to 16, while 16 grow by a whole
  // block to 32. 100000 is a multiple of 16 and so becomes 100016.
  const struct {
    size_t plain, cipher;
  } cases[] = {{0, 16},  {1, 16},  {15, 16},     {16, 32},
               {17, 32}, {31, 32}, {4096, 4112}, {100000, 100000 + 16 - 100000 % 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    Bytes plain = RandomBytes(c.plain, uint32_t(c.plain));
    Ar data(plain);
    Ar ct(Encrypt(key_, data.get()));
    ASSERT_TRUE(ct);
    EXPECT_EQ(ct.get()->ArByteCount(), c.cipher);
    Ar back(Decrypt(key_, ct.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.bytes(), plain);
  }
}

TEST_F(CipherBoxTest, ZeroIvMakesEncryptionRepeatable) {
  Bytes plain(48, 0xA5);
  plain[40] = 1;  // the first two blocks are equal, the third differs
  Ar data(plain);
  Ar a(Encrypt(key_, data.get())), b(Encrypt(key_, data.get()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.bytes(), b.bytes());
  Bytes other = plain;
  // Byte 47 lies in the third block, bytes 32 to 47. CBC carries a change forward only, so the
  // first 32 ciphertext bytes must stay equal and the difference starts in the third block.
  other[47] ^= 0xFF;
  Ar data2(other);
  Ar c(Encrypt(key_, data2.get()));
  Bytes ab = a.bytes(), cb = c.bytes();
  EXPECT_TRUE(std::equal(ab.begin(), ab.begin() + 32, cb.begin()));
  EXPECT_FALSE(std::equal(ab.begin() + 32, ab.begin() + 48, cb.begin() + 32));
}

// The caller's arrays come back exactly as they were: count, contents, and
// the spare room behind the count where padding used to be written.
TEST_F(CipherBoxTest, EncryptLeavesTheCallersArraysAlone) {
  for (size_t length : {0u, 5u, 16u, 33u}) {
    SCOPED_TRACE(length);
    Bytes plain = RandomBytes(length, 3);
    Ar data(plain);
    // Growing by 32, filling that part with 0xEE and shrinking again leaves a known pattern behind
    // the count, wide enough for the longest padding of 16 bytes.
    ASSERT_TRUE(data.get()->ArGrow(32));
    std::memset(static_cast<uint8_t*>(data.get()->ArData()) + length, 0xEE, 32);
    ASSERT_TRUE(data.get()->ArGrow(-32));
    Bytes keyBefore = BytesOf(key_);

    Ar ct(Encrypt(key_, data.get()));
    ASSERT_TRUE(ct);
    EXPECT_EQ(data.bytes(), plain);
    // Growing again brings the same 32 bytes back inside the count, where any write by the
    // encryption would show.
    ASSERT_TRUE(data.get()->ArGrow(32));
    Bytes spare(static_cast<uint8_t*>(data.get()->ArData()) + length,
                static_cast<uint8_t*>(data.get()->ArData()) + length + 32);
    EXPECT_EQ(spare, Bytes(32, 0xEE));
    EXPECT_EQ(BytesOf(key_), keyBefore);
  }
}

// Ciphertexts made with chosen last plaintext blocks: only 1 to 16 bytes all
// equal to their count are padding; anything else is refused, not cut.
TEST_F(CipherBoxTest, DecryptChecksThePadding) {
  Bytes key = BytesOf(key_);
  AesCtx ctx;
  ASSERT_TRUE(AesEnsureTables());
  AesSetAes256(&ctx);
  AesExpandKey(&ctx, key.data());
  // Encrypts without adding padding, so the test decides what the last block holds. The plaintext
  // must be a multiple of 16 bytes, since the division drops a remainder.
  auto encryptRaw = [&](const Bytes& plain) {
    Bytes ct(plain.size());
    uint8_t iv[16] = {};
    AesCbcEncrypt(&ctx, iv, plain.data(), ct.data(), plain.size() / 16);
    return ct;
  };
  // Takes the bytes by value, so each case starts from the same unchanged body.
  auto tail = [](Bytes b, std::initializer_list<uint8_t> last) {
    std::copy(last.begin(), last.end(), b.end() - static_cast<std::ptrdiff_t>(last.size()));
    return b;
  };
  const Bytes body = RandomBytes(48, 9);
  // The last byte gives the count to check. In {9, 4, 4, 4} it asks for four equal bytes and the
  // farthest one, 9, breaks the rule. A last byte of 32 is refused although 48 bytes are there,
  // because the limit is the block size and not the length.
  const struct {
    const char* name;
    Bytes plain;
    int64_t expect;  // plaintext length, -1 for null
  } cases[] = {
      {"one byte of 1", tail(body, {0x01}), 47},
      {"four bytes of 4", tail(body, {4, 4, 4, 4}), 44},
      {"a whole block of 16", tail(body, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}),
       32},
      {"last byte 0", tail(body, {0x00}), -1},
      {"last byte 17", tail(body, {17}), -1},
      {"last byte 32, within the length", tail(body, {32}), -1},
      {"last byte 255", tail(body, {255}), -1},
      {"padding bytes differ", tail(body, {4, 3, 4, 4}), -1},
      {"first padding byte differs", tail(body, {9, 4, 4, 4}), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ar ct(encryptRaw(c.plain));
    Ar back(Decrypt(key_, ct.get()));
    if (c.expect < 0) {
      EXPECT_FALSE(back);
    } else {
      ASSERT_TRUE(back);
      EXPECT_EQ(back.bytes(), Bytes(c.plain.begin(), c.plain.begin() + c.expect));
    }
  }

  // A wrong key is refused whenever the padding it yields is not valid, as
  // it is for this fixed case.
  Ar data(RandomBytes(100, 4));
  Ar ct(Encrypt(key_, data.get()));
  // Random bytes end in valid padding about once in 256 times, as a single 0x01 is enough.
  // Changing any of the seeds used here can therefore make this decryption succeed.
  Ar wrongKey(RandomBytes(32, 2));
  EXPECT_FALSE(Ar(Decrypt(wrongKey.get(), ct.get())));
}

TEST_F(CipherBoxTest, RefusesBadLengthsAndShortKeys) {
  // Even an empty plaintext encrypts to 16 bytes, so a length of 0 is as wrong as one that is no
  // multiple of 16.
  for (size_t length : {0u, 15u, 17u, 33u}) {
    Ar data(RandomBytes(length, 5));
    EXPECT_FALSE(Ar(Decrypt(key_, data.get()))) << length;
  }
  Ar plain(RandomBytes(20, 6));
  Ar ct(Encrypt(key_, plain.get()));
  ASSERT_TRUE(ct);

  TempDir dir;
  const std::string file = dir / "short.bin";
  Ar shortKey(RandomBytes(31, 7));
  Ar emptyKey(Bytes{});
  for (IArray* key : {shortKey.get(), emptyKey.get(), static_cast<IArray*>(nullptr)}) {
    EXPECT_FALSE(Ar(Encrypt(key, plain.get())));
    EXPECT_FALSE(Ar(Decrypt(key, ct.get())));
    EXPECT_EQ(EncryptToFile(key, plain.get(), file), 0u);
    // A refused key must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // Writes a good file first, so that the refusal below comes from the short key and not from a
  // missing file.
  ASSERT_EQ(EncryptToFile(key_, plain.get(), file), 1u);
  EXPECT_FALSE(Ar(DecryptFile(shortKey.get(), file)));
  EXPECT_FALSE(Ar(Encrypt(key_, nullptr)));
  EXPECT_EQ(box_->Msg(MSG_CipherEncrypt, 0), nullptr);
  EXPECT_EQ(box_->Msg(MSG_CipherDecryptFile, 0), nullptr);

  // A longer key uses its first 32 bytes.
  Bytes longKey = BytesOf(key_);
  // Appends eight bytes of 0x77; equal ciphertexts then show that they play no part.
  longKey.resize(40, 0x77);
  Ar lk(longKey);
  Ar ct2(Encrypt(lk.get(), plain.get()));
  EXPECT_EQ(ct2.bytes(), ct.bytes());
}

TEST_F(CipherBoxTest, FilesHoldTheBareCiphertext) {
  TempDir dir;
  const std::string file = dir / "data.enc";
  Bytes plain = RandomBytes(1000, 8);
  Ar data(plain);
  ASSERT_EQ(EncryptToFile(key_, data.get(), file), 1u);
  Ar ct(Encrypt(key_, data.get()));
  // The file has no header or length field: 1000 bytes of plaintext give exactly 1008 bytes on
  // disk.
  EXPECT_EQ(ReadFile(file), ct.bytes());
  Ar fromFile(DecryptFile(key_, file));
  Ar fromArray(Decrypt(key_, ct.get()));
  ASSERT_TRUE(fromFile && fromArray);
  EXPECT_EQ(fromFile.bytes(), plain);
  EXPECT_EQ(fromArray.bytes(), plain);
  EXPECT_EQ(dir.Entries(), 1u);
  // Made readable by the user alone, whatever the umask.
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Replacing an existing file, then failures that must change nothing.
  ASSERT_EQ(EncryptToFile(key_, ct.get(), file), 1u);
  // The 1008 ciphertext bytes were the plaintext this time. They already fill whole blocks, so a
  // full block of 16 is added.
  EXPECT_EQ(ReadFile(file).size(), 1008u + 16u);
  EXPECT_FALSE(Ar(DecryptFile(key_, dir / "missing.enc")));
  EXPECT_FALSE(Ar(DecryptFile(key_, dir.path)));
  EXPECT_EQ(EncryptToFile(key_, data.get(), dir / "no/such/folder.enc"), 0u);
  EXPECT_EQ(EncryptToFile(key_, data.get(), dir.path), 0u);
  EXPECT_EQ(EncryptToFile(key_, data.get(), ""), 0u);
  Bytes whole = ct.bytes();
  // 40 bytes are two and a half blocks, so the length alone rules the file out.
  WriteFile(dir / "cut.enc", Bytes(whole.begin(), whole.begin() + 40));
  EXPECT_FALSE(Ar(DecryptFile(key_, dir / "cut.enc")));
  // Only data.enc and cut.enc may exist: the failed writes left nothing.
  EXPECT_EQ(dir.Entries(), 2u);
}

// A write that fails half-way (here the file-size limit) leaves the old file
// whole and no temporary file behind.
TEST_F(CipherBoxTest, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string file = dir / "keep.enc";
  Bytes old = RandomBytes(100, 10);
  WriteFile(file, old);
  Ar big(RandomBytes(1 << 20, 11));

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the limit raises SIGXFSZ, which would end the process by default. While it is ignored,
  // the write fails with an error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Lowers only the soft limit, so the saved value can be put back without privileges. At 64 KiB
  // the 1 MiB ciphertext breaks off part-way.
  small.rlim_cur = rlim_t{64} * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  uint32_t answer = EncryptToFile(key_, big.get(), file);
  // The limit covers the whole process, so it is lifted before any check can fail and write
  // output.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(dir.Entries(), 1u);
}

TEST_F(CipherBoxTest, KeysComeFromTheKernelNotTheSeed) {
  const Bytes seed = {1, 2, 3, 4, 5, 6, 7, 8};
  Seed(seed);
  Ar k1(static_cast<IArray*>(box_->Msg(MSG_CipherNewKey, 0)));
  // Drawn after the new key in both rounds, so the numbers compared further down come from the
  // same point of the sequence.
  uint32_t r1 = Random(), r2 = Random();
  Seed(seed);
  Ar k2(static_cast<IArray*>(box_->Msg(MSG_CipherNewKey, 0)));
  ASSERT_TRUE(k1 && k2);
  EXPECT_EQ(k1.get()->ArByteCount(), 32u);
  // Both keys were made straight after the same seed, so equal keys would mean that they came from
  // the seeded generator.
  EXPECT_NE(k1.bytes(), k2.bytes());
  // The generator itself replays from the same seed, and not from another.
  EXPECT_EQ(Random(), r1);
  EXPECT_EQ(Random(), r2);
  Seed({1, 2, 3, 4, 5, 6, 7, 9});
  EXPECT_NE(Random(), r1);
  // An empty seed is a seed too.
  uint8_t none = 0;
  // A valid pointer with length 0 is an empty seed and must replay; the null pointer further down
  // counts as no seed at all, whatever its length says.
  MSGS_CipherSeed empty{&none, 0};
  box_->Msg(MSG_CipherSeed, MpPtr(&empty));
  uint32_t e = Random();
  box_->Msg(MSG_CipherSeed, MpPtr(&empty));
  EXPECT_EQ(Random(), e);
  // Seeding without bytes takes the address, the adapter and the time.
  EXPECT_EQ(box_->Msg(MSG_CipherSeed, 0), nullptr);
  MSGS_CipherSeed noSeed{nullptr, 5};
  EXPECT_EQ(box_->Msg(MSG_CipherSeed, MpPtr(&noSeed)), nullptr);

  // A new key works as a key.
  Ar data(RandomBytes(50, 12));
  Ar ct(Encrypt(k1.get(), data.get()));
  Ar back(Decrypt(k1.get(), ct.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back.bytes(), data.bytes());
}

// Worker threads use the one service beside each other.
TEST_F(CipherBoxTest, ServiceIsUsableFromSeveralThreads) {
  constexpr int kThreads = 4, kRounds = 60;
  // Each thread writes only its own element, so the counters need no lock, and the main thread
  // reads them after the joins.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it; what is captured by reference outlives the
    // threads, which are joined below.
    threads.emplace_back([&, t] {
      // Each thread has its own key, so key state shared between calls would give wrong
      // plaintexts.
      Ar key(RandomBytes(32, 100 + t));
      for (int i = 0; i < kRounds; ++i) {
        // Lengths run from 1000 to 6723 bytes, so the calls take different times and overlap in
        // changing ways.
        Bytes plain = RandomBytes(size_t{1000} + size_t{97} * size_t(i), uint32_t(t * 1000 + i));
        Ar data(plain);
        Ar ct(Encrypt(key.get(), data.get()));
        Ar back(ct ? Decrypt(key.get(), ct.get()) : nullptr);
        if (!back || back.bytes() != plain) ++failures[t];
        // Draws from the service's generator while other threads encrypt or draw as well.
        Random();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace

}  // namespace cipher_box_test
