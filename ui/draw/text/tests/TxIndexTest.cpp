/*
 * Drives the index of laid-out glyphs, which turns pixel points, mouse packets and key codes into
 * character positions and a selection. A fixture owns the selection, hands its address to CTxIndex
 * and then adds the cells; the tests set and read the selection through that shared struct. The
 * key tests also swap the window manager in its global slot, since the Shift state is asked for
 * there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "draw/text/TxIndexImpl.h"
#include "tarnw/WinMgr.h"

namespace tx_index_test {

namespace {

// A glyph of the fixture: its row, its left edge, its character and flags.
// Glyphs are 10 pixels wide; row r spans y 20r to 20r + 19.
struct Glyph {
  int32_t row, left;
  uint32_t index;
  uint16_t flags;
};

// sel stands before t because members are initialised in that order and t is given sel's address.
// A copy of the fixture would share t, which would still write to the first one's sel. The
// starting 7s make the reset to 0 visible.
struct Index {
  TXSELSPEC sel{7, 7, 7};
  MRef<CTxIndex> t{CTxIndex::Make(&sel)};
  explicit Index(const std::vector<Glyph>& glyphs) {
    t->TxReset(static_cast<uint32_t>(glyphs.size()));
    for (const Glyph& g : glyphs)
      t->TxAddCell(RECT{g.left, g.row * 20, g.left + 10, g.row * 20 + 19}, g.index, g.flags, 0);
  }
};

// Rows of left-to-right glyphs numbered in order; a row ending in a
// paragraph separator when sep is set.
std::vector<Glyph> Rows(std::initializer_list<int32_t> counts, bool sep = false) {
  // Numbers run on across rows, and a separator takes one too: Rows({2}, true) yields glyphs 0 and
  // 1 at x 0 and 10, then separator 2 at x 20.
  std::vector<Glyph> v;
  uint32_t n = 0;
  int32_t row = 0;
  for (int32_t count : counts) {
    for (int32_t k = 0; k < count; ++k) v.push_back({row, 10 * k, n++, 0});
    if (sep) v.push_back({row, 10 * count, n++, TXCELL_PARABREAK});
    ++row;
  }
  return v;
}

// The window manager's Shift state for one test.
class ShiftState : public IMObject {
 public:
  bool down = false;
  // The old pointer is saved before the body overwrites the slot, and the destructor puts it back
  // for the tests that follow.
  ShiftState() : m_saved(pgp[hWinMgr]) { pgp[hWinMgr] = this; }
  ~ShiftState() override { pgp[hWinMgr] = m_saved; }
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_WMgrIsShiftDown ? RtnBool(down) : nullptr; }

 private:
  IMObject* m_saved;
};

TEST(TxIndex, HitTest) {
  struct Case {
    const char* name;
    std::vector<Glyph> glyphs;
    int32_t x, y, hit;
  };
  const auto ltr = Rows({3, 2});  // "abc" on row 0, "de" on row 1
  // "a" "b" then a right-to-left pair shown as 3, 2.
  const std::vector<Glyph> mixed{{0, 0, 0, 0}, {0, 10, 1, 0}, {0, 20, 3, 1}, {0, 30, 2, 1}};
  // Indexes fall as x grows, so the position after the first cell's glyph lies to its left: x -5
  // gives 2 + 1 = 3.
  const std::vector<Glyph> rtl{{0, 0, 2, 1}, {0, 10, 1, 1}, {0, 20, 0, 1}};
  // Right-to-left glyphs with gaps between them.
  const std::vector<Glyph> gaps{{0, 0, 2, 1}, {0, 20, 1, 1}, {0, 40, 0, 1}};
  // The last index is 5 here, so a point just left of that glyph gives 5 - 1 = 4. In gaps the same
  // point meets index 0 and stays at 0 rather than becoming -1.
  const std::vector<Glyph> gapsClass8{{0, 0, 2, 1}, {0, 20, 1, 3}, {0, 40, 5, 1}};
  // At its exact middle a glyph of either direction answers its own index: x 5 on the glyph at 0
  // gives 0, and x 25 on the right-to-left glyph at 20 gives 3. One pixel further, x 6 gives 1.
  const Case cases[] = {
      {"empty", {}, 5, 5, 0},
      {"empty, far away", {}, -50, 900, 0},
      {"left half of a glyph", ltr, 5, 5, 0},
      {"right half of a glyph", ltr, 6, 5, 1},
      {"right half of a row's last glyph: the next row's first", ltr, 26, 25 - 20, 3},
      {"right of a row that is not the last: the next row's first", ltr, 90, 5, 3},
      {"left of a row's first glyph", ltr, -5, 25, 3},
      {"right of the last row", ltr, 90, 25, 5},
      {"right half of the last glyph", ltr, 18, 25, 5},
      {"above the text", ltr, 5, -10, 0},
      {"below the text", ltr, 5, 100, 5},
      {"paragraph separator answers at once", Rows({2}, true), 90, 5, 2},
      {"right-to-left, right half", rtl, 7, 5, 2},
      {"right-to-left, left half of the first", rtl, 3, 5, 2},
      {"right-to-left, left half: the previous cell's", rtl, 12, 5, 2},
      {"right-to-left, right half of the second", rtl, 17, 5, 1},
      {"left of a right-to-left first glyph", rtl, -5, 5, 3},
      {"right of a right-to-left row", rtl, 50, 5, 0},
      {"mixed, right half of a right-to-left glyph", mixed, 25, 5, 3},
      {"mixed, left half after a left-to-right glyph", mixed, 22, 5, 1},
      {"mixed, past the end", mixed, 50, 5, 2},
      {"left of a middle right-to-left glyph: the next cell's", gaps, 15, 5, 0},
      {"left of a middle glyph of class 8: its own", gapsClass8, 15, 5, 1},
      {"left of the last right-to-left glyph, index 0", gaps, 35, 5, 0},
      {"left of the last right-to-left glyph", gapsClass8, 35, 5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Index f(c.glyphs);
    EXPECT_EQ(f.t->HitTest(c.x, c.y), c.hit);
  }
}

TEST(TxIndex, MakeResetsTheSelectionAndResetDropsCells) {
  Index f(Rows({3}));
  EXPECT_EQ(f.sel.start | f.sel.end | f.sel.anchor, 0);
  EXPECT_EQ(f.t->TxCells()[2].left, 20);
  EXPECT_EQ(f.t->TxCells()[2].index, 2u);
  // x 25 lies on glyph 2, so cells left over from before the reset would answer 2 instead of 0.
  f.t->TxReset(0);
  EXPECT_EQ(f.t->HitTest(25, 5), 0);
  EXPECT_EQ(MakeTxIndex(nullptr), nullptr);
}

TEST(TxIndex, Mouse) {
  struct Event {
    int32_t kind, x, y;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    TXSELSPEC sel;
  };
  // The anchor stays where the press landed, while start and end are kept in order around it:
  // after a press at 1, a drag to x -5 finds position 0, which becomes start, and 1 becomes end.
  const Case cases[] = {
      {"press", {{2, 15, 5}}, {1, 1, 1}},
      {"press and drag right", {{2, 15, 5}, {7, 35, 5}}, {1, 3, 1}},
      {"drag back below the anchor", {{2, 15, 5}, {7, 35, 5}, {7, -5, 5}}, {0, 1, 1}},
      {"release on the next row", {{2, 15, 5}, {3, 15, 25}}, {1, 5, 1}},
      {"moves without a button do nothing", {{2, 15, 5}, {6, 35, 5}, {8, 35, 5}}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Index f(Rows({4, 2}));
    for (const Event& e : c.events) {
      MOUSEPKT pkt{};
      pkt.kind = e.kind;
      pkt.x = e.x;
      pkt.y = e.y;
      f.t->TxMouse(&pkt);
    }
    EXPECT_EQ(f.sel.start, c.sel.start);
    EXPECT_EQ(f.sel.end, c.sel.end);
    EXPECT_EQ(f.sel.anchor, c.sel.anchor);
  }
}

TEST(TxIndex, Keys) {
  constexpr uint32_t S = 0x80000000u;  // with Shift held (the fixture's flag, not a key bit)
  struct Case {
    const char* name;
    std::vector<Glyph> glyphs;
    TXSELSPEC from;
    std::vector<uint32_t> keys;
    TXSELSPEC sel;
  };
  const auto three = Rows({4, 2, 4});        // 0-3, 4-5, 6-9
  const auto paras = Rows({4, 1, 4}, true);  // 0-3 and 4, 5 and 6, 7-10 and 11
  // In paras, Down from 2 meets separator 6 of the short row, yet the next Down reaches 9 because
  // the column at x 20 is remembered. After the unhandled 0xF009 the column is taken afresh from
  // 6, at x 10, so Up gives 1. End stops at the last glyph, 3, when another row follows, but goes
  // past it, to 10, on the last row.
  const Case cases[] = {
      {"Shift+Right three times from 2", three, {2, 2, 2}, {S | 0xF004, S | 0xF004, S | 0xF004}, {2, 5, 2}},
      {"then Shift+Left shrinks",
       three,
       {2, 2, 2},
       {S | 0xF004, S | 0xF004, S | 0xF004, S | 0xF003},
       {2, 4, 2}},
      {"Shift+Left from a caret", three, {5, 5, 5}, {S | 0xF003, S | 0xF003}, {3, 5, 5}},
      {"Left with a selection goes to end - 1", three, {2, 5, 2}, {0xF003}, {4, 4, 4}},
      {"Right with a selection goes to end + 1", three, {2, 5, 2}, {0xF004}, {6, 6, 6}},
      {"Left at 0 does nothing", three, {0, 0, 0}, {0xF003}, {0, 0, 0}},
      {"Right at the end does nothing", three, {10, 10, 10}, {0xF004}, {10, 10, 10}},
      {"Ctrl+A", three, {3, 3, 3}, {1}, {0, 10, 0}},
      {"Home", three, {5, 5, 5}, {0xF005}, {4, 4, 4}},
      {"Home under a one-glyph row", Rows({1, 3}), {3, 3, 3}, {0xF005}, {1, 1, 1}},
      {"Shift+Home", three, {5, 5, 5}, {S | 0xF005}, {4, 5, 5}},
      {"End on a row that is not the last", three, {0, 0, 0}, {0xF006}, {3, 3, 3}},
      {"End on the last row", three, {7, 7, 7}, {0xF006}, {10, 10, 10}},
      {"Page Up", three, {7, 7, 7}, {0xF007}, {0, 0, 0}},
      {"Page Down", three, {2, 2, 2}, {0xF008}, {9, 9, 9}},
      {"Shift+Page Down", three, {2, 2, 2}, {S | 0xF008}, {2, 9, 2}},
      {"Down keeps the column", three, {1, 1, 1}, {0xF002, 0xF002}, {7, 7, 7}},
      {"Down, Down, Up, Up across a shorter row",
       paras,
       {2, 2, 2},
       {0xF002, 0xF002, 0xF001, 0xF001},
       {2, 2, 2}},
      {"an unhandled key between forgets the column", paras, {2, 2, 2}, {0xF002, 0xF009, 0xF001}, {1, 1, 1}},
      {"Shift+Down", three, {1, 1, 1}, {S | 0xF002}, {1, 5, 1}},
      {"only the low 16 bits count", three, {2, 2, 2}, {0x1F004}, {3, 3, 3}},
  };
  ShiftState shift;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Index f(c.glyphs);
    f.sel = c.from;
    for (uint32_t k : c.keys) {
      shift.down = (k & S) != 0;
      // The answer tells whether the key was handled, not whether anything moved: Left at 0 still
      // returns true.
      EXPECT_EQ(f.t->TxKey(k & ~S), (k & 0xFFFF) != 0xF009);
    }
    EXPECT_EQ(f.sel.start, c.sel.start);
    EXPECT_EQ(f.sel.end, c.sel.end);
    EXPECT_EQ(f.sel.anchor, c.sel.anchor);
  }
  Index f(three);
  // 0xF101 has the same low byte as Up, 0xF001, and must still be refused.
  for (uint32_t k : {0u, 2u, 13u, 0xF009u, 0xF101u, 97u}) EXPECT_FALSE(f.t->TxKey(k)) << k;
}

TEST(TxIndex, KeysWithoutAWindowManagerMoveWithoutShift) {
  IMObject* saved = pgp[hWinMgr];
  pgp[hWinMgr] = nullptr;
  Index f(Rows({4}));
  f.sel = {1, 1, 1};
  // A non-fatal check, so that a failure still reaches the line that restores the slot.
  EXPECT_TRUE(f.t->TxKey(0xF004));
  pgp[hWinMgr] = saved;
  EXPECT_EQ(f.sel.start, 2);
  EXPECT_EQ(f.sel.end, 2);
}

}  // namespace

}  // namespace tx_index_test
