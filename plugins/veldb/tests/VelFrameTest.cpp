// The frame the entity classes share: the extents cache against the
// entity's extents flag, the hand-off to the dynamic editors, snapping to a
// grid, the attribute lists by name, and list texts.
#include <cmath>

#include "entities/VelCircles.h"
#include "entities/VelLines.h"
#include "entities/VelPaths.h"
#include "tarne/Cmd.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_frame_test {

using namespace enttest;

namespace {

class VelFrameTest : public EntTest {};

// A set extents flag makes the next draw measure again, even with a valid
// cache; a clear one keeps the cache.
TEST_F(VelFrameTest, ExtentsFlagRefreshesTheCache) {
  auto* path = Make<CVelPath2>(kClassPath2);
  const GPOINT2D a[] = {{0, 0}, {2, 1}};
  path->m_nodes.Assign(a, 2);
  Recorder gp;
  path->Msg(MSG_EntDraw, MpPtr(&gp));
  ASSERT_NE(path->Msg(MSG_EntGetExtCache, 0), nullptr);
  EXPECT_EQ(path->m_cache.box.high.x, 2.0);
  // Moved without a change notice: the cache stays.
  path->m_nodes.At(1)->x = 9;
  path->Msg(MSG_EntDraw, MpPtr(&gp));
  EXPECT_EQ(path->m_cache.box.high.x, 2.0);
  path->Ent()->DbSetExtInvalid(true);
  path->Msg(MSG_EntDraw, MpPtr(&gp));
  EXPECT_EQ(path->m_cache.box.high.x, 9.0);
  EXPECT_FALSE(path->Ent()->DbIsExtInvalid());
  // A change notice clears the cache flag.
  path->Msg(MSG_EntDataChanged, 0);
  EXPECT_EQ(path->Msg(MSG_EntGetExtCache, 0), nullptr);
}

// An outline that places nothing is measured once and kept as measured:
// the cache answers no box, and each of the ways a cache goes stale makes
// the next draw measure again.
TEST_F(VelFrameTest, AnEmptyOutlineIsMeasuredOnce) {
  const GPOINT2D a[] = {{0, 0}, {2, 1}};
  const struct {
    const char* how;
    void (*stale)(CVelPath2*);
  } rows[] = {
      {"the extents flag", [](CVelPath2* p) { p->Ent()->DbSetExtInvalid(true); }},
      {"a change notice", [](CVelPath2* p) { p->Msg(MSG_EntDataChanged, 0); }},
      {"the cache cleared", [](CVelPath2* p) { p->m_cache.valid = 0; }},
  };
  for (const auto& row : rows) {
    auto* path = Make<CVelPath2>(kClassPath2);
    Recorder gp;
    path->Msg(MSG_EntDraw, MpPtr(&gp));
    EXPECT_EQ(path->Msg(MSG_EntGetExtCache, 0), nullptr) << row.how;
    EXPECT_TRUE(path->m_cache.valid.Measured()) << row.how;
    // Nodes given without a notice: the measure is not taken again.
    path->m_nodes.Assign(a, 2);
    path->Msg(MSG_EntDraw, MpPtr(&gp));
    EXPECT_EQ(path->Msg(MSG_EntGetExtCache, 0), nullptr) << row.how;
    row.stale(path);
    path->Msg(MSG_EntDraw, MpPtr(&gp));
    const auto* box = static_cast<const GEXT3*>(path->Msg(MSG_EntGetExtCache, 0));
    ASSERT_NE(box, nullptr) << row.how;
    EXPECT_EQ(box->high.x, 2.0) << row.how;
  }
}

// The dynamic editor: keeps what it was handed (the record lives only
// while the message is handled).
class DynCmd : public Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdDynEditStart) got.push_back(*reinterpret_cast<MSGS_CmdDynEditStart*>(mp));
    return Recorder::Msg(idMsg, mp);
  }
  std::vector<MSGS_CmdDynEditStart> got;
};

// The command manager stand-in answers the editor for every keyword.
class CmdMgr : public Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdMgrRunCmd) {
      keywords.emplace_back(reinterpret_cast<const char16_t*>(mp));
      return &command;
    }
    return Recorder::Msg(idMsg, mp);
  }
  std::vector<std::u16string> keywords;
  DynCmd command;
};

TEST_F(VelFrameTest, DynamicEditHandOff) {
  CmdMgr mgr;
  Put(hCmdMgr, &mgr);
  auto* line = Make<CVelLine2>(kClassLine2);
  auto* poly = Make<CVelPoly2>(kClassPoly2);
  GPOINT3D at{1, 2, 0};
  line->Msg(MSG_EntStartDynEdit, MpPtr(&at));
  poly->Msg(MSG_EntStartDynEdit, MpPtr(&at));
  ASSERT_EQ(mgr.keywords.size(), 2u);
  EXPECT_EQ(mgr.keywords[0], u"$DELINE2");
  EXPECT_EQ(mgr.keywords[1], u"$DEPATH2");
  ASSERT_EQ(mgr.command.got.size(), 2u);
  EXPECT_EQ(mgr.command.got[0].entity, static_cast<IMObject*>(line));
  EXPECT_EQ(mgr.command.got[0].point, &at);
  EXPECT_EQ(mgr.command.got[1].entity, static_cast<IMObject*>(poly));
}

// A grid that rounds points to whole units and distances to halves.
class Grid : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GridSnap) {
      auto* p = reinterpret_cast<GPOINT2D*>(mp);
      p->x = std::round(p->x), p->y = std::round(p->y);
    } else if (idMsg == MSG_GridSnapPt3) {
      auto* p = reinterpret_cast<GPOINT3D*>(mp);
      p->x = std::round(p->x), p->y = std::round(p->y), p->z = std::round(p->z);
    } else if (idMsg == MSG_GridSnapSize) {
      auto* r = reinterpret_cast<MSGS_GridSnapSize*>(mp);
      *r->value = std::round(*r->value * 2) / 2;
    }
    return nullptr;
  }
  void Release() override {}
};

TEST_F(VelFrameTest, SnapToGrid) {
  Grid grid;
  auto* line = Make<CVelLine2>(kClassLine2);
  line->m_line = {{0.4, 1.6}, {2.5001, -0.7}};
  auto* path3 = Make<CVelPath3>(kClassPath3);
  const GPOINT3D p3[] = {{0.2, 0.8, 1.4}};
  path3->m_nodes.Assign(p3, 1);
  auto* cir = Make<CVelCir2>(kClassCir2);
  cir->m_cir = {{0.6, 0.4}, 1.3};
  MSGS_EntSnapToGrid none{&grid, 0}, points{&grid, 1}, both{&grid, 5};
  line->Msg(MSG_EntSnapToGrid, MpPtr(&none));
  EXPECT_EQ(line->m_line.start.x, 0.4);
  line->Msg(MSG_EntSnapToGrid, MpPtr(&points));
  EXPECT_EQ(line->m_line.start.x, 0.0);
  EXPECT_EQ(line->m_line.start.y, 2.0);
  EXPECT_EQ(line->m_line.end.x, 3.0);
  path3->Msg(MSG_EntSnapToGrid, MpPtr(&points));
  EXPECT_EQ(path3->m_nodes.At(0)->z, 1.0);
  cir->Msg(MSG_EntSnapToGrid, MpPtr(&points));
  EXPECT_EQ(cir->m_cir.radius, 1.3);
  cir->Msg(MSG_EntSnapToGrid, MpPtr(&both));
  EXPECT_EQ(cir->m_cir.centre.x, 1.0);
  EXPECT_EQ(cir->m_cir.radius, 1.5);
}

// The attribute lists by their names, as the metadata service collects
// them: the common fields first, then each class's own.
TEST_F(VelFrameTest, AttributeLists) {
  IMObject* svc = pgp[hMetadata];
  ASSERT_NE(svc, nullptr);
  const struct {
    uint32_t code;
    const char* fields;
  } cases[] = {
      {kClassPoint2, "entid enttype entprops pt"},
      {kClassLine2, "entid enttype entprops p1 p2"},
      {kClassLine3, "entid enttype entprops p1 p2"},
      {kClassPath2, "entid enttype entprops nodelist2"},
      {kClassPoly2, "entid enttype entprops fillprops nodelist2"},
      {kClassPath3, "entid enttype entprops nodelist3"},
      {kClassPoly3, "entid enttype entprops fillprops nodelist3"},
      {kClassMPoly2, "entid enttype entprops fillprops"},
      {kClassMPoly3, "entid enttype entprops fillprops"},
      {kClassCir2, "entid enttype entprops fillprops center radius factory"},
      {kClassArc2, "entid enttype entprops center radius starting_angle arc_width"},
      {kClassCir3, "entid enttype entprops center radius quaternion_rotation"},
      {kClassArc3, "entid enttype entprops center radius starting_angle arc_width quaternion_rotation"},
  };
  for (const auto& c : cases) {
    CVelEntity* e = VelMakeEntity(c.code, doc.Doc(), root->Ent());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(TopFieldNames(svc, e), c.fields);
  }
  // The radius of a circle set by name, as a plain double; the factory bit.
  auto* cir = Make<CVelCir2>(kClassCir2);
  double r = 4.5;
  EXPECT_TRUE(CVelEntityTestAccess::SetByName(cir, u"radius", &r, ENTDATA_DBL));
  EXPECT_EQ(cir->m_cir.radius, 4.5);
  uint8_t on = 1;
  EXPECT_TRUE(CVelEntityTestAccess::SetByName(cir, u"factory", &on, ENTDATA_BITFLAG));
  EXPECT_EQ(cir->Props().flags & ENTF_READONLY, ENTF_READONLY);
}

TEST_F(VelFrameTest, ListTexts) {
  auto* path = Make<CVelPath2>(kClassPath2);
  const GPOINT2D a[] = {{0, 0}, {2, 1}};
  path->m_nodes.Assign(a, 2);
  auto* arc = Make<CVelArc2>(kClassArc2);
  arc->m_arc = {{{1, 1}, 2}, 0.5, 1};
  for (CVelEntity* e : {static_cast<CVelEntity*>(path), static_cast<CVelEntity*>(arc)}) {
    MRef<IStr> s(MakeStr());
    e->Msg(MSG_EntListText, MpPtr(s.get()));
    const std::u16string t = s->StrPtr();
    EXPECT_NE(t.find(u"id="), std::u16string::npos);
    EXPECT_NE(t.find(static_cast<const char16_t*>(e->Msg(MSG_EntClassLabel, 0))), std::u16string::npos);
  }
  auto* cir3 = Make<CVelCir3>(kClassCir3);
  MRef<IStr> s(MakeStr());
  cir3->Msg(MSG_EntListText, MpPtr(s.get()));
  EXPECT_EQ(s->StrLen(), 0u);
}

}  // namespace

}  // namespace vel_frame_test
