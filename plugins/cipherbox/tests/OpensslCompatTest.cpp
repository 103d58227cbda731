// Our ciphertext against the openssl command's AES-256-CBC with the zero IV.
// The block padding is PKCS #7 as openssl uses it, so the whole output is
// compared, and openssl decrypts the files the service writes.
#include <spawn.h>
#include <sys/wait.h>

#include "Aes.h"
#include "AesTables.h"
#include "CipherBox.h"
#include "CipherPad.h"
#include "CipherTestUtil.h"
#include "tarnc/GlobalPtrs.h"

// Compares the cipher with the openssl command, run as a child process that gets this program's
// environment. The padding functions are called directly on each AES path and checked in both
// directions; then the service writes files through its messages and openssl decrypts them. Data
// passes through files in a temporary folder, and the key as hex on the command line. If openssl
// cannot be run the tests fail, whereas a processor without AES instructions only skips that path.
extern char** environ;

namespace openssl_compat_test {

using namespace cbtest;

namespace {

// Runs openssl with the arguments, no shell; the exit status, or -1 when it
// could not be started.
int RunOpenssl(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string prog = "openssl";
  argv.push_back(prog.data());
  // argv needs writable strings and keeps pointers into this copy, so the copy must not change
  // until the child has been started.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit status and counts as -1. A program that cannot be run
  // may also show up as status 127, so callers accept only 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OpensslCompat : public ::testing::TestWithParam<AesPath> {
 protected:
  // Runs once for the whole suite, so openssl is not started again for each path just to see that
  // it exists.
  static void SetUpTestSuite() { haveOpenssl_ = RunOpenssl({"version"}) == 0; }
  void SetUp() override {
    ASSERT_TRUE(haveOpenssl_) << "the openssl command is needed to judge the cipher's output; install it "
                                 "(scripts/deps.sh does)";
    ASSERT_TRUE(AesEnsureTables());
    if (GetParam() == AesPath::AesNi && !AesNiAvailable())
      GTEST_SKIP() << "processor has no AES instructions";
  }
  static bool haveOpenssl_;
};
bool OpensslCompat::haveOpenssl_ = false;

// 32 hex digits for the 16 bytes of the IV.
const std::string kZeroIv(32, '0');

TEST_P(OpensslCompat, CiphertextEqualsOpensslAndBack) {
  TempDir dir;
  Bytes key = RandomBytes(32, 42);
  AesCtx ctx;
  AesSetAes256(&ctx);
  AesSetPath(&ctx, GetParam());
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 4096u, 1u << 20}) {
    SCOPED_TRACE(::testing::Message() << "length " << length);
    Bytes plain = RandomBytes(length, uint32_t(length) + 1);
    const std::string in = dir / "plain", out = dir / "theirs";
    WriteFile(in, plain);
    ASSERT_EQ(RunOpenssl({"enc", "-aes-256-cbc", "-K", Hex(key), "-iv", kZeroIv, "-in", in, "-out", out}), 0);
    Bytes theirs = ReadFile(out);

    Bytes ours(CipherPaddedSize(length));
    CipherEncryptPadded(&ctx, key.data(), plain.data(), length, ours.data());
    ASSERT_EQ(ours.size(), theirs.size());
    // Compares inside EXPECT_TRUE, so a mismatch does not print up to a megabyte of bytes.
    EXPECT_TRUE(ours == theirs) << "ciphertext differs from openssl's";

    // The plaintext length is known only once the padding has been read, so the buffer takes the
    // full ciphertext size and is cut to n afterwards.
    Bytes back(theirs.size());
    int64_t n = CipherDecryptPadded(&ctx, key.data(), theirs.data(), theirs.size(), back.data());
    ASSERT_EQ(n, int64_t(length));
    back.resize(size_t(n));
    EXPECT_TRUE(back == plain) << "openssl's ciphertext does not decrypt to the plaintext";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, OpensslCompat, ::testing::Values(AesPath::Portable, AesPath::AesNi),
                         [](const auto& info) {
                           return std::string(info.param == AesPath::AesNi ? "AesNi" : "Portable");
                         });

// The service's files, decrypted by openssl.
TEST(OpensslCompatService, OpensslDecryptsOurFiles) {
  ASSERT_EQ(RunOpenssl({"version"}), 0) << "the openssl command is needed to judge the cipher's files";
  GetGPAdr();
  ASSERT_EQ(GPObj(hCipherBox), nullptr);
  // Declared before the service and released at the end of the scope, so it outlasts the explicit
  // box release below.
  MRef<IServices> services(MakeCServices());  // writes the files, as in the program
  CCipherBox* box = MakeCipherBox(nullptr);
  ASSERT_NE(box, nullptr);
  TempDir dir;
  Ar key(static_cast<IArray*>(box->Msg(MSG_CipherNewKey, 0)));
  ASSERT_TRUE(key);
  for (size_t length : {0u, 16u, 17u, 1u << 20}) {
    SCOPED_TRACE(::testing::Message() << "length " << length);
    Bytes plain = RandomBytes(length, uint32_t(length) + 7);
    Ar data(plain);
    std::string file = dir / "ours.enc", out = dir / "plain";
    std::u16string path = U16(file);
    MSGS_CipherToFile r{key.get(), data.get(), path.data()};
    ASSERT_EQ(AsU32(box->Msg(MSG_CipherEncryptToFile, MpPtr(&r))), 1u);
    ASSERT_EQ(RunOpenssl({"enc", "-d", "-aes-256-cbc", "-K", Hex(key.bytes()), "-iv", kZeroIv, "-in", file,
                          "-out", out}),
              0);
    EXPECT_TRUE(ReadFile(out) == plain);
  }
  box->Release();
}

}  // namespace

}  // namespace openssl_compat_test
