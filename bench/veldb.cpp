// Decoding imploded drawing data: our decoder beside node-pkware's streaming
// explode of the same bytes (its fastest form on megabytes; timed inside
// node, best of its runs, reported as this run's manual time), with zlib's
// inflate of the same decoded data as a reference. All three are timed the
// way node times itself: the best elapsed time of five runs, each output
// checked outside the timed part. The stream is imploded by node-pkware (binary literals,
// 4,096-byte dictionary) from 8 MiB of record-like data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "file/Explode.h"
#include "veldb_testkit/PkwarePeer.h"

namespace {

struct Fixture {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> imploded;
  std::vector<uint8_t> deflated;
  std::string implodedPath;
  std::string error;
};

// Records as drawings hold them: a few kinds of record, each written many
// times with some fields changed.
std::vector<uint8_t> RecordLike(size_t size) {
  std::mt19937 gen(7);
  std::vector<std::vector<uint8_t>> kinds(64);
  for (auto& k : kinds) {
    k.resize(30 + gen() % 60);
    for (auto& b : k) b = static_cast<uint8_t>(gen() % 16);
  }
  std::vector<uint8_t> v;
  v.reserve(size + 128);
  while (v.size() < size) {
    std::vector<uint8_t> r = kinds[gen() % kinds.size()];
    for (int i = 0; i < 3; ++i) r[gen() % r.size()] = static_cast<uint8_t>(gen());
    v.insert(v.end(), r.begin(), r.end());
  }
  v.resize(size);
  return v;
}

const Fixture& Get() {
  static Fixture f = [] {
    Fixture x;
    x.plain = RecordLike(size_t{8} << 20);
    vtest::PkwarePeer peer;
    if (!peer.Ready(&x.error)) return x;
    const std::string dir = std::string(VELMORA_BINARY_DIR) + "/npm";
    const std::string in = dir + "/bench.plain", out = dir + "/bench.imploded";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(x.plain.data()), x.plain.size());
    if (!peer.Implode(in, out, "binary", "large", &x.error)) return x;
    std::ifstream f(out, std::ios::binary);
    x.imploded.assign(std::istreambuf_iterator<char>(f), {});
    // The peer's stream must decode back to the data before it is timed.
    const std::string back = dir + "/bench.back";
    if (!peer.Explode(out, back, &x.error)) return x;
    std::ifstream b(back, std::ios::binary);
    if (std::vector<uint8_t>(std::istreambuf_iterator<char>(b), {}) != x.plain) {
      x.error = "node-pkware does not decode its own stream back";
      return x;
    }
    std::remove(back.c_str());
    x.implodedPath = out;
    uLongf n = compressBound(x.plain.size());
    x.deflated.resize(n);
    compress2(x.deflated.data(), &n, x.plain.data(), x.plain.size(), 6);
    x.deflated.resize(n);
    std::remove(in.c_str());
    return x;
  }();
  return f;
}

// The best of five runs: the statistic node's timing gives.
constexpr int kRuns = 5;

// Output bytes a second of processor time, over the iterations.
void CpuRate(benchmark::State& state, double cpu, size_t bytes) {
  if (cpu > 0) state.counters["cpu_MB/s"] = static_cast<double>(state.iterations() * bytes) / cpu / 1e6;
}

void BM_ExplodeOurs(benchmark::State& state) {
  const Fixture& f = Get();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::vector<uint8_t> out;
  double cpu = 0;
  for (auto _ : state) {
    veldb::ExplodeResult r;
    const benchtime::RunTimes t = benchtime::TimeRuns(kRuns, [&] {
      r = veldb::ExplodeBuffer(f.imploded.data(), f.imploded.size(), &out);
      benchmark::DoNotOptimize(out.data());
    });
    state.SetIterationTime(t.bestWall);
    cpu += t.bestCpu;
    if (r.status != veldb::kExplodeDone || out != f.plain) {
      state.SkipWithError("decoded bytes differ");
      break;
    }
  }
  CpuRate(state, cpu, f.plain.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.plain.size()));
}

void BM_ExplodeNodePkware(benchmark::State& state) {
  const Fixture& f = Get();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const std::string script = std::string(VELMORA_BINARY_DIR) + "/npm/pkware_peer.mjs";
  for (auto _ : state) {
    const std::string timing = std::string(VELMORA_BINARY_DIR) + "/npm/bench.timing";
    std::string err;
    if (!vtest::RunTool({"node", script, "time-explode", f.implodedPath, "5", timing}, &err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    double seconds = 0;
    size_t decoded = 0;
    std::ifstream(timing) >> seconds >> decoded;
    if (decoded != f.plain.size()) state.SkipWithError("node-pkware decoded another size");
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.plain.size()));
}

void BM_InflateZlib(benchmark::State& state) {
  const Fixture& f = Get();
  std::vector<uint8_t> out(f.plain.size());
  double cpu = 0;
  for (auto _ : state) {
    int rc = Z_OK;
    uLongf n = 0;
    const benchtime::RunTimes t = benchtime::TimeRuns(kRuns, [&] {
      n = out.size();
      rc = uncompress(out.data(), &n, f.deflated.data(), f.deflated.size());
      benchmark::DoNotOptimize(out.data());
    });
    state.SetIterationTime(t.bestWall);
    cpu += t.bestCpu;
    if (rc != Z_OK || n != f.plain.size() || out != f.plain) {
      state.SkipWithError("inflate failed");
      break;
    }
  }
  CpuRate(state, cpu, f.plain.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.plain.size()));
}

}  // namespace

BENCHMARK(BM_ExplodeOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ExplodeNodePkware)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_MAIN();
