// The program as a person draws with it on an Xvfb server, driven by
// xdotool: keys typed while the drawing's canvas has the focus reach the
// command line, two clicks after "LINE" draw a line that the screen shows,
// typed points draw a circle, "SAVE" writes a drawing that the outside
// python3 reader reads back, and the drawing opened again shows both; a
// line chosen from the menu bar takes typed points.
#include <fstream>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace drawing_on_x11_test {

using namespace apptest;
namespace {

// The line and the circle of a saved drawing, as the outside reader finds
// them in its sheets.
const char kReadBack[] = R"(
import velbodies
def visit(r):
    t = r['type']
    if t in (2, 6):
        f = velbodies.decode(t, d['header']['version'], bytes.fromhex(r['body']))
        h = r['header']
        if t == 2:
            print('line', *f['p1'], *f['p2'], h['colour'], h['layer'], h['line_style'])
        else:
            print('circle', *f['center'], f['radius'], h['colour'], h['layer'], h['line_style'])
every_record(visit)
)";

class DrawingOnX11 : public ProgramOnX11 {
 protected:
  DrawingOnX11() : ProgramOnX11("velmora-draw", "plan.vmdwg", kReadBack) {}
};

TEST_F(DrawingOnX11, LineAndCircleAreDrawnSavedAndShownAgain) {
  // A new drawing snaps to its grid: the clicks fall on snap positions, so
  // that the line runs where they were.
  // The canvas takes the focus with a click; what is typed then goes to the
  // command line.
  Pt a{}, b{};
  ScreenGrid grid;
  ASSERT_NO_FATAL_FAILURE(StartWithLine(&a, &b, &grid));
  std::string why;
  auto along = [](Pt p, Pt q, std::initializer_list<double> ts) {
    std::vector<Pt> out;
    for (double t : ts) out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    return out;
  };
  const std::vector<Pt> line = along(a, b, {0.05, 0.25, 0.5, 0.75, 0.95});
  EXPECT_TRUE(DarkAt(line, &why)) << why << "\n" << Said();
  // Beside the line, inside a cell of the grid, the background stays.
  EXPECT_TRUE(LightAt(InCell(grid, {(a.x + b.x) / 2, (a.y + b.y) / 2 - 40})));

  // Points typed on the command line: a circle through (0,0) and (4,0).
  ASSERT_TRUE(Type("CIR2;0,0;4,0;|"));
  const std::string out = SavedHolding("circle");
  ASSERT_NE(out.find("circle"), std::string::npos) << out << "\n" << Said();
  std::istringstream in(out);
  std::string kind;
  Pt p1{}, p2{}, centre{};
  double radius = 0;
  uint32_t colour[2] = {}, layer[2] = {}, style[2] = {};
  ASSERT_TRUE(in >> kind >> p1.x >> p1.y >> p2.x >> p2.y >> colour[0] >> layer[0] >> style[0] &&
              kind == "line")
      << out;
  ASSERT_TRUE(in >> kind >> centre.x >> centre.y >> radius >> colour[1] >> layer[1] >> style[1] &&
              kind == "circle")
      << out;
  EXPECT_NEAR(centre.x, 2, 1e-9);
  EXPECT_NEAR(centre.y, 0, 1e-9);
  EXPECT_NEAR(radius, 2, 1e-9);
  for (int i = 0; i < 2; ++i) {
    // Opaque black, on the drawing's current layer and line style: objects
    // of the tables the drawing holds.
    EXPECT_EQ(colour[i], 0xFF000000u);
    EXPECT_NE(layer[i], 0u);
    EXPECT_NE(style[i], 0u);
  }
  // The clicks' screen points and the saved ends agree on one scale, with
  // the y axis up.
  const double scale = std::hypot(b.x - a.x, b.y - a.y) / std::hypot(p2.x - p1.x, p2.y - p1.y);
  EXPECT_NEAR(b.x - a.x, scale * (p2.x - p1.x), 1.5);
  EXPECT_NEAR(b.y - a.y, -scale * (p2.y - p1.y), 1.5);
  auto toScreen = [&](Pt w, Pt at) { return Pt{at.x + scale * (w.x - p1.x), at.y - scale * (w.y - p1.y)}; };
  // The circle's upper half, where it is inside the window.
  std::vector<Pt> circle;
  for (int deg = 0; deg <= 180; deg += 30) {
    const double r = deg * M_PI / 180;
    const Pt s = toScreen({centre.x + radius * std::cos(r), centre.y + radius * std::sin(r)}, a);
    if (s.x > origin.x + 10 && s.x < origin.x + size.x - 10 && s.y > origin.y + 40 &&
        s.y < origin.y + size.y - 10)
      circle.push_back(s);
  }
  ASSERT_GE(circle.size(), 4u);
  EXPECT_TRUE(DarkAt(circle, &why)) << why;

  // The program ends and starts again on the saved drawing, which shows the
  // line and the circle where they were.
  ASSERT_TRUE(Type("EXIT;"));
  EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0) << Said();
  const Pt before = origin;
  Start();
  auto moved = [&](std::vector<Pt> pts) {
    for (Pt& p : pts) p = {p.x - before.x + origin.x, p.y - before.y + origin.y};
    return pts;
  };
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  EXPECT_TRUE(DarkAt(moved(line), &why)) << why << "\n" << Said();
  EXPECT_TRUE(DarkAt(moved(circle), &why)) << why;
}

// A script's steps reach the screen when it ends: of two lines a script
// draws, the one its "UNDO" takes back is gone, the other shows.
TEST_F(DrawingOnX11, AScriptsLinesAndItsUndoShowWhenItEnds) {
  // A clicked line and its saved ends give the screen's scale.
  Pt a{}, b{};
  ASSERT_NO_FATAL_FAILURE(StartWithLine(&a, &b));
  std::string why;
  const std::string out = SavedHolding("line");
  std::istringstream in(out);
  std::string kind;
  Pt p1{}, p2{};
  ASSERT_TRUE(in >> kind >> p1.x >> p1.y >> p2.x >> p2.y && kind == "line") << out << "\n" << Said();
  const double scale = std::hypot(b.x - a.x, b.y - a.y) / std::hypot(p2.x - p1.x, p2.y - p1.y);
  auto toWorld = [&](Pt s) { return Pt{p1.x + (s.x - a.x) / scale, p1.y - (s.y - a.y) / scale}; };
  // Left of the clicked line, one below its start and one above.
  const Pt kept[2] = {{a.x - 200, a.y + 60}, {a.x - 20, a.y + 60}};
  const Pt undone[2] = {{a.x - 200, a.y - 60}, {a.x - 20, a.y - 60}};
  const std::string scr = home + "/two.scr";
  std::ofstream(scr) << "LINE;" << W(toWorld(kept[0])) << ";" << W(toWorld(kept[1])) << ";;\n"
                     << "LINE;" << W(toWorld(undone[0])) << ";" << W(toWorld(undone[1])) << ";;\nUNDO;\n";
  ASSERT_TRUE(Type("SCRIPT;" + scr + ";"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::vector<std::pair<Pt, bool>> want;
  for (double t : {0.1, 0.5, 0.9}) {
    want.push_back({{kept[0].x + t * (kept[1].x - kept[0].x), kept[0].y}, true});
    want.push_back({{undone[0].x + t * (undone[1].x - undone[0].x), undone[0].y}, false});
  }
  EXPECT_TRUE(Shows(want, &why)) << why << "\n" << Said();
}

// A new drawing shows its grid (square cells, every fifth line darker) and
// snaps to it: clicks beside the snap positions draw and save a line
// between the nearest ones, a quarter of the grid's spacing apart.
TEST_F(DrawingOnX11, GridIsShownAndClicksLandOnIt) {
  Start();
  std::string why;
  ScreenGrid grid;
  ASSERT_TRUE(FindGrid(&grid, &why)) << why << "\n" << Said();
  EXPECT_GT(grid.step, 20) << "the default grid's spacing of one unit is drawn wide apart";
  const Pt a = OnSnap(grid, {origin.x + 0.3 * size.x, origin.y + 0.4 * size.y});
  const Pt b = OnSnap(grid, {origin.x + 0.7 * size.x, origin.y + 0.55 * size.y});
  const double off = 0.08 * grid.step;  // less than half of a snap step
  ASSERT_TRUE(DrawLine({a.x + off, a.y - off}, {b.x - off, b.y + off})) << Said();
  std::vector<Pt> line;
  for (double t : {0.1, 0.5, 0.9}) line.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
  EXPECT_TRUE(DarkAt(line, &why)) << why << "\n" << Said();
  const std::string out = SavedHolding("line");
  std::istringstream in(out);
  std::string kind;
  double end[4] = {};
  ASSERT_TRUE(in >> kind >> end[0] >> end[1] >> end[2] >> end[3] && kind == "line") << out << "\n" << Said();
  for (double v : end) EXPECT_NEAR(v * 4, std::round(v * 4), 1e-9) << "not on the grid: " << out;
  // The ends are as far apart as the snap positions on the screen.
  EXPECT_NEAR(std::hypot(end[2] - end[0], end[3] - end[1]) * grid.step, std::hypot(b.x - a.x, b.y - a.y),
              1.5);
}

// A drawing command chosen from the menu bar takes points typed on the
// command line: the drop-down closes over the canvas, which then knows the
// pointer is over its drawing without waiting for the mouse to move.
TEST_F(DrawingOnX11, ALineChosenFromTheMenuTakesTypedPoints) {
  Start();
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  // "Draw" on the bar; its drop-down, dark, covers a cell of the canvas.
  ASSERT_TRUE(Click({origin.x + 120, origin.y + 15}));
  std::string why;
  ASSERT_TRUE(DarkAt({{origin.x + 110, origin.y + 130}}, &why)) << why << "\n" << Said();
  // "Line", the drop-down's first item, then two points and Esc.
  ASSERT_TRUE(Click({origin.x + 140, origin.y + 45}));
  ASSERT_TRUE(Type("0,0;3,2;|"));
  const std::string out = SavedHolding("line");
  std::istringstream in(out);
  std::string kind;
  Pt p1{}, p2{};
  ASSERT_TRUE(in >> kind >> p1.x >> p1.y >> p2.x >> p2.y && kind == "line") << out << "\n" << Said();
  EXPECT_NEAR(p1.x, 0, 1e-9);
  EXPECT_NEAR(p1.y, 0, 1e-9);
  EXPECT_NEAR(p2.x, 3, 1e-9);
  EXPECT_NEAR(p2.y, 2, 1e-9);
}

// The started program draws text: the drawing window's menu bar shows its
// titles as light letters on the dark bar, one run of lit columns after
// another, which a program without its fonts would leave bare.
TEST_F(DrawingOnX11, MenuBarShowsItsTitles) {
  Start();
  int32_t runs = 0, lit = 0;
  std::string why;
  for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Screenshot(&px, &w, &h, &why)) << why;
    runs = lit = 0;
    bool inRun = false;
    const long x0 = std::lround(origin.x), y0 = std::lround(origin.y);
    for (long x = x0; x < std::min<long>(x0 + 400, w); ++x) {
      bool any = false;
      for (long y = y0 + 2; y < std::min<long>(y0 + 24, h); ++y) {
        const uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
        if (((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0) {
          any = true;
          ++lit;
        }
      }
      if (any && !inRun) ++runs;
      inRun = any;
    }
    if (runs >= 12 && lit >= 150) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(runs, 12) << "letters of the menu titles; the program said: " << Said();
  EXPECT_GE(lit, 150);
}

}  // namespace

}  // namespace drawing_on_x11_test
