/*
 * Runs edits against a buffer of fixed-size cells and checks its text, caret and undo history. Bfr
 * wraps one buffer and turns strings into cells, and Do carries out the steps of a row, so that
 * UndoRuns can state whole edit sequences as data. The history is a list of records with a
 * position on the newest one still in effect, or -1 when there is none. Undo steps the position
 * back, redo steps it forward, and a new edit first drops the records after it. The remaining
 * tests cover the selection, access to cells, growth, cell sizes and records that no longer fit
 * the cells.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "draw/text/TxBfrImpl.h"
#include "tarnw_testkit/TxCells.h"

namespace tx_bfr_test {

using txtest::A;
using txtest::Cell;
using txtest::Cells;
using txtest::Text;

namespace {

struct Bfr {
  MRef<CTxBfr> b{CTxBfr::Make(sizeof(Cell))};
  // Fills the buffer by appending, which writes no undo record, so a test starts with text that
  // undo cannot take away.
  explicit Bfr(std::u16string_view text = u"") {
    auto cells = Cells(text);
    if (!cells.empty()) b->TxAppend(cells.data(), static_cast<uint32_t>(cells.size()));
  }
  // Passes an empty text on as a count of 0, which the row about refused counts depends on.
  void Insert(uint32_t at, std::u16string_view text) {
    auto cells = Cells(text);
    b->TxInsert(at, cells.data(), static_cast<int32_t>(cells.size()));
  }
  std::u16string Text() { return txtest::Text(b.get()); }
};

// One step of an edit run: 'i' insert, 'd' delete, 'c' change (the changed
// cells become text), 'g' open and commit a gap filled with text, 'u' undo,
// 'r' redo, 'R' redo all.
struct Step {
  char op = 0;
  uint32_t index = 0;
  // Unused by an insertion, which takes its count from the text; its rows put 0 here.
  int32_t n = 0;
  // Must hold at least n characters for a change or a gap, because Do reads that many.
  const char16_t* text = nullptr;
};

struct RunCase {
  const char* name;
  const char16_t* start;
  std::vector<Step> steps;
  const char16_t* text;
  int32_t caret;
  // Index of the newest record in effect: three insertions with two undone leave 0.
  int32_t undoPos;
  uint32_t records;
};

void Do(Bfr& f, const Step& s) {
  switch (s.op) {
    case 'i':
      f.Insert(s.index, s.text);
      break;
    case 'd':
      f.b->TxDelete(s.index, s.n);
      break;
    case 'c': {
      // Has to come before the cells are written, because it saves their old contents for undo.
      // Called afterwards it would record the new text.
      f.b->TxChange(s.index, s.n);
      // A refused change still reaches this loop. Its cells lie past the end, so TxAt answers null
      // and nothing is written.
      for (int32_t k = 0; k < s.n; ++k)
        if (auto* cell = static_cast<Cell*>(f.b->TxAt(s.index + k))) cell->unit = s.text[k];
      break;
    }
    case 'g': {
      f.b->TxOpenGap(s.index, s.n);
      for (int32_t k = 0; k < s.n; ++k)
        if (auto* cell = static_cast<Cell*>(f.b->TxAt(s.index + k))) *cell = Cells(s.text)[k];
      // Closes the gap as a single insertion record, so one undo takes out all of its cells.
      f.b->TxCommitGap();
      break;
    }
    case 'u':
      f.b->TxUndo();
      break;
    case 'r':
      f.b->TxRedo();
      break;
    case 'R':
      // Unlike a single redo, this does nothing once everything is undone: at position -1 TxRedo
      // brings back the first record and TxRedoAll does not.
      f.b->TxRedoAll();
      break;
  }
}

TEST(TxBfr, UndoRuns) {
  const RunCase cases[] = {
      {"insert three as one, undo", u"", {{'i', 0, 0, u"abc"}, {'u'}}, u"", 0, -1, 1},
      {"insert three as one, undo, redo", u"", {{'i', 0, 0, u"abc"}, {'u'}, {'r'}}, u"abc", 3, 0, 1},
      {"type three, undo twice, type: undone records go",
       u"",
       {{'i', 0, 0, u"a"}, {'i', 1, 0, u"b"}, {'i', 2, 0, u"c"}, {'u'}, {'u'}, {'i', 1, 0, u"x"}, {'r'}},
       u"ax",
       1,
       1,
       2},
      {"undo everything, then insert: one record left",
       u"",
       {{'i', 0, 0, u"a"}, {'i', 1, 0, u"b"}, {'u'}, {'u'}, {'i', 0, 0, u"z"}},
       u"z",
       0,
       0,
       1},
      {"delete two at 1 of four, undo", u"abcd", {{'d', 1, 2}, {'u'}}, u"abcd", 3, -1, 1},
      {"delete, undo, redo", u"abcd", {{'d', 1, 2}, {'u'}, {'r'}}, u"ad", 1, 0, 1},
      {"change in place, undo, redo", u"abcd", {{'c', 1, 2, u"XY"}, {'u'}}, u"abcd", 0, -1, 1},
      {"change, undo, redo exchanges back", u"abcd", {{'c', 1, 2, u"XY"}, {'u'}, {'r'}}, u"aXYd", 0, 0, 1},
      {"change at cell 0 stays a change", u"abcd", {{'c', 0, 1, u"Z"}, {'u'}}, u"abcd", 0, -1, 1},
      {"change at cell 0, undo, redo", u"abcd", {{'c', 0, 1, u"Z"}, {'u'}, {'r'}}, u"Zbcd", 0, 0, 1},
      {"gap committed as an insertion", u"ad", {{'g', 1, 2, u"bc"}}, u"abcd", 0, 0, 1},
      {"gap undone", u"ad", {{'g', 1, 2, u"bc"}, {'u'}}, u"ad", 1, -1, 1},
      {"redo all from the first record",
       u"",
       {{'i', 0, 0, u"a"}, {'i', 1, 0, u"b"}, {'i', 2, 0, u"c"}, {'u'}, {'u'}, {'R'}},
       u"abc",
       3,
       2,
       3},
      {"redo all at -1 does nothing", u"", {{'i', 0, 0, u"a"}, {'u'}, {'R'}}, u"", 0, -1, 1},
      {"undo and redo with nothing to do", u"ab", {{'u'}, {'r'}}, u"ab", 0, -1, 0},
      {"an insert past the end is refused", u"ab", {{'i', 3, 0, u"x"}}, u"ab", 0, -1, 0},
      {"a delete past the end is refused", u"ab", {{'d', 1, 2}}, u"ab", 0, -1, 0},
      {"a delete before cell 0 is refused", u"ab", {{'d', UINT32_MAX, 1}}, u"ab", 0, -1, 0},
      {"a change past the end is refused", u"ab", {{'c', 2, 1, u"x"}}, u"ab", 0, -1, 0},
      {"counts of 0 and below are refused",
       u"ab",
       {{'d', 0, 0}, {'d', 0, -1}, {'i', 0, 0, u""}},
       u"ab",
       0,
       -1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bfr f(c.start);
    for (const auto& s : c.steps) Do(f, s);
    EXPECT_EQ(A(f.Text()), A(c.text));
    // Edits leave the caret alone, while undo and redo of insertions and deletions move it.
    // Undoing the deletion of two cells at 1 puts it behind them, at 1 + 2 = 3; redoing that
    // deletion puts it at 1.
    EXPECT_EQ(f.b->TxGetCaret(), c.caret);
    EXPECT_EQ(f.b->UndoPos(), c.undoPos);
    EXPECT_EQ(f.b->UndoCount(), c.records);
  }
}

TEST(TxBfr, UndoRecordsKeepTheirLayout) {
  Bfr f(u"abcd");
  f.b->TxDelete(1, 2);
  // A record takes 8 bytes plus a copy of its cells, here the two deleted ones.
  ASSERT_EQ(f.b->UndoBytes(), 8u + 2 * sizeof(Cell));
  f.Insert(0, u"x");
  ASSERT_EQ(f.b->UndoBytes(), 2 * 8u + 3 * sizeof(Cell));
  // Undo the insertion, then a new edit drops exactly its bytes.
  f.b->TxUndo();
  // The undo left the position on the deletion, so this change drops the insertion's record of 8
  // bytes and one cell and adds one of the same size. The total stays as it was.
  f.b->TxChange(0, 1);
  EXPECT_EQ(f.b->UndoBytes(), 2 * 8u + 3 * sizeof(Cell));
}

TEST(TxBfr, ClearEmptiesCellsHistoryAndSelection) {
  Bfr f(u"abc");
  f.Insert(1, u"x");
  f.b->TxSetCaret(2);
  f.b->TxExtendSel(4);
  f.b->TxClear();
  EXPECT_EQ(f.b->TxCount(), 0u);
  EXPECT_EQ(f.b->UndoCount(), 0u);
  EXPECT_EQ(f.b->UndoBytes(), 0u);
  EXPECT_EQ(f.b->UndoPos(), -1);
  const TXSEL* s = f.b->TxGetSel();
  // The combined bits are 0 only if all three fields are 0.
  EXPECT_EQ(s->anchor | s->start | s->end, 0);
  f.b->TxUndo();
  EXPECT_EQ(f.b->TxCount(), 0u);
}

TEST(TxBfr, Selection) {
  // Caret at `caret`, then an extension to `to`.
  struct Case {
    int32_t caret, to;
    TXSEL sel;
    int32_t collapsed;  // start after the collapse
    bool collapseAnswer;
  };
  const Case cases[] = {
      {5, 8, {5, 5, 8}, 5, true},
      {5, 2, {5, 2, 5}, 2, true},  // below the anchor: start is the index, the anchor stays
      {5, 5, {5, 5, 5}, 5, false},
      {0, 0, {0, 0, 0}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.caret << " to " << c.to);
    Bfr f(u"0123456789");
    f.b->TxSetCaret(c.caret);
    f.b->TxExtendSel(c.to);
    // Kept across the collapse below and read again afterwards, so TxGetSel has to give access to
    // the live selection and not to a snapshot.
    const TXSEL* s = f.b->TxGetSel();
    EXPECT_EQ(s->anchor, c.sel.anchor);
    EXPECT_EQ(s->start, c.sel.start);
    EXPECT_EQ(s->end, c.sel.end);
    // The caret is the start of the selection even when it was extended to the right: from 5 to 8
    // it stays 5.
    EXPECT_EQ(f.b->TxGetCaret(), c.sel.start);
    // Goes one step beyond the ten cells on both sides. The end is exclusive, so 5 to 8 selects
    // cells 5, 6 and 7, and a caret exists only where start and end meet.
    for (int32_t i = -1; i <= 10; ++i) {
      EXPECT_EQ(f.b->TxIsSelected(i), c.sel.start <= i && i < c.sel.end) << i;
      EXPECT_EQ(f.b->TxIsCaretAt(i), c.sel.start == i && c.sel.end == i) << i;
    }
    // Answers whether there was anything to collapse. From 5 back to 2 the anchor moves as well,
    // so all three fields become 2.
    EXPECT_EQ(f.b->TxCollapseSel(), c.collapseAnswer);
    EXPECT_EQ(s->anchor, c.collapsed);
    EXPECT_EQ(s->start, c.collapsed);
    EXPECT_EQ(s->end, c.collapsed);
  }
}

TEST(TxBfr, EditsLeaveTheSelection) {
  Bfr f(u"abcdef");
  f.b->TxSetCaret(4);
  f.b->TxExtendSel(6);
  f.Insert(0, u"x");
  f.b->TxDelete(0, 1);
  const TXSEL* s = f.b->TxGetSel();
  EXPECT_EQ(s->start, 4);
  EXPECT_EQ(s->end, 6);
}

TEST(TxBfr, CellAccess) {
  Bfr f(u"ab");
  uint32_t cursor = 0;
  EXPECT_EQ(static_cast<Cell*>(f.b->TxNext(&cursor))->unit, u'a');
  EXPECT_EQ(static_cast<Cell*>(f.b->TxNext(&cursor))->unit, u'b');
  EXPECT_EQ(f.b->TxNext(&cursor), nullptr);  // past the end: null, and still advances
  EXPECT_EQ(cursor, 3u);
  EXPECT_EQ(f.b->TxNext(&cursor), nullptr);
  EXPECT_EQ(cursor, 4u);
  // Both ways lead to the same memory, so a write through one is seen through the other.
  EXPECT_EQ(f.b->TxAt(1), f.b->TxArray()->ArAt(1));
  EXPECT_EQ(f.b->TxAt(2), nullptr);
  EXPECT_EQ(f.b->TxAt(UINT32_MAX), nullptr);
  EXPECT_TRUE(f.b->TxIsTxBfr());
  EXPECT_EQ(f.b->Msg(0x3FFF013C, 0), nullptr);
  EXPECT_EQ(f.b->Msg(0x3FFF013F, 0), nullptr);
}

TEST(TxBfr, GrowAndAppendResetTheSelectionWithoutRecords) {
  Bfr f(u"ab");
  f.b->TxSetCaret(2);
  // Returns the first cell of the whole buffer and not the first new one, as cells[0] shows below.
  auto* cells = static_cast<Cell*>(f.b->TxGrow(3));
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(f.b->TxCount(), 5u);
  EXPECT_EQ(cells[0].unit, u'a');
  EXPECT_EQ(f.b->TxGetCaret(), 0);
  // Moves the caret off 0 again, otherwise the reset by the append would not show.
  f.b->TxSetCaret(1);
  auto more = Cells(u"cd");
  f.b->TxAppend(more.data(), 2);
  EXPECT_EQ(f.b->TxCount(), 7u);
  EXPECT_EQ(f.b->TxGetCaret(), 0);
  EXPECT_EQ(f.b->UndoCount(), 0u);
}

TEST(TxBfr, OddElementSizesKeepCellsContiguous) {
  for (uint32_t size : {1u, 2u, 3u, 6u, 16u, 20u, 256u}) {
    MRef<ITxBfr> b(MakeTxBfr(size));
    ASSERT_TRUE(b);
    std::vector<uint8_t> src(size * 3);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i + 1);
    b->TxInsert(0, src.data(), 3);
    // One comparison across all three cells, which holds only if they lie back to back without
    // padding.
    EXPECT_EQ(std::memcmp(b->TxAt(0), src.data(), src.size()), 0) << size;
    b->TxUndo();
    // The undo removed the cells, so the redo has to restore every byte from the record.
    b->TxRedo();
    EXPECT_EQ(std::memcmp(b->TxAt(0), src.data(), src.size()), 0) << size;
  }
  // Cell sizes run from 1 to 256 bytes, and the factory answers null just outside that range.
  EXPECT_EQ(MakeTxBfr(0), nullptr);
  EXPECT_EQ(MakeTxBfr(257), nullptr);
}

}  // namespace

namespace {

TEST(TxBfr, ARecordThatNoLongerFitsIsLeftAlone) {
  // Cells removed behind the history's back (through the cells' array)
  // must not make undo or redo reach past the end.
  Bfr f(u"abcdef");
  f.b->TxDelete(4, 2);             // "abcd", the record points at 4
  f.b->TxChange(2, 2);             // and this one at 2..3
  f.b->TxArray()->ArDelete(3, 0);  // "d" is left
  f.b->TxUndo();
  EXPECT_EQ(A(f.Text()), "d");
  // An undo that cannot be done does not step back, so the deletion recorded before it is out of
  // reach as well.
  EXPECT_EQ(f.b->UndoPos(), 1);
  f.b->TxArray()->ArClear();
  f.Insert(0, u"xyz");  // drops nothing: the position is on the last record
  f.b->TxUndo();
  f.b->TxUndo();  // the change at 2..3 no longer fits: stays
  EXPECT_EQ(A(f.Text()), "");
  EXPECT_EQ(f.b->UndoPos(), 1);
  // Goes on from the record after the position, which is the insertion of xyz, so the change that
  // does not fit is not touched.
  f.b->TxRedoAll();
  EXPECT_EQ(A(f.Text()), "xyz");
}

}  // namespace

}  // namespace tx_bfr_test
