// The acceptance script typed into the running program on an Xvfb server
// with xdotool: two lines, which one UNDO takes at once (the saved drawing
// holds none), then the script: the lines again, a circle, a box, a
// hexagon, an arc and a double line; "SAVE" writes the drawing and the
// outside python3 reader finds each entity with the geometry the commands
// give.
#include "AcceptanceScriptImpl.h"
#include "ProgramOnX11Impl.h"

namespace apptest {
namespace {

class AcceptanceOnX11 : public ProgramOnX11 {
 protected:
  AcceptanceOnX11() : ProgramOnX11("velmora-accept", "accept.vmdwg", accept::kReadBack) {}
  std::vector<accept::Rec> Saved() {
    std::string head;
    return accept::Parse(SavedHolding("end"), &head);
  }
};

TEST_F(AcceptanceOnX11, ScriptTypedSavedAndReadBack) {
  Start();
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
}

}  // namespace
}  // namespace apptest
