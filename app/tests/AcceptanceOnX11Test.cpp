// The acceptance script typed into the running program on an Xvfb server
// with xdotool: two lines, which one UNDO takes at once (the saved drawing
// holds none), then the script: the lines again, a circle, a box, a
// hexagon, an arc and a double line; "SAVE" writes the drawing and the
// outside python3 reader finds each entity with the geometry the commands
// give.
#include "velmora_testkit/AcceptanceScriptImpl.h"
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace acceptance_on_x11_test {

using namespace apptest;
namespace {

class AcceptanceOnX11 : public ProgramOnX11 {
 protected:
  AcceptanceOnX11() : ProgramOnX11("velmora-accept", "accept.vmdwg", accept::kReadBack) {}
  // The dark pixels of the window below its menu bar, or -1.
  int DarkInWindow(std::string* why) {
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    if (!Screenshot(&px, &w, &h, why)) return -1;
    const Pt centre{origin.x + 0.5 * size.x, origin.y + 0.5 * size.y + 20};
    return DarkIn(px, w, h, centre, int(size.x / 2) - 4, int(size.y / 2) - 24);
  }
  std::vector<accept::Rec> Saved() {
    std::string head;
    return accept::Parse(SavedHolding("end"), &head);
  }
};

TEST_F(AcceptanceOnX11, ScriptTypedSavedAndReadBack) {
  Start();
  // The empty drawing as the screen shows it, painted, the pointer away.
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::string shot;
  int dark = -1;
  for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
    dark = DarkInWindow(&shot);
    if (dark >= 0 && dark < size.x * size.y / 8) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(dark >= 0 && dark < size.x * size.y / 8) << "the drawing window is not painted " << shot;
  ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.2 * size.y}));
  ASSERT_TRUE(Type("LINE;0,0;10,0;10,10;|"));
  ASSERT_TRUE(Type("UNDO;"));
  EXPECT_EQ(Saved().size(), 0u) << "one undo takes both lines";
  ASSERT_TRUE(Type("LINE;0,0;10,0;10,10;|"));
  ASSERT_TRUE(Type("CIR2;0,0;4,0;|"));
  ASSERT_TRUE(Type("BOX;0,0;3,2;"));
  ASSERT_TRUE(Type("RPOLY;6;0,0;2,0;"));
  ASSERT_TRUE(Type("ARC3;0,0;1,1;2,0;"));
  ASSERT_TRUE(Type("DBLN;2;0,30;10,30;10,40;;"));
  accept::ExpectScriptDrawing(Saved());
  // The screen shows the drawing: zoomed to its extents, the window's
  // client area holds many more dark pixels than it did empty.
  const int before = dark;
  ASSERT_TRUE(Type("ZEXT;"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::string why;
  int after = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
    after = DarkInWindow(&why);
    if (after > before + 400) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(after, before + 400) << "the drawing is not on the screen " << why;
}

}  // namespace

}  // namespace acceptance_on_x11_test
