// Loading and saving a version-49 drawing of 1,000,000 entities (lines,
// circles, polylines and texts, in the COMMON sheet) through the drawing
// document: the file read, every record made into an object of the drawing
// and read by it; the document written back record by record and saved
// through the temporary file with fsync. Beside them, in the same run, a
// plain read of the same bytes and a plain write of the bytes the save
// writes, flushed and renamed as the save does; each of ours also carries
// the ratio to its plain counterpart, measured in the same process (the
// plain write in turns with the saves). The peak memory of the first load (VmHWM) is reported beside the
// file's size, and the heap blocks a load takes for each entity; beside the
// load, the time to touch as much fresh memory as the drawing holds, and
// the time to make the same objects in a new drawing without reading them.
//
// The headline is the first load in a fresh process: the benchmark starts
// new processes of itself, each of which loads the drawing once and reports
// its own processor and elapsed time and its peak memory; the median of
// several is set beside a plain read of the same bytes into fresh memory,
// in fresh processes too, and beside the goal of one second. The file is
// in the page cache for both (it was just written): a cold disk is not
// measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The plain read runs three times in this process before the loads; its
// best is set beside them.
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

// The processor time of every thread of the process: the save writes its
// parts on a thread of its own.
double ProcessCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The part of it spent in the program's own code, outside the kernel.
double ProcessUserSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) * 1e-6;
}

// The save's goal: within twice the plain write, flush and rename.
constexpr double kSaveGoalX = 2.0;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The document's save of the drawing set beside the plain write of the bytes
// it writes, in the same process with the drawing loaded, into the same
// folder: each round runs one of each, the plain one first in every other
// round, so that a busy moment of the machine or of its disk falls on both
// alike. Before the rounds, one of each untimed: both then replace a file of
// the same size, as a user's save of an open drawing does. The figures are
// the medians of the rounds; processor time is the whole process's on both
// sides, the save's writing thread included.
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
  std::vector<double> ours, oursCpu, plain, plainCpu, oursUser, plainUser;
  auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, std::vector<double>& user,
                  auto&& work) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuSeconds(), u0 = ProcessUserSeconds();
    const bool ok = work();
    cpu.push_back(ProcessCpuSeconds() - c0);
    user.push_back(ProcessUserSeconds() - u0);
    wall.push_back(Seconds(t0));
    return ok;
  };
  auto save = [&] { return d->SaveAs(out.c_str()); };
  auto write = [&] { return PlainWriteFsync(f.dir, saved); };
  bool ok = save() && write();
  bool plainFirst = false;
  for (auto _ : state) {
    if (!ok) break;
    if (plainFirst) ok = timed(plain, plainCpu, plainUser, write);
    ok = ok && timed(ours, oursCpu, oursUser, save);
    if (!plainFirst) ok = ok && timed(plain, plainCpu, plainUser, write);
    plainFirst = !plainFirst;
    state.SetIterationTime(ours.empty() ? 0 : ours.back());
  }
  Drop(d);
  if (!ok) {
    state.SkipWithError("the save or the plain write failed");
    return;
  }
  if (ReadAll(f.out) != saved) {
    state.SkipWithError("the saves wrote different bytes");
    return;
  }
  const double w = Median(ours), pw = Median(plain);
  state.counters["entities/s"] = benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MiB"] = static_cast<double>(saved.size()) / (1 << 20);
  // The save waits for the device as the plain write does: elapsed time is
  // the goal's; processor time beside it is the work neither waits for.
  state.counters["save_ms"] = w * 1e3;
  state.counters["plain_write_ms"] = pw * 1e3;
  state.counters["save_cpu_ms"] = Median(oursCpu) * 1e3;
  state.counters["plain_write_cpu_ms"] = Median(plainCpu) * 1e3;
  // Of which outside the kernel: making the records, on our side.
  state.counters["save_user_ms"] = Median(oursUser) * 1e3;
  state.counters["plain_write_user_ms"] = Median(plainUser) * 1e3;
  const double ratio = w / pw;
  state.counters["x_plain_write"] = ratio;
  state.counters["x_plain_write_cpu"] = Median(oursCpu) / Median(plainCpu);
  state.counters["goal_x_plain_write"] = kSaveGoalX;
  state.SetLabel("median of " + std::to_string(ours.size()) + " rounds; " +
                 (ratio <= kSaveGoalX ? "within the goal" : "OVER the goal"));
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

// One child's report: "<cpu s> <wall s> <peak KiB> <KiB before>", one line
// on its standard output.
struct ChildRun {
  double cpu = 0, wall = 0;
  long peakKiB = 0, beforeKiB = 0;
};

constexpr char kLoadOnce[] = "--load-once";
constexpr char kReadOnce[] = "--read-once";
constexpr int kFreshRuns = 7;
constexpr double kGoalSeconds = 1.0;

// In the child: the work once, timed around itself alone (the process's
// start and the core's set-up are not the load's), then the report. The
// drawing is checked after the clock stopped; a wrong load reports nothing
// and fails. The process ends without closing the drawing.
int RunChild(const char* mode, const char* path) {
  const bool load = std::strcmp(mode, kLoadOnce) == 0;
  if (load) StartCore();
  const long before = benchproc::StatusKiB("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = ProcessCpuSeconds();
  CVelFile* d = nullptr;
  bool ok = true;
  if (load) {
    d = Load(path);
    ok = d != nullptr;
  } else {
    // Into fresh memory, in its best form: a buffer mapped for it and
    // advised for large pages, which the read itself is the first to touch,
    // as the load's memory is.
    struct stat st {};
    ok = ::stat(path, &st) == 0 && st.st_size > 0;
    const auto size = static_cast<size_t>(ok ? st.st_size : 0);
    void* map =
        ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
    ok = map != MAP_FAILED;
    if (ok) ::madvise(map, size, MADV_HUGEPAGE);
    auto* buf = static_cast<uint8_t*>(map);
    const int fd = ok ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    size_t got = 0;
    while (fd >= 0 && got < size) {
      const ssize_t n = ::read(fd, buf + got, size - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    benchmark::DoNotOptimize(buf);
    ok = ok && got == size;
  }
  const double cpu = ProcessCpuSeconds() - c0;
  const double wall = Seconds(t0);
  const long peak = benchproc::StatusKiB("VmHWM:");
  if (d) {
    if (const std::string wrong = CheckLoaded(d); !wrong.empty()) {
      std::fprintf(stderr, "not every record was read: %s\n", wrong.c_str());
      ok = false;
    }
  }
  if (ok) std::printf("%.6f %.6f %ld %ld\n", cpu, wall, peak, before);
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(ok ? 0 : 1);
}

// Starts this program again to do one piece of work in a fresh process;
// false when it could not be started or did not report.
bool RunFresh(const char* mode, const std::string& path, ChildRun* out) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  std::string self = "/proc/self/exe", m = mode, p = path;
  char* argv[] = {self.data(), m.data(), p.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipe[1], 1);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipe[1]);
  std::string text;
  char chunk[256];
  for (ssize_t n; rc == 0 && (n = ::read(pipe[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(pipe[0]);
  if (rc != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return std::sscanf(text.c_str(), "%lf %lf %ld %ld", &out->cpu, &out->wall, &out->peakKiB,
                     &out->beforeKiB) == 4;
}

// The headline: the first load of the drawing in a fresh process, the
// median of kFreshRuns children, beside the plain read in fresh processes
// and the goal. Children of both kinds take turns, so that a busy moment of
// the machine falls on both alike. The time reported is the load's
// processor time, the kernel's share (fresh pages) included.
void BM_DocFirstLoadFresh(benchmark::State& state) {
  const Fixture& f = Get();
  if (f.size == 0) {
    state.SkipWithError("the drawing could not be written");
    return;
  }
  std::vector<double> cpu, wall, peak, readCpu, readWall;
  for (auto _ : state) {
    for (int i = 0; i < kFreshRuns; ++i) {
      ChildRun load, read;
      if (!RunFresh(kLoadOnce, f.path, &load) || !RunFresh(kReadOnce, f.path, &read)) {
        state.SkipWithError("a fresh process did not load or read the drawing (see its messages above)");
        return;
      }
      cpu.push_back(load.cpu);
      wall.push_back(load.wall);
      peak.push_back(static_cast<double>(load.peakKiB) / 1024);
      readCpu.push_back(read.cpu);
      readWall.push_back(read.wall);
    }
    state.SetIterationTime(Median(cpu));
  }
  const double c = Median(cpu), w = Median(wall), rc = Median(readCpu), rw = Median(readWall);
  state.SetLabel("median of " + std::to_string(kFreshRuns) +
                 " fresh processes; the file is in the page cache, a cold disk is not measured");
  state.counters["first_load_cpu_ms"] = c * 1e3;
  state.counters["first_load_wall_ms"] = w * 1e3;
  state.counters["peak_MiB"] = Median(peak);
  state.counters["file_MiB"] = static_cast<double>(f.size) / (1 << 20);
  state.counters["plain_read_cpu_ms"] = rc * 1e3;
  state.counters["plain_read_wall_ms"] = rw * 1e3;
  state.counters["x_plain_read_cpu"] = c / rc;
  state.counters["goal_ms"] = kGoalSeconds * 1e3;
  state.counters["x_goal"] = c / kGoalSeconds;
}

BENCHMARK(BM_DocFirstLoadFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DocLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MakeObjectsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A child started by the fresh-process benchmark.
  if (argc == 3 && (std::strcmp(argv[1], kLoadOnce) == 0 || std::strcmp(argv[1], kReadOnce) == 0))
    return RunChild(argv[1], argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
