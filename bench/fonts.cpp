// Fonts and bidirectional text beside their peers: layout and drawing of a
// paragraph into a back buffer through the drawing context (cairo over
// FreeType showing the same glyphs), glyph cache look-ups (cairo's scaled-font
// glyph cache), bidirectional reordering (fribidi) and loading a face from
// the system fonts folder (FreeType opening the file itself).
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/fonts/BiDiImpl.h"
#include "draw/fonts/Font2Impl.h"
#include "draw/fonts/IntFontsImpl.h"
#include "draw/fonts/LayoutFontsImpl.h"
#include "tarnc.h"
#include "tarnc/PackMgr.h"
#include "tarnc/SystemM.h"
#include "tarnw.h"

namespace {

constexpr int kWidth = 800, kHeight = 1400, kPixels = 16;
// The file the built-in pack holds as "arial.ttf", which our side draws
// with: cairo loads the same file.
constexpr char kSansFile[] = VELMORA_FONT_SANS_FILE;

// The core with the built-in pack, made once for the whole run.
void Core() {
  static bool done = [] {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    packs->PackAddMem(pack, size);
    packs->PackEnum(nullptr, pgp[hRscMgr], MSG_PackOnPack);
    return true;
  }();
  (void)done;
}

// A back buffer with its drawing context: where the product draws text.
struct Canvas {
  MRef<IBkImage> img{MakeBkImage(kWidth, kHeight, nullptr, nullptr)};
  MRef<IDraw> draw{MakeDraw(img.get())};
  Canvas() {
    img->ImgSetDraw(draw.get());
    draw->SetFillColor(0xFFFFFFFF);
    draw->FillRect(0, 0, kWidth - 1, kHeight - 1);
    draw->SetTextColor(0xFF000000);
  }
  ~Canvas() { img->ImgSetDraw(nullptr); }
  uint32_t Pixel() { return img->ImgGetRaster()->pixels[kWidth * 20 + 10]; }
};

std::u16string Paragraph() {
  static const char* words[] = {"drafting", "line",      "arc", "of",      "the",  "symbol", "layer", "sheet",
                                "Velmora",  "dimension", "a",   "polygon", "text", "grid",   "snap",  "view"};
  std::mt19937 rng(7);
  std::u16string s;
  while (s.size() < 10000) {
    for (const char* c = words[rng() % 16]; *c; ++c) s += static_cast<char16_t>(*c);
    s += u' ';
  }
  s.resize(10000);
  return s;
}

// The font side alone, for the breakdown: the same layout and glyph
// drawing into a target that takes the masks and blends nothing. Not a
// comparison with cairo, which always composites.
class MaskSink : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DrawAlphaMask) m_last = reinterpret_cast<const MSGS_DrawAlphaMask*>(mp)->coverage;
    return nullptr;
  }
  const uint8_t* m_last = nullptr;
};
CFont2* MakeLayoutFont(CFontMgr2* mgr) {
  MSGS_FontSelect sel{u"arial.ttf", nullptr};
  auto* f = static_cast<CFont2*>(mgr->Msg(FontMgr2Msg::MSG_FontMakeByName, MpPtr(&sel)));
  MSGS_FontHeightAngle ha{kPixels, 2, 0, 0};
  f->Msg(Font2Msg::MSG_FontSetHeightAngle, MpPtr(&ha));
  RECT box{0, 0, kWidth - 1, kHeight - 1};
  f->Msg(Font2Msg::MSG_FontSetBox, MpPtr(&box));
  // No line backgrounds: cairo shows only the glyphs, so ours draws only the glyphs too.
  MSGS_FontColors colors{0xFF000000, 0, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
  f->Msg(Font2Msg::MSG_FontSetColors, MpPtr(&colors));
  return f;
}

// Our layout (wrapping, bidi, metrics) and drawing of the paragraph.
void BM_LayoutDraw_Ours(benchmark::State& state, bool warm) {
  Core();
  const std::u16string text = Paragraph();
  Canvas canvas;
  IDraw* target = canvas.draw.get();
  CFontMgr2* mgr = warm ? static_cast<CFontMgr2*>(MakeFontMgr2()) : nullptr;
  CFont2* font = warm ? MakeLayoutFont(mgr) : nullptr;
  for (auto _ : state) {
    if (!warm) {
      mgr = static_cast<CFontMgr2*>(MakeFontMgr2());
      font = MakeLayoutFont(mgr);
    }
    font->Layout(target, text.c_str(), true);
    font->Draw();
    benchmark::DoNotOptimize(canvas.Pixel());
    if (!warm) {
      font->Release();
      mgr->Release();
    }
  }
  if (warm) {
    font->Release();
    mgr->Release();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK_CAPTURE(BM_LayoutDraw_Ours, warm, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LayoutDraw_Ours, cold, false)->Unit(benchmark::kMicrosecond);

void BM_LayoutDraw_OursFontSideOnly(benchmark::State& state) {
  Core();
  const std::u16string text = Paragraph();
  MaskSink sink;
  auto* mgr = static_cast<CFontMgr2*>(MakeFontMgr2());
  CFont2* font = MakeLayoutFont(mgr);
  for (auto _ : state) {
    font->Layout(&sink, text.c_str(), true);
    font->Draw();
    benchmark::DoNotOptimize(sink.m_last);
  }
  font->Release();
  mgr->Release();
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_LayoutDraw_OursFontSideOnly)->Unit(benchmark::kMicrosecond);

// cairo lays the paragraph out itself: its scaled font turns the text into
// glyphs with their advances (cairo_scaled_font_text_to_glyphs), the peer
// breaks the lines at spaces within the same width and line step as ours,
// and cairo shows them with its FreeType backend, same font file and pixel
// size, grey anti-aliasing. Before the timing, its lines are compared with
// the lines of our layout, and its pixels with ours (InkBeside).
uint32_t CairoLayout(cairo_scaled_font_t* sf, const std::string& utf8, std::vector<cairo_glyph_t>* out) {
  cairo_glyph_t* gl = nullptr;
  int num = 0;
  if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, utf8.data(), int(utf8.size()), &gl, &num, nullptr, nullptr,
                                       nullptr) != CAIRO_STATUS_SUCCESS)
    return 0;
  out->clear();
  uint32_t lines = 0;
  // One glyph a character (the paragraph is ASCII): words run from a space
  // to the next, and a word that passes the width starts the next line.
  size_t start = 0;
  while (start < size_t(num)) {
    const double x0 = gl[start].x;
    size_t end = start, lastBreak = start;
    while (end < size_t(num)) {
      const double right = end + 1 < size_t(num) ? gl[end + 1].x : gl[end].x;
      if (right - x0 > kWidth && lastBreak > start) break;
      if (utf8[end] == ' ') lastBreak = end + 1;
      ++end;
    }
    if (end < size_t(num)) end = lastBreak;
    const double y = double(lines) * (kPixels + 2) + kPixels;
    for (size_t k = start; k < end; ++k)
      if (utf8[k] != ' ') out->push_back({gl[k].index, gl[k].x - x0, y});
    ++lines;
    start = end;
  }
  cairo_glyph_free(gl);
  return lines;
}

// The two pictures of the paragraph compared pixel by pixel, as grey
// coverage (0 paper, 255 ink): the ink of each in pixels, which for the same
// glyphs of the same face at the same size is the same amount, and how much
// of it the two share (the sum of the smaller coverage over the sum of the
// larger) where cairo's picture is moved by up to three pixels each way,
// since the two layouts may set the baseline or the left edge a pixel apart.
// The share is reported, not required: the two sides place glyphs at their
// own rounding of the advances, so words drift apart along a line.
struct InkCompared {
  double ours = 0, cairo = 0, shared = 0;
  int dx = 0, dy = 0;
};
// Ink further apart than this share of ours: the two sides do not draw the same glyphs.
constexpr double kMaxInkApart = 0.05;

InkCompared InkBeside(const IMGRASTER* ours, cairo_surface_t* theirs) {
  cairo_surface_flush(theirs);
  const uint8_t* data = cairo_image_surface_get_data(theirs);
  const int stride = cairo_image_surface_get_stride(theirs);
  // Our rows run bottom-up; the green byte stands for the grey of black text on white.
  auto ourInk = [&](int x, int y) {
    return 255 - int(ours->pixels[size_t(kHeight - 1 - y) * kWidth + x] >> 8 & 0xFF);
  };
  auto theirInk = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    uint32_t v;
    std::memcpy(&v, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    return 255 - int(v >> 8 & 0xFF);
  };
  InkCompared best;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      best.ours += ourInk(x, y) / 255.0;
      best.cairo += theirInk(x, y) / 255.0;
    }
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      uint64_t lo = 0, hi = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const int a = ourInk(x, y), b = theirInk(x + dx, y + dy);
          lo += uint64_t(std::min(a, b));
          hi += uint64_t(std::max(a, b));
        }
      const double shared = hi ? double(lo) / double(hi) : 0;
      if (shared > best.shared) {
        best.shared = shared;
        best.dx = dx;
        best.dy = dy;
      }
    }
  return best;
}

void BM_LayoutDraw_Cairo(benchmark::State& state, bool warm) {
  Core();
  const std::u16string text = Paragraph();
  const std::string utf8(text.begin(), text.end());
  uint32_t ourLines = 0;
  {
    MaskSink sink;
    auto* mgr = static_cast<CFontMgr2*>(MakeFontMgr2());
    CFont2* font = MakeLayoutFont(mgr);
    font->Layout(&sink, text.c_str(), true);
    ourLines = font->LineCount();
    font->Release();
    mgr->Release();
  }
  FT_Library lib;
  FT_Init_FreeType(&lib);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  auto makeFont = [&](FT_Face* face) {
    FT_New_Face(lib, kSansFile, 0, face);
    cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(*face, 0);
    return ff;
  };
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(utf8.size());
  FT_Face face = nullptr;
  cairo_font_face_t* ff = makeFont(&face);
  auto draw = [&] {
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, ff);
    cairo_set_font_size(cr, kPixels);
    cairo_set_font_options(cr, options);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const uint32_t lines = CairoLayout(cairo_get_scaled_font(cr), utf8, &glyphs);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return lines;
  };
  {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  const uint32_t theirLines = draw();
  state.counters["lines_ours"] = ourLines;
  state.counters["lines_cairo"] = theirLines;
  InkCompared ink;
  {
    Canvas canvas;
    auto* mgr = static_cast<CFontMgr2*>(MakeFontMgr2());
    CFont2* font = MakeLayoutFont(mgr);
    font->Layout(canvas.draw.get(), text.c_str(), true);
    font->Draw();
    font->Release();
    mgr->Release();
    ink = InkBeside(canvas.img->ImgGetRaster(), surface);
  }
  state.counters["ink_px_ours"] = ink.ours;
  state.counters["ink_px_cairo"] = ink.cairo;
  state.counters["ink_shared_pct"] = ink.shared * 100;
  state.counters["cairo_moved_x"] = ink.dx;
  state.counters["cairo_moved_y"] = ink.dy;
  const bool same = theirLines != 0 &&
                    (theirLines > ourLines ? theirLines - ourLines : ourLines - theirLines) <= ourLines / 50;
  if (!same) {
    state.SkipWithError("cairo's lines differ from ours");
  } else if (std::abs(ink.cairo - ink.ours) > kMaxInkApart * ink.ours) {
    static char why[200];
    std::snprintf(
        why, sizeof why,
        "cairo's pixels differ from ours (ink %.0f px beside our %.0f, %.0f %% shared at best, moved "
        "%d,%d): the two sides do not draw the same glyphs",
        ink.cairo, ink.ours, ink.shared * 100, ink.dx, ink.dy);
    state.SkipWithError(why);
  } else {
    if (!warm) {
      cairo_font_face_destroy(ff);
      FT_Done_Face(face);
    }
    for (auto _ : state) {
      if (!warm) ff = makeFont(&face);
      benchmark::DoNotOptimize(draw());
      benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[kWidth * 4 * 20 + 40]);
      if (!warm) {
        cairo_font_face_destroy(ff);
        FT_Done_Face(face);
      }
    }
  }
  if (warm || !same) {
    cairo_font_face_destroy(ff);
    FT_Done_Face(face);
  }
  cairo_font_options_destroy(options);
  cairo_surface_destroy(surface);
  FT_Done_FreeType(lib);
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK_CAPTURE(BM_LayoutDraw_Cairo, warm, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LayoutDraw_Cairo, cold, false)->Unit(benchmark::kMicrosecond);

// Glyph cache hits: the printable ASCII of one font at 20 sizes and 8 angles
// is cached, then looked up at random. The cache's memory is reported.
void BM_GlyphCacheHits_Ours(benchmark::State& state) {
  Core();
  auto* mgr = static_cast<CFontMgr2*>(MakeFontMgr2());
  CFTFontFace2* face = nullptr;
  mgr->Select(u"arial.ttf", &face);
  std::vector<uint64_t> keys;
  for (int size = 8; size < 28; ++size)
    for (int angle = 0; angle < 3600; angle += 450)
      for (char16_t c = 32; c < 127; ++c) {
        const uint64_t key =
            FontGlyphKey(static_cast<uint16_t>(angle), face->Id(), static_cast<uint16_t>(size), c);
        if (const FONTMETRICS* m = face->GlyphMetrics(key)) {
          const FONTMETRICS copy = *m;
          face->ReleaseBitmap(face->RenderGlyph(&copy));
        }
        keys.push_back(key);
      }
  std::mt19937 rng(3);
  std::shuffle(keys.begin(), keys.end(), rng);
  CGlyphCache* cache = mgr->Cache();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache->Find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.counters["cache_bytes"] = static_cast<double>(cache->MemoryBytes());
  state.counters["entries"] = static_cast<double>(cache->EntryCount());
  state.counters["bitmaps"] = static_cast<double>(cache->BitmapCount());
  state.SetItemsProcessed(state.iterations());
  mgr->Release();
}
BENCHMARK(BM_GlyphCacheHits_Ours);

// cairo's glyph cache over the same glyphs: the printable ASCII at 20 sizes
// and 8 angles, one scaled font each, looked up at random.
void BM_GlyphCacheHits_Cairo(benchmark::State& state) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, kSansFile, 0, &face);
  cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_matrix_t ctm;
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  std::vector<cairo_scaled_font_t*> fonts;
  for (int size = 8; size < 28; ++size)
    for (int angle = 0; angle < 3600; angle += 450) {
      cairo_matrix_t fm;
      cairo_matrix_init_scale(&fm, size, size);
      cairo_matrix_rotate(&fm, -angle / 10.0 * 3.141592654 / 180);
      fonts.push_back(cairo_scaled_font_create(ff, &fm, &ctm, options));
    }
  struct Look {
    cairo_scaled_font_t* font;
    cairo_glyph_t glyph;
  };
  std::vector<Look> looks;
  cairo_text_extents_t ext;
  for (cairo_scaled_font_t* sf : fonts)
    for (char c = 32; c < 127; ++c) {
      looks.push_back({sf, {FT_Get_Char_Index(face, c), 0, 0}});
      cairo_scaled_font_glyph_extents(sf, &looks.back().glyph, 1, &ext);
    }
  std::mt19937 rng(3);
  std::shuffle(looks.begin(), looks.end(), rng);
  size_t i = 0;
  for (auto _ : state) {
    cairo_scaled_font_glyph_extents(looks[i].font, &looks[i].glyph, 1, &ext);
    benchmark::DoNotOptimize(ext.x_advance);
    if (++i == looks.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  for (cairo_scaled_font_t* sf : fonts) cairo_scaled_font_destroy(sf);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(ff);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_GlyphCacheHits_Cairo);

// 1 MB of UTF-16 text: paragraphs of mixed Hebrew, Arabic, digits and Latin,
// each reordered and broken into lines of 80 characters.
std::u16string MixedText() {
  static const char16_t* words[] = {u"drawing",
                                    u"\u05E9\u05DC\u05D5\u05DD",
                                    u"\u0645\u0631\u062D\u0628\u0627",
                                    u"2024",
                                    u"layer",
                                    u"\u05D0\u05D1\u05D2",
                                    u"12,5",
                                    u"sheet",
                                    u"\u0627\u0628\u062A"};
  std::mt19937 rng(11);
  std::u16string s;
  size_t para = 0;
  while (s.size() < 512 * 1024) {
    s += words[rng() % 9];
    s += u' ';
    if (s.size() - para > 400) {
      s += u'\n';
      para = s.size();
    }
  }
  s.resize(512 * 1024);
  return s;
}

struct Paras {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first, count, separators excluded
};
Paras Split(const std::u16string& s) {
  Paras p;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == u'\n') {
      if (i > start) p.ranges.push_back({start, i - start});
      start = i + 1;
    }
  return p;
}

constexpr uint32_t kLine = 80;

void BM_BiDi_Ours(benchmark::State& state) {
  Core();
  CBiDi* bidi = MakeBiDiFromResources();
  const std::u16string text = MixedText();
  const Paras paras = Split(text);
  std::vector<FONTGLYPH> glyphs(text.size());
  for (uint32_t i = 0; i < text.size(); ++i)
    glyphs[i] = FONTGLYPH{FontGlyphKey(0, 1, 16, text[i]), 0, 0, 0, 0, i, 0};
  std::vector<uint32_t> order(text.size());
  for (auto _ : state) {
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    uint32_t count = static_cast<uint32_t>(order.size());
    for (const auto& [first, n] : paras.ranges) {
      int32_t removed = 0;
      uint8_t rtl = 0;
      bidi->Reorder(glyphs.data(), count, order.data(), &count, first, n, 0, &removed, &rtl);
      for (uint32_t l = first; l < first + n; l += kLine)
        bidi->Runs(glyphs.data(), count, order.data(), l, std::min(kLine, first + n - l));
    }
    benchmark::DoNotOptimize(order.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * 2));
  bidi->Release();
}
BENCHMARK(BM_BiDi_Ours)->Unit(benchmark::kMillisecond);

void BM_BiDi_Fribidi(benchmark::State& state) {
  const std::u16string text = MixedText();
  const Paras paras = Split(text);
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiLevel> levels(chars.size());
  std::vector<FriBidiStrIndex> map(chars.size());
  for (auto _ : state) {
    for (uint32_t i = 0; i < map.size(); ++i) map[i] = static_cast<FriBidiStrIndex>(i);
    for (const auto& [first, n] : paras.ranges) {
      fribidi_get_bidi_types(&chars[first], n, &types[first]);
      FriBidiParType dir = FRIBIDI_PAR_ON;
      benchmark::DoNotOptimize(
          fribidi_get_par_embedding_levels_ex(&types[first], nullptr, n, &dir, &levels[first]));
      for (uint32_t l = first; l < first + n; l += kLine)
        benchmark::DoNotOptimize(fribidi_reorder_line(0, &types[first], std::min(kLine, first + n - l),
                                                      l - first, dir, &levels[first], nullptr, &map[first]));
    }
    benchmark::DoNotOptimize(map.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * 2));
}
BENCHMARK(BM_BiDi_Fribidi)->Unit(benchmark::kMillisecond);

// A face that is not in the pack, from Debian's fonts folder: the first
// request walks the folders; a second face of another name finds its file in
// the index. FreeType opening the same file by its path is the peer.
void BM_LoadFace_Ours(benchmark::State& state, bool first) {
  Core();
  for (auto _ : state) {
    state.PauseTiming();
    IMObject* reg = MakeIntFontMgr();
    if (!first) {
      // The walk is made by an earlier miss.
      auto* f =
          static_cast<IMObject*>(reg->Msg(IntFontMgrMsg::MSG_FontBiDiReorder, MpPtr(u"DejaVuSerif.ttf")));
      if (f) f->Release();
    }
    state.ResumeTiming();
    auto* face = static_cast<IMObject*>(reg->Msg(
        IntFontMgrMsg::MSG_FontBiDiReorder, MpPtr(first ? u"DejaVuSerif.ttf" : u"DejaVuSerif-Bold.ttf")));
    benchmark::DoNotOptimize(face);
    state.PauseTiming();
    if (face) face->Release();
    reg->Release();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_LoadFace_Ours, first, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadFace_Ours, second, false)->Unit(benchmark::kMicrosecond);

void BM_LoadFace_FreeTypePath(benchmark::State& state) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  for (auto _ : state) {
    FT_Face face = nullptr;
    FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 0, &face);
    benchmark::DoNotOptimize(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_LoadFace_FreeTypePath)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
