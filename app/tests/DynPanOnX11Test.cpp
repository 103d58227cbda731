// DYNPAN in the running program on an Xvfb server, driven by xdotool: a
// drag with the left button held moves the view with the mouse, so a line
// drawn before shows where the drag took it, and no longer where it was.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace dyn_pan_on_x11_test {

using namespace apptest;
namespace {

class DynPanOnX11 : public ProgramOnX11 {
 protected:
  DynPanOnX11() : ProgramOnX11("velmora-dynpan", "pan.vmdwg", "") {}
};

std::vector<Pt> Along(Pt p, Pt q, Pt by) {
  std::vector<Pt> out;
  for (double t : {0.05, 0.5, 0.95})
    out.push_back({p.x + t * (q.x - p.x) + by.x, p.y + t * (q.y - p.y) + by.y});
  return out;
}

TEST_F(DynPanOnX11, ADragWithTheButtonHeldMovesTheViewWithTheMouse) {
  Start();
  if (HasFatalFailure()) return;
  // New drawings snap to their grid: the line's ends are clicked on snap
  // positions found on the screen.
  ScreenGrid grid;
  std::string found;
  ASSERT_TRUE(FindGrid(&grid, &found)) << found << "\n" << Said();
  const Pt a = OnSnap(grid, {origin.x + 0.3 * size.x, origin.y + 0.35 * size.y});
  const Pt b = OnSnap(grid, {origin.x + 0.45 * size.x, origin.y + 0.5 * size.y});
  ASSERT_TRUE(DrawLine(a, b)) << Said();
  std::string why;
  ASSERT_TRUE(DarkAt(Along(a, b, {0, 0}), &why)) << why << "\n" << Said();

  // The drag: pressed, moved in steps, released; Esc ends the command.
  ASSERT_TRUE(Type("DYNPAN;"));
  const Pt from{origin.x + 0.6 * size.x, origin.y + 0.7 * size.y};
  const Pt by{120, 80};
  auto at = [&](double t) {
    return std::vector<std::string>{"mousemove", std::to_string(std::lround(from.x + t * by.x)),
                                    std::to_string(std::lround(from.y + t * by.y))};
  };
  ASSERT_TRUE(Do(at(0)));
  ASSERT_TRUE(Do({"mousedown", "1"}));
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(Do(at(i / 6.0)));
  ASSERT_TRUE(Do({"mouseup", "1"}));
  ASSERT_TRUE(Type("|"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::vector<std::pair<Pt, bool>> want;
  for (const Pt& p : Along(a, b, by)) want.emplace_back(p, true);
  for (const Pt& p : Along(a, b, {0, 0})) want.emplace_back(p, false);
  EXPECT_TRUE(Shows(want, &why)) << why << "\n" << Said();
}

}  // namespace

}  // namespace dyn_pan_on_x11_test
