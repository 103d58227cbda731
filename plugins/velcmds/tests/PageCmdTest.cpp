// Pages and books dragged open by their corners: signed sizes, the book's
// page area, the document's drawing-tools mode while the command runs, and
// the text editor a new page opens.
#include "tests/ShapeCmdTestUtil.h"

namespace page_cmd_test {

using namespace vctest;

namespace {

class PageCmdTest : public ShapeCmdTest {
 protected:
  static BoxStandIn* Box(IMObject* e) { return dynamic_cast<BoxStandIn*>(static_cast<CDbObject*>(e)); }
  static uint8_t Margin(IMObject* e) { return Get<uint8_t>(e, u"show_margin", ENTDATA_BOOL); }
  int32_t ToolMode() { return AsInt(doc->Msg(MSG_DocFileGetToolMode, 0)); }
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
    EXPECT_EQ(ents[0].code, veldb::kClassPage);
    IMObject* page = ents[0].obj;
    ExpectPt(P2(page, u"origin"), c.origin.x, c.origin.y);
    const GSIZE2 s = Size2(page, u"size");
    EXPECT_DOUBLE_EQ(s.width, c.size.width);
    EXPECT_DOUBLE_EQ(s.height, c.size.height);
    EXPECT_EQ(Margin(page), 1);
    // The new page opens its text editor once the command has ended.
    BoxStandIn* standIn = Box(page);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->editStarts, 0);
    pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
    EXPECT_EQ(standIn->editStarts, 1);
    Undo();
    EXPECT_TRUE(Entities().empty());
  }
}

TEST_F(PageCmdTest, BookWithItsPageArea) {
  Type(u"BOOK;0,100;200,0;10,90;190,10;");
  EXPECT_TRUE(AtRoot());
  const std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].code, veldb::kClassBook);
  IMObject* book = ents[0].obj;
  ExpectPt(P2(book, u"origin"), 0, 100);
  GSIZE2 s = Size2(book, u"size");
  EXPECT_DOUBLE_EQ(s.width, 200);
  EXPECT_DOUBLE_EQ(s.height, 100);
  ExpectPt(P2(book, u"page_origin"), 10, 90);
  s = Size2(book, u"page_size");
  EXPECT_DOUBLE_EQ(s.width, 180);
  EXPECT_DOUBLE_EQ(s.height, 80);
  EXPECT_EQ(Margin(book), 0);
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

}  // namespace page_cmd_test
