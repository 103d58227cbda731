// Mouse moves over a canvas that shows 100,000 entities with tooltips:
// the move itself (cursor context and routing to the command manager), the
// hover question over empty space (every entity hit-tested through the
// entity base), and a hover that lands on an entity and shows its tooltip.
// Microseconds per move and heap blocks per move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "MallocCount.h"
#include "tarne.h"

namespace {

constexpr int kEntities = 100000;

// A line entity from (x, y) to (x + 1, y) that draws itself as one line.
class LineEnt final : public CDbEntity {
 public:
  LineEnt(IMObject* parent, double x, double y)
      : CDbEntity(nullptr, AsEntity(parent)), m_line{{x, y}, {x + 1, y}} {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60002);
    if (idMsg == MSG_EntDraw) {
      reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPGLine2, MpPtr(&m_line));
      return IM_RTN_NOTHING;
    }
    return CDbEntity::Msg(idMsg, mp);
  }

 private:
  GLINE2D m_line;
};

// A pick processor over a small aperture around the cursor point: a line
// is hit when the aperture holds its start.
class Pick final : public IMObject {
 public:
  GPOINT2D at{};
  bool hit = false;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPResetHit:
        hit = false;
        return nullptr;
      case MSG_GPGLine2: {
        const auto* l = reinterpret_cast<const GLINE2D*>(mp);
        hit = hit || (std::fabs(l->start.x - at.x) < 0.1 && std::fabs(l->start.y - at.y) < 0.1);
        return nullptr;
      }
      case MSG_GPIsHit:
        return RtnBool(hit);
    }
    return nullptr;
  }
  void Release() override {}
};

// The running command: it shows tooltips and finds the entity under the
// cursor by hit-testing every entity of the drawing, the last hit winning.
class HoverCmd final : public IMObject {
 public:
  IMObject* sheet = nullptr;
  Pick pick;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == 3358) return RtnBool(true);  // it shows tooltips
    if (idMsg != 3408) return nullptr;        // the entity under the cursor
    const auto* p = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
    pick.at = GPOINT2D{p->x, p->y};
    MSGS_EntHitTest r{*p, reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&pick)), nullptr};
    return sheet->Msg(MSG_EntHitTestSL, MpPtr(&r));
  }
  void Release() override {}
};

// The view's processor maps device pixels to tenths of a unit.
class ViewProc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPDevToWorld3) {
      const auto* r = reinterpret_cast<const MSGS_GPDevToWorld3*>(mp);
      *r->out = GPOINT3D{r->in->x / 10.0, r->in->y / 10.0, 0};
      return RtnBool(true);
    }
    return nullptr;
  }
  void Release() override {}
};

class View final : public IMObject {
 public:
  ViewProc proc;
  void* Msg(MSGDISPATCH) override { return idMsg == 26626 ? &proc : nullptr; }
  void Release() override {}
};

class Sink final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override {}
};

struct Scene {
  Scene() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    pgp[hCmdMgr] = &cmdMgr;
    pgp[hCurCmd] = &cmd;
    sheet = new LineEnt(nullptr, -1000, -1000);
    // Entities on a 400 x 250 lattice of 2-unit steps, each with a tooltip.
    for (int i = 0; i < kEntities; ++i) {
      auto* e = new LineEnt(sheet, (i % 400) * 2.0, (i / 400) * 2.0);
      MakeAtrTooltip(e->Ent(), u"A valve of the cooling loop");
    }
    cmd.sheet = sheet;
    canvas = MakeCanvas(nullptr, 1);
    canvas->Msg(MSG_CnvSetView, MpPtr(&view));
  }
  ~Scene() {
    canvas->Msg(26430, 0);  // the view goes first
    canvas->Release();
    sheet->Release();
    pgp[hCmdMgr] = nullptr;
    pgp[hCurCmd] = nullptr;
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  Sink cmdMgr;
  HoverCmd cmd;
  View view;
  IMObject* sheet = nullptr;
  IControl* canvas = nullptr;
};

void Report(benchmark::State& state, uint64_t allocs) {
  if (mallocs::kCounting)
    state.counters["mallocs_per_move"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

void BM_CanvasMove(benchmark::State& state) {
  Scene s;
  MOUSEPKT pkt{MOUSE_MOVE, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  int i = 0;
  s.canvas->CtlMouse(&pkt);
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    pkt.x = i % 800;
    pkt.y = (i / 800) % 600;
    ++i;
    s.canvas->CtlMouse(&pkt);
  }
  Report(state, mallocs::Count() - before);
  benchmark::DoNotOptimize(pgp[ppt3Csr]);
}
BENCHMARK(BM_CanvasMove)->Unit(benchmark::kMicrosecond);

// Hovering over empty space: the command hit-tests all 100,000 entities and
// finds none, so no tooltip shows.
void BM_CanvasHoverEmpty(benchmark::State& state) {
  Scene s;
  MOUSEPKT pkt{MOUSE_MOVE, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  CTLHOVER h{s.canvas, 0, 0};
  int i = 0;
  void* shown = nullptr;
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    pkt.x = 10 + (i % 700) * 10;  // one unit: between the lattice's entities
    pkt.y = 10 + ((i / 700) % 400) * 10;
    ++i;
    s.canvas->CtlMouse(&pkt);
    h.x = pkt.x;
    h.y = pkt.y;
    shown = s.canvas->Msg(MSG_CtlTooltip, MpPtr(&h));
  }
  Report(state, mallocs::Count() - before);
  benchmark::DoNotOptimize(shown);
  if (shown) state.SkipWithError("a tooltip showed over empty space");
}
BENCHMARK(BM_CanvasHoverEmpty)->Unit(benchmark::kMicrosecond);

// Hovering onto an entity: the scan, then the entity shows its tooltip.
void BM_CanvasHoverEntity(benchmark::State& state) {
  Scene s;
  MOUSEPKT pkt{MOUSE_MOVE, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  CTLHOVER h{s.canvas, 0, 0};
  int i = 0;
  void* shown = nullptr;
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    pkt.x = (i % 400) * 20;
    pkt.y = ((i / 400) % 250) * 20;
    ++i;
    s.canvas->CtlMouse(&pkt);
    h.x = pkt.x;
    h.y = pkt.y;
    shown = s.canvas->Msg(MSG_CtlTooltip, MpPtr(&h));
  }
  Report(state, mallocs::Count() - before);
  benchmark::DoNotOptimize(shown);
  if (!shown) state.SkipWithError("no tooltip showed over an entity");
}
BENCHMARK(BM_CanvasHoverEntity)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
