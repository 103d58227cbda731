// Angular, radius and diameter dimensions typed over a real drawing, read
// back through their attributes and through the saved file; refusals of a
// document that makes no dimension.
#include "CmdDims.h"
#include "OpsTestUtil.h"

namespace dim_cmd_test {

using namespace optest;

namespace {

constexpr double kPi = 3.14159265358979323846;

class DimCmdTest : public OpsTest {
 protected:
  // A left click on an empty place of the view, as the canvas hands it on.
  void ClickOnNothing() {
    Hook view, cnv;
    view.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_ViewGetGDraw ? gdraw : nullptr; };
    cnv.hook = [&](MSGID id, MPPTR) -> void* {
      if (id == MSG_CnvGetView) return &view;
      return id == MSG_CtlGetDoc ? doc : nullptr;
    };
    MOUSEPKT p{};
    p.kind = 2;
    p.x = 5;
    p.y = 5;
    p.target = reinterpret_cast<IControl*>(static_cast<IMObject*>(&cnv));
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  std::vector<IMObject*> Dims(uint32_t code) const {
    std::vector<IMObject*> out;
    for (const Ent& e : Entities())
      if (e.code == code) out.push_back(e.obj);
    return out;
  }
};

struct ADimCase {
  const char* name;
  const char16_t* keys;
  double start, width, l0, l1, radius;
};

TEST_F(DimCmdTest, AngularDimensionFromPointsAndEntities) {
  Line(0, 0, 10, 0);
  Line(0, 0, 0, 10);
  const ADimCase cases[] = {
      {"quarter", u"DIMAQ;0,0;10,0;0,5;3,4;", 0, kPi / 2, 10, 5, 5},
      // The second leg clockwise from the first gives the large angle.
      {"large angle", u"DIMAQ;0,0;0,10;10,0;3,4;", kPi / 2, 3 * kPi / 2, 10, 10, 5},
      // Two lines picked away from their common end: the vertex is where
      // they meet, the legs run to the ends nearest the picks.
      {"by entities", u"DIMAB;8,0;0,7;5,5;", 0, kPi / 2, 10, 10, std::sqrt(50.0)},
  };
  for (const ADimCase& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    const auto dims = Dims(veldb::kClassADim2);
    ASSERT_EQ(dims.size(), 1u);
    IMObject* d = dims[0];
    ExpectPt(P2(d, u"center"), 0, 0);
    EXPECT_NEAR(D(d, u"starting_angle", ENTDATA_BRNG), c.start, 1e-9);
    EXPECT_NEAR(D(d, u"arc_width", ENTDATA_AWID), c.width, 1e-9);
    EXPECT_NEAR(D(d, u"L0_radius"), c.l0, 1e-9);
    EXPECT_NEAR(D(d, u"L1_radius"), c.l1, 1e-9);
    EXPECT_NEAR(D(d, u"radius"), c.radius, 1e-9);
    EXPECT_EQ(Get<uint32_t>(d, u"flags", ENTDATA_UINT) & 3u, 3u);
    for (const Ent& e : Entities()) EXPECT_FALSE(static_cast<IDbObject*>(e.obj)->DbIsSelected());
    // The dimension is one undo step.
    Undo();
    EXPECT_TRUE(Dims(veldb::kClassADim2).empty());
  }
}

TEST_F(DimCmdTest, AngularDimensionEndsWithoutADimension) {
  Line(0, 0, 10, 0);
  Line(0, 3, 10, 3);
  // Parallel lines, Enter while the legs are given, and an empty pick each
  // end the command without a dimension and without an undo step.
  for (const char16_t* keys : {u"DIMAB;8,0;8,3;", u"DIMAQ;0,0;10,0;;", u"DIMAQ;0,0;10,0;0,5;|"}) {
    Type(keys);
    EXPECT_TRUE(AtRoot());
  }
  Type(u"DIMAB;");
  ClickOnNothing();
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(DropAlert()) << "You must pick an entity for this command";
  Type(u"DIMAB;8,0;");
  ClickOnNothing();
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(DropAlert()) << "You must pick a 2nd entity for this command";
  EXPECT_TRUE(Dims(veldb::kClassADim2).empty());
  EXPECT_EQ(undo.marks, undo.rollbacks);
  for (const Ent& e : Entities()) EXPECT_FALSE(static_cast<IDbObject*>(e.obj)->DbIsSelected());
}

// A snap mode chosen before does not act while the command runs and is
// active again afterwards.
TEST_F(DimCmdTest, PointModifierIsPutAsideWhileTheCommandRuns) {
  Hook snap;
  int asked = 0;
  snap.hook = [&](MSGID id, MPPTR) -> void* {
    asked += id == MSG_CmdModifyPt;
    return nullptr;
  };
  Circle(0, 0, 5);
  for (const char16_t* keys : {u"DIMAQ;0,0;", u"DIMD;5,0;"}) {
    pgp[hReqMod] = &snap;
    Type(keys);
    EXPECT_NE(pgp[hReqMod], &snap);
    Type(u"1,1;|");
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hReqMod], &snap);
  }
  pgp[hReqMod] = nullptr;
  EXPECT_EQ(asked, 0);
}

TEST_F(DimCmdTest, RadiusDimensionWithABentLeader) {
  Circle(0, 0, 5);
  // The bend point is projected onto the radial line through the arrow
  // point, the leader end onto the horizontal through the bend.
  Type(u"DIMR;5,0.2;8,3;20,9;");
  EXPECT_TRUE(AtRoot());
  auto dims = Dims(veldb::kClassCDim2);
  ASSERT_EQ(dims.size(), 1u);
  IMObject* d = dims[0];
  const double r = std::sqrt(25.04), ax = 5 * 5 / r, ay = 5 * 0.2 / r;
  ExpectPt(P2(d, u"origin"), 0, 0);
  ExpectPt(P2(d, u"arworg"), ax, ay, 1e-9);
  const double t = (8 * ax + 3 * ay) / 25;
  ExpectPt(P2(d, u"bendorg"), t * ax, t * ay, 1e-9);
  ExpectPt(P2(d, u"ldrorg"), 20, t * ay, 1e-9);
  EXPECT_EQ(Get<uint32_t>(d, u"flags", ENTDATA_UINT) & 0xBu, 0xAu);
  EXPECT_NEAR(ax, 4.99600, 1e-5);
  EXPECT_NEAR(ay, 0.19984, 1e-5);
  Undo();
  EXPECT_TRUE(Dims(veldb::kClassCDim2).empty());
  // Enter at the leader end keeps the default end: the bend point plus the
  // style's shoulder length on the side away from the arrow point.
  Type(u"DIMD;5,0.2;8,3;;");
  dims = Dims(veldb::kClassCDim2);
  ASSERT_EQ(dims.size(), 1u);
  const GPOINT2D bend = P2(dims[0], u"bendorg"), end = P2(dims[0], u"ldrorg");
  EXPECT_GT(end.x, bend.x);
  EXPECT_NEAR(end.y, bend.y, 1e-12);
  EXPECT_EQ(Get<uint32_t>(dims[0], u"flags", ENTDATA_UINT) & 0xBu, 0x9u);
}

TEST_F(DimCmdTest, DiameterAtThePickRepeatsUntilEsc) {
  Circle(0, 0, 5);
  Circle(20, 0, 5);
  Circle(10, 10, 3);
  Type(u"DIMDI;5,0;25,0;13,10;");
  EXPECT_FALSE(AtRoot());
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  const auto dims = Dims(veldb::kClassCDim2);
  ASSERT_EQ(dims.size(), 3u);
  ExpectPt(P2(dims[2], u"origin"), 10, 10);
  ExpectPt(P2(dims[2], u"arworg"), 13, 10);
  EXPECT_EQ(Get<uint32_t>(dims[2], u"flags", ENTDATA_UINT) & 0xBu, 0x1u);
  // Each dimension is its own undo step.
  Undo();
  EXPECT_EQ(Dims(veldb::kClassCDim2).size(), 2u);
}

TEST_F(DimCmdTest, RadiusNeedsACircle) {
  IMObject* arc = Add(veldb::kClassArc2, {{u"center", {0, 0}}}, 5);
  double sweep = kPi;
  ASSERT_TRUE(GPObj<IMetadata>(hMetadata)->MDMObjSetData(arc, u"arc_width", &sweep, ENTDATA_AWID));
  Type(u"DIMR;0,5;");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(DropAlert()) << "You must pick a circle for this command";
  EXPECT_TRUE(Dims(veldb::kClassCDim2).empty());
  EXPECT_EQ(undo.marks, undo.rollbacks);
}

TEST_F(DimCmdTest, SavedFileHoldsTheDimensions) {
  Circle(0, 0, 5);
  Type(u"DIMAQ;0,0;10,0;0,5;3,4;");
  Type(u"DIMRI;0,5;|");
  Type(u"DIMH;0,0;10,4;15,2;|");
  EXPECT_EQ(Saved("show({6: ['center', 'radius'], 28: ['origin', 'bang', 'realdist', 'ldrlen0', 'ldrlen1'], "
                  "29: ['origin', 'arworg'], 30: ['center', 'radius', 'L0_radius', 'L1_radius', "
                  "'starting_angle', 'arc_width']})\n"),
            "6 center=0,0 radius=5\n"
            "30 center=0,0 radius=5 L0_radius=10 L1_radius=5 starting_angle=0 arc_width=1.5708\n"
            "29 origin=0,0 arworg=0,5\n"
            "28 origin=15,0 bang=1.5708 realdist=4 ldrlen0=15 ldrlen1=5\n");
}

// A document that makes no dimension, whether it says so in advance or
// not: every dimension command is refused (answer 2) and ends, with
// nothing left.

TEST_F(DimCmdTest, DocumentThatMakesNoDimensionIsARefusal) {
  Hook empty;
  bool canMake = true;
  empty.hook = [&](MSGID id, MPPTR) -> void* {
    if (id == MSG_DocFileCanMake) return RtnBool(canMake);
    return nullptr;
  };
  canvas.hook = [&](MSGID id, MPPTR) -> void* { return id == MSG_CtlGetDoc ? &empty : nullptr; };
  struct Case {
    const char16_t* keyword;
    const char16_t* steps;  // what reaches the making of the dimension, when the starter runs it
    bool canMake;
  } cases[] = {{u"DIMR", nullptr, true},  {u"DIMRI", nullptr, true},  {u"DIMAQ", u"0,0;10,0;", true},
               {u"DIMD", nullptr, false}, {u"DIMAB", nullptr, false}, {u"DIMV", u"0,0;10,4;", true},
               {u"DIMO", u"0,0;", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword, c.keyword + std::char_traits<char16_t>::length(c.keyword)));
    canMake = c.canMake;
    const auto answer = reinterpret_cast<uintptr_t>(CmdMgrRunCmd(c.keyword));
    if (!c.steps) {
      EXPECT_EQ(answer, uintptr_t{CMDRUN_REFUSED});
    } else {
      EXPECT_FALSE(AtRoot());
      Type(c.steps);
    }
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    EXPECT_EQ(undo.marks, undo.rollbacks);
  }
  // A refused starter leaves the command that runs as it was.
  canMake = false;
  Type(u"TRIM;");
  IMObject* running = pgp[hCurCmd];
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(u"DIMR")), uintptr_t{CMDRUN_REFUSED});
  EXPECT_EQ(pgp[hCurCmd], running);
  Type(u"|");
  // Through the command line, a refused starter is reported.
  Type(u"DIMR;");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(DropAlert());
}

}  // namespace

}  // namespace dim_cmd_test
