// Strings and data beside their peers, measured in the same run:
// Base64 of 64 MB beside OpenSSL's block functions, UTF-8 and UTF-16 of
// 64 MB of mixed text beside iconv, and appending 10 MB in 20-unit pieces
// beside std::u16string. Each pair ends with ours as a multiple of the peer.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tarnc.h"

namespace {

constexpr size_t kBig = 64u << 20;
constexpr size_t kAppend = 10u << 20;  // bytes of UTF-16
constexpr size_t kPiece = 20;          // units

const std::vector<uint8_t>& Random() {
  static std::vector<uint8_t> v = [] {
    std::vector<uint8_t> d(kBig);
    std::mt19937_64 rng(1);
    for (size_t i = 0; i < d.size(); i += 8) {
      uint64_t x = rng();
      std::memcpy(&d[i], &x, 8);
    }
    return d;
  }();
  return v;
}

// Our Base64 text of the random bytes, lines and all, without the zero byte.
const std::string& OurText() {
  static std::string t = [] {
    MRef<IArray> a(MakeArrayToBase64(Random().data(), static_cast<uint32_t>(kBig)));
    return std::string(static_cast<const char*>(a->ArData()), a->ArCount() - 1);
  }();
  return t;
}

// OpenSSL's text of the same bytes: one line, as its block decoder wants.
const std::string& PeerText() {
  static std::string t = [] {
    std::string s(4 * ((kBig + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(s.data()), Random().data(), static_cast<int>(kBig));
    s.resize(static_cast<size_t>(n));
    return s;
  }();
  return t;
}

// Words of one to four bytes a character, picked at random to 64 MB of UTF-8.
const std::string& MixedUtf8() {
  static std::string t = [] {
    const char* words[] = {"plain ascii words and more ascii text ", "caf\xc3\xa9 na\xc3\xafve ",
                           "\xd0\xb6\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c ", "\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b ",
                           "\xf0\x9f\x98\x80\xf0\x9f\x9a\x80 ", "\r\n"};
    std::mt19937 rng(5);
    std::string s;
    s.reserve(kBig + 64);
    while (s.size() < kBig) s += words[rng() % 6];
    return s;
  }();
  return t;
}

const std::u16string& MixedUtf16() {
  static std::u16string t = [] {
    const std::string& u8 = MixedUtf8();
    std::u16string s(u8.size(), u'\0');
    auto* src = reinterpret_cast<const uint8_t*>(u8.data());
    char16_t* dst = s.data();
    Utf8ToUtf16(&src, src + u8.size(), &dst, s.data() + s.size());
    s.resize(static_cast<size_t>(dst - s.data()));
    return s;
  }();
  return t;
}

void Base64Encode_Ours(benchmark::State& state) {
  const auto& in = Random();
  for (auto _ : state) {
    IArray* a = MakeArrayToBase64(in.data(), static_cast<uint32_t>(in.size()));
    benchmark::DoNotOptimize(a->ArData());
    a->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}

void Base64Encode_OpenSSL(benchmark::State& state) {
  const auto& in = Random();
  for (auto _ : state) {
    // A new buffer each time, as ours makes a new array.
    auto* out = static_cast<unsigned char*>(std::malloc(4 * ((in.size() + 2) / 3) + 1));
    benchmark::DoNotOptimize(EVP_EncodeBlock(out, in.data(), static_cast<int>(in.size())));
    std::free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}

void Base64Decode_Ours(benchmark::State& state) {
  const auto& text = OurText();
  for (auto _ : state) {
    IArray* a = MakeArrayFromBase64(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    if (!a || a->ArCount() != kBig) state.SkipWithError("decoding failed");
    if (a) a->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}

void Base64Decode_OpenSSL(benchmark::State& state) {
  const auto& text = PeerText();
  for (auto _ : state) {
    auto* out = static_cast<unsigned char*>(std::malloc(3 * ((text.size() + 3) / 4)));
    int n = EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < static_cast<int>(kBig)) state.SkipWithError("decoding failed");
    std::free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}

void Utf8ToUtf16_Ours(benchmark::State& state) {
  const auto& in = MixedUtf8();
  std::u16string out(in.size(), u'\0');
  for (auto _ : state) {
    auto* s = reinterpret_cast<const uint8_t*>(in.data());
    char16_t* d = out.data();
    if (Utf8ToUtf16(&s, s + in.size(), &d, out.data() + out.size()) != UTF_OK) state.SkipWithError("failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// iconv over the same input into the same room.
void Iconv(benchmark::State& state, const char* to, const char* from, const char* in, size_t inBytes,
           size_t outBytes) {
  iconv_t cd = iconv_open(to, from);
  std::vector<char> out(outBytes);
  for (auto _ : state) {
    char* src = const_cast<char*>(in);
    char* dst = out.data();
    size_t left = inBytes, room = outBytes;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1)) state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(dst);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inBytes));
}

void Utf8ToUtf16_Iconv(benchmark::State& state) {
  const auto& in = MixedUtf8();
  Iconv(state, "UTF-16LE", "UTF-8", in.data(), in.size(), in.size() * 2);
}

void Utf16ToUtf8_Ours(benchmark::State& state) {
  const auto& in = MixedUtf16();
  std::vector<uint8_t> out(in.size() * 3);
  for (auto _ : state) {
    const char16_t* s = in.data();
    uint8_t* d = out.data();
    if (Utf16ToUtf8(&s, s + in.size(), &d, out.data() + out.size()) != UTF_OK) state.SkipWithError("failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size() * 2));
}

void Utf16ToUtf8_Iconv(benchmark::State& state) {
  const auto& in = MixedUtf16();
  Iconv(state, "UTF-8", "UTF-16LE", reinterpret_cast<const char*>(in.data()), in.size() * 2, in.size() * 3);
}

const std::u16string& Piece() {
  static std::u16string p = [] {
    std::u16string s;
    for (size_t i = 0; i < kPiece; ++i) s += static_cast<char16_t>(u'a' + i);
    return s;
  }();
  return p;
}

void Append_Ours(benchmark::State& state) {
  const char16_t* p = Piece().c_str();
  for (auto _ : state) {
    IStr* s = MakeStr();
    for (size_t n = 0; n < kAppend / 2; n += kPiece) s->StrAppend(p);
    benchmark::DoNotOptimize(s->StrPtr());
    s->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAppend));
}

void Append_U16String(benchmark::State& state) {
  const char16_t* p = Piece().c_str();
  for (auto _ : state) {
    std::u16string s;
    for (size_t n = 0; n < kAppend / 2; n += kPiece) s.append(p);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAppend));
}

BENCHMARK(Base64Encode_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Encode_OpenSSL)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_OpenSSL)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToUtf16_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ToUtf16_Iconv)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16ToUtf8_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16ToUtf8_Iconv)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Append_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Append_U16String)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps each benchmark's throughput for the comparison printed at the end.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end() && !r.error_occurred) m_rates[r.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Pair {
    const char *ours, *peer, *target;
  } pairs[] = {
      {"Base64Encode_Ours/real_time", "Base64Encode_OpenSSL/real_time", "at least 0.8"},
      {"Base64Decode_Ours/real_time", "Base64Decode_OpenSSL/real_time", "at least 0.8"},
      {"Utf8ToUtf16_Ours/real_time", "Utf8ToUtf16_Iconv/real_time", "at least 3"},
      {"Utf16ToUtf8_Ours/real_time", "Utf16ToUtf8_Iconv/real_time", "at least 3"},
      {"Append_Ours/real_time", "Append_U16String/real_time", "at least 0.5"},
  };
  std::printf("\n%-30s %12s %12s %8s  %s\n", "ours / peer (MB/s)", "ours", "peer", "ratio", "target");
  for (const Pair& p : pairs) {
    auto o = reporter.m_rates.find(p.ours), q = reporter.m_rates.find(p.peer);
    if (o == reporter.m_rates.end() || q == reporter.m_rates.end()) continue;
    std::printf("%-30s %12.0f %12.0f %8.2f  %s\n", p.ours, o->second / 1e6, q->second / 1e6, o->second / q->second,
                p.target);
  }
  benchmark::Shutdown();
  return 0;
}
