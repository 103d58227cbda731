// Redrawing symbols and splines through their entities into the renderer
// (1920 x 1080 back buffer), beside the renderer drawing the same
// primitives sent directly, each pair in the same run:
//
// - 10,000 references to a symbol of 100 lines in 5 levels of nesting (each
//   level 20 lines and a reference to the next), placed over the view: the
//   entities walk the definitions and push their placements on the
//   renderer's transform stack; the peer sends the same 1,000,000 lines with
//   their final coordinates.
// - 10,000 splines of 20 spans each with warm extents caches: the entities
//   have the curve service make their points on every draw (as they keep
//   only their nodes); the peer sends the same point lists as polylines.
//
// Each peer starts from the renderer state an entity's drawing set-up leaves
// (pen width, colours, line style), so both sides rasterise alike.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SceneRngImpl.h"
#include "WorldViewImpl.h"
#include "entities/VelLines.h"
#include "entities/VelSpline.h"
#include "entities/VelSymbol.h"
#include "tarnc/Array.h"
#include "tarnc/GMatrix.h"
#include "tarne.h"

namespace {

using namespace veldb;

using worldview::kWorldH;
using worldview::kWorldW;
constexpr int kRefs = 10000, kLevels = 5, kLinesPerLevel = 20;
constexpr int kSplines = 10000, kSpans = 20;

using benchscene::Rng;

// The document as the symbol references ask it: definitions by name.
class CDoc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileFindSymDef) {
      auto it = defs.find(MPARMPTR(const char16_t*));
      return it == defs.end() ? nullptr : it->second;
    }
    return nullptr;
  }
  void Release() override {}
  IDocFile* Doc() { return reinterpret_cast<IDocFile*>(static_cast<IMObject*>(this)); }
  std::map<std::u16string, IMObject*> defs;
};

// The core system, a renderer bound to a back buffer, and a document.
struct World {
  worldview::Core core;
  worldview::View view{false};
  IBkImage* img = view.img;
  IGeoProc* gd = view.gd;
  CDoc doc;
  CVelGroup* root = nullptr;
  World() {
    gd->Msg(MSG_GPSetLColor, 0xFF804020);
    root = new CVelGroup(doc.Doc(), nullptr);
  }
  ~World() { root->Release(); }
  void Clear() { gd->Msg(MSG_GPClear, 0xFFFFFFFF); }
  void Finish() { benchmark::DoNotOptimize(img->ImgGetRaster()->pixels[5]); }
};

// ---------------------------------------------------------------------------
// Symbols

struct SymbolScene {
  std::vector<CVelSymRef*> refs;
  std::vector<GLINE2D> direct;  // every line as it lands in the view
};

SymbolScene MakeSymbols(World& w) {
  Rng r;
  SymbolScene s;
  // Level k: 20 lines in a 9 x 5 cell and, above the last, a reference to
  // level k + 1 moved a little.
  std::vector<std::vector<GLINE2D>> levels(kLevels);
  const GPOINT2D step{0.05, 0.03};
  for (int k = kLevels - 1; k >= 0; --k) {
    auto* def = new CVelSymDef(w.doc.Doc(), w.root->Ent());
    const std::u16string name = u"L" + std::u16string(1, char16_t(u'0' + k));
    def->SetName(name.c_str());
    w.doc.defs[name] = def;
    for (int i = 0; i < kLinesPerLevel; ++i) {
      auto* line = static_cast<CVelLine2*>(VelMakeEntity(kClassLine2, w.doc.Doc(), def->Ent()));
      const double x = r.In(0, 8), y = r.In(0, 4.5);
      line->m_line = {{x, y}, {x + r.In(-1, 1), y + r.In(-1, 1)}};
      levels[static_cast<size_t>(k)].push_back(line->m_line);
    }
    if (k + 1 < kLevels) {
      auto* ref = new CVelSymRef(w.doc.Doc(), def->Ent());
      const std::u16string next = u"L" + std::u16string(1, char16_t(u'1' + k));
      ref->SetName(next.c_str());
      TMTran(&ref->Matrix(), step.x, step.y, 0);
    }
  }
  const int cols = 100;
  const double cw = kWorldW / cols, ch = kWorldH / (kRefs / cols);
  for (int i = 0; i < kRefs; ++i) {
    const double ox = (i % cols) * cw, oy = (i / cols) * ch;
    auto* ref = new CVelSymRef(w.doc.Doc(), w.root->Ent());
    ref->SetName(u"L0");
    TMScale(&ref->Matrix(), cw / 10, ch / 6, 1);
    TMTran(&ref->Matrix(), ox, oy, 0);
    s.refs.push_back(ref);
    for (int k = 0; k < kLevels; ++k)
      for (const GLINE2D& l : levels[static_cast<size_t>(k)]) {
        auto place = [&](GPOINT2D p) {
          p.x += step.x * k;
          p.y += step.y * k;
          return GPOINT2D{ox + p.x * cw / 10, oy + p.y * ch / 6};
        };
        s.direct.push_back({place(l.start), place(l.end)});
      }
  }
  return s;
}

void BM_SymbolRedraw_Entities(benchmark::State& st) {
  World w;
  SymbolScene s = MakeSymbols(w);
  for (CVelSymRef* ref : s.refs) ref->Msg(MSG_EntDraw, MpPtr(w.gd));  // warm the caches
  for (auto _ : st) {
    w.Clear();
    for (CVelSymRef* ref : s.refs) ref->Msg(MSG_EntDraw, MpPtr(w.gd));
    w.Finish();
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(s.direct.size()));
}
BENCHMARK(BM_SymbolRedraw_Entities)->Unit(benchmark::kMillisecond);

void BM_SymbolRedraw_Direct(benchmark::State& st) {
  World w;
  SymbolScene s = MakeSymbols(w);
  // The renderer in the state the entities leave it in (width, colours, style).
  s.refs[0]->Msg(MSG_EntDraw, MpPtr(w.gd));
  for (auto _ : st) {
    w.Clear();
    for (const GLINE2D& l : s.direct) w.gd->Msg(MSG_GPGLine2, MpPtr(&l));
    w.Finish();
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(s.direct.size()));
}
BENCHMARK(BM_SymbolRedraw_Direct)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Splines

struct SplineScene {
  std::vector<CVelSplineBase*> splines;
  std::vector<IArray*> points;  // each spline's curve points, made once
  ~SplineScene() {
    for (IArray* a : points) a->Release();
  }
};

void MakeSplines(World& w, SplineScene* s) {
  Rng r;
  for (int i = 0; i < kSplines; ++i) {
    auto* sp = static_cast<CVelSplineBase*>(VelMakeEntity(kClassSpline2, w.doc.Doc(), w.root->Ent()));
    double x = r.In(20, kWorldW - 20), y = r.In(20, kWorldH - 20);
    for (int k = 0; k <= kSpans; ++k) {
      const GPOINT2D p{x, y};
      sp->Nodes()->ArAppend(&p, 1);
      x = std::fmin(std::fmax(x + r.In(-6, 6), 0), kWorldW);
      y = std::fmin(std::fmax(y + r.In(-6, 6), 0), kWorldH);
    }
    sp->Head().endparm = kSpans;
    s->splines.push_back(sp);
    s->points.push_back(MakeSplinePoints(sp->Head(), sp->Nodes(), false, false));
  }
}

void BM_SplineRedraw_Entities(benchmark::State& st) {
  World w;
  SplineScene s;
  MakeSplines(w, &s);
  for (CVelSplineBase* sp : s.splines) sp->Msg(MSG_EntDraw, MpPtr(w.gd));  // warm the caches
  for (auto _ : st) {
    w.Clear();
    for (CVelSplineBase* sp : s.splines) sp->Msg(MSG_EntDraw, MpPtr(w.gd));
    w.Finish();
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSplines);
}
BENCHMARK(BM_SplineRedraw_Entities)->Unit(benchmark::kMillisecond);

void BM_SplineRedraw_Direct(benchmark::State& st) {
  World w;
  SplineScene s;
  MakeSplines(w, &s);
  // The renderer in the state the entities leave it in (width, colours, style).
  s.splines[0]->Msg(MSG_EntDraw, MpPtr(w.gd));
  for (auto _ : st) {
    w.Clear();
    for (IArray* a : s.points) {
      MSGS_GPPoints2 p{a->ArCount(), 0, static_cast<const GPOINT2D*>(a->ArData())};
      w.gd->Msg(MSG_GPPoly2, MpPtr(&p));
    }
    w.Finish();
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSplines);
}
BENCHMARK(BM_SplineRedraw_Direct)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
