// AES-256-CBC with the zero IV and block padding: the cipher service's two
// paths beside OpenSSL's EVP, same key, same data, same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "Aes.h"
#include "AesTables.h"
#include "CipherPad.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Key, plaintext and ciphertext for one message size, made once and then only read by the
// benchmarks. They all write their results to the shared `out`, so its contents last only until
// the next call.
struct Fixture {
  // The extra block in `out` is for EVP_DecryptUpdate, which may need room for its input plus one
  // cipher block.
  explicit Fixture(size_t n) : plain(n), cipher(CipherPaddedSize(n)), out(CipherPaddedSize(n) + kAesBlock) {
    // The fixed seed gives both sizes the same key and each run the same data.
    std::mt19937 gen(1);
    for (auto& b : key) b = static_cast<uint8_t>(gen());
    for (auto& b : plain) b = static_cast<uint8_t>(gen());
    AesEnsureTables();
    AesCtx ctx;
    AesSetAes256(&ctx);
    CipherEncryptPadded(&ctx, key, plain.data(), n, cipher.data());
  }
  uint8_t key[32];
  Bytes plain, cipher, out;
};

Fixture& FixtureFor(size_t n) {
  // Both fixtures are built on the first call, whichever size is asked for. Any size but 1 MiB
  // gets the large one, so a new size in Sizes needs its own fixture here, or the byte rates would
  // be wrong.
  static Fixture small(1u << 20), large(64u << 20);
  return n == small.plain.size() ? small : large;
}

// On false the state already carries the skip message, and the caller must return without entering
// its loop.
bool SetPath(benchmark::State& state, AesCtx* ctx, AesPath path) {
  AesSetAes256(ctx);
  if (path == AesPath::AesNi && !AesNiAvailable()) {
    state.SkipWithError("no AES instructions");
    return false;
  }
  AesSetPath(ctx, path);
  return true;
}

void BM_OursEncrypt(benchmark::State& state, AesPath path) {
  Fixture& f = FixtureFor(size_t(state.range(0)));
  AesCtx ctx;
  if (!SetPath(state, &ctx, path)) return;
  for (auto _ : state) {
    // The key goes in on each call, so its setup is timed here as it is in the EVP loops.
    CipherEncryptPadded(&ctx, f.key, f.plain.data(), f.plain.size(), f.out.data());
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OursDecrypt(benchmark::State& state, AesPath path) {
  Fixture& f = FixtureFor(size_t(state.range(0)));
  AesCtx ctx;
  if (!SetPath(state, &ctx, path)) return;
  for (auto _ : state) {
    int64_t n = CipherDecryptPadded(&ctx, f.key, f.cipher.data(), f.cipher.size(), f.out.data());
    // Checks the length left after unpadding, not the bytes.
    if (n != int64_t(f.plain.size())) state.SkipWithError("decryption failed");
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpensslEncrypt(benchmark::State& state) {
  Fixture& f = FixtureFor(size_t(state.range(0)));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const uint8_t iv[16] = {};
  for (auto _ : state) {
    int n1 = 0, n2 = 0;
    // Each pass starts a new message: this restores the IV and clears what the previous Final
    // left.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, f.key, iv);
    EVP_EncryptUpdate(ctx, f.out.data(), &n1, f.plain.data(), int(f.plain.size()));
    // 1 MiB is a whole number of blocks, so padding adds a full one: n1 is 1048576 and n2 is 16.
    EVP_EncryptFinal_ex(ctx, f.out.data() + n1, &n2);
    if (size_t(n1) + size_t(n2) != f.cipher.size()) state.SkipWithError("openssl encryption failed");
    benchmark::DoNotOptimize(f.out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpensslDecrypt(benchmark::State& state) {
  Fixture& f = FixtureFor(size_t(state.range(0)));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const uint8_t iv[16] = {};
  for (auto _ : state) {
    int n1 = 0, n2 = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, f.key, iv);
    EVP_DecryptUpdate(ctx, f.out.data(), &n1, f.cipher.data(), int(f.cipher.size()));
    // Update holds back the last block until Final checks its padding. For 1 MiB that block is all
    // padding, so n1 is 1048576 and n2 is 0.
    if (!EVP_DecryptFinal_ex(ctx, f.out.data() + n1, &n2) || size_t(n1) + size_t(n2) != f.plain.size())
      state.SkipWithError("openssl decryption failed");
    benchmark::DoNotOptimize(f.out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Each size: our instruction path, OpenSSL, then our portable path.
void Sizes(benchmark::internal::Benchmark* b) {
  // Plaintext bytes, which must match the sizes in FixtureFor.
  b->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_OursEncrypt, aesni, AesPath::AesNi)->Apply(Sizes);
BENCHMARK(BM_OpensslEncrypt)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_OursEncrypt, portable, AesPath::Portable)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_OursDecrypt, aesni, AesPath::AesNi)->Apply(Sizes);
BENCHMARK(BM_OpensslDecrypt)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_OursDecrypt, portable, AesPath::Portable)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
