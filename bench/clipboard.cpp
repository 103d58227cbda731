// Large transfers through the X11 clipboard on an Xvfb server, in pieces
// (INCR), beside xclip's own transfer of the same bytes:
//   OursToXclip   we own the clipboard, `xclip -o` reads it while our loop serves;
//   XclipToXclip  `xclip -i` owns the same bytes, `xclip -o` reads them (the peer);
//   XclipToUs     `xclip -i` owns them and we paste.
// The data: 20 MB of UTF-8 text, and a 4000 x 3000 image as PNG. Our copy
// encodes the PNG at the first request and keeps it (OursToXclip moves the
// same bytes as the peer; OursToXclipWithEncoding copies afresh each time),
// and our paste decodes it into an image; xclip moves encoded bytes only.
// Needs Xvfb and xclip; each figure is the wall time of one whole transfer.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Xvfb.h"
#include "platform/X11ClipboardImpl.h"
#include "platform/X11PlatformImpl.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "tarnw.h"
#include "tarnw_testkit/PumpImpl.h"

namespace {

constexpr size_t kTextBytes = 20u << 20;
constexpr int32_t kImgW = 4000, kImgH = 3000;

struct Stand {
  vtest::Xvfb xvfb;
  wplat::X11Platform* x11 = nullptr;
  pid_t owner = 0;  // the xclip -i that owns the clipboard, if any
  std::string file = "/tmp/velmora-bench-clip";
  std::string text, png;
  MRef<IImage> image;

  bool Start(std::string* error) {
    if (vtest::FindTool("xclip").empty()) {
      *error = "xclip is missing: install the package xclip (scripts/deps.sh)";
      return false;
    }
    if (!xvfb.Start(1024, 768, error)) return false;
    GetGPAdr();
    InitGPPtrs();
    auto p = wplat::MakeX11Platform(xvfb.Display().c_str(), error);
    if (!p) return false;
    x11 = static_cast<wplat::X11Platform*>(p.get());
    shell::SetHost(std::move(p));
    CWinMgr::ResetMonitorTable();
    InitConApp();
    MakeWinMgr();
    text.reserve(kTextBytes);
    for (size_t i = 0; text.size() < kTextBytes; ++i)
      text += "line " + std::to_string(i) + " of the drawing notes\n";
    text.resize(kTextBytes);
    image.reset(MakeImage(kImgW, kImgH));
    IMGRASTER* r = image->ImgGetRaster();
    for (int32_t y = 0; y < kImgH; ++y)
      for (int32_t x = 0; x < kImgW; ++x)
        r->pixels[size_t(y) * kImgW + x] =
            0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 3 % 256) << 8 | uint32_t((x ^ y) & 0xFF);
    return true;
  }
  ~Stand() {
    StopOwner();
    ::unlink(file.c_str());
    if (x11) {
      if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
      shell::DropHost();
    }
  }

  void* Send(MSGID id, MPPTR mp = 0) { return pgp[hWinMgr]->Msg(id, mp); }

  void PumpFor(int32_t ms) {
    shelltest::PumpHostUntil([] { return true; }, ms, 0);
  }

  // xclip -o of the type, our loop serving it when asked; the bytes it read.
  size_t XclipOut(const std::string& type, bool serve, std::string* keep = nullptr) {
    std::string out;
    bool done = false;
    std::thread reader([&] {
      vtest::RunTool({"xclip", "-selection", "clipboard", "-o", "-t", type}, xvfb.Display(), &out);
      __atomic_store_n(&done, true, __ATOMIC_RELEASE);
    });
    while (!__atomic_load_n(&done, __ATOMIC_ACQUIRE)) {
      wplat::Event e;
      if (serve) {
        if (x11->WaitEvent(&e, 5)) shell::DispatchOne(e);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    reader.join();
    const size_t n = out.size();
    if (keep) *keep = std::move(out);
    return n;
  }

  // Has xclip own the bytes as the type; false when it did not take the clipboard.
  bool XclipIn(const std::string& type, const std::string& bytes) {
    StopOwner();
    std::ofstream(file, std::ios::binary) << bytes;
    owner = vtest::SpawnTool({"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file},
                             xvfb.Display());
    if (!owner) return false;
    Display* dpy = x11->Dpy();
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Window ours = static_cast<wplat::X11Selections*>(x11->Clipboard())->SelectionWindow();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      PumpFor(20);
      const Window w = XGetSelectionOwner(dpy, clipboard);
      if (w == None || w == ours) continue;
      const std::vector<std::string> types = x11->Clipboard()->Types();
      for (const std::string& t : types)
        if (t == type) return true;
    }
    return false;
  }
  void StopOwner() {
    if (owner) {
      ::kill(owner, SIGTERM);
      int status = 0;
      ::waitpid(owner, &status, 0);
    }
    owner = 0;
  }
};

Stand* g_stand = nullptr;

template <class Fn>
void Timed(benchmark::State& st, size_t bytes, Fn fn) {
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    const size_t got = fn();
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (got != bytes && bytes) {
      st.SkipWithError("the transfer came short");
      return;
    }
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
}

void BM_Text20MB_OursToXclip(benchmark::State& st) {
  Stand& s = *g_stand;
  s.StopOwner();
  MRef<IStr> str(MakeStr(std::u16string(s.text.begin(), s.text.end()).c_str()));
  s.Send(MSG_WMgrCopyText, MpPtr(str.get()));
  Timed(st, s.text.size(), [&] { return s.XclipOut("UTF8_STRING", true); });
}

void BM_Text20MB_XclipToXclip(benchmark::State& st) {
  Stand& s = *g_stand;
  if (!s.XclipIn("UTF8_STRING", s.text)) return st.SkipWithError("xclip did not take the clipboard");
  Timed(st, s.text.size(), [&] { return s.XclipOut("UTF8_STRING", false); });
}

void BM_Text20MB_XclipToUs(benchmark::State& st) {
  Stand& s = *g_stand;
  if (!s.XclipIn("UTF8_STRING", s.text)) return st.SkipWithError("xclip did not take the clipboard");
  Timed(st, s.text.size(), [&] {
    MRef<IStr> got(static_cast<IStr*>(s.Send(MSG_WMgrPasteText)));
    return got ? size_t(got->StrLen()) : 0;
  });
}

void BM_Image4000x3000_OursToXclip(benchmark::State& st) {
  Stand& s = *g_stand;
  s.StopOwner();
  s.Send(MSG_WMgrCopyImage, MpPtr(s.image.get()));
  Timed(st, s.png.size(), [&] { return s.XclipOut("image/png", true); });
}

// The image copied afresh each time: the first request encodes the PNG.
void BM_Image4000x3000_OursToXclipWithEncoding(benchmark::State& st) {
  Stand& s = *g_stand;
  s.StopOwner();
  Timed(st, s.png.size(), [&] {
    s.Send(MSG_WMgrCopyImage, MpPtr(s.image.get()));
    return s.XclipOut("image/png", true);
  });
}

void BM_Image4000x3000_XclipToXclip(benchmark::State& st) {
  Stand& s = *g_stand;
  if (!s.XclipIn("image/png", s.png)) return st.SkipWithError("xclip did not take the clipboard");
  Timed(st, s.png.size(), [&] { return s.XclipOut("image/png", false); });
}

void BM_Image4000x3000_XclipToUs(benchmark::State& st) {
  Stand& s = *g_stand;
  if (!s.XclipIn("image/png", s.png)) return st.SkipWithError("xclip did not take the clipboard");
  Timed(st, s.png.size(), [&] {
    MRef<IImage> got(static_cast<IImage*>(s.Send(MSG_WMgrPasteImage)));
    return got && got->ImgGetRaster()->width == kImgW ? s.png.size() : size_t(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Stand stand;
  std::string error;
  if (!stand.Start(&error)) {
    std::fprintf(stderr, "clipboard benchmark: %s\n", error.c_str());
    return 1;
  }
  g_stand = &stand;
  // The PNG bytes that the image peer moves: the ones we serve.
  stand.Send(MSG_WMgrCopyImage, MpPtr(stand.image.get()));
  stand.XclipOut("image/png", true, &stand.png);
  std::printf("PNG of the image: %zu bytes\n", stand.png.size());
  for (auto* b : {
           benchmark::RegisterBenchmark("Text20MB/OursToXclip", BM_Text20MB_OursToXclip),
           benchmark::RegisterBenchmark("Text20MB/XclipToXclip", BM_Text20MB_XclipToXclip),
           benchmark::RegisterBenchmark("Text20MB/XclipToUs", BM_Text20MB_XclipToUs),
           benchmark::RegisterBenchmark("Image4000x3000/OursToXclip", BM_Image4000x3000_OursToXclip),
           benchmark::RegisterBenchmark("Image4000x3000/OursToXclipWithEncoding",
                                        BM_Image4000x3000_OursToXclipWithEncoding),
           benchmark::RegisterBenchmark("Image4000x3000/XclipToXclip", BM_Image4000x3000_XclipToXclip),
           benchmark::RegisterBenchmark("Image4000x3000/XclipToUs", BM_Image4000x3000_XclipToUs),
       })
    b->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
