// The drawing tables and views on the engine's renderer over a 1920 x 1080
// back buffer, each figure beside its peer from the same run:
//
// - The rectangular grid at the worst zoom its 4-pixel rule allows (one
//   line every 4 pixels: 481 vertical and 271 horizontal lines), beside the
//   same coloured lines sent to the renderer directly.
// - A hatch fill of the whole 1920 x 1080 view at one line a pixel (1,080
//   horizontal lines), beside the same lines sent to the renderer directly.
// - A view regenerating 100,000 objects on 20 layers of which 5 are hidden,
//   beside the same view over a drawing of only the 75,000 visible objects:
//   hidden layers cost nothing when the two figures agree.
#include <benchmark/benchmark.h>

#include <vector>

#include "tables/FStyleTbl.h"
#include "tables/Grid0.h"
#include "tables/LayerTbl.h"
#include "tarnc/SystemM.h"
#include "tarne.h"
#include "views/DocMsgs.h"
#include "views/VelView.h"

namespace {

using namespace veldb;

constexpr int32_t kW = 1920, kH = 1080;

struct Surface {
  IBkImage* img = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* d = MakeDraw(img);
  RECT rc{0, 0, kW - 1, kH - 1};
  Surface() { img->ImgSetDraw(d); }
  ~Surface() {
    img->ImgSetDraw(nullptr);
    d->Release();
    img->Release();
  }
};

// Fits the renderer to a world box, two-dimensional, no margin.
void Fit(IGeoProc* gd, Surface& s, double w, double h) {
  MSGS_GPSetDevice sd{s.d, &s.rc, 96, 96};
  gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
  const GEXT3 box{{0, 0, 0}, {w, h, 0}, 1, {}};
  MSGS_GPStdView sv{12, 0, &box, 0, {}};
  gd->Msg(MSG_GPStdView, MpPtr(&sv));
}

// Keeps the lines a grid sends, with their colours.
class Collect final : public IGeoProc {
 public:
  IGeoProc* inner;
  struct Line {
    uint32_t colour;
    GLINE2D line;
  };
  std::vector<Line> lines;
  uint32_t colour = 0;
  explicit Collect(IGeoProc* p) : inner(p) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPSetLColor) colour = static_cast<uint32_t>(mp);
    if (idMsg == MSG_GPLine2) lines.push_back({colour, *MPARMPTR(const GLINE2D*)});
    return inner->Msg(idMsg, mp);
  }
  void Release() override {}
};

struct GridScene {
  Surface s;
  IGeoProc* gd = MakeGDraw(nullptr);
  ITableDoc doc;
  CVelGrid0 grid{&doc};
  GridScene() {
    // 4 pixels a unit: a spacing of 1 is the closest grid drawn.
    Fit(gd, s, kW / 4.0, kH / 4.0);
    double px = 0;
    gd->Msg(MSG_GPPixelSize, MpPtr(&px));
    grid.spacing = {4 * px, 4 * px, 4 * px};
    grid.DataChanged(nullptr);
  }
  ~GridScene() { gd->Release(); }
};

void BM_GridWorstZoom_Grid(benchmark::State& st) {
  GridScene g;
  Collect c(g.gd);
  g.grid.Draw(&c);
  for (auto _ : st) {
    g.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    g.grid.Draw(g.gd);
  }
  st.counters["lines"] = double(c.lines.size());
  st.SetItemsProcessed(int64_t(st.iterations() * c.lines.size()));
}
BENCHMARK(BM_GridWorstZoom_Grid)->Unit(benchmark::kMillisecond);

void BM_GridWorstZoom_DirectLines(benchmark::State& st) {
  GridScene g;
  Collect c(g.gd);
  g.grid.Draw(&c);
  for (auto _ : st) {
    g.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    for (const auto& l : c.lines) {
      g.gd->Msg(MSG_GPSetLColor, l.colour);
      g.gd->Msg(MSG_GPLine2, MpPtr(&l.line));
    }
  }
  st.counters["lines"] = double(c.lines.size());
  st.SetItemsProcessed(int64_t(st.iterations() * c.lines.size()));
}
BENCHMARK(BM_GridWorstZoom_DirectLines)->Unit(benchmark::kMillisecond);

// Just past the limit the grid draws nothing: what the refusal costs.
void BM_GridPastTheLimit(benchmark::State& st) {
  GridScene g;
  g.grid.spacing.x *= 0.999;
  g.grid.DataChanged(nullptr);
  for (auto _ : st) benchmark::DoNotOptimize(g.grid.Draw(g.gd));
}
BENCHMARK(BM_GridPastTheLimit);

// --- hatch fill

struct HatchScene {
  Surface s;
  IGeoProc* gd = MakeGDraw(nullptr);
  ITableDoc doc;
  CVelFStyleTbl table{&doc, false};
  CVelFStyle3* hatch = static_cast<CVelFStyle3*>(table.Add(kFSHatch, u"lines", 0));
  double bounds[4] = {0, kH, kW, 0};
  HatchScene() {
    Fit(gd, s, kW, kH);  // one world unit a pixel
    double px = 0;
    gd->Msg(MSG_GPPixelSize, MpPtr(&px));
    hatch->sets = {{{}, 0, 0, 0, 0, static_cast<float>(px)}};
    gd->Msg(MSG_GPSetFColor, 0xFF204080);
  }
  ~HatchScene() { gd->Release(); }
};

void BM_HatchFill1080p_1px(benchmark::State& st) {
  HatchScene h;
  Collect c(h.gd);
  h.hatch->PaintArea(&c, h.bounds);
  for (auto _ : st) h.hatch->PaintArea(h.gd, h.bounds);
  st.counters["lines"] = double(c.lines.size());
  st.SetItemsProcessed(int64_t(st.iterations() * c.lines.size()));
}
BENCHMARK(BM_HatchFill1080p_1px)->Unit(benchmark::kMillisecond);

void BM_HatchFill1080p_DirectLines(benchmark::State& st) {
  HatchScene h;
  Collect c(h.gd);
  h.hatch->PaintArea(&c, h.bounds);
  h.gd->Msg(MSG_GPSetLColor, 0xFF204080);
  for (auto _ : st)
    for (const auto& l : c.lines) h.gd->Msg(MSG_GPLine2, MpPtr(&l.line));
  st.counters["lines"] = double(c.lines.size());
  st.SetItemsProcessed(int64_t(st.iterations() * c.lines.size()));
}
BENCHMARK(BM_HatchFill1080p_DirectLines)->Unit(benchmark::kMillisecond);

// --- a view's regeneration

// An object on a layer: visible while its layer is not hidden; draws one
// short line.
class LayerObj final : public CDbObject {
 public:
  LayerObj(IMObject* parent, const CVelLayer* layer, GLINE2D line)
      : CDbObject(parent, 0), m_layer(layer), m_line(line) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EntIsVisible:
        return RtnBool(!m_layer->hidden);
      case MSG_EntDraw:
        MPARMPTR(IMObject*)->Msg(MSG_GPLine2, MpPtr(&m_line));
        return nullptr;
    }
    return CDbObject::Msg(idMsg, mp);
  }

 private:
  const CVelLayer* m_layer;
  GLINE2D m_line;
};

class ListObj final : public CDbObject {
 public:
  ListObj() : CDbObject(nullptr, 0) {}
};

class RegenDoc final : public IMObject {
 public:
  ListObj* ents = new ListObj;
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    if (idMsg == MSG_DocFileGetEntList) return static_cast<IMObject*>(ents);
    if (idMsg == MSG_DocFileGetBkColor) return RtnU32(0xFFFFFFFF);
    return nullptr;
  }
  void Release() override {}
  ~RegenDoc() override { ents->Release(); }
};

struct RegenScene {
  ITableDoc tdoc;
  CVelLayerTbl layers{&tdoc, false};
  RegenDoc doc;
  Surface s;
  CVelView* view = nullptr;
  size_t drawn = 0;
  // all: 100,000 objects on 20 layers, 5 hidden; otherwise only the
  // 75,000 objects of the shown layers.
  explicit RegenScene(bool all) {
    std::vector<CVelLayer*> ls;
    for (int i = 0; i < 20; ++i) {
      ls.push_back(layers.Add(u"layer", -1));
      ls.back()->hidden = i % 4 == 3;
    }
    uint32_t seed = 1;
    for (int i = 0; i < 100000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const double x = (seed >> 8) % 1900, y = (seed >> 4) % 1060;
      CVelLayer* l = ls[size_t(i) % ls.size()];
      if (!all && l->hidden) continue;
      new LayerObj(doc.ents, l, {{x, y}, {x + 12, y + 7}});
      drawn += !l->hidden;
    }
    view = new CVelView(&doc, nullptr, nullptr);
    MSGS_CnvSetDevice dev{s.d, &s.rc};
    view->Msg(MSG_CnvSetDevice, MpPtr(&dev));
    GVIEW v = *view->State();
    v.centre = {kW / 2.0, kH / 2.0, 0};
    v.width = kW;
    v.height = kH;
    view->Msg(MSG_ViewSetState, MpPtr(&v));
  }
  ~RegenScene() { view->Release(); }
};

void Regen(benchmark::State& st, bool all) {
  RegenScene r(all);
  for (auto _ : st) r.view->Msg(MSG_ViewRegen, MpBool(false));
  st.counters["drawn"] = double(r.drawn);
  st.SetItemsProcessed(int64_t(st.iterations() * r.drawn));
}
void BM_ViewRegen_100k_5of20Hidden(benchmark::State& st) { Regen(st, true); }
void BM_ViewRegen_75kVisibleOnly(benchmark::State& st) { Regen(st, false); }
BENCHMARK(BM_ViewRegen_100k_5of20Hidden)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRegen_75kVisibleOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  GetGPAdr();
  InitGPPtrs();
  InitConApp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  return 0;
}
