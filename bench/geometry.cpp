// Geometry library: curve tessellation (points per second, allocations per
// request) and intersections and nearest points (operations per second).
// Each tessellation figure sits beside a peer that computes the same points
// with one sine and cosine per point into a vector reserved for them, as ours
// reserves its array. The 100,000-shape world is built before any timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "MallocCount.h"
#include "tarnc.h"

namespace {

// Times curve tessellation, intersections and nearest-point queries over one fixed set of random
// shapes. Two templates drive the timed loops for the library's calls: Tessellate sends messages
// to a shared curve object and counts the points and allocations behind each answer, while
// Operations calls plain geometry functions by shape index. Both make one pass over the whole set
// per benchmark iteration, so times are per pass and the rate counters give the cost per point or
// call. main builds the shapes and the curve object before the library starts timing.
constexpr int kShapes = 100000;

// The generator has a fixed seed, so each run with the same standard library measures the same
// shapes. All values come from one stream, with the splines drawn last; adding or reordering a
// draw changes every shape after it and makes earlier figures incomparable.
struct Shapes {
  std::vector<GCIR2D> circles;
  std::vector<GARC2D> arcs;
  std::vector<GELIP2D> ellipses;
  std::vector<std::vector<GPOINT2D>> splines;
  std::vector<GLINE2D> lines;
  Shapes() {
    std::mt19937_64 g(1);
    auto r = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); };
    for (int i = 0; i < kShapes; ++i) {
      circles.push_back({{r(-100, 100), r(-100, 100)}, r(1, 50)});
      arcs.push_back({{{r(-100, 100), r(-100, 100)}, r(1, 50)}, r(0, 6.28), r(0.1, 6.28)});
      ellipses.push_back({{r(-100, 100), r(-100, 100)}, r(1, 50), r(0.1, 1), r(0, 6.28)});
      lines.push_back({{r(-100, 100), r(-100, 100)}, {r(-100, 100), r(-100, 100)}});
    }
    for (int i = 0; i < kShapes; ++i) {
      std::vector<GPOINT2D> p(6);
      for (auto& q : p) q = {r(-100, 100), r(-100, 100)};
      splines.push_back(std::move(p));
    }
  }
};

// Built on the first call and shared read-only by the benchmarks, so results do not depend on
// which of them ran before.
const Shapes& S() {
  static const Shapes s;
  return s;
}

// GetGPAdr runs before the object is made. The static keeps one object for the whole process, so
// its creation is not counted in allocs/request.
IMObject* Curve() {
  GetGPAdr();
  static IMObject* c = MakeGCurve();
  return c;
}

// Sends one request per shape, counts the points answered and the
// allocations made per request, and releases each answer.
template <class Make>
void Tessellate(benchmark::State& state, Make make) {
  IMObject* c = Curve();
  uint64_t points = 0, requests = 0, allocs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kShapes; ++i) {
      const uint64_t before = mallocs::Count();
      auto* a = static_cast<IMObject*>(make(c, i));
      // The difference is taken before MSG_ArCount and Release, so only allocations made by the
      // request count. The time, however, covers all three steps.
      allocs += mallocs::Count() - before;
      points += AsU32(a->Msg(MSG_ArCount, 0));
      ++requests;
      a->Release();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(points));
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
  state.counters["allocs/request"] = static_cast<double>(allocs) / static_cast<double>(requests);
}

void BM_TessellateCircles(benchmark::State& state) {
  Tessellate(state, [](IMObject* c, int i) {
    MSGS_GCCircle2 r{&S().circles[i], 0};
    return c->Msg(MSG_GCCircle2, MpPtr(&r));
  });
}

void BM_TessellateArcs(benchmark::State& state) {
  Tessellate(state, [](IMObject* c, int i) {
    // The same request struct carries circles, arcs and ellipses, so the message number must match
    // the shape pointed to.
    MSGS_GCCircle2 r{&S().arcs[i], 0};
    return c->Msg(MSG_GCArc2, MpPtr(&r));
  });
}

void BM_TessellateEllipses(benchmark::State& state) {
  Tessellate(state, [](IMObject* c, int i) {
    MSGS_GCCircle2 r{&S().ellipses[i], 0};
    return c->Msg(MSG_GCEllipse2, MpPtr(&r));
  });
}

void BM_TessellateSplines(benchmark::State& state) {
  Tessellate(state, [](IMObject* c, int i) {
    auto& p = S().splines[i];
    // The first field alternates with the index: shape 0 sends 1, shape 1 sends 2, shape 2 sends 1
    // again. The const_cast only satisfies the field's type; these points are shared with other
    // benchmarks and must stay unchanged.
    MSGS_GCSpline2 r{static_cast<int32_t>(1 + i % 2), 0, 16, static_cast<int32_t>(p.size()),
                     const_cast<GPOINT2D*>(p.data())};
    return c->Msg(MSG_GCSpline2, MpPtr(&r));
  });
}

void BM_TessellateBeziers(benchmark::State& state) {
  // The control arrays are filled before Tessellate starts, which keeps their allocations out of
  // both the time and the count. Each takes the first four of a spline's six points.
  std::vector<MRef<IArray>> ctrl;
  for (int i = 0; i < kShapes; ++i) {
    ctrl.emplace_back(MakeArray(sizeof(GPOINT2D), 4, sizeof(GPOINT2D)));
    ctrl.back()->ArAppend(S().splines[i].data(), 4);
  }
  Tessellate(state, [&ctrl](IMObject* c, int i) {
    MSGS_GCBezier2 r{0, 16, 0, 3, ctrl[i].get()};
    return c->Msg(MSG_GCBezier2, MpPtr(&r));
  });
}

// Peer: the same 65 circle points, one sine and cosine each, into a vector
// reserved for them.
void BM_PeerCirclesSinCosPerPoint(benchmark::State& state) {
  uint64_t points = 0;
  for (auto _ : state) {
    for (int i = 0; i < kShapes; ++i) {
      const GCIR2D& c = S().circles[i];
      std::vector<GPOINT2D> v;
      v.reserve(65);
      // The bound is inclusive: 64 steps give 65 points, the last closing the circle on the first.
      // At k = 16 the angle is about 1.5708, a quarter turn.
      for (int k = 0; k <= 64; ++k) {
        const double a = k * (6.283185307 / 64);
        v.push_back({c.centre.x + c.radius * std::cos(a), c.centre.y + c.radius * std::sin(a)});
      }
      points += v.size();
      benchmark::DoNotOptimize(v.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(points));
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

template <class Op>
void Operations(benchmark::State& state, Op op) {
  uint64_t ops = 0;
  for (auto _ : state) {
    // Passing the result to DoNotOptimize keeps the compiler from dropping the call.
    for (int i = 0; i < kShapes; ++i) benchmark::DoNotOptimize(op(i));
    ops += kShapes;
  }
  state.SetItemsProcessed(static_cast<int64_t>(ops));
  state.counters["ops/s"] = benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
}

void BM_IntersectLines(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p;
    // The modulo pairs the last shape, 99999, with shape 0 instead of reading past the end.
    return IntL2OnBoth(&S().lines[i], &S().lines[(i + 1) % kShapes], &p);
  });
}

void BM_IntersectCircleLine(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p[2];
    return IntCir2Line(&S().circles[i], &S().lines[i], p, true);
  });
}

void BM_IntersectCircles(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p[2];
    return IntCir2Cir(&S().circles[i], &S().circles[(i + 1) % kShapes], p);
  });
}

void BM_IntersectArcs(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p[2];
    return IntArc2Arc(&S().arcs[i], &S().arcs[(i + 1) % kShapes], p);
  });
}

void BM_IntersectArcLine(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p[2];
    return IntArc2Line(&S().arcs[i], &S().lines[i], p);
  });
}

void BM_NearestOnLine(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p;
    NPOnL2(&S().lines[i], &S().circles[i].centre, &p);
    // Returning a coordinate makes the measured value depend on the point written.
    return p.x;
  });
}

void BM_NearestOnPolyline(benchmark::State& state) {
  Operations(state, [](int i) {
    GPOINT2D p{0, 0};
    // The count 6 must match the size given to each spline in Shapes.
    NPOnNL2(S().splines[i].data(), 6, false, &S().circles[i].centre, &p);
    return p.x;
  });
}

void BM_ArcParameter(benchmark::State& state) {
  Operations(state, [](int i) {
    double t;
    return NTOnArc2(&S().arcs[i], &S().circles[i].centre, &t);
  });
}

}  // namespace

BENCHMARK(BM_TessellateCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerCirclesSinCosPerPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateArcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateEllipses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateSplines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateBeziers)->Unit(benchmark::kMillisecond);
// One pass makes 100,000 calls, so 1 ms here means 10 ns per call.
BENCHMARK(BM_IntersectLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectCircleLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectArcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectArcLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestOnLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestOnPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcParameter)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The world and the curve object exist before the first timed loop.
  benchmark::DoNotOptimize(S().circles.data());
  benchmark::DoNotOptimize(Curve());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
