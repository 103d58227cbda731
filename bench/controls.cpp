// Controls: routing one mouse move through a window of 500 controls (hit
// test, leave notice to the control left, delivery to the control under the
// mouse), by the control tree alone and by the window manager in a window of
// the headless back end, beside the limit of a flat scan over the same 500
// rectangles; and
// building a 200-control dialog from its template, beside making the same
// 200 controls from records that are already parsed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "MallocCount.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace {

constexpr int kCols = 25, kRows = 20;  // 500 controls
constexpr int kCell = 40, kGap = 2;

// The core system and the window manager on the headless back end, for the
// whole run.
struct System {
  System() { shelltest::StartHeadlessShell(); }
  ~System() { shelltest::StopShell(); }
};
System& Sys() {
  static System s;
  return s;
}

// A control that counts what the routing hands it.
class Target : public CControl {
 public:
  Target(IControl* parent, uint32_t id) : CControl(parent, id) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlMouse) {
      const auto* p = reinterpret_cast<const MOUSEPKT*>(mp);
      if (p->kind == MOUSE_LEAVE) {
        ++leaves;
      } else {
        ++moves;
      }
      return nullptr;
    }
    MSGFWDBASE(CControl);
  }
  uint64_t moves = 0, leaves = 0;
};

// A window of 500 controls in a grid, laid out by their locations.
struct Grid {
  Grid() : root(nullptr, 1) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        auto* t = new Target(root.Ctl(), static_cast<uint32_t>(100 + r * kCols + c));
        const float x = static_cast<float>(c * kCell), y = static_cast<float>(r * kCell);
        CTRLLOC loc{CTRLLOC_PARENT, x, y, x + kCell - kGap, y + kCell - kGap, 0};
        t->Ctl()->CtlSetLoc(&loc);
        RECT cell{c * kCell, r * kCell, c * kCell + kCell - kGap, r * kCell + kCell - kGap};
        rects.push_back(cell);
      }
    }
    CTRLLOC all{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    root.Ctl()->CtlSetLoc(&all);
    RECT whole{0, 0, kCols * kCell, kRows * kCell};
    root.Ctl()->CtlResize(&whole);
    // A path that crosses cells and gaps in both directions.
    for (int i = 0; i < 4096; ++i) path.push_back({(i * 7) % (kCols * kCell), (i * 13) % (kRows * kCell)});
  }
  CControl root;
  std::vector<RECT> rects;
  std::vector<POINT> path;
};

// The routing a move gets once it reaches the control tree: the deepest
// control under the point, a leave notice to the one left, the move to the
// new one (the move that enters a control is not delivered).
struct Router {
  IMObject* previous = nullptr;
  void Move(IControl* window, int32_t x, int32_t y) {
    MOUSEPKT pkt{MOUSE_MOVE, x, y, 0, nullptr, window, 0, x, y};
    auto* target = static_cast<IMObject*>(window->CtlFindXY(x, y));
    if (!target || target == window) target = nullptr;
    if (previous && previous != target) {
      MOUSEPKT leave = pkt;
      leave.kind = MOUSE_LEAVE;
      leave.target = AsControl(previous);
      previous->Msg(MSG_CtlMouse, MpPtr(&leave));
      previous = target;
      return;
    }
    previous = target;
    if (!target) return;
    pkt.target = AsControl(target);
    target->Msg(MSG_CtlMouse, MpPtr(&pkt));
  }
};

void BM_RouteMove500(benchmark::State& state) {
  Sys();
  Grid grid;
  Router router;
  size_t i = 0;
  router.Move(grid.root.Ctl(), 1, 1);  // warm
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    const POINT& p = grid.path[i++ & 4095];
    router.Move(grid.root.Ctl(), p.x, p.y);
  }
  const uint64_t allocs = mallocs::Count() - before;
  benchmark::DoNotOptimize(router.previous);
  if (mallocs::kCounting) {
    state.counters["mallocs_per_move"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    if (allocs != 0) state.SkipWithError("a routed move allocated");
  }
}
BENCHMARK(BM_RouteMove500);

// The same moves as the platform hands them to the window manager, into a
// framework window that holds the 500 controls.
void BM_RouteMove500_WinMgr(benchmark::State& state) {
  Sys();
  IWindow* win =
      MakeWindow(WINTYPE_DOCUMENT, nullptr, 0, 0, kCols * kCell + 40, kRows * kCell + 80, true, false);
  if (!win) {
    state.SkipWithError("no window");
    return;
  }
  std::vector<Target*> targets;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      auto* t = new Target(win, static_cast<uint32_t>(100 + r * kCols + c));
      const float x = static_cast<float>(c * kCell), y = static_cast<float>(r * kCell);
      CTRLLOC loc{CTRLLOC_PARENT, x, y, x + kCell - kGap, y + kCell - kGap, 0};
      t->Ctl()->CtlSetLoc(&loc);
      targets.push_back(t);
    }
  }
  win->Msg(MSG_WinLayout, 0);
  const RECT origin = *win->CtlGetInnerRect();
  std::vector<POINT> path;
  for (int i = 0; i < 4096; ++i)
    path.push_back({origin.left + (i * 7) % (kCols * kCell), origin.top + (i * 13) % (kRows * kCell)});
  IMObject* wmgr = pgp[hWinMgr];
  size_t i = 0;
  MOUSEPKT warm{MOUSE_MOVE, 1, 1, 0, nullptr, win, 0, 0, 0};
  wmgr->Msg(MSG_WMgrMouse, MpPtr(&warm));
  const uint64_t before = mallocs::Count();
  for (auto _ : state) {
    const POINT& p = path[i++ & 4095];
    MOUSEPKT pkt{MOUSE_MOVE, p.x, p.y, 0, nullptr, win, 0, 0, 0};
    wmgr->Msg(MSG_WMgrMouse, MpPtr(&pkt));
  }
  const uint64_t allocs = mallocs::Count() - before;
  uint64_t delivered = 0;
  for (Target* t : targets) delivered += t->moves + t->leaves;
  state.counters["delivered"] = static_cast<double>(delivered);
  if (mallocs::kCounting) {
    state.counters["mallocs_per_move"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    if (allocs != 0) state.SkipWithError("a routed move allocated");
  }
  win->WinClose();
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
}
BENCHMARK(BM_RouteMove500_WinMgr);

// The limit: the same points tested against the same 500 rectangles in a
// flat array, last first, with the same exclusive right and bottom edges.
void BM_RouteMove500_FlatScanLimit(benchmark::State& state) {
  Sys();
  Grid grid;
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const POINT& p = grid.path[i++ & 4095];
    int found = -1;
    for (int k = static_cast<int>(grid.rects.size()) - 1; k >= 0; --k) {
      const RECT& r = grid.rects[static_cast<size_t>(k)];
      if (r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom) {
        found = k;
        break;
      }
    }
    hits += found;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_RouteMove500_FlatScanLimit);

std::u16string DialogTemplate() {
  std::string t = "CONTAINER,1\n{\n";
  for (int i = 0; i < 200; ++i) {
    t += "CONTAINEREX," + std::to_string(1000 + i) + ",PARENT," + std::to_string((i % 20) * 30) + "," +
         std::to_string((i / 20) * 30) + ",28,28,0\n";
  }
  t += "}\nEND\n";
  return std::u16string(t.begin(), t.end());
}

IMObject* MakeMgr() {
  Sys();
  if (!pgp[hMakeMgr]) MakeMakeMgr();
  return pgp[hMakeMgr];
}

void BM_Build200FromTemplate(benchmark::State& state) {
  IMObject* mgr = MakeMgr();
  const std::u16string text = DialogTemplate();
  for (auto _ : state) {
    CControl host(nullptr, 1);
    MSGS_MakeFromTemplate r{host.Ctl(), text.c_str()};
    void* first = mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r));
    if (!first) state.SkipWithError("template refused");
    benchmark::DoNotOptimize(first);
  }
  state.counters["controls"] = 201;
}
BENCHMARK(BM_Build200FromTemplate);

// The limit: the same 201 controls with the same ids and locations, made
// from records parsed beforehand.
void BM_Build200Direct_Limit(benchmark::State& state) {
  MakeMgr();
  std::vector<CTRLLOC> locs;
  for (int i = 0; i < 200; ++i) {
    const float x = static_cast<float>((i % 20) * 30), y = static_cast<float>((i / 20) * 30);
    locs.push_back({CTRLLOC_PARENT, x, y, x + 28, y + 28, 0});
  }
  for (auto _ : state) {
    CControl host(nullptr, 1);
    IControl* box = MakeContainer(host.Ctl(), 1);
    for (int i = 0; i < 200; ++i)
      MakeContainerEx(box, static_cast<uint32_t>(1000 + i), &locs[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(box);
  }
  state.counters["controls"] = 201;
}
BENCHMARK(BM_Build200Direct_Limit);

}  // namespace

BENCHMARK_MAIN();
