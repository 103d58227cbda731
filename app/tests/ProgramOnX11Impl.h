// The built program on an Xvfb server, driven by xdotool as a person drives
// it: started on a drawing in a home of its own, clicked and typed at, its
// screen looked at, and its saved drawing read by the outside python3
// reader. Each test names its home's stem, its drawing and the reader's
// script.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "InstalledImpl.h"
#include "PythonPeer.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>

#include "XWindowManager.h"

namespace apptest {

struct Pt {
  double x, y;
};

class ProgramOnX11 : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  // The script prints the saved drawing's objects; it finds the drawing
  // at PATH and the reader's modules at PEERDIR.
  ProgramOnX11(const char* homeStem, const char* drawingName, const char* readBack)
      : homeStem_(homeStem), drawingName_(drawingName), readBack_(readBack) {}

  void SetUp() override {
    ASSERT_FALSE(vtest::FindTool("xdotool").empty())
        << "xdotool is missing: install the package xdotool (scripts/deps.sh)";
    std::string error;
    ASSERT_TRUE(xvfb.Start(1280, 900, &error)) << error;
    dpy = XOpenDisplay(xvfb.Display().c_str());
    ASSERT_NE(dpy, nullptr);
    home = MakeTempDir(homeStem_);
    ASSERT_FALSE(home.empty());
    env = SessionEnv(home, xvfb.Display());
    drawing = home + "/" + drawingName_;
  }
  void TearDown() override {
    program.Kill();
    if (dpy) XCloseDisplay(dpy);
    xvfb.Stop();
    std::error_code ec;
    if (!home.empty()) fs::remove_all(home, ec);
  }

  // Starts the program on the drawing; the window's top left corner on the
  // screen and its size.
  void Start() {
    ASSERT_TRUE(
        program.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", drawing}, env, home + "/out.log"));
    Window w = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(60); !w && Clock::now() < until;)
      if (!(w = vtest::FindTopLevel(dpy, drawing)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(w, 0u) << "no drawing window; the program said: " << Said();
    XWindowAttributes wa;
    Window child = 0;
    int x = 0, y = 0;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &wa));
    ASSERT_TRUE(XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child));
    origin = {double(x), double(y)};
    size = {double(wa.width), double(wa.height)};
  }

  bool Do(const std::vector<std::string>& args) { return xvfb.Xdotool(args); }
  bool Click(Pt p) {
    return Do({"mousemove", std::to_string(std::lround(p.x)), std::to_string(std::lround(p.y))}) &&
           Do({"click", "1"});
  }
  // Keys as a person types them: ';' is Enter, '|' is Esc.
  bool Type(const std::string& keys) {
    std::string run;
    auto flush = [&] {
      const bool ok = run.empty() || Do({"type", "--delay", "10", run});
      run.clear();
      return ok;
    };
    for (char c : keys) {
      if (c != ';' && c != '|') {
        run += c;
        continue;
      }
      if (!flush() || !Do({"key", c == ';' ? "Return" : "Escape"})) return false;
    }
    return flush();
  }
  // A drawing point as it is typed on the command line.
  static std::string W(Pt p) {
    std::ostringstream s;
    s.precision(10);
    s << p.x << "," << p.y;
    return s.str();
  }

  // The dark pixels of the screen within the box around a point.
  static int DarkIn(const std::vector<uint32_t>& px, int32_t w, int32_t h, Pt c, int rx, int ry) {
    int n = 0;
    for (int dy = -ry; dy <= ry; ++dy)
      for (int dx = -rx; dx <= rx; ++dx) {
        const long x = std::lround(c.x) + dx, y = std::lround(c.y) + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
        n += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 0x60;
      }
    return n;
  }
  // Waits until every point shows (dark, within two pixels) or not (light)
  // as asked, or a minute passed: the program draws at its own pace.
  bool Shows(const std::vector<std::pair<Pt, bool>>& want, std::string* why) {
    for (const auto until = Clock::now() + std::chrono::seconds(60);;) {
      std::vector<uint32_t> px;
      int32_t w = 0, h = 0;
      if (!xvfb.Screenshot(&px, &w, &h, why)) return false;
      bool all = true;
      for (const auto& [p, dark] : want)
        if ((DarkIn(px, w, h, p, 2, 2) > 0) != dark) {
          all = false;
          *why = std::string(dark ? "nothing drawn" : "still drawn") + " at " + W(p);
        }
      if (all) return true;
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // Waits until the screen shows something dark at each point.
  bool DarkAt(const std::vector<Pt>& points, std::string* why) {
    std::vector<std::pair<Pt, bool>> want;
    for (const Pt& p : points) want.emplace_back(p, true);
    return Shows(want, why);
  }
  // Whether the screen shows the background at the point.
  bool LightAt(Pt p) {
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    std::string why;
    if (!xvfb.Screenshot(&px, &w, &h, &why)) return false;
    const uint32_t c = px[size_t(std::lround(p.y)) * size_t(w) + size_t(std::lround(p.x))];
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 3 * 0xC0;
  }

  // Saves and answers what the outside reader finds, once it finds what
  // is asked for.
  std::string SavedHolding(const std::string& what) {
    std::error_code ec;
    fs::remove(drawing, ec);
    if (!Type("SAVE;")) return "";
    std::string out, err;
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (fs::file_size(drawing, ec) > 0 && !ec) {
        const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                                   "/plugins/veldb/tests/peer'\nPATH = '" + drawing + "'\n" + readBack_;
        if (vtest::RunPython(script, "", &out, &err,
                             "the saved drawing is read by the outside python3 reader") &&
            out.find(what) != std::string::npos)
          return out;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return out + err;
  }
  std::string Said() const { return ReadText(home + "/out.log"); }

  vtest::Xvfb xvfb;
  Display* dpy = nullptr;
  std::string home, drawing;
  std::map<std::string, std::string> env;
  Process program;
  Pt origin{}, size{};

 private:
  const char* homeStem_;
  const char* drawingName_;
  const char* readBack_;
};

}  // namespace apptest
