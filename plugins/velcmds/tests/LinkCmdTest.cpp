// The folder, external-link and factory commands, with plain entities
// standing in for the page-layout objects: the folder made where the user
// said (the documents folder when nothing was said), the link box from a
// chosen file, and a factory that takes over two picked entities.
#include "tests/EditCmdTestUtil.h"

namespace link_cmd_test {

using namespace vctest;

namespace {

// The system object, with the folders it is asked to make kept instead of
// made.
class FolderSpy : public IMObject {
 public:
  explicit FolderSpy(IMObject* real) : m_real(real) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SysMakeDir) {
      made.emplace_back(MPARMPTR(const char16_t*));
      return RtnBool(true);
    }
    return m_real->Msg(idMsg, mp);
  }
  void Release() override {}
  std::vector<std::u16string> made;

 private:
  IMObject* m_real;
};

class LinkCmdTest : public EditCmdTest {
 protected:
  static void SetUpTestSuite() {
    CmdTest::SetUpTestSuite();
    veldb::RegisterEntityMaker(0x60047, &MakeStandIn<0x60047>);
    veldb::RegisterEntityMaker(0x6003C, &MakeStandIn<0x6003C>);
    veldb::RegisterEntityMaker(0x600E1, &MakeStandIn<0x600E1>);
  }
  static std::u16string Expanded(const std::u16string& path) {
    char16_t out[SVC_MAX_PATH] = {};
    MSGS_SvcExpandPath r{out, path.c_str()};
    pgp[hServices]->Msg(MSG_SvcExpandPath, MpPtr(&r));
    return out;
  }
  std::vector<Ent> Made(uint32_t code) {
    std::vector<Ent> out;
    for (const Ent& e : Entities())
      if (e.code == code) out.push_back(e);
    return out;
  }
};

TEST_F(LinkCmdTest, FolderGoesWhereTheUserSaid) {
  FolderSpy spy(pgp[hSystemM]);
  IMObject* real = pgp[hSystemM];
  pgp[hSystemM] = &spy;
  struct Restore {
    IMObject* real;
    ~Restore() { pgp[hSystemM] = real; }
  } restore{real};
  struct Case {
    const char16_t* keyword;
    const char16_t* folder;  // null: the right button, the last folder kept
    const char16_t* rest;
    std::u16string want;  // before expansion
  };
  // Each command keeps its own last folder; in the first run it is empty,
  // which means the documents folder, never the root of the file system.
  const Case cases[] = {
      {u"MAKEDIRXLINK;", nullptr, u"Jobs;5,5;6,6;", u"%Documents/Jobs"},
      {u"MAKEDIRFOLDER;", nullptr, u"Jobs;5,5;6,6;", u"%Documents/Jobs"},
      {u"MAKEDIRXLINK;", u"/tmp/work;", u"Jobs;5,5;6,6;", u"/tmp/work/Jobs"},
      {u"MAKEDIRXLINK;", nullptr, u"Next;1,1;2,2;", u"/tmp/work/Next"},
  };
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    Type(c.keyword);
    if (c.folder)
      Type(c.folder);
    else
      RightClick();
    Type(c.rest);
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(DropAlert());
    ASSERT_EQ(spy.made.size(), n + 1);
    EXPECT_EQ(spy.made[n], Expanded(c.want));
    EXPECT_NE(spy.made[n], u"/Jobs");
    ++n;
  }
  pgp[hSystemM] = real;
  EXPECT_EQ(Made(0x60047).size(), 3u);
  EXPECT_EQ(Made(0x6003C).size(), 1u);
  // The link's double click opens the folder: an event attribute on it.
  auto* link = static_cast<IDbObject*>(Made(0x60047).front().obj);
  EXPECT_TRUE(link->DbHasSL() || link->Msg(MSG_DbFindEvent, MpU32(4)) != nullptr);
}

TEST_F(LinkCmdTest, LinkBoxToAChosenFile) {
  Type(u"XLINK;");
  IMObject* cmd = pgp[hCurCmd];
  ASSERT_FALSE(AtRoot()) << "waits for the file dialog";
  char16_t path[SVC_MAX_PATH] = u"/tmp/drawings/plan.vmdwg";
  MSGS_DlgFileChosen chosen{0, path, nullptr};
  cmd->Msg(MSG_DlgFileDone, MpPtr(&chosen));
  Type(u"0,10;4,8;");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Made(0x60047).size(), 1u);

  Type(u"XLINK;");
  pgp[hCurCmd]->Msg(MSG_DlgFileCancel, 0);
  EXPECT_TRUE(AtRoot()) << "a cancelled dialog ends it";
  EXPECT_EQ(Made(0x60047).size(), 1u);
}

TEST_F(LinkCmdTest, FactoryTakesOverTheTwoPickedEntities) {
  IMObject* a = Line(1, 1, 3, 1);
  IMObject* b = Line(1, 5, 3, 5);
  const uint32_t ida = Id(a), idb = Id(b);
  Type(u"MAKEFACTORY;" + At(2, 1) + At(2, 5));
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> f = Made(0x600E1);
  ASSERT_EQ(f.size(), 1u);
  auto* factory = static_cast<IDbObject*>(f[0].obj);
  std::vector<uint32_t> children;
  for (IDbObject* o = factory->DbFirstSL(); o && o != factory->DbSLEnd(); o = o->DbNextMain())
    if (!o->DbIsErased()) children.push_back(o->DbId());
  EXPECT_EQ(children, (std::vector<uint32_t>{ida, idb}));
  EXPECT_EQ(Made(veldb::kClassLine2).size(), 0u) << "no longer top-level objects";
  Undo();
  Undo();
  EXPECT_EQ(Made(0x600E1).size(), 0u);
  EXPECT_EQ(Made(veldb::kClassLine2).size(), 2u);
  EXPECT_EQ(ById(ida), a);
  EXPECT_EQ(ById(idb), b);
}

// A typed pick on nothing ends the command; the entity picked first keeps
// its place and id.
TEST_F(LinkCmdTest, FactoryEndsOnAMissedPick) {
  IMObject* a = Line(1, 1, 3, 1);
  Type(u"MAKEFACTORY;" + At(2, 1) + At(8, 8));
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Made(0x600E1).size(), 0u);
  ASSERT_NE(ById(Id(a)), nullptr);
  ExpectPt(P2(ById(Id(a)), u"p1"), 1, 1);
}

}  // namespace

}  // namespace link_cmd_test
