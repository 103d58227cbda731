// A document that cannot hold what a command makes: the commands that check
// at their first creating input alert once and end with nothing made; the
// text, field and 3-D starters answer the refusal without a command.
#include "tests/ShapeCmdTestUtil.h"

namespace shape_refusal_test {

using namespace vctest;

namespace {

class ShapeRefusalTest : public ShapeCmdTest {};

TEST_F(ShapeRefusalTest, FirstInputAlertsOnceAndEnds) {
  const int32_t mode = AsInt(doc->Msg(MSG_DocFileGetToolMode, 0));
  pgp[hCsrDoc] = nullptr;
  for (const char16_t* keys :
       {u"BOX;0,0;", u"CALENDAR;0,0;", u"RPOLY;5;0,0;", u"ARROW;0,0;", u"SPLINE2;0,0;", u"POINT;0,0;",
        u"PTEXT;0,0;", u"PTEXTWH;4;2;", u"TOOLPALETTE;0,0,0;", u"PAGE;0,10;", u"BOOK;0,10;"}) {
    SCOPED_TRACE(std::u16string(keys).size());
    Type(keys);
    EXPECT_TRUE(AtRoot()) << "the command ends";
    EXPECT_TRUE(DropAlert()) << "the user is told";
    EXPECT_EQ(pgp[hDynEnt], nullptr);
  }
  pgp[hCsrDoc] = doc;
  EXPECT_TRUE(Entities().empty());
  EXPECT_EQ(AsInt(doc->Msg(MSG_DocFileGetToolMode, 0)), mode) << "the tool mode is not touched";
}

TEST_F(ShapeRefusalTest, StartersAnswerTheRefusal) {
  pgp[hCsrDoc] = nullptr;
  canvas.doc = nullptr;
  for (const char16_t* k : {u"TEXT2", u"MTEXT", u"TDATE", u"TXTAG", u"ELIPA", u"POLY3"}) {
    SCOPED_TRACE(std::u16string(k).size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(k)), CMDRUN_REFUSED);
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(DropAlert()) << "the starter itself shows nothing";
  }
  pgp[hCsrDoc] = doc;
  canvas.doc = doc;
  EXPECT_TRUE(Entities().empty());
}

}  // namespace

}  // namespace shape_refusal_test
