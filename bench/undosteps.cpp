// Typed commands and their undos over a real drawing, through the command
// manager: N "LINE" commands of one segment each (one undo step each), then
// N "UNDO"s, for N = 10,000 and 30,000. Each step should cost what it
// changes, so three times the steps should take about three times the
// processor time. Printed beside that linear growth and beside the budget of
// 3 s for 3,000 commands (1 ms a command) that the running program must meet.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "RunTimes.h"
#include "VelCmds.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace {

constexpr double kBudgetPerStepS = 3.0 / 3000;

IMObject* MakeUndoLine(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(veldb::kClassLine2, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

struct Session {
  IMObject* mgr = nullptr;
  Session() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    mgr = MakeCmdMgr();
    veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeUndoLine);
    new velcmds::CVelCmds();
  }
  void Type(const std::u16string& keys) {
    for (char16_t k : keys) mgr->Msg(MSG_CtlKey, k);
  }
};

Session& TheSession() {
  static Session s;
  return s;
}

struct Figures {
  double lines = 0, undos = 0;
};
std::map<int, Figures> g_figures;

// The drawing's entities that are neither erased nor temporary, sheets opened.
size_t CountLive(IDbObject* list) {
  size_t n = 0;
  IDbObject* end = list ? list->DbSLEnd() : nullptr;
  for (IDbObject* o = list ? list->DbFirstSL() : nullptr; o && o != end; o = o->DbNextMain()) {
    if (o->DbAskIsSheet()) {
      n += CountLive(o);
    } else if (!o->DbIsErased() && !AsBool(o->Msg(MSG_DbIsTemp, 0))) {
      ++n;
    }
  }
  return n;
}

void BM_TypedLinesThenUndos(benchmark::State& state) {
  Session& s = TheSession();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* doc = new veldb::CVelFile();
    const std::u16string path =
        veldb::FromUtf8("/tmp/undosteps-bench-" + std::to_string(::getpid()) + ".vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    pgp[hCsrDoc] = doc;
    // Typed before the clock starts: the keys of every command.
    std::vector<std::u16string> lines(n);
    for (int i = 0; i < n; ++i) {
      const std::u16string x = veldb::FromUtf8(std::to_string(i % 1000));
      const std::u16string y = veldb::FromUtf8(std::to_string(i / 1000));
      lines[i] = u"LINE\r" + x + u"," + y + u"\r" + x + u".5," + y + u".5\r\x1b";
    }
    const double c0 = benchtime::CpuSeconds();
    for (const std::u16string& keys : lines) s.Type(keys);
    const double c1 = benchtime::CpuSeconds();
    const size_t made = CountLive(doc->Entities());
    const double c2 = benchtime::CpuSeconds();
    for (int i = 0; i < n; ++i) s.Type(u"UNDO\r");
    const double c3 = benchtime::CpuSeconds();
    const size_t left = CountLive(doc->Entities());
    if (made != static_cast<size_t>(n) || left != 0) {
      std::fprintf(stderr, "%d commands made %zu lines; %zu were left after the undos\n", n, made, left);
      state.SkipWithError("the commands did not make one line each, or the undos left some");
    }
    state.SetIterationTime((c1 - c0) + (c3 - c2));
    state.counters["lines_cpu_s"] = c1 - c0;
    state.counters["undos_cpu_s"] = c3 - c2;
    state.counters["per_line_us"] = (c1 - c0) / n * 1e6;
    state.counters["per_undo_us"] = (c3 - c2) / n * 1e6;
    state.counters["budget_us"] = kBudgetPerStepS * 1e6;
    g_figures[n] = {c1 - c0, c3 - c2};
    // A limit makes the drawing's steps permanent before it goes.
    GPObj<IDbMasterList>(hDbMasterList)->DbMLMarkLimit();
    pgp[hCsrDoc] = nullptr;
    pgp[hCmdDoc] = nullptr;
    static_cast<IDbObject*>(doc)->DbRemove();
    doc->Release();
    ::unlink(("/tmp/undosteps-bench-" + std::to_string(::getpid()) + ".vel").c_str());
  }
}
BENCHMARK(BM_TypedLinesThenUndos)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto small = g_figures.find(10000), large = g_figures.find(30000);
  if (small == g_figures.end() || large == g_figures.end()) return 0;
  const Figures& a = small->second;
  const Figures& b = large->second;
  std::printf("\nGrowth from 10,000 to 30,000 steps (linear: 3.0):\n");
  std::printf("  commands: %.2f s -> %.2f s, x%.2f\n", a.lines, b.lines, b.lines / a.lines);
  std::printf("  undos:    %.2f s -> %.2f s, x%.2f\n", a.undos, b.undos, b.undos / a.undos);
  std::printf("Per step at 30,000 beside the budget of %.0f us (3 s for 3,000):\n", kBudgetPerStepS * 1e6);
  std::printf("  command %.0f us, undo %.0f us\n", b.lines / 30000 * 1e6, b.undos / 30000 * 1e6);
  return 0;
}
