// Linear and ordinate dimensions typed into the real command manager over a
// stand-in document that makes the drawing database's own dimensions; the
// results are read back through the entities' fields.
#include "CmdDims.h"
#include "DimTestUtil.h"
#include "entities/VelLines.h"
#include "entities/VelPaths.h"

namespace l_dim_cmd_test {

using namespace dotest;
using namespace draftops;
using namespace veldb;

namespace {

constexpr double kR = 1.570796327;

struct LDimCase {
  const char16_t* keyword;
  const char16_t* p1;
  const char16_t* p2;
  const char16_t* place;
  GPOINT2D origin;
  double bang, ldrlen0, ldrlen1, realdist;
  uint32_t arrows;
};

class LDimCmdTest : public CmdTest {};

}  // namespace

TEST_F(LDimCmdTest, PlacementOfEachKind) {
  const LDimCase cases[] = {
      {u"DIMV", u"0,0", u"10,4", u"3,9", {0, 9}, 0, -9, -5, 10, 0},
      {u"DIMH", u"0,0", u"10,4", u"15,2", {15, 0}, kR, 15, 5, 4, 0},
      // Beside the span in x with the cursor between the y values: vertical.
      {u"DIML", u"0,0", u"10,4", u"20,2", {20, 0}, kR, 20, 10, 4, 0},
      // Above the span: horizontal.
      {u"DIML", u"0,0", u"10,4", u"5,20", {0, 20}, 0, -20, -16, 10, 0},
      // Just above the span, between the x values: horizontal, though the
      // cursor lies nearer the y values than the x values.
      {u"DIML", u"0,0", u"10,4", u"5,5", {0, 5}, 0, -5, -1, 10, 0},
      // Just right of it, between the y values: vertical, though nearer
      // the x values.
      {u"DIML", u"0,0", u"10,4", u"11,2", {11, 0}, kR, 11, 1, 4, 0},
      {u"DIMB", u"0,0", u"10,4", u"-5,2", {-5, 0}, kR, -5, -15, 4, 0},
      // Outer sides set the arrows.
      {u"DIMV", u"0,0", u"10,4", u"-3,9", {0, 9}, 0, -9, -5, 10, 1},
      {u"DIMH", u"0,0", u"10,4", u"15,7", {15, 0}, kR, 15, 5, 4, 2},
      // Aligned: the leaders are negative while the first point lies right
      // of the dimension line.
      {u"DIMP", u"0,0", u"10,0", u"5,5", {0, 5}, 0, -5, -5, 10, 0},
      {u"DIMP", u"0,0", u"10,0", u"5,-5", {0, -5}, 0, 5, 5, 10, 0},
      {u"DIMP", u"0,0", u"10,0", u"12,-5", {0, -5}, 0, 5, 5, 10, 2},
  };
  for (const LDimCase& c : cases) {
    SCOPED_TRACE(std::string(c.keyword, c.keyword + 4) + " " +
                 std::string(c.place, c.place + std::char_traits<char16_t>::length(c.place)));
    ReleaseMade();
    const int marks = undo.marks;
    ASSERT_NE(Run(c.keyword), nullptr);
    Type(c.p1);
    Type(c.p2);
    Type(c.place);
    const auto kept = Kept(veldb::kClassLDim2);
    ASSERT_EQ(kept.size(), 1u);
    IMObject* d = kept[0];
    EXPECT_EQ(d->RefCount(), 2);
    const auto o = Field<GPOINT2D>(d, u"origin", ENTDATA_GPOINT2D);
    EXPECT_NEAR(o.x, c.origin.x, 1e-9);
    EXPECT_NEAR(o.y, c.origin.y, 1e-9);
    EXPECT_NEAR(Field<double>(d, u"bang", ENTDATA_BRNG), c.bang, 1e-12);
    EXPECT_NEAR(Field<double>(d, u"ldrlen0", ENTDATA_DIST), c.ldrlen0, 1e-9);
    EXPECT_NEAR(Field<double>(d, u"ldrlen1", ENTDATA_DIST), c.ldrlen1, 1e-9);
    EXPECT_NEAR(Field<double>(d, u"realdist", ENTDATA_DIST), c.realdist, 1e-9);
    EXPECT_EQ(Field<uint32_t>(d, u"arrows", ENTDATA_UINT), c.arrows);
    EXPECT_EQ(undo.marks, marks + 1);
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    // "DIMP" makes one dimension and ends; the others wait for the next point.
    EXPECT_EQ(AtRoot(), c.keyword == std::u16string(u"DIMP"));
    if (!AtRoot()) Type(u"");
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Kept(veldb::kClassLDim2).size(), 1u);
  }
}

TEST_F(LDimCmdTest, ChainsFromTheLastPoint) {
  Type(u"DIML");
  for (const char16_t* line : {u"0,0", u"10,0", u"5,5", u"25,0", u"15,5"}) Type(line);
  const auto kept = Kept(veldb::kClassLDim2);
  ASSERT_EQ(kept.size(), 2u);
  const auto o = Field<GPOINT2D>(kept[1], u"origin", ENTDATA_GPOINT2D);
  EXPECT_DOUBLE_EQ(o.x, 10);
  EXPECT_DOUBLE_EQ(o.y, 5);
  EXPECT_DOUBLE_EQ(Field<double>(kept[1], u"realdist", ENTDATA_DIST), 15);
  // Esc while the third dimension waits for its place drops only that one.
  Type(u"30,0");
  EXPECT_EQ(doc.made.size(), 3u);
  const int rollbacks = undo.rollbacks;
  Key(27);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  EXPECT_EQ(undo.rollbacks, rollbacks + 1);
  EXPECT_EQ(doc.made.back()->RefCount(), 1);  // only the document's hold is left
  EXPECT_EQ(Kept(veldb::kClassLDim2).size(), 2u);
  // Every command of the set repeats: Enter on an empty line starts it again.
  Type(u"");
  EXPECT_FALSE(AtRoot());
  Type(u"0,0");
  Type(u"0,8");
  Type(u"3,4");
  EXPECT_EQ(Kept(veldb::kClassLDim2).size(), 3u);
}

TEST_F(LDimCmdTest, PromptsFollowTheState) {
  Run(u"DIMV");
  ASSERT_FALSE(prompt.prompts.empty());
  EXPECT_EQ(prompt.prompts.back(), PromptText(25));
  Type(u"0,0");
  EXPECT_EQ(prompt.prompts.back(), PromptText(26));
  Type(u"10,0");
  EXPECT_EQ(prompt.prompts.back(), PromptText(28));
  Type(u"");
  EXPECT_TRUE(AtRoot());
}

// A document that makes no dimension ends the command cleanly, with nothing
// left behind and the undo step taken back.
TEST_F(LDimCmdTest, DocumentWithoutDimensionsEndsTheCommand) {
  doc.refuse = true;
  for (const char16_t* kw : {u"DIMV", u"DIMP"}) {
    SCOPED_TRACE(std::string(kw, kw + 4));
    Run(kw);
    Type(u"0,0");
    Type(u"10,4");
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(pgp[hDynEnt], nullptr);
    EXPECT_EQ(undo.marks, undo.rollbacks);
  }
  Run(u"DIMO");
  Type(u"0,0");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(undo.marks, undo.rollbacks);
  EXPECT_EQ(pgp[hDynEnt], nullptr);
}

// A line gives its two ends; a polyline the ends of the segment nearest the
// point, and two equal points exactly at a vertex.
TEST_F(LDimCmdTest, SegmentOfAPickedEntity) {
  auto* line = Make(veldb::kClassLine2);
  GPOINT2D s{1, 1}, e{9, 5};
  ASSERT_TRUE(MDMObjSetData(line, u"p1", &s, ENTDATA_GPOINT2D));
  ASSERT_TRUE(MDMObjSetData(line, u"p2", &e, ENTDATA_GPOINT2D));
  auto* path = Make<CVelPath2>(veldb::kClassPath2);
  for (GPOINT2D p : {GPOINT2D{0, 0}, GPOINT2D{10, 0}, GPOINT2D{10, 10}}) path->m_nodes.Append(p);
  struct Case {
    IMObject* e;
    GPOINT3D at;
    GPOINT2D a, b;
  } cases[] = {
      {line, {5, 3.2, 0}, {1, 1}, {9, 5}},
      {path, {4, 0.5, 0}, {0, 0}, {10, 0}},
      {path, {9.5, 6, 0}, {10, 0}, {10, 10}},
      {path, {10, 0, 0}, {10, 0}, {10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    GPOINT2D a{}, b{};
    ASSERT_TRUE(CCmdLDim2::Segment(c.e, c.at, &a, &b));
    EXPECT_NEAR(a.x, c.a.x, 1e-9);
    EXPECT_NEAR(a.y, c.a.y, 1e-9);
    EXPECT_NEAR(b.x, c.b.x, 1e-9);
    EXPECT_NEAR(b.y, c.b.y, 1e-9);
  }
}

struct ODimCase {
  const char16_t* origin;
  double bearing, orglen;
  double offset, length;  // of the ordinate at 12,7
};

// The entity keeps each picked ordinate in the list it hands out as "odsets".
TEST_F(LDimCmdTest, OrdinateAxisFromTheOrigin) {
  const ODimCase cases[] = {{u"10,3", kR, 10, 4, -2}, {u"3,10", 0, -10, 9, -3}, {u"-4,4", kR, -4, 3, -16}};
  for (const ODimCase& c : cases) {
    ReleaseMade();
    Run(u"DIMO");
    Type(u"0,0");
    Type(c.origin);
    Type(u"12,7");
    Type(u"");
    EXPECT_TRUE(AtRoot());
    const auto kept = Kept(veldb::kClassODim2);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(Field<double>(kept[0], u"bearing", ENTDATA_BRNG), c.bearing, 1e-12);
    EXPECT_NEAR(Field<double>(kept[0], u"orglen", ENTDATA_DIST), c.orglen, 1e-12);
    auto* offsets = Field<IArray*>(kept[0], u"odsets", kDataOffsets);
    ASSERT_NE(offsets, nullptr);
    ASSERT_EQ(offsets->ArCount(), 1u);
    const auto* el = static_cast<const double*>(offsets->ArAt(0));
    EXPECT_NEAR(el[0], c.offset, 1e-12);
    EXPECT_NEAR(el[1], c.length, 1e-12);
  }
}

TEST_F(LDimCmdTest, OrdinateEscLeavesNothing) {
  Run(u"DIMO");
  Type(u"0,0");
  EXPECT_EQ(doc.made.size(), 1u);
  Key(27);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  EXPECT_EQ(undo.marks, 1);
  EXPECT_EQ(undo.rollbacks, 1);
}

}  // namespace l_dim_cmd_test
