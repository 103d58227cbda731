// Stroke text: 100,000 characters of "stdtext.fnt" text (500 lines of 200)
// stroked by the font into the renderer, beside the same line segments,
// recorded once in world units, sent to the same renderer directly, and
// beside cairo stroking the same segments through the same world-to-device
// transform, one pixel wide. All draw into 1920 x 1080 buffers without
// anti-aliasing in the same run. Between ours, the difference is the font's
// work: the record walk, the scaling and the transformation stack. cairo's
// pixels are compared with the font's before anything is timed.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FontPackImpl.h"
#include "SessionStandInImpl.h"
#include "tarne.h"
#include "tarne/GFont.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;
constexpr int kLines = 500, kPerLine = 200;

// Records the font's segments in world units, through its own stack.
class CRecorder final : public IGeoProc {
 public:
  CRecorder() : m_tms(MakeTMStack()) {}
  ~CRecorder() override { m_tms->Release(); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPGetTMStack) return m_tms;
    if (idMsg != MSG_GPLine2) return nullptr;
    GLINE2D l = *MPARMPTR(const GLINE2D*);
    m_tms->Msg(MSG_TMSTformP2, MpPtr(&l.start));
    m_tms->Msg(MSG_TMSTformP2, MpPtr(&l.end));
    lines.push_back(l);
    return nullptr;
  }
  std::vector<GLINE2D> lines;

 private:
  ITMStack* m_tms;
};

struct Text {
  std::u16string line;
  std::vector<GTEXT2D> recs;
  Text() {
    for (int i = 0; i < kPerLine; ++i) line += static_cast<char16_t>(u'!' + (i * 7) % 94);
    for (int k = 0; k < kLines; ++k) {
      GTEXT2D r{};
      r.height = 2.0;
      r.spacing = 1.0;
      r.origin = {2.0, 538.0 - k * 1.07, 0};
      r.orient = {1, 0, 0, 0};
      recs.push_back(r);
    }
  }
};

struct Fixture : benchstand::FontCanvas {
  Text text;
  std::vector<GLINE2D> segments;
  std::vector<size_t> lineEnds;  // per text line: the end of its segments
  cairo_matrix_t toDevice{};     // world to cairo's device space
  Fixture() : FontCanvas(kW, kH) {
    gd->Msg(MSG_GPSetLColor, 0xFF202020);
    CRecorder rec;
    for (const GTEXT2D& r : text.recs) {
      MSGS_GFontDraw dr{&rec, &r, text.line.c_str()};
      font->Msg(MSG_GFontDraw2, MpPtr(&dr));
      lineEnds.push_back(rec.lines.size());
    }
    segments = std::move(rec.lines);
    // The renderer's own map, world to view to device (a point lands on the
    // pixel nearest its device position); cairo's pixel centres lie half a
    // pixel on from ours, so the same pixel answers the same point.
    GPVIEWINFO vi{};
    gd->Msg(MSG_GPGetViewInfo, MpPtr(&vi));
    const auto* w2v = static_cast<const TMATD*>(gd->Msg(MSG_GPGetViewTM, 0));
    auto dev = [&](double x, double y) {
      GPOINT3D q{x, y, 0};
      TFormP3(w2v, &q);
      return GPOINT2D{(q.x / vi.winWidth + 0.5) * vi.devWidth + vi.x0 + 0.5,
                      (1.0 - (q.y / vi.winHeight + 0.5)) * vi.devHeight + vi.y0 + 0.5};
    };
    const GPOINT2D o = dev(0, 0), ex = dev(1, 0), ey = dev(0, 1);
    cairo_matrix_init(&toDevice, ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y);
  }
};

Fixture& Fix() {
  static Fixture f;
  return f;
}

// cairo's side: an ARGB32 surface, opaque, painted white like our back
// buffer, the segments stroked one pixel wide in the same colour.
struct Cairo {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  Cairo() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  // One path of all a text line's segments in world units, built through the
  // transform and stroked under the identity, so the pen is one pixel.
  void Draw(const Fixture& f) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
    size_t k = 0;
    for (size_t end : f.lineEnds) {
      cairo_set_matrix(cr, &f.toDevice);
      for (; k < end; ++k) {
        const GLINE2D& l = f.segments[k];
        cairo_move_to(cr, l.start.x, l.start.y);
        cairo_line_to(cr, l.end.x, l.end.y);
      }
      cairo_identity_matrix(cr);
      cairo_stroke(cr);
    }
    cairo_surface_flush(s);
  }
};

Cairo& CairoSide() {
  static Cairo c;
  return c;
}

void DrawFont(Fixture& f) {
  f.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
  for (const GTEXT2D& r : f.text.recs) {
    MSGS_GFontDraw dr{f.gd, &r, f.text.line.c_str()};
    f.font->Msg(MSG_GFontDraw2, MpPtr(&dr));
  }
}

// The font's pixels beside cairo's, each side drawn once: the inked pixels
// of each, those that differ, and those that differ with no like pixel
// among the eight around them (more than the two rules' rounding).
struct PixelCompare {
  double oursPx = 0, cairoPx = 0, differ = 0, differApart = 0;
};
const PixelCompare& Compared() {
  static const PixelCompare cmp = [] {
    Fixture& f = Fix();
    Cairo& c = CairoSide();
    DrawFont(f);
    c.Draw(f);
    const IMGRASTER* r = f.img->ImgGetRaster();
    const uint8_t* cd = cairo_image_surface_get_data(c.s);
    const int stride = cairo_image_surface_get_stride(c.s);
    std::vector<uint8_t> a(size_t(kW) * kH), b(size_t(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        uint32_t v;
        std::memcpy(&v, cd + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
        a[size_t(y) * kW + size_t(x)] =
            (r->pixels[size_t(kH - 1 - y) * kW + size_t(x)] & 0xFFFFFFu) != 0xFFFFFFu;
        b[size_t(y) * kW + size_t(x)] = (v & 0xFFFFFFu) != 0xFFFFFFu;
      }
    auto near = [](const std::vector<uint8_t>& m, int32_t x, int32_t y) {
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t u = x + dx, w = y + dy;
          if (u >= 0 && u < kW && w >= 0 && w < kH && m[size_t(w) * kW + size_t(u)]) return true;
        }
      return false;
    };
    PixelCompare out;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const uint8_t va = a[size_t(y) * kW + size_t(x)], vb = b[size_t(y) * kW + size_t(x)];
        out.oursPx += va;
        out.cairoPx += vb;
        if (va != vb) {
          out.differ += 1;
          out.differApart += va ? !near(b, x, y) : !near(a, x, y);
        }
      }
    return out;
  }();
  return cmp;
}

void Report(benchmark::State& st) {
  const Fixture& f = Fix();
  const PixelCompare& cmp = Compared();
  st.SetItemsProcessed(st.iterations() * kLines * kPerLine);
  st.counters["segments"] = static_cast<double>(f.segments.size());
  st.counters["ours_px"] = cmp.oursPx;
  st.counters["cairo_px"] = cmp.cairoPx;
  st.counters["differ_px"] = cmp.differ;
  st.counters["differ_apart_px"] = cmp.differApart;
}

void BM_StrokeText_Font(benchmark::State& st) {
  Fixture& f = Fix();
  Compared();
  for (auto _ : st) {
    DrawFont(f);
    benchmark::DoNotOptimize(f.img->ImgGetRaster()->pixels[5]);
  }
  Report(st);
}

void BM_StrokeText_Segments(benchmark::State& st) {
  Fixture& f = Fix();
  Compared();
  for (auto _ : st) {
    f.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    for (const GLINE2D& l : f.segments) f.gd->Msg(MSG_GPLine2, MpPtr(&l));
    benchmark::DoNotOptimize(f.img->ImgGetRaster()->pixels[5]);
  }
  Report(st);
}

void BM_StrokeText_Cairo(benchmark::State& st) {
  Fixture& f = Fix();
  Cairo& c = CairoSide();
  Compared();
  for (auto _ : st) {
    c.Draw(f);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(c.s)[5]);
  }
  Report(st);
}

}  // namespace

BENCHMARK(BM_StrokeText_Font)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeText_Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeText_Cairo)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
