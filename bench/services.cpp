// The services object's path expansion, tokenizer and number scanners,
// each number reader beside strtod or strtol on the same text, same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tarnc.h"

namespace {

// Built on the first call and then shared by the benchmarks that call it. The function-local
// static makes the initialiser run once, and nothing here releases the object.
IServices* Services() {
  static IServices* s = [] {
    IServices* p = MakeCServices();
    return p;
  }();
  return s;
}

// One list of numbers in two encodings, so that a services scanner and its C library peer parse
// the same characters; count turns passes into numbers per second.
struct NumberText {
  std::string narrow;   // for the C library
  std::u16string wide;  // the same text for the services
  size_t count = 0;
};

// The fixed seed makes separate calls return identical text, which keeps the paired benchmarks
// comparable. A comma follows every number, the last one too.
NumberText MakeNumbers(bool reals) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> expo(-12, 12);
  std::uniform_int_distribution<int32_t> ints(-2000000000, 2000000000);
  NumberText t;
  char buf[64];
  for (int i = 0; i < 4096; ++i) {
    // Reals alternate between six significant digits (even i) and seventeen (odd i), so short and
    // long mantissas are both parsed.
    if (reals)
      std::snprintf(buf, sizeof buf, i % 2 ? "%.17g," : "%g,", unit(gen) * std::pow(10.0, expo(gen)));
    else
      std::snprintf(buf, sizeof buf, "%d,", ints(gen));
    t.narrow += buf;
    ++t.count;
  }
  // The printed text is ASCII, so widening byte by byte keeps it unchanged.
  for (char c : t.narrow) t.wide.push_back(static_cast<unsigned char>(c));
  return t;
}

void BM_ScanDouble(benchmark::State& state) {
  NumberText t = MakeNumbers(true);
  IServices* s = Services();
  double sum = 0;
  for (auto _ : state) {
    // The scanner takes the address of p and moves it, so each pass needs a fresh pointer to the
    // start.
    const char16_t* p = t.wide.c_str();
    double v;
    char16_t stop;
    while (s->SvcScanDouble(&p, &v, &stop)) sum += v;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.count));
}

void BM_Strtod(benchmark::State& state) {
  NumberText t = MakeNumbers(true);
  double sum = 0;
  for (auto _ : state) {
    const char* p = t.narrow.c_str();
    char* end;
    for (;;) {
      double v = std::strtod(p, &end);
      // No conversion leaves end at p; this happens at the terminating null, after the last comma.
      if (end == p) break;
      sum += v;
      // Steps over the comma but never past the null: in "7,-2," the first end is index 1 and the
      // next parse starts at index 2.
      p = *end ? end + 1 : end;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.count));
}

void BM_ScanInt(benchmark::State& state) {
  NumberText t = MakeNumbers(false);
  IServices* s = Services();
  // 64 bits are needed: 4096 values of up to 2,000,000,000 can reach about 8.2e12 in a single
  // pass.
  int64_t sum = 0;
  for (auto _ : state) {
    const char16_t* p = t.wide.c_str();
    int32_t v;
    char16_t stop;
    while (s->SvcScanInt(&p, &v, &stop)) sum += v;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.count));
}

void BM_Strtol(benchmark::State& state) {
  NumberText t = MakeNumbers(false);
  int64_t sum = 0;
  for (auto _ : state) {
    const char* p = t.narrow.c_str();
    char* end;
    for (;;) {
      long v = std::strtol(p, &end, 10);
      if (end == p) break;
      sum += v;
      p = *end ? end + 1 : end;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.count));
}

void BM_ScanToken(benchmark::State& state) {
  // A resource-script-like line repeated: keywords, numbers, parentheses.
  std::u16string text;
  size_t count = 0;
  for (int i = 0; i < 1000; ++i) {
    text += u"PUSHBUTTON IDOK,PARENT,10,20,(100) -30 LABEL2\r\n";
    count += 9;
  }
  IServices* s = Services();
  char16_t tok[SVC_MAX_TOKEN];
  size_t n = 0;
  for (auto _ : state) {
    // The pass ends at the terminating null, so it relies on each call moving p forward.
    const char16_t* p = text.c_str();
    char16_t stop;
    while (*p) n += s->SvcScanToken(&p, tok, &stop);
  }
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_ExpandPath(benchmark::State& state) {
  // One path for each leading form: %, #, !, absolute and relative. The 5 in the item count below
  // is this array's length and must change with it.
  static const char16_t* kPaths[] = {u"%RscPath/default.mac", u"#plugins/../rsc/./icons/a.png",
                                     u"!settings.ini", u"/usr/share/velmora/rsc/x.rsc",
                                     u"docs/drawing.vmdwg"};
  IServices* s = Services();
  char16_t out[SVC_MAX_PATH];
  for (auto _ : state) {
    for (const char16_t* p : kPaths) benchmark::DoNotOptimize(s->SvcExpandPath(out, p));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5));
}

}  // namespace

// Benchmarks run in registration order, so each scanner is reported next to its C library peer.
BENCHMARK(BM_ScanDouble);
BENCHMARK(BM_Strtod);
BENCHMARK(BM_ScanInt);
BENCHMARK(BM_Strtol);
BENCHMARK(BM_ScanToken);
BENCHMARK(BM_ExpandPath);
BENCHMARK_MAIN();
