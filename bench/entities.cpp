// The drawing entities redrawing themselves into a 1920 x 1080 view through
// the renderer (CGDraw), beside the renderer drawing the same primitives
// sent to it directly, in the same run.
//
// The scene is 100,000 entities of the built families: lines, 100-node
// paths, circles, arcs, filled six-sided polygons and points, in equal
// shares, all inside the view, with the anti-aliasing option on. The
// entities' redraw walks the document's list and sends each entity the draw
// message: it prepares the renderer with its attributes (object, document,
// pen width, colours, line style, fill) and checks its cached extents
// against the view before it sends its primitives. The direct redraw sends
// the same primitives in the same order with the colours and the pen width set once. Both start
// warm: the entities' extents caches were filled by a first redraw, the
// renderer's work arrays exist. Figures report heap allocations per entity
// or primitive (allocs_per_item).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MallocCount.h"
#include "SceneRngImpl.h"
#include "WorldViewImpl.h"
#include "entities/VelCircles.h"
#include "entities/VelLines.h"
#include "entities/VelPaths.h"
#include "tarne.h"

namespace {

using namespace veldb;
using namespace worldview;

constexpr size_t kCount = 100000;
constexpr uint32_t kPen = 1;  // pen width in pixels, on both sides
constexpr uint32_t kLineColour = 0xFF804020, kFillColour = 0xFF208040;

using benchscene::Rng;

// The root of the drawing's entities (no document: the entities take
// their attributes from the scene).
class CRoot final : public CVelEntity {
 public:
  CRoot() : CVelEntity(nullptr, nullptr) {}
};

enum Kind { kLine, kPath, kCircle, kArc, kPoly, kPoint, kKinds };

struct Scene {
  CRoot* root = new CRoot;
  std::vector<CVelEntity*> ents;  // in list order
  std::vector<Kind> kinds;
  Scene() {
    Rng r;
    ents.reserve(kCount);
    for (size_t i = 0; i < kCount; ++i) {
      const auto kind = static_cast<Kind>(i % kKinds);
      const double cx = r.In(20, kWorldW - 20), cy = r.In(20, kWorldH - 20);
      CVelEntity* e = nullptr;
      switch (kind) {
        case kLine: {
          auto* l = new CVelLine2(nullptr, root->Ent());
          l->m_line = {{cx, cy}, {cx + r.In(-40, 40), cy + r.In(-40, 40)}};
          e = l;
          break;
        }
        case kPath: {
          auto* p = new CVelPath2(nullptr, root->Ent());
          double x = cx, y = cy;
          for (int k = 0; k < 100; ++k) {
            p->m_nodes.Append({x, y});
            x = std::fmin(std::fmax(x + r.In(-4, 4), 0), kWorldW);
            y = std::fmin(std::fmax(y + r.In(-4, 4), 0), kWorldH);
          }
          e = p;
          break;
        }
        case kCircle: {
          auto* c = new CVelCir2(nullptr, root->Ent());
          c->m_cir = {{cx, cy}, r.In(2, 15)};
          e = c;
          break;
        }
        case kArc: {
          auto* a = new CVelArc2(nullptr, root->Ent());
          a->m_arc = {{{cx, cy}, r.In(2, 15)}, r.In(0, 6.28), r.In(0.5, 5.5)};
          e = a;
          break;
        }
        case kPoly: {
          auto* p = new CVelPoly2(nullptr, root->Ent());
          const double rad = r.In(3, 12);
          for (int k = 0; k < 6; ++k) {
            const double a = k * 1.0471975512 + r.In(0, 0.5);
            p->m_nodes.Append({cx + rad * std::cos(a), cy + rad * std::sin(a)});
          }
          p->m_nodes.Append(*p->m_nodes.At(0));
          p->m_fill = {1, kFillColour, 0};
          e = p;
          break;
        }
        case kPoint: {
          auto* p = new CVelPoint2(nullptr, root->Ent());
          p->m_pt = {cx, cy};
          e = p;
          break;
        }
        case kKinds:
          break;
      }
      e->Props().color = kLineColour;
      e->Props().weight = kPen;
      ents.push_back(e);
      kinds.push_back(kind);
    }
  }
  ~Scene() { root->Release(); }
};

// The document's redraw: every live entity of the list gets the draw
// message with the view's renderer.
void RedrawEntities(Scene& s, View& v) {
  v.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
  IDbObject* end = s.root->Ent()->DbSLEnd();
  for (IDbObject* o = s.root->Ent()->DbFirstSL(); o && o != end; o = o->DbNextMain())
    if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(v.gd));
}

// The same primitives sent to the renderer directly.
void RedrawDirect(Scene& s, View& v) {
  IMObject* g = AsObj(v.gd);
  g->Msg(MSG_GPClear, 0xFFFFFFFF);
  g->Msg(MSG_GPSetLColor, kLineColour);
  g->Msg(MSG_GPSetFColor, kFillColour);
  g->Msg(MSG_GPSetLWidth, kPen);
  for (size_t i = 0; i < s.ents.size(); ++i) {
    CVelEntity* e = s.ents[i];
    switch (s.kinds[i]) {
      case kLine:
        g->Msg(MSG_GPLine2, MpPtr(&static_cast<CVelLine2*>(e)->m_line));
        break;
      case kPath: {
        auto* p = static_cast<CVelPath2*>(e);
        MSGS_GPPoints2 r{p->m_nodes.Count(), 0, p->m_nodes.Data()};
        g->Msg(MSG_GPPoly2, MpPtr(&r));
        break;
      }
      case kCircle:
        g->Msg(MSG_GPCir2, MpPtr(&static_cast<CVelCir2*>(e)->m_cir));
        break;
      case kArc:
        g->Msg(MSG_GPArc2, MpPtr(&static_cast<CVelArc2*>(e)->m_arc));
        break;
      case kPoly: {
        auto* p = static_cast<CVelPoly2*>(e);
        MSGS_GPPoints2 r{p->m_nodes.Count(), 0, p->m_nodes.Data()};
        g->Msg(MSG_GPFillPgon2, MpPtr(&r));
        g->Msg(MSG_GPPgon2, MpPtr(&r));
        break;
      }
      case kPoint:
        g->Msg(MSG_GPPoint2, MpPtr(&static_cast<CVelPoint2*>(e)->m_pt));
        break;
      case kKinds:
        break;
    }
  }
}

void BM_RedrawEntities(benchmark::State& st) {
  Core core;
  Scene scene;
  View v(true);
  RedrawEntities(scene, v);  // the extents caches and the work arrays exist
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) RedrawEntities(scene, v);
  v.Finish(st, a0, int64_t(st.iterations() * kCount));
}
void BM_RedrawDirect(benchmark::State& st) {
  Core core;
  Scene scene;
  View v(true);
  RedrawDirect(scene, v);
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) RedrawDirect(scene, v);
  v.Finish(st, a0, int64_t(st.iterations() * kCount));
}
BENCHMARK(BM_RedrawEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
