// Redraw of 10,000 dimensions (linear, angular, circular and ordinate, a
// quarter each) into the renderer with a 1920 x 1080 back buffer: each
// dimension formats its value and works out its lines, arcs, arrowheads and
// label. Beside it, the same renderer in the same run draws the very lines,
// arcs and labels (recorded once from the dimensions) sent directly, with
// the same stroke font: the difference is the dimensions' own work. A third
// figure formats the 10,000 values alone.
//
// Arrowheads go through a stand-in for the document's arrowhead drawing
// (two strokes), recorded and replayed like the rest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FontPackImpl.h"
#include "SceneRngImpl.h"
#include "SessionStandInImpl.h"
#include "entities/VelADim2.h"
#include "entities/VelCDim2.h"
#include "entities/VelLDim2.h"
#include "entities/VelODim2.h"
#include "tarne.h"
#include "tarne/GFont.h"

namespace {

using namespace veldb;

// The size the fixture gives the canvas that both drawing figures share.
constexpr int32_t kW = 1920, kH = 1080;
constexpr int kCount = 10000;

// Holds no state, so the recording pass and the timed redraw get the same colour, arrowheads and
// background.
class CHost final : public IDimHost {
 public:
  bool SetDrawAttrs(IGeoProc* gp) override {
    gp->Msg(MSG_GPSetLColor, 0xFF202020);
    return true;
  }
  // Both strokes start at the tip and run back against dir, turned to either side by the half
  // angle atan2(height / 2, length). The length is measured along the stroke: with length 4 and
  // height 2 the half angle is about 0.245 rad, so the ends lie about 3.88 behind the tip and 0.97
  // off the axis.
  void DrawArrowHead(IGeoProc* gp, const ASTY& st, const GPOINT2D& tip, double dir) override {
    for (double side : {-1.0, 1.0}) {
      const double a = dir + 3.14159265358979 + side * std::atan2(st.height / 2, st.length);
      const GLINE2D l{tip, {tip.x + std::cos(a) * st.length, tip.y + std::sin(a) * st.length}};
      gp->Msg(MSG_GPLine2, MpPtr(&l));
    }
  }
  // The same white that the drawing loops clear the canvas to.
  uint32_t BkColor() override { return 0xFFFFFFFF; }
};

// Records what the dimensions send, for the direct replay.
class CRecorder final : public IGeoProc {
 public:
  // One flat record for all kinds: id tells which fields hold data, and the others stay zero. Text
  // is kept as an index because a pointer into a string could dangle when the vector of strings
  // grows.
  struct Op {
    MSGID id;
    GLINE2D line;
    GARC2D arc;
    uint32_t colour;
    GTEXT2D rec;
    uint32_t text;  // index into texts
    uint8_t background;
  };
  void* Msg(MSGDISPATCH) override {
    Op op{idMsg, {}, {}, 0, {}, 0, 0};
    switch (idMsg) {
      case MSG_GPLine2:
        // Copied by value, since the sender's record may be a local, as the line in DrawArrowHead
        // is.
        op.line = *MPARMPTR(const GLINE2D*);
        break;
      case MSG_GPArc2:
        op.arc = *MPARMPTR(const GARC2D*);
        break;
      case MSG_GPSetLColor:
      case MSG_GPSetFColor:
        // A colour travels in mp itself, not behind a pointer.
        op.colour = static_cast<uint32_t>(mp);
        break;
      case MSG_GPText2: {
        const auto* t = MPARMPTR(const MSGS_GPText2*);
        op.rec = *t->rec;
        // Taken before the string is appended, so it is the new string's position: 0 for the first
        // text.
        op.text = static_cast<uint32_t>(texts.size());
        texts.emplace_back(t->text);
        op.background = t->background;
        break;
      }
      case MSG_GPPoly2:
        return nullptr;  // no basic dimensions in the scene
      default:
        return nullptr;  // measuring: the font asks, nothing is drawn
    }
    // Reached only for lines, arcs, the two colour messages and text; the other cases return
    // earlier, so the replay meets no other id.
    ops.push_back(op);
    return nullptr;
  }
  std::vector<Op> ops;
  std::vector<std::u16string> texts;
};

using benchscene::Rng;

// One vector per type, 2,500 dimensions in each, so drawing goes type by type and not in the order
// of creation.
struct Scene {
  std::vector<LDim2> lin;
  std::vector<ADim2> ang;
  std::vector<CDim2> cir;
  std::vector<ODim2> ord;
  // The random draws happen in a fixed order, as braced lists evaluate left to right; adding or
  // moving one shifts the numbers of the dimensions made after it.
  explicit Scene(IMObject* font) {
    Rng r;
    for (int i = 0; i < kCount; ++i) {
      const GPOINT2D p{r.In(20, 940), r.In(20, 520)};
      switch (i % 4) {
        case 0: {
          LDim2 d;
          d.origin = p;
          d.bang = r.In(0, 6.28);
          d.realdist = r.In(-20, 20);
          d.ldrlen0 = r.In(-3, 3);
          d.ldrlen1 = r.In(-3, 3);
          d.dim.style.rec.dflags = DSTYF_TEXT_ALONG;
          d.dim.gfont = font;
          lin.push_back(d);
          break;
        }
        case 1: {
          ADim2 d;
          d.arc = {{p, r.In(2, 10)}, r.In(0, 6.28), r.In(0.2, 3.0)};
          d.flags = ADIMF_EXT0 | ADIMF_EXT1;
          d.dim.gfont = font;
          ang.push_back(d);
          break;
        }
        case 2: {
          CDim2 d;
          d.origin = p;
          const double a = r.In(0, 6.28), rad = r.In(1, 10);
          d.arworg = {p.x + std::cos(a) * rad, p.y + std::sin(a) * rad};
          // This case sees i = 2, 6, 10, 14 and so on, where i % 8 is 2 or 6 in turn, so every
          // second circular dimension gets the diameter flag.
          d.flags = i % 8 == 2 ? CDIMF_DIAMETER : 0;
          d.dim.style.rec.dflags = DSTYF_CENTRE_LINES;
          d.dim.gfont = font;
          cir.push_back(d);
          break;
        }
        default: {
          ODim2 d;
          d.origin = p;
          d.odsets = {{r.In(-10, 10), r.In(1, 3)}, {r.In(-10, 10), r.In(1, 3)}};
          d.dim.gfont = font;
          ord.push_back(d);
          break;
        }
      }
    }
  }
  // Calls fn with four different types, hence the generic lambdas of the callers. The fixed order
  // makes the recording and the redraw send their primitives in the same sequence.
  template <typename Fn>
  void Each(Fn fn) {
    for (auto& d : lin) fn(d);
    for (auto& d : ang) fn(d);
    for (auto& d : cir) fn(d);
    for (auto& d : ord) fn(d);
  }
};

// Records the scene once while being constructed, outside the timed loops. The base class comes
// first, so font is set before the scene hands it to its dimensions.
struct Fixture : benchstand::FontCanvas {
  CHost host;
  Scene* scene = nullptr;
  CRecorder rec;
  std::vector<double> values;
  Fixture() : FontCanvas(kW, kH) {
    scene = new Scene(font);
    scene->Each([&](auto& dim) { dim.Draw(host, &rec); });
    // The signed distances and offsets go in as magnitudes; the four loops together give kCount
    // values.
    for (const LDim2& l : scene->lin) values.push_back(std::fabs(l.realdist));
    for (const ADim2& a : scene->ang) values.push_back(a.arc.sweep);
    for (const CDim2& c : scene->cir) values.push_back(c.Value());
    for (const ODim2& o : scene->ord) values.push_back(std::fabs(o.odsets[0].offset));
  }
  ~Fixture() { delete scene; }
};

// Built on the first call, which each benchmark makes ahead of its loop, and then shared by all
// three.
Fixture& Fix() {
  static Fixture f;
  return f;
}

void BM_Dims_Redraw(benchmark::State& st) {
  Fixture& f = Fix();
  // No return is needed: after SkipWithError the loop below runs zero times.
  if (!f.font) st.SkipWithError("the stroke font stdtext.fnt is missing from the build's pack folder");
  for (auto _ : st) {
    // Clearing is timed here and in the direct replay alike, so it drops out of the difference.
    f.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    f.scene->Each([&](auto& dim) { dim.Draw(f.host, f.gd); });
    benchmark::DoNotOptimize(f.img->ImgGetRaster()->pixels[5]);
  }
  st.SetItemsProcessed(st.iterations() * kCount);
  // Counts recorded messages, colour changes included; a whole label counts as one.
  st.counters["primitives"] = static_cast<double>(f.rec.ops.size());
}

// Needs no earlier redraw, because the recording is made in the fixture; it can be run alone with
// a filter.
void BM_Dims_DirectPrimitives(benchmark::State& st) {
  Fixture& f = Fix();
  if (!f.font) st.SkipWithError("the stroke font stdtext.fnt is missing from the build's pack folder");
  for (auto _ : st) {
    f.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    for (CRecorder::Op& op : f.rec.ops) {
      switch (op.id) {
        case MSG_GPLine2:
          f.gd->Msg(MSG_GPLine2, MpPtr(&op.line));
          break;
        case MSG_GPArc2:
          f.gd->Msg(MSG_GPArc2, MpPtr(&op.arc));
          break;
        case MSG_GPSetLColor:
        case MSG_GPSetFColor:
          f.gd->Msg(op.id, op.colour);
          break;
        case MSG_GPText2: {
          // The record is reused in each iteration, so a valid mark left by one pass would
          // otherwise carry over into the next.
          op.rec.box.valid = 0;
          MSGS_GPText2 t{f.font, &op.rec, f.rec.texts[op.text].c_str(), op.background, {}};
          f.gd->Msg(MSG_GPText2, MpPtr(&t));
          break;
        }
        default:
          break;
      }
    }
    benchmark::DoNotOptimize(f.img->ImgGetRaster()->pixels[5]);
  }
  // Items are dimensions here too, not primitives, so that both rates compare directly.
  st.SetItemsProcessed(st.iterations() * kCount);
  st.counters["primitives"] = static_cast<double>(f.rec.ops.size());
}

void BM_Dims_FormatValues(benchmark::State& st) {
  Fixture& f = Fix();
  const DSTY style;
  std::u16string out;
  // One string serves all the values, with its room reserved before timing starts.
  out.reserve(64);
  for (auto _ : st) {
    // The summed lengths give the formatted text a use, so the work cannot be optimized away.
    size_t total = 0;
    for (double v : f.values) {
      FormatDimValue(&out, u"<>", v, style);
      total += out.size();
    }
    benchmark::DoNotOptimize(total);
  }
  st.SetItemsProcessed(st.iterations() * kCount);
}

}  // namespace

BENCHMARK(BM_Dims_Redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dims_DirectPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dims_FormatValues)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
