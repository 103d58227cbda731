// A 1920 x 1080 view of the world through the renderer (CGDraw) for the
// redraw benchmarks, with the core system running (curve service, palette)
// as the program has it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "MallocCount.h"
#include "SessionStandInImpl.h"
#include "tarne.h"

namespace worldview {

constexpr int32_t kW = 1920, kH = 1080;
constexpr double kScale = 2.0;  // pixels per world unit
constexpr double kWorldW = kW / kScale, kWorldH = kH / kScale;

struct Core {
  Core() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
  }
  ~Core() {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
};

struct View {
  benchstand::CSession session;
  IMObject* savedSession = pgp[hSessionMgr];
  IBkImage* img = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* d = MakeDraw(img);
  IGeoProc* gd = MakeGDraw(nullptr);
  explicit View(bool antialias) {
    pgp[hSessionMgr] = &session;
    session.s.antialiasing = antialias ? 1 : 0;
    img->ImgSetDraw(d);
    if (antialias) d->Msg(MSG_DrawAntialiasOn, 0);
    const RECT rc{0, 0, kW - 1, kH - 1};
    MSGS_GPSetDevice sd{d, &rc, 96, 96};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box{{0, 0, 0}, {kWorldW, kWorldH, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  ~View() {
    pgp[hSessionMgr] = savedSession;
    img->ImgSetDraw(nullptr);
    gd->Release();
    d->Release();
    img->Release();
  }
  // Reports the pixels the last redraw inked and their sum (both sides must
  // leave the same picture), items processed, and the heap blocks taken per
  // item since a0.
  void Finish(benchmark::State& st, uint64_t a0, int64_t items) {
    const IMGRASTER* r = img->ImgGetRaster();
    benchmark::DoNotOptimize(r->pixels[5]);
    uint64_t ink = 0, sum = 0;
    for (const uint32_t* p = r->pixels; p < r->end; ++p) {
      ink += (*p & 0xFFFFFF) != 0xFFFFFF;
      sum += *p & 0xFFFFFF;
    }
    st.counters["inked_px"] = double(ink);
    st.counters["px_sum"] = double(sum);
    st.SetItemsProcessed(items);
    st.counters["allocs_per_item"] = items ? double(mallocs::Count() - a0) / double(items) : 0;
  }
};

}  // namespace worldview
