// The renderer (CGDraw) redrawing world geometry into a 1920 x 1080 back
// buffer, beside cairo drawing the same world geometry through the same
// transform into an image surface (ARGB32), each pair in the same run.
//
// The mixed redraw is 100,000 primitives: lines, 100-node polylines,
// circles, arcs and filled polygons, in a two-dimensional view with the
// anti-aliasing option on, so that circles and arcs are the device's own
// anti-aliased curves and lines are anti-aliased; polygon fills have no
// anti-aliasing on our side, and cairo fills without it too. The dashed
// pair draws one polyline of 10,000 segments dashed and solid. Every figure
// reports heap allocations per primitive (allocs_per_item), counted at the
// malloc level once the work arrays exist.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MallocCount.h"
#include "SceneRngImpl.h"
#include "SessionStandInImpl.h"
#include "tarne.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;
constexpr double kScale = 2.0;  // pixels per world unit
constexpr double kWorldW = kW / kScale, kWorldH = kH / kScale;

using benchscene::Rng;

// The scene, in world units (y up).
enum Kind { kLine, kPoly, kCircle, kArc, kFill };
struct Prim {
  Kind kind;
  uint32_t first, n;  // points in the scene's point list
  GARC2D arc;         // circles use its circle
};
struct Scene {
  std::vector<GPOINT2D> pts;
  std::vector<Prim> prims;
};

Scene MakeScene(size_t count) {
  Rng r;
  Scene s;
  s.pts.reserve(count * 25);
  for (size_t i = 0; i < count; ++i) {
    const auto kind = static_cast<Kind>(i % 5);
    const double cx = r.In(20, kWorldW - 20), cy = r.In(20, kWorldH - 20);
    Prim p{kind, uint32_t(s.pts.size()), 0, {}};
    switch (kind) {
      case kLine:
        s.pts.push_back({cx, cy});
        s.pts.push_back({cx + r.In(-40, 40), cy + r.In(-40, 40)});
        p.n = 2;
        break;
      case kPoly: {
        double x = cx, y = cy;
        for (int k = 0; k < 100; ++k) {
          s.pts.push_back({x, y});
          x = std::fmin(std::fmax(x + r.In(-4, 4), 0), kWorldW);
          y = std::fmin(std::fmax(y + r.In(-4, 4), 0), kWorldH);
        }
        p.n = 100;
        break;
      }
      case kCircle:
      case kArc:
        p.arc = {{{cx, cy}, r.In(2, 15)}, r.In(0, 6.28), r.In(0.5, 5.5)};
        break;
      case kFill: {
        const double rad = r.In(3, 12);
        for (int k = 0; k < 6; ++k) {
          const double a = k * 1.0471975512 + r.In(0, 0.5);
          s.pts.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
        }
        s.pts.push_back(s.pts[p.first]);
        p.n = 7;
        break;
      }
    }
    s.prims.push_back(p);
  }
  return s;
}

// A dash source of world lengths: dash, gap, dash, gap, ...
class CDash final : public ILStyleIB {
 public:
  explicit CDash(std::vector<double> pat) : m_pat(std::move(pat)) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_LSNextDash) return nullptr;
    auto* r = MPARMPTR(const MSGS_LSNextDash*);
    if (*r->t == 0) m_i = 0, m_rest = m_pat[0];
    const double len = *r->length;
    const int32_t pen = m_i % 2 == 0 ? 1 : 0;
    const double left = (1.0 - *r->t) * len;
    if (len <= 0 || m_rest >= left) {
      m_rest -= left;
      *r->t = 1.0;
      return RtnU32(pen);
    }
    *r->t += m_rest / len;
    m_i = (m_i + 1) % m_pat.size();
    m_rest = m_pat[m_i];
    return RtnU32(pen);
  }

 private:
  std::vector<double> m_pat;
  size_t m_i = 0;
  double m_rest = 0;
};

void Report(benchmark::State& st, uint64_t allocs, int64_t items) {
  st.SetItemsProcessed(items);
  st.counters["allocs_per_item"] = items ? double(allocs) / double(items) : 0;
}

struct Ours {
  benchstand::CSession session;
  IBkImage* img = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* d = MakeDraw(img);
  IGeoProc* gd = MakeGDraw(nullptr);
  Ours() {
    GetGPAdr();
    pgp[hSessionMgr] = &session;
    session.s.antialiasing = 1;
    img->ImgSetDraw(d);
    d->Msg(MSG_DrawAntialiasOn, 0);
    const RECT rc{0, 0, kW - 1, kH - 1};
    MSGS_GPSetDevice sd{d, &rc, 96, 96};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box{{0, 0, 0}, {kWorldW, kWorldH, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};  // two-dimensional, no margin
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
    gd->Msg(MSG_GPSetLColor, 0xFF804020);
    gd->Msg(MSG_GPSetFColor, 0xFF208040);
  }
  ~Ours() {
    pgp[hSessionMgr] = nullptr;
    img->ImgSetDraw(nullptr);
    gd->Release();
    d->Release();
    img->Release();
  }
  void Draw(const Scene& s) {
    gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    for (const Prim& p : s.prims) {
      MSGS_GPPoints2 r{p.n, 0, &s.pts[p.first]};
      switch (p.kind) {
        case kLine:
          gd->Msg(MSG_GPGLine2, MpPtr(&s.pts[p.first]));
          break;
        case kPoly:
          gd->Msg(MSG_GPPoly2, MpPtr(&r));
          break;
        case kCircle:
          gd->Msg(MSG_GPCir2, MpPtr(&p.arc.circle));
          break;
        case kArc:
          gd->Msg(MSG_GPArc2, MpPtr(&p.arc));
          break;
        case kFill:
          gd->Msg(MSG_GPFillPgon2, MpPtr(&r));
          break;
      }
    }
  }
  void Finish(benchmark::State& st, uint64_t a0, int64_t items) {
    benchmark::DoNotOptimize(img->ImgGetRaster()->pixels[5]);
    Report(st, mallocs::Count() - a0, items);
  }
};

struct Theirs {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  Theirs() {
    // The renderer's transform: y up, two pixels a unit, and the renderer's
    // half-pixel rounding.
    cairo_matrix_t m;
    cairo_matrix_init(&m, kScale, 0, 0, -kScale, 0.5, kH + 0.5);
    cairo_set_matrix(cr, &m);
    cairo_set_line_width(cr, 1.0 / kScale);
  }
  ~Theirs() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  void Path(const GPOINT2D* p, uint32_t n) {
    cairo_move_to(cr, p[0].x, p[0].y);
    for (uint32_t k = 1; k < n; ++k) cairo_line_to(cr, p[k].x, p[k].y);
  }
  void Draw(const Scene& sc) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    for (const Prim& p : sc.prims) {
      const GPOINT2D* q = &sc.pts[p.first];
      switch (p.kind) {
        case kLine:
        case kPoly:
          cairo_set_source_rgb(cr, 0x20 / 255.0, 0x40 / 255.0, 0x80 / 255.0);
          Path(q, p.n);
          cairo_stroke(cr);
          break;
        case kCircle:
          cairo_set_source_rgb(cr, 0x20 / 255.0, 0x40 / 255.0, 0x80 / 255.0);
          cairo_new_sub_path(cr);
          cairo_arc(cr, p.arc.circle.centre.x, p.arc.circle.centre.y, p.arc.circle.radius, 0, 2 * M_PI);
          cairo_stroke(cr);
          break;
        case kArc:
          cairo_set_source_rgb(cr, 0x20 / 255.0, 0x40 / 255.0, 0x80 / 255.0);
          cairo_new_sub_path(cr);
          cairo_arc(cr, p.arc.circle.centre.x, p.arc.circle.centre.y, p.arc.circle.radius, p.arc.start,
                    p.arc.start + p.arc.sweep);
          cairo_stroke(cr);
          break;
        case kFill:
          cairo_set_source_rgb(cr, 0x40 / 255.0, 0x80 / 255.0, 0x20 / 255.0);
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
          Path(q, p.n);
          cairo_fill(cr);
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
          break;
      }
    }
  }
  void Finish(benchmark::State& st, uint64_t a0, int64_t items) {
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s)[5]);
    Report(st, mallocs::Count() - a0, items);
  }
};

constexpr size_t kPrims = 100000;

void BM_RedrawMixed_Ours(benchmark::State& st) {
  const Scene scene = MakeScene(kPrims);
  Ours o;
  o.Draw(scene);  // the work arrays and the device's buffers exist
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.Draw(scene);
  o.Finish(st, a0, int64_t(st.iterations() * kPrims));
}
void BM_RedrawMixed_Cairo(benchmark::State& st) {
  const Scene scene = MakeScene(kPrims);
  Theirs t;
  t.Draw(scene);
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) t.Draw(scene);
  t.Finish(st, a0, int64_t(st.iterations() * kPrims));
}
BENCHMARK(BM_RedrawMixed_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawMixed_Cairo)->Unit(benchmark::kMillisecond);

// One polyline of 10,000 segments zig-zagging over the view, dashed (arg 1)
// and solid (arg 0); items are segments.
constexpr uint32_t kSegs = 10000;
std::vector<GPOINT2D> ZigZag() {
  Rng r;
  std::vector<GPOINT2D> p;
  for (uint32_t i = 0; i <= kSegs; ++i) p.push_back({r.In(10, kWorldW - 10), r.In(10, kWorldH - 10)});
  return p;
}
void BM_Polyline10k_Ours(benchmark::State& st) {
  const auto pts = ZigZag();
  Ours o;
  CDash dash({6, 3});
  if (st.range(0)) o.gd->Msg(MSG_GPSetLStyleIB, MpPtr(&dash));
  MSGS_GPPoints2 r{uint32_t(pts.size()), 0, pts.data()};
  o.gd->Msg(MSG_GPPoly2, MpPtr(&r));
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.gd->Msg(MSG_GPPoly2, MpPtr(&r));
  o.Finish(st, a0, int64_t(st.iterations() * kSegs));
}
BENCHMARK(BM_Polyline10k_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
