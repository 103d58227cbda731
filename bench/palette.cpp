// Palette resolution: resolves per second for direct colours, the built-in
// tables and chains through a document's colour table, beside a plain table
// lookup of the same values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "tarnc.h"

namespace {

// A document's colour table in memory, as a drawing answers it.
class DocTable : public IMObject {
 public:
  std::vector<uint32_t> colors;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ColorTblExists:
        return RtnBool(true);
      case MSG_ColorTblGet: {
        const auto index = static_cast<uint32_t>(mp);
        return RtnU32(index < colors.size() ? colors[index] : 0xFFFFFF);
      }
    }
    return nullptr;
  }
};

struct Fixture {
  Fixture() {
    GetGPAdr();
    pal = MakePaletteMgr();
    // Entries 0..255 direct; from 256 on, chains of length chainLen that end
    // in a direct colour.
    doc.colors.resize(256 * 40);
    for (uint32_t i = 0; i < 256; ++i) doc.colors[i] = 0xFF000000 | (i * 0x010101);
    pal->Msg(MSG_PalSetColorTable, MpPtr(&doc));
  }
  ~Fixture() { pal->Release(); }

  // Values whose resolution takes `steps` document look-ups.
  std::vector<uint32_t> DocChain(uint32_t steps) {
    std::vector<uint32_t> values;
    const uint32_t base = 256;
    for (uint32_t start = 0; start < 8; ++start) {
      const uint32_t first = base + start * steps;
      for (uint32_t k = 0; k + 1 < steps; ++k) doc.colors[first + k] = 0x1000 + first + k + 1;
      doc.colors[first + steps - 1] = 0xFF000000 | start;
      values.push_back(0x1000 + first);
    }
    return values;
  }

  IPaletteMgr* pal;
  DocTable doc;
};

void RunResolves(benchmark::State& state, const std::vector<uint32_t>& values, IPaletteMgr* pal) {
  uint32_t sink = 0;
  for (auto _ : state) {
    for (uint32_t v : values) sink += pal->PalResolve(v);
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void BM_PlainLookup(benchmark::State& state) {
  // The peer: an array read per colour, no references, no message.
  std::vector<uint32_t> table(256);
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000 | i;
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 64; ++i) values.push_back((i * 37) & 0xFF);
  uint32_t sink = 0;
  for (auto _ : state) {
    for (uint32_t v : values) sink += table[v];
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(BM_PlainLookup);

void BM_ResolveDirect(benchmark::State& state) {
  Fixture f;
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 64; ++i) values.push_back(0xFF000000 | (i * 0x030507));
  RunResolves(state, values, f.pal);
}
BENCHMARK(BM_ResolveDirect);

void BM_ResolveBuiltIn(benchmark::State& state) {
  Fixture f;
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 64; ++i) values.push_back(0x100 | ((i * 37) & 0xFF));  // palette 1
  values.push_back(0x39);                                                         // palette 0: two steps
  values.push_back(0xC2);                                                         // palette 0 into palette 1
  RunResolves(state, values, f.pal);
}
BENCHMARK(BM_ResolveBuiltIn);

void BM_ResolveDocChain(benchmark::State& state) {
  Fixture f;
  RunResolves(state, f.DocChain(static_cast<uint32_t>(state.range(0))), f.pal);
  state.counters["steps"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ResolveDocChain)->Arg(1)->Arg(2)->Arg(4)->Arg(16)->Arg(PAL_MAX_CHAIN);

// Direct colours resolved beside the array read of the same number of
// values, batch by batch in turn in one benchmark: resolve_vs_array is how
// many times an array read one resolve of a direct colour costs.
void BM_ResolveDirectBesideArray(benchmark::State& state) {
  Fixture f;
  std::vector<uint32_t> direct, indices, table(256);
  for (uint32_t i = 0; i < 64; ++i) direct.push_back(0xFF000000 | (i * 0x030507));
  for (uint32_t i = 0; i < 64; ++i) indices.push_back((i * 37) & 0xFF);
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000 | i;
  uint32_t sink = 0;
  int64_t ns[2] = {0, 0};
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int rep = 0; rep < 16; ++rep)
      for (uint32_t v : direct) sink += f.pal->PalResolve(v);
    auto t1 = std::chrono::steady_clock::now();
    for (int rep = 0; rep < 16; ++rep) {
      for (uint32_t v : indices) sink += table[v];
      benchmark::ClobberMemory();
    }
    auto t2 = std::chrono::steady_clock::now();
    ns[0] += std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    ns[1] += std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(sink);
  const double n = double(state.iterations()) * 16 * 64;
  state.counters["resolve_ns"] = double(ns[0]) / n;
  state.counters["array_ns"] = double(ns[1]) / n;
  state.counters["resolve_vs_array"] = ns[1] ? double(ns[0]) / double(ns[1]) : 0;
}
BENCHMARK(BM_ResolveDirectBesideArray);

// What a document answers beyond its table: a reference again, cut at the cap.
void BM_ResolveEndlessChain(benchmark::State& state) {
  Fixture f;
  RunResolves(state, {0x00FFFFFF, 0x1000 + 256 * 40}, f.pal);
}
BENCHMARK(BM_ResolveEndlessChain);

}  // namespace

BENCHMARK_MAIN();
