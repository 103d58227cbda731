// Strings and data beside their peers, measured in the same run:
// Base64 of 1 MiB on warm buffers beside OpenSSL's block and line coders, UTF-8 and UTF-16 of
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

#include "object/Base64Impl.h"
#include "tarnc.h"

namespace {

// 67,108,864 bytes, a multiple of 8, which the eight-byte steps in Random rely on.
constexpr size_t kBig = 64u << 20;
constexpr size_t kAppend = 10u << 20;  // bytes of UTF-16
// kAppend / 2 is 5,242,880 units, so pieces of 20 fit exactly 262,144 times and both append loops
// write just the bytes they report.
constexpr size_t kPiece = 20;          // units

// Made once from a fixed seed, so every Base64 benchmark reads the same bytes on each run. They
// use only the first kB64 of them.
const std::vector<uint8_t>& Random() {
  static std::vector<uint8_t> v = [] {
    std::vector<uint8_t> d(kBig);
    std::mt19937_64 rng(1);
    for (size_t i = 0; i < d.size(); i += 8) {
      uint64_t x = rng();
      // Copies all eight bytes of each number; the copy stays inside the buffer because its size
      // is a multiple of 8.
      std::memcpy(&d[i], &x, 8);
    }
    return d;
  }();
  return v;
}

// Base64 runs on 1 MiB, small enough to stay in the caches: both sides
// write into buffers made once, so the figures are the coders' work, not
// page faults.
constexpr size_t kB64 = 1u << 20;

// One text for both decoders of each pair: a single line for the block
// decoder, OpenSSL's lines of 64 characters for the line-reading one.
const std::string& OneLineText() {
  static std::string t = [] {
    // Four characters for each started group of three bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes. For 1,048,576 bytes that is 4 * 349,526 + 1 = 1,398,105.
    std::string s(4 * ((kB64 + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(s.data()), Random().data(), static_cast<int>(kB64));
    // The returned length leaves out the NUL, so this cuts it off and the decoders see Base64
    // characters only.
    s.resize(static_cast<size_t>(n));
    return s;
  }();
  return t;
}

const std::string& LinedText() {
  static std::string t = [] {
    // OpenSSL adds a newline after every 64 characters, so the text is longer than the one-line
    // form: 21,845 full lines of 65 and a last one of 25 make 1,419,950 characters. The doubled
    // room is cut to the real length below.
    std::string s(Base64EncodedRoom(kB64) * 2, '\0');
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_EncodeInit(ctx);
    int n = 0, tail = 0;
    EVP_EncodeUpdate(ctx, reinterpret_cast<unsigned char*>(s.data()), &n, Random().data(),
                     static_cast<int>(kB64));
    // The update keeps back an unfinished line; the final call writes it behind the n characters
    // already there, so both counts make up the length.
    EVP_EncodeFinal(ctx, reinterpret_cast<unsigned char*>(s.data()) + n, &tail);
    EVP_ENCODE_CTX_free(ctx);
    s.resize(static_cast<size_t>(n + tail));
    return s;
  }();
  return t;
}

// Words of one to four bytes a character, picked at random to 64 MB of UTF-8.
const std::string& MixedUtf8() {
  static std::string t = [] {
    // The words hold characters of one, two, three and four UTF-8 bytes, the last kind becoming
    // surrogate pairs in UTF-16.
    const char* words[] = {
        "plain ascii words and more ascii text ",    "caf\xc3\xa9 na\xc3\xafve ",
        "\xd0\xb6\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c ", "\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b ",
        "\xf0\x9f\x98\x80\xf0\x9f\x9a\x80 ",         "\r\n"};
    std::mt19937 rng(5);
    std::string s;
    // Whole words are appended until kBig is reached, so no character is split. The longest word
    // has 38 bytes, and the overshoot of at most 37 fits the reserved room.
    s.reserve(kBig + 64);
    while (s.size() < kBig) s += words[rng() % 6];
    return s;
  }();
  return t;
}

const std::u16string& MixedUtf16() {
  static std::u16string t = [] {
    const std::string& u8 = MixedUtf8();
    // One unit for each UTF-8 byte is always enough: one to three bytes become one unit, and four
    // bytes become two.
    std::u16string s(u8.size(), u'\0');
    auto* src = reinterpret_cast<const uint8_t*>(u8.data());
    char16_t* dst = s.data();
    // The converter moves dst past the last unit written, and the resize below takes the text's
    // length from it.
    Utf8ToUtf16(&src, src + u8.size(), &dst, s.data() + s.size());
    s.resize(static_cast<size_t>(dst - s.data()));
    return s;
  }();
  return t;
}

void Base64Encode_Ours(benchmark::State& state) {
  const auto& in = Random();
  std::vector<uint8_t> out(Base64EncodedRoom(kB64));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Base64EncodeInto(in.data(), kB64, out.data()));
    // Makes the compiler treat the output buffer as read, so the writes into it cannot be dropped
    // from the timed loop.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kB64));
}

// The line-writing form, as ours writes lines.
void Base64Encode_OpenSSLLines(benchmark::State& state) {
  const auto& in = Random();
  std::vector<uint8_t> out(Base64EncodedRoom(kB64) * 2);
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : state) {
    int n = 0, tail = 0;
    // The context is allocated once outside the loop and set back here, so each run starts with no
    // bytes left over from the one before.
    EVP_EncodeInit(ctx);
    EVP_EncodeUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(kB64));
    EVP_EncodeFinal(ctx, out.data() + n, &tail);
    benchmark::DoNotOptimize(n + tail);
    benchmark::ClobberMemory();
  }
  EVP_ENCODE_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kB64));
}

void Base64EncodeBlock_OpenSSL(benchmark::State& state) {
  const auto& in = Random();
  std::vector<uint8_t> out(4 * ((kB64 + 2) / 3) + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), in.data(), static_cast<int>(kB64)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kB64));
}

// Ours on the text of the peer it stands beside (0: one line, 1: lines).
void Base64Decode_Ours(benchmark::State& state) {
  // Argument 0 pairs with Base64DecodeBlock_OpenSSL and 1 with Base64DecodeLines_OpenSSL.
  const std::string& text = state.range(0) ? LinedText() : OneLineText();
  std::vector<uint8_t> out(Base64DecodedRoom(text.size()));
  for (auto _ : state) {
    size_t n = 0;
    // The decoded length must be exact; a decoder that stops early would otherwise show too good a
    // rate.
    if (!Base64DecodeInto(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data(), &n) ||
        n != kB64)
      state.SkipWithError("decoding failed");
    benchmark::ClobberMemory();
  }
  // The rate counts decoded bytes, not the characters read, so line breaks do not raise the figure
  // of the lined text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kB64));
}

void Base64DecodeBlock_OpenSSL(benchmark::State& state) {
  const std::string& text = OneLineText();
  std::vector<uint8_t> out(Base64DecodedRoom(text.size()));
  for (auto _ : state) {
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as decoded zero bytes. The input leaves one byte in its last
    // group, so the result is 1,048,578, two more than kB64; hence the test for less, not for
    // unequal.
    if (n < static_cast<int>(kB64)) state.SkipWithError("decoding failed");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kB64));
}

void Base64DecodeLines_OpenSSL(benchmark::State& state) {
  const std::string& text = LinedText();
  std::vector<uint8_t> out(Base64DecodedRoom(text.size()));
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : state) {
    int n = 0, tail = 0;
    EVP_DecodeInit(ctx);
    // Only a negative result is an error; 0 is a good result too and means the end of the data was
    // reached. Unlike the block decoder, this one leaves out padding, so the total must equal kB64
    // exactly.
    if (EVP_DecodeUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0 ||
        EVP_DecodeFinal(ctx, out.data() + n, &tail) < 0 || n + tail != static_cast<int>(kB64))
      state.SkipWithError("decoding failed");
    benchmark::ClobberMemory();
  }
  EVP_ENCODE_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kB64));
}

void Utf8ToUtf16_Ours(benchmark::State& state) {
  const auto& in = MixedUtf8();
  std::u16string out(in.size(), u'\0');
  for (auto _ : state) {
    // Both pointers are set anew for each run because the converter advances them.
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
    // A call without buffers puts the descriptor back in its initial state, so no run inherits
    // shift state from the last.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1)) state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(dst);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inBytes));
}

void Utf8ToUtf16_Iconv(benchmark::State& state) {
  const auto& in = MixedUtf8();
  // Two bytes for each input byte is the same room as the one unit per byte that Utf8ToUtf16_Ours
  // has. Naming the byte order keeps iconv from writing a byte order mark.
  Iconv(state, "UTF-16LE", "UTF-8", in.data(), in.size(), in.size() * 2);
}

void Utf16ToUtf8_Ours(benchmark::State& state) {
  const auto& in = MixedUtf16();
  // Three bytes a unit is the worst case; a surrogate pair needs four bytes for its two units.
  std::vector<uint8_t> out(in.size() * 3);
  for (auto _ : state) {
    const char16_t* s = in.data();
    uint8_t* d = out.data();
    if (Utf16ToUtf8(&s, s + in.size(), &d, out.data() + out.size()) != UTF_OK) state.SkipWithError("failed");
    benchmark::DoNotOptimize(d);
  }
  // Doubled because size() counts units of two bytes; the iconv peer also reports its input in
  // bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size() * 2));
}

void Utf16ToUtf8_Iconv(benchmark::State& state) {
  const auto& in = MixedUtf16();
  Iconv(state, "UTF-8", "UTF-16LE", reinterpret_cast<const char*>(in.data()), in.size() * 2, in.size() * 3);
}

const std::u16string& Piece() {
  static std::u16string p = [] {
    std::u16string s;
    // Gives the 20 letters from a to t.
    for (size_t i = 0; i < kPiece; ++i) s += static_cast<char16_t>(u'a' + i);
    return s;
  }();
  return p;
}

void Append_Ours(benchmark::State& state) {
  // The append calls take no length, so the piece must be null-terminated; its static string
  // outlives every run.
  const char16_t* p = Piece().c_str();
  for (auto _ : state) {
    // Each run starts with a new string, so the cost of growing it is part of the figure, as it is
    // for the peer.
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

// UseRealTime adds "/real_time" to the reported name and Arg adds its value, as in
// "Base64Decode_Ours/0/real_time". The table in main looks results up by these names, so a change
// here needs the same change there.
BENCHMARK(Base64Encode_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64Encode_OpenSSLLines)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64EncodeBlock_OpenSSL)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64Decode_Ours)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64DecodeBlock_OpenSSL)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64Decode_Ours)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64DecodeLines_OpenSSL)->UseRealTime()->Unit(benchmark::kMicrosecond);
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
    // The base class still prints the usual console rows; this override only collects on top of
    // that.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      // The counter comes from SetBytesProcessed. Failed runs are left out, and a later run of the
      // same name replaces the earlier rate.
      if (it != r.counters.end() && !r.error_occurred) m_rates[r.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> m_rates;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN because the reporter must be passed in and still be there
// afterwards to supply the rates.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Pair {
    // The target is text for the last column only; nothing compares the ratio with it, and the
    // exit code stays 0 either way.
    const char *ours, *peer, *target;
  } pairs[] = {
      {"Base64Encode_Ours/real_time", "Base64Encode_OpenSSLLines/real_time", "at least 1"},
      {"Base64Encode_Ours/real_time", "Base64EncodeBlock_OpenSSL/real_time", "(no lines)"},
      {"Base64Decode_Ours/0/real_time", "Base64DecodeBlock_OpenSSL/real_time", "at least 1"},
      {"Base64Decode_Ours/1/real_time", "Base64DecodeLines_OpenSSL/real_time", "at least 1"},
      {"Utf8ToUtf16_Ours/real_time", "Utf8ToUtf16_Iconv/real_time", "at least 3"},
      {"Utf16ToUtf8_Ours/real_time", "Utf16ToUtf8_Iconv/real_time", "at least 3"},
      {"Append_Ours/real_time", "Append_U16String/real_time", "at least 0.5"},
  };
  std::printf("\n%-30s %12s %12s %8s  %s\n", "ours / peer (MB/s)", "ours", "peer", "ratio", "target");
  for (const Pair& p : pairs) {
    auto o = reporter.m_rates.find(p.ours), q = reporter.m_rates.find(p.peer);
    // A pair is left out when either side has no rate, for example when a filter on the command
    // line excluded it or it failed.
    if (o == reporter.m_rates.end() || q == reporter.m_rates.end()) continue;
    // Rates are shown in units of 1,000,000 bytes a second. The ratio is ours over the peer's:
    // 3000 beside 1500 gives 2.00, twice as fast.
    std::printf("%-40s %12.0f %12.0f %8.2f  %s\n", p.ours, o->second / 1e6, q->second / 1e6,
                o->second / q->second, p.target);
  }
  benchmark::Shutdown();
  return 0;
}
