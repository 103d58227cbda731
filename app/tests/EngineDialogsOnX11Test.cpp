// The engine's dialogs in the running program on an Xvfb server, driven by
// xdotool: "DWGTOOLS" typed at the drawing opens the drawing tools of its
// document, drawn whole; a click on "Snap" reaches the document, so the
// dialog opened again shows the switch as it was left. "Z3D" opens the 3-D
// view dialog of the drawing's view.
#include "ProgramOnX11Impl.h"

namespace apptest {
namespace {

class EngineDialogsOnX11 : public ProgramOnX11 {
 protected:
  EngineDialogsOnX11() : ProgramOnX11("velmora-dlg", "plan.vmdwg", "") {}

  // The shown top-level window of this size (the dialogs draw their titles
  // themselves).
  Window FindBySize(int w, int h) {
    Window root = 0, parent = 0, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes wa;
      if (XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable && wa.width == w &&
          wa.height == h)
        found = kids[i];
    }
    if (kids) XFree(kids);
    return found;
  }
  // The titles of the shown top-level windows, for a failure's message.
  std::string Titles() {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::string out;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
      char* title = nullptr;
      XWindowAttributes wa;
      if (XFetchName(dpy, kids[i], &title) && title && XGetWindowAttributes(dpy, kids[i], &wa) &&
          wa.map_state == IsViewable)
        out += std::string("[") + title + " " + std::to_string(wa.width) + "x" + std::to_string(wa.height) +
               "] ";
      if (title) XFree(title);
    }
    if (kids) XFree(kids);
    return out;
  }
  // Waits for the window; its top left corner and size.
  bool WaitFor(int width, int height, Window* w, Pt* at) {
    *w = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(20); !*w && Clock::now() < until;)
      if (!(*w = FindBySize(width, height))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!*w) return false;
    XWindowAttributes wa;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, *w, &wa) ||
        !XTranslateCoordinates(dpy, *w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
      return false;
    *at = {double(x), double(y)};
    return true;
  }
  bool WaitGone(Window w, int width, int height) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      XWindowAttributes wa;
      XSync(dpy, False);
      if (!FindBySize(width, height) || !XGetWindowAttributes(dpy, w, &wa) || wa.map_state != IsViewable)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The screen's pixels of a box, once they stop changing.
  std::vector<uint32_t> Box(Pt at, int w, int h) {
    std::vector<uint32_t> last;
    for (int tries = 0; tries < 100; ++tries) {
      std::vector<uint32_t> px, box;
      int32_t sw = 0, sh = 0;
      std::string why;
      if (!xvfb.Screenshot(&px, &sw, &sh, &why)) return {};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const long sx = std::lround(at.x) + x, sy = std::lround(at.y) + y;
          box.push_back(sx >= 0 && sy >= 0 && sx < sw && sy < sh ? px[size_t(sy) * size_t(sw) + size_t(sx)]
                                                                 : 0);
        }
      if (box == last) return box;
      last = box;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return last;
  }
  void FocusCanvas() { ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.5 * size.y})); }
};

TEST_F(EngineDialogsOnX11, DrawingToolsOpenDrawnWholeAndWriteTheirSwitchToTheDocument) {
  Start();
  FocusCanvas();
  ASSERT_TRUE(Type("DWGTOOLS;"));
  Window w = 0;
  Pt at{};
  ASSERT_TRUE(WaitFor(468, 312, &w, &at)) << Titles() << "\n" << Said();
  // Drawn whole: the captions of both groups, of the first and last boxes
  // and radio buttons, and the grid's title row.
  std::string why;
  std::vector<uint32_t> screen;
  int32_t sw = 0, sh = 0;
  ASSERT_TRUE(xvfb.Screenshot(&screen, &sw, &sh, &why)) << why;
  struct Part {
    const char* what;
    double x, y;
    int rx, ry;
  } parts[] = {{"the title", 100, 10, 90, 6},
               {"Alignment:", 40, 30, 25, 6},
               {"Grid", 60, 58, 20, 6},
               {"Depth", 60, 138, 20, 6},
               {"Tracking mode:", 50, 170, 35, 6},
               {"Spherical", 70, 273, 30, 6},
               {"the grid's titles", 230, 46, 90, 8}};
  for (const Part& p : parts) {
    bool seen = false;
    for (int tries = 0; tries < 100 && !seen; ++tries) {
      seen = DarkIn(screen, sw, sh, {at.x + p.x, at.y + p.y}, p.rx, p.ry) > 0;
      if (!seen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(xvfb.Screenshot(&screen, &sw, &sh, &why)) << why;
      }
    }
    EXPECT_TRUE(seen) << p.what << " is not drawn";
  }
  // "Snap" (20, 70 in the dialog, 90 x 16): its box before and after a click.
  const Pt snapBox{at.x + 20, at.y + 70};
  const std::vector<uint32_t> before = Box(snapBox, 18, 16);
  ASSERT_TRUE(Click({snapBox.x + 6, snapBox.y + 8}));
  std::vector<uint32_t> after;
  for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;)
    if ((after = Box(snapBox, 18, 16)) != before) break;
  ASSERT_NE(after, before) << "the box did not change";
  // Closed and opened again, the dialog reads the switch from the document.
  vtest::AskToClose(dpy, w);
  XSync(dpy, False);
  ASSERT_TRUE(WaitGone(w, 468, 312));
  FocusCanvas();
  ASSERT_TRUE(Type("DWGTOOLS;"));
  ASSERT_TRUE(WaitFor(468, 312, &w, &at)) << Titles() << "\n" << Said();
  EXPECT_EQ(Box({at.x + 20, at.y + 70}, 18, 16), after);
}

TEST_F(EngineDialogsOnX11, ThreeDViewOpensOnTheDrawingsView) {
  Start();
  FocusCanvas();
  ASSERT_TRUE(Type("Z3D;"));
  Window w = 0;
  Pt at{};
  ASSERT_TRUE(WaitFor(370, 356, &w, &at)) << Titles() << "\n" << Said();
  // The preset buttons and the edits, which show the view's centre.
  std::string why;
  EXPECT_TRUE(DarkAt({{at.x + 60, at.y + 52}, {at.x + 60, at.y + 292}}, &why)) << why;
  std::vector<uint32_t> screen;
  int32_t sw = 0, sh = 0;
  ASSERT_TRUE(xvfb.Screenshot(&screen, &sw, &sh, &why)) << why;
  EXPECT_GT(DarkIn(screen, sw, sh, {at.x + 240, at.y + 52}, 40, 6), 0) << "the centre is not shown";
  vtest::AskToClose(dpy, w);
}

}  // namespace
}  // namespace apptest
