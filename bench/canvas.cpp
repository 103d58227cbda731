// Mouse moves over a canvas that shows 100,000 entities with tooltips:
// the move itself (cursor context and routing to the command manager), the
// hover question over empty space (the command base's pick under the
// cursor, through the pick index it keeps over the drawing's list), and a
// hover that lands on an entity and shows its tooltip; beside them the same
// hover with every entity hit-tested in list order, as the pick went before
// it had an index. Microseconds per move and heap blocks per move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "MallocCount.h"
#include "PickViewImpl.h"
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
    if (idMsg == MSG_EntIsVisible) return RtnBool(true);
    if (idMsg == MSG_EntDraw) {
      reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPGLine2, MpPtr(&m_line));
      return IM_RTN_NOTHING;
    }
    return CDbEntity::Msg(idMsg, mp);
  }

 private:
  GLINE2D m_line;
};

// The running command: it shows tooltips, and the command base finds the
// entity under the cursor. The walk instead hit-tests every entity of the
// drawing in list order with the same pick processor, the last hit winning.
class HoverCmd final : public CCmd {
 public:
  HoverCmd() : CCmd(CMDTYPE_ROOT) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdHoverTips) return RtnBool(true);  // it shows tooltips
    if (idMsg == MSG_CmdEntOpHitTest && walk) return Walk();
    return CCmd::Msg(idMsg, mp);
  }
  void* Walk() {
    const GPOINT3D pt = *reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
    MRef<IGeoProc> pick(MakeGPick(static_cast<IGeoProc*>(pgp[hCsrGDraw]), &pt));
    pick->Msg(MSG_GPSetPickMode, 0);
    MSGS_EntHitTest r{pt, pick.get(), nullptr};
    return sheet->Msg(MSG_EntHitTestSL, MpPtr(&r));
  }
  IMObject* sheet = nullptr;
  bool walk = false;
};

class View final : public IMObject {
 public:
  benchpick::ScaleView proc{10, 0, false};  // device pixels are tenths of a unit
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_ViewGetGDraw ? &proc : nullptr; }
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
    cmd = new HoverCmd();
    sheet = new LineEnt(nullptr, -1000, -1000);
    // Entities on a 400 x 250 lattice of 2-unit steps, each with a tooltip.
    for (int i = 0; i < kEntities; ++i) {
      auto* e = new LineEnt(sheet, (i % 400) * 2.0, (i / 400) * 2.0);
      MakeAtrTooltip(e->Ent(), u"A valve of the cooling loop");
    }
    cmd->sheet = sheet;
    doc.list = static_cast<IDbObject*>(sheet);
    canvas = MakeCanvas(nullptr, 1);
    canvas->Msg(MSG_CnvSetView, MpPtr(&view));
    canvas->Msg(MSG_CtlSetDoc, MpPtr(&doc));
  }
  ~Scene() {
    canvas->Msg(MSG_DocFileViewClosed, 0);  // the view goes first
    canvas->Release();
    cmd->Release();
    sheet->Release();
    pgp[hCmdMgr] = nullptr;
    pgp[hCurCmd] = nullptr;
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  Sink cmdMgr;
  HoverCmd* cmd = nullptr;
  benchpick::ListDoc doc;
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
void BM_CanvasHoverEmpty(benchmark::State& state, bool walk) {
  Scene s;
  s.cmd->walk = walk;
  MOUSEPKT pkt{MOUSE_MOVE, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  CTLHOVER h{s.canvas, 0, 0};
  int i = 0;
  // One hover first: the pick index is built before anything is counted.
  s.canvas->CtlMouse(&pkt);
  void* shown = s.canvas->Msg(MSG_CtlTooltip, MpPtr(&h));
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    pkt.x = 15 + (i % 400) * 20;  // one unit from the lattice's entities, on every side
    pkt.y = 10 + ((i / 400) % 250) * 20;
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
BENCHMARK_CAPTURE(BM_CanvasHoverEmpty, indexed, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CanvasHoverEmpty, walk, true)->Unit(benchmark::kMicrosecond);

// Hovering onto an entity: the scan, then the entity shows its tooltip.
void BM_CanvasHoverEntity(benchmark::State& state, bool walk) {
  Scene s;
  s.cmd->walk = walk;
  MOUSEPKT pkt{MOUSE_MOVE, 0, 0, 0, nullptr, nullptr, 0, 0, 0};
  CTLHOVER h{s.canvas, 0, 0};
  int i = 0;
  // One hover first: the pick index is built before anything is counted.
  s.canvas->CtlMouse(&pkt);
  void* shown = s.canvas->Msg(MSG_CtlTooltip, MpPtr(&h));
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
BENCHMARK_CAPTURE(BM_CanvasHoverEntity, indexed, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CanvasHoverEntity, walk, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
