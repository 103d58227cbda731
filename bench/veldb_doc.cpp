// Loading and saving a version-49 drawing of 1,000,000 entities (lines,
// circles, polylines and texts, in the COMMON sheet) through the drawing
// document: the file read, every record made into an object of the drawing
// and read by it; the document written back record by record and saved
// through the temporary file with fsync. Beside them, in the same run, a
// plain read of the same bytes and a plain write of them with fsync. The
// peak memory of the first load (VmHWM) is reported beside the
// file's size. Lines, circles and paths are made by their entity classes;
// texts are held by the record keepers until their class is built.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "file/EntHeader.h"
#include "file/RecWriter.h"
#include "file/VelHdr.h"

namespace {

using namespace veldb;

constexpr uint32_t kEntities = 1000000;

struct Fixture {
  std::string dir, path, out;
  size_t size = 0;
};

// An entity record: the common header of version 49 (with the fill record
// for the filled classes), then its body.
void PutEntity(RecWriter& w, uint16_t type, uint32_t id, bool fill, const std::vector<uint8_t>& body) {
  static IRecordIds ids;
  EntHeader h;
  h.type = type;
  h.colour = 0xFF000000;
  h.objectId = id;
  WriteEntHeader(w, 49, fill, h, ids, EntityFrameSize(49, fill) + static_cast<uint32_t>(body.size()));
  w.PutBytes(body.data(), body.size());
}

std::vector<uint8_t> Doubles(std::mt19937& gen, size_t n, int16_t count = -1) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  if (count >= 0) w.Put16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < n; ++i) w.PutDouble(static_cast<double>(gen() % 100000) / 100.0);
  return out;
}

// The drawing is written to its file a megabyte at a time, so that the
// process's peak memory is that of the load measured, not of this.
const Fixture& Get() {
  static Fixture f = [] {
    Fixture x;
    char dir[] = "/tmp/velbench-doc-XXXXXX";
    if (!::mkdtemp(dir)) return x;
    x.dir = dir;
    x.path = x.dir + "/big.vmdwg";
    x.out = x.dir + "/saved.vmdwg";
    std::ofstream file(x.path, std::ios::binary);
    std::vector<uint8_t> chunk;
    RecWriter w(&chunk);
    auto flush = [&] {
      file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
      x.size += chunk.size();
      chunk.clear();
    };
    for (char c : std::string("ZOLV")) w.Put8(static_cast<uint8_t>(c));
    w.Put16(49);
    w.PutZeros(10);
    CVelHdr().WriteRecord(w, 49, true);
    // The COMMON sheet, then its entities.
    const size_t sheet = w.Size();
    w.Put32(0);
    w.Put16(36);
    for (uint32_t v : {0xFF000000u, 0u, 0u, 0u, 0u, 1u}) w.Put32(v);
    w.Put32(0x83);
    for (char16_t c : std::u16string(u"COMMON")) w.Put16(c);
    w.Put16(0);
    w.Patch32(sheet, static_cast<uint32_t>(w.Size() - sheet));
    w.Put32(5);
    w.Put8(0);
    std::mt19937 gen(11);
    // Lines: two points; circles (filled): centre and radius; polylines:
    // paths of eight points; texts: 72 bytes that the record keepers hold
    // while the text class is not built.
    for (uint32_t i = 0; i < kEntities; ++i) {
      switch (i % 4) {
        case 0:
          PutEntity(w, 2, 2 + i, false, Doubles(gen, 4));
          break;
        case 1:
          PutEntity(w, 6, 2 + i, true, Doubles(gen, 3));
          break;
        case 2:
          PutEntity(w, 3, 2 + i, false, Doubles(gen, 16, 8));
          break;
        default:
          PutEntity(w, 5, 2 + i, false, Doubles(gen, 9));
      }
      if (chunk.size() > (1u << 20)) flush();
    }
    w.Put32(5);
    w.Put8(1);
    flush();
    return x;
  }();
  return f;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void StartCore() {
  static bool started = [] {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    return true;
  }();
  (void)started;
}

// The process's peak resident size so far.
long VmHWMKiB() {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}
CVelFile* Load(const std::string& path) {
  auto* d = new CVelFile();
  const std::u16string p = FromUtf8(path);
  if (!d->Msg(MSG_DocFileLoad, MpPtr(p.c_str()))) {
    static_cast<IDbObject*>(d)->DbRemove();
    d->Release();
    return nullptr;
  }
  return d;
}

void Drop(CVelFile* d) {
  static_cast<IDbObject*>(d)->DbRemove();
  d->Release();
}

void BM_DocLoad(benchmark::State& state) {
  StartCore();
  const Fixture& f = Get();
  long peak = 0;
  for (auto _ : state) {
    CVelFile* d = Load(f.path);
    if (!d) {
      state.SkipWithError("the drawing was not read");
      return;
    }
    // Every record became an object: the last one is there by its id.
    if (!d->Index()->IdxGet(kEntities + 1)) {
      state.SkipWithError("a record was not read");
      return;
    }
    state.PauseTiming();
    if (!peak) peak = VmHWMKiB();
    Drop(d);
    state.ResumeTiming();
  }
  state.counters["entities/s"] = benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MiB"] = static_cast<double>(f.size) / (1 << 20);
  // The first load's peak: nothing before it held more.
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
}

void BM_PlainRead(benchmark::State& state) {
  const Fixture& f = Get();
  for (auto _ : state) {
    std::vector<uint8_t> buf;
    const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    buf.resize(f.size);
    size_t got = 0;
    while (got < buf.size()) {
      const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
}

void BM_DocSave(benchmark::State& state) {
  StartCore();
  const Fixture& f = Get();
  CVelFile* d = Load(f.path);
  if (!d) {
    state.SkipWithError("the drawing was not read");
    return;
  }
  const std::u16string out = FromUtf8(f.out);
  for (auto _ : state)
    if (!d->SaveAs(out.c_str())) state.SkipWithError("the save failed");
  state.counters["entities/s"] = benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
  Drop(d);
}

// The same bytes written to a temporary file, flushed and renamed over the
// target, as a careful program saves.
void BM_PlainWriteFsync(benchmark::State& state) {
  const Fixture& f = Get();
  const std::string tmp = f.dir + "/plain.$$$", target = f.dir + "/plain.vmdwg";
  const std::vector<uint8_t> bytes = ReadAll(f.path);
  for (auto _ : state) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t put = 0;
    while (put < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
      if (n <= 0) break;
      put += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    std::rename(tmp.c_str(), target.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
}

BENCHMARK(BM_DocLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
