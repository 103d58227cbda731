// Pages and books dragged open by their corners: signed sizes, the book's
// page area, the document's drawing-tools mode while the command runs, and
// the text editor a new page opens.
#include "tests/ShapeCmdTestUtil.h"

using namespace vctest;

namespace {

class PageCmdTest : public ShapeCmdTest {
 protected:
  static BoxStandIn* Box(IMObject* e) { return dynamic_cast<BoxStandIn*>(static_cast<CDbObject*>(e)); }
  int32_t ToolMode() { return AsInt(doc->Msg(velcmds::MSG_DocFileGetToolMode, 0)); }
};

TEST_F(PageCmdTest, PagesKeepTheirCornerOrder) {
  struct Case {
    const char16_t* keys;
    GPOINT2D origin;
    GSIZE2 size;
  } cases[] = {
      {u"PAGE;0,10;20,0;", {0, 10}, {20, 10}},
      {u"PAGE;20,0;0,10;", {20, 0}, {-20, -10}},
  };
  for (const Case& c : cases) {
    Type(c.keys);
    EXPECT_TRUE(AtRoot());
    const std::vector<Ent> ents = Entities();
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0].code, velcmds::kClassPage);
    BoxStandIn* page = Box(ents[0].obj);
    ASSERT_NE(page, nullptr);
    ExpectPt(page->origin, c.origin.x, c.origin.y);
    EXPECT_DOUBLE_EQ(page->size.width, c.size.width);
    EXPECT_DOUBLE_EQ(page->size.height, c.size.height);
    EXPECT_EQ(page->showMargin, 1);
    // The new page opens its text editor once the command has ended.
    pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
    EXPECT_EQ(page->editStarts, 1);
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(PageCmdTest, BookWithItsPageArea) {
  Type(u"BOOK;0,100;200,0;10,90;190,10;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, velcmds::kClassBook);
  BoxStandIn* book = Box(ents[0].obj);
  ASSERT_NE(book, nullptr);
  ExpectPt(book->origin, 0, 100);
  EXPECT_DOUBLE_EQ(book->size.width, 200);
  EXPECT_DOUBLE_EQ(book->size.height, 100);
  ExpectPt(book->pageOrigin, 10, 90);
  EXPECT_DOUBLE_EQ(book->pageSize.width, 180);
  EXPECT_DOUBLE_EQ(book->pageSize.height, 80);
  EXPECT_EQ(book->showMargin, 0);
}

TEST_F(PageCmdTest, ToolModeIsTwoWhileTheCommandRuns) {
  const int32_t before = ToolMode();
  ASSERT_NE(before, 2);
  for (const char16_t* keys : {u"PAGE;0,10;20,0;", u"BOOK;0,100;200,0;10,90;190,10;"}) {
    const std::u16string k(keys);
    const size_t second = k.find(u';', k.find(u';') + 1);
    Type(k.substr(0, second + 1));
    EXPECT_EQ(ToolMode(), 2);
    Type(k.substr(second + 1));
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(ToolMode(), before);
  }
  // Esc before the last corner adds nothing and gives the mode back.
  const size_t n = Entities().size();
  Type(u"BOOK;0,100;200,0;10,90;");
  EXPECT_EQ(ToolMode(), 2);
  Type(u"|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(ToolMode(), before);
  EXPECT_EQ(Entities().size(), n);
}

}  // namespace
