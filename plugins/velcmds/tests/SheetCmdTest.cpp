// The sheet commands over a drawing with its COMMON sheet: sheets added by
// name, stepped through, switched, deleted through the undo step, and
// entities moved or copied into them.
#include "tests/EditCmdTestUtil.h"

namespace sheet_cmd_test {

using namespace vctest;

namespace {

// Drives the sheet commands by typed keys and reads the outcome back from the document: which
// sheet is current, which names are listed and where an entity ended up. State carries over from
// one typed command to the next within a test, so the order of the Type calls matters.
class SheetCmdTest : public EditCmdTest {
 protected:
  IMObject* Find(const char16_t* name) {
    return static_cast<IMObject*>(doc->Msg(MSG_DocFileFindSheet, MpPtr(name)));
  }
  IMObject* Cur() { return static_cast<IMObject*>(doc->Msg(MSG_DocFileGetCurSheet, 0)); }
  std::u16string CurName() { return CurSheetName(); }
  std::vector<std::u16string> Names() { return SheetNames(); }
};

TEST_F(SheetCmdTest, NewSheetBecomesCurrentAndNamesStayUnique) {
  ASSERT_EQ(CurName(), u"COMMON");
  Type(u"NEWSHEET;Detail;");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(CurName(), u"Detail");
  // Makes a sheet other than Detail current, so the last check shows that the refused name did not
  // switch back to it.
  Type(u"NEWSHEET;Other;");
  Type(u"NEWSHEET;detail;");
  EXPECT_TRUE(DropAlert()) << "Sheet name already in use";
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"COMMON", u"Detail", u"Other"}));
  EXPECT_EQ(CurName(), u"Other");
}

TEST_F(SheetCmdTest, SteppingThroughTheSheets) {
  Type(u"NEWSHEET;Detail;NEWSHEET;Other;");
  struct Step {
    const char16_t* keys;
    const char16_t* current;
  };
  const Step steps[] = {
      {u"FIRSTSHEET;", u"Detail"},                             // the first is COMMON: on to the next
      {u"NEXTSHEET;", u"Other"},   {u"NEXTSHEET;", u"Other"},  // the last stays
      {u"PRIORSHEET;", u"Detail"}, {u"PRIORSHEET;", u"COMMON"},
      {u"PRIORSHEET;", u"COMMON"}, {u"SWITCHSHEET;Other;", u"Other"},
  };
  // Each step starts from the sheet the one before left current, beginning at Other, so the rows
  // cannot be reordered without changing the expected names.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::u16string(s.keys).size());
    Type(s.keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(CurName(), s.current);
  }
}

TEST_F(SheetCmdTest, DeletedCurrentSheetLeavesCommonCurrentAndUndoes) {
  Type(u"NEWSHEET;Detail;");
  IMObject* detail = Find(u"Detail");
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(Cur(), detail);
  Type(u"DELSHEET;Detail;");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(CurName(), u"COMMON") << "the document never points at a deleted sheet";
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"COMMON"}));
  Undo();
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"COMMON", u"Detail"}));
  // Deleting only marks the sheet erased; the pointer taken before the deletion stays usable and
  // undo clears the mark on that same object.
  EXPECT_FALSE(static_cast<IDbObject*>(detail)->DbIsErased());
}

TEST_F(SheetCmdTest, CommonSheetIsNeverDeleted) {
  // Current: the starter refuses. Picked: the command refuses.
  Type(u"DELSHEET;");
  EXPECT_TRUE(DropAlert());
  EXPECT_TRUE(AtRoot());
  // The new sheet becomes current, which gets the command past its starter, so COMMON is refused
  // as a typed name this time.
  Type(u"NEWSHEET;Detail;DELSHEET;COMMON;");
  EXPECT_TRUE(DropAlert());
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"COMMON", u"Detail"}));
}

TEST_F(SheetCmdTest, MovedEntitiesKeepTheirIdsCopiesGetNewOnes) {
  for (bool move : {true, false}) {
    SCOPED_TRACE(move);
    Type(u"FIRSTSHEET;PRIORSHEET;");  // back to COMMON
    // The moved line is back in COMMON after its undo, so the copy pass draws at 2 instead of 1 to
    // keep the two apart.
    IMObject* line = Line(0, move ? 1 : 2, 5, move ? 1 : 2);
    ASSERT_NE(line, nullptr);
    const uint32_t id = Id(line);
    IMObject* common = Cur();
    ASSERT_EQ(static_cast<IDbObject*>(line)->DbParent(), common);
    Type(u"NEWSHEET;" + std::u16string(move ? u"M" : u"C") + u";");
    IMObject* target = Cur();
    Type(std::u16string(move ? u"MOVESHEET;" : u"COPYSHEET;") + (move ? u"M;" : u"C;") + PickIds({line}));
    EXPECT_TRUE(AtRoot());
    // The target sheet was made just above, so its first child is what the command put there.
    auto* in = static_cast<IDbObject*>(target)->DbFirstSL();
    ASSERT_NE(in, nullptr);
    // A move must keep the id and erase the source object; a copy must get a different id and
    // leave the source in place.
    EXPECT_EQ(in->DbId() == id, move);
    EXPECT_EQ(static_cast<IDbObject*>(line)->DbIsErased(), move);
    if (move) {
      Undo();
      EXPECT_FALSE(static_cast<IDbObject*>(line)->DbIsErased()) << "one undo puts it back";
    }
  }
}

}  // namespace

}  // namespace sheet_cmd_test
