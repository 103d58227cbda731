// Picks on a drawing spread as drafters draw: 100,000 lines, circles, arcs,
// 8-point paths and texts in turn, at random over a 1000-unit square, many
// of them long, picked through a command's own pick under the cursor (the
// pick a new entity's commit and every pointer stop make). Printed beside
// their goals, all processor time of this process:
// - a typed LINE: the entity made at the end of the list, its change
//   announced, then the command's pick (goal: 5 ms);
// - the first pointer stop after a zoom or a pan (goal: 30 ms);
// - the first pick in a drawing just opened, which measures every entity;
// - a script of N LINEs on an empty drawing, each followed by the pick its
//   commit makes, then N UNDOs, each followed by a pick: 10,000 and 30,000,
//   and the ratio of the two beside 3.5 (three times the work).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "PickViewImpl.h"
#include "tarne.h"

namespace {

constexpr int kSpread = 100000;
constexpr double kSquare = 1000;  // world units the drawing spreads over
constexpr double kDevice = 1000;  // pixels the view shows it in at first

double CpuS() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A drawing font that measures every character 0.6 of the height wide and
// puts the baseline at the origin, along the text's angle.
class StubFont final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GFontMeasure2) {
      const auto* r = reinterpret_cast<const MSGS_GFontMeasure*>(mp);
      size_t n = 0;
      while (r->text[n]) ++n;
      *r->width = 0.6 * r->rec->height * static_cast<double>(n);
    } else if (idMsg == MSG_GFontBaseLine2) {
      auto* r = reinterpret_cast<MSGS_GFontBaseLine2*>(mp);
      const GPOINT3D& o = r->rec->origin;
      r->out[0] = {o.x, o.y};
      r->out[1] = {o.x + r->width * std::cos(r->rec->angle), o.y + r->width * std::sin(r->rec->angle)};
    }
    return nullptr;
  }
  void Release() override {}
};
StubFont g_font;

enum class Kind : uint8_t { kLine, kCircle, kArc, kPath, kText };

// One entity of the spread drawing: what it draws is what it sends a pick
// processor, as the drawing entities do.
class SpreadEnt final : public CDbEntity {
 public:
  SpreadEnt(IMObject* parent, Kind k, std::mt19937& rng) : CDbEntity(nullptr, AsEntity(parent)), m_kind(k) {
    std::uniform_real_distribution<double> at(0, kSquare), unit(0, 1);
    // Two in five are long: walls, grid and section lines across the sheet.
    const double size = unit(rng) < 0.4 ? 50 + unit(rng) * 900 : 0.5 + unit(rng) * 20;
    const double x = at(rng), y = at(rng), a = unit(rng) * 6.283185307179586;
    switch (k) {
      case Kind::kLine:
        m_pts[0] = {x, y};
        m_pts[1] = {x + size * std::cos(a), y + size * std::sin(a)};
        break;
      case Kind::kCircle:
      case Kind::kArc:
        m_arc = {{{x, y}, size / 2}, a, 1 + unit(rng) * 4};
        break;
      case Kind::kPath:
        for (int i = 0; i < 8; ++i)
          m_pts[i] = {x + size * unit(rng) * std::cos(a + i), y + size * unit(rng) * std::sin(a + i)};
        break;
      case Kind::kText:
        m_text = {};
        m_text.height = 1 + unit(rng) * 4;
        m_text.angle = unit(rng) < 0.8 ? 0 : a;
        m_text.origin = {x, y, 0};
        break;
    }
  }
  // A segment from a to b, as a typed LINE makes it.
  SpreadEnt(IMObject* parent, GPOINT2D a, GPOINT2D b) : CDbEntity(nullptr, AsEntity(parent)) {
    m_pts[0] = a;
    m_pts[1] = b;
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60002);
    if (idMsg == MSG_EntIsVisible) return RtnBool(true);
    if (idMsg == MSG_EntDraw) {
      Draw(reinterpret_cast<IMObject*>(mp));
      return IM_RTN_NOTHING;
    }
    return CDbEntity::Msg(idMsg, mp);
  }

 private:
  void Draw(IMObject* gp) {
    switch (m_kind) {
      case Kind::kLine: {
        const GLINE2D l{m_pts[0], m_pts[1]};
        gp->Msg(MSG_GPLine2, MpPtr(&l));
        break;
      }
      case Kind::kCircle:
        gp->Msg(MSG_GPCir2, MpPtr(&m_arc.circle));
        break;
      case Kind::kArc:
        gp->Msg(MSG_GPArc2, MpPtr(&m_arc));
        break;
      case Kind::kPath: {
        const MSGS_GPPoints2 p{8, 0, m_pts};
        gp->Msg(MSG_GPPoly2, MpPtr(&p));
        break;
      }
      case Kind::kText: {
        MSGS_GPText2 t{&g_font, &m_text, u"Section A-A", 0, {}};
        gp->Msg(MSG_GPText2, MpPtr(&t));
        break;
      }
    }
  }
  Kind m_kind = Kind::kLine;
  GPOINT2D m_pts[8]{};
  GARC2D m_arc{};
  GTEXT2D m_text{};
};

// A command at the bottom of the stack, with the command base's pick.
class PickCmd final : public CCmd {
 public:
  PickCmd() : CCmd(CMDTYPE_ROOT) {}
};

// One drawing: its list, the view and cursor the command picks through.
struct Drawing {
  explicit Drawing(int n) : rng(64) {
    list = new SpreadEnt(nullptr, GPOINT2D{0, 0}, GPOINT2D{0, 0});
    for (int i = 0; i < n; ++i) new SpreadEnt(list, static_cast<Kind>(i % 5), rng);  // the list holds them
    doc.list = static_cast<IDbObject*>(list);
    Select();
  }
  ~Drawing() {
    if (pgp[hCsrDoc] == &doc) pgp[hCsrGDraw] = pgp[hCsrDoc] = pgp[ppt3CsrRaw] = nullptr;
    list->Release();
  }
  void Select() {
    pgp[hCsrGDraw] = &view;
    pgp[hCsrDoc] = &doc;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
  }
  // The command's pick at a world point, as a commit or a pointer stop makes it.
  void* Pick(PickCmd* cmd, GPOINT3D pt) {
    raw = pt;
    MSGS_CmdHitTest r{nullptr, 1, 0};
    return cmd->Msg(MSG_CmdEntOpHitTest, MpPtr(&r));
  }
  // The same pick by walking the enumerator, the last visible hit winning.
  void* Walk(GPOINT3D pt) { return doc.Walk(&view, pt, 1); }
  GPOINT3D RandomPoint() {
    std::uniform_real_distribution<double> at(0, kSquare);
    return {at(rng), at(rng), 0};
  }
  // A typed LINE: made at the end of the list, its change announced, then
  // the pick its commit makes.
  IMObject* TypedLine(PickCmd* cmd, GPOINT2D a, GPOINT2D b, size_t* hits) {
    auto* e = new SpreadEnt(list, a, b);
    e->Msg(MSG_EntDataChanged, 0);
    *hits += Pick(cmd, {a.x, a.y, 0}) != nullptr;
    return e;
  }
  std::mt19937 rng;
  // Device y runs down from the top of what the view shows at first.
  benchpick::ScaleView view{kDevice / kSquare, kDevice, true};
  benchpick::ListDoc doc;
  GPOINT3D raw{};
  IMObject* list = nullptr;
};

struct Session {
  Session() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    cmd = new PickCmd();
  }
  ~Session() {
    cmd->Release();
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  PickCmd* cmd = nullptr;
};

Session* g_session = nullptr;
Drawing* g_spread = nullptr;

void BM_TypedLine_Spread100k(benchmark::State& state) {
  Drawing& d = *g_spread;
  d.Select();
  d.Pick(g_session->cmd, d.RandomPoint());  // the index is there before the first LINE
  size_t hits = 0;
  double cpu = 0;
  std::vector<IMObject*> made;
  for (auto _ : state) {
    const GPOINT3D p = d.RandomPoint();
    const double t0 = CpuS();
    made.push_back(d.TypedLine(g_session->cmd, {p.x, p.y}, {p.x + 40, p.y + 25}, &hits));
    cpu += CpuS() - t0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["cpu_ms_per_line"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  state.counters["goal_ms"] = 5;
  for (IMObject* e : made) static_cast<IDbObject*>(e)->DbErase(true);
}

// Zooms in and out by turns, or pans, then one stop.
void BM_FirstStopAfterZoom_Spread100k(benchmark::State& state) {
  Drawing& d = *g_spread;
  d.Select();
  d.Pick(g_session->cmd, d.RandomPoint());
  size_t hits = 0, step = 0;
  double cpu = 0;
  for (auto _ : state) {
    // The same four views in turn, so that every stop sees a view it did
    // not see last.
    switch (step++ % 4) {
      case 0:
        d.view.SetView(8, 400, 400);  // a room of the plan
        break;
      case 1:
        d.view.SetView(8, 440, 400);  // a pan across it
        break;
      case 2:
        d.view.SetView(1, 0, 0);  // the whole plan
        break;
      default:
        d.view.SetView(1.25, 100, 100);  // one wheel step in
    }
    const GPOINT3D p = d.RandomPoint();
    const double t0 = CpuS();
    hits += d.Pick(g_session->cmd, p) != nullptr;
    cpu += CpuS() - t0;
  }
  d.view.SetView(kDevice / kSquare, 0, 0);
  benchmark::DoNotOptimize(hits);
  state.counters["cpu_ms_per_stop"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  state.counters["goal_ms"] = 30;
}

// The first pick in a drawing just opened: the index measures every entity.
void BM_FirstPick_Spread100k(benchmark::State& state) {
  size_t hits = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>(kSpread);
    state.ResumeTiming();
    const GPOINT3D p = d->RandomPoint();
    const double t0 = CpuS();
    hits += d->Pick(g_session->cmd, p) != nullptr;
    cpu += CpuS() - t0;
    state.PauseTiming();
    d.reset();
    g_spread->Select();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["cpu_ms_per_first_pick"] = cpu / static_cast<double>(state.iterations()) * 1e3;
}

// The script's N LINEs on an empty drawing, then its N UNDOs; the processor
// time of each half, kept for the ratio.
double g_scriptCpu[2][2];
void BM_ScriptedLinesThenUndos(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double lines = 0, undos = 0;
  size_t hits = 0;
  for (auto _ : state) {
    Drawing d(0);
    std::vector<IMObject*> made;
    made.reserve(static_cast<size_t>(n));
    const double t0 = CpuS();
    for (int i = 0; i < n; ++i)
      made.push_back(
          d.TypedLine(g_session->cmd, {i % 100 * 1.0, i / 100 * 1.0}, {i % 100 + 0.5, i / 100 + 0.7}, &hits));
    const double t1 = CpuS();
    // An UNDO of a LINE erases what it made; the next stop picks again.
    for (int i = n - 1; i >= 0; --i) {
      static_cast<IDbObject*>(made[static_cast<size_t>(i)])->DbErase(true);
      hits += d.Pick(g_session->cmd, {i % 100 * 1.0, i / 100 * 1.0, 0}) != nullptr;
    }
    lines += t1 - t0;
    undos += CpuS() - t1;
  }
  benchmark::DoNotOptimize(hits);
  const double it = static_cast<double>(state.iterations());
  state.counters["lines_cpu_s"] = lines / it;
  state.counters["undos_cpu_s"] = undos / it;
  const int slot = n >= 30000 ? 1 : 0;
  g_scriptCpu[slot][0] = lines / it;
  g_scriptCpu[slot][1] = undos / it;
  if (slot == 1 && g_scriptCpu[0][0] > 0) {
    state.counters["lines_ratio_to_10k"] = g_scriptCpu[1][0] / g_scriptCpu[0][0];
    state.counters["undos_ratio_to_10k"] = g_scriptCpu[1][1] / g_scriptCpu[0][1];
    state.counters["goal_ratio"] = 3.5;
  }
}

BENCHMARK(BM_TypedLine_Spread100k)->Unit(benchmark::kMillisecond)->Iterations(200)->MeasureProcessCPUTime();
BENCHMARK(BM_FirstStopAfterZoom_Spread100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FirstPick_Spread100k)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
BENCHMARK(BM_ScriptedLinesThenUndos)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Session session;
  g_session = &session;
  Drawing spread(kSpread);
  g_spread = &spread;
  // The command's answers are the linear walk's before anything is timed.
  size_t hits = 0;
  for (int k = 0; k < 200; ++k) {
    const GPOINT3D pt = spread.RandomPoint();
    void* walk = spread.Walk(pt);
    if (spread.Pick(session.cmd, pt) != walk) {
      std::fprintf(stderr, "the command's pick answered differently at (%g, %g)\n", pt.x, pt.y);
      return 1;
    }
    hits += walk != nullptr;
  }
  std::printf("%zu of 200 picks hit an entity; the index and the walk agreed on all\n", hits);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
