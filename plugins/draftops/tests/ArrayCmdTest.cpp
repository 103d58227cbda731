// Copy arrays, connect and part insertion typed over a real drawing: where
// the copies land, the counts and their defaults, one undo step a command,
// and part files that do not load.
#include <fstream>

#include "OpsTestUtil.h"

namespace array_cmd_test {

using namespace optest;

namespace {

using Strs = std::vector<std::string>;

class ArrayCmdTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // The counts and the centre are kept from one array to the next.
    draftops::CCmdCopyArray::Defaults() = draftops::ArrayDefaults{};
    draftops::CCmdPart::Choice() = draftops::PartFileChoice{};
  }
  static Strs Sorted(Strs s) {
    std::sort(s.begin(), s.end());
    return s;
  }
  // A part file holding two lines.
  std::string PartFile() {
    veldb::CVelFile* part = NewDoc("part.vel");
    Add(veldb::kClassLine2, {{u"p1", {0, 0}}, {u"p2", {1, 0}}}, -1, part);
    Add(veldb::kClassLine2, {{u"p1", {0, 0}}, {u"p2", {0, 1}}}, -1, part);
    const std::string path = m_dir + "/part.vmdwg";
    EXPECT_TRUE(part->SaveAs(veldb::FromUtf8(path).c_str()));
    return path;
  }
  // The file dialog's answer, as the document manager posts it.
  void Choose(const std::u16string& path) {
    std::vector<char16_t> buf(DLG_PATH_MAX, 0);
    std::copy(path.begin(), path.end(), buf.begin());
    MSGS_DlgFileChosen r{0, buf.data(), doc};
    Asker()->Msg(MSG_DlgFileChosen, MpPtr(&r));
  }
  std::vector<IMObject*> Groups() const {
    std::vector<IMObject*> out;
    for (const Ent& e : Entities())
      if (e.code == veldb::kClassGroup) out.push_back(e.obj);
    return out;
  }
};

struct ArrayCase {
  const char* name;
  const char16_t* keys;  // after the selection
  Strs after;            // the selection's line and its copies
};

TEST_F(ArrayCmdTest, CopiesLandWhereTheCountsAndPointsSay) {
  const ArrayCase cases[] = {
      {"rectangular",
       u"3;2;0,0,0;5,4,0;",
       {"0,0-1,0", "5,0-6,0", "10,0-11,0", "0,4-1,4", "5,4-6,4", "10,4-11,4"}},
      // Counts of 0 or less are taken as 1.
      {"counts below 1", u"0;3;0,0,0;0,5,0;", {"0,0-1,0", "0,5-1,5", "0,10-1,10"}},
      {"counts below 1", u"-4;1;0,0,0;0,5,0;", {"0,0-1,0"}},
  };
  IMObject* line = Line(0, 0, 1, 0);
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Type(WithIds(u"REPEAT;#{0};;", {line}) + c.keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Sorted(Lines()), Sorted(c.after));
    EXPECT_FALSE(static_cast<IDbObject*>(line)->DbIsSelected());
    Undo();
    EXPECT_EQ(Lines(), Strs{"0,0-1,0"});
  }
}

TEST_F(ArrayCmdTest, PolarCopiesTurnAboutTheCentre) {
  struct Case {
    const char* name;
    const char16_t* keys;
    Strs after;
  } cases[] = {
      // Enter at the angle prompt: a full turn shared by the copies.
      {"four about the origin", u"CARY;#{0};;4;1;0,0;;", {"1,0-2,0", "0,1-0,2", "-1,0--2,0", "0,-1-0,-2"}},
      {"30 degrees typed",
       u"CARY;#{0};;3;1;0,0;30;",
       {"1,0-2,0", "0.866025,0.5-1.73205,1", "0.5,0.866025-1,1.73205"}},
      {"angle from two points", u"CARY;#{0};;2;1;0,0;5,0;0,-5;", {"1,0-2,0", "0,-1-0,-2"}},
      // Enter at the centre prompt keeps the last centre; the counts typed
      // before are the defaults.
      {"defaults", u"CARY;#{0};;;;;;", {"1,0-2,0", "-1,0--2,0"}},
      // Two rings 3 apart along the direction of the ring reference.
      {"rings", u"CARY;#{0};;2;2;0,0;;1,0;4,0;", {"1,0-2,0", "-1,0--2,0", "4,0-5,0", "-4,0--5,0"}},
      // With one ring the multi-ring form still asks for the ring spacing.
      {"multi-ring, one ring", u"CARYM;#{0};;2;1;0,0;;1,0;4,0;", {"1,0-2,0", "-1,0--2,0"}},
  };
  IMObject* line = Line(1, 0, 2, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type(WithIds(c.keys, {line}));
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Sorted(Lines()), Sorted(c.after));
    Undo();
    EXPECT_EQ(Lines(), Strs{"1,0-2,0"});
  }
}

TEST_F(ArrayCmdTest, MultiRingAsksForTheSpacingWithOneRing) {
  IMObject* line = Line(1, 0, 2, 0);
  Type(WithIds(u"CARYM;#{0};;2;1;0,0;;", {line}));
  EXPECT_FALSE(AtRoot());
  EXPECT_EQ(Lines(), Strs{"1,0-2,0"});
  Type(u"|");
}

// The saved drawing, read by the outside reader, holds the selection and
// its copies, and a connected entity where it was turned to.
TEST_F(ArrayCmdTest, SavedFileHoldsTheArrayAndTheConnectedEntity) {
  IMObject* line = Line(0, 0, 1, 0);
  Type(WithIds(u"REPEAT;#{0};;3;2;0,0,0;5,4,0;", {line}));
  IMObject* other = Line(20, 20, 21, 20);
  Type(WithIds(u"CONNECT;#{0};;20,20;30,20;31,20;30,22;", {other}));
  EXPECT_EQ(Saved("show({2: ['p1', 'p2']})\n"),
            "2 p1=0,0 p2=1,0\n"
            "2 p1=5,0 p2=6,0\n"
            "2 p1=10,0 p2=11,0\n"
            "2 p1=0,4 p2=1,4\n"
            "2 p1=5,4 p2=6,4\n"
            "2 p1=10,4 p2=11,4\n"
            "2 p1=30,20 p2=30,22\n");
}

// The raise in z follows the larger of the column and row numbers.
TEST_F(ArrayCmdTest, OffsetInZRaisesByTheLargerIndex) {
  auto* md = GPObj<IMetadata>(hMetadata);
  MSGS_DocFileMakeEntity r{static_cast<int32_t>(veldb::kClassLine3), nullptr};
  auto* line = static_cast<IMObject*>(static_cast<IMObject*>(doc)->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
  ASSERT_NE(line, nullptr);
  GPOINT3D a{0, 0, 0}, b{1, 0, 0};
  md->MDMObjSetData(line, u"p1", &a, ENTDATA_GPOINT3D);
  md->MDMObjSetData(line, u"p2", &b, ENTDATA_GPOINT3D);
  line->Msg(MSG_DbSetTemp, MpBool(false));
  static_cast<IMObject*>(doc)->Msg(MSG_DocFileAssignId, MpPtr(line));
  Type(WithIds(u"REPEAT;#{0};;3;2;0,0,0;5,4,1;", {line}));
  int found = 0;
  for (const Ent& e : Entities()) {
    const auto p = Get<GPOINT3D>(e.obj, u"p1", ENTDATA_GPOINT3D);
    if (p.x == 10 && p.y == 4) {
      EXPECT_DOUBLE_EQ(p.z, 2);
      ++found;
    }
    if (p.x == 5 && p.y == 4) {
      EXPECT_DOUBLE_EQ(p.z, 1);
    }
  }
  EXPECT_EQ(found, 1);
}

// An array of more than a million copies is asked for again; the counts
// that fit are taken.
TEST_F(ArrayCmdTest, TooManyCopiesAreAskedAgain) {
  IMObject* line = Line(0, 0, 1, 0);
  Type(WithIds(u"REPEAT;#{0};;1001;1000;", {line}));
  EXPECT_EQ(draftops::CCmdCopyArray::Defaults().rows, 1);
  Type(u"999;");
  EXPECT_EQ(draftops::CCmdCopyArray::Defaults().rows, 999);
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Lines(), Strs{"0,0-1,0"});
  EXPECT_EQ(undo.marks, undo.rollbacks);
  Type(WithIds(u"CARY;#{0};;2000000;", {line}));
  EXPECT_EQ(draftops::CCmdCopyArray::Defaults().perRing, 1);
  Type(u"1000;1001;");
  EXPECT_EQ(draftops::CCmdCopyArray::Defaults().rings, 1);
  Type(u"|");
  EXPECT_TRUE(AtRoot());
}

TEST_F(ArrayCmdTest, PartArrayInsertsEachCopyAsOneGroup) {
  const std::string path = PartFile();
  Type(u"PARY;");
  EXPECT_FALSE(AtRoot());
  Choose(veldb::FromUtf8(path));
  Type(u"0,0,0;2;1;10,0,0;");
  EXPECT_TRUE(AtRoot());
  const auto groups = Groups();
  ASSERT_EQ(groups.size(), 2u);
  for (IMObject* g : groups) {
    std::vector<Ent> inside;
    Walk(static_cast<IDbObject*>(g), &inside, true);
    EXPECT_EQ(inside.size(), 2u);
  }
  Undo();
  EXPECT_TRUE(Groups().empty());
}

// A damaged part file, a file that is not there, or a cancelled dialog
// inserts nothing and leaves no undo step.
TEST_F(ArrayCmdTest, PartFileThatDoesNotLoadInsertsNothing) {
  const std::string bad = m_dir + "/bad.vmdwg";
  std::ofstream(bad, std::ios::binary) << std::string("VMDWG\x01\x02 not a drawing", 20);
  const std::string good = PartFile();
  std::string cut = good;  // the first half of a real part file
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    cut = m_dir + "/cut.vmdwg";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  for (const char16_t* keyword : {u"PART;", u"PARY;", u"CPARY;"}) {
    for (const std::string& p : {bad, cut, m_dir + "/missing.vmdwg"}) {
      SCOPED_TRACE(p);
      Type(keyword);
      Choose(veldb::FromUtf8(p));
      if (!AtRoot()) Type(u"0,0,0;");
      EXPECT_TRUE(AtRoot());
      EXPECT_TRUE(Entities().empty());
    }
    Type(keyword);
    Asker()->Msg(MSG_DlgFileCancelled, 0);
    EXPECT_TRUE(AtRoot());
  }
  EXPECT_EQ(undo.marks, undo.rollbacks);
}

// A document that makes no group for a part's copy: the command is refused
// and ends, with nothing inserted and its undo step taken back.
TEST_F(ArrayCmdTest, DocumentThatMakesNoGroupIsARefusal) {
  const std::string path = PartFile();
  Hook empty;
  canvas.hook = [&](MSGID id, MPPTR) -> void* { return id == MSG_CtlGetDoc ? &empty : nullptr; };
  for (const char16_t* keys : {u"0,0,0;", u"0,0,0;2;1;10,0,0;"}) {
    Type(std::u16string(keys).size() > 8 ? u"PARY;" : u"PART;");
    Choose(veldb::FromUtf8(path));
    Type(keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_TRUE(Entities().empty());
    EXPECT_EQ(undo.marks, undo.rollbacks);
  }
}

TEST_F(ArrayCmdTest, PartInsertsACopyAtEachPoint) {
  const std::string path = PartFile();
  Type(u"PART;");
  // The dialog starts from the drawing's own path the first time.
  EXPECT_EQ(dialogPath, veldb::FromUtf8(m_dir + "/a.vel"));
  Choose(veldb::FromUtf8(path));
  Type(u"5,0,0;10,5,0;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Sorted(Lines(true)), Sorted({"5,0-6,0", "5,0-5,1", "10,5-11,5", "10,5-10,6"}));
  // The tracker's shared switch is on: each copy is one group.
  EXPECT_EQ(Groups().size(), 2u);
  // Each point is its own undo step.
  Undo();
  EXPECT_EQ(Sorted(Lines(true)), Sorted({"5,0-6,0", "5,0-5,1"}));
  // The next part starts where the last was chosen.
  Type(u"PART;");
  EXPECT_EQ(dialogPath, veldb::FromUtf8(path));
  Type(u"|");
}

// The dialog takes a path buffer of its own fixed size: a longer path is
// not offered, and an answer without a terminated path loads nothing.
TEST_F(ArrayCmdTest, PathsLongerThanTheDialogBufferAreRefused) {
  draftops::CCmdPart::Choice().path = u"/" + std::u16string(DLG_PATH_MAX + 40, u'p');
  Type(u"PART;");
  EXPECT_EQ(dialogPath, u"");
  std::vector<char16_t> full(DLG_PATH_MAX, u'q');
  MSGS_DlgFileChosen r{0, full.data(), doc};
  Asker()->Msg(MSG_DlgFileChosen, MpPtr(&r));
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(loads, 0);
}

TEST_F(ArrayCmdTest, ConnectMovesTurnsAndScales) {
  IMObject* line = Line(0, 0, 1, 0);
  const uint32_t id = AsU32(line->Msg(MSG_DbId, 0));
  struct Case {
    const char* name;
    const char16_t* points;
    Strs after;
  } cases[] = {
      {"turned and scaled", u"0,0;10,0;11,0;10,2;", {"10,0-10,2"}},
      {"moved only", u"0,0;10,0;11,0;11,0;", {"10,0-11,0"}},
      // A third point on the second: no scale, the selection stays.
      {"no scale", u"0,0;10,0;10,0;12,3;", {"0,0-1,0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type(WithIds(u"CONNECT;#{0};;", {line}) + c.points);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Lines(), c.after);
    // The copy keeps the object id.
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(AsU32(Entities()[0].obj->Msg(MSG_DbId, 0)), id);
    if (c.after != Strs{"0,0-1,0"}) Undo();
    EXPECT_EQ(Lines(), Strs{"0,0-1,0"});
  }
  // Esc at any point brings the selection back.
  Type(WithIds(u"CONNECT;#{0};;0,0;10,0;|", {line}));
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Lines(), Strs{"0,0-1,0"});
}

}  // namespace

}  // namespace array_cmd_test
