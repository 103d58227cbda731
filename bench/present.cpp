// Presenting a 1920 x 1080 back buffer to an X window: through shared memory
// (XShm), through the request stream (XPutImage), and the bare copy of the
// same bytes as the limit. Each present waits until the server has drawn
// (XSync), so the figures are whole presents, not queued requests; the
// server works in its own process, so the times are wall-clock times. The
// peers are raw Xlib doing the same copy: the rows flipped into an XImage
// (a shared-memory one for XShmPutImage, a plain one for XPutImage) and put
// to the same window; the window's pixels after each side's present are
// compared before the timing.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <string>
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

// The window's pixels as the server holds them, of the part that lies on
// the screen (the server answers nothing for a window partly off it).
std::vector<uint32_t> WindowPixels(Screen& s) {
  std::vector<uint32_t> out;
  Display* dpy = s.x11->Dpy();
  Window child = 0;
  int wx = 0, wy = 0;
  XTranslateCoordinates(dpy, s.x11->XidOf(s.win), DefaultRootWindow(dpy), 0, 0, &wx, &wy, &child);
  const int w = std::min(kW, kW - wx), h = std::min(kH, kH - wy);
  if (w <= 0 || h <= 0) return out;
  XImage* img = XGetImage(dpy, s.x11->XidOf(s.win), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                          AllPlanes, ZPixmap);
  if (!img) return out;
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  return out;
}

// Raw Xlib: the back buffer's rows flipped into the XImage's own memory,
// then put to the window, with shared memory or through the request stream.
struct RawPeer {
  Display* dpy;
  Window win;
  GC gc;
  XImage* img = nullptr;
  XShmSegmentInfo shm{};
  bool useShm;
  std::vector<char> plain;
  RawPeer(Screen& s, bool withShm) : dpy(s.x11->Dpy()), win(s.x11->XidOf(s.win)), useShm(withShm) {
    gc = XCreateGC(dpy, win, 0, nullptr);
    // The window's own visual and depth, as the platform layer uses them.
    XWindowAttributes attrs{};
    XGetWindowAttributes(dpy, win, &attrs);
    Visual* visual = attrs.visual;
    const int depth = attrs.depth;
    if (useShm) {
      img = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm, kW, kH);
      if (!img) return;
      shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * kH, IPC_CREAT | 0600);
      shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
      shm.readOnly = False;
      XShmAttach(dpy, &shm);
      XSync(dpy, False);
      shmctl(shm.shmid, IPC_RMID, nullptr);
    } else {
      plain.resize(static_cast<size_t>(kW) * kH * 4);
      img = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, plain.data(), kW, kH, 32,
                         4 * kW);
    }
  }
  ~RawPeer() {
    if (img && useShm) {
      XShmDetach(dpy, &shm);
      XSync(dpy, False);
      shmdt(shm.shmaddr);
      img->data = nullptr;
      XDestroyImage(img);
    } else if (img) {
      img->data = nullptr;  // the vector owns the bytes
      XDestroyImage(img);
    }
    XFreeGC(dpy, gc);
  }
  bool Present(const std::vector<uint32_t>& src) {
    if (!img) return false;
    for (int32_t y = 0; y < kH; ++y)
      std::memcpy(img->data + static_cast<size_t>(kH - 1 - y) * img->bytes_per_line,
                  &src[static_cast<size_t>(y) * kW], 4 * size_t{kW});
    if (useShm)
      XShmPutImage(dpy, win, gc, img, 0, 0, 0, 0, kW, kH, False);
    else
      XPutImage(dpy, win, gc, img, 0, 0, 0, 0, kW, kH);
    XSync(dpy, False);
    return true;
  }
};

// Both sides present once into a cleared window; the figure stands only when
// the window ends with the same pixels.
bool SamePixels(benchmark::State& state, Screen& s, RawPeer& peer, bool shm) {
  s.x11->UseShm(shm);
  XClearWindow(s.x11->Dpy(), s.x11->XidOf(s.win));
  s.x11->Present(s.win, s.Pixels(), 0, 0);
  XSync(s.x11->Dpy(), False);
  const std::vector<uint32_t> ours = WindowPixels(s);
  XClearWindow(s.x11->Dpy(), s.x11->XidOf(s.win));
  peer.Present(s.buffer);
  const std::vector<uint32_t> theirs = WindowPixels(s);
  if (!ours.empty() && ours == theirs) return true;
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (ours[i] != theirs[i] && differ++ == 0) first = i;
  static std::string why;
  why = "the raw Xlib present leaves other pixels than ours: " + std::to_string(differ) + " of " +
        std::to_string(ours.size()) + " (" + std::to_string(theirs.size()) + "), first at " +
        std::to_string(first);
  if (differ) why += " ours " + std::to_string(ours[first]) + " theirs " + std::to_string(theirs[first]);
  state.SkipWithError(why.c_str());
  return false;
}

void RawPresent(benchmark::State& state, bool shm) {
  Screen& s = Shared();
  if (!s.x11) {
    state.SkipWithError(("no X server: " + s.error).c_str());
    return;
  }
  if (shm && !XShmQueryExtension(s.x11->Dpy())) {
    state.SkipWithError("XShm is not available on this server");
    return;
  }
  RawPeer peer(s, shm);
  if (!SamePixels(state, s, peer, shm)) return;
  for (auto _ : state) benchmark::DoNotOptimize(peer.Present(s.buffer));
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

void BM_RawXlibXShm(benchmark::State& state) { RawPresent(state, true); }
void BM_RawXlibXPutImage(benchmark::State& state) { RawPresent(state, false); }

BENCHMARK(BM_PresentXShm)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawXlibXShm)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentXPutImage)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawXlibXPutImage)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MemcpyLimit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
