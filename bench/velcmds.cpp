// The rubber band of "LINE" in a drawing of 100,000 lines: the cost of one
// mouse move on the command's side (the pending line's end set by name
// through the metadata service, and its redraw asked of the document),
// beside the same move made with the line's own setter message, and beside
// the 60 Hz frame budget it must stay far under. No view is open, so neither
// side rasterises: the figures are the command's share of a frame.
#include "VelCmds.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace {

constexpr int kEntities = 100000;
constexpr double kFrameBudgetUs = 1e6 / 60;

IMObject* MakeLine(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(veldb::kClassLine2, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

struct Drawing {
  IMObject* mgr = nullptr;
  veldb::CVelFile* doc = nullptr;
  IMObject* line = nullptr;  // the LINE command after its first point
  IMObject* pending = nullptr;

  Drawing() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    mgr = MakeCmdMgr();
    veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeLine);
    new velcmds::CVelCmds();
    doc = new veldb::CVelFile();
    const std::u16string path = veldb::FromUtf8("/tmp/velcmds-bench-" + std::to_string(::getpid()) + ".vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    pgp[hCsrDoc] = doc;
    for (int i = 0; i < kEntities; ++i) {
      MSGS_DocFileMakeEntity r{static_cast<int32_t>(veldb::kClassLine2), nullptr};
      auto* e = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
      velcmds::SetPt2(e, u"p1", {double(i % 1000), double(i / 1000)});
      velcmds::SetPt2(e, u"p2", {double(i % 1000) + 0.5, double(i / 1000) + 0.5});
    }
    for (char16_t k : std::u16string(u"LINE\r0,0\r")) mgr->Msg(MSG_CtlKey, k);
    line = static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetParent, 0));
    pending = pgp[hDynEnt];
  }
};

Drawing& TheDrawing() {
  static Drawing d;
  return d;
}

void BM_LineRubberBand(benchmark::State& state) {
  Drawing& d = TheDrawing();
  if (!d.line || !d.pending) {
    state.SkipWithError("the LINE command did not start");
    return;
  }
  GPOINT3D cur{0, 0, 0};
  MSGS_CmdDrawCsr r{d.doc, nullptr, &cur};
  double x = 0;
  for (auto _ : state) {
    cur = {x, 1.5, 0};
    x += 0.25;
    d.line->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  }
  GPOINT2D end{};
  GPObj<IMetadata>(hMetadata)->MDMObjGetData(d.pending, u"p2", &end, ENTDATA_GPOINT2D);
  benchmark::DoNotOptimize(end);
  state.counters["frame_budget_us"] = kFrameBudgetUs;
}
BENCHMARK(BM_LineRubberBand);

// The peer: the same move with the entity's own setter and the same redraw.
void BM_DirectSetter(benchmark::State& state) {
  Drawing& d = TheDrawing();
  if (!d.pending) {
    state.SkipWithError("no pending line");
    return;
  }
  double x = 0;
  for (auto _ : state) {
    velcmds::SendPt2(d.pending, 1, {x, 1.5});
    x += 0.25;
    velcmds::RedrawEnt(d.doc, d.pending, true);
  }
  GPOINT2D end{};
  GPObj<IMetadata>(hMetadata)->MDMObjGetData(d.pending, u"p2", &end, ENTDATA_GPOINT2D);
  benchmark::DoNotOptimize(end);
  state.counters["frame_budget_us"] = kFrameBudgetUs;
}
BENCHMARK(BM_DirectSetter);

}  // namespace

BENCHMARK_MAIN();
