// The shape, connector, image, index and data-grid commands, with plain
// entities standing in for the page-layout objects: each keyword places
// and commits its object, and a cancelled or escaped one leaves nothing.
#include "tests/EditCmdTestUtil.h"

namespace shape_cmd_test {

using namespace vctest;

namespace {

// An object with one link point.
class LinkTarget final : public CDbEntity {
 public:
  LinkTarget(IDocFile* doc, IEntity* parent, GPOINT3D at) : CDbEntity(doc, parent), m_at(at) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntGetLinkPt) {
      const auto* q = MPARMPTR(const MSGS_EntGetPt*);
      if (!q || q->index != 0 || !q->out) return RtnBool(false);
      *q->out = m_at;
      return RtnBool(true);
    }
    return CDbEntity::Msg(idMsg, mp);
  }

 private:
  GPOINT3D m_at;
};

class ShapeCmdTest : public EditCmdTest {
 protected:
  static void SetUpTestSuite() {
    CmdTest::SetUpTestSuite();
    veldb::RegisterEntityMaker(0x6003C, &MakeStandIn<0x6003C>);
    veldb::RegisterEntityMaker(0x6003D, &MakeStandIn<0x6003D>);
    veldb::RegisterEntityMaker(0x600DC, &MakeStandIn<0x600DC>);
    veldb::RegisterEntityMaker(0x6004B, &MakeStandIn<0x6004B>);
    veldb::RegisterEntityMaker(0x6004A, &MakeStandIn<0x6004A>);
  }
  size_t Count(uint32_t code) {
    size_t n = 0;
    for (const Ent& e : Entities()) n += e.code == code;
    return n;
  }
  // A click on the entity under the cursor: the link-point request answers
  // the entity's link point nearest to the click.
  void ClickOn(IMObject* e) {
    pgp[hCsrEnt] = e;
    MOUSEPKT p{};
    p.kind = 2;
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
    pgp[hCsrEnt] = nullptr;
  }
};

TEST_F(ShapeCmdTest, EachKeywordCommitsItsObject) {
  struct Case {
    const char16_t* keys;
    uint32_t code;
    bool refused = false;  // the drawing does not offer the class
  };
  const Case cases[] = {
      {u"GSRECT;10,10;13,8;", 0x6003C},  {u"GSRRECT;1,1;2,2;", 0x6003C},  {u"GSDIAMOND;1,1;2,2;", 0x6003C},
      {u"GSTERMINAL;1,1;2,2;", 0x6003C}, {u"GSCIRCLE;1,1;2,2;", 0x6003C}, {u"GSELLIPSE;1,1;2,2;", 0x6003C},
      {u"GSFOLDER;1,1;2,2;", 0x6003C},   {u"INDEX;5,5;1,9;", 0x6004B},    {u"DGRID;0,0;", 0x6004A, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.keys).size());
    const size_t before = Count(c.code);
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(DropAlert(), c.refused);
    EXPECT_EQ(Count(c.code), before + (c.refused ? 0 : 1));
    EXPECT_EQ(pgp[hDynEnt], nullptr);
  }
  // Esc at the second point leaves nothing.
  Type(u"GSRECT;1,1;|INDEX;1,1;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(0x6003C), 7u);
  EXPECT_EQ(Count(0x6004B), 1u);
}

TEST_F(ShapeCmdTest, ImageFromTheChosenFile) {
  Type(u"IMAGE;");
  char16_t path[SVC_MAX_PATH] = u"/tmp/pictures/fish.png";
  MSGS_DlgFileChosen chosen{0, path, nullptr};
  pgp[hCurCmd]->Msg(MSG_DlgFileDone, MpPtr(&chosen));
  Type(u"0,0,0;4,0,0;");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(0x600DC), 1u);
  Type(u"IMAGE;");
  pgp[hCurCmd]->Msg(MSG_DlgFileCancel, 0);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(0x600DC), 1u);
}

TEST_F(ShapeCmdTest, ConnectorsBetweenLinkPointsUntilEsc) {
  auto* list = static_cast<IEntity*>(doc->Msg(MSG_DocFileGetInsertList, 0));
  auto* a = new LinkTarget(doc->Doc(), list, GPOINT3D{0, 0, 0});
  auto* b = new LinkTarget(doc->Doc(), list, GPOINT3D{5, 5, 0});
  for (IMObject* o : {static_cast<IMObject*>(a), static_cast<IMObject*>(b)})
    doc->Msg(MSG_DocFileAssignId, MpPtr(o));
  Type(u"GSLINK;");
  for (int i = 0; i < 2; ++i) {
    ClickOn(a);
    ClickOn(b);
  }
  EXPECT_FALSE(AtRoot()) << "it asks for the next connector";
  EXPECT_EQ(Count(0x6003D), 2u);
  // Esc during the second point removes the half-made connector.
  ClickOn(a);
  EXPECT_NE(pgp[hDynEnt], nullptr);
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(0x6003D), 2u);
  EXPECT_EQ(pgp[hDynEnt], nullptr);
}

}  // namespace

}  // namespace shape_cmd_test
