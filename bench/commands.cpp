// The command system over a drawing of 100,000 segment entities under a
// fixed view, with the engine's pick processor:
// The engine's renderer is the view.
// - a mouse move at a point prompt with Attach on: the hit test under the
//   cursor (through the command base's pick index), the snap to the attach points of the entity found and the
//   cursor drawing, which hit-tests again to mark the attach points; printed beside the 2 ms a move may take;
// - a window pick of every entity into a selection set, and Ctrl+A with the
//   finish into a set; printed beside the same segment-in-window tests made
//   in one plain loop without messages (the floor of the work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "SessionStandInImpl.h"
#include "commands/CmdSettingsImpl.h"
#include "tarne.h"

namespace {

constexpr int kSide = 317;  // 100,489 entities on a grid, 10 units apart

// A segment of the entity base in the drawing's list; the base hit-tests
// it by drawing it into the pick processor.
class SegEnt : public CDbEntity {
 public:
  SegEnt(IMObject* list, uint32_t id, double x, double y)
      : CDbEntity(nullptr, AsEntity(list)), seg{{x, y}, {x + 6, y + 3}} {
    static_cast<IDbObject*>(this)->DbSetId(id);
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60002);
      case MSG_EntDraw:
        static_cast<IGeoProc*>(reinterpret_cast<IMObject*>(mp))->Msg(MSG_GPLine2, MpPtr(&seg));
        return nullptr;
      case MSG_EntGetKeyPt: {
        const auto* q = MPARMPTR(const MSGS_EntGetPt*);
        if (q->index > 1) return nullptr;
        const GPOINT2D& p = q->index ? seg.end : seg.start;
        *q->out = GPOINT3D{p.x, p.y, 0};
        return RtnInt(1);
      }
      case MSG_EntGetInfo: {
        const auto* q = MPARMPTR(const MSGS_EntGetInfo*);
        return RtnInt(GetInfoGLine2(&seg, q->code, q->input, q->output));
      }
      case MSG_EntIsVisible:
        return RtnBool(true);
      default:
        return CDbEntity::Msg(idMsg, mp);
    }
  }
  GLINE2D seg;
  bool selected = false;  // the plain loop's mark
};

// The engine's renderer on a 1920 x 1080 memory image, showing the whole
// drawing: the view that maps the mouse, makes the pick processors and
// draws the cursor.
constexpr int32_t kW = 1920, kH = 1080;
struct View {
  View() {
    img->ImgSetDraw(d);
    const RECT rc{0, 0, kW - 1, kH - 1};
    MSGS_GPSetDevice sd{d, &rc, 96, 96};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box{{0, 0, 0}, {kSide * 10.0, kSide * 10.0, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  ~View() {
    img->ImgSetDraw(nullptr);
    gd->Release();
    d->Release();
    img->Release();
  }
  IBkImage* img = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* d = MakeDraw(img);
  IGeoProc* gd = MakeGDraw(nullptr);
};

// The document: its entity list and its enumerator, Attach on, and views
// that draw the cursor by asking the current command.
class Doc : public IDocFile {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileGetEntList:
        return list;
      case MSG_DocFileGetEnum:
        return static_cast<IDbObject*>(list)->DbGetEnum();
      case MSG_DocFileIsAttachOn:
        return RtnBool(true);
      case MSG_DocFileDrawCsr: {
        const auto* d = MPARMPTR(const MSGS_DocFileDrawCsr*);
        MSGS_CmdDrawCsr r{nullptr, view, d->extra};
        d->command->Msg(MSG_CmdDrawCsr, MpPtr(&r));
        return nullptr;
      }
      default:
        return nullptr;
    }
  }
  void Release() override {}
  CDbObject* list = new CDbObject(nullptr, 0);
  IGeoProc* view = nullptr;
};

class Asker : public CCmd {
 public:
  Asker() : CCmd(CMDTYPE_NORMAL) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdIsRoot:
        return RtnBool(false);
      case MSG_CmdSelSet:
        if (auto* s = MPARMPTR(ISelSet*)) {
          count = s->SSCount();
          s->Release();
        }
        return RtnInt(1);
      case MSG_CmdGPoint2:
      case MSG_CmdBreak:
      case MSG_CmdAbort:
      case MSG_CmdDrawCsr:
      case MSG_CmdRestore:
        return RtnInt(1);
      default:
        return CCmd::Msg(idMsg, mp);
    }
  }
  uint32_t count = 0;
};

struct World {
  World() {
    GetGPAdr();
    InitGPPtrs();
    pgp[hXPMgr] = &xp;
    pgp[hSessionMgr] = &session;
    mgr = MakeCmdMgr();
    doc.view = view->gd;
    docmgr.doc = &doc;
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j)
        ents.push_back(new SegEnt(doc.list, static_cast<uint32_t>(ents.size() + 1), i * 10.0, j * 10.0));
    pgp[hCsrGDraw] = view->gd;
    pgp[hCsrDoc] = &doc;
    pgp[hCurDoc] = &doc;
    pgp[hDocMgr] = &docmgr;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    pgp[ppt3Csr] = reinterpret_cast<IMObject*>(&raw);
    asker = new Asker();
  }
  ~World() {
    asker->Release();
    mgr->Release();
    static_cast<IDbObject*>(doc.list)->Release();  // with its entities
    pgp[hXPMgr] = nullptr;
    InitGPPtrs();
  }
  GPOINT3D Corner(int32_t x, int32_t y) {
    const POINT dev{x, y};
    GPOINT3D p{};
    MSGS_GPDevToWorld3 m{&dev, &p};
    view->gd->Msg(MSG_GPDevToWorld3, MpPtr(&m));
    return p;
  }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    // The canvas keeps the raw cursor point.
    const POINT dev{x, y};
    MSGS_GPDevToWorld3 m{&dev, &raw};
    view->gd->Msg(MSG_GPDevToWorld3, MpPtr(&m));
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  struct Nothing : IMObject {
    void* Msg(MSGDISPATCH) override { return nullptr; }
    void Release() override {}
  } xp;
  struct DocMgr : IMObject {
    void* Msg(MSGDISPATCH) override {
      return idMsg == MSG_DMgrGetCurDoc ? static_cast<IMObject*>(doc) : nullptr;
    }
    void Release() override {}
    Doc* doc = nullptr;
  } docmgr;
  IMObject* mgr = nullptr;
  Asker* asker = nullptr;
  benchstand::CSession session;  // the settings the renderer reads
  std::unique_ptr<View> view = std::make_unique<View>();
  Doc doc;
  GPOINT3D raw{};
  std::vector<SegEnt*> ents;  // the list holds them
};

void BM_MouseMoveAttach(benchmark::State& state) {
  World w;
  CmdMgrRunCmd(u"$REQPT2");
  w.Mouse(6, 0, 0);  // the first pick builds the pick index, before timing
  int32_t k = 0;
  for (auto _ : state) {
    // Across the drawing, on and off the entities.
    const int32_t x = (k * 7919) % 1080, y = (k * 104729) % kH;
    w.Mouse(6, x, y);
    benchmark::DoNotOptimize(pgp[hCsrEnt]);
    ++k;
  }
  state.counters["ms_per_move"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["limit_ms"] = 2.0;
  state.counters["entities"] = static_cast<double>(w.ents.size());
}
BENCHMARK(BM_MouseMoveAttach)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowPickIntoSet(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    CmdMgrRunCmd(u"$REQPICKSS");
    w.Mouse(2, -40, kH + 40);            // a press beside the drawing opens the window
    w.Mouse(7, kW - 5, -40);             // drag over the whole drawing
    w.Mouse(3, kW - 5, -40);             // release: the window picks
    pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);  // finish into a set
    benchmark::DoNotOptimize(w.asker->count);
  }
  state.counters["picked"] = w.asker->count;
}
BENCHMARK(BM_WindowPickIntoSet)->Unit(benchmark::kMillisecond);

void BM_CtrlAAndFinish(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    CmdMgrRunCmd(u"$REQPICKSS");
    pgp[hCurCmd]->Msg(MSG_CmdKey, 1);
    pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);
    benchmark::DoNotOptimize(w.asker->count);
  }
  state.counters["picked"] = w.asker->count;
}
BENCHMARK(BM_CtrlAAndFinish)->Unit(benchmark::kMillisecond);

// The floor beside the window pick: each segment's ends tested against the
// same device window in one loop, without messages or a selection set.
void BM_WindowPickPlainLoop(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    uint32_t n = 0;
    const GPOINT3D a = w.Corner(-40, kH + 40), b = w.Corner(kW - 5, -40);
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                 y1 = std::max(a.y, b.y);
    for (auto& e : w.ents) {
      const GLINE2D& l = e->seg;
      const bool in = l.start.x >= x0 && l.start.x <= x1 && l.start.y >= y0 && l.start.y <= y1;
      e->selected = in;
      n += in;
    }
    for (auto& e : w.ents) e->selected = false;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WindowPickPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
