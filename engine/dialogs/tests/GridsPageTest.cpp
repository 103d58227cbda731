// The "Grids" page over a stand-in document's grid table.
#include "dialogs/tests/DlgDocTestImpl.h"

namespace grids_page_test {

namespace {

using namespace dlgdoc;

// Opens the page in a sheet control over a document that already holds three grids, then acts on
// it with the messages that clicks, edits and popup choices would send. Each check looks at both
// ends: the document's grids and curGrid, and the text of the grid control 1610. Row 0 of that
// control is the title, so doc.grids[i] is shown in row i + 1, a shift the tests rely on
// throughout.
constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

class GridsPageTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    doc.AddGrid(u"Main", 0);
    doc.AddGrid(u"Polar", 1);
    // The kinds skip 2, so the listing test sees the names of kinds 0, 1 and 3; kind 2, "Angular",
    // is covered by the popup test.
    doc.AddGrid(u"Iso", 3);
    doc.curGrid = doc.grids[0]->rec.id;
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
    ASSERT_NE(sheet, nullptr);
    IPSPage* p = MakeGridsPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
    ASSERT_NE(p, nullptr);
    page = p;
    sheet->PSShowPage(p->PSGetPageRec());
    Pump();
  }
  Grid G() { return Grid(Child(page, 1610)); }
  std::u16string Cell(int32_t r, int32_t c) { return G().Get(r, c); }
  // The button press has to come first, as it opens the popup that Choose then answers.
  void AddFromPopup(int32_t choice) {
    MSGS_BtnNotify b{1601, Child(page, 1601), 1};
    page->Msg(MSG_BtnNotify, MpPtr(&b));
    Choose(choice);
  }

  dlgtest::Owner owner;
  IDlgCtl* host = nullptr;
  IMObject* page = nullptr;
};

TEST_F(GridsPageTest, ListsTheGridsWithTheCurrentOneMarked) {
  const std::vector<std::vector<std::u16string>> want = {{u"type", u"grid name", u"current", u"id"},
                                                         {u"Rectangular", u"Main", u"current", u"100"},
                                                         {u"Circular", u"Polar", u"", u"101"},
                                                         {u"Hexagonal", u"Iso", u"", u"102"}};
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(Cell(r, c), want[r][c]) << r << "," << c;
}

// Only a kind chosen in the popup adds a grid; "Cancel" and a popup closed
// with a key (item 0) add nothing.
TEST_F(GridsPageTest, TheKindsPopupAddsAGridOfTheChosenKindOnly) {
  // Popup items count from 1 and "Cancel" sits third, so item and kind don't differ by a constant:
  // items 1 and 2 give kinds 0 and 1, but items 4 and 5 give kinds 2 and 3.
  struct Case {
    int32_t choice;
    int32_t kind;  // -1: nothing added
  } cases[] = {{0, -1}, {3, -1}, {1, 0}, {2, 1}, {4, 2}, {5, 3}};
  for (const Case& c : cases) {
    // The cases share one document that keeps growing, so each compares with the size just before
    // its own choice.
    const size_t before = doc.grids.size();
    AddFromPopup(c.choice);
    EXPECT_EQ(LastPopup().texts, u"Rectangular|Circular|Cancel|Angular|Hexagonal|");
    if (c.kind < 0) {
      EXPECT_EQ(doc.grids.size(), before) << c.choice;
      continue;
    }
    ASSERT_EQ(doc.grids.size(), before + 1) << c.choice;
    EXPECT_EQ(doc.grids.back()->kind, c.kind);
    EXPECT_EQ(doc.grids.back()->Name(), u"(new grid name)");
    // The new grid is last, and with the title in row 0 its row equals the new size: the first one
    // added makes four grids and is in row 4.
    EXPECT_EQ(Cell(static_cast<int32_t>(doc.grids.size()), 1), u"(new grid name)");
  }
}

TEST_F(GridsPageTest, CurrentMarkRenameAndDelete) {
  // Made current elsewhere: the mark follows.
  doc.Msg(MSG_GridSetCurId, MpU32(doc.grids[2]->rec.id));
  EXPECT_EQ(Cell(1, 2), u"");
  EXPECT_EQ(Cell(3, 2), u"current");
  // A click on the current cell of another row makes that grid current.
  MSGS_GrdCellNotify click{G().Ctl(), 2, 2};
  page->Msg(MSG_GrdCellNotify, MpPtr(&click));
  EXPECT_EQ(doc.curGrid, doc.grids[1]->rec.id);
  EXPECT_EQ(Cell(2, 2), u"current");
  // Renaming, to an empty name too.
  for (const char16_t* name : {u"Survey", u""}) {
    // Setting the text alone is not the edit: the page learns of the new name from the cell
    // notification that follows.
    G().Text(1, 1, name);
    MSGS_GrdCellNotify edit{G().Ctl(), 1, 1};
    page->Msg(MSG_GrdCellNotify, MpPtr(&edit));
    EXPECT_EQ(doc.grids[0]->Name(), name);
  }
  // A protected grid stays; another goes.
  doc.grids[0]->rec.permanent = 1;
  // Row 1 keeps its grid, so row 3 still means "Iso" when its turn comes. Had the first deletion
  // succeeded, the later rows would have moved up.
  for (int32_t row : {1, 3}) {
    MSGS_GrdCellButton b{G().Ctl(), row, 0, 5, 5};
    page->Msg(MSG_GrdCellButton, MpPtr(&b));
    EXPECT_EQ(LastPopup().texts, u"Delete Grid|Continue|Edit Grid|");
    Choose(1);
  }
  ASSERT_EQ(doc.grids.size(), 2u);
  // The first grid is still there under the empty name that the renaming loop gave it last.
  EXPECT_EQ(Cell(1, 1), u"");
  EXPECT_EQ(Cell(2, 1), u"Polar");
  EXPECT_EQ(G().Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(3));
}

}  // namespace

}  // namespace grids_page_test
