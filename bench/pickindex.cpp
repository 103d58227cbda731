// A point pick among 1,000,000 entities of one list: the list's linear hit
// test (every entity drawn into the pick processor, the last hit winning)
// beside the pick index over the same list, for the same points, the same
// pick processor and the same answers. Also what a change costs the next
// pick: one entity measured again, or the whole index built again. And a
// command's own pick under the cursor (MSG_CmdEntOpHitTest) in a document
// of the same million entities, through the index it keeps, beside the walk
// of the document's enumerator that the command made before it had one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "PickViewImpl.h"
#include "tarne.h"

namespace {

constexpr int kSide = 1000;                      // entities on a 1000 x 1000 lattice
constexpr double kStep = 2;                      // world units between lattice points
constexpr double kScale = 4;                     // pixels per world unit
constexpr double kTop = kSide * kStep * kScale;  // device y of world y 0
constexpr int kPoints = 64;                      // each side picks every point the same number of times

// A short segment at the lattice point, turned by its index; every tenth
// one is a long diagonal across its neighbours, so picks see overlaps.
class SegEnt final : public CDbEntity {
 public:
  SegEnt(IMObject* parent, int i) : CDbEntity(nullptr, AsEntity(parent)) {
    const double x = (i % kSide) * kStep, y = (i / kSide) * kStep;
    const double len = (i % 10 == 0) ? 9 : 1.5, a = (i % 17) * 0.37;
    m_line = {{x, y}, {x + len * std::cos(a), y + len * std::sin(a)}};
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60002);
    if (idMsg == MSG_EntIsVisible) return RtnBool(true);
    if (idMsg == MSG_EntDraw) {
      reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPLine2, MpPtr(&m_line));
      return IM_RTN_NOTHING;
    }
    return CDbEntity::Msg(idMsg, mp);
  }

 private:
  GLINE2D m_line;
};

// A command at the bottom of the stack, with the command base's pick.
class PickCmd final : public CCmd {
 public:
  PickCmd() : CCmd(CMDTYPE_ROOT) {}
};

struct Scene {
  Scene() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    list = new SegEnt(nullptr, 0);
    for (int i = 0; i < kSide * kSide; ++i) new SegEnt(list, i);  // the list holds them
    index = std::make_unique<CPickIndex>(static_cast<IDbObject*>(list));
    doc.list = static_cast<IDbObject*>(list);
    pgp[hCsrGDraw] = &view;
    pgp[hCsrDoc] = &doc;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    cmd = new PickCmd();
    // Points over the lattice and around it: some on segments, some
    // between them, some beyond every entity.
    for (int k = 0; k < kPoints; ++k) {
      const uint32_t h = static_cast<uint32_t>(k) * 2654435761u;
      points.push_back({(h % 2399) - 200.0 + (k % 3) * 0.4, ((h >> 11) % 2399) - 200.0 + (k % 5) * 0.3, 0});
    }
  }
  ~Scene() {
    cmd->Release();
    pgp[hCsrGDraw] = pgp[hCsrDoc] = pgp[ppt3CsrRaw] = nullptr;
    index.reset();
    list->Release();
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  void* Linear(IGeoProc* pick, const GPOINT3D& pt) {
    MSGS_EntHitTest r{pt, pick, nullptr};
    return list->Msg(MSG_EntHitTestSL, MpPtr(&r));
  }
  void* Indexed(IGeoProc* pick, const GPOINT3D& pt) {
    MSGS_EntHitTest r{pt, pick, nullptr};
    return index->HitTest(&r);
  }
  // The command's pick: the cursor point is the command manager's.
  void* Command(const GPOINT3D& pt) {
    raw = pt;
    MSGS_CmdHitTest r{nullptr, 0, 0};
    return cmd->Msg(MSG_CmdEntOpHitTest, MpPtr(&r));
  }
  // The same pick as the command made it before: its processor, then every
  // object of the document's enumerator that is visible, the last hit winning.
  void* CommandWalk(const GPOINT3D& pt) { return doc.Walk(&view, pt, 0); }
  // World to device pixels by a fixed scale, y down.
  benchpick::ScaleView view{kScale, kTop, true};
  benchpick::ListDoc doc;
  PickCmd* cmd = nullptr;
  GPOINT3D raw{};
  IMObject* list = nullptr;
  std::unique_ptr<CPickIndex> index;
  std::vector<GPOINT3D> points;
};

Scene* g_scene = nullptr;

// Picks at the points in turn; each answer is used.
template <class F>
void RunPicks(benchmark::State& state, F&& pickAt) {
  Scene& s = *g_scene;
  size_t k = 0, hits = 0;
  for (auto _ : state) {
    void* h = pickAt(s, s.points[k++ % s.points.size()]);
    benchmark::DoNotOptimize(h);
    hits += h != nullptr;
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Each pick makes its processor, as a command does for the cursor.
template <bool kIndexed>
void* PickWithProcessor(Scene& s, const GPOINT3D& pt) {
  MRef<IGeoProc> pick(MakeGPick(&s.view, &pt));
  return kIndexed ? s.Indexed(pick.get(), pt) : s.Linear(pick.get(), pt);
}

void BM_PickLinearScan(benchmark::State& state) { RunPicks(state, PickWithProcessor<false>); }
void BM_PickIndexed(benchmark::State& state) { RunPicks(state, PickWithProcessor<true>); }

// Through the command, which makes its own processor: its index beside the
// walk it made before.
void BM_CmdPickWalk(benchmark::State& state) {
  RunPicks(state, [](Scene& s, const GPOINT3D& pt) { return s.CommandWalk(pt); });
}
void BM_CmdPickIndexed(benchmark::State& state) {
  RunPicks(state, [](Scene& s, const GPOINT3D& pt) { return s.Command(pt); });
  state.counters["limit_ms"] = 1.0;
}

// One entity announces a new shape, then one pick: that entity is measured
// again. The first such change sorts the entries by object, before timing.
void BM_PickAfterShapeChange(benchmark::State& state) {
  Scene& s = *g_scene;
  auto* first = static_cast<IDbObject*>(s.list)->DbFirstSL();
  size_t k = 0, hits = 0;
  first->Msg(MSG_EntDataChanged, 0);
  for (auto _ : state) {
    first->Msg(MSG_EntDataChanged, 0);
    const GPOINT3D& pt = s.points[k++ % s.points.size()];
    MRef<IGeoProc> pick(MakeGPick(&s.view, &pt));
    hits += s.Indexed(pick.get(), pt) != nullptr;
  }
  benchmark::DoNotOptimize(hits);
}

// An entity erased and brought back, then one pick: the index measures
// that entity again and keeps it in its place.
void BM_PickAfterListChange(benchmark::State& state) {
  Scene& s = *g_scene;
  auto* first = static_cast<IDbObject*>(s.list)->DbFirstSL();
  size_t k = 0, hits = 0;
  for (auto _ : state) {
    first->DbErase(true);
    first->DbErase(false);
    const GPOINT3D& pt = s.points[k++ % s.points.size()];
    MRef<IGeoProc> pick(MakeGPick(&s.view, &pt));
    hits += s.Indexed(pick.get(), pt) != nullptr;
  }
  benchmark::DoNotOptimize(hits);
}

// 1,000 edits, each followed by one pick: every other edit makes a new
// entity at the end of the list, the others erase one; the index follows
// what changed. Printed beside the rebuild that a list change cost before
// (BM_PickAfterListChange, one step) and beside the 1 ms a pick may take.
constexpr int kEdits = 1000;
void BM_PickAfterEachOf1000Edits(benchmark::State& state) {
  Scene& s = *g_scene;
  int made = 0;
  size_t hits = 0;
  std::vector<IDbObject*> erased;
  const uint32_t builds = s.index->Builds();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < kEdits; ++k) {
      if (k % 2 == 0) {
        new SegEnt(s.list, (k * 7919) % (kSide * kSide));  // the list holds it
        ++made;
      } else {
        IDbObject* o = static_cast<IDbObject*>(s.list)->DbFirstSL();
        for (int skip = (k * 104729) % 4096; skip > 0 && o; --skip) o = o->DbNextMain();
        if (o && !o->DbIsErased()) {
          o->DbErase(true);
          erased.push_back(o);
        }
      }
      const GPOINT3D& pt = s.points[static_cast<size_t>(k) % s.points.size()];
      MRef<IGeoProc> pick(MakeGPick(&s.view, &pt));
      hits += s.Indexed(pick.get(), pt) != nullptr;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["edits"] = kEdits;
  state.counters["rebuilds"] = s.index->Builds() - builds;
  state.counters["per_edit_and_pick_us"] = seconds / (static_cast<double>(state.iterations()) * kEdits) * 1e6;
  state.counters["limit_us"] = 1000;
  // The peer: what each step cost when a change of the list built the index
  // again, measured here once.
  {
    s.index->Invalidate();
    const GPOINT3D& pt = s.points[0];
    const auto t0 = std::chrono::steady_clock::now();
    MRef<IGeoProc> pick(MakeGPick(&s.view, &pt));
    benchmark::DoNotOptimize(s.Indexed(pick.get(), pt));
    state.counters["rebuild_per_step_us"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6;
  }
  // Both sides still agree after the edits.
  for (const GPOINT3D& pt : s.points) {
    MRef<IGeoProc> pick(MakeGPick(&s.view, &pt));
    if (s.Linear(pick.get(), pt) != s.Indexed(pick.get(), pt)) {
      state.SkipWithError("the index answered differently after the edits");
      break;
    }
  }
  for (IDbObject* o : erased) o->DbErase(false);
  (void)made;
}

BENCHMARK(BM_PickLinearScan)->Unit(benchmark::kMillisecond)->Iterations(kPoints);
BENCHMARK(BM_PickIndexed)->Unit(benchmark::kMicrosecond)->Iterations(kPoints * 4096);
BENCHMARK(BM_CmdPickWalk)->Unit(benchmark::kMillisecond)->Iterations(kPoints);
BENCHMARK(BM_CmdPickIndexed)->Unit(benchmark::kMicrosecond)->Iterations(kPoints * 4096);
BENCHMARK(BM_PickAfterShapeChange)->Unit(benchmark::kMicrosecond)->Iterations(kPoints * 64);
BENCHMARK(BM_PickAfterListChange)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PickAfterEachOf1000Edits)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  g_scene = &scene;
  // Both sides answer the same for every point before anything is timed.
  size_t hits = 0;
  for (size_t k = 0; k < scene.points.size(); ++k) {
    const GPOINT3D& pt = scene.points[k];
    MRef<IGeoProc> pick(MakeGPick(&scene.view, &pt));
    void* a = scene.Linear(pick.get(), pt);
    void* b = scene.Indexed(pick.get(), pt);
    // The command's first pick builds its index here, before any timing.
    void* c = scene.Command(pt);
    void* d = scene.CommandWalk(pt);
    if (a != b || a != c || a != d) {
      std::fprintf(stderr, "the index answered differently at (%g, %g)\n", pt.x, pt.y);
      return 1;
    }
    hits += a != nullptr;
  }
  std::printf("%zu of %zu picks hit an entity; both sides agreed on all\n", hits, scene.points.size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
