// Geometry processors: the extents processor over 1,000,000 primitives
// beside a plain min/max loop over the same points; fill groups of open
// paths joined by the fill-area builder at growing sizes (time per group,
// fitted against n log n); a point pick among 1,000,000 segments in one list
// beside a direct scan that applies the same device test without messages.
// All inputs are built before any timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "tarnc.h"
#include "tarne/GeoProc.h"

namespace {

constexpr int kPrims = 1000000;
constexpr int kPolyPoints = 8;

// The heap messages the builder allocates through.
class CMallocSys final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_SysAlloc:
        return std::malloc(mp ? mp : 1);
      case MSG_SysRealloc: {
        auto* r = MPARMPTR(const MSGS_SysRealloc*);
        return std::realloc(r->block, r->size ? r->size : 1);
      }
      case MSG_SysFree:
        std::free(MPARMPTR(void*));
        return nullptr;
      default:
        return nullptr;
    }
  }
};

void InstallSys() {
  static CMallocSys sys;
  GetGPAdr();
  if (!pgp[hSystemM]) pgp[hSystemM] = &sys;
}

// A parent processor with a plan view: device x = round(x), y = 1000 - round(y).
class CPlanParent final : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPWorldToDev2: {
        auto* r = MPARMPTR(const MSGS_GPWorldToDev2*);
        *r->out = Dev(r->in->x, r->in->y);
        return RtnInt(1);
      }
      case MSG_GPWorldToDev3: {
        auto* r = MPARMPTR(const MSGS_GPWorldToDev3*);
        *r->out = Dev(r->in->x, r->in->y);
        return RtnInt(1);
      }
      case MSG_GPPathVertex:
        ++vertices;
        return nullptr;
      default:
        return nullptr;
    }
  }
  static POINT Dev(double x, double y) {
    return {static_cast<int32_t>(std::lround(x)), 1000 - static_cast<int32_t>(std::lround(y))};
  }
  uint64_t vertices = 0;
};

const std::vector<GPOINT2D>& PolyPoints() {
  static const std::vector<GPOINT2D> pts = [] {
    std::mt19937_64 g(1);
    std::uniform_real_distribution<double> r(-1e4, 1e4);
    std::vector<GPOINT2D> v(size_t{kPrims} * kPolyPoints);
    for (auto& p : v) p = {r(g), r(g)};
    return v;
  }();
  return pts;
}

// One MSG_GPPoly2 of 8 points per primitive.
void BM_ExtentsPolylines(benchmark::State& state) {
  const auto& pts = PolyPoints();
  MRef<IGeoProc> e(MakeGExtents());
  double sink = 0;
  for (auto _ : state) {
    e->Msg(MSG_GPResetExt, 0);
    for (int k = 0; k < kPrims; ++k) {
      MSGS_GPPoints2 r{kPolyPoints, 0, &pts[static_cast<size_t>(k) * kPolyPoints]};
      e->Msg(MSG_GPPoly2, MpPtr(&r));
    }
    auto* b = static_cast<const GEXT3*>(e->Msg(MSG_GPGetExt, 0));
    sink += b->high.x - b->low.y;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["points/s"] =
      benchmark::Counter(double(pts.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtentsPolylines)->Unit(benchmark::kMillisecond);

// One MSG_GPLine2 per primitive: two points a message.
void BM_ExtentsLines(benchmark::State& state) {
  const auto& pts = PolyPoints();
  MRef<IGeoProc> e(MakeGExtents());
  double sink = 0;
  for (auto _ : state) {
    e->Msg(MSG_GPResetExt, 0);
    for (int k = 0; k < kPrims; ++k) e->Msg(MSG_GPLine2, MpPtr(&pts[static_cast<size_t>(k) * 2]));
    auto* b = static_cast<const GEXT3*>(e->Msg(MSG_GPGetExt, 0));
    sink += b->high.x - b->low.y;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["points/s"] =
      benchmark::Counter(2.0 * kPrims * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtentsLines)->Unit(benchmark::kMillisecond);

// The peer: the least and greatest x and y of the same 8,000,000 points.
void BM_PlainMinMax(benchmark::State& state) {
  const auto& pts = PolyPoints();
  double sink = 0;
  for (auto _ : state) {
    double lx = pts[0].x, hx = lx, ly = pts[0].y, hy = ly;
    for (const auto& p : pts) {
      lx = std::min(lx, p.x);
      hx = std::max(hx, p.x);
      ly = std::min(ly, p.y);
      hy = std::max(hy, p.y);
    }
    sink += hx - lx + hy - ly;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["points/s"] =
      benchmark::Counter(double(pts.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainMinMax)->Unit(benchmark::kMillisecond);

// n open two-point paths: the edges of n / 4 squares scattered over a plane,
// shuffled and half of them reversed, so every join has to search.
std::vector<GLINE2D> ScatteredEdges(int n) {
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> r(0, 1e5);
  std::vector<GLINE2D> edges;
  for (int s = 0; s < (n + 3) / 4; ++s) {
    const double x = r(g), y = r(g), d = 1 + r(g) / 1e4;
    const GPOINT2D c[4] = {{x, y}, {x + d, y}, {x + d, y + d}, {x, y + d}};
    for (int k = 0; k < 4 && int(edges.size()) < n; ++k) edges.push_back({c[k], c[(k + 1) % 4]});
  }
  std::shuffle(edges.begin(), edges.end(), g);
  for (size_t k = 0; k < edges.size(); k += 2) std::swap(edges[k].start, edges[k].end);
  return edges;
}

void BM_FillGroupJoin(benchmark::State& state) {
  InstallSys();
  const int n = static_cast<int>(state.range(0));
  const auto edges = ScatteredEdges(n);
  CPlanParent parent;
  MRef<IGFClip3> b(MakeGFClip3(&parent));
  auto group = [&] {
    b->Msg(MSG_GFCReset, 0);
    for (const auto& l : edges) {
      MSGS_GFCPath r{&l, 2, 0};
      b->Msg(MSG_GFCAddPath2, MpPtr(&r));
    }
    b->Msg(MSG_GFCJoin, 0);
    b->Msg(MSG_GPFClipFill, 0);
  };
  group();  // the builder's buffers grow once, as they do over a redraw
  for (auto _ : state) group();
  benchmark::DoNotOptimize(parent.vertices);
  state.SetComplexityN(n);
  state.counters["paths"] = n;
}
BENCHMARK(BM_FillGroupJoin)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

const std::vector<GLINE2D>& PickSegments() {
  static const std::vector<GLINE2D> segs = [] {
    std::mt19937_64 g(3);
    std::uniform_real_distribution<double> r(0, 1000), d(-10, 10);
    std::vector<GLINE2D> v(kPrims);
    for (auto& l : v) {
      l.start = {r(g), r(g)};
      l.end = {l.start.x + d(g), l.start.y + d(g)};
    }
    return v;
  }();
  return segs;
}

// What a command does to find the entity under the cursor: each candidate
// resets the processor, sends its geometry and is kept when it hit.
void BM_PointPick(benchmark::State& state) {
  const auto& segs = PickSegments();
  CPlanParent parent;
  const GPOINT3D at{500, 500, 0};
  MRef<IGeoProc> pick(MakeGPick(&parent, &at));
  int64_t last = -1, hits = 0;
  for (auto _ : state) {
    for (int k = 0; k < kPrims; ++k) {
      pick->Msg(MSG_GPResetHit, 0);
      pick->Msg(MSG_GPLine2, MpPtr(&segs[k]));
      if (AsBool(pick->Msg(MSG_GPIsHit, 0))) {
        last = k;
        ++hits;
      }
    }
  }
  benchmark::DoNotOptimize(last);
  state.counters["hits"] = double(hits) / double(state.iterations());
  state.counters["entities/s"] =
      benchmark::Counter(double(kPrims) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointPick)->Unit(benchmark::kMillisecond);

// The peer: the same projection and the same clipping test inline, without
// a processor or messages.
bool ScanHit(POINT a, POINT b, const RECT& ap) {
  auto code = [&](int64_t x, int64_t y) {
    return (y < ap.top ? 1 : 0) | (y > ap.bottom ? 2 : 0) | (x < ap.left ? 4 : 0) | (x > ap.right ? 8 : 0);
  };
  int64_t x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  for (int pass = 0; pass < 16; ++pass) {
    const int c1 = code(x1, y1), c2 = code(x2, y2);
    if (c1 & c2) return false;
    if (!(c1 | c2)) return true;
    const bool first = c1 != 0;
    int64_t& px = first ? x1 : x2;
    int64_t& py = first ? y1 : y2;
    const int64_t qx = first ? x2 : x1, qy = first ? y2 : y1;
    const int c = first ? c1 : c2;
    if (c & 12) {
      const int64_t ex = (c & 4) ? ap.left : ap.right;
      py += (qy - py) * (ex - px) / (qx - px);
      px = ex;
    } else {
      const int64_t ey = (c & 1) ? ap.top : ap.bottom;
      px += (qx - px) * (ey - py) / (qy - py);
      py = ey;
    }
  }
  return false;
}

void BM_PointPickScan(benchmark::State& state) {
  const auto& segs = PickSegments();
  const POINT c = CPlanParent::Dev(500, 500);
  const RECT ap{c.x - 4, c.y - 4, c.x + 4, c.y + 4};
  int64_t last = -1, hits = 0;
  for (auto _ : state) {
    for (int k = 0; k < kPrims; ++k) {
      if (ScanHit(CPlanParent::Dev(segs[k].start.x, segs[k].start.y),
                  CPlanParent::Dev(segs[k].end.x, segs[k].end.y), ap)) {
        last = k;
        ++hits;
      }
    }
  }
  benchmark::DoNotOptimize(last);
  state.counters["hits"] = double(hits) / double(state.iterations());
  state.counters["entities/s"] =
      benchmark::Counter(double(kPrims) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointPickScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
