// Loading and saving a version-49 drawing of 1,000,000 entities (lines,
// circles, polylines and texts, in the COMMON sheet) through the drawing
// document: the file read, every record made into an object of the drawing
// and read by it; the document written back record by record and saved
// through the temporary file with fsync. Beside them, in the same run, a
// plain read of the same bytes and a plain write of the bytes the save
// writes, flushed and renamed as the save does; each of ours also carries
// the ratio to its plain counterpart, measured in the same process just
// before. The peak memory of the first load (VmHWM) is reported beside the
// file's size, and the heap blocks a load takes for each entity; beside the
// load, the time to touch as much fresh memory as the drawing holds, and
// the time to make the same objects in a new drawing without reading them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MallocCount.h"
#include "ProcStatus.h"
#include "RunTimes.h"
#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelText2.h"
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

std::vector<uint8_t> TextBody(std::mt19937& gen, uint32_t n) {
  Text2 t;
  t.origin = {static_cast<double>(gen() % 100000) / 100.0, static_cast<double>(gen() % 100000) / 100.0};
  for (char c : "Room " + std::to_string(n)) t.text += static_cast<char16_t>(c);
  std::vector<uint8_t> out;
  RecWriter w(&out);
  t.WriteBody(w, 49);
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
    // paths of eight points; texts: a position, the style and a short text.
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
          PutEntity(w, 5, 2 + i, false, TextBody(gen, i));
      }
      if (chunk.size() > (1u << 20)) flush();
    }
    w.Put32(5);
    w.Put8(1);
    flush();
    return x;
  }();
  // The drawing and the saved files go with the process.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      if (!f.dir.empty()) std::filesystem::remove_all(f.dir, ec);
    }
  } cleanup;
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

// Every record became an object of the COMMON sheet under the id it
// carries; empty when so, else what is wrong.
std::string CheckLoaded(CVelFile* d) {
  auto* sheet = static_cast<IDbObject*>(d->ObjectAt(1));
  if (!sheet || !sheet->DbAskIsSheet()) return "the sheet is not found by its id";
  uint32_t count = 0;
  for (IDbObject* o = sheet->DbFirstSL(); o && o != sheet->DbSLEnd(); o = o->DbNextMain()) ++count;
  if (count != kEntities) return std::to_string(count) + " objects in the sheet";
  for (uint32_t id = 2; id <= kEntities + 1; ++id) {
    auto* o = static_cast<IDbObject*>(d->ObjectAt(id));
    if (!o || o->DbId() != id || o->DbParent() != sheet)
      return "id " + std::to_string(id) + " is not its record";
  }
  return {};
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The floor under any load that builds objects in memory: bytes of fresh
// memory of the process, each page touched once (on large pages where the
// kernel gives them), the work the kernel does for the memory a drawing
// occupies before anything is read into it. Answers the time taken.
double TouchFreshMemory(size_t bytes) {
  const auto t0 = std::chrono::steady_clock::now();
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return 0;
  ::madvise(p, bytes, MADV_HUGEPAGE);
  auto* b = static_cast<volatile uint8_t*>(p);
  for (size_t at = 0; at < bytes; at += 4096) b[at] = 1;
  const double took = Seconds(t0);
  ::munmap(p, bytes);
  return took;
}

// A plain read of the whole file into memory, in its best form: into a
// buffer made and touched beforehand, so that the read is the work timed
// (a fresh buffer's first touch can cost more than the read here).
size_t PlainRead(const std::string& path, std::vector<uint8_t>& buf) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  size_t got = 0;
  while (fd >= 0 && got < buf.size()) {
    const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  benchmark::DoNotOptimize(buf.data());
  return got;
}

// The bytes written to a temporary file, flushed, renamed over the target
// and the folder flushed: what a careful program does to save, and what the
// document's save does around its records.
bool PlainWriteFsync(const std::string& dir, const std::vector<uint8_t>& bytes) {
  const std::string tmp = dir + "/plain.$$$", target = dir + "/plain.vmdwg";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  const bool ok = put == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) return false;
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

// The bytes the document's save writes for the drawing, saved once.
const std::vector<uint8_t>& SavedBytes() {
  static const std::vector<uint8_t> bytes = [] {
    StartCore();
    const Fixture& f = Get();
    CVelFile* d = Load(f.path);
    if (!d) return std::vector<uint8_t>();
    const std::string path = f.dir + "/once.vmdwg";
    const bool ok = d->SaveAs(FromUtf8(path).c_str());
    Drop(d);
    std::vector<uint8_t> out = ok ? ReadAll(path) : std::vector<uint8_t>();
    std::remove(path.c_str());
    return out;
  }();
  return bytes;
}

// The plain counterparts run three times in this process (the read before
// the loads, the write after the saves): their mean is set beside ours.
constexpr int kPlainRuns = 3;

void BM_DocLoad(benchmark::State& state) {
  StartCore();
  const Fixture& f = Get();
  if (f.size == 0) {
    state.SkipWithError("the drawing could not be written");
    return;
  }
  // Before the loads, its buffer given back before them: the peak memory
  // is the load's. The best run is a read into a buffer already touched.
  benchtime::RunTimes plain;
  {
    std::vector<uint8_t> buf(f.size);
    plain = benchtime::TimeRuns(kPlainRuns, [&] { PlainRead(f.path, buf); });
  }
  long peak = 0, before = 0, held = 0;
  double total = 0, cpu = 0, first = 0;
  uint64_t blocks = 0;
  for (auto _ : state) {
    if (!peak) before = benchproc::StatusKiB("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = benchtime::CpuSeconds();
    const uint64_t m0 = mallocs::Count();
    CVelFile* d = Load(f.path);
    blocks = mallocs::Count() - m0;
    cpu += benchtime::CpuSeconds() - c0;
    total += Seconds(t0);
    if (first == 0) first = total;
    if (!d) {
      state.SkipWithError("the drawing was not read");
      return;
    }
    state.PauseTiming();
    if (!peak) {
      peak = benchproc::StatusKiB("VmHWM:");
      held = benchproc::StatusKiB("VmRSS:") - before;
      if (const std::string wrong = CheckLoaded(d); !wrong.empty()) {
        Drop(d);
        state.SkipWithError(("not every record was read: " + wrong).c_str());
        return;
      }
    }
    Drop(d);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["entities/s"] = benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MiB"] = static_cast<double>(f.size) / (1 << 20);
  // The first load's peak: nothing before it held more.
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  // Heap blocks the last load took, for each entity.
  state.counters["blocks/entity"] = static_cast<double>(blocks) / kEntities;
  // The first load of the process, on memory the process never had; the
  // later ones take the memory the drawing before them gave back.
  state.counters["first_load_ms"] = first * 1e3;
  state.counters["plain_read_ms"] = plain.bestWall * 1e3;
  state.counters["x_plain_read"] = total / n / plain.bestWall;
  state.counters["x_plain_read_cpu"] = cpu / n / plain.bestCpu;
  // The memory the first load left resident, touched fresh: the kernel's
  // share of any load of this drawing.
  if (held > 0) {
    double best = 0;
    for (int i = 0; i < kPlainRuns; ++i)
      if (const double t = TouchFreshMemory(static_cast<size_t>(held) << 10);
          t > 0 && (best == 0 || t < best))
        best = t;
    state.counters["held_MiB"] = static_cast<double>(held) / 1024;
    state.counters["touch_held_ms"] = best * 1e3;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
}

// The objects of the drawing made alone, in a new drawing's COMMON sheet:
// each class's maker called for the same mix of lines, circles, polylines
// and texts, with no record read into them and no id given. What any load
// through the record-by-record reader must do at the least.
void BM_MakeObjectsOnly(benchmark::State& state) {
  StartCore();
  const Fixture& f = Get();
  const uint32_t classes[] = {kClassBase + 2, kClassBase + 6, kClassBase + 3, kClassBase + 5};
  const std::u16string path = FromUtf8(f.dir + "/new.vmdwg");
  for (auto _ : state) {
    state.PauseTiming();
    auto* d = new CVelFile();
    d->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    IMObject* sheet = d->DefaultSheet();
    if (!sheet) {
      Drop(d);
      state.SkipWithError("the new drawing has no COMMON sheet");
      return;
    }
    state.ResumeTiming();
    for (uint32_t i = 0; i < kEntities; ++i)
      benchmark::DoNotOptimize(VelMakeEntity(classes[i % 4], d->Doc(), AsEntity(sheet)));
    state.PauseTiming();
    Drop(d);
    state.ResumeTiming();
  }
  state.counters["entities/s"] = benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainRead(benchmark::State& state) {
  const Fixture& f = Get();
  std::vector<uint8_t> buf(f.size);
  for (auto _ : state)
    if (PlainRead(f.path, buf) != f.size) {
      state.SkipWithError("the file was not read whole");
      break;
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.size));
}

void BM_DocSave(benchmark::State& state) {
  StartCore();
  const Fixture& f = Get();
  const std::vector<uint8_t>& saved = SavedBytes();
  CVelFile* d = Load(f.path);
  if (!d || saved.empty()) {
    if (d) Drop(d);
    state.SkipWithError("the drawing was not read and saved");
    return;
  }
  const std::u16string out = FromUtf8(f.out);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = d->SaveAs(out.c_str());
    total += Seconds(t0);
    if (!ok) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  Drop(d);
  if (ReadAll(f.out) != saved) state.SkipWithError("the saves wrote different bytes");
  // The save waits for the device as the plain write does: elapsed time.
  const double plain = benchtime::TimeRuns(kPlainRuns, [&] { PlainWriteFsync(f.dir, saved); }).meanWall;
  state.counters["entities/s"] = benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MiB"] = static_cast<double>(saved.size()) / (1 << 20);
  state.counters["plain_write_ms"] = plain * 1e3;
  state.counters["x_plain_write"] = total / static_cast<double>(state.iterations()) / plain;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.size()));
}

void BM_PlainWriteFsync(benchmark::State& state) {
  const Fixture& f = Get();
  const std::vector<uint8_t>& bytes = SavedBytes();
  if (bytes.empty()) {
    state.SkipWithError("the drawing was not read and saved");
    return;
  }
  for (auto _ : state)
    if (!PlainWriteFsync(f.dir, bytes)) {
      state.SkipWithError("the plain write failed");
      break;
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_DocLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MakeObjectsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
