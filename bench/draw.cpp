// The software rasteriser beside cairo's image surfaces (ARGB32) drawing the
// same shapes into a 1920 x 1080 buffer, each pair in the same run. Where our
// primitive has no anti-aliasing (polygon fills) cairo runs without it too.
// Every figure also reports heap allocations per primitive, counted at the
// malloc level (allocs_per_item), once the buffers exist.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "MallocCount.h"
#include "SceneRngImpl.h"
#include "tarnw.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;

using benchscene::Rng;

void Report(benchmark::State& st, uint64_t allocs, int64_t items) {
  st.SetItemsProcessed(items);
  st.counters["allocs_per_item"] = items ? double(allocs) / double(items) : 0;
}

struct Ours {
  IBkImage* img = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* d = MakeDraw(img);
  Ours() {
    img->ImgSetDraw(d);
    d->Msg(MSG_DrawAntialiasOn, 0);
    d->SetPenColor(0xFF204080);
    d->SetFillColor(0xFF408020);
    d->SetMode(1);
  }
  ~Ours() {
    img->ImgSetDraw(nullptr);
    d->Release();
    img->Release();
  }
  // Reads the buffer, so that no drawing can be dropped, and reports the
  // allocations since a0 per item.
  void Finish(benchmark::State& st, uint64_t a0, int64_t items) {
    benchmark::DoNotOptimize(img->ImgGetRaster()->pixels[5]);
    Report(st, mallocs::Count() - a0, items);
  }
};

struct Theirs {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  Theirs() { cairo_set_source_rgba(cr, 0x80 / 255.0, 0x40 / 255.0, 0x20 / 255.0, 1.0); }
  ~Theirs() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  // A path through n points, at the pixels' centres where our integer
  // coordinates draw.
  void Path(const POINT* p, size_t n) {
    cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);
    for (size_t k = 1; k < n; ++k) cairo_line_to(cr, p[k].x + 0.5, p[k].y + 0.5);
  }
  // Flushes and reads the surface, so that no drawing can be dropped, and
  // reports the allocations since a0 per item.
  void Finish(benchmark::State& st, uint64_t a0, int64_t items) {
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s)[5]);
    Report(st, mallocs::Count() - a0, items);
  }
};

// The share of pixels inked by one side and not the other, of those inked
// by either, allowing one pixel along the row: both sides draw once into clear buffers before the timing, so
// that a figure whose peer drew something else is refused.
double InkDiff(Ours& o, Theirs& t, const std::function<void()>& ours, const std::function<void()>& theirs) {
  const IMGRASTER* r = o.img->ImgGetRaster();
  std::fill(r->pixels, r->pixels + size_t(kW) * kH, 0xFF000000u);
  cairo_save(t.cr);
  cairo_set_operator(t.cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(t.cr);
  cairo_restore(t.cr);
  ours();
  theirs();
  cairo_surface_flush(t.s);
  const uint8_t* c = cairo_image_surface_get_data(t.s);
  const int stride = cairo_image_surface_get_stride(t.s);
  // The rules differ at the edges (our spans include both crossings, cairo
  // samples pixel centres): a pixel counts as different only when the other
  // side has no like pixel beside it on the row.
  std::vector<uint8_t> a(size_t(kW) * kH), b(size_t(kW) * kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint32_t v;
      std::memcpy(&v, c + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      a[size_t(y) * kW + size_t(x)] = (r->pixels[size_t(kH - 1 - y) * kW + size_t(x)] & 0xFFFFFFu) != 0;
      b[size_t(y) * kW + size_t(x)] = (v >> 24) != 0;
    }
  auto near = [](const std::vector<uint8_t>& m, int32_t x, int32_t y, uint8_t want) {
    for (int32_t dx = -1; dx <= 1; ++dx)
      if (x + dx >= 0 && x + dx < kW && m[size_t(y) * kW + size_t(x + dx)] == want) return true;
    return false;
  };
  size_t either = 0, differ = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint8_t va = a[size_t(y) * kW + size_t(x)], vb = b[size_t(y) * kW + size_t(x)];
      either += va || vb;
      differ += va != vb && (!near(b, x, y, va) || !near(a, x, y, vb));
    }
  return either ? 100.0 * double(differ) / double(either) : 0.0;
}

// Refuses the figure when the two sides drew more than limit % apart.
bool SameWork(benchmark::State& st, double pct, double limit) {
  st.counters["ink_differs_pct"] = pct;
  if (pct <= limit) return true;
  st.SkipWithError("the peer's output differs from ours");
  return false;
}

// 100,000 anti-aliased lines of width 1 at random. The two sides do not ink
// the same pixels: ours blends a pair of pixels a step across the ideal line
// (one pixel a step on the axes and at 45 degrees, where a diagonal of 500
// steps inks 500 pixels), cairo every pixel the one-pixel-wide stroke
// touches (1,501 on that diagonal). Each figure therefore reports the pixels
// each side inks per line, counted from both rasters in the same run, and
// the time per inked pixel.
std::vector<POINT> RandomPoints(size_t n) {
  Rng r;
  std::vector<POINT> p(n);
  for (POINT& q : p) q = {r.In(kW), r.In(kH)};
  return p;
}
constexpr size_t kLines = 100000;

// The calling thread's CPU time in seconds: the figures per pixel and the
// ratios below hold on a loaded machine, where the wall clock runs on while
// another process has the core.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void LinesOurs(Ours& o, const std::vector<POINT>& p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) o.d->Line(p[2 * i].x, p[2 * i].y, p[2 * i + 1].x, p[2 * i + 1].y);
}
void LinesCairo(Theirs& t, const std::vector<POINT>& p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    cairo_move_to(t.cr, p[2 * i].x + 0.5, p[2 * i].y + 0.5);
    cairo_line_to(t.cr, p[2 * i + 1].x + 0.5, p[2 * i + 1].y + 0.5);
    cairo_stroke(t.cr);
  }
}

// The mean pixels each side inks per line over the first 2,000 lines, each
// drawn alone into a clear buffer: the pixels of its box (and a margin of
// two) that changed, counted and cleared again.
struct LinePixels {
  double ours = 0, cairo = 0;
};
const LinePixels& PixelsPerLine() {
  static const LinePixels counted = [] {
    constexpr size_t kSample = 2000;
    Ours o;
    Theirs t;
    cairo_set_line_width(t.cr, 1.0);
    const auto p = RandomPoints(2 * kLines);
    const IMGRASTER* r = o.img->ImgGetRaster();
    std::fill(r->pixels, r->pixels + size_t(kW) * kH, 0xFF000000u);
    cairo_save(t.cr);
    cairo_set_operator(t.cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(t.cr);
    cairo_restore(t.cr);
    const int stride = cairo_image_surface_get_stride(t.s);
    uint64_t ours = 0, theirs = 0;
    for (size_t i = 0; i < kSample; ++i) {
      LinesOurs(o, p, i, i + 1);
      LinesCairo(t, p, i, i + 1);
      cairo_surface_flush(t.s);
      uint8_t* c = cairo_image_surface_get_data(t.s);
      const int32_t x0 = std::max(0, std::min(p[2 * i].x, p[2 * i + 1].x) - 2),
                    x1 = std::min(kW - 1, std::max(p[2 * i].x, p[2 * i + 1].x) + 2),
                    y0 = std::max(0, std::min(p[2 * i].y, p[2 * i + 1].y) - 2),
                    y1 = std::min(kH - 1, std::max(p[2 * i].y, p[2 * i + 1].y) + 2);
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
          uint32_t& a = r->pixels[size_t(kH - 1 - y) * kW + size_t(x)];
          ours += a != 0xFF000000u;
          a = 0xFF000000u;
          uint8_t* b = c + size_t(y) * size_t(stride) + size_t(x) * 4;
          uint32_t v;
          std::memcpy(&v, b, 4);
          theirs += v != 0;
          std::memset(b, 0, 4);
        }
      cairo_surface_mark_dirty(t.s);
    }
    return LinePixels{double(ours) / kSample, double(theirs) / kSample};
  }();
  return counted;
}
void ReportLinePixels(benchmark::State& st, double own, double seconds) {
  const LinePixels& px = PixelsPerLine();
  st.counters["ours_px_per_line"] = px.ours;
  st.counters["cairo_px_per_line"] = px.cairo;
  if (seconds > 0) st.counters["ns_per_px"] = seconds * 1e9 / (double(st.iterations()) * kLines * own);
}

void BM_Lines_Ours(benchmark::State& st) {
  Ours o;
  auto p = RandomPoints(2 * kLines);
  o.d->Line(0, 0, 10, 3);  // buffers exist
  uint64_t a0 = mallocs::Count();
  const double t0 = ThreadSeconds();
  for (auto _ : st) LinesOurs(o, p, 0, kLines);
  const double spent = ThreadSeconds() - t0;
  o.Finish(st, a0, int64_t(st.iterations() * kLines));
  ReportLinePixels(st, PixelsPerLine().ours, spent);
}
void BM_Lines_Cairo(benchmark::State& st) {
  Theirs t;
  auto p = RandomPoints(2 * kLines);
  cairo_set_line_width(t.cr, 1.0);
  uint64_t a0 = mallocs::Count();
  const double t0 = ThreadSeconds();
  for (auto _ : st) LinesCairo(t, p, 0, kLines);
  const double spent = ThreadSeconds() - t0;
  t.Finish(st, a0, int64_t(st.iterations() * kLines));
  ReportLinePixels(st, PixelsPerLine().cairo, spent);
}
BENCHMARK(BM_Lines_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_Cairo)->Unit(benchmark::kMillisecond);

// Both sides in one benchmark, the 100,000 lines in turn, so that the ratios
// come from the same moments of the same run: ours_vs_cairo is the time
// ratio, ours_vs_cairo_per_px the ratio of the times per inked pixel (CPU
// times of this thread).
void BM_LinesBeside(benchmark::State& st) {
  Ours o;
  Theirs t;
  cairo_set_line_width(t.cr, 1.0);
  auto p = RandomPoints(2 * kLines);
  const LinePixels& px = PixelsPerLine();
  double sec[2] = {0, 0};
  auto timed = [&](int k, auto&& draw) {
    const double t0 = ThreadSeconds();
    draw();
    sec[k] += ThreadSeconds() - t0;
  };
  for (auto _ : st) {
    timed(0, [&] { LinesOurs(o, p, 0, kLines); });
    timed(1, [&] { LinesCairo(t, p, 0, kLines); });
  }
  o.Finish(st, 0, 0);
  cairo_surface_flush(t.s);
  benchmark::DoNotOptimize(cairo_image_surface_get_data(t.s)[5]);
  const double n = double(st.iterations());
  st.counters["ours_ms"] = sec[0] / n * 1e3;
  st.counters["cairo_ms"] = sec[1] / n * 1e3;
  st.counters["ours_px_per_line"] = px.ours;
  st.counters["cairo_px_per_line"] = px.cairo;
  st.counters["ours_vs_cairo"] = sec[1] > 0 ? sec[0] / sec[1] : 0;
  st.counters["ours_vs_cairo_per_px"] =
      sec[1] > 0 && px.ours > 0 ? (sec[0] / px.ours) / (sec[1] / px.cairo) : 0;
}
BENCHMARK(BM_LinesBeside)->Unit(benchmark::kMillisecond);

// 10,000 filled hexagons with anti-aliased outlines: both sides fill the
// polygon without anti-aliasing in the fill colour and draw its outline with
// a one-pixel anti-aliased pen in the pen colour, as the context's pie does.
constexpr size_t kHex = 10000;
std::vector<POINT> Hexagons() {
  Rng r;
  std::vector<POINT> p;
  for (size_t i = 0; i < kHex; ++i) {
    int32_t cx = r.In(kW), cy = r.In(kH), rad = 5 + r.In(20);
    for (int k = 0; k <= 6; ++k) {
      double a = k * M_PI / 3;
      p.push_back(
          {cx + int32_t(std::lround(rad * std::cos(a))), cy + int32_t(std::lround(rad * std::sin(a)))});
    }
  }
  return p;
}
void HexagonsOurs(Ours& o, std::vector<POINT>& p) {
  for (size_t i = 0; i < kHex; ++i) {
    MSGS_DrawPoints f{&p[7 * i], 6};
    o.d->Msg(MSG_DrawFillPolygon, MpPtr(&f));
    MSGS_DrawPolylinePen pen{&p[7 * i], 7, 0};
    o.d->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  }
}
void HexagonsCairo(Theirs& t, std::vector<POINT>& p) {
  cairo_set_line_width(t.cr, 1.0);
  for (size_t i = 0; i < kHex; ++i) {
    t.Path(&p[7 * i], 6);
    cairo_close_path(t.cr);
    cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(t.cr, 0x20 / 255.0, 0x80 / 255.0, 0x40 / 255.0);
    cairo_fill_preserve(t.cr);
    cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_source_rgb(t.cr, 0x80 / 255.0, 0x40 / 255.0, 0x20 / 255.0);
    cairo_stroke(t.cr);
  }
}
void BM_Hexagons_Ours(benchmark::State& st) {
  Ours o;
  Theirs t;
  auto p = Hexagons();
  if (!SameWork(st,
                InkDiff(
                    o, t, [&] { HexagonsOurs(o, p); }, [&] { HexagonsCairo(t, p); }),
                10))
    return;
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) HexagonsOurs(o, p);
  o.Finish(st, a0, int64_t(st.iterations() * kHex));
}
void BM_Hexagons_Cairo(benchmark::State& st) {
  Ours o;
  Theirs t;
  auto p = Hexagons();
  if (!SameWork(st,
                InkDiff(
                    o, t, [&] { HexagonsOurs(o, p); }, [&] { HexagonsCairo(t, p); }),
                10))
    return;
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) HexagonsCairo(t, p);
  t.Finish(st, a0, int64_t(st.iterations() * kHex));
}
BENCHMARK(BM_Hexagons_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hexagons_Cairo)->Unit(benchmark::kMillisecond);

// Filled rectangles over the whole buffer, opaque (arg 255) and translucent (arg 128), beside memset.
void BM_FillRect_Ours(benchmark::State& st) {
  Ours o;
  o.d->SetFillColor(uint32_t(st.range(0)) << 24 | 0x408020);
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.d->FillRect(0, 0, kW - 1, kH - 1);
  o.Finish(st, a0, int64_t(st.iterations()));
  st.counters["Mpixels/s"] =
      benchmark::Counter(double(st.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}
void BM_FillRect_Cairo(benchmark::State& st) {
  Theirs t;
  cairo_set_source_rgba(t.cr, 0x20 / 255.0, 0x80 / 255.0, 0x40 / 255.0, st.range(0) / 255.0);
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) {
    cairo_rectangle(t.cr, 0, 0, kW, kH);
    cairo_fill(t.cr);
  }
  t.Finish(st, a0, int64_t(st.iterations()));
  st.counters["Mpixels/s"] =
      benchmark::Counter(double(st.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}
void BM_FillRect_Memset(benchmark::State& st) {
  std::vector<uint32_t> buf(size_t(kW) * kH);
  for (auto _ : st) {
    std::memset(buf.data(), int(st.iterations() & 0x7F), buf.size() * 4);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(buf[5]);
  st.counters["Mpixels/s"] =
      benchmark::Counter(double(st.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillRect_Ours)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRect_Cairo)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRect_Memset)->Unit(benchmark::kMillisecond);

// One polygon over the whole buffer with 10, 1,000 and 10,000 vertices, even-odd, without anti-aliasing.
std::vector<POINT> Star(int64_t n) {
  Rng r;
  std::vector<POINT> p(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    double a = 2 * M_PI * double(i) / double(n), rad = 100 + r.In(440);
    p[size_t(i)] = {kW / 2 + int32_t(rad * std::cos(a) * 1.7), kH / 2 + int32_t(rad * std::sin(a))};
  }
  return p;
}
void PolygonCairo(Theirs& t, const std::vector<POINT>& p) {
  t.Path(p.data(), p.size());
  cairo_close_path(t.cr);
  cairo_fill(t.cr);
}

// The exact even-odd fill of a polygon of integer vertices sampled at pixel
// centres, worked out here on its own, apart from either rasteriser. Pixel
// (x, y) is the point (x, y) of the polygon's coordinates (cairo's path is
// drawn half a pixel on, so its centres fall there too). A centre on an edge
// belongs to the side to its right and below: an edge counts for a row when
// its ends lie on either side of y (y1 <= y < y2, either way up), and a
// centre is left of its crossing when x < xc, compared exactly in integers.
std::vector<uint8_t> EvenOddReference(const std::vector<POINT>& p) {
  std::vector<uint8_t> in(size_t(kW) * kH, 0);
  std::vector<int64_t> firstRight;  // per crossing: the first column not left of it
  for (int64_t y = 0; y < kH; ++y) {
    firstRight.clear();
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      int64_t x1 = p[j].x, y1 = p[j].y, x2 = p[i].x, y2 = p[i].y;
      if ((y1 <= y) == (y2 <= y)) continue;
      if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      // x < x1 + (y - y1)(x2 - x1) / (y2 - y1), with y2 > y1, holds for x
      // below the ceiling of the right side.
      const int64_t num = x1 * (y2 - y1) + (y - y1) * (x2 - x1), den = y2 - y1;
      const int64_t fl = num >= 0 ? num / den : -((-num + den - 1) / den);
      firstRight.push_back(fl * den == num ? fl : fl + 1);
    }
    std::sort(firstRight.begin(), firstRight.end());
    // A centre is inside when an odd number of crossings lie right of it.
    for (size_t k = 0; k + 1 < firstRight.size(); k += 2) {
      const int64_t a = std::max<int64_t>(firstRight[k], 0), b = std::min<int64_t>(firstRight[k + 1], kW);
      for (int64_t x = a; x < b; ++x) in[size_t(y) * kW + size_t(x)] = 1;
    }
  }
  return in;
}

// The pixels of each side that differ from the exact fill, counted exactly:
// both fill once into clear buffers before anything is timed. Ours must ink
// exactly the exact fill's pixels, or nothing is timed; cairo's count is
// reported beside the times.
bool PolygonAgainstReference(benchmark::State& st, Ours& o, Theirs& t, MSGS_DrawPoints& f,
                             const std::vector<POINT>& p) {
  cairo_set_fill_rule(t.cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_NONE);
  const IMGRASTER* r = o.img->ImgGetRaster();
  std::fill(r->pixels, r->pixels + size_t(kW) * kH, 0xFF000000u);
  cairo_save(t.cr);
  cairo_set_operator(t.cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(t.cr);
  cairo_restore(t.cr);
  o.d->Msg(MSG_DrawFillPolygon, MpPtr(&f));
  PolygonCairo(t, p);
  cairo_surface_flush(t.s);
  const uint8_t* c = cairo_image_surface_get_data(t.s);
  const int stride = cairo_image_surface_get_stride(t.s);
  const std::vector<uint8_t> ref = EvenOddReference(p);
  size_t inside = 0, oursDiffer = 0, cairoDiffer = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint32_t v;
      std::memcpy(&v, c + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      const bool want = ref[size_t(y) * kW + size_t(x)] != 0;
      const bool ours = (r->pixels[size_t(kH - 1 - y) * kW + size_t(x)] & 0xFFFFFFu) != 0;
      const bool theirs = (v >> 24) != 0;
      inside += want;
      oursDiffer += ours != want;
      cairoDiffer += theirs != want;
    }
  st.counters["exact_px"] = double(inside);
  st.counters["ours_differ_px"] = double(oursDiffer);
  st.counters["cairo_differ_px"] = double(cairoDiffer);
  if (oursDiffer != 0) {
    const std::string why = std::to_string(oursDiffer) +
                            " of our pixels differ from the exact even-odd fill of " + std::to_string(inside);
    st.SkipWithError(why.c_str());
    return false;
  }
  return true;
}
void BM_Polygon_Ours(benchmark::State& st) {
  Ours o;
  Theirs t;
  auto p = Star(st.range(0));
  int32_t n = int32_t(p.size());
  MSGS_DrawPoints f{p.data(), n};
  if (!PolygonAgainstReference(st, o, t, f, p)) return;
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.d->Msg(MSG_DrawFillPolygon, MpPtr(&f));
  o.Finish(st, a0, int64_t(st.iterations()));
}
void BM_Polygon_Cairo(benchmark::State& st) {
  Ours o;
  Theirs t;
  auto p = Star(st.range(0));
  MSGS_DrawPoints f{p.data(), int32_t(p.size())};
  if (!PolygonAgainstReference(st, o, t, f, p)) return;
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) PolygonCairo(t, p);
  t.Finish(st, a0, int64_t(st.iterations()));
}
BENCHMARK(BM_Polygon_Ours)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon_Cairo)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Both sides in one benchmark, fill by fill in turn, so that the ratio comes
// from the same moments of the same run: ours_vs_cairo below 1 means ours is
// faster by that factor.
void BM_PolygonBeside(benchmark::State& st) {
  Ours o;
  Theirs t;
  auto p = Star(st.range(0));
  MSGS_DrawPoints f{p.data(), int32_t(p.size())};
  if (!PolygonAgainstReference(st, o, t, f, p)) return;
  int64_t ns[2] = {0, 0};
  auto timed = [&](int k, auto&& fill) {
    const auto t0 = std::chrono::steady_clock::now();
    fill();
    ns[k] +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : st) {
    timed(0, [&] { o.d->Msg(MSG_DrawFillPolygon, MpPtr(&f)); });
    timed(1, [&] { PolygonCairo(t, p); });
  }
  o.Finish(st, 0, 0);
  cairo_surface_flush(t.s);
  benchmark::DoNotOptimize(cairo_image_surface_get_data(t.s)[5]);
  const double n = double(st.iterations());
  st.counters["ours_us"] = double(ns[0]) / n / 1e3;
  st.counters["cairo_us"] = double(ns[1]) / n / 1e3;
  st.counters["ours_vs_cairo"] = ns[1] ? double(ns[0]) / double(ns[1]) : 0;
}
BENCHMARK(BM_PolygonBeside)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Thick anti-aliased polylines of 1,000 segments, pen radius 1, 5 and 11 (cairo: width 2r + 1, round joins).
std::vector<POINT> Walk() {
  Rng r;
  std::vector<POINT> p(1001);
  int32_t x = kW / 2, y = kH / 2;
  for (POINT& q : p) {
    x = std::clamp(x + r.In(81) - 40, 0, kW - 1);
    y = std::clamp(y + r.In(81) - 40, 0, kH - 1);
    q = {x, y};
  }
  return p;
}
void BM_PenPolyline_Ours(benchmark::State& st) {
  Ours o;
  auto p = Walk();
  MSGS_DrawPolylinePen pen{p.data(), int32_t(p.size()), int32_t(st.range(0))};
  o.d->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.d->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  o.Finish(st, a0, int64_t(st.iterations() * 1000));
}
void BM_PenPolyline_Cairo(benchmark::State& st) {
  Theirs t;
  auto p = Walk();
  cairo_set_line_width(t.cr, 2.0 * double(st.range(0)) + 1);
  cairo_set_line_cap(t.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(t.cr, CAIRO_LINE_JOIN_ROUND);
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) {
    t.Path(p.data(), p.size());
    cairo_stroke(t.cr);
  }
  t.Finish(st, a0, int64_t(st.iterations() * 1000));
}
BENCHMARK(BM_PenPolyline_Ours)->Arg(1)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenPolyline_Cairo)->Arg(1)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond);

// One long segment under a wide pen (radius 64, 512 and 4,096) that covers
// much or all of the buffer: the cost follows the pixels the stroke covers on
// the buffer, not the pen's area at every step. cairo strokes the same line,
// width 2r + 1 with round caps. The pen is made before the timing starts.
void BM_ThickSegment_Ours(benchmark::State& st) {
  Ours o;
  POINT p[2] = {{-40, 240}, {1960, 840}};
  MSGS_DrawPolylinePen pen{p, 2, int32_t(st.range(0))};
  o.d->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.d->Msg(MSG_DrawPolylinePen, MpPtr(&pen));
  o.Finish(st, a0, int64_t(st.iterations()));
}
void BM_ThickSegment_Cairo(benchmark::State& st) {
  Theirs t;
  POINT p[2] = {{-40, 240}, {1960, 840}};
  cairo_set_line_width(t.cr, 2.0 * double(st.range(0)) + 1);
  cairo_set_line_cap(t.cr, CAIRO_LINE_CAP_ROUND);
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) {
    t.Path(p, 2);
    cairo_stroke(t.cr);
  }
  t.Finish(st, a0, int64_t(st.iterations()));
}
BENCHMARK(BM_ThickSegment_Ours)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThickSegment_Cairo)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

// The outline of a circle-like ellipse whose top arc crosses the buffer, of
// radius 1,000 to 4,000,000 (cairo's fixed-point coordinates end near 8
// million, so its last figure is at 4,000,000) and, ours alone, 100,000,000:
// the walk visits the columns and rows on the buffer only. Neither side
// anti-aliases; cairo strokes one-pixel-wide.
int64_t EllipseRy(int64_t r) { return r - r / 8; }
void EllipseCentre(int64_t r, int32_t* cx, int32_t* cy) {
  *cx = kW / 2;
  *cy = static_cast<int32_t>(std::min<int64_t>(100 + EllipseRy(r), INT32_MAX));
}
void BM_HugeEllipse_Ours(benchmark::State& st) {
  Ours o;
  o.d->Msg(MSG_DrawAntialiasOff, 0);
  int32_t cx = 0, cy = 0;
  EllipseCentre(st.range(0), &cx, &cy);
  MSGS_DrawEllipse e{cx, cy, int32_t(st.range(0)), int32_t(EllipseRy(st.range(0)))};
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) o.d->Msg(MSG_DrawEllipse, MpPtr(&e));
  o.Finish(st, a0, int64_t(st.iterations()));
}
void BM_HugeEllipse_Cairo(benchmark::State& st) {
  Theirs t;
  cairo_set_antialias(t.cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(t.cr, 1.0);
  int32_t cx = 0, cy = 0;
  EllipseCentre(st.range(0), &cx, &cy);
  const double rx = double(st.range(0)), ry = double(EllipseRy(st.range(0)));
  uint64_t a0 = mallocs::Count();
  for (auto _ : st) {
    cairo_save(t.cr);
    cairo_translate(t.cr, cx + 0.5, cy + 0.5);
    cairo_scale(t.cr, rx, ry);
    cairo_arc(t.cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(t.cr);
    cairo_stroke(t.cr);
  }
  t.Finish(st, a0, int64_t(st.iterations()));
}
BENCHMARK(BM_HugeEllipse_Ours)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(4000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeEllipse_Cairo)->Arg(1000)->Arg(100000)->Arg(4000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
