// A command ended by Escape over a real drawing: what the drawing's walk
// reaches selected is deselected, as the user's Escape leaves it.
#include "tests/EditCmdTestUtil.h"

namespace abort_deselect_test {

using namespace vctest;

namespace {

class AbortDeselectTest : public EditCmdTest {};

// Its living entities lose their mark; an erased one and another drawing's
// keep theirs.
TEST_F(AbortDeselectTest, EscapeDeselectsTheDrawingsSelectedEntities) {
  Type(u"LINE;0,0;1,0;1,1;0,1;|");
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 3u);
  auto* other = new veldb::CVelFile();
  const std::u16string path = veldb::FromUtf8(m_dir + "/b.vel");
  other->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
  auto* elsewhere =
      static_cast<IDbObject*>(MakeVel<veldb::kClassLine2>(other, static_cast<IMObject*>(other->Entities())));
  ASSERT_NE(elsewhere, nullptr);
  auto* erased = static_cast<IDbObject*>(ents[2].obj);
  for (const Ent& e : ents) static_cast<IDbObject*>(e.obj)->DbSetSelected(true);
  elsewhere->DbSetSelected(true);
  erased->DbErase(true);
  for (const char16_t* keys : {u"LINE;|", u"LINE;2,2;|"}) {
    static_cast<IDbObject*>(ents[0].obj)->DbSetSelected(true);
    Type(keys);
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(static_cast<IDbObject*>(ents[0].obj)->DbIsSelected());
    EXPECT_FALSE(static_cast<IDbObject*>(ents[1].obj)->DbIsSelected());
    EXPECT_TRUE(erased->DbIsSelected());
    EXPECT_TRUE(elsewhere->DbIsSelected());
  }
  static_cast<IDbObject*>(other)->DbRemove();
  other->Release();
}

}  // namespace

}  // namespace abort_deselect_test
