// The trims typed into the command manager over a real drawing: the part on
// the picked side stays, each trim is one undo step, and the saved file
// holds what the attributes say.
#include <fstream>

#include "OpsTestUtil.h"

namespace trim_cmd_test {

using namespace optest;

namespace {

class TrimCmdTest : public OpsTest {};

using Strs = std::vector<std::string>;

struct Seg {
  double x1, y1, x2, y2;
};

struct TrimCase {
  const char* name;
  std::vector<Seg> drawing;
  const char16_t* keys;
  Strs after;
};

// Each case starts from an empty drawing; one undo afterwards gives the
// drawing back as it was.
TEST_F(TrimCmdTest, KeepsThePickedSideInOneUndoStep) {
  const std::vector<Seg> line{{0, 0, 10, 0}};
  const std::vector<Seg> bounds{{0, 0, 10, 0}, {3, -5, 3, 5}, {7, -5, 7, 5}};
  const std::vector<Seg> boundsRightToLeft{{0, 0, 10, 0}, {7, -5, 7, 5}, {3, -5, 3, 5}};
  const TrimCase cases[] = {
      {"TRIM right of the point", line, u"TRIM;8,0;4,0;", {"4,0-10,0"}},
      {"TRIM left of the point", line, u"TRIM;2,0;4,0;", {"0,0-4,0"}},
      {"TRIML from the end", line, u"TRIML;3;9,0;", {"7,0-10,0"}},
      {"TRIML from the start", line, u"TRIML;3;1,0;", {"0,0-3,0"}},
      {"TRIMB middle span", bounds, u"TRIMB;#{1};#{2};;5,0;;", {"3,0-7,0", "3,-5-3,5", "7,-5-7,5"}},
      // The outer spans stay as two lines, where the old line stood.
      {"TRIMB outer spans",
       bounds,
       u"TRIMB;#{1};#{2};;1,0;;",
       {"0,0-3,0", "7,0-10,0", "3,-5-3,5", "7,-5-7,5"}},
      // Bounds drawn and picked right to left give their crossings out of
      // order.
      {"TRIMB bounds right to left",
       boundsRightToLeft,
       u"TRIMB;#{1};#{2};;5,0;;",
       {"3,0-7,0", "3,-5-3,5", "7,-5-7,5"}},
      {"TRIMB outer spans, bounds right to left",
       boundsRightToLeft,
       u"TRIMB;#{1};#{2};;1,0;;",
       {"0,0-3,0", "7,0-10,0", "3,-5-3,5", "7,-5-7,5"}},
      {"TRIMINT", {{0, 0, 10, 0}, {5, -5, 5, 5}}, u"TRIMINT;8,0;5,4;", {"5,0-10,0", "5,0-5,5"}},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Ent& e : Entities()) e.obj->Msg(MSG_DbErase, MpBool(true));
    std::vector<IMObject*> made;
    for (const Seg& s : c.drawing) made.push_back(Line(s.x1, s.y1, s.x2, s.y2));
    const Strs before = Lines();
    Type(WithIds(c.keys, made));
    EXPECT_TRUE(AtRoot());
    Strs got = Lines();
    Strs want = c.after;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    Undo();
    EXPECT_EQ(Lines(), before);
  }
}

TEST_F(TrimCmdTest, TrimBoundsKeepsTheDrawingOrderAndTheBoundsUnmarked) {
  IMObject* first = Line(-5, -8, -1, -8);
  Line(0, 0, 10, 0);
  IMObject* b1 = Line(3, -5, 3, 5);
  IMObject* b2 = Line(7, -5, 7, 5);
  Type(WithIds(u"TRIMB;#{2};#{3};;", {first, nullptr, b1, b2}));
  EXPECT_TRUE(static_cast<IDbObject*>(b1)->DbIsSelected()) << "the bounds show while the command runs";
  Type(u"1,0;;");
  EXPECT_EQ(Lines(), (Strs{"-5,-8--1,-8", "0,0-3,0", "7,0-10,0", "3,-5-3,5", "7,-5-7,5"}));
  EXPECT_EQ(Entities()[0].obj, first);
  EXPECT_FALSE(static_cast<IDbObject*>(b1)->DbIsSelected());
  EXPECT_FALSE(static_cast<IDbObject*>(b2)->DbIsSelected());
}

// TRIMTO keeps trimming to one boundary; Esc takes back only the last trim.
TEST_F(TrimCmdTest, TrimToRepeatsAndEscTakesBackTheLastTrim) {
  Line(5, -10, 5, 10);
  for (double y : {1.0, 2.0, 3.0}) Line(0, y, 10, y);
  Type(u"TRIMTO;5,-9;8,1;8,2;8,3;");
  EXPECT_FALSE(AtRoot());
  EXPECT_EQ(Lines(), (Strs{"5,-10-5,10", "5,1-10,1", "5,2-10,2", "5,3-10,3"}));
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Lines(), (Strs{"5,-10-5,10", "0,3-10,3", "5,1-10,1", "5,2-10,2"}));
}

// Esc before anything was trimmed leaves the drawing and the undo history
// as they were; a pick on nothing ends the command without a change.
TEST_F(TrimCmdTest, NothingTrimmedLeavesNoUndoStep) {
  Line(0, 0, 10, 0);
  for (const char16_t* keys : {u"TRIM;|", u"TRIM;8,0;|", u"TRIM;20,20;", u"TRIMB;|", u"TRIML;3;20,20;"}) {
    SCOPED_TRACE(std::u16string(keys).size());
    Type(keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Lines(), Strs{"0,0-10,0"});
  }
  EXPECT_EQ(undo.marks, 0);
  EXPECT_EQ(undo.rollbacks, 0);
}

TEST_F(TrimCmdTest, RepeatsWithEnter) {
  Line(0, 0, 10, 0);
  Line(0, 5, 10, 5);
  Type(u"TRIM;8,0;4,0;");
  EXPECT_TRUE(AtRoot());
  Type(u";8,5;4,5;");
  EXPECT_EQ(Lines(), (Strs{"4,0-10,0", "4,5-10,5"}));
}

TEST_F(TrimCmdTest, SavedFileHoldsTheTrimmedLine) {
  Line(0, 0, 10, 0);
  Type(u"TRIM;8,0;4,0;");
  EXPECT_EQ(Saved("show({2: ['p1', 'p2']})\n"), "2 p1=4,0 p2=10,0\n");
}

TEST_F(TrimCmdTest, PromptsOfTheFrameworkTable) {
  struct Case {
    const char16_t* keys;
    const char16_t* prompt;
  } cases[] = {{u"TRIMB", u"Pick bounding entity (0 selected):"},
               {u"TRIM", u"Entity to trim:"},
               {u"TRIMTO", u"Entity to trim to:"},
               {u"TRIMINT", u"Trim to Int of:"},
               {u"TRIML", u"Trim to length:"},
               {u"BREAK", u"Entity to break:"},
               {u"SPLIT", u"Entity to split:"}};
  // The framework's texts of these ids, as its resource pack holds them.
  {
    std::ifstream pack(std::string(VELMORA_SOURCE_DIR) + "/resources/pack/tarnw.rsc");
    std::string script = "XPID 0\n";
    for (std::string line; std::getline(pack, line);)
      for (const char* id : {"*494,", "*495,", "*496,", "*497,", "*498,", "*543,", "*544,", "*545,", "*546,",
                             "*547,", "*548,", "*549,", "*550,"})
        if (line.rfind(id, 0) == 0) script += line + "\n";
    const std::string path = m_dir + "/framework.rsc";
    std::ofstream(path) << script << "END\n";
    ASSERT_TRUE(GPObj<IRscMgr>(hRscMgr)->RscLoadFile(veldb::FromUtf8(path).c_str()));
  }
  std::u16string last;
  Hook rcvr;
  rcvr.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrPrompt && mp) last = reinterpret_cast<const char16_t*>(mp);
    return nullptr;
  };
  IMObject* own = pgp[hCmdRcvr];
  pgp[hCmdRcvr] = &rcvr;
  for (const Case& c : cases) {
    Type(std::u16string(c.keys) + u";");
    EXPECT_EQ(last, c.prompt);
    Type(u"|");
  }
  pgp[hCmdRcvr] = own;
}

}  // namespace

}  // namespace trim_cmd_test
