// Stroke text: 100,000 characters of "stdtext.fnt" text (500 lines of 200)
// stroked by the font into the renderer, beside the same line segments,
// recorded once in world units, sent to the same renderer directly. Both
// draw into the same 1920 x 1080 back buffer with the same view, without
// anti-aliasing, in the same run; the difference is the font's work: the
// record walk, the scaling and the transformation stack.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarne.h"
#include "tarne/GFont.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;
constexpr int kLines = 500, kPerLine = 200;

class CSession final : public IMObject {
 public:
  SESSSETTINGS s{};
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_SessGetSettings ? &s : nullptr;
  }
};

// Serves the generated stroke font as the resource pack would.
class CPack final : public IMObject {
 public:
  CPack() {
    std::ifstream in(VELMORA_DRAWING_FONTS "/stdtext.fnt", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_PackFindAny || bytes.empty()) return nullptr;
    auto* r = MPARMPTR(const MSGS_PackFindAny*);
    if (r->size) *r->size = static_cast<int32_t>(bytes.size());
    return bytes.data();
  }
  std::string bytes;
};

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

struct Fixture {
  CSession session;
  CPack pack;
  IMObject* oldPack;
  IBkImage* img = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* d = MakeDraw(img);
  IGeoProc* gd = MakeGDraw(nullptr);
  IMObject* mgr = MakeFontMgr();
  IMObject* font;
  Text text;
  std::vector<GLINE2D> segments;
  Fixture() {
    GetGPAdr();
    pgp[hSessionMgr] = &session;
    oldPack = pgp[hPackMgr];
    pgp[hPackMgr] = &pack;
    font = static_cast<IMObject*>(mgr->Msg(MSG_GFontGet, MpPtr(u"stdtext.fnt")));
    img->ImgSetDraw(d);
    const RECT rc{0, 0, kW - 1, kH - 1};
    MSGS_GPSetDevice sd{d, &rc, 96, 96};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box{{0, 0, 0}, {960, 540, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
    gd->Msg(MSG_GPSetLColor, 0xFF202020);
    CRecorder rec;
    for (const GTEXT2D& r : text.recs) {
      MSGS_GFontDraw dr{&rec, &r, text.line.c_str()};
      font->Msg(MSG_GFontDraw2, MpPtr(&dr));
    }
    segments = std::move(rec.lines);
  }
  ~Fixture() {
    font->Release();
    mgr->Release();
    pgp[hPackMgr] = oldPack;
    pgp[hSessionMgr] = nullptr;
    img->ImgSetDraw(nullptr);
    gd->Release();
    d->Release();
    img->Release();
  }
};

Fixture& Fix() {
  static Fixture f;
  return f;
}

void BM_StrokeText_Font(benchmark::State& st) {
  Fixture& f = Fix();
  for (auto _ : st) {
    f.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    for (const GTEXT2D& r : f.text.recs) {
      MSGS_GFontDraw dr{f.gd, &r, f.text.line.c_str()};
      f.font->Msg(MSG_GFontDraw2, MpPtr(&dr));
    }
    benchmark::DoNotOptimize(f.img->ImgGetRaster()->pixels[5]);
  }
  st.SetItemsProcessed(st.iterations() * kLines * kPerLine);
  st.counters["segments"] = static_cast<double>(f.segments.size());
}

void BM_StrokeText_Segments(benchmark::State& st) {
  Fixture& f = Fix();
  for (auto _ : st) {
    f.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
    for (const GLINE2D& l : f.segments) f.gd->Msg(MSG_GPLine2, MpPtr(&l));
    benchmark::DoNotOptimize(f.img->ImgGetRaster()->pixels[5]);
  }
  st.SetItemsProcessed(st.iterations() * kLines * kPerLine);
  st.counters["segments"] = static_cast<double>(f.segments.size());
}

}  // namespace

BENCHMARK(BM_StrokeText_Font)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeText_Segments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
