// The data grid's cell editor: keys and selections as a table of cases, the
// 1,023-character limit with its visible refusal, the clipboard, Esc, the
// mouse on the positions of the last drawing, drawing and the messages to
// its owner.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "TextCtlTestUtil.h"
#include "draw/text/TextEditToolImpl.h"
#include "tarnw/DataGrid.h"

namespace text_edit_tool_test {

namespace {

using ctltest::SlotSwap;
using ctltest::SystemFixture;
using textctltest::Draw;
using textctltest::Narrow;
using textctltest::S;
using textctltest::WMgr;

// The grid: its drawing interface, and what the editor tells it.
class Grid : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlGetDraw:
        return draw;
      case MSG_CtlChanged:
        ++redraws;
        return nullptr;
      case MSG_CtlContentChanged:
        ++changes;
        return nullptr;
      case MSG_CtlEditKeyEnd:
        // The key is copied out of the message's record, so the tests can read it after the call
        // without keeping that record alive.
        ends.push_back(reinterpret_cast<const MSGS_CtlEditorDone*>(mp)->key);
        return nullptr;
    }
    return nullptr;
  }
  // Set to the fixture's own Draw in SetUp and never released here, so the grid only lends it to
  // the editor.
  IMObject* draw = nullptr;
  int redraws = 0, changes = 0;
  std::vector<uint32_t> ends;
};

// Each test calls Make before anything else, since tool and cell start as null. The editor then
// reaches the drawing and the message counters through the grid, and the clipboard through the
// window manager placed in its slot.
class TextEditToolTest : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    s1 = std::make_unique<SlotSwap>(hWinMgr, &wmgr);
    grid.draw = &draw;
  }
  void TearDown() override {
    // The editor goes first, then its cell, and both go before the slot gets its former window
    // manager back.
    if (tool) tool->Release();
    if (cell) cell->Release();
    s1.reset();
    SystemFixture::TearDown();
  }
  // An editor on a cell at {100, 40, 199, 59}, drawn once.
  void Make(const std::u16string& text) {
    // The table tests call Make once per row, so the editor and cell of the row before are
    // released here.
    if (tool) tool->Release();
    if (cell) cell->Release();
    cell = MakeStr(text.c_str());
    tool = MakeTextEditTool(AsControl(&grid), cell);
    ASSERT_NE(tool, nullptr);
    RECT r{100, 40, 199, 59};
    tool->Msg(MSG_CtlSetCellRect, MpPtr(&r));
    tool->Msg(MSG_CtlDraw, 0);
    // Placing and drawing may already have sent messages. Zeroing the counts last makes a test see
    // just what its own steps cause.
    grid.redraws = grid.changes = 0;
    grid.ends.clear();
  }
  CTextEditTool* Impl() { return static_cast<CTextEditTool*>(tool); }
  // Every key is taken.
  void Keys(const std::vector<uint32_t>& keys) {
    // PressKeys answers how many keys the editor took. A key without effect, such as Left at
    // position 0, must be taken too.
    EXPECT_EQ(textctltest::PressKeys(wmgr, tool, keys), keys.size());
  }
  // Goes to s with plain keys and on to e with Shift, so the anchor is at s. Select(1, 3) presses
  // Home, Right, Shift+Right, Shift+Right. It needs s <= e and both within the text.
  void Select(int32_t s, int32_t e) {
    std::vector<uint32_t> keys{KEY_HOME};
    for (int32_t i = 0; i < s; ++i) keys.push_back(KEY_RIGHT);
    for (int32_t i = s; i < e; ++i) keys.push_back(KEY_RIGHT | S);
    Keys(keys);
    grid.redraws = grid.changes = 0;
  }
  void Mouse(int32_t kind, int32_t x) {
    MOUSEPKT p{kind, x, 50, 0, nullptr, nullptr, 0, x, 50};
    tool->Msg(MSG_CtlMouse, MpPtr(&p));
  }
  // Reads the string handed to the editor, not a copy inside the tool, so every check of the text
  // also proves that edits are written through to the cell at once.
  std::string Text() { return Narrow(cell->StrPtr()); }

  WMgr wmgr;
  Draw draw;
  Grid grid;
  IStr* cell = nullptr;
  IMObject* tool = nullptr;
  // Holds the address of wmgr in the global slot, so it has to be reset before wmgr is destroyed.
  // TearDown does this.
  std::unique_ptr<SlotSwap> s1;
};

TEST_F(TextEditToolTest, KeysAndSelections) {
  struct Case {
    const char* name;
    const char16_t* text;
    int32_t start, end;
    std::vector<uint32_t> keys;
    const char* wantText;
    int32_t wantStart, wantEnd, wantAnchor;
    // Counts the content messages and not real differences: Backspace at 0 leaves the text alone
    // and still sends one.
    int changes;
  };
  // Plain Right with 1 to 3 selected moves on from the end, to 4, instead of stopping at the edge
  // of the selection. Esc after two typed letters brings back the first text and counts as a third
  // change.
  const Case cases[] = {
      {"ctrl+a", u"abcd", 1, 1, {1}, "abcd", 0, 4, 0, 0},
      {"shift+left from a caret", u"abcdef", 3, 3, {KEY_LEFT | S}, "abcdef", 2, 3, 3, 0},
      {"then shift+right shrinks back", u"abcdef", 3, 3, {KEY_LEFT | S, KEY_RIGHT | S}, "abcdef", 3, 3, 3, 0},
      {"shift+left shrinks from the end", u"abcdef", 1, 4, {KEY_LEFT | S}, "abcdef", 1, 3, 1, 0},
      {"left", u"abc", 2, 2, {KEY_LEFT}, "abc", 1, 1, 1, 0},
      {"left at 0", u"abc", 0, 0, {KEY_LEFT}, "abc", 0, 0, 0, 0},
      {"right from a selection", u"abcdef", 1, 3, {KEY_RIGHT}, "abcdef", 4, 4, 4, 0},
      {"right at the end", u"abc", 3, 3, {KEY_RIGHT, KEY_RIGHT | S}, "abc", 3, 3, 3, 0},
      {"home and end", u"abc", 1, 2, {KEY_END}, "abc", 3, 3, 3, 0},
      {"home", u"abc", 2, 2, {KEY_HOME}, "abc", 0, 0, 0, 0},
      {"backspace", u"abc", 2, 2, {KEY_BACK}, "ac", 1, 1, 1, 1},
      {"backspace at 0 still tells", u"abc", 0, 0, {KEY_BACK}, "abc", 0, 0, 0, 1},
      {"backspace a selection", u"abcdef", 1, 4, {KEY_BACK}, "aef", 1, 1, 1, 1},
      {"delete", u"abc", 1, 1, {KEY_DELETE}, "ac", 1, 1, 1, 1},
      {"delete at the end", u"abc", 3, 3, {KEY_DELETE}, "abc", 3, 3, 3, 1},
      {"typing", u"ac", 1, 1, {'b'}, "abc", 2, 2, 2, 1},
      {"typing over a selection", u"abcdef", 1, 5, {'x'}, "axf", 2, 2, 2, 1},
      {"line feed, up and down", u"abc", 1, 2, {10, KEY_UP, KEY_DOWN}, "abc", 1, 2, 1, 0},
      {"key codes are not text", u"abc", 1, 1, {KEY_INSERT, 0xF101, 2, KEY_PAGEUP}, "abc", 1, 1, 1, 0},
      {"esc after typing", u"abc", 3, 3, {'d', 'e', KEY_ESC}, "abc", 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.text);
    Select(c.start, c.end);
    // Checked before the keys under test, so a selection that was not set up right stops the test
    // here and is not mistaken for a fault of those keys.
    ASSERT_EQ(Impl()->SelStart(), c.start);
    ASSERT_EQ(Impl()->SelEnd(), c.end);
    Keys(c.keys);
    EXPECT_EQ(Text(), c.wantText);
    EXPECT_EQ(Impl()->SelStart(), c.wantStart);
    EXPECT_EQ(Impl()->SelEnd(), c.wantEnd);
    EXPECT_EQ(Impl()->Anchor(), c.wantAnchor);
    EXPECT_EQ(grid.changes, c.changes);
    // One redraw per key, whether or not it changed something. This relies on Select having zeroed
    // the count after its own keys.
    EXPECT_EQ(grid.redraws, static_cast<int>(c.keys.size()));
  }
}

TEST_F(TextEditToolTest, TabAndEnterEndTheEditWithoutRedraw) {
  Make(u"abc");
  // The editor reports the ending key to its owner and does nothing more: Enter is still taken and
  // reported after Tab.
  Keys({KEY_TAB, KEY_ENTER});
  EXPECT_EQ(grid.ends, (std::vector<uint32_t>{KEY_TAB, KEY_ENTER}));
  EXPECT_EQ(grid.redraws, 0);
  EXPECT_EQ(Text(), "abc");
}

TEST_F(TextEditToolTest, Clipboard) {
  Make(u"hello world");
  Select(0, 5);
  // Control keys arrive as their character codes: 3 is Ctrl+C, 24 is Ctrl+X and 22 is Ctrl+V.
  Keys({3});
  EXPECT_EQ(Narrow(wmgr.clip), "hello");
  EXPECT_EQ(grid.changes, 0);
  Select(5, 11);
  Keys({24});
  EXPECT_EQ(Narrow(wmgr.clip), " world");
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(grid.changes, 1);
  Select(0, 1);
  Keys({22});
  // The six characters of " world" replace the selected "h", and the caret ends behind them at 6.
  // Removing and inserting count as one change.
  EXPECT_EQ(Text(), " worldello");
  EXPECT_EQ(Impl()->SelStart(), 6);
  EXPECT_EQ(grid.changes, 1);
  // Copy without a selection leaves the clipboard alone.
  const int copies = wmgr.copies;
  Keys({3});
  EXPECT_EQ(wmgr.copies, copies);

  // Paste with an empty clipboard changes nothing, the selection included.
  wmgr.hasClip = false;
  Select(1, 3);
  Keys({22});
  EXPECT_EQ(Text(), " worldello");
  EXPECT_EQ(Impl()->SelStart(), 1);
  EXPECT_EQ(Impl()->SelEnd(), 3);
  EXPECT_EQ(grid.changes, 0);
}

TEST_F(TextEditToolTest, RefusesToGrowPastThePositionTable) {
  struct Case {
    const char* name;
    // The limit applies to the length after the edit, so the rows start at 1,022 or 1,023
    // characters.
    int32_t length;  // of a text of 'a'
    int32_t start, end;
    std::vector<uint32_t> keys;
    const char16_t* clip;
    int32_t wantLength;
    bool refused;
  };
  // Pasting two characters into 1,022 would give 1,024 and is refused. With one character selected
  // it gives 1,022 - 1 + 2 = 1,023 and fits. In the last row x is refused, but Left then takes the
  // mark away.
  const Case cases[] = {
      {"typing into a full text", 1023, 5, 5, {'x'}, nullptr, 1023, true},
      {"typing the last character", 1022, 5, 5, {'x'}, nullptr, 1023, false},
      {"typing over a selection of a full text", 1023, 5, 6, {'x'}, nullptr, 1023, false},
      {"a paste that does not fit", 1022, 0, 0, {22}, u"xy", 1022, true},
      {"a paste that fits over its selection", 1022, 0, 1, {22}, u"xy", 1023, false},
      {"the next key clears the mark", 1023, 5, 5, {'x', KEY_LEFT}, nullptr, 1023, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(std::u16string(static_cast<size_t>(c.length), u'a'));
    // The clipboard outlives a row because wmgr belongs to the whole test, so each pasting row
    // sets its own.
    if (c.clip) {
      wmgr.clip = c.clip;
      wmgr.hasClip = true;
    }
    Select(c.start, c.end);
    const std::string before = Text();
    Keys(c.keys);
    EXPECT_EQ(static_cast<int32_t>(cell->StrLen()), c.wantLength);
    EXPECT_EQ(Impl()->Refused(), c.refused);
    // A refused paste is not cut to fit, and the selection it would have replaced must still be
    // there. The owner hears of no change but does get a redraw, which brings up the mark.
    if (c.refused) {
      EXPECT_EQ(Text(), before);
      EXPECT_EQ(Impl()->SelStart(), c.start);
      EXPECT_EQ(Impl()->SelEnd(), c.end);
      EXPECT_EQ(grid.changes, 0);
    }
    // The refusal shows in the drawing: a red outline inside the cell.
    draw.Clear();
    tool->Msg(MSG_CtlDraw, 0);
    // The usual frame is the same in both outcomes; the refusal adds an outline and replaces
    // nothing.
    EXPECT_EQ(draw.frames, std::vector<int32_t>{9});
    std::vector<Draw::Shape> mark;
    // The cell {100, 40, 199, 59} moved in by one pixel on each side.
    if (c.refused) mark.push_back({RECT{101, 41, 198, 58}, 0xFF0000FFu});
    EXPECT_EQ(draw.outlines, mark);
    EXPECT_EQ(grid.redraws, static_cast<int>(c.keys.size()));
  }
}

TEST_F(TextEditToolTest, LongTextsStayInsideThePositionTable) {
  // A cell may hold more than the editor lays out: it draws the first 1,023
  // positions and still edits the rest.
  Make(std::u16string(2000, u'b'));
  Keys({KEY_END});
  // Without the highlight no caret is drawn, and there would be nothing to measure.
  tool->Msg(MSG_CtlHighlight, 0);
  draw.Clear();
  tool->Msg(MSG_CtlDraw, 0);
  const std::vector<RECT> caret = draw.FillsOf(51);
  ASSERT_EQ(caret.size(), 1u);
  // Position i is drawn at 104 + 6 * i and the caret one pixel to its left. The caret stands
  // behind all 2,000 characters but is drawn at position 1,023, the last one laid out.
  EXPECT_EQ(caret[0].left, 104 + 6 * 1023 - 1);
  // A text over the limit may shrink but not grow: Backspace leaves 1,999 characters, and the c is
  // refused.
  Keys({KEY_BACK, 'c'});
  EXPECT_EQ(cell->StrLen(), 1999u);
  EXPECT_TRUE(Impl()->Refused());
  Keys({1});
  draw.Clear();
  tool->Msg(MSG_CtlDraw, 0);
  ASSERT_EQ(draw.texts.size(), 1u);  // only the selected part has positions
  EXPECT_EQ(draw.texts[0].text.size(), 1023u);
}

// Character 1 covers x 110 to 115 with its middle at 113. A press at 110 gives 112 < 113 and lands
// before it, at 1; a press at 111 gives 113, which is not below 113, and lands at 2.
TEST_F(TextEditToolTest, Mouse) {
  struct Case {
    const char* name;
    std::vector<std::array<int32_t, 2>> events;  // kind, x
    int32_t wantStart, wantEnd;
    int redraws;
  };
  // Characters are 6 pixels from x 104; a press lands before character i
  // while x + 2 < its middle.
  const Case cases[] = {
      {"press", {{MOUSE_LDOWN, 104 + 6}}, 1, 1, 1},
      {"press on the right of a character's middle", {{MOUSE_LDOWN, 104 + 6 + 1}}, 2, 2, 1},
      {"press past the text", {{MOUSE_LDOWN, 190}}, 6, 6, 1},
      {"drag on", {{MOUSE_LDOWN, 104}, {MOUSE_LDRAG, 104 + 18}}, 0, 3, 2},
      {"drag back", {{MOUSE_LDOWN, 104 + 18}, {MOUSE_LDRAG, 104 + 6}}, 1, 3, 2},
      {"drag back to the anchor",
       {{MOUSE_LDOWN, 104 + 18}, {MOUSE_LDRAG, 104}, {MOUSE_LDRAG, 104 + 18}},
       3,
       3,
       3},
      {"double click selects the whole text", {{MOUSE_LDBLCLK, 104 + 12}}, 0, 6, 1},
      {"other kinds do nothing", {{MOUSE_RDOWN, 104 + 12}, {MOUSE_MOVE, 104}}, 6, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(u"abcdef");
    // Starts with the caret at the end, where the row of ignored events must leave it. It also
    // zeroes the redraw count, so the wanted numbers cover the mouse alone.
    Select(6, 6);
    for (const auto& e : c.events) Mouse(e[0], e[1]);
    EXPECT_EQ(Impl()->SelStart(), c.wantStart);
    EXPECT_EQ(Impl()->SelEnd(), c.wantEnd);
    EXPECT_EQ(grid.redraws, c.redraws);
  }
}

TEST_F(TextEditToolTest, Drawing) {
  Make(u"abcdef");
  // Selecting 1 to 3 cuts the text into the parts before, inside and after the selection, each
  // drawn by its own call.
  Select(1, 3);
  draw.Clear();
  tool->Msg(MSG_CtlDraw, 0);
  ASSERT_EQ(draw.texts.size(), 3u);
  const std::vector<std::string> parts{draw.texts[0].text, draw.texts[1].text, draw.texts[2].text};
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "bc", "def"}));
  EXPECT_EQ(draw.texts[1].colour, 117u);
  EXPECT_EQ(draw.texts[2].colour, 115u);
  EXPECT_EQ(draw.texts[1].x, 110);
  EXPECT_EQ(draw.texts[2].y, 55);
  // The selection's background runs from position 1 at 104 + 6 = 110 to position 3 at 104 + 18 =
  // 122, and stays a few pixels inside the cell at top and bottom.
  EXPECT_EQ(draw.FillsOf(116), std::vector<RECT>{(RECT{110, 43, 122, 56})});
  EXPECT_EQ(draw.FillsOf(114), std::vector<RECT>{(RECT{100, 40, 199, 59})});
  EXPECT_EQ(draw.depth, 0);
  EXPECT_EQ(draw.painted, 2);

  // The caret only while highlighted; highlighting does not redraw.
  Keys({KEY_HOME});
  grid.redraws = 0;
  draw.Clear();
  tool->Msg(MSG_CtlDraw, 0);
  EXPECT_TRUE(draw.FillsOf(51).empty());
  tool->Msg(MSG_CtlHighlight, 0);
  draw.Clear();
  tool->Msg(MSG_CtlDraw, 0);
  // The caret at position 0 is at 104 - 1 = 103, by the same rule as in the long text.
  EXPECT_EQ(draw.FillsOf(51), std::vector<RECT>{(RECT{103, 41, 103, 57})});
  tool->Msg(MSG_CtlUnhighlight, 0);
  EXPECT_EQ(grid.redraws, 0);
}

TEST_F(TextEditToolTest, CellRectAndSelectAll) {
  Make(u"abc");
  RECT same{100, 40, 199, 59};
  tool->Msg(MSG_CtlSetCellRect, MpPtr(&same));
  EXPECT_EQ(grid.redraws, 0) << "placing it where it is does not redraw";
  RECT moved{100, 60, 199, 79};
  tool->Msg(MSG_CtlSetCellRect, MpPtr(&moved));
  EXPECT_EQ(grid.redraws, 1);
  tool->Msg(MSG_CtlSelectAllText, 0);
  EXPECT_EQ(Impl()->SelStart(), 0);
  EXPECT_EQ(Impl()->SelEnd(), 3);
  // The counts run on through this test: one redraw from the move and one from selecting the text.
  EXPECT_EQ(grid.redraws, 2);
  // An editor needs both an owner and a cell, and without either one the factory answers null.
  EXPECT_EQ(MakeTextEditTool(nullptr, cell), nullptr);
  EXPECT_EQ(MakeTextEditTool(AsControl(&grid), nullptr), nullptr);
}

}  // namespace

}  // namespace text_edit_tool_test
