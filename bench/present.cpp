// Presenting a 1920 x 1080 back buffer to an X window: through shared memory
// (XShm), through the request stream (XPutImage), and the bare copy of the
// same bytes as the limit. Each present waits until the server has drawn
// (XSync), so the figures are whole presents, not queued requests; the
// server works in its own process, so the times are wall-clock times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Xvfb.h"
#include "platform/X11PlatformImpl.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;

struct Screen {
  vtest::Xvfb xvfb;
  std::unique_ptr<wplat::X11Platform> x11;
  wplat::WinId win = 0;
  std::vector<uint32_t> buffer;
  std::string error;

  Screen() : buffer(static_cast<size_t>(kW) * kH) {
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    if (!xvfb.Start(kW, kH, &error)) return;
    x11 = std::make_unique<wplat::X11Platform>();
    if (!x11->Open(xvfb.Display().c_str(), &error)) {
      x11.reset();
      return;
    }
    wplat::WinDesc d;
    d.rect = {0, 0, kW, kH};
    win = x11->CreateWin(d);
    x11->Show(win, true);
    XSync(x11->Dpy(), False);
  }
  wplat::Pixels Pixels() const { return {reinterpret_cast<const uint8_t*>(buffer.data()), kW, kH, 4 * kW}; }
};

Screen& Shared() {
  static Screen screen;
  return screen;
}

void Present(benchmark::State& state, bool shm) {
  Screen& s = Shared();
  if (!s.x11) {
    state.SkipWithError(("no X server: " + s.error).c_str());
    return;
  }
  s.x11->UseShm(shm);
  if (s.x11->ShmActive() != shm) {
    state.SkipWithError("XShm is not available on this server");
    return;
  }
  // Warm: the window's image exists before timing starts.
  s.x11->Present(s.win, s.Pixels(), 0, 0);
  XSync(s.x11->Dpy(), False);
  for (auto _ : state) {
    const bool ok = s.x11->Present(s.win, s.Pixels(), 0, 0);
    XSync(s.x11->Dpy(), False);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

void BM_PresentXShm(benchmark::State& state) { Present(state, true); }
void BM_PresentXPutImage(benchmark::State& state) { Present(state, false); }

// The limit: one copy of the same bytes, flipped row by row as a present
// flips them, into a buffer of the same size.
void BM_MemcpyLimit(benchmark::State& state) {
  const std::vector<uint32_t>& src = Shared().buffer;
  std::vector<uint32_t> dst(src.size());
  for (auto _ : state) {
    for (int32_t y = 0; y < kH; ++y)
      std::memcpy(&dst[static_cast<size_t>(kH - 1 - y) * kW], &src[static_cast<size_t>(y) * kW],
                  4 * size_t{kW});
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

BENCHMARK(BM_PresentXShm)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentXPutImage)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MemcpyLimit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
