// A drafter's session in the running program on an Xvfb server, driven by
// xdotool only: a right click in the view opens its popup menu, points
// typed with minus signs draw where they say, the keys the menus show run
// their commands, the next command's prompt is shown, Zoom Extents fits
// what the drawing holds, and METADATA opens its dialog on the picked line
// and leaves the drawing as it was. The saved drawing is read by the
// outside python3 reader.
#include <algorithm>
#include <set>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace session_on_x11_test {

using namespace apptest;
namespace {

// The saved lines, one a line, then "end".
const char kReadBack[] = R"(
import velbodies
def visit(r):
    if r['type'] == 2:
        f = velbodies.decode(2, d['header']['version'], bytes.fromhex(r['body']))
        print('line', *f['p1'], *f['p2'])
every_record(visit)
print('end')
)";

struct Line {
  Pt a, b;
};

class SessionOnX11 : public ProgramOnX11 {
 protected:
  SessionOnX11() : ProgramOnX11("velmora-session", "plan.vmdwg", kReadBack) {}

  // The lines of the drawing that "SAVE" writes.
  std::vector<Line> SavedLines() {
    const std::string out = SavedHolding("end");
    std::istringstream in(out);
    std::vector<Line> lines;
    std::string kind;
    while (in >> kind && kind == "line") {
      Line l{};
      if (!(in >> l.a.x >> l.a.y >> l.b.x >> l.b.y)) break;
      lines.push_back(l);
    }
    EXPECT_EQ(kind, "end") << out << "\n" << Said();
    return lines;
  }
  // The shown top-level windows; with managed set, only those the window
  // manager manages: the drawings and dialogs, not the prompt, which comes
  // and goes near the pointer on a timer of its own.
  std::set<Window> Shown(bool managed = false) { return vtest::ShownTopLevels(dpy, managed); }
  // Waits until a shown top-level window that was not shown before is
  // there: the first such, or 0.
  Window WaitNew(const std::set<Window>& before, bool managed = false) {
    for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
      for (Window w : Shown(managed))
        if (!before.count(w)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  bool WaitShownCount(size_t n, bool managed = false) {
    for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
      if (Shown(managed).size() == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  Pt Middle() const { return {origin.x + 0.5 * size.x, origin.y + 0.55 * size.y}; }
};

// The right button in the view opens the view's circular popup menu at the
// pointer while it is held (the command root hands the window manager the
// view and the point), and its release on the menu's middle closes it
// choosing nothing; the program goes on drawing.
TEST_F(SessionOnX11, RightClickInTheViewOpensItsMenu) {
  Start();
  FocusCanvas();
  const std::set<Window> before = Shown();
  const Pt at = Middle();
  ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(at.x)), std::to_string(std::lround(at.y))}));
  ASSERT_TRUE(Do({"mousedown", "3"}));
  Pt corner{}, extent{};
  const Window menu = NewMenu(before, &corner, &extent);
  ASSERT_TRUE(program.Running()) << "the right click ended the program: " << Said();
  ASSERT_NE(menu, 0u) << "no popup menu: " << Titles() << "\n" << Said();
  EXPECT_NEAR(corner.x + extent.x / 2.0, at.x, 3) << "the menu opens around the click";
  EXPECT_NEAR(corner.y + extent.y / 2.0, at.y, 3) << "the menu opens around the click";
  ASSERT_TRUE(Do({"mouseup", "3"}));
  bool gone = false;
  for (const auto until = Clock::now() + std::chrono::seconds(30); !gone && Clock::now() < until;)
    if (!(gone = !Shown().count(menu))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(gone) << "the release closes the menu: " << Titles();
  FocusCanvas();
  ASSERT_TRUE(Type("LINE;0,0;1,1;|"));
  const std::vector<Line> lines = SavedLines();
  EXPECT_EQ(lines.size(), 1u) << Said();
}

// Points typed with minus signs, leading or not, draw where they say.
TEST_F(SessionOnX11, TypedPointsTakeTheirSigns) {
  const Line cases[] = {
      {{-2, 2}, {-1, 2}},
      {{-1.5, -3}, {2, -0.5}},
      {{0, -1}, {-3, 1}},
      {{+1, 1}, {-0.25, -0.75}},
  };
  Start();
  FocusCanvas();
  for (const Line& c : cases) ASSERT_TRUE(Type("LINE;" + W(c.a) + ";" + W(c.b) + ";|"));
  const std::vector<Line> lines = SavedLines();
  ASSERT_EQ(lines.size(), std::size(cases)) << Said();
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(lines[i].a.x, cases[i].a.x) << i;
    EXPECT_DOUBLE_EQ(lines[i].a.y, cases[i].a.y) << i;
    EXPECT_DOUBLE_EQ(lines[i].b.x, cases[i].b.x) << i;
    EXPECT_DOUBLE_EQ(lines[i].b.y, cases[i].b.y) << i;
  }
}

// After a first command has ended, the next one's prompt is shown again:
// "CIRR" asks the radius in the prompt window.
TEST_F(SessionOnX11, TheNextCommandsPromptIsShown) {
  Start();
  FocusCanvas();
  const std::set<Window> idle = Shown();
  ASSERT_TRUE(Type("LINE;0,0;1,1;|"));
  ASSERT_TRUE(WaitShownCount(idle.size())) << "the prompt window closes at the root: " << Titles();
  ASSERT_TRUE(Type("CIRR;"));
  const Window prompt = WaitNew(idle);
  ASSERT_NE(prompt, 0u) << "no prompt window: " << Titles() << "\n" << Said();
  ASSERT_TRUE(Type("1.5;0,0;|"));
  ASSERT_TRUE(program.Running()) << Said();
}

// The keys the File menu shows run their commands: Ctrl+N asks for the new
// file in its dialog, which is then closed; no control character is left on
// the command line, so "LINE" typed next draws.
TEST_F(SessionOnX11, CtrlNOpensANewDrawing) {
  Start();
  FocusCanvas();
  // The dialog, a window the window manager manages: not the prompt, which
  // may show first.
  const std::set<Window> before = Shown(true);
  ASSERT_TRUE(Do({"key", "ctrl+n"}));
  const Window dialog = WaitNew(before, true);
  ASSERT_NE(dialog, 0u) << "no new-file dialog: " << Titles() << "\n" << Said();
  vtest::AskToClose(dpy, dialog);
  ASSERT_TRUE(WaitShownCount(before.size(), true)) << Titles();
  FocusCanvas();
  ASSERT_TRUE(Type("LINE;0,0;2,1;|"));
  const std::vector<Line> lines = SavedLines();
  EXPECT_EQ(lines.size(), 1u) << Said();
}

// Zoom Extents fits the view to what the drawing holds, typed or by the
// Ctrl+E its menu item shows: the drawing's box, 1.05 times as large, fills
// the canvas, centred; a line added far away is in the next fit. The keys
// go as quickly as a person's, so a busy program reads Ctrl+E after Ctrl
// was let go: it still is Ctrl+E.
TEST_F(SessionOnX11, ZoomExtentsFitsTheDrawing) {
  struct Case {
    const char* how;
    Line line;
  };
  const Case cases[] = {
      {"typed", {{100, 100}, {112, 106}}},
      {"ctrl+e", {{-300, 40}, {-288, 46}}},
  };
  Start();
  const double top = CanvasTop();
  std::string why;
  for (const Case& c : cases) {
    FocusCanvas();
    ASSERT_TRUE(Type("LINE;" + W(c.line.a) + ";" + W(c.line.b) + ";|"));
    ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
    FocusCanvas();
    if (std::string(c.how) == "typed")
      ASSERT_TRUE(Type("ZEXT;"));
    else
      ASSERT_TRUE(Do({"key", "ctrl+e"}));
    ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
    // Every line drawn so far is in the extents: the box spans them all.
    Pt lo{1e300, 1e300}, hi{-1e300, -1e300};
    for (const Case& d : cases) {
      for (Pt p : {d.line.a, d.line.b}) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      if (&d == &c) break;
    }
    std::vector<Pt> on;
    for (double t : {0.1, 0.5, 0.9})
      on.push_back(
          Fitted(lo, hi, top,
                 {c.line.a.x + t * (c.line.b.x - c.line.a.x), c.line.a.y + t * (c.line.b.y - c.line.a.y)}));
    EXPECT_TRUE(DarkAt(on, &why)) << c.how << ": " << why << "\n" << Said();
  }
}

// METADATA, then a click on a line: the metadata dialog opens on it, and
// the drawing keeps the line. Done a few times over, as a released command
// shows itself only now and then.
TEST_F(SessionOnX11, MetadataOpensOnThePickedLineAndChangesNothing) {
  Start();
  std::string why;
  ScreenGrid grid;
  ASSERT_TRUE(FindGrid(&grid, &why)) << why << "\n" << Said();
  const Pt a = OnSnap(grid, {origin.x + 0.3 * size.x, origin.y + 0.4 * size.y});
  const Pt b = OnSnap(grid, {origin.x + 0.6 * size.x, origin.y + 0.4 * size.y});
  ASSERT_TRUE(DrawLine(a, b)) << Said();
  const Pt on{(a.x + b.x) / 2, a.y};
  ASSERT_TRUE(DarkAt({on}, &why)) << why;
  for (int round = 0; round < 3; ++round) {
    FocusCanvas();
    const std::set<Window> before = Shown(true);
    ASSERT_TRUE(Type("METADATA;"));
    ASSERT_TRUE(Click(on));
    const Window dialog = WaitNew(before, true);
    ASSERT_TRUE(program.Running()) << "round " << round << ": " << Said();
    ASSERT_NE(dialog, 0u) << "round " << round << ": no dialog: " << Titles() << "\n" << Said();
    vtest::AskToClose(dpy, dialog);
    ASSERT_TRUE(WaitShownCount(before.size(), true)) << Titles();
    EXPECT_TRUE(DarkAt({on}, &why)) << "round " << round << ": " << why;
  }
  FocusCanvas();
  const std::vector<Line> lines = SavedLines();
  ASSERT_EQ(lines.size(), 1u) << Said();
  ASSERT_TRUE(program.Running()) << Said();
}

// Closing a modified drawing asks first; the question's Cancel, clicked,
// keeps the program and the drawing as they were.
TEST_F(SessionOnX11, ClosePromptCancelKeepsTheDrawing) {
  Start();
  const Window main = vtest::FindTopLevel(dpy, drawing);
  ASSERT_NE(main, 0u);
  FocusCanvas();
  ASSERT_TRUE(Type("LINE;0,0;2,1;|"));
  vtest::AskToClose(dpy, main);
  // The ask dialog: 400 by 164 pixels, Cancel at its bottom left.
  Window ask = 0;
  Pt at{};
  ASSERT_TRUE(WaitFor(400, 164, &ask, &at)) << "no question: " << Titles() << "\n" << Said();
  ASSERT_TRUE(Click({at.x + 60, at.y + 132}));
  ASSERT_TRUE(WaitGone(ask, 400, 164)) << "the question stays";
  ASSERT_TRUE(program.Running()) << Said();
  FocusCanvas();
  EXPECT_EQ(SavedLines().size(), 1u) << Said();
}

// "Grid" switched off, in the Drawing Tools dialog or on the Document
// Properties' page of the same name, takes the grid from the canvas and
// leaves the menu bar as it was; switched on again, it brings the grid back.
TEST_F(SessionOnX11, GridOffKeepsTheMenuBar) {
  struct Case {
    const char* keys;
    int w, h;
    Pt page;  // the page's row in the page list, or none
    Pt grid;  // the "Grid" check box
  };
  const Case cases[] = {
      {"DWGTOOLS;", 468, 312, {0, 0}, {28, 58}},
      {"DOCPROPS;", 740, 420, {84, 64}, {233, 73}},
  };
  Start();
  std::string why;
  ScreenGrid grid;
  ASSERT_TRUE(FindGrid(&grid, &why)) << why << "\n" << Said();
  const double top = CanvasTop();
  const int barH = int(std::lround(top - origin.y));
  ASSERT_GT(barH, 4) << "no menu bar";
  const std::vector<uint32_t> bar = Box(origin, int(size.x), barH);
  // Left of where the dialogs open: a point between grid lines and one on
  // a grid line look alike once the grid is off.
  const Pt cell = InCell(grid, {origin.x + 0.2 * size.x, origin.y + 0.8 * size.y});
  const Pt line = OnSnap(grid, {cell.x + grid.step / 2, cell.y});
  // On a timeout *why tells what the screen showed, and the screen is kept,
  // so that a rare failure on a busy machine can be looked into.
  auto gridShown = [&](bool want, std::string* why) {
    std::vector<uint32_t> a, b;
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      a = Box(cell, 1, 1);
      b = Box(line, 1, 1);
      if (!a.empty() && (a != b) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ostringstream out;
    out << std::hex << "in a cell " << (a.empty() ? 0 : a[0]) << ", on a line " << (b.empty() ? 0 : b[0])
        << std::dec << " (" << W(cell) << " and " << W(line) << "); " << Titles();
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    std::string unread;
    if (Screenshot(&px, &w, &h, &unread)) {
      const std::string shot =
          ::testing::TempDir() + "SessionOnX11-grid-" + std::to_string(getpid()) + ".ppm";
      std::string ppm = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
      for (uint32_t v : px) ppm += {char(v >> 16), char(v >> 8), char(v)};
      vtest::WriteText(shot, ppm);
      out << "; the screen is in " << shot;
    }
    *why = out.str();
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FocusCanvas();
    ASSERT_TRUE(Type(c.keys));
    Window dialog = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(c.w, c.h, &dialog, &at)) << Titles() << "\n" << Said();
    if (c.page.x > 0) {
      ASSERT_TRUE(Click({at.x + c.page.x, at.y + c.page.y}));
    }
    ASSERT_TRUE(Click({at.x + c.grid.x, at.y + c.grid.y}));
    EXPECT_TRUE(gridShown(false, &why)) << "the grid stays: " << why;
    // No pixel of the bar took the canvas's colour.
    const std::vector<uint32_t> canvas = Box(cell, 1, 1), after = Box(origin, int(size.x), barH);
    ASSERT_EQ(after.size(), bar.size());
    ASSERT_FALSE(canvas.empty());
    size_t painted = 0;
    for (size_t i = 0; i < bar.size(); ++i) painted += after[i] == canvas[0] && bar[i] != canvas[0];
    EXPECT_EQ(painted, 0u) << "the canvas's colour is painted over the menu bar";
    ASSERT_TRUE(Click({at.x + c.grid.x, at.y + c.grid.y}));
    EXPECT_TRUE(gridShown(true, &why)) << "the grid does not come back: " << why;
    // A double click is two clicks: the grid goes and comes back.
    ASSERT_TRUE(
        Do({"mousemove", std::to_string(std::lround(at.x + c.grid.x)),
            std::to_string(std::lround(at.y + c.grid.y)), "click", "--repeat", "2", "--delay", "60", "1"}));
    ASSERT_TRUE(Click({at.x + c.grid.x, at.y + c.grid.y}));
    EXPECT_TRUE(gridShown(false, &why)) << "a double click toggled the grid once: " << why;
    ASSERT_TRUE(Click({at.x + c.grid.x, at.y + c.grid.y}));
    vtest::AskToClose(dpy, dialog);
    ASSERT_TRUE(WaitGone(dialog, c.w, c.h));
  }
}

}  // namespace

}  // namespace session_on_x11_test
