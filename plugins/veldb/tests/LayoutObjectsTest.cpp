// Books, pages, sheet indexes and the box geometry they share: resizing by
// handles, box points, page commands, the index page, printing and the
// kept ids of undoably erased pages.
#include <string>

#include "layout/BoxGeom.h"
#include "layout/VelBook.h"
#include "layout/VelIndex.h"
#include "layout/VelPage.h"
#include "tarnc/DbObject.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace layout_objects_test {

namespace {

using namespace veldb;
using namespace enttest;

TEST(BoxGeometry, HandleDragsMoveTheEdgesOfTheirCode) {
  struct Case {
    const char* what;
    uint32_t code;
    double dx, dy;
    VelBox expect;
  };
  // In the corner case the left edge goes to 0.25 and the bottom to -1.25, which leaves 0.75 by
  // 1.25. The middle band moves both sides outward: 0.1 left and right gives width 1.2, 0.2 up and
  // down gives height 1.4.
  const Case cases[] = {
      // The left edge dragged past the right one flips the box.
      {"left edge 1.5 right", 104, 1.5, 0.0, {{1.0, 0.0}, 0.5, 1.0}},
      {"right edge", 98, 0.25, 0.0, {{0.0, 0.0}, 1.25, 1.0}},
      {"top edge", 81, 0.0, 0.5, {{0.0, 0.5}, 1.0, 1.5}},
      {"bottom edge", 84, 0.0, -0.5, {{0.0, 0.0}, 1.0, 1.5}},
      {"bottom left corner", 140, 0.25, -0.25, {{0.25, 0.0}, 0.75, 1.25}},
      // The middle band grows about the centre; the top goes up by dy.
      {"middle band", 256, 0.1, 0.2, {{-0.1, 0.2}, 1.2, 1.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VelBox b{{0.0, 0.0}, 1.0, 1.0};
    b.ResizeStep(c.code, c.dx, c.dy);
    // The expected boxes are in ordered form. With the left edge at 1.5 and the right one still at
    // 1.0, that is origin 1.0 and width 0.5, not a negative width.
    b.Order();
    EXPECT_NEAR(b.origin.x, c.expect.origin.x, 1e-12);
    EXPECT_NEAR(b.origin.y, c.expect.origin.y, 1e-12);
    EXPECT_NEAR(b.w, c.expect.w, 1e-12);
    EXPECT_NEAR(b.h, c.expect.h, 1e-12);
  }
}

TEST(BoxGeometry, PointsAreTheEdgeMiddlesAndOthersAreRefused) {
  const VelBox b{{1.0, 4.0}, 2.0, 1.0};
  // The box covers x 1 to 3 and y 3 to 4; the indexes run top, bottom, left, right.
  const GPOINT3D expect[] = {{2.0, 4.0, 0.0}, {2.0, 3.0, 0.0}, {1.0, 3.5, 0.0}, {3.0, 3.5, 0.0}};
  for (int i = 0; i < 4; ++i) {
    GPOINT3D p{};
    ASSERT_TRUE(b.Point(i, &p));
    EXPECT_EQ(p.x, expect[i].x);
    EXPECT_EQ(p.y, expect[i].y);
  }
  // The sevens show that a refused index leaves the caller's point alone.
  GPOINT3D untouched{7, 7, 7};
  EXPECT_FALSE(b.Point(4, &untouched));
  EXPECT_EQ(untouched.x, 7.0);
}

class BookTest : public EntTest {
 protected:
  CVelBook* NewBook(std::initializer_list<const char16_t*> titles) {
    auto* book = Make<CVelBook>(kClassBook);
    doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(book)));
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
    for (const char16_t* t : titles) EXPECT_NE(book->AddPage(t), nullptr);
    return book;
  }
  static bool Run(CVelBook* book, const std::u16string& text) {
    return AsBool(book->Msg(MSG_ScriptRunText, MpPtr(text.c_str())));
  }
  // Not a pure look: CurrentPage also writes a page number beyond the count back as the last page.
  static std::u16string CurrentTitle(CVelBook* book) {
    CVelPage* p = book->CurrentPage();
    return p ? p->m_title.Get() : u"(none)";
  }
};

TEST_F(BookTest, PageCommandsLeafThroughThePages) {
  CVelBook* book = NewBook({u"One", u"Two", u"Three"});
  struct Step {
    const char16_t* command;
    const char16_t* expect;
  };
  // The steps share one book, so each starts on the page the one before it left; their order
  // matters. Moving past either end, or naming an unknown page, is still answered true and stays
  // put, and commands and titles match in either letter case.
  const Step steps[] = {
      {u"FIRSTPAGE;", u"One"},     {u"PRIORPAGE;", u"One"},  {u"NEXTPAGE;", u"Two"},
      {u"lastpage;", u"Three"},    {u"NEXTPAGE;", u"Three"}, {u"NAMEDPAGE;two", u"Two"},
      {u"NAMEDPAGE;Nope", u"Two"}, {u"PRIORPAGE;", u"One"},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(Run(book, s.command));
    EXPECT_EQ(CurrentTitle(book), s.expect)
        << std::string(s.command, s.command + std::char_traits<char16_t>::length(s.command));
  }
  EXPECT_EQ(
      std::u16string(static_cast<const char16_t*>(book->Msg(MSG_EntGetTagValue, MpPtr(u"page_number")))),
      u"1");
}

TEST_F(BookTest, CommandsOnABookWithoutPagesChangeNothing) {
  CVelBook* book = NewBook({});
  for (const char16_t* c : {u"NEXTPAGE;", u"LASTPAGE;", u"FIRSTPAGE;", u"PRIORPAGE;", u"NAMEDPAGE;x"}) {
    EXPECT_TRUE(Run(book, c));
    // Page numbers count from 1, so 0 means that there is no current page.
    EXPECT_EQ(book->m_currentPage, 0u);
  }
}

// A page title longer than any fixed command buffer still finds its page.
TEST_F(BookTest, LongPageTitlesReachTheirPageWhole) {
  const std::u16string longTitle(600, u'x');
  // Both titles begin with the same 263 letters and this one's page comes first, so a name cut to
  // that length could no longer tell them apart.
  const std::u16string near = std::u16string(263, u'x') + u"y";
  CVelBook* book = NewBook({near.c_str(), longTitle.c_str(), u"Last"});
  EXPECT_TRUE(Run(book, u"NAMEDPAGE;" + longTitle));
  EXPECT_EQ(CurrentTitle(book), longTitle);
  // The closing semicolon ends the command and is not part of the title; the run above shows that
  // it may be left out.
  EXPECT_TRUE(Run(book, u"NAMEDPAGE;" + near + u";"));
  EXPECT_EQ(CurrentTitle(book), near);
}

TEST_F(BookTest, CurrentPageBeyondTheCountShowsTheLastPage) {
  CVelBook* book = NewBook({u"A", u"B"});
  book->m_currentPage = 5;
  // This has to come before the check of m_currentPage, since asking for the page is what turns 5
  // into 2.
  EXPECT_EQ(CurrentTitle(book), u"B");
  EXPECT_EQ(book->m_currentPage, 2u);
}

TEST_F(BookTest, TheIndexIsMadeOnceFirstAndOldIndexPagesKeepTheirIds) {
  CVelBook* book = NewBook({u"Alpha", u"Beta"});
  EXPECT_TRUE(Run(book, u"MAKEINDEX;"));
  CVelPage* first = book->CurrentPage();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_title.Get(), u"Index");
  EXPECT_EQ(first->m_indexPage, 1);
  // Taken before the second MAKEINDEX, which erases this page.
  const uint32_t firstId = first->DbId();
  EXPECT_TRUE(Run(book, u"MAKEINDEX;"));
  // Exactly one live index page, at the front.
  std::vector<std::u16string> titles;
  ForEachChild(book->Ent(), [&](IDbObject* o) {
    if (auto* p = dynamic_cast<CVelPage*>(static_cast<IMObject*>(o))) titles.push_back(p->m_title.Get());
    return true;
  });
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Index", u"Alpha", u"Beta"}));
  // The replaced index page was erased undoably: an undo must still find it
  // by its id.
  EXPECT_TRUE(static_cast<IDbObject*>(first)->DbIsErased());
  // Checked first because operator[] would add an empty entry for an id that is not there.
  ASSERT_TRUE(doc.index.count(firstId));
  EXPECT_EQ(doc.index[firstId], static_cast<IMObject*>(first));
}

TEST_F(BookTest, PrintAllWalksEveryPageOnce) {
  CVelBook* book = NewBook({u"P1", u"P2", u"P3"});
  book->m_printAll = 1;
  std::vector<std::u16string> printed;
  uint32_t sheet = 1;
  // Each round sets the sheet number, reads that page's title, then asks whether another sheet
  // follows: yes after sheets 1 and 2, no after 3. The bound of 10 ends the loop if the answer
  // never turns false.
  do {
    book->Msg(MSG_PrnSetPageNum, sheet++);
    printed.push_back(static_cast<const char16_t*>(book->Msg(MSG_EntGetTagValue, MpPtr(u"page_title"))));
  } while (AsBool(book->Msg(MSG_PrnNextPage, 0)) && sheet < 10);
  EXPECT_EQ(printed, (std::vector<std::u16string>{u"P1", u"P2", u"P3"}));
  EXPECT_EQ(book->m_printAll, 0);
  // One page alone prints one sheet.
  book->Msg(MSG_PrnSetPageNum, 1);
  // The finished run cleared m_printAll, so the book stops after one sheet although it has three
  // pages.
  EXPECT_FALSE(AsBool(book->Msg(MSG_PrnNextPage, 0)));
}

TEST_F(BookTest, LayoutZeroRecordsLackTheShowMarginByte) {
  CVelBook* book = NewBook({});
  // Set to 0, the opposite of the default, so that the 1 read back below can't have come from the
  // record.
  book->m_showMargin = 0;
  book->m_justify = 2;
  book->m_font = 0x11223344;
  std::vector<uint8_t> body = Body(book, 49);
  body[0] = 0;                     // layout 0
  body.erase(body.begin() + 110);  // without the show-margin byte
  auto* read = Make<CVelBook>(kClassBook);
  CBDScan scan(body.data(), body.size());
  ASSERT_TRUE(read->ReadBody(scan, 49));
  EXPECT_EQ(read->m_showMargin, 1);  // its default
  EXPECT_EQ(read->m_justify, 2u);
  EXPECT_EQ(read->m_font, 0x11223344u);
}

TEST_F(BookTest, PagesDroppedOnABookPageGoToTheBookLoosePagesRefuse) {
  CVelBook* book = NewBook({u"A"});
  CVelPage* inBook = book->CurrentPage();
  auto* loose = Make<CVelPage>(kClassPage);
  auto* dropped = Make<CVelPage>(kClassPage);
  dropped->m_title.Set(u"D");
  // The same page is offered to the loose page first, so the refusal must leave it free for the
  // book to take.
  EXPECT_FALSE(AsBool(loose->Msg(MSG_DbDropRcv, MpPtr(static_cast<IMObject*>(dropped)))));
  EXPECT_TRUE(AsBool(inBook->Msg(MSG_DbDropRcv, MpPtr(static_cast<IMObject*>(dropped)))));
  EXPECT_EQ(CurrentTitle(book), u"D");
  EXPECT_EQ(book->PageCount(), 2u);
}

TEST_F(BookTest, PageOutlineTwiceLeavesTheRecordAsItWas) {
  auto* page = Make<CVelPage>(kClassPage);
  page->m_title.Set(u"Plan");
  const std::vector<uint8_t> before = Body(page, 49);
  // 90 bytes in all; 2 * 4 is the four letters of the title at two bytes each.
  EXPECT_EQ(before.size(), 77u + 2 * 4 + 2 + 3);
  page->Msg(MSG_ScriptRunText, MpPtr(u"OUTLINE;"));
  page->Msg(MSG_ScriptRunText, MpPtr(u"outline;"));
  EXPECT_EQ(Body(page, 49), before);
}

TEST_F(EntTest, IndexColumnsAndClicks) {
  auto* index = Make<CVelIndex>(kClassIndex);
  index->m_box = {{0.0, 3.0}, 3.2, 3.0};
  index->m_margin = {0.1, 0.1};
  index->m_txHeight = 0.6;  // entries 0.8 high: three rows in a list area 2.8 high
  index->Msg(MSG_EntDataChanged, 0);
  // The margins leave a list area 3.0 wide. Seven entries at three rows a column need three
  // columns, each 1.0 wide.
  const CVelIndex::Layout l = index->LayoutFor(7);
  EXPECT_EQ(l.rows, 3u);
  EXPECT_EQ(l.columns, 3u);
  EXPECT_NEAR(l.colWidth, 1.0, 1e-12);
  struct Click {
    GPOINT2D at;
    int64_t entry;
  };
  // Entries are numbered down the columns, as column * rows + row. The click at (2.15, 1.2) lies
  // 2.05 right of and 1.7 below the list's corner, so column 2, row 2, entry 8. That is past the
  // last of the seven entries (6): EntryAt doesn't check against the number of entries, so its
  // caller has to.
  const Click clicks[] = {
      {{0.15, 2.85}, 0},  {{1.15, 2.85}, 3},
      {{2.15, 1.2}, 8},   {{-0.5, 2.85}, 0},  // closer than a column to the left edge: column 0
      {{-1.5, 2.85}, -1},                     // more than a column to the left
      {{0.15, 4.0}, -1},                      // more than an entry above
  };
  for (const Click& c : clicks) EXPECT_EQ(index->EntryAt(c.at, l), c.entry) << c.at.x << "," << c.at.y;
}

}  // namespace

}  // namespace layout_objects_test
