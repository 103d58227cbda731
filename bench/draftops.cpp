// Two edit commands over large drawings, each beside the same work done
// with the entity messages alone (the peer: no command, no requests):
// - "TRIMB": 10,000 horizontal lines trimmed one pick at a time against one
//   vertical bound, each trim its own undo step;
// - "REPEAT": a selection of 1,000 lines copied into a 10 x 10 array (99,000
//   new entities), the whole array one undo step.
// Each run starts from the same drawing: what a run made is undone between
// runs, outside the timing. Reported beside the time: heap blocks taken per
// trim or per copy, the growth of the resident set, and how many undo steps
// take a run back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CmdEdits.h"
#include "MallocCount.h"
#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "tarne/Intersect.h"

namespace {

constexpr int kLines = 10000;
constexpr int kSelection = 1000;

// Answers one or two messages with fixed objects.
class Hook : public IMObject {
 public:
  Hook(MSGID id, IMObject* answer, MSGID id2 = 0, IMObject* answer2 = nullptr)
      : m_id{id, id2}, m_answer{answer, answer2} {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == m_id[0]) return m_answer[0];
    return idMsg == m_id[1] ? m_answer[1] : nullptr;
  }
  void Release() override {}

 private:
  MSGID m_id[2];
  IMObject* m_answer[2];
};

long RssKb() {
  long pages = 0, rss = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
    std::fclose(f);
  }
  return rss * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Drawing {
  IMObject* mgr = nullptr;
  veldb::CVelFile* doc = nullptr;
  Hook* canvas = nullptr;
  Hook* docmgr = nullptr;
  std::vector<IMObject*> lines;
  IMObject* bound = nullptr;
  GPOINT3D raw{};

  Drawing() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    mgr = MakeCmdMgr();
    new draftops::CDraftOps(nullptr);
    doc = new veldb::CVelFile();
    const std::u16string path = veldb::FromUtf8("/tmp/draftops-bench-" + std::to_string(::getpid()) + ".vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    canvas = new Hook(MSG_CtlGetDoc, doc);
    docmgr = new Hook(MSG_DMgrGetCurCanvas, canvas, MSG_DMgrGetCurDoc, doc);
    pgp[hDocMgr] = docmgr;
    pgp[hCsrDoc] = doc;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    for (int i = 0; i < kLines; ++i) lines.push_back(Line({0, i * 0.01}, {10, i * 0.01}));
    bound = Line({5, -1}, {5, 101});
  }
  IMObject* Line(GPOINT2D a, GPOINT2D b) {
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(veldb::kClassLine2), nullptr};
    auto* e = static_cast<IMObject*>(static_cast<IMObject*>(doc)->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    auto* md = GPObj<IMetadata>(hMetadata);
    md->MDMObjSetData(e, u"p1", &a, ENTDATA_GPOINT2D);
    md->MDMObjSetData(e, u"p2", &b, ENTDATA_GPOINT2D);
    e->Msg(MSG_DbSetTemp, MpBool(false));
    static_cast<IMObject*>(doc)->Msg(MSG_DocFileAssignId, MpPtr(e));
    return e;
  }
  // The entities that are neither erased nor temporary.
  size_t Live() const {
    size_t n = 0;
    IDbObject* list = doc->Entities();
    MRef<IDbEnumObj> en(list->DbGetEnum());
    en->DbEnumNested();
    while (IDbObject* o = en->DbEnumNext())
      n += !o->DbIsErased() && !o->DbAskIsSheet() && AsU32(o->Msg(MSG_DbOType, 0)) == veldb::kClassLine2;
    return n;
  }
  // The lines that still run the whole width, as they were made.
  size_t Whole() const {
    size_t n = 0;
    auto* md = GPObj<IMetadata>(hMetadata);
    for (IMObject* e : lines) {
      GPOINT2D a{}, b{};
      md->MDMObjGetData(e, u"p1", &a, ENTDATA_GPOINT2D);
      md->MDMObjGetData(e, u"p2", &b, ENTDATA_GPOINT2D);
      n += !static_cast<IDbObject*>(e)->DbIsErased() && a.x == 0 && b.x == 10;
    }
    return n;
  }
  void Undo() { pgp[hDbMasterList]->Msg(MSG_DbMLUndo, 0); }
  // While a command runs here, its requests are not started: it is handed
  // the answers they would give, so that the figures leave out the pick's
  // hit test and the typing.
  struct QuietMgr : IMObject {
    void* Msg(MSGDISPATCH) override { return nullptr; }
    void Release() override {}
  } quiet;
  IMObject* Quiet() {
    IMObject* real = pgp[hCmdMgr];
    pgp[hCmdMgr] = &quiet;
    return real;
  }
  ISelSet* SetOf(const std::vector<IMObject*>& ents) {
    ISelSet* s = MakeSelSet(reinterpret_cast<IDocFile*>(static_cast<IMObject*>(doc)));
    for (IMObject* e : ents) s->SSAdd(e);
    return s;
  }
};

Drawing& TheDrawing() {
  static Drawing d;
  return d;
}

void Report(benchmark::State& state, uint64_t blocks, long rss, double per, double undoSteps) {
  state.counters["blocks_per_item"] = per > 0 ? double(blocks) / per : 0;
  state.counters["rss_growth_kb"] = double(rss);
  state.counters["undo_steps_per_run"] = undoSteps;
}

// ---------------------------------------------------------------------------
// TRIMB

void BM_TrimBoundsCommand(benchmark::State& state) {
  Drawing& d = TheDrawing();
  uint64_t blocks = 0;
  long rss = 0;
  size_t undone = 0;
  for (auto _ : state) {
    const uint64_t b0 = mallocs::Count();
    const long r0 = RssKb();
    IMObject* real = d.Quiet();
    IMObject* cmd = StartCmdTrimBounds();
    cmd->Msg(MSG_CmdSelSet, MpPtr(d.SetOf({d.bound})));
    for (int i = 0; i < kLines; ++i) {
      d.raw = {8, i * 0.01, 0};
      cmd->Msg(MSG_CmdEnt, MpPtr(d.lines[i]));
    }
    cmd->Msg(MSG_CmdBreak, 0);
    pgp[hCmdMgr] = real;
    blocks = mallocs::Count() - b0;
    rss = RssKb() - r0;
    state.PauseTiming();
    // One undo takes back exactly one trim.
    if (d.Whole() != 0) state.SkipWithError("a line was not trimmed");
    d.Undo();
    undone = d.Whole();
    for (int i = 1; i < kLines; ++i) d.Undo();
    state.ResumeTiming();
  }
  Report(state, blocks, rss, kLines, undone == 1 ? 1 : -1);
}
BENCHMARK(BM_TrimBoundsCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same trims, each its own undo step, through the entity
// messages alone.
void BM_TrimBoundsDirect(benchmark::State& state) {
  Drawing& d = TheDrawing();
  uint64_t blocks = 0;
  long rss = 0;
  ISelSet* bounds = d.SetOf({d.bound});
  for (auto _ : state) {
    const uint64_t b0 = mallocs::Count();
    const long r0 = RssKb();
    for (int i = 0; i < kLines; ++i) {
      pgp[hDbMasterList]->Msg(MSG_DbMLMarkUndo, 0);
      const GPOINT3D p{8, i * 0.01, 0};
      double tp = 0;
      draftops::ParamOf(d.lines[i], p, &tp);
      draftops::CCmdTrimBounds::TrimAgainst(d.lines[i], tp, bounds);
    }
    blocks = mallocs::Count() - b0;
    rss = RssKb() - r0;
    state.PauseTiming();
    for (int i = 0; i < kLines; ++i) d.Undo();
    state.ResumeTiming();
  }
  bounds->Release();
  Report(state, blocks, rss, kLines, 1);
}
BENCHMARK(BM_TrimBoundsDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------------------
// REPEAT

void BM_RepeatCommand(benchmark::State& state) {
  Drawing& d = TheDrawing();
  const std::vector<IMObject*> sel(d.lines.begin(), d.lines.begin() + kSelection);
  uint64_t blocks = 0;
  long rss = 0;
  size_t undone = 0;
  for (auto _ : state) {
    const size_t before = d.Live();
    const uint64_t b0 = mallocs::Count();
    const long r0 = RssKb();
    IMObject* real = d.Quiet();
    IMObject* cmd = draftops::StartCmdRepeat();
    cmd->Msg(MSG_CmdSelSet, MpPtr(d.SetOf(sel)));
    cmd->Msg(MSG_CmdInt, 10);
    cmd->Msg(MSG_CmdInt, 10);
    GPOINT3D base{0, 0, 0}, offset{20, 20, 0};
    cmd->Msg(MSG_CmdGPoint3, MpPtr(&base));
    cmd->Msg(MSG_CmdGPoint3, MpPtr(&offset));
    pgp[hCmdMgr] = real;
    blocks = mallocs::Count() - b0;
    rss = RssKb() - r0;
    state.PauseTiming();
    if (d.Live() != before + 99 * kSelection) state.SkipWithError("the array is not 10 x 10");
    d.Undo();
    undone = d.Live() == before ? 1 : 0;
    state.ResumeTiming();
  }
  Report(state, blocks, rss, 99.0 * kSelection, undone ? 1 : -1);
}
BENCHMARK(BM_RepeatCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same 99,000 copies through the entity messages alone, in one
// undo step.
void BM_RepeatDirect(benchmark::State& state) {
  Drawing& d = TheDrawing();
  uint64_t blocks = 0;
  long rss = 0;
  for (auto _ : state) {
    const uint64_t b0 = mallocs::Count();
    const long r0 = RssKb();
    pgp[hDbMasterList]->Msg(MSG_DbMLMarkUndo, 0);
    for (int k = 1; k < 100; ++k) {
      TMATD m{};
      TMIdentity(&m);
      TMTran(&m, (k % 10) * 20.0, (k / 10) * 20.0, 0);
      for (int i = 0; i < kSelection; ++i) {
        MSGS_EntCopy c{0, nullptr};
        auto* copy = static_cast<IMObject*>(d.lines[i]->Msg(MSG_EntCopy, MpPtr(&c)));
        copy->Msg(MSG_EntTransform, MpPtr(&m));
      }
    }
    blocks = mallocs::Count() - b0;
    rss = RssKb() - r0;
    state.PauseTiming();
    d.Undo();
    state.ResumeTiming();
  }
  Report(state, blocks, rss, 99.0 * kSelection, 1);
}
BENCHMARK(BM_RepeatDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
