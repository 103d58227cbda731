// The data grid: cells and their bounds, typed values, the tree rows,
// sizing, scrolling, the mouse and in-place editing.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/DataGridImpl.h"

namespace data_grid_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::Pkt;
using ctltest::Recorder;
using ctltest::SystemFixture;

// Each test drives a real grid placed in a fake window. What it draws lands in draw, and what it
// reports to its listener lands in notify, so a test can act on the grid and then read both
// records.
class DataGridTest : public SystemFixture {
 protected:
  // The core system comes up first. The window then needs its drawing interface and its size
  // before any grid is made under it, since Make places and lays out the grid at once.
  void SetUp() override {
    SystemFixture::SetUp();
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 799, 599});
  }
  // A grid of `rows` x `cols` placed on `rc`, notifying `notify`.
  CDataGrid2* Make(int32_t rows, int32_t cols, RECT rc = {0, 0, 399, 299}) {
    IDataGridCtl* g = MakeDataGrid(win.Ctl(), 3, nullptr);
    EXPECT_NE(g, nullptr);
    // Columns go in before rows. On a grid without rows they are just counted, and the row insert
    // that follows then makes cells for that many columns.
    g->GrdInsCols(0, cols);
    g->GrdInsRows(-1, rows);
    g->CtlSetNotify(&notify);
    // Placing the grid also stretches its last column to the right edge. With two columns of 80 on
    // the default 399 wide rectangle, the last one becomes 399 - 80 = 319.
    g->CtlResize(&rc);
    // The downcast gives tests the implementation's own accessors, such as CellAt and VOffset. It
    // is unchecked, so it holds only as long as MakeDataGrid builds a CDataGrid2.
    return static_cast<CDataGrid2*>(static_cast<IMObject*>(g));
  }
  // Takes the packet by value so that a test can pass a temporary and the grid still gets an
  // address that stays valid for the call.
  static void Mouse(CDataGrid2* g, MOUSEPKT p) { g->Grid()->CtlMouse(&p); }
  // The centre of a cell as last laid out.
  static POINT Centre(CDataGrid2* g, int32_t row, int32_t col) {
    // CellRect answers from the last layout, so a change of size, flags or scroll position has to
    // be laid out before the rectangle is asked for.
    g->LayoutNow();
    const RECT rc = g->CellRect(row, col);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  // A reference to the live list, not a copy: it grows as the grid reports, and clearing
  // notify.cells empties it as well.
  const std::vector<std::pair<int32_t, int32_t>>& Notified() const { return notify.cells; }
  // Keeps a copy of each cell record: they live on the grid's stack.
  struct Watch : Recorder {
    // The row and column are copied out before the message goes on to Recorder, whose log keeps
    // just the pointer. That pointer dangles once the grid's call returns, so tests must read
    // cells and button, not the logged argument.
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_GrdCellNotify) {
        const auto* r = reinterpret_cast<const MSGS_GrdCellNotify*>(mp);
        cells.emplace_back(r->row, r->column);
      }
      // Holds the last button record alone. How many came is read from Count, which works on the
      // base class's log.
      if (idMsg == MSG_GrdCellButton) button = *reinterpret_cast<const MSGS_GrdCellButton*>(mp);
      return Recorder::Msg(idMsg, mp);
    }
    std::vector<std::pair<int32_t, int32_t>> cells;
    MSGS_GrdCellButton button{};
  };
  FakeDraw draw;
  FakeWindow win;
  Watch notify;
};

TEST_F(DataGridTest, InsertAndDelete) {
  // Made by hand instead of through Make, because the answers of the first inserts are themselves
  // under test.
  IDataGridCtl* g = MakeDataGrid(win.Ctl(), 3, nullptr);
  EXPECT_EQ(g->DbOType(), CTLTYPE_DATAGRID);
  EXPECT_EQ(g->GrdInsCols(0, 3), 0) << "columns of a grid without rows are only counted";
  EXPECT_EQ(g->GrdCols(), 3);
  EXPECT_EQ(g->GrdInsRows(-1, 2), 0);
  EXPECT_EQ(g->GrdRows(), 2);
  g->GrdSetText(1, 2, u"last");
  EXPECT_EQ(std::u16string(g->GrdText(1, 2)), u"last") << "rows made cells for every column";

  struct Case {
    const char* name;
    MSGID id;
    // The first row or column and the count, passed on as a MSGS_GrdSpan.
    int32_t a, b;
    int32_t answer, rows, cols;
    const char16_t* atLast;  // text then found at (1, cols - 1), or null when no such cell
  };
  // The cases share one grid and build on each other, so their order matters. Rows go 2, 3, 3, 4,
  // 3 and stay there; columns then go 3, 5, 6, 6, 4, 3. An insert answers the index where the new
  // span begins, so appending to 3 rows answers 3 and appending to 5 columns answers 5.
  const Case cases[] = {
      {"insert rows at 0", MSG_GrdInsRows, 0, 1, 0, 3, 3, nullptr},
      {"zero rows do nothing", MSG_GrdInsRows, 0, 0, 0, 3, 3, nullptr},
      {"past the end appends", MSG_GrdInsRows, 99, 1, 3, 4, 3, nullptr},
      {"delete clamps the count", MSG_GrdDelRows, 3, 50, 0, 3, 3, nullptr},
      {"delete beyond the end", MSG_GrdDelRows, 7, 1, 0, 3, 3, nullptr},
      {"insert a column in the middle", MSG_GrdInsCols, 1, 2, 1, 3, 5, nullptr},
      {"insert columns past the end", MSG_GrdInsCols, 40, 1, 5, 3, 6, nullptr},
      {"delete columns beyond the end", MSG_GrdDelCols, 6, 1, 0, 3, 6, nullptr},
      {"delete the new columns", MSG_GrdDelCols, 1, 2, 0, 3, 4, nullptr},
      {"delete clamps columns", MSG_GrdDelCols, 3, 9, 0, 3, 3, nullptr},
  };
  // The text at (1, 2) travels along: the row inserted at 0 moves it to (2, 2), the two columns
  // inserted at 1 move it to (2, 4), and deleting them brings it back to (2, 2). The appended row
  // and column come and go behind it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MSGS_GrdSpan r{c.a, c.b};
    EXPECT_EQ(AsInt(g->Msg(c.id, MpPtr(&r))), c.answer);
    EXPECT_EQ(g->GrdRows(), c.rows);
    EXPECT_EQ(g->GrdCols(), c.cols);
  }
  // The row that held "last" moved down by the row inserted at 0.
  EXPECT_EQ(std::u16string(g->GrdText(2, 2)), u"last");
  g->Msg(MSG_GrdClear, 0);
  EXPECT_EQ(g->GrdRows(), 0);
  EXPECT_EQ(g->GrdCols(), 0);
  // A cell that does not exist answers null, whereas an existing cell without text answers an
  // empty string. Callers have to tell the two apart.
  EXPECT_EQ(g->GrdText(0, 0), nullptr);
}

// Cell messages reach the cell at row x columns + column and nothing
// outside the array.
TEST_F(DataGridTest, CellIndexIsChecked) {
  CDataGrid2* g = Make(2, 3);
  IDataGridCtl* ctl = g->Grid();
  struct Case {
    const char* name;
    int32_t row, col;
    bool reaches;
    int32_t realRow, realCol;
  };
  // With 3 columns, (0, 4) is index 4, which is cell (1, 1), while (1, 3) is index 6, one past the
  // six cells. The negative column needs a check of its own: (1, -1) would give index 2, which
  // lies inside the array. For the largest row, the product with the column count does not fit in
  // 32 bits.
  const Case cases[] = {
      {"inside", 1, 2, true, 1, 2},
      {"past the columns runs into the next row", 0, 4, true, 1, 1},
      {"last index", 0, 5, true, 1, 2},
      {"one past the array", 1, 3, false, 0, 0},
      {"row past the end", 2, 0, false, 0, 0},
      {"far past the end", 1000000, 1000000, false, 0, 0},
      {"largest row", INT32_MAX, 0, false, 0, 0},
      {"negative row", -1, 2, false, 0, 0},
      {"negative column", 1, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for every case, so that text or a read-only flag left by an earlier case cannot make
    // a later one pass or fail.
    ctl->Msg(MSG_GrdClear, 0);
    ctl->GrdInsCols(0, 3);
    ctl->GrdInsRows(-1, 2);
    ctl->GrdSetText(c.row, c.col, u"42");
    MSGS_GrdInt seti{c.row, c.col, 7};
    ctl->Msg(MSG_GrdSetCellInt, MpPtr(&seti));
    // Starts at a value that neither outcome produces, so a 0 afterwards proves that the grid
    // wrote to it even for a cell out of range.
    int32_t out = -5;
    MSGS_GrdOut<int32_t> geti{c.row, c.col, &out};
    const int32_t got = AsInt(ctl->Msg(MSG_GrdGetCellInt, MpPtr(&geti)));
    MSGS_GrdInt flag{c.row, c.col, 1};
    ctl->Msg(MSG_GrdSetCellReadOnly, MpPtr(&flag));
    MSGS_GrdCell cell{c.row, c.col};
    if (c.reaches) {
      EXPECT_EQ(got, 7);
      EXPECT_EQ(out, 7);
      EXPECT_EQ(std::u16string(ctl->GrdText(c.realRow, c.realCol)), u"7");
      EXPECT_NE(ctl->Msg(MSG_GrdGetCell, MpPtr(&cell)), nullptr);
      // Looked up by the real row and column, which shows that the flag went to the cell the index
      // names and not to some other one.
      EXPECT_TRUE(g->CellAt(c.realRow, c.realCol)->flags & GRDF_READONLY);
    } else {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(out, 0) << "an out-of-range get answers 0";
      EXPECT_EQ(ctl->Msg(MSG_GrdGetCellText, MpPtr(&cell)), nullptr);
      EXPECT_EQ(ctl->Msg(MSG_GrdGetCell, MpPtr(&cell)), nullptr);
      // Walks the whole grid to show that a refused write did not land in any other cell.
      for (int32_t r = 0; r < 2; ++r)
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(std::u16string(ctl->GrdText(r, k)), u"");
    }
  }
  // A grid without rows ignores widths and heights.
  ctl->Msg(MSG_GrdClear, 0);
  ctl->GrdInsCols(0, 2);
  MSGS_GrdSpan w{1, 200};
  ctl->Msg(MSG_GrdSetColWidth, MpPtr(&w));
  ctl->Msg(MSG_GrdSetRowHeight, MpPtr(&w));
  // The columns exist as a count alone, so there is no cell that could hold a width and CellAt
  // answers null.
  EXPECT_EQ(g->CellAt(0, 1), nullptr);
}

// A cell keeps its value as text: the typed setters format into it and the typed getters parse it.
// That is why each setter is checked through GrdText, and the getters start from plain text.
TEST_F(DataGridTest, TypedValues) {
  CDataGrid2* g = Make(1, 1);
  IDataGridCtl* ctl = g->Grid();
  struct Case {
    const char* name;
    MSGID set;
    uint32_t u;
    double d;
    const char16_t* text;
  };
  // Integers travel in u and doubles in d. 4000000000 is above INT32_MAX, so formatting it as
  // signed would show -294967296. Angles arrive in radians and are shown in degrees: pi / 2
  // becomes 90. A null text means that just the length is checked.
  const Case cases[] = {
      {"int", MSG_GrdSetCellInt, static_cast<uint32_t>(-12), 0, u"-12"},
      {"unsigned", MSG_GrdSetCellUInt, 4000000000u, 0, u"4000000000"},
      {"hex has 10 digits", MSG_GrdSetCellHex, 0xFFu, 0, nullptr},
      {"double", MSG_GrdSetCellDouble, 0, 2.5, u"2.5"},
      {"angle in degrees", MSG_GrdSetCellAngle, 0, std::numbers::pi / 2, u"90"},
      {"angle, second id", MSG_GrdSetCellAngle2, 0, std::numbers::pi, u"180"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The argument is an untyped pointer, so the record has to match what the message id expects;
    // a new case with a double needs its id added here.
    if (c.set == MSG_GrdSetCellDouble || c.set == MSG_GrdSetCellAngle || c.set == MSG_GrdSetCellAngle2) {
      MSGS_GrdDouble r{0, 0, c.d};
      ctl->Msg(c.set, MpPtr(&r));
    } else {
      MSGS_GrdInt r{0, 0, c.u};
      ctl->Msg(c.set, MpPtr(&r));
    }
    const std::u16string text = ctl->GrdText(0, 0);
    if (c.text)
      EXPECT_EQ(text, c.text);
    else
      EXPECT_GE(text.size(), 10u);
  }
  // Reading back: doubles, floats and angles through their out pointers.
  ctl->GrdSetText(0, 0, u"45");
  double d = -1;
  float f = -1;
  MSGS_GrdOut<double> gd{0, 0, &d};
  ctl->Msg(MSG_GrdGetCellDouble, MpPtr(&gd));
  EXPECT_EQ(d, 45.0);
  MSGS_GrdOut<float> gf{0, 0, &f};
  ctl->Msg(MSG_GrdGetCellFloat, MpPtr(&gf));
  EXPECT_EQ(f, 45.0f);
  // The cell's text is read as degrees and handed out in radians, so 45 becomes pi / 4, the
  // reverse of the angle setters.
  ctl->Msg(MSG_GrdGetCellAngle, MpPtr(&gd));
  EXPECT_NEAR(d, std::numbers::pi / 4, 1e-9);
  // A null record, and below it a record with a null out pointer. Nothing is compared; the calls
  // just have to return.
  ctl->Msg(MSG_GrdGetCellDouble, MpPtr(static_cast<MSGS_GrdOut<double>*>(nullptr)));
  MSGS_GrdOut<double> nullOut{0, 0, nullptr};
  ctl->Msg(MSG_GrdGetCellDouble, MpPtr(&nullOut));
  // Text that does not parse reads as 0.
  ctl->GrdSetText(0, 0, u"abc");
  ctl->Msg(MSG_GrdGetCellDouble, MpPtr(&gd));
  // d still held pi / 4 from the angle read, so 0 shows that text which fails to parse overwrites
  // the caller's value.
  EXPECT_EQ(d, 0.0);
  MSGS_GrdOut<int32_t> gi{0, 0, nullptr};
  // The text is still "abc". Without an out pointer the integer getter still gives its result as
  // the return value.
  EXPECT_EQ(AsInt(ctl->Msg(MSG_GrdGetCellInt2, MpPtr(&gi))), 0);
}

// Levels and expanded flags of rows 1..n; row 0 is the title row.
TEST_F(DataGridTest, TreeRowsHideUnderCollapsedParents) {
  struct Case {
    const char* name;
    std::vector<int32_t> levels;    // rows 1..n
    std::vector<int32_t> expanded;  // rows 1..n
    std::string visible;            // rows 0..n, 'v' visible, '-' hidden
    std::string parents;            // rows 0..n, 'p' can expand
  };
  // A row is a parent when the next row has a higher level. For levels 0, 1, 2, 1, 0, rows 1 and 2
  // are parents: closing row 1 hides rows 2 to 4, while opening it with row 2 closed hides just
  // row 3. An expanded flag on a childless row changes nothing, and a level may jump straight from
  // 0 to 255.
  const Case cases[] = {
      {"flat", {0, 0, 0}, {0, 0, 0}, "vvvv", "----"},
      {"collapsed parent hides its subtree", {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}, "vv---v", "-pp---"},
      {"expanded parent shows children", {0, 1, 2, 1, 0}, {1, 0, 0, 0, 0}, "vvv-vv", "-pp---"},
      {"collapsed child stays closed", {0, 1, 2, 2, 1}, {1, 0, 1, 0, 0}, "vvv--v", "-pp---"},
      {"fully open", {0, 1, 2, 2, 1}, {1, 1, 0, 0, 0}, "vvvvvv", "-pp---"},
      {"level 255 under an open chain", {0, 255}, {1, 0}, "vvv", "-p-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One row more than there are levels, for the title row; this is also why the loop below
    // writes to row i + 1.
    CDataGrid2* g = Make(static_cast<int32_t>(c.levels.size()) + 1, 2);
    IDataGridCtl* ctl = g->Grid();
    for (size_t i = 0; i < c.levels.size(); ++i) {
      MSGS_GrdSpan lv{static_cast<int32_t>(i + 1), c.levels[i]};
      ctl->Msg(MSG_GrdSetRowIndent, MpPtr(&lv));
      MSGS_GrdSpan ex{static_cast<int32_t>(i + 1), c.expanded[i]};
      ctl->Msg(MSG_GrdSetRowExpanded, MpPtr(&ex));
    }
    g->LayoutNow();
    std::string vis, par;
    for (int32_t r = 0; r < ctl->GrdRows(); ++r) {
      vis += (g->CellAt(r, 0)->flags & GRDF_VISIBLE) ? 'v' : '-';
      par += (g->CellAt(r, 0)->flags & GRDF_PARENT) ? 'p' : '-';
    }
    EXPECT_EQ(vis, c.visible);
    EXPECT_EQ(par, c.parents);
    // Hidden rows take no height.
    int32_t shown = 0;
    for (char v : vis) shown += v == 'v';
    // Works because the last row is visible in every case. For "vv---v" its bottom is 3 row
    // heights, although it is row 5.
    EXPECT_EQ(g->CellRect(ctl->GrdRows() - 1, 0).bottom, shown * g->BaseHeight());
    ctl->Release();
  }
  // Row 0 takes neither an indent nor an expanded flag; levels stop at 255.
  CDataGrid2* g = Make(2, 1);
  MSGS_GrdSpan lv{0, 3}, ex{0, 1}, deep{1, 1000};
  g->Grid()->Msg(MSG_GrdSetRowIndent, MpPtr(&lv));
  g->Grid()->Msg(MSG_GrdSetRowExpanded, MpPtr(&ex));
  g->Grid()->Msg(MSG_GrdSetRowIndent, MpPtr(&deep));
  EXPECT_EQ(g->CellAt(0, 0)->level, 0);
  EXPECT_FALSE(g->CellAt(0, 0)->flags & GRDF_EXPANDED);
  EXPECT_EQ(g->CellAt(1, 0)->level, 255);
  // Lays out again with a row clamped to level 255 under a title row that refused its settings;
  // the call just has to return.
  g->LayoutNow();
}

TEST_F(DataGridTest, ResizeKeepsTheLastColumnAtLeast60) {
  struct Case {
    const char* name;
    int32_t width;  // right - left of the offered rectangle
    int32_t last;   // the last column's width afterwards
  };
  // Three columns of 80: 240 in all.
  const Case cases[] = {
      {"wider grows the last column", 300, 140},
      {"exact", 240, 80},
      {"narrower shrinks it", 220, 60},
      {"never below 60", 200, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDataGrid2* g = Make(2, 3, {0, 0, c.width, 100});
    EXPECT_EQ(g->CellAt(0, 2)->colWidth, c.last);
    g->Grid()->Release();
  }
  // A grid narrower than three pixels lays out without dividing by zero.
  CDataGrid2* g = Make(2, 3, {5, 5, 6, 6});
  g->LayoutNow();
  EXPECT_GT(g->HUnits(), 0);
}

TEST_F(DataGridTest, ColumnDragStopsAt16) {
  CDataGrid2* g = Make(3, 3, {0, 0, 239, 200});
  const int32_t border = g->CellRect(1, 0).right;
  const int32_t y = Centre(g, 1, 0).y;
  struct Step {
    int32_t kind, x;
    int32_t width;
  };
  // The steps form one drag, and the width follows the mouse position instead of adding up
  // movements. Going 100 left of the border would make the width negative, so it is held at 16;
  // the next move, to x 26, gives 26 at once. After the button is released, the move to 100 has no
  // effect.
  const Step steps[] = {
      {MOUSE_LDOWN, border, 80},       {MOUSE_LDRAG, border + 30, 110},
      {MOUSE_LDRAG, border - 100, 16}, {MOUSE_LDRAG, 16 + 10, 26},
      {MOUSE_LUP, 16 + 10, 26},        {MOUSE_LDRAG, 100, 26},  // no drag runs any more
  };
  for (const Step& s : steps) {
    Mouse(g, Pkt(s.kind, s.x, y));
    EXPECT_EQ(g->CellAt(0, 0)->colWidth, s.width) << s.kind << " at " << s.x;
  }
}

TEST_F(DataGridTest, EditingNotifiesOnlyChangedCells) {
  CDataGrid2* g = Make(3, 2);
  IDataGridCtl* ctl = g->Grid();
  ctl->GrdSetText(1, 0, u"ab");
  const POINT p = Centre(g, 1, 0);
  Mouse(g, Pkt(MOUSE_LDOWN, p.x, p.y));
  ASSERT_TRUE(g->Editing());
  EXPECT_EQ(g->EditRow(), 1);
  EXPECT_TRUE(g->CellAt(1, 0)->flags & GRDF_EDITING);
  // Reports the edited cell if its text changed but leaves the editor open, which the checks below
  // rely on.
  ctl->Msg(MSG_GrdEndEdit, 0);
  EXPECT_TRUE(Notified().empty()) << "an unchanged cell sends nothing";
  // Moves the caret behind "ab" wherever the click put it, so that the next character is appended.
  ctl->CtlKey(0xF006);  // End
  ctl->CtlKey('c');
  EXPECT_EQ(std::u16string(ctl->GrdText(1, 0)), u"abc") << "the editor works on the cell's own text";
  ctl->Msg(MSG_GrdEndEdit, 0);
  EXPECT_EQ(Notified(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}})) << "editing goes on";
  EXPECT_TRUE(g->Editing());
  ctl->CtlKey(13);  // Enter ends the edit through the editor
  EXPECT_FALSE(g->Editing());
  EXPECT_FALSE(g->CellAt(1, 0)->flags & GRDF_EDITING);
  // Enter reports the cell a second time, although nothing was typed since the first report.
  EXPECT_EQ(Notified().size(), 2u);
  EXPECT_FALSE(ctl->CtlKey('x')) << "keys are not used without an editor";

  // Esc gives the text back and still counts as a change.
  MSGS_GrdInt edit{2, 1, 1};
  ctl->Msg(MSG_GrdEditCell, MpPtr(&edit));
  ctl->CtlKey('z');  // replaces the selected (empty) text
  ctl->CtlKey(27);
  EXPECT_EQ(std::u16string(ctl->GrdText(2, 1)), u"");
  ctl->Msg(MSG_DlgEnd, 0);
  // Looks at the last record alone, as the two reports for (1, 0) are still in the list.
  EXPECT_EQ(Notified().back(), (std::pair<int32_t, int32_t>{2, 1}));
  // The order matters: the grid has to be asked about closing before it loses the focus, since
  // that is what makes it keep the edit.
  EXPECT_TRUE(ctl->CtlAskClosing());
  ctl->CtlUnhighlight();
  EXPECT_TRUE(g->Editing()) << "a closing grid keeps its edit through the focus loss";
}

TEST_F(DataGridTest, ActionAndReadOnlyCells) {
  CDataGrid2* g = Make(3, 2);
  IDataGridCtl* ctl = g->Grid();
  ctl->GrdSetFlag(MSG_GrdSetCellReadOnly, 1, 1, 1);
  ctl->GrdSetFlag(MSG_GrdSetCellReadOnly, 2, 1, 1);
  ctl->GrdSetFlag(MSG_GrdSetCellAction, 2, 1, 1);
  ctl->GrdSetFlag(MSG_GrdSetCellAction, 1, 0, 1);
  struct Case {
    const char* name;
    int32_t row, col;
    bool edits;
    size_t notes;
  };
  const Case cases[] = {
      {"plain cell edits", 2, 0, true, 0},
      {"read-only does nothing", 1, 1, false, 0},
      {"read-only action notifies", 2, 1, false, 1},
      {"editable action notifies instead of editing", 1, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The records are cleared for each case, but the grid is shared, so an edit opened by one case
    // may still be running in the next.
    notify.cells.clear();
    ctl->Msg(MSG_GrdEndEdit, 0);
    const POINT p = Centre(g, c.row, c.col);
    Mouse(g, Pkt(MOUSE_LDOWN, p.x, p.y));
    // Compares the position as well as Editing(), because the editor opened on (2, 0) by the first
    // case may still be open when a later click is refused.
    EXPECT_EQ(g->Editing() && g->EditRow() == c.row && g->EditCol() == c.col, c.edits);
    EXPECT_EQ(Notified().size(), c.notes);
  }
}

TEST_F(DataGridTest, TabAndArrowsSkipReadOnlyAndAction) {
  struct Case {
    const char* name;
    bool across;
    uint32_t key;
    int32_t fromRow, fromCol;
    int32_t toRow, toCol;  // -1: the edit stays where it was
  };
  // 4 rows x 3 columns; (1, 1) read-only, (2, 0) action.
  const Case cases[] = {
      {"down skips the action cell", false, 0xF002, 1, 0, 3, 0},
      {"up", false, 0xF001, 3, 0, 1, 0},
      {"up past the top stays", false, 0xF001, 0, 2, 0, 2},
      {"tab across skips read-only", true, 9, 1, 0, 1, 2},
      {"tab across runs into the next row", true, 9, 1, 2, 1, 4},
      {"tab across past the last cell stays", true, 9, 3, 2, 3, 2},
      {"tab without across moves down", false, 9, 0, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDataGrid2* g = Make(4, 3);
    IDataGridCtl* ctl = g->Grid();
    ctl->GrdSetFlag(MSG_GrdSetCellReadOnly, 1, 1, 1);
    ctl->GrdSetFlag(MSG_GrdSetCellAction, 2, 0, 1);
    ctl->Msg(MSG_GrdSetTabAcross, MpBool(c.across));
    // Every cell holds a value, which typing into a cell entered replaces.
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t k = 0; k < 3; ++k) ctl->GrdSetText(r, k, u"old");
    MSGS_GrdInt edit{c.fromRow, c.fromCol, 0};
    ctl->Msg(MSG_GrdEditCell, MpPtr(&edit));
    // Stops here if no editor opened, since without one the grid does not take the key and the
    // checks below would mean nothing.
    ASSERT_TRUE(g->Editing());
    // The key counts as used even when there is no cell to move to and the edit stays in place.
    EXPECT_TRUE(ctl->CtlKey(c.key));
    ASSERT_TRUE(g->Editing());
    EXPECT_EQ(g->EditRow(), c.toRow);
    EXPECT_EQ(g->EditCol(), c.toCol);
    ctl->CtlKey('q');
    // Tab across adds to the column without wrapping it. From (1, 2) it passes index 6, the action
    // cell (2, 0), and stops at index 7, which the grid reports as (1, 4). Here 1 * 3 + 4 = 7 is
    // turned back into row 2, column 1 to read the text.
    const int32_t at = c.toRow * 3 + c.toCol;
    // A cell entered by a move has its value selected; where the edit
    // stayed, the caret stands where the edit began it.
    const bool moved = c.toRow != c.fromRow || c.toCol != c.fromCol;
    EXPECT_EQ(std::u16string(ctl->GrdText(at / 3, at % 3)), moved ? u"q" : u"qold")
        << "the cell at row x columns + column";
    ctl->Release();
  }
}

TEST_F(DataGridTest, RightPressReportsTheLastHitCell) {
  CDataGrid2* g = Make(2, 2, {0, 0, 399, 299});
  const POINT p = Centre(g, 1, 1);
  // The move makes (1, 1) the last cell hit. The press below the rows hits none, so the report
  // still names that cell but carries the press's own x and y.
  Mouse(g, Pkt(MOUSE_MOVE, p.x, p.y));
  Mouse(g, Pkt(MOUSE_RDOWN, 5, 280));  // below every row
  ASSERT_EQ(notify.Count(MSG_GrdCellButton), 1u);
  EXPECT_EQ(notify.button.row, 1);
  EXPECT_EQ(notify.button.column, 1);
  EXPECT_EQ(notify.button.x, 5);
  EXPECT_EQ(notify.button.y, 280);
  // A left press on a swatch's button is a right press.
  g->Grid()->GrdSetFlag(MSG_GrdSetCellSwatch, 1, 0, 1);
  const RECT c = g->CellRect(1, 0);
  Mouse(g, Pkt(MOUSE_LDOWN, c.left + 4 + 3, (c.top + c.bottom) / 2));
  // The count runs on from the right press above, so 2 means that the swatch press sent exactly
  // one more report. It opens no editor either.
  EXPECT_EQ(notify.Count(MSG_GrdCellButton), 2u);
  EXPECT_EQ(notify.button.column, 0);
  EXPECT_FALSE(g->Editing());
}

TEST_F(DataGridTest, WheelScrollsByRows) {
  CDataGrid2* g = Make(50, 2, {0, 0, 199, 199});
  // Drawing comes before the checks on the bars and the unit count. The columns are 80 and 119,
  // which fill the 199 pixels exactly, so any width taken by the vertical bar calls for the
  // horizontal one.
  g->Grid()->CtlDraw();
  EXPECT_TRUE(g->VBarShown());
  EXPECT_TRUE(g->HBarShown()) << "the vertical bar covers the last column's right edge";
  EXPECT_EQ(g->VUnits(), 49);
  const int32_t base = g->BaseHeight();
  struct Step {
    int32_t delta;
    int32_t pos;
  };
  // A positive delta moves down one row per 120. The last step repeats the move up at position 0
  // to show that it stops there.
  const Step steps[] = {{120, 1}, {120, 2}, {-120, 1}, {-120, 0}, {-120, 0}};
  for (const Step& s : steps) {
    Mouse(g, Pkt(MOUSE_WHEEL, 50, 50, s.delta));
    EXPECT_EQ(g->VPos(), s.pos);
    EXPECT_EQ(g->VOffset(), s.pos * base);
  }
  // The bar's position, when the bar reports a change.
  IScrollBarCtl* bar = g->VBar();
  ASSERT_NE(bar, nullptr);
  // The bar, placed before it was shown, stands along the right edge.
  const RECT br = *bar->CtlGetRect();
  EXPECT_EQ(br.right, 199);
  EXPECT_GT(br.left, 170);
  EXPECT_GT(br.bottom - br.top, 150);
  bar->ScrollSetPos(7);
  MSGS_ScrollChanged changed{1, bar};
  // The grid takes the new position from its own bar when this message names that bar. The one
  // below names no bar and is ignored, so the position stays at 7.
  g->Grid()->Msg(MSG_ScrollChanged, MpPtr(&changed));
  EXPECT_EQ(g->VPos(), 7);
  EXPECT_EQ(g->VOffset(), 7 * base);
  MSGS_ScrollChanged stranger{1, nullptr};
  g->Grid()->Msg(MSG_ScrollChanged, MpPtr(&stranger));
  EXPECT_EQ(g->VPos(), 7);
  // 60 steps from position 7 would reach 67, beyond the 49 units.
  for (int i = 0; i < 60; ++i) Mouse(g, Pkt(MOUSE_WHEEL, 50, 50, 120));
  EXPECT_EQ(g->VPos(), 49) << "the position stops at the unit count";
  g->Grid()->CtlDraw();
  // At the last position the final row stands at the top of the view: its bottom is 50 rows down
  // less the 49 scrolled away, which leaves one row height.
  EXPECT_EQ(g->CellRect(49, 0).bottom, 50 * base - 49 * base);
  // Fixed header: row 0 stays in place and the rows under it are not painted.
  g->Grid()->Msg(MSG_GrdSetFixedHeader, MpBool(true));
  g->Grid()->CtlDraw();
  EXPECT_EQ(g->CellRect(0, 0).top, 0);
  // The fixed header no longer scrolls, so 49 rows are left to move and the last position is one
  // less, 48.
  EXPECT_EQ(g->VUnits(), 48);
}

TEST_F(DataGridTest, PaintsOnlyRowsInView) {
  CDataGrid2* g = Make(1000, 3, {0, 0, 299, 199});
  g->Grid()->GrdSetText(500, 1, u"middle");
  // One row per step brings row 500, the one row with text, to the top of the view.
  for (int i = 0; i < 500; ++i) Mouse(g, Pkt(MOUSE_WHEEL, 5, 5, 120));
  // Drops what was recorded while scrolling, so that the counts below cover a single paint.
  draw.ids.clear();
  g->Grid()->CtlDraw();
  const auto texts = std::count(draw.ids.begin(), draw.ids.end(), MSG_DrawText);
  EXPECT_EQ(texts, 1) << "the one text in view";
  const auto fills = std::count(draw.ids.begin(), draw.ids.end(), MSG_DrawFillRect);
  // The bounds are loose because the number of fills depends on how many rows fit. Painting all
  // 3000 cells would go far past 60, and the lower bound catches a paint that draws almost
  // nothing.
  EXPECT_LT(fills, 60) << "only the rows in view are painted";
  EXPECT_GT(fills, 10);
}

TEST_F(DataGridTest, TemplateLine) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  MSGS_MakeFromTemplate r{win.Ctl(), u"DATAGRID,1610,PARENT,10,44,-10,-10,0\nEND"};
  // The answer is an untyped pointer and this cast checks nothing; the id and type checks below
  // show that a data grid came back.
  auto* g = static_cast<IDataGridCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->DbId(), 1610u);
  EXPECT_EQ(g->DbOType(), CTLTYPE_DATAGRID);
  EXPECT_EQ(g->GrdRows(), 0);
  // The same line cut off after PARENT, without its numbers: the maker answers null instead of a
  // grid with a made-up place.
  MSGS_MakeFromTemplate bad{win.Ctl(), u"DATAGRID,1610,PARENT\nEND"};
  EXPECT_EQ(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&bad)), nullptr);
  mgr->Release();
}

}  // namespace

}  // namespace data_grid_test
