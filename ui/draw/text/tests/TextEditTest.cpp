// The code editor on stand-ins: loading and numbering, keys and navigation
// as a table of cases, the hit test, painting (gutter, tabs, caret and
// selection), scrolling, mouse selection and autoscroll.
#include "TextEditFixture.h"

namespace text_edit_test {

namespace {

using tetest::A;
using tetest::EditorTest;
using tetest::Key;

constexpr uint32_t kShiftEnter = 13;

TEST_F(EditorTest, LoadMakesLineFeedCellsAndNumbersLines) {
  Load(u"ab\r\ncd\rx\n");
  EXPECT_EQ(A(Plain()), "ab|cd|x|");
  EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 3, 3}));
  EXPECT_EQ(Sel().start, 0);
  EXPECT_EQ(draw.face, u"DejaVuSansMono.ttf");
  EXPECT_EQ(draw.height, 20);
  // Measured at the paint: the line feeds' advance covers the rest of a row.
  auto* c = static_cast<TXECELL*>(Bfr()->TxAt(2));
  EXPECT_EQ(c->advance, 0x10000);
  EXPECT_EQ(static_cast<TXECELL*>(Bfr()->TxAt(0))->advance, tetest::kAdvance);
  EXPECT_EQ(Ed()->GutterWidth(), 50);
  EXPECT_EQ(Ed()->TabWidth(), 40);
  EXPECT_EQ(AsInt(ed->Msg(MSG_MLIsTextEdit, 0)), 1);
  EXPECT_EQ(AsU32(ed->Msg(MSG_DbOType, 0)), CTLTYPE_TEXTEDIT);
  EXPECT_EQ(AsInt(ed->Msg(MSG_PSPaneMinHeight, 0)), 40);
}

struct KeyCase {
  const char* name;
  std::u16string text;
  TXSEL sel;  // anchor, start, end before the keys
  std::vector<Key> keys;
  std::u16string want;
  TXSEL wantSel;
};

TEST_F(EditorTest, KeysEditAndMove) {
  const Key up{KEY_UP}, down{KEY_DOWN}, left{KEY_LEFT}, right{KEY_RIGHT}, home{KEY_HOME}, end{KEY_END};
  const Key sLeft{KEY_LEFT, true}, sRight{KEY_RIGHT, true}, sHome{KEY_HOME, true}, sEnd{KEY_END, true};
  const Key sDown{KEY_DOWN, true};
  const KeyCase cases[] = {
      {"type at the end, then up keeps the column",
       u"abcd\nxy",
       {7, 7, 7},
       {{'z'}, up},
       u"abcd\nxyz",
       {3, 3, 3}},
      {"up from column 0 of line 2", u"ab\ncd", {3, 3, 3}, {up}, u"ab\ncd", {0, 0, 0}},
      {"up to a short line stops at its line feed", u"a\nxyz", {5, 5, 5}, {up}, u"a\nxyz", {1, 1, 1}},
      {"down to the middle column", u"abc\nxyz", {1, 1, 1}, {down}, u"abc\nxyz", {5, 5, 5}},
      {"down on the last line stays", u"abc\nxy", {5, 5, 5}, {down}, u"abc\nxy", {5, 5, 5}},
      {"home on a line feed", u"abc\ndef", {3, 3, 3}, {home}, u"abc\ndef", {0, 0, 0}},
      {"home after a leading line feed", u"\nabc", {3, 3, 3}, {home}, u"\nabc", {1, 1, 1}},
      {"end on the last line", u"ab\ncd", {3, 3, 3}, {end}, u"ab\ncd", {5, 5, 5}},
      {"end stops at the line feed", u"ab\ncd", {0, 0, 0}, {end}, u"ab\ncd", {2, 2, 2}},
      {"ctrl+end and ctrl+home", u"ab\ncd", {1, 1, 1}, {{KEY_END, false, true}}, u"ab\ncd", {5, 5, 5}},
      {"ctrl+home", u"ab\ncd", {4, 4, 4}, {{KEY_HOME, false, true}}, u"ab\ncd", {0, 0, 0}},
      {"left at 0 and right at the end stay", u"ab", {0, 0, 0}, {left}, u"ab", {0, 0, 0}},
      {"right at the end stays", u"ab", {2, 2, 2}, {right}, u"ab", {2, 2, 2}},
      {"shift+right twice, then shift+left", u"abcd", {1, 1, 1}, {sRight, sRight, sLeft}, u"abcd", {1, 1, 2}},
      {"shift+left below the anchor", u"abcd", {2, 2, 2}, {sLeft, sLeft}, u"abcd", {2, 0, 2}},
      {"shift+home extends to the start", u"ab\ncd", {4, 4, 4}, {sHome}, u"ab\ncd", {4, 0, 4}},
      {"shift+end extends to the end", u"ab\ncd", {1, 1, 1}, {sEnd}, u"ab\ncd", {1, 1, 5}},
      {"shift+down extends by a line", u"abc\nxyz", {1, 1, 1}, {sDown}, u"abc\nxyz", {1, 1, 5}},
      {"backspace at 0 does nothing", u"abc", {0, 0, 0}, {{8}}, u"abc", {0, 0, 0}},
      {"backspace", u"abc", {2, 2, 2}, {{8}}, u"ac", {1, 1, 1}},
      {"backspace deletes the selection", u"abcd", {1, 1, 3}, {{8}}, u"ad", {1, 1, 1}},
      {"delete at the end does nothing", u"ab", {2, 2, 2}, {{127}}, u"ab", {2, 2, 2}},
      {"delete", u"abc", {0, 0, 0}, {{127}}, u"bc", {0, 0, 0}},
      {"typing replaces the selection", u"abcd", {1, 1, 3}, {{'x'}}, u"axd", {2, 2, 2}},
      {"enter types a line feed", u"ab", {1, 1, 1}, {{13}}, u"a\nb", {2, 2, 2}},
      {"shift+enter and esc do nothing", u"ab", {1, 1, 1}, {{kShiftEnter, true}, {27}}, u"ab", {1, 1, 1}},
      {"a tab is typed", u"ab", {0, 0, 0}, {{9}}, u"\tab", {1, 1, 1}},
      {"function and unbound control keys type nothing",
       u"ab",
       {1, 1, 1},
       {{0xF105}, {2}, {KEY_INSERT}},
       u"ab",
       {1, 1, 1}},
      {"ctrl+a selects all, the anchor stays", u"abc", {1, 1, 1}, {{1}}, u"abc", {1, 0, 3}},
      {"undo and redo", u"ab", {2, 2, 2}, {{'x'}, {'y'}, {26}, {26}, {25}}, u"abx", {3, 3, 3}},
  };
  for (const KeyCase& c : cases) {
    Load(c.text);
    SetSel(c.sel.anchor, c.sel.start, c.sel.end);
    for (const Key& k : c.keys) Press(k);
    EXPECT_EQ(A(Plain()), A(c.want)) << c.name;
    const TXSEL s = Sel();
    EXPECT_EQ(s.anchor, c.wantSel.anchor) << c.name;
    EXPECT_EQ(s.start, c.wantSel.start) << c.name;
    EXPECT_EQ(s.end, c.wantSel.end) << c.name;
  }
}

// Undoing a typed line feed renumbers at once, so the gutter and the hit test agree.
TEST_F(EditorTest, UndoOfLineFeedRenumbers) {
  Load(u"abcd");
  SetSel(2, 2, 2);
  Press({13});
  EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 1, 1, 2, 2}));
  Press({26});
  EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(Ed()->HitTest(54 + 35, 2 + 5), 4);  // right half of 'd' on line 1
  EXPECT_TRUE(Ed()->Modified());
}

// Typing, deleting, pasting, replacing a selection, undo and redo in a
// row: each cell's line number and colour always equal those of the same
// text loaded afresh.
TEST_F(EditorTest, EditsKeepLineNumbersAndColoursInStep) {
  ed->Msg(MSG_CtlSetDocPath, MpPtr(u"/tmp/edited.cpp"));
  Load(u"int a; /* one\ntwo */\n\"s\\\nt\" int b;\n// c\nint d;\n");
  MRef<CTextEdit> fresh(
      static_cast<CTextEdit*>(static_cast<IMObject*>(MakeTextEdit(win->Ctl(), 4, nullptr))));
  ASSERT_TRUE(fresh);
  fresh->Msg(MSG_CtlSetDocPath, MpPtr(u"/tmp/fresh.cpp"));
  const auto cells = [](ITxBfr* b) {
    std::vector<std::pair<int32_t, uint32_t>> v;
    uint32_t cursor = 0;
    while (auto* c = static_cast<TXECELL*>(b->TxNext(&cursor))) v.emplace_back(c->line, c->color);
    return v;
  };
  const uint32_t keys[] = {'i', 'n', 't', ' ', 13, '/', '*', '"', '\\', 8, 8, 127, 22, 26, 26, 25, 'x'};
  wm.clip = u"*/ int\n/*";
  uint32_t rng = 12345;
  for (int step = 0; step < 400; ++step) {
    rng = rng * 1103515245u + 12345u;
    const auto n = static_cast<int32_t>(Bfr()->TxCount());
    const int32_t a = static_cast<int32_t>((rng >> 8) % static_cast<uint32_t>(n + 1));
    const int32_t b = std::min(n, a + static_cast<int32_t>((rng >> 20) % 3));
    SetSel(a, a, b);
    const uint32_t key = keys[(rng >> 4) % std::size(keys)];
    Press({key, false, key == 22});
    const std::u16string text = Plain();
    MRef<IStr> t(MakeStr(text.c_str()));
    fresh->Ml()->MLLoadText(t.get());
    ASSERT_EQ(cells(Bfr()), cells(fresh->Buffer())) << "step " << step << " key " << key << ": " << A(text);
  }
}

TEST_F(EditorTest, HitTest) {
  Load(u"abc\nxy\n\nlast");
  const struct {
    int32_t x, y, want;
  } cases[] = {
      {20, 10, -1},       // gutter
      {53, 10, -1},       // just left of the text
      {60, 1, -2},        // above the first row
      {60, 200, -3},      // below the last row
      {54, 10, 0},        // left edge of 'a'
      {54 + 14, 10, 1},   // right half of 'a'
      {54 + 15, 10, 2},   // middle of 'b'
      {300, 10, 3},       // right of the line: its line feed
      {300, 25, 6},       // line 2
      {60, 45, 7},        // the empty line 3
      {54 + 45, 65, 12},  // past the end of the last line
      {60, 150, 12},      // rows below the text: the cell count
  };
  for (const auto& c : cases) EXPECT_EQ(Ed()->HitTest(c.x, c.y), c.want) << c.x << "," << c.y;
  // Clicks that miss the text leave the caret where it was.
  SetSel(5, 5, 5);
  for (const auto& p : {std::pair{20, 10}, {60, 1}, {60, 200}}) {
    Mouse(MOUSE_LDOWN, p.first, p.second);
    EXPECT_EQ(Sel().start, 5);
  }
  Mouse(MOUSE_LDOWN, 300, 10);
  EXPECT_EQ(Sel().start, 3);
  EXPECT_EQ(wm.focus, static_cast<IMObject*>(ed));
}

TEST_F(EditorTest, PaintsGutterTabsCaretAndSelection) {
  Load(u"\t\tx\nab");
  SetSel(4, 4, 6);
  draw.Clear();
  ed->CtlDraw();
  // Two tabs: the first to one tab stop, the second to two.
  ASSERT_EQ(draw.font.glyphs.size(), 3u);
  EXPECT_EQ(draw.font.glyphs[0].ch, u'x');
  EXPECT_EQ(draw.font.glyphs[0].x, 54 + 80);
  EXPECT_EQ(draw.font.glyphs[0].y, 2 + 19);
  EXPECT_EQ(draw.font.glyphs[1].x, 54);
  EXPECT_EQ(draw.font.glyphs[1].y, 22 + 19);
  // Line numbers right-aligned left of the gutter line.
  std::vector<std::u16string> numbers;
  for (const auto& t : draw.texts) {
    EXPECT_EQ(t.colour, 0xFFE0A080u);
    EXPECT_EQ(t.x, 44);
    EXPECT_EQ(t.align, 2);
    numbers.push_back(t.text);
  }
  EXPECT_EQ(numbers, (std::vector<std::u16string>{u"1", u"2"}));
  EXPECT_EQ(Ed()->VisibleRows(), 2);
  // The selection's two cells, no caret.
  int32_t sel = 0;
  for (const auto& f : draw.fills)
    if (f.colour == 0xFFFFD9BBu) {
      EXPECT_EQ(f.r.top, 22 + 5);
      EXPECT_EQ(f.r.bottom, 22 + 20 + 4);
      ++sel;
    }
  EXPECT_EQ(sel, 2);
  bool gutter = false;
  for (const auto& l : draw.lines) {
    EXPECT_NE(l.colour, 0xFFFF00FFu);
    gutter = gutter || (l.colour == 0xFF808080u && l.r.left == 48 && l.r.right == 48);
  }
  EXPECT_TRUE(gutter);
  // A caret at the end of the text is drawn after the last cell.
  SetSel(6, 6, 6);
  draw.Clear();
  ed->CtlDraw();
  std::vector<int32_t> carets;
  for (const auto& l : draw.lines)
    if (l.colour == 0xFFFF00FFu) carets.push_back(l.r.left);
  EXPECT_EQ(carets, (std::vector<int32_t>{74, 75}));
  // Without the application active the caret is hidden.
  ed->Msg(MSG_WMgrAppActivate, MpBool(false));
  draw.Clear();
  ed->CtlDraw();
  for (const auto& l : draw.lines) EXPECT_NE(l.colour, 0xFFFF00FFu);
}

TEST_F(EditorTest, ScrollingKeepsTheCaretVisible) {
  std::u16string text;
  for (int i = 1; i <= 30; ++i) text += u"line\n";
  Load(text);
  EXPECT_EQ(Ed()->VisibleRows(), 9);
  wm.focus = ed;
  for (int i = 0; i < 12; ++i) Press({KEY_DOWN});
  EXPECT_EQ(Ed()->FirstLine(), 5);  // line 13 is the last visible row
  Press({KEY_PAGEUP});
  EXPECT_EQ(Ed()->FirstLine(), 4);
  // The wheel: five lines at a time, within 1 and the last line - 1.
  Mouse(MOUSE_WHEEL, 100, 100, -120);
  EXPECT_EQ(Ed()->FirstLine(), 9);
  for (int i = 0; i < 10; ++i) Mouse(MOUSE_WHEEL, 100, 100, -120);
  EXPECT_EQ(Ed()->FirstLine(), 29);  // the last cell's line is 30
  for (int i = 0; i < 10; ++i) Mouse(MOUSE_WHEEL, 100, 100, 120);
  EXPECT_EQ(Ed()->FirstLine(), 1);
  // Going to a cell scrolls it into view.
  ed->MLGotoIndex(5 * 20);
  EXPECT_EQ(Ed()->FirstLine(), 13);
}

TEST_F(EditorTest, MouseSelectsAndDoubleClickSelectsAWord) {
  Load(u"int foo_bar$1 = 2;");
  Mouse(MOUSE_LDOWN, 54 + 60, 10);  // before 'o'
  EXPECT_EQ(Sel().start, 6);
  Mouse(MOUSE_LDBLCLK, 54 + 60, 10);
  EXPECT_EQ(Sel().start, 4);
  EXPECT_EQ(Sel().end, 13);
  EXPECT_EQ(Sel().anchor, 6);
  // The first drag (or release) after a double click is swallowed.
  Mouse(MOUSE_LDRAG, 54 + 170, 10);
  EXPECT_EQ(Sel().end, 13);
  Mouse(MOUSE_LDRAG, 54 + 170, 10);
  EXPECT_EQ(Sel().start, 6);
  EXPECT_EQ(Sel().end, 17);
}

TEST_F(EditorTest, AutoscrollRunsEvery16msAndStopsAtTheEnd) {
  std::u16string text;
  for (int i = 1; i <= 20; ++i) text += u"row\n";
  Load(text);
  Mouse(MOUSE_LDOWN, 60, 10);
  Mouse(MOUSE_LDRAG, 60, 195);  // within a line height of the bottom
  ASSERT_EQ(tm.added.size(), 1u);
  EXPECT_EQ(tm.added[0].id, 10u);
  EXPECT_EQ(tm.added[0].interval, 16u);
  EXPECT_EQ(tm.added[0].msg, MSG_TimerTick);
  EXPECT_EQ(wm.capture, static_cast<IMObject*>(ed));
  int ticks = 0;
  while (tm.Running(10) && ticks < 50) {
    if (!AsInt(ed->Msg(MSG_TimerTick, 10))) tm.running.clear();
    ++ticks;
  }
  EXPECT_LT(ticks, 50);
  EXPECT_EQ(wm.capture, nullptr);
  ASSERT_FALSE(tm.removed.empty());
  EXPECT_EQ(tm.removed.back(), 10u);
  // The last cell's line (20) minus the 9 visible rows, less one.
  EXPECT_EQ(Ed()->FirstLine(), 20 - 9 - 1);
  EXPECT_GT(Sel().end, 0);
  // A drag away from the edges stops a new run at once.
  Mouse(MOUSE_LDRAG, 60, 5);
  EXPECT_TRUE(tm.Running(10));
  Mouse(MOUSE_LDRAG, 60, 100);
  EXPECT_FALSE(tm.Running(10));
}

TEST_F(EditorTest, RightButtonInAPaneWaitsForTheDoubleClick) {
  Load(u"abc");
  ed->Msg(MSG_PSSetPaneNo, 2);
  Mouse(MOUSE_RUP, 60, 10);
  ASSERT_EQ(tm.added.size(), 1u);
  EXPECT_EQ(tm.added[0].id, 11u);
  EXPECT_EQ(tm.added[0].interval, 300u);
  // The double click removes the timer and asks the page to maximize pane 2.
  Mouse(MOUSE_RDBLCLK, 60, 10);
  EXPECT_FALSE(tm.Running(11));
  Mouse(MOUSE_RUP, 60, 10);
  EXPECT_EQ(tm.added.size(), 1u) << "the release after a double click opens no menu";
}

}  // namespace

}  // namespace text_edit_test
