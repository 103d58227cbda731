// A drawing of 100,000 and of 1,000,000 entities (lines, circles, arcs,
// polylines and texts in the COMMON sheet, written by the outside python3
// writer of the drawing file) opened in a drawing window of the program on
// the headless back end: the start-up script loads the plug-ins, the
// document manager opens the drawing as a path on the command line does,
// and the user's steps are typed and clicked as injected input: "ZEXT",
// "ZIN", "ZOUT", a drag of "DYNPAN", "ERASE" with Ctrl+A for every entity,
// Enter, and "UNDO". Each step's figure is the processor time of the
// program from its input until the main loop is idle again, the redraws it
// causes included. Each runs on two drawings of each size, a lattice of
// small entities and entities spread as drafters draw them
// (bench/SpreadDrawing.h), and is printed beside its goal (2 s to open, 1 s
// a step, 0.3 s for the redraw of a pan or a zoom on the lattice and of a
// view that holds a small part of the spread drawing) and beside the same
// step at 100,000 entities (the growth: linear is 10). The texts are in the
// drawing's first font, which a new drawing makes the TrueType "Arial": the
// session checks that it is, so that the redraws measured are those of
// TrueType texts.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Application.h"
#include "PythonPeer.h"
#include "SpreadDrawing.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "tarnc/Index.h"
#include "tarne/Canvas.h"
#include "tarne/GFont.h"
#include "tarne/Tables.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"
#include "tarnw_testkit/HeadlessInput.h"
#include "tarnw_testkit/SettingsDirImpl.h"

namespace {

namespace fs = std::filesystem;

constexpr double kStepGoalS = 1.0;
constexpr double kRedrawGoalS = 0.3;
constexpr double kOpenGoalS = 2.0;

double ProcessCpuS() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A million entities' redraws take many rounds of the main loop.
constexpr int kPumpRounds = 1000000;

void PumpUntilIdle() { vtest::PumpUntilIdle(kPumpRounds); }

// The entities of a list that are drawn (sheets opened, temporary and
// erased ones left out), and of those how many are selected.
void CountDrawn(IDbObject* list, int64_t* drawn, int64_t* selected) {
  if (!list) return;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbAskIsSheet()) {
      CountDrawn(o, drawn, selected);
      continue;
    }
    if (AsBool(o->Msg(MSG_DbIsTemp, 0)) || o->DbIsErased()) continue;
    ++*drawn;
    if (o->DbIsSelected()) ++*selected;
  }
}

// The steps in the order they run, with their goals on each drawing. On
// the lattice every redraw has the redraw's goal; on the spread drawing, where
// long entities cross every view, a redraw of the whole drawing has the
// step's goal and one of a small part of it the redraw's.
struct StepRow {
  const char* name;
  double latticeGoal, spreadGoal;
};
constexpr StepRow kSteps[] = {
    {"open the drawing", kOpenGoalS, kOpenGoalS},
    {"ZEXT (zoom extents)", kRedrawGoalS, kStepGoalS},
    {"pan at the extents (a DYNPAN drag step)", kRedrawGoalS, kStepGoalS},
    {"ZIN (zoom in)", kRedrawGoalS, kStepGoalS},
    {"ZIN again (a small part in view)", kRedrawGoalS, kRedrawGoalS},
    {"pan zoomed in (a DYNPAN drag step)", kRedrawGoalS, kRedrawGoalS},
    {"ZOUT (zoom out)", kRedrawGoalS, kStepGoalS},
    {"select all (ERASE, Ctrl+A)", kStepGoalS, kStepGoalS},
    {"erase (Enter)", kStepGoalS, kStepGoalS},
    {"UNDO", kStepGoalS, kStepGoalS},
};
constexpr size_t kStepCount = sizeof(kSteps) / sizeof(kSteps[0]);

// The figures by drawing: the shape, then the count.
using Key = std::pair<int64_t, int64_t>;
std::map<Key, std::vector<double>> g_figures;
std::map<Key, std::string> g_failures;

struct Program {
  bool started = false;
  std::string failure;
  Program() {
    if (shelltest::SettingsDir().empty()) {
      failure = "no settings folder";
      return;
    }
    GetGPAdr();
    InitGPPtrs();
    app::StoreLauncherSlots();
    shell::SetHost(wplat::MakeHeadlessPlatform());
    if (InitWinLib(nullptr, nullptr, nullptr, 0, app::kProgramName) != WINAPP_STARTED) {
      failure = "the framework did not start headless";
      return;
    }
    if (!MakeApplication()) {
      failure = "the start-up script failed";
      return;
    }
    started = true;
  }
};

Program& TheProgram() {
  static Program p;
  return p;
}

// One session: the drawing written, opened and put through the steps.
// Empty when it ran, else what failed.
std::string RunSession(vbench::DrawingShape shape, int64_t n, std::vector<double>* times) {
  Program& prog = TheProgram();
  if (!prog.started) return prog.failure;
  auto* host = static_cast<wplat::IHeadlessPlatform*>(shell::Host());
  const std::string path =
      shelltest::SettingsDir() + "/million-" + vbench::ShapeName(shape) + "-" + std::to_string(n) + ".vmdwg";
  if (std::string err = vbench::WriteDrawing(shape, n, path); !err.empty()) return err;

  double t0 = ProcessCpuS();
  auto lap = [&] {
    const double t = ProcessCpuS();
    times->push_back(t - t0);
    t0 = ProcessCpuS();
  };
  // A step that does not follow the last one at once starts here.
  auto start = [&] { t0 = ProcessCpuS(); };
  const std::u16string wpath(path.begin(), path.end());
  WINPLACE place{nullptr, 100, 100, 1060, 844, 0};
  MSGS_DMgrOpenDoc open{wpath.c_str(), &place, 1};
  pgp[hDocMgr]->Msg(MSG_DMgrOpenDocCopy, MpPtr(&open));
  PumpUntilIdle();
  lap();
  IDbObject* doc = nullptr;
  auto* docs = GPObj<IDbObject>(hDocumentList);
  for (IDbObject* o = docs ? docs->DbFirstSL() : nullptr; o && o != docs->DbSLEnd(); o = o->DbNextMain()) {
    const auto* p = static_cast<const char16_t*>(o->Msg(MSG_DocFileGetPath, 0));
    if (p && wpath == p) doc = o;
  }
  if (!doc) return "the drawing did not open";
  // Each step's outcome is checked after its figure is taken.
  auto expect = [&](int64_t drawn, int64_t selected) {
    int64_t d = 0, s = 0;
    CountDrawn(static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetEntList, 0)), &d, &s);
    return d == drawn && s == selected;
  };
  if (!expect(n, 0)) return "the drawing does not hold its entities";
  MSGS_IdxSendMsg first{AsU32(doc->Msg(MSG_FontTblGetCurId, 0)), MSG_FontEntGetGFont, nullptr};
  auto* font = static_cast<IMObject*>(doc->Msg(MSG_IdxSendMsg, MpPtr(&first)));
  if (!font || !font->Msg(MSG_GFontGetTTF, 0)) return "the drawing's texts are not in a TrueType font";
  const wplat::WinId win = host->ActiveWin();
  wplat::Rect client;
  if (win == wplat::WinId{} || !host->GetRect(win, &client)) return "no drawing window";
  host->InjectMove(client.left + client.Width() / 2, client.top + client.Height() / 2);
  PumpUntilIdle();
  IControl* canvas = AsControl(pgp[hCurCanvas]);
  if (!canvas) return "no canvas under the pointer";
  const RECT box = *canvas->CtlGetRect();
  const int32_t cx = client.left + (box.left + box.right) / 2, cy = client.top + (box.top + box.bottom) / 2;

  const vtest::HeadlessInput input(host, kPumpRounds);
  auto click = [&](int32_t button, int32_t x, int32_t y) { input.Click(x, y, button); };
  auto key = [&](uint32_t vk, const char16_t* text) { input.Key(vk, text); };
  auto typeLine = [&](const std::u16string& text) { input.TypeLine(text); };
  // The canvas takes the keys with a click, as the user gives them.
  click(wplat::kButtonLeft, cx + 200, cy - 150);
  key(wplat::kVkEscape, u"\x1b");
  // A drag step of "DYNPAN": the press, one move of the held button and
  // the release; the move is the step measured.
  auto panStep = [&] {
    typeLine(u"DYNPAN");
    host->InjectMove(cx, cy);
    host->InjectButton(wplat::kButtonLeft, true);
    PumpUntilIdle();
    start();
    host->InjectMove(cx + 120, cy + 80);
    PumpUntilIdle();
    lap();
    host->InjectButton(wplat::kButtonLeft, false);
    PumpUntilIdle();
    key(wplat::kVkEscape, u"\x1b");
  };

  start();
  typeLine(u"ZEXT");
  lap();
  panStep();
  start();
  typeLine(u"ZIN");
  lap();
  typeLine(u"ZIN");
  lap();
  panStep();
  start();
  typeLine(u"ZOUT");
  lap();
  // Every entity picked with Ctrl+A, then Enter erases them.
  typeLine(u"ERASE");
  start();
  host->InjectKey(wplat::kVkControl, true);
  key(wplat::kVkA, u"\x01");
  host->InjectKey(wplat::kVkControl, false);
  PumpUntilIdle();
  lap();
  if (!expect(n, n)) return "Ctrl+A did not select every entity";
  start();
  key(wplat::kVkReturn, u"\r");
  lap();
  if (!expect(0, 0)) return "ERASE left entities";
  start();
  typeLine(u"UNDO");
  lap();
  if (!expect(n, 0)) return "UNDO did not bring every entity back";
  // The window stays: closing the last one would end the program before
  // the next drawing opens in a window of its own.
  std::error_code ec;
  fs::remove(path, ec);
  return {};
}

void BM_MillionEntitySteps(benchmark::State& state) {
  const auto shape = static_cast<vbench::DrawingShape>(state.range(0));
  const int64_t n = state.range(1);
  const Key key{state.range(0), n};
  state.SetLabel(vbench::ShapeName(shape));
  for (auto _ : state) {
    std::vector<double> times;
    const std::string failure = RunSession(shape, n, &times);
    if (!failure.empty() || times.size() != kStepCount) {
      g_failures[key] = failure.empty() ? "a step did not run" : failure;
      return state.SkipWithError(g_failures[key].c_str());
    }
    double sum = 0;
    for (size_t i = 1; i < times.size(); ++i) sum += times[i];
    state.SetIterationTime(sum);
    g_figures[key] = times;
  }
}
BENCHMARK(BM_MillionEntitySteps)
    ->ArgsProduct({{static_cast<int64_t>(vbench::DrawingShape::kLattice),
                    static_cast<int64_t>(vbench::DrawingShape::kSpread)},
                   {100000, 1000000}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void PrintFigures() {
  std::printf("\nprocessor time of the program, input to idle (s); texts in the TrueType \"Arial\"\n");
  std::printf("  %-40s %-38s %s\n", "", "lattice", "spread");
  std::printf("  %-40s %9s %9s %6s %5s    %9s %9s %6s %5s\n", "step", "100,000", "1,000,000", "growth",
              "goal", "100,000", "1,000,000", "growth", "goal");
  for (size_t i = 0; i < kStepCount; ++i) {
    std::printf("  %-40s", kSteps[i].name);
    for (const auto shape : {vbench::DrawingShape::kLattice, vbench::DrawingShape::kSpread}) {
      const auto k = static_cast<int64_t>(shape);
      const auto small = g_figures.find({k, 100000}), large = g_figures.find({k, 1000000});
      const double goal =
          shape == vbench::DrawingShape::kLattice ? kSteps[i].latticeGoal : kSteps[i].spreadGoal;
      if (small == g_figures.end() || large == g_figures.end()) {
        std::printf(" %9s %9s %6s %5.1f %-6s", "-", "-", "-", goal, "");
        continue;
      }
      const double a = small->second[i], b = large->second[i];
      std::printf(" %9.3f %9.3f %6.1f %5.1f %-6s", a, b, a > 0 ? b / a : 0.0, goal,
                  b <= goal ? "within" : "OVER");
    }
    std::printf("\n");
  }
  for (const auto& [key, failure] : g_failures)
    std::printf("  %s, %lld entities: %s\n", vbench::ShapeName(static_cast<vbench::DrawingShape>(key.first)),
                static_cast<long long>(key.second), failure.c_str());
  std::printf("  (growth: 1,000,000 over 100,000, linear is 10; the goal is judged at 1,000,000)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintFigures();
  // The program's objects go with the process, as the drawing windows do.
  std::fflush(stdout);
  std::_Exit(0);
}
