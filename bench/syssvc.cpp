// The system services under load: how late the time manager's timers fire
// while the user-interface thread is busy, and what a log line costs over a
// long run with a log file, beside the peer that rewrites the whole file
// after every entry.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/svc/SvcFilesImpl.h"
#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"
#include "tarnc.h"

namespace {

constexpr int64_t kMs = 1000000;

// The system's folders in a temporary folder, so a run leaves nothing in the
// user's own.
class Sandbox {
 public:
  explicit Sandbox(const std::string& logIni = "") {
    std::string pattern = vplat::TempFolder() + "/velmora-bench-XXXXXX";
    m_root = ::mkdtemp(pattern.data()) ? pattern : "";
    m_env.home = m_root + "/home";
    m_env.configHome = m_root + "/config";
    m_env.programFile = m_root + "/bin/velmora";
    vplat::MakeFolder(m_env.home + "/Desktop", true);
    if (!logIni.empty()) vplat::WriteWholeFile(m_env.home + "/Desktop/log.ini", logIni.data(), logIni.size());
    CSystemM::SetFolderEnv(&m_env);
    GetGPAdr();
    InitGPPtrs();
  }
  ~Sandbox() {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    CSystemM::SetFolderEnv(nullptr);
    if (!m_root.empty()) vplat::DeleteTree(m_root);
  }
  const std::string& Root() const { return m_root; }

 private:
  std::string m_root;
  vplat::FolderEnv m_env;
};

void Spin(int64_t ns) {
  const int64_t end = vplat::MonotonicNs() + ns;
  while (vplat::MonotonicNs() < end) {
  }
}

// A 10 ms timer, recording how late each firing is against its due time on
// the tick grid that started with the time manager.
class LateRecorder : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_TimeFired) return nullptr;
    due += 10;
    lateness.push_back(vplat::MonotonicNs() - (start + due * kMs));
    return RtnU32(1);
  }
  int64_t start = 0;
  int64_t due = 0;  // ms on the manager's clock
  std::vector<int64_t> lateness;
};

double Percentile(std::vector<int64_t> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return static_cast<double>(v[i]) / kMs;
}

// The main thread waits for the queue, delivers, then works busyMs before
// it looks again. Figures are milliseconds of lateness.
void BM_TimerLateness(benchmark::State& state) {
  const int64_t busy = state.range(0) * kMs;
  const size_t fires = busy >= 100 * kMs ? 40 : 300;
  for (auto _ : state) {
    Sandbox box;
    LateRecorder rec;
    const int64_t t0 = vplat::MonotonicNs();
    InitConApp();
    // The tick's grid starts when the first timer is added (the tick runs
    // only while a timer may fall due), not when the system starts: the
    // start-up is no part of any firing's lateness, and is shown apart.
    MSGS_TimeAdd add{&rec, MSG_TimeFired, 10, 0};
    rec.start = vplat::MonotonicNs();
    const uint32_t id = AsU32(pgp[hTimeMgr]->Msg(MSG_TimeAdd, MpPtr(&add)));
    state.counters["startup_ms"] = static_cast<double>(rec.start - t0) / kMs;
    state.counters["add_ms"] = static_cast<double>(vplat::MonotonicNs() - rec.start) / kMs;
    IMObject* q = pgp[hMsgQueue];
    while (rec.lateness.size() < fires) {
      q->Msg(MSG_MQWait, 0);
      q->Msg(MSG_MQDispatch, 0);
      if (busy) Spin(busy);
    }
    pgp[hTimeMgr]->Msg(MSG_TimeRemove, id);
    state.counters["early"] = static_cast<double>(
        std::count_if(rec.lateness.begin(), rec.lateness.end(), [](int64_t l) { return l < 0; }));
    state.counters["min_ms"] = Percentile(rec.lateness, 0);
    state.counters["p50_ms"] = Percentile(rec.lateness, 0.5);
    state.counters["p90_ms"] = Percentile(rec.lateness, 0.9);
    state.counters["p99_ms"] = Percentile(rec.lateness, 0.99);
    state.counters["max_ms"] = Percentile(rec.lateness, 1);
    state.counters["fires"] = static_cast<double>(rec.lateness.size());
  }
}
BENCHMARK(BM_TimerLateness)
    ->Arg(0)
    ->Arg(5)
    ->Arg(25)
    ->Arg(150)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Cost of each chunk of lines, in nanoseconds a line.
struct Chunks {
  std::vector<double> perLine;
  void Report(benchmark::State& state) const {
    state.counters["first_ns"] = perLine.front();
    state.counters["last_ns"] = perLine.back();
    state.counters["last/first"] = perLine.back() / perLine.front();
  }
};

// The log manager with a log file, as built: each line is appended.
void BM_LogLinesToFile(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const int chunk = lines / 10;
  for (auto _ : state) {
    Sandbox box("%Desktop/run.log\n");
    InitConApp();
    IMObject* sys = pgp[hSystemM];
    Chunks chunks;
    for (int c = 0; c < 10; ++c) {
      const int64_t t0 = vplat::MonotonicNs();
      for (int i = 0; i < chunk; ++i) {
        MSGS_LogInt r{u"a log line of the usual length, number ", c * chunk + i};
        sys->Msg(MSG_LogInt, MpPtr(&r));
      }
      chunks.perLine.push_back(static_cast<double>(vplat::MonotonicNs() - t0) / chunk);
    }
    chunks.Report(state);
    uint64_t size = 0;
    vplat::FileInfo info;
    if (vplat::GetFileInfo(box.Root() + "/home/Desktop/run.log", &info)) size = info.size;
    state.counters["file_kb"] = static_cast<double>(size) / 1024;
  }
}
BENCHMARK(BM_LogLinesToFile)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: the whole log rewritten after every entry.
void BM_LogLinesRewritingTheFile(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const int chunk = lines / 10;
  for (auto _ : state) {
    Sandbox box;
    const std::u16string path = sys::Wide(box.Root() + "/rewrite.log");
    MRef<IStr> log(MakeStr());
    Chunks chunks;
    for (int c = 0; c < 10; ++c) {
      const int64_t t0 = vplat::MonotonicNs();
      for (int i = 0; i < chunk; ++i) {
        log->StrAppend(u"a log line of the usual length, number ");
        log->StrAppendA(std::to_string(c * chunk + i).c_str());
        log->StrAppend(u"\r\n");
        svc::WriteTextFile(path.c_str(), log.get());
      }
      chunks.perLine.push_back(static_cast<double>(vplat::MonotonicNs() - t0) / chunk);
    }
    chunks.Report(state);
  }
}
BENCHMARK(BM_LogLinesRewritingTheFile)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
