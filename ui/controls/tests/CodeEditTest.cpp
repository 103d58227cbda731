// The code edit control built from its template line into a real window
// of the headless shell, with the built-in pack's monospaced face: text in
// and out, editing keys as a table, word wrap and the gutter's visual line
// numbers, the hit test and the caret keys over the painted cells, the
// clipboard and autoscroll.
#include <string>
#include <vector>

#include "controls/CodeEditImpl.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace code_edit_test {

namespace {

class CodeEditTest : public dlgtest::DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    // The window manager's shut-down releases the registry with the rest.
    if (!pgp[hIntFontMgr]) {
      ASSERT_NE(MakeIntFontMgr(), nullptr);
    }
    MSGS_MakeFromTemplate r{nullptr,
                            u"WINDOW,6,100,80,520,300,0\n{\nCODEEDIT,5,PARENT,10,10,480,250,0\n}\nEND\n"};
    win = static_cast<IControl*>(pgp[hMakeMgr]->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    ASSERT_NE(win, nullptr);
    Pump();
    win->CtlRelayout();
    auto* hit = AsControl(win->DbFindChildId(5));
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit->DbOType(), CTLTYPE_CODEEDIT);
    ed = static_cast<CCodeEdit*>(static_cast<IMObject*>(hit));
    ed->Ctl()->CtlSetNotify(&owner);
  }
  void Set(const std::u16string& text) {
    MRef<IStr> s(MakeStr(text.c_str()));
    ed->Ml()->Msg(MSG_MLCopyIn, MpPtr(s.get()));
    ed->Ctl()->CtlDraw();
  }
  std::u16string Get() {
    MRef<IStr> s(MakeStr());
    ed->Ml()->Msg(MSG_MLCopyOut, MpPtr(s.get()));
    return s->StrPtr();
  }
  IControl* win = nullptr;
  CCodeEdit* ed = nullptr;
  dlgtest::Owner owner;
};

TEST_F(CodeEditTest, TemplateMakesTheEditorWithItsFace) {
  EXPECT_TRUE(ed->HasFont()) << "monos.ttf comes from the built-in pack";
  EXPECT_EQ(AsInt(ed->Msg(MSG_MLIsMLText, 0)), 1);
  Set(u"a\r\nb");
  EXPECT_EQ(ed->SelStart(), 3);
  EXPECT_EQ(ed->SelEnd(), 3);
  EXPECT_EQ(Get(), u"a\r\nb");
  EXPECT_EQ(ed->LineCount(), 2);
}

TEST_F(CodeEditTest, EditingKeys) {
  const struct {
    const char* name;
    std::u16string text;
    int32_t start, end;
    std::vector<uint32_t> keys;
    std::u16string want;
    int32_t wantStart, wantEnd;
    size_t changes;
  } cases[] = {
      {"type", u"ab", 1, 1, {'x', 'y'}, u"axyb", 3, 3, 2},
      {"enter types a line feed", u"ab", 1, 1, {13}, u"a\r\nb", 2, 2, 1},
      {"backspace", u"abc", 2, 2, {8}, u"ac", 1, 1, 1},
      {"backspace at 0", u"abc", 0, 0, {8}, u"abc", 0, 0, 0},
      {"delete before the last character", u"abc", 2, 2, {127}, u"ab", 2, 2, 1},
      {"delete at the end", u"abc", 3, 3, {127}, u"abc", 3, 3, 0},
      {"typing replaces the selection", u"abcd", 1, 3, {'x'}, u"axd", 2, 2, 1},
      {"backspace deletes only the selection", u"abcd", 1, 3, {8}, u"ad", 1, 1, 1},
      {"ctrl+a", u"abc", 1, 1, {1}, u"abc", 0, 3, 0},
      {"page keys go to the ends", u"ab\ncd", 2, 2, {KEY_PAGEUP}, u"ab\r\ncd", 0, 0, 0},
      {"page down", u"ab\ncd", 2, 2, {KEY_PAGEDOWN}, u"ab\r\ncd", 5, 5, 0},
      {"left and right", u"abc", 1, 1, {KEY_RIGHT, KEY_RIGHT, KEY_LEFT}, u"abc", 2, 2, 0},
      {"esc, undo and redo do nothing", u"abc", 1, 1, {27, 25, 26}, u"abc", 1, 1, 0},
      {"function keys type nothing", u"abc", 1, 1, {0xF105, KEY_INSERT, 2}, u"abc", 1, 1, 0},
  };
  for (const auto& c : cases) {
    Set(c.text);
    ed->SetSel(c.start, c.start, c.end);
    owner.got.clear();
    for (uint32_t k : c.keys) ed->Ctl()->CtlKey(k);
    EXPECT_EQ(Get(), c.want) << c.name;
    EXPECT_EQ(ed->SelStart(), c.wantStart) << c.name;
    EXPECT_EQ(ed->SelEnd(), c.wantEnd) << c.name;
    EXPECT_EQ(owner.Count(MSG_CtlContentChanged), static_cast<int>(c.changes)) << c.name;
  }
}

TEST_F(CodeEditTest, WrapsAtBlanksAndNumbersVisualLines) {
  std::u16string words;
  for (int i = 0; i < 30; ++i) words += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
  Set(words + u"\nend");
  EXPECT_GT(ed->LineCount(), 3) << "the long line takes several visual lines";
  // Wrapped lines break just after a blank.
  ed->SetSel(0, 0, 0);
  ed->Ctl()->CtlKey(KEY_END);
  EXPECT_GT(ed->SelStart(), 0);
  EXPECT_EQ(words[static_cast<size_t>(ed->SelStart())], u' ') << "End stops at the last cell: the blank";
  ed->Ctl()->CtlKey(KEY_DOWN);
  ed->Ctl()->CtlKey(KEY_HOME);
  const int32_t home = ed->SelStart();
  EXPECT_EQ(words[static_cast<size_t>(home) - 1], u' ') << "a wrapped line starts after a blank";
}

// After edits of every kind, scrolled anywhere, the paint lays the text out
// as it does the same text loaded afresh.
TEST_F(CodeEditTest, LayoutAfterEditsMatchesAFreshLoad) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) {
    text += u"line ";
    for (int w = 0; w < (i % 5 == 2 ? 40 : 2); ++w) text += u"word ";
    text += u"\n";
  }
  Set(text);
  const auto layout = [&] {
    std::vector<int32_t> v{ed->LineCount(), ed->TopLine(), ed->PaintedLines()};
    for (const auto& [pos, r] : ed->PaintedCells())
      v.insert(v.end(), {pos, r.left, r.top, r.right, r.bottom});
    return v;
  };
  const uint32_t keys[] = {'x', ' ', 13, 13, 8, 8, 127};
  uint32_t rng = 7;
  for (int step = 0; step < 120; ++step) {
    rng = rng * 1103515245u + 12345u;
    const auto n = static_cast<int32_t>(Get().size());
    const int32_t a = static_cast<int32_t>((rng >> 8) % static_cast<uint32_t>(n + 1));
    ed->SetSel(a, a, std::min(n, a + static_cast<int32_t>((rng >> 24) % 4)));
    ed->Ctl()->CtlKey(keys[(rng >> 4) % std::size(keys)]);
    if ((rng >> 12) % 3 == 0) ed->Msg(MSG_MLSetTopLine, static_cast<MPPTR>((rng >> 16) % 60));
    ed->Ctl()->CtlDraw();
    const std::vector<int32_t> edited = layout();
    const int32_t top = ed->TopLine();
    const int32_t start = ed->SelStart(), end = ed->SelEnd();
    // The fresh load is painted with nothing measured before.
    MRef<IStr> same(MakeStr(Get().c_str()));
    ed->Msg(MSG_MLSetTopLine, static_cast<MPPTR>(top));
    ed->Ml()->Msg(MSG_MLCopyIn, MpPtr(same.get()));
    ed->SetSel(start, start, end);
    ed->Ctl()->CtlDraw();
    ASSERT_EQ(edited, layout()) << "step " << step;
  }
}

TEST_F(CodeEditTest, HitTestAndVerticalKeys) {
  Set(u"abcdef\nxy\nlonger line");
  ed->SetSel(0, 0, 0);
  ed->Ctl()->CtlDraw();
  // Clicks on line 0's first character, right of its end, and on line 1.
  const RECT& in = *ed->Ctl()->CtlGetInnerRect();
  const int32_t x0 = in.left + 4 + 60, y0 = in.top + 4 + 4;
  MOUSEPKT p{MOUSE_LDOWN, x0 + 1, y0 + 5, 0, ed->Ctl(), win, 0, 0, 0};
  ed->Ctl()->CtlMouse(&p);
  EXPECT_EQ(ed->SelStart(), 0);
  p.x = x0 + 500;  // right of line 0: its line feed
  ed->Ctl()->CtlMouse(&p);
  EXPECT_EQ(ed->SelStart(), 6);
  p.y = y0 + 23 + 5;  // line 1
  ed->Ctl()->CtlMouse(&p);
  EXPECT_EQ(ed->SelStart(), 9);
  p.y = 2000;  // below everything: the text length
  EXPECT_EQ(ed->HitTest(p.x, p.y), 21);
  // Up and Down keep the column of the first key of the run.
  ed->SetSel(5, 5, 5);
  ed->Ctl()->CtlKey(KEY_DOWN);
  EXPECT_EQ(ed->SelStart(), 9) << "the short line's end";
  ed->Ctl()->CtlKey(KEY_DOWN);
  EXPECT_EQ(ed->SelStart(), 15);
  ed->Ctl()->CtlKey(KEY_UP);
  ed->Ctl()->CtlKey(KEY_UP);
  EXPECT_EQ(ed->SelStart(), 5);
  ed->Ctl()->CtlKey(KEY_HOME);
  EXPECT_EQ(ed->SelStart(), 0);
  ed->SetSel(12, 12, 12);
  ed->Ctl()->CtlKey(KEY_END);
  EXPECT_EQ(ed->SelStart(), 21) << "the last line runs to the end of the text";
  // A double click selects everything; the next release is swallowed.
  p.kind = MOUSE_LDBLCLK;
  ed->Ctl()->CtlMouse(&p);
  EXPECT_EQ(ed->SelStart(), 0);
  EXPECT_EQ(ed->SelEnd(), 21);
  p.kind = MOUSE_LUP;
  p.y = y0 + 5;
  ed->Ctl()->CtlMouse(&p);
  EXPECT_EQ(ed->SelEnd(), 21);
}

TEST_F(CodeEditTest, ClipboardKeepsLineFeeds) {
  Set(u"one\ntwo");
  ed->SetSel(2, 2, 5);
  ed->Ctl()->CtlKey(3);
  MRef<IStr> clip(static_cast<IStr*>(Send(MSG_WMgrPasteText)));
  ASSERT_TRUE(clip);
  EXPECT_EQ(std::u16string(clip->StrPtr()), u"e\nt");
  ed->Ctl()->CtlKey(24);
  EXPECT_EQ(Get(), u"onwo");
  ed->SetSel(0, 0, 0);
  owner.got.clear();
  ed->Ctl()->CtlKey(22);
  EXPECT_EQ(Get(), u"e\r\ntonwo");
  EXPECT_EQ(ed->SelStart(), 3);
  EXPECT_EQ(owner.Count(MSG_CtlContentChanged), 1);
}

TEST_F(CodeEditTest, WheelAndAutoscrollStopAtTheTop) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"line\n";
  Set(text);
  EXPECT_EQ(ed->LineCount(), 61);
  const RECT o = *ed->Ctl()->CtlGetRect();
  MOUSEPKT p{MOUSE_WHEEL, o.left + 100, o.top + 50, -120, ed->Ctl(), win, 0, 0, 0};
  ed->Ctl()->CtlMouse(&p);
  ed->Ctl()->CtlMouse(&p);
  EXPECT_EQ(ed->TopLine(), 10);
  // Drag above the editor's top edge: one line a tick until the top.
  p = {MOUSE_LDOWN, o.left + 100, o.top + 50, 0, ed->Ctl(), win, 0, 0, 0};
  ed->Ctl()->CtlMouse(&p);
  p.kind = MOUSE_LDRAG;
  p.y = o.top + 5;
  ed->Ctl()->CtlMouse(&p);
  int ticks = 0;
  while (AsInt(ed->Msg(MSG_TimerTick, 10)) && ticks < 100) ++ticks;
  EXPECT_EQ(ticks, 10);  // top lines 9 to 0
  EXPECT_EQ(ed->TopLine(), 0);
  EXPECT_EQ(AsInt(ed->Msg(MSG_TimerTick, 10)), 0) << "stopped by itself";
  EXPECT_LT(ed->SelStart(), ed->Anchor());
}

}  // namespace

}  // namespace code_edit_test
