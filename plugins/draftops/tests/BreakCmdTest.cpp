// Break and split typed over a real drawing: the pieces left, the toggle
// that keeps the middle, Enter at the point prompt, and one undo step.
#include "OpsTestUtil.h"

namespace break_cmd_test {

using namespace optest;

namespace {

class BreakCmdTest : public OpsTest {
 protected:
  // The Insert key as the window manager hands it to the mouse-capture
  // object, which the break command is while it runs.
  void Insert() { Asker()->Msg(MSG_CtlKey, KEY_INSERT); }
};

using Strs = std::vector<std::string>;

TEST_F(BreakCmdTest, PiecesLeftByBreakAndSplit) {
  struct Case {
    const char* name;
    const char16_t* before;  // up to the last point
    bool insert;             // Insert pressed before the last point
    const char16_t* last;
    Strs after;
  } cases[] = {
      {"break", u"BREAK;5,0;3,0;", false, u"6,0;", {"0,0-3,0", "6,0-10,0"}},
      {"points reversed", u"BREAK;5,0;6,0;", false, u"3,0;", {"0,0-3,0", "6,0-10,0"}},
      {"keep the middle", u"BREAK;5,0;3,0;", true, u"6,0;", {"3,0-6,0"}},
      {"from the pick point", u"BREAK;5,0;;", false, u"8,0;", {"0,0-5,0", "8,0-10,0"}},
      {"split", u"SPLIT;5,0;", false, u"4,0;", {"0,0-4,0", "4,0-10,0"}},
      {"split at the pick point", u"SPLIT;5,0;", false, u";", {"0,0-5,0", "5,0-10,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Ent& e : Entities()) e.obj->Msg(MSG_DbErase, MpBool(true));
    IMObject* line = Line(0, 0, 10, 0);
    Type(c.before);
    if (c.insert) Insert();
    Type(c.last);
    EXPECT_TRUE(AtRoot());
    Strs got = Lines();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.after);
    EXPECT_TRUE(static_cast<IDbObject*>(line)->DbIsErased());
    Undo();
    EXPECT_EQ(Lines(), Strs{"0,0-10,0"});
  }
}

// The preview follows the toggle: the copies it draws are the pieces that
// the break would leave.
TEST_F(BreakCmdTest, PreviewFollowsTheToggle) {
  Line(0, 0, 10, 0);
  Type(u"BREAK;5,0;3,0;");
  std::vector<std::string> drawn;
  Hook view;
  view.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DocFileRedrawEnt) {
      auto* e = reinterpret_cast<const MSGS_DocFileRedrawEnt*>(mp)->entity;
      drawn.push_back(Pt(P2(e, u"p1")) + "-" + Pt(P2(e, u"p2")));
    }
    return nullptr;
  };
  GPOINT3D cur{6, 0, 0};
  MSGS_CmdDrawCsr r{&view, nullptr, &cur};
  Asker()->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  EXPECT_EQ(drawn, (Strs{"0,0-3,0", "6,0-10,0"}));
  drawn.clear();
  Insert();
  Asker()->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  EXPECT_EQ(drawn, Strs{"3,0-6,0"});
  Type(u"|");
  EXPECT_EQ(Lines(), Strs{"0,0-10,0"});
}

// Esc after the first point shows the entity again and leaves no undo step.
TEST_F(BreakCmdTest, EscShowsTheEntityAgain) {
  IMObject* line = Line(0, 0, 10, 0);
  Type(u"BREAK;5,0;3,0;");
  EXPECT_TRUE(static_cast<IDbObject*>(line)->DbIsErased()) << "hidden while the second point is asked";
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(static_cast<IDbObject*>(line)->DbIsErased());
  EXPECT_EQ(Lines(), Strs{"0,0-10,0"});
  EXPECT_EQ(undo.marks, undo.rollbacks);
}

}  // namespace

}  // namespace break_cmd_test
