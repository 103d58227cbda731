// The edit commands in the running program on an Xvfb server, driven by
// xdotool as a person would: on a drawing of lines and a circle, "TRIM"
// with a click on the line and a typed trim point takes the picked part
// away from the screen, and "DIMH" with typed points and a click for its
// place draws a dimension with its text beside the dimension line. The
// saved drawing, read by the outside python3 reader, holds the trimmed line
// and the dimension.
#include <algorithm>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace edit_on_x11_test {

namespace {

using namespace apptest;

// The lines, circles and linear dimensions of a saved drawing.
const char kReadBack[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velbodies, velfile
d = velfile.read_file(PATH)
def walk(recs):
    for r in recs:
        t = r['type']
        if t in (2, 6, 28):
            f = velbodies.decode(t, d['header']['version'], bytes.fromhex(r['body']))
            if t == 2:
                print('line', *f['p1'], *f['p2'])
            elif t == 6:
                print('circle', *f['center'], f['radius'])
            else:
                print('dim', *f['origin'], f['bang'], f['realdist'], *f['txorg'],
                      f['dimstyle']['txheight'])
        walk(r['children'])
walk(d['records'])
)";

class EditOnX11 : public ProgramOnX11 {
 protected:
  EditOnX11() : ProgramOnX11("draftops-x11", "edit.vmdwg", kReadBack) {}
};

TEST_F(EditOnX11, TrimAndHorizontalDimensionOnScreen) {
  Start();
  // The drawing snaps to its grid: the clicks fall on snap positions.
  std::string why;
  ScreenGrid grid;
  ASSERT_TRUE(FindGrid(&grid, &why)) << why << Said();
  ASSERT_TRUE(Click({origin.x + 0.85 * size.x, origin.y + 0.15 * size.y}));
  // A horizontal line by two clicks gives the scale between the screen and
  // the drawing.
  const Pt a = OnSnap(grid, {origin.x + 0.2 * size.x, origin.y + 0.55 * size.y});
  const Pt b = OnSnap(grid, {origin.x + 0.8 * size.x, origin.y + 0.55 * size.y});
  ASSERT_TRUE(Type("LINE;"));
  ASSERT_TRUE(Click(a));
  ASSERT_TRUE(Click(b));
  ASSERT_TRUE(Type("|"));
  std::string out = SavedHolding("line");
  std::istringstream in(out);
  std::string kind;
  Pt p1{}, p2{};
  ASSERT_TRUE(in >> kind >> p1.x >> p1.y >> p2.x >> p2.y && kind == "line") << out << Said();
  const double len = std::hypot(p2.x - p1.x, p2.y - p1.y), scale = (b.x - a.x) / len;
  ASSERT_GT(scale, 0);
  auto screen = [&](Pt w) { return Pt{a.x + scale * (w.x - p1.x), a.y - scale * (w.y - p1.y)}; };
  auto world = [&](double u, double v) { return Pt{p1.x + u * len, p1.y + v * len}; };

  // A vertical line crossing it at 60 % and a circle beside them, typed.
  const Pt v1 = world(0.6, -0.25), v2 = world(0.6, 0.25), cut = world(0.6, 0);
  ASSERT_TRUE(Type("LINE;" + W(v1) + ";" + W(v2) + ";|"));
  ASSERT_TRUE(Type("CIR2;" + W(world(0.2, 0.1)) + ";" + W(world(0.3, 0.1)) + ";|"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  ASSERT_TRUE(Shows({{screen(world(0.3, 0)), true}, {screen(world(0.6, 0.2)), true}}, &why)) << why << Said();

  // TRIM: the line picked right of the crossing keeps its right part.
  ASSERT_TRUE(Type("TRIM;"));
  ASSERT_TRUE(Click(screen(world(0.85, 0))));
  ASSERT_TRUE(Type(W(cut) + ";"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  EXPECT_TRUE(Shows(
      {{screen(world(0.3, 0)), false}, {screen(world(0.45, 0)), false}, {screen(world(0.8, 0)), true}}, &why))
      << why << Said();

  // DIMH over the upper part of the vertical line, placed by a click right
  // of it: the extension lines run right from the measured points and the
  // dimension line stands at the click's x.
  // The placing click lands on the snap position nearest to it.
  const Pt q = world(0.6, 0.05), near = world(0.75, 0.15);
  const Pt place{std::round(near.x * 4) / 4, std::round(near.y * 4) / 4};
  auto at = [&](double v) { return Pt{place.x, world(0, v).y}; };
  ASSERT_TRUE(Shows({{screen(at(0.1)), false}, {screen(world(0.68, 0.25)), false}}, &why)) << why;
  ASSERT_TRUE(Type("DIMH;" + W(v2) + ";" + W(q) + ";"));
  ASSERT_TRUE(Click(screen(place)));
  ASSERT_TRUE(Type("|"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  EXPECT_TRUE(Shows({{screen(at(0.1)), true},
                     {screen(at(0.2)), true},
                     {screen(world(0.68, 0.25)), true},
                     {screen(world(0.68, 0.05)), true}},
                    &why))
      << why << Said();

  out = SavedHolding("dim");
  double x = 0, y = 0, bang = 0, dist = 0, tx = 0, ty = 0, th = 0;
  std::istringstream saved(out);
  int lines = 0, dims = 0, circles = 0;
  for (std::string line; std::getline(saved, line);) {
    std::istringstream f(line);
    f >> kind;
    if (kind == "dim") {
      ++dims;
      f >> x >> y >> bang >> dist >> tx >> ty >> th;
      EXPECT_NEAR(bang, 1.570796327, 1e-9);
      EXPECT_NEAR(dist, q.y - v2.y, 1e-6);
      EXPECT_NEAR(x, place.x, 1.5 / scale);  // where the click was, to a pixel
      EXPECT_NEAR(y, v2.y, 1e-6);
    } else if (kind == "line") {
      Pt s{}, e{};
      f >> s.x >> s.y >> e.x >> e.y;
      ++lines;
      if (std::fabs(s.y - p1.y) < 1e-9 && std::fabs(e.y - p1.y) < 1e-9) {
        // The trimmed line: from the crossing to the old right end.
        EXPECT_NEAR(std::min(s.x, e.x), cut.x, 1e-6) << out;
        EXPECT_NEAR(std::max(s.x, e.x), p2.x, 1e-6) << out;
      }
    } else if (kind == "circle") {
      ++circles;
    }
  }
  EXPECT_EQ(lines, 2) << out;
  EXPECT_EQ(circles, 1) << out;
  ASSERT_EQ(dims, 1) << out;

  // The dimension's text: at its own place (no offset saved), beside the
  // middle of the dimension line. Ink in a box of a few text heights around
  // that middle, the line's own columns left out, shows it was drawn.
  ASSERT_GT(th, 0) << out;
  EXPECT_EQ(tx, 0) << out;
  EXPECT_EQ(ty, 0) << out;
  const Pt mid = screen({x, y + dist / 2});
  const int rx = std::max(6, static_cast<int>(std::lround(3 * th * scale)));
  const int ry = std::max(6, static_cast<int>(std::lround(1.5 * th * scale)));
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(xvfb.Screenshot(&px, &w, &h, &why)) << why;
  int ink = 0;
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx)
      if (std::abs(dx) > 2) ink += DarkIn(px, w, h, {mid.x + dx, mid.y + dy}, 0, 0);
  EXPECT_GE(ink, 8) << out << "no text drawn beside the dimension line's middle at " << W(mid) << Said();
}

}  // namespace

}  // namespace edit_on_x11_test
