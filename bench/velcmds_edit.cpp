// The previews of the transform commands over 10,000 picked lines, per
// mouse move: the rotation of "DYNROT" and the scaling of "DYNSCL" (each
// move transforms and redraws every copy) and the stretch preview of
// "STRETCH" (each move makes a stretched temporary copy of every entity in
// the window and draws it), with the heap blocks each move takes. Beside
// them: the peer, the same copies turned by the entities' own transform
// message in a bare loop, and the 60 Hz frame budget each move must stay
// under.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "CmdEditImpl.h"
#include "MallocCount.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace {

constexpr int kEntities = 10000;
constexpr double kFrameBudgetUs = 1e6 / 60;

IMObject* MakeLine(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(veldb::kClassLine2, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

class DocCanvas : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_CtlGetDoc ? doc : nullptr; }
  void Release() override {}
  IMObject* doc = nullptr;
};
class OneDocMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DMgrGetCurDoc || idMsg == MSG_DMgrGetActiveDoc) return canvas.doc;
    if (idMsg == MSG_DMgrGetCurCanvas) return &canvas;
    return nullptr;
  }
  void Release() override {}
  DocCanvas canvas;
};

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  GetGPAdr();
  InitGPPtrs();
  InitConApp();
  MakeCmdMgr();
  veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeLine);
  new velcmds::CVelCmds();
  static OneDocMgr mgr;
  pgp[hDocMgr] = &mgr;
  // A view over the whole drawing for the stretch window's pick.
  static IImage* image = MakeImage(400, 400);
  static IDraw* draw = MakeDraw(image);
  static IGeoProc* view = MakeGDraw(nullptr);
  const RECT rc{0, 0, 399, 399};
  MSGS_GPSetDevice dev{draw, &rc, 125, 125};
  view->Msg(MSG_GPSetDevice, MpPtr(&dev));
  GEXT3 box{{-1, -1, 0}, {101, 101, 0}, 1, {}};
  MSGS_GPStdView sv{9, 0, &box, 0, {}};
  view->Msg(MSG_GPStdView, MpPtr(&sv));
  pgp[hCsrGDraw] = view;
}

void Type(const std::u16string& keys) {
  for (char16_t k : keys) pgp[hCmdMgr]->Msg(MSG_CtlKey, k == u';' ? u'\r' : k == u'|' ? char16_t{27} : k);
}

// A drawing of 10,000 short lines on a 100 x 100 grid, current for the
// commands, with the command of the keys started over it; answers the
// command under its point request.
struct Drawing {
  veldb::CVelFile* doc = nullptr;
  IMObject* cmd = nullptr;

  explicit Drawing(const std::u16string& keys) {
    Setup();
    // The command of the drawing made before ends first: its undo step
    // would otherwise take this drawing's lines with it.
    Type(u"|");
    doc = new veldb::CVelFile();
    const std::u16string path =
        veldb::FromUtf8("/tmp/velcmds-edit-bench-" + std::to_string(::getpid()) + ".vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    pgp[hCsrDoc] = doc;
    static_cast<OneDocMgr*>(pgp[hDocMgr])->canvas.doc = doc;
    for (int i = 0; i < kEntities; ++i) {
      MSGS_DocFileMakeEntity r{static_cast<int32_t>(veldb::kClassLine2), nullptr};
      auto* e = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
      const double x = i % 100, y = i / 100;
      velcmds::SetPt2(e, u"p1", {x, y});
      velcmds::SetPt2(e, u"p2", {x + 0.5, y + 0.5});
      doc->Msg(MSG_DocFileAssignId, MpPtr(e));
    }
    Type(keys);
    cmd = static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetParent, 0));
  }
};

// Moves the cursor along a path the command must follow, one move an
// iteration, and reports the time and heap blocks per move.
void Moves(benchmark::State& state, IMObject* cmd, double radius) {
  if (!cmd) {
    state.SkipWithError("the command did not start");
    return;
  }
  GPOINT3D cur{};
  MSGS_CmdDrawCsr r{nullptr, nullptr, &cur};
  double t = 0;
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    cur = {50 + radius * std::cos(t), 50 + radius * std::sin(t), 0};
    t += 0.01;
    cmd->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  }
  benchmark::DoNotOptimize(cur);
  state.counters["allocs_per_move"] =
      benchmark::Counter(static_cast<double>(mallocs::Count() - before), benchmark::Counter::kAvgIterations);
  state.counters["frame_budget_us"] = kFrameBudgetUs;
}

// Ctrl+A picks every line, Enter ends the pick, and the base point follows.
void BM_RotatePreview(benchmark::State& state) {
  static Drawing d(u"DYNROT;\x01;50,50;");
  Moves(state, d.cmd, 30);
}
BENCHMARK(BM_RotatePreview)->Unit(benchmark::kMicrosecond);

void BM_ScalePreview(benchmark::State& state) {
  static Drawing d(u"DYNSCL;\x01;50,50,0;");
  Moves(state, d.cmd, 0.2);
}
BENCHMARK(BM_ScalePreview)->Unit(benchmark::kMicrosecond);

// The window holds every line; the target circles the base point.
void BM_StretchPreview(benchmark::State& state) {
  static Drawing d(u"STRETCH;-1,-1,0;101,101,0;");
  Moves(state, d.cmd, 2);
}
BENCHMARK(BM_StretchPreview)->Unit(benchmark::kMicrosecond);

// The peer: the 10,000 lines turned by their own transform message, with
// nothing else done per move.
void BM_PeerTransformLoop(benchmark::State& state) {
  static Drawing d(u"|");
  std::vector<IMObject*> lines;
  IDbObject* list = d.doc->Entities();
  std::vector<IDbObject*> stack{list};
  while (!stack.empty()) {
    IDbObject* l = stack.back();
    stack.pop_back();
    if (!l->DbHasSL()) continue;
    for (IDbObject* o = l->DbFirstSL(); o && o != l->DbSLEnd(); o = o->DbNextMain()) {
      if (o->DbAskIsSheet())
        stack.push_back(o);
      else
        lines.push_back(o);
    }
  }
  TMATD m;
  TMIdentity(&m);
  TMTran(&m, -50, -50, 0);
  TMRotXY(&m, 0.01);
  TMTran(&m, 50, 50, 0);
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    for (IMObject* e : lines) {
      TMATD tm = m;
      e->Msg(MSG_EntTransform, MpPtr(&tm));
    }
  }
  GPOINT2D p{};
  if (!lines.empty()) GPObj<IMetadata>(hMetadata)->MDMObjGetData(lines[0], u"p1", &p, ENTDATA_GPOINT2D);
  benchmark::DoNotOptimize(p);
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["allocs_per_move"] =
      benchmark::Counter(static_cast<double>(mallocs::Count() - before), benchmark::Counter::kAvgIterations);
  state.counters["frame_budget_us"] = kFrameBudgetUs;
}
BENCHMARK(BM_PeerTransformLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
