// The zlib filter chain (memory source, filter, memory sink: what the image
// codec runs) beside direct zlib with the same settings on the same data.
// Each side makes its stream for every run, as a caller that compresses
// one image does; the chain also makes its stages and their output buffer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "tarnc.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 8,388,608 bytes, a multiple of 4, so Pixels writes whole four-byte pixels right up to the end of
// its buffer.
constexpr size_t kSize = 8 << 20;

// A smooth image with a little noise, blue, green, red, alpha.
Bytes Pixels() {
  Bytes b(kSize);
  uint32_t seed = 3;
  for (size_t i = 0; i < kSize; i += 4) {
    // The fixed start and the 32-bit wrap-around give the same noise on every run.
    seed = seed * 1664525u + 1013904223u;
    size_t px = i / 4;
    b[i] = static_cast<uint8_t>(px % 256);
    // The ramp climbs by one every 1024 pixels and starts over after 256 steps; the top two bits
    // of seed add 0 to 3. Pixel 307200 gives 300 % 256 = 44, so 44 to 47. A sum above 255 wraps in
    // the cast.
    b[i + 1] = static_cast<uint8_t>((px / 1024) % 256 + (seed >> 30));
    b[i + 2] = static_cast<uint8_t>(128 + px % 7);
    b[i + 3] = 255;
  }
  return b;
}

// Text of drawing-like words.
Bytes Text() {
  static const char* words[] = {"LINE ",  "ARC ",  "CIRCLE ",  "LAYER ",
                                "SHEET ", "0.25,", "12.5\r\n", "COMMON "};
  Bytes b;
  // The size is tested only between words and the longest word has 7 characters, so the text runs
  // at most 6 bytes over kSize; the spare room keeps push_back from reallocating.
  b.reserve(kSize + 16);
  uint32_t seed = 7;
  while (b.size() < kSize) {
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 18 pick the word, since the low bits of such a generator repeat after a few
    // steps.
    for (const char* w = words[(seed >> 16) % 8]; *w; ++w) b.push_back(static_cast<uint8_t>(*w));
  }
  b.resize(kSize);
  return b;
}

const Bytes& Data(int64_t kind) {
  // Both inputs are built on the first call, which the benchmarks make ahead of their timed loops.
  static const Bytes pixels = Pixels(), text = Text();
  return kind == 0 ? pixels : text;
}

uint32_t RunChain(IDStream* filter, const Bytes& in, Bytes& out) {
  MRef<IDStream> src(
      MakeDSMemSource(const_cast<uint8_t*>(in.data()), static_cast<uint32_t>(in.size()), false));
  MRef<IDStream> sink(MakeDSMemSink(out.data(), static_cast<uint32_t>(out.size())));
  // Each stage is connected to the one before it, and all links must stand before DSRun starts the
  // source.
  filter->DSConnect(src.get());
  sink->DSConnect(filter);
  src->DSRun();
  return sink->DSSize();
}

Bytes Deflated(const Bytes& in) {
  Bytes z(compressBound(static_cast<uLong>(in.size())));
  z.resize(
      CompressZLib(in.data(), static_cast<uint32_t>(in.size()), z.data(), static_cast<uint32_t>(z.size())));
  return z;
}

void Label(benchmark::State& state, const Bytes& in, size_t z) {
  // Counts uncompressed bytes in both directions, so deflate and inflate rates share one basis.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  // The percentage is rounded down: 2,500,000 of 8,388,608 bytes shows as 29%.
  state.SetLabel((state.range(0) == 0 ? "pixels, compressed to " : "text, compressed to ") +
                 std::to_string(z * 100 / in.size()) + "%");
}

void BM_Deflate_Chain(benchmark::State& state) {
  const Bytes& in = Data(state.range(0));
  Bytes out(compressBound(static_cast<uLong>(in.size())) + 64);
  uint32_t n = 0;
  for (auto _ : state) {
    MRef<IDStream> filter(MakeCompressZLib());
    n = RunChain(filter.get(), in, out);
    benchmark::DoNotOptimize(n);
  }
  if (!n) state.SkipWithError("the chain produced nothing");
  Label(state, in, n);
}

void BM_Deflate_Direct(benchmark::State& state) {
  const Bytes& in = Data(state.range(0));
  Bytes out(compressBound(static_cast<uLong>(in.size())) + 64);
  uLong n = 0;
  for (auto _ : state) {
    // Zeroed allocator fields make zlib use its own default allocation.
    z_stream zs{};
    deflateInit2(&zs, 4, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // The whole input and an output buffer sized for the worst case are at hand, so a single
    // Z_FINISH call does the job.
    deflate(&zs, Z_FINISH);
    n = zs.total_out;
    deflateEnd(&zs);
    benchmark::DoNotOptimize(n);
  }
  Label(state, in, n);
}

void BM_Inflate_Chain(benchmark::State& state) {
  const Bytes& in = Data(state.range(0));
  Bytes z = Deflated(in), out(in.size());
  uint32_t n = 0;
  for (auto _ : state) {
    MRef<IDStream> filter(MakeUncompressZLib());
    n = RunChain(filter.get(), z, out);
    benchmark::DoNotOptimize(n);
  }
  // Compares the length of the last run's output, not its bytes.
  if (n != in.size()) state.SkipWithError("the chain did not give back the data");
  Label(state, in, z.size());
}

void BM_Inflate_Direct(benchmark::State& state) {
  const Bytes& in = Data(state.range(0));
  Bytes z = Deflated(in), out(in.size());
  uLong n = 0;
  for (auto _ : state) {
    z_stream zs{};
    // The window must be at least as large as the one the data was compressed with; 15 is zlib's
    // largest.
    inflateInit2(&zs, 15);
    zs.next_in = z.data();
    zs.avail_in = static_cast<uInt>(z.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    n = zs.total_out;
    inflateEnd(&zs);
    benchmark::DoNotOptimize(n);
  }
  if (n != in.size()) state.SkipWithError("zlib did not give back the data");
  Label(state, in, z.size());
}

// Each chain row is printed right above its direct-zlib peer.
BENCHMARK(BM_Deflate_Chain)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate_Direct)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate_Chain)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate_Direct)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Chain)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Direct)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Chain)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate_Direct)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
