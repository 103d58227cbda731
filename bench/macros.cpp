// Scripts and the dynamic pan over a drawing of the database's code.
//
// - A script of 10,000 chained line segments fed by the script manager to
//   the command manager, in keys per second, beside the same keys typed
//   straight into the command manager (no feed between).
// - One step of a "DYNPAN" drag over 100,000 lines on a 1920 x 1080 canvas:
//   the command's view change and the canvas's full redraw, beside the same
//   redraw alone and beside the 60 Hz frame budget.
// - "RTPAN" over the same drawing: the preparation at the press, which
//   renders it once into a picture of three times the canvas each way, and
//   the peak memory the press adds, beside the same picture rendered
//   without the command, the canvas's redraw alone, and the nine canvas
//   areas of pixels the picture may hold.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ProcStatus.h"
#include "VelCmds.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "tarnw/BkImage.h"
#include "tarnw/Draw.h"

namespace {

constexpr int kSegments = 10000;
constexpr int kEntities = 100000;
constexpr int32_t kW = 1920, kH = 1080;
constexpr double kFrameBudgetUs = 1e6 / 60;

IMObject* MakeLine(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(veldb::kClassLine2, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

// The canvas: its processor over a 1920 x 1080 image, and a redraw that
// draws every entity of the document, as a drawing view does. Its view
// hands out the processor, draws the drawing into another one, and keeps
// the view record it is given: its processor is tied to the view's own
// copy, never to the sender's, which may live on the sender's stack.
class Canvas : public IControl {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CnvGetGDraw:
        return gd;
      case MSG_CnvGetView:
        return &view;
      case MSG_CtlGetRect:
        return &rect;
      case MSG_CtlDraw:
        Redraw();
        return nullptr;
      default:
        return nullptr;
    }
  }
  void Release() override {}
  void DrawInto(IGeoProc* target) {
    target->Msg(MSG_GPClear, 0xFFFFFFFF);
    IDbObject* list = doc->Entities();
    IDbObject* end = list->DbSLEnd();
    for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain())
      o->Msg(MSG_EntDraw, MpPtr(target));
  }
  void Redraw() {
    DrawInto(gd);
    ++frames;
  }
  class View : public IMObject {
   public:
    explicit View(Canvas* c) : canvas(c) {}
    void* Msg(MSGDISPATCH) override {
      switch (idMsg) {
        case MSG_ViewGetGDraw:  // its processor
          return canvas->gd;
        case MSG_ViewDrawTo:  // the whole drawing into another processor
          canvas->DrawInto(MPARMPTR(IGeoProc*));
          ++drawnTo;
          return nullptr;
        case MSG_ViewSetState:  // a new view record
          if (const auto* v = MPARMPTR(const GVIEW*)) state = *v;
          canvas->gd->Msg(MSG_GPSetView, MpPtr(&state));
          return nullptr;
        default:
          return nullptr;
      }
    }
    void Release() override {}
    Canvas* canvas;
    GVIEW state{};
    int64_t drawnTo = 0;
  };
  View view{this};
  RECT rect{0, 0, kW + 1, kH + 1};  // inner size kW x kH
  IGeoProc* gd = nullptr;
  veldb::CVelFile* doc = nullptr;
  int64_t frames = 0;
};

struct World {
  IMObject* mgr = nullptr;
  IMObject* scripts = nullptr;
  veldb::CVelFile* doc = nullptr;
  IBkImage* img = nullptr;
  IDraw* draw = nullptr;
  Canvas canvas;

  World() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    mgr = MakeCmdMgr();
    scripts = pgp[hScriptMgr];  // made by the system's start
    veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeLine);
    new velcmds::CVelCmds();
    doc = new veldb::CVelFile();
    const std::u16string path = veldb::FromUtf8("/tmp/macros-bench-" + std::to_string(::getpid()) + ".vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    pgp[hCsrDoc] = doc;
    img = MakeMemDrawImage(kW, kH, nullptr);
    draw = MakeDraw(img);
    img->ImgSetDraw(draw);
    canvas.gd = MakeGDraw(nullptr);
    canvas.doc = doc;
    const RECT rc{0, 0, kW - 1, kH - 1};
    MSGS_GPSetDevice sd{draw, &rc, 96, 96};
    canvas.gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
  }
  // The drawing's entities, sheets opened; temporary and erased ones left out.
  int64_t Lines() { return Count(doc->Entities()); }
  static int64_t Count(IDbObject* list) {
    int64_t n = 0;
    IDbObject* end = list ? list->DbSLEnd() : nullptr;
    for (IDbObject* o = list ? list->DbFirstSL() : nullptr; o && o != end; o = o->DbNextMain()) {
      if (o->DbAskIsSheet())
        n += Count(o);
      else
        n += !AsBool(o->Msg(MSG_DbIsTemp, 0)) && !o->DbIsErased();
    }
    return n;
  }
};

World& TheWorld() {
  static World w;
  return w;
}

std::u16string SegmentScript() {
  std::string s = "LINE;0,0;";
  for (int i = 1; i <= kSegments; ++i) s += std::to_string(i % 1000) + "," + std::to_string(i / 1000) + ";";
  s += ";";  // Enter on an empty line ends the chain
  return std::u16string(s.begin(), s.end());
}

void BM_ScriptSegmentsThroughTheFeed(benchmark::State& state) {
  World& w = TheWorld();
  const std::u16string script = SegmentScript();
  const int64_t before = w.Lines();
  for (auto _ : state) {
    w.scripts->Msg(MSG_ScriptRunText, MpPtr(script.c_str()));
    // The feed goes on from the main queue, as in the program.
    for (int guard = 0; guard < 1000000 && AsBool(w.scripts->Msg(MSG_ScriptIsRunning, 0)); ++guard)
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
  }
  const int64_t made = w.Lines() - before;
  if (made != kSegments * state.iterations()) {
    const std::string why = "the script drew " + std::to_string(made) + " segments";
    state.SkipWithError(why.c_str());
  }
  state.counters["keys_per_s"] =
      benchmark::Counter(double(script.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["segments"] = double(made) / double(state.iterations());
}
BENCHMARK(BM_ScriptSegmentsThroughTheFeed)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the same keys typed into the command manager one by one, ';'
// as Enter, as the feed would send them.
void BM_ScriptSegmentsTypedDirectly(benchmark::State& state) {
  World& w = TheWorld();
  std::u16string keys = SegmentScript();
  for (char16_t& k : keys) k = k == u';' ? u'\r' : k;
  const int64_t before = w.Lines();
  for (auto _ : state)
    for (char16_t k : keys) w.mgr->Msg(MSG_CtlKey, k);
  const int64_t made = w.Lines() - before;
  if (made != kSegments * state.iterations()) state.SkipWithError("typing did not draw every segment");
  state.counters["keys_per_s"] =
      benchmark::Counter(double(keys.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScriptSegmentsTypedDirectly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Counted once: a count per line made would take quadratic time.
void FillTo(World& w, int64_t n) {
  for (int64_t i = w.Lines(); i < n; ++i) {
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(veldb::kClassLine2), nullptr};
    auto* e = static_cast<IMObject*>(w.doc->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    velcmds::SetPt2(e, u"p1", {double(i % 1000), double(i / 1000)});
    velcmds::SetPt2(e, u"p2", {double(i % 1000) + 0.5, double(i / 1000) + 0.5});
  }
  if (w.Lines() < n) std::abort();  // a line was not made
}

// The canvas's view fitted to the whole drawing.
void ShowWhole(World& w) {
  GEXT3 box{{0, 0, 0}, {1000, 110, 0}, 1, {}};
  w.canvas.gd->Msg(MSG_GPZoomExt, MpPtr(&box));
}

// The drawing shown whole, the view command started and the left button
// pressed in the middle of the canvas.
IMObject* PressIn(World& w, const char16_t* keyword, MOUSEPKT* p) {
  ShowWhole(w);
  w.mgr->Msg(MSG_CmdMgrRunTransCmd, MpPtr(keyword));
  IMObject* cmd = pgp[hCurCmd];
  *p = MOUSEPKT{};
  p->target = &w.canvas;
  p->kind = MOUSE_LDOWN;
  p->x = 900;
  p->y = 500;
  cmd->Msg(MSG_CmdMouse, MpPtr(p));
  return cmd;
}

void BM_DynPanStep(benchmark::State& state) {
  World& w = TheWorld();
  FillTo(w, kEntities);
  MOUSEPKT p{};
  IMObject* cmd = PressIn(w, u"DYNPAN", &p);
  p.kind = MOUSE_LDRAG;
  const int64_t f0 = w.canvas.frames;
  int32_t step = 1;
  for (auto _ : state) {
    p.x += step;
    step = -step;
    cmd->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  cmd->Msg(MSG_CmdKey, 27);
  if (w.canvas.frames - f0 != state.iterations()) state.SkipWithError("a move did not redraw");
  benchmark::DoNotOptimize(w.img->ImgGetRaster()->pixels[kW * kH / 2]);
  state.counters["entities"] = double(w.Lines());
  state.counters["frame_budget_us"] = kFrameBudgetUs;
}
BENCHMARK(BM_DynPanStep)->Unit(benchmark::kMicrosecond);

// A size from /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; -1 unknown.
double StatusBytes(const char* key) {
  const long kib = benchproc::StatusKiB(key);
  return kib < 0 ? -1 : 1024.0 * static_cast<double>(kib);
}

// The kernel's high-water mark of resident memory reset to the resident
// size, which is answered; PeakSince tells what was added above it since.
double ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusBytes("VmRSS:");
}
double PeakSince(double before) {
  const double peak = StatusBytes("VmHWM:");
  return before < 0 || peak < 0 ? -1 : peak - before;
}

// The pixels of nine canvas areas: the most the picture may hold.
constexpr double kPictureLimitBytes = 9.0 * kW * kH * 4;

void Limits(benchmark::State& state, double peak) {
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["limit_MB"] = kPictureLimitBytes / 1e6;
}

// The press of "RTPAN": the picture prepared and the drawing rendered into
// it. The release (the view moved by the drag, the canvas drawn again) is
// timed apart; each drop is checked to move the view by the drag.
void BM_RtPanPrepare(benchmark::State& state) {
  World& w = TheWorld();
  FillTo(w, kEntities);
  pgp[hCurCanvas] = &w.canvas;
  const int64_t drawn0 = w.canvas.view.drawnTo;
  double peak = 0, dropSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = ResetPeak();
    MOUSEPKT p{};
    state.ResumeTiming();
    IMObject* cmd = PressIn(w, u"RTPAN", &p);
    state.PauseTiming();
    peak = std::max(peak, PeakSince(before));
    double pixel = 0;
    w.canvas.gd->Msg(MSG_GPPixelSize, MpPtr(&pixel));
    const double x0 = static_cast<const GVIEW*>(w.canvas.gd->Msg(MSG_GPGetView, 0))->centre.x;
    const auto t0 = std::chrono::steady_clock::now();
    p.kind = MOUSE_LUP;
    p.x += 10;
    cmd->Msg(MSG_CmdMouse, MpPtr(&p));
    dropSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (pgp[hCurCmd] == cmd) state.SkipWithError("the drag did not end the command");
    const double x1 = static_cast<const GVIEW*>(w.canvas.gd->Msg(MSG_GPGetView, 0))->centre.x;
    if (std::abs(x0 - 10 * pixel - x1) > 1e-9 * std::max(1.0, std::abs(x0)))
      state.SkipWithError("the drop did not move the view by the drag");
    state.ResumeTiming();
  }
  pgp[hCurCanvas] = nullptr;
  if (w.canvas.view.drawnTo - drawn0 != state.iterations())
    state.SkipWithError("a press did not render once");
  benchmark::DoNotOptimize(w.img->ImgGetRaster()->pixels[kW * kH / 2]);
  state.counters["entities"] = double(w.Lines());
  state.counters["drop_ms"] = 1e3 * dropSeconds / double(state.iterations());
  Limits(state, peak);
}
BENCHMARK(BM_RtPanPrepare)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the same picture, three times the canvas each way for a view
// three times as large, made and rendered without the command; with the
// share of the render alone, the fresh picture's memory made before it.
void BM_RtPanPictureAlone(benchmark::State& state) {
  World& w = TheWorld();
  FillTo(w, kEntities);
  ShowWhole(w);
  GVIEW big = *static_cast<const GVIEW*>(w.canvas.gd->Msg(MSG_GPGetView, 0));
  big.width *= 3;
  big.height *= 3;
  const DEVICE dev{};
  const RECT at{0, 0, kW - 1, kH - 1};
  const RECT whole{0, 0, 3 * kW - 1, 3 * kH - 1};
  double peak = 0, renderSeconds = 0;
  uint32_t sample = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = ResetPeak();
    state.ResumeTiming();
    IBkImage* img = MakeBkImage(3 * kW, 3 * kH, &dev, &at);
    IDraw* draw = img ? MakeDraw(img) : nullptr;
    IGeoProc* gp = draw ? MakeGDraw(nullptr) : nullptr;
    if (!gp) {
      state.SkipWithError("no picture");
      break;
    }
    MSGS_GPSetDevice sd{draw, &whole, 96, 96};
    gp->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const auto t0 = std::chrono::steady_clock::now();
    gp->Msg(MSG_GPSetView, MpPtr(&big));
    w.canvas.DrawInto(gp);
    renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    peak = std::max(peak, PeakSince(before));
    sample ^= img->ImgGetRaster()->pixels[9 * kW * kH / 2];
    gp->Release();
    draw->Release();
    img->Release();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(sample);
  state.counters["entities"] = double(w.Lines());
  state.counters["render_ms"] = 1e3 * renderSeconds / double(state.iterations());
  Limits(state, peak);
}
BENCHMARK(BM_RtPanPictureAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the same full redraw without the command.
void BM_RedrawAlone(benchmark::State& state) {
  World& w = TheWorld();
  FillTo(w, kEntities);
  for (auto _ : state) w.canvas.Redraw();
  benchmark::DoNotOptimize(w.img->ImgGetRaster()->pixels[kW * kH / 2]);
  state.counters["entities"] = double(w.Lines());
  state.counters["frame_budget_us"] = kFrameBudgetUs;
}
BENCHMARK(BM_RedrawAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
