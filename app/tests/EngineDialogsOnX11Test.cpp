// The engine's dialogs in the running program on an Xvfb server, driven by
// xdotool: "DWGTOOLS" typed at the drawing opens the drawing tools of its
// document, drawn whole; a click on "Snap" reaches the document, so the
// dialog opened again shows the switch as it was left. "Z3D" opens the 3-D
// view dialog of the drawing's view.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace engine_dialogs_on_x11_test {

using namespace apptest;
namespace {

class EngineDialogsOnX11 : public ProgramOnX11 {
 protected:
  EngineDialogsOnX11() : ProgramOnX11("velmora-dlg", "plan.vmdwg", "") {}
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
  ASSERT_TRUE(Screenshot(&screen, &sw, &sh, &why)) << why;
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
        ASSERT_TRUE(Screenshot(&screen, &sw, &sh, &why)) << why;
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
  ASSERT_TRUE(Screenshot(&screen, &sw, &sh, &why)) << why;
  EXPECT_GT(DarkIn(screen, sw, sh, {at.x + 240, at.y + 52}, 40, 6), 0) << "the centre is not shown";
  vtest::AskToClose(dpy, w);
}

}  // namespace

}  // namespace engine_dialogs_on_x11_test
