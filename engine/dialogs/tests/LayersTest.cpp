// The layer grid of the layers dialog and of the "Layers" page, on the
// headless shell with a stand-in document whose table frees a deleted
// layer's record at once.
#include "dialogs/tests/DlgDocTestImpl.h"

namespace layers_test {

namespace {

using namespace dlgdoc;

// Runs the layer grid in two hosts, a page in a sheet control and a dialog of its own, against one
// document of seven layers. Clicks, buttons and popup commands go in as messages; the results are
// read from the layer records, the grid's cells, the alerts caught by cmdMgr and the messages the
// document counted. Row 0 is the title, so layer i of the document is in row i + 1 until a layer
// is added or deleted above it. A test must change records before it opens the page if the grid is
// to show them from the start.
constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

class LayersTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    // Alert texts are copied into alerts as they arrive, so a test can read them after the
    // message's own record is gone.
    cmdMgr.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_CmdMgrAlert && mp)
        alerts.emplace_back(reinterpret_cast<const MSGS_CmdMgrAlert*>(mp)->text);
      return nullptr;
    };
    Put(hCmdMgr, &cmdMgr);
    // MERGE and STANDARD (current) are permanent; A holds A1 and A2 nested.
    doc.AddLayers({{u"MERGE", 0}, {u"STANDARD", 0}, {u"A", 0}, {u"A1", 1}, {u"A2", 2}, {u"B", 0}, {u"C", 0}});
  }

  // Failures come back as null because the fatal assertions work only in functions that return
  // void; callers assert on the result instead.
  IMObject* OpenPage() {
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
    if (!sheet) return nullptr;
    IPSPage* page = MakeLayersPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
    if (!page) return nullptr;
    sheet->PSShowPage(page->PSGetPageRec());
    Pump();
    return page;
  }
  IControl* GridOf(IMObject* page) { return Child(page, 801); }
  std::u16string Cell(IMObject* page, int32_t row, int32_t col) { return Grid(GridOf(page)).Get(row, col); }
  void Click(IMObject* page, int32_t row, int32_t col) {
    MSGS_GrdCellNotify r{GridOf(page), row, col};
    page->Msg(MSG_GrdCellNotify, MpPtr(&r));
  }
  void Press(IMObject* page, uint32_t id) {
    MSGS_BtnNotify r{static_cast<int32_t>(id), Child(page, id), 1};
    page->Msg(MSG_BtnNotify, MpPtr(&r));
  }
  // The command text names no layer, so the press on the row has to come first: it tells the page
  // which layer the command is for. The answer is 1 for a command the page knows, even when it
  // refuses to carry it out, and 0 for one it doesn't.
  int32_t Popup(IMObject* page, int32_t row, const char16_t* command) {
    MSGS_GrdCellButton b{GridOf(page), row, 0, 5, 5};
    page->Msg(MSG_GrdCellButton, MpPtr(&b));
    return AsInt(page->Msg(MSG_ScriptRunText, MpPtr(command)));
  }
  std::vector<std::u16string> Alerts() { return alerts; }
  // Gives one letter per state that is on, in the order hidden, locked, not printed: a layer that
  // is only locked reads "-L-". The name must exist, as the lookup's result is used unchecked.
  std::u16string Flags(const char16_t* name) {
    const LAYERREC& r = doc.Layer(name)->rec;
    return std::u16string(r.hidden ? u"H" : u"-") + (r.locked ? u"L" : u"-") + (r.noPrint ? u"N" : u"-");
  }

  dlgtest::Owner owner;
  shelltest::Recorder cmdMgr;
  std::vector<std::u16string> alerts;
  IDlgCtl* host = nullptr;
};

TEST_F(LayersTest, PageListsTheLayersWithTheirStatesAndIds) {
  // The records are set before the page opens. The print column works the other way round from the
  // hidden one: it shows its word while noPrint is 0, so C's cell is empty.
  doc.Layer(u"B")->rec.hidden = 1;
  doc.Layer(u"C")->rec.noPrint = 1;
  IMObject* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Grid(GridOf(page)).Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(8));
  const std::vector<std::vector<std::u16string>> want = {
      {u"name", u"current", u"hidden", u"locked", u"print", u"id"},
      {u"MERGE", u"", u"", u"", u"print", u"100"},
      {u"STANDARD", u"current", u"", u"", u"print", u"101"},
      {u"A", u"", u"", u"", u"print", u"102"},
      {u"A1", u"", u"", u"", u"print", u"103"},
      {u"A2", u"", u"", u"", u"print", u"104"},
      {u"B", u"", u"hidden", u"", u"print", u"105"},
      {u"C", u"", u"", u"", u"", u"106"}};
  for (int32_t r = 0; r < 8; ++r)
    for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(Cell(page, r, c), want[r][c]) << r << "," << c;
  EXPECT_EQ(doc.Count(MSG_DocFileSetChanged), 0);  // showing the page changes nothing
}

TEST_F(LayersTest, StatesPassDownToNestedRowsOnly) {
  // Columns 2, 3 and 4 toggle hidden, locked and print. A click on A (row 3) reaches A1 and A2, a
  // click on A1 (row 4) reaches A2 but not its parent, and B, at A's own level, stays as it was.
  struct Case {
    int32_t row, col;
    std::vector<std::u16string> flags;  // A, A1, A2, B
    std::u16string alert;
  } cases[] = {
      {3, 2, {u"H--", u"H--", u"H--", u"---"}, u""},
      {3, 3, {u"-L-", u"-L-", u"-L-", u"---"}, u""},
      {3, 4, {u"--N", u"--N", u"--N", u"---"}, u""},
      {4, 2, {u"---", u"H--", u"H--", u"---"}, u""},
      {6, 2, {u"---", u"---", u"---", u"H--"}, u""},
      {2, 2, {u"---", u"---", u"---", u"---"}, u"Can't hide current layer"},
      {2, 3, {u"---", u"---", u"---", u"---"}, u"Can't lock current layer"},
  };
  for (const Case& c : cases) {
    // The document outlives each case's page, so the states of the previous case are wiped before
    // the next page reads them.
    for (auto& l : doc.layers) l->rec.hidden = l->rec.locked = l->rec.noPrint = 0;
    alerts.clear();
    IMObject* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Click(page, c.row, c.col);
    const std::vector<std::u16string> got = {Flags(u"A"), Flags(u"A1"), Flags(u"A2"), Flags(u"B")};
    EXPECT_EQ(got, c.flags) << c.row << "," << c.col;
    const auto alerts = Alerts();
    EXPECT_EQ(alerts.empty() ? u"" : alerts[0], c.alert) << c.row << "," << c.col;
    // Each case opens its own host, so this one is closed before host is overwritten.
    host->DlgEnd(0);
    Pump();
  }
}

TEST_F(LayersTest, MakingAHiddenLockedLayerCurrentShowsAndUnlocksItAndItsNestedLayers) {
  for (const char16_t* n : {u"A", u"A1", u"A2", u"B"})
    doc.Layer(n)->rec.hidden = doc.Layer(n)->rec.locked = 1;
  IMObject* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // Row 3 is A. Its nested layers are cleared along with it, while B, which is not below A, keeps
  // both states.
  Click(page, 3, 1);
  EXPECT_EQ(doc.curLayer, doc.Layer(u"A")->rec.id);
  EXPECT_EQ(Flags(u"A"), u"---");
  EXPECT_EQ(Flags(u"A1"), u"---");
  EXPECT_EQ(Flags(u"A2"), u"---");
  EXPECT_EQ(Flags(u"B"), u"HL-");
  EXPECT_EQ(Cell(page, 3, 1), u"current");
  EXPECT_EQ(Cell(page, 2, 1), u"");
}

TEST_F(LayersTest, ButtonsActOnAllLayersButSpareTheCurrentOne) {
  IMObject* page = OpenPage();
  ASSERT_NE(page, nullptr);
  Press(page, 810);
  // The current layer may be neither hidden nor locked, so the buttons skip it without an alert
  // and change the other six.
  for (auto& l : doc.layers) EXPECT_EQ(l->rec.hidden, l->rec.id == doc.curLayer ? 0 : 1) << l->rec.id;
  Press(page, 812);
  for (auto& l : doc.layers) EXPECT_EQ(l->rec.locked, l->rec.id == doc.curLayer ? 0 : 1) << l->rec.id;
  // Both states are on by now, so these two presses together have to clear them for the zero sums
  // below to hold.
  Press(page, 811);
  Press(page, 813);
  for (auto& l : doc.layers) EXPECT_EQ(l->rec.hidden + l->rec.locked, 0) << l->rec.id;
  // No row was clicked: the document hears of no layer.
  EXPECT_EQ(doc.Count(MSG_LayerChanged), 0);
}

// The last row clicked may be a layer that the purge deletes: the document is
// then told its id, which outlives the freed record.
TEST_F(LayersTest, PurgeKeepsTheUsedPermanentAndCurrentLayersAndReportsTheLastClickedId) {
  doc.used = {doc.Layer(u"A1")->rec.id};
  // The id is read now because the purge frees C's record, after which the layer can no longer be
  // asked for it.
  const uint32_t c = doc.Layer(u"C")->rec.id;
  IMObject* page = OpenPage();
  ASSERT_NE(page, nullptr);
  Click(page, 7, 4);  // C stops printing
  Press(page, 816);
  std::vector<std::u16string> left;
  for (auto& l : doc.layers) left.push_back(l->Name());
  // A1 stays because it is used, yet its parent A goes: being the parent of a used layer does not
  // protect a layer. A2, B and C go as well.
  EXPECT_EQ(left, (std::vector<std::u16string>{u"MERGE", u"STANDARD", u"A1"}));
  ASSERT_FALSE(doc.Args(MSG_LayerChanged).empty());
  EXPECT_EQ(doc.Args(MSG_LayerChanged).back(), c);
  for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(Cell(page, r, 0), left[r - 1]);
  EXPECT_EQ(GridOf(page)->Msg(MSG_GrdGetRowCount, 0), RtnInt(4));
}

TEST_F(LayersTest, PopupCommandsAddDeleteNestAndUnnest) {
  doc.used = {doc.Layer(u"B")->rec.id};
  IMObject* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // The cases run on one page and build on each other. Command case doesn't matter, as the first
  // row shows, and STANDARD, both current and permanent, is refused for being current. A can be
  // nested one level below the row above it, so it goes from 0 to 1; A1 goes from 1 to 0 and the
  // second try leaves it there.
  struct Case {
    int32_t row;
    const char16_t* command;
    int32_t answer;
    std::u16string alert;
  } cases[] = {
      {2, u"dellyr;", 1, u"Can't delete current layer"},
      {1, u"DELLYR;", 1, u"Can't delete permanent layer"},
      {6, u"DELLYR;", 1, u"Can't delete layer - in use"},
      {3, u"NESTLYR;", 1, u""},    // A's upper row is level 0
      {4, u"UNNESTLYR;", 1, u""},  // A1 to level 0
      {4, u"UNNESTLYR;", 1, u""},  // level 0 stays
      {2, u"ZOOM;", 0, u""},
  };
  for (const Case& c : cases) {
    alerts.clear();
    EXPECT_EQ(Popup(page, c.row, c.command), c.answer) << c.row;
    const auto alerts = Alerts();
    EXPECT_EQ(alerts.empty() ? u"" : alerts[0], c.alert) << c.row;
  }
  EXPECT_EQ(doc.Layer(u"A")->rec.level, 1);
  EXPECT_EQ(doc.Layer(u"A1")->rec.level, 0);
  EXPECT_EQ(doc.layers.size(), 7u);

  // The new layer goes in right after the row pressed: A is index 2, so the new one is index 3, in
  // row 4. It also becomes current, and A1, A2, B and C each move down a row, which puts B in row
  // 7 and C in row 8 for the deletions below.
  EXPECT_EQ(Popup(page, 3, u"NEWLYR;"), 1);
  ASSERT_EQ(doc.layers.size(), 8u);
  EXPECT_EQ(doc.layers[3]->Name(), u"(new)");
  EXPECT_EQ(doc.curLayer, doc.layers[3]->rec.id);
  EXPECT_EQ(Cell(page, 4, 0), u"(new)");
  EXPECT_EQ(Cell(page, 4, 1), u"current");

  EXPECT_EQ(Popup(page, 7, u"DELLYR;"), 1);  // B is used
  EXPECT_EQ(Popup(page, 8, u"DELLYR;"), 1);  // C goes
  EXPECT_EQ(doc.Layer(u"C"), nullptr);
  // Eight layers less C leave seven, plus the title row.
  EXPECT_EQ(GridOf(page)->Msg(MSG_GrdGetRowCount, 0), RtnInt(8));
}

TEST_F(LayersTest, DialogFollowsTheActiveDocumentAndTellsEachTouchedLayer) {
  // The dialog is given no document; it asks the document manager for the active one, so this has
  // to be in place before the dialog is made.
  shelltest::Recorder docMgr;
  docMgr.answer = [&](MSGID id, MPPTR) -> void* {
    return id == MSG_DMgrGetActiveDoc ? static_cast<IMObject*>(&doc) : nullptr;
  };
  Put(hDocMgr, &docMgr);
  IDialog* d = MakeDlgLayers();
  ASSERT_NE(d, nullptr);
  IDlgCtl* h = d->DlgGetCtl();
  ASSERT_NE(h, nullptr);
  Pump();
  IControl* grid = Child(h, 801);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(std::u16string(Grid(grid).Get(2, 1)), u"current");
  MSGS_BtnNotify b{812, Child(h, 812), 1};
  d->Msg(MSG_BtnNotify, MpPtr(&b));
  // Unlike the page, which reported nothing for its buttons, the dialog tells the document of each
  // layer the button changed: seven less the current one.
  EXPECT_EQ(doc.Count(MSG_LayerChanged), 6);  // every layer but the current one
  // A change of the current layer elsewhere reaches the dialog.
  doc.Msg(MSG_LayerSetCurId, MpU32(doc.Layer(u"B")->rec.id));
  EXPECT_EQ(std::u16string(Grid(grid).Get(6, 1)), u"current");
  // The button had locked B; becoming current unlocked it, even though the change came from the
  // document and not from a click.
  EXPECT_EQ(std::u16string(Grid(grid).Get(6, 3)), u"");
  EXPECT_EQ(std::u16string(Grid(grid).Get(2, 1)), u"");
  h->DlgEnd(0);
  Pump();
}

}  // namespace

}  // namespace layers_test
