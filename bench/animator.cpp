// One frame of the window animator on an 800 x 600 window (clear the back
// buffer, draw the window's picture for the frame, hand it on) beside a
// memcpy of the same 800 x 600 x 4 bytes. Frames must stay far below the
// 16 ms between two of them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tarnw.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr size_t kBytes = size_t{kW} * kH * 4;

// The window as the animator sees it: its drawing interface and rectangle.
class BenchWindow : public IMObject {
 public:
  IBkImage* back = MakeMemDrawImage(kW, kH, nullptr);
  IDraw* draw = MakeDraw(back);
  RECT rect{0, 0, kW - 1, kH - 1};
  BenchWindow() { back->ImgSetDraw(draw); }
  ~BenchWindow() override {
    back->ImgSetDraw(nullptr);
    draw->Release();
    back->Release();
  }
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlGetDraw) return draw;
    if (idMsg == MSG_CtlGetRect) return &rect;
    return nullptr;
  }
};

class Notify : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override {}
};

// Every frame of whole animations of the effect, one after another: the
// figure is the mean time of one frame.
void BM_AnimatorFrame(benchmark::State& st) {
  GetGPAdr();
  InitGPPtrs();
  const auto effect = static_cast<int32_t>(st.range(0));
  BenchWindow win;
  IBkImage* pic = MakeMemDrawImage(kW, kH, nullptr);
  IBkImage* second = MakeMemDrawImage(kW, kH, nullptr);
  {
    IMGRASTER* r = pic->ImgGetRaster();
    for (int64_t i = 0; i < int64_t{r->width} * r->height; ++i)
      r->pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  }
  Notify notify;
  IAniMgr* a = nullptr;
  auto restart = [&] {
    if (a) a->Release();
    a = MakeWinAnimator();
    MSGS_AniStart s{effect, true, AsControl(&win), pic, second, &notify};
    a->Msg(MSG_AniStart, MpPtr(&s));
  };
  restart();
  int64_t frames = 0;
  for (auto _ : st) {
    if (!a->Msg(MSG_AniStep, 0)) {
      restart();
      a->Msg(MSG_AniStep, 0);
    }
    ++frames;
  }
  benchmark::DoNotOptimize(win.back->ImgGetRaster()->pixels[kW * kH / 2]);
  st.SetItemsProcessed(frames);
  st.SetBytesProcessed(int64_t(frames * kBytes));
  st.counters["limit_ms"] = 16.0;
  a->Release();
  second->Release();
  pic->Release();
}
BENCHMARK(BM_AnimatorFrame)->ArgName("effect")->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

void BM_Memcpy800x600(benchmark::State& st) {
  std::vector<uint32_t> from(kBytes / 4, 0xFF102030u), to(kBytes / 4);
  for (auto _ : st) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to[kBytes / 8]);
  st.SetItemsProcessed(st.iterations());
  st.SetBytesProcessed(int64_t(st.iterations() * kBytes));
}
BENCHMARK(BM_Memcpy800x600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
