// The multi-line edit and text controls: keys and selections as tables of
// cases, line layout at CR, LF and CR LF, the scroll bar, the line table's
// limit, painting of selection and caret, the mouse, printing and the
// template keywords.
#include <memory>
#include <string>
#include <vector>

#include "TextCtlTestUtil.h"
#include "controls/ScrollBarImpl.h"
#include "draw/text/MLTextImpl.h"

namespace ml_text_test {

namespace {

using ctltest::SlotSwap;
using textctltest::S;

class MLTextTest : public textctltest::TextCtlTest {
 protected:
  void SetUp() override {
    TextCtlTest::SetUp();
    // High enough for the tallest control used here: 3980 pixels from y 20 end at 3999.
    win.SetOuter({0, 0, 399, 3999});
  }
  // A control of height h (frame top 20, 20-pixel lines) over its own text.
  IMLTextCtl* Make(bool edit, const char16_t* text, int32_t h = 100) {
    IMLTextCtl* c =
        edit ? MakeMLEdit(win.Ctl(), 21, nullptr, nullptr) : MakeMLText(win.Ctl(), 21, nullptr, nullptr);
    EXPECT_NE(c, nullptr);
    // The text goes into the string the control already holds, and the draw at the end brings
    // lines and scroll bar up to date before a test reads them. The caller releases the control.
    c->MLGetText()->StrSet(text);
    RECT r{10, 20, 209, 20 + h - 1};
    c->CtlResize(&r);
    c->CtlSetNotify(&owner);
    c->CtlDraw();
    return c;
  }
  // The casts go through IMObject without a run-time check, so the pointer must belong to a
  // CMLText.
  static CMLText* Impl(IMLTextCtl* c) { return static_cast<CMLText*>(static_cast<IMObject*>(c)); }
};

// Each case gets a new control, so no selection or text carries over from the case before.
TEST_F(MLTextTest, KeysAndSelections) {
  struct Case {
    const char* name;
    const char16_t* text;
    // Positions count UTF-16 units, and line ends count as well: in "abc\ndef\ngh" the lines start
    // at 0, 4 and 8 and the text ends at 10.
    int32_t start, end;  // set first, anchor at start
    std::vector<uint32_t> keys;
    bool readOnly;
    const char* wantText;
    int32_t wantStart, wantEnd, wantAnchor;
  };
  // Up keeps the column where it can: 5 is column 1 of the second line and goes to 1. In
  // "ab\ncdef" 7 is column 4, which the first line lacks, so the caret stops at its end, 2. Home
  // and End go to the ends of the whole text, not of the line. A shifted key moves the end away
  // from the anchor: 1 to 4 anchored at 1 shrinks to 1 to 3.
  const Case cases[] = {
      {"ctrl+a", u"abc\ndef\ngh", 2, 2, {1}, false, "abc\ndef\ngh", 0, 10, 0},
      {"down moves right", u"abc\ndef\ngh", 1, 1, {KEY_DOWN}, false, "abc\ndef\ngh", 2, 2, 2},
      {"right at the end", u"abc", 3, 3, {KEY_RIGHT}, false, "abc", 3, 3, 3},
      {"left at 0", u"abc", 0, 0, {KEY_LEFT}, false, "abc", 0, 0, 0},
      {"right collapses a selection", u"abcdef", 1, 3, {KEY_RIGHT}, false, "abcdef", 2, 2, 2},
      {"shift+right grows", u"abcdef", 1, 1, {KEY_RIGHT | S, KEY_DOWN | S}, false, "abcdef", 1, 3, 1},
      {"shift+left then right", u"abcdef", 3, 3, {KEY_LEFT | S}, false, "abcdef", 2, 3, 3},
      {"shift+left, shift+right", u"abcdef", 3, 3, {KEY_LEFT | S, KEY_RIGHT | S}, false, "abcdef", 3, 3, 3},
      {"shift+left shrinks from the end", u"abcdef", 1, 4, {KEY_LEFT | S}, false, "abcdef", 1, 3, 1},
      {"up: same column", u"abc\ndef\ngh", 5, 5, {KEY_UP}, false, "abc\ndef\ngh", 1, 1, 1},
      {"up from the third line", u"abc\ndef\ngh", 9, 9, {KEY_UP}, false, "abc\ndef\ngh", 5, 5, 5},
      {"up from a line start", u"abc\ndef\ngh", 4, 4, {KEY_UP}, false, "abc\ndef\ngh", 0, 0, 0},
      {"up to a shorter line's end", u"ab\ncdef", 7, 7, {KEY_UP}, false, "ab\ncdef", 2, 2, 2},
      {"up over CR LF", u"ab\r\ncd", 6, 6, {KEY_UP}, false, "ab\r\ncd", 2, 2, 2},
      {"up on the first line", u"abc\ndef", 2, 2, {KEY_UP}, false, "abc\ndef", 2, 2, 2},
      {"shift+up does nothing", u"abc\ndef", 5, 5, {KEY_UP | S}, false, "abc\ndef", 5, 5, 5},
      {"home", u"abc\ndef", 5, 5, {KEY_HOME}, false, "abc\ndef", 0, 0, 0},
      {"end", u"abc\ndef", 1, 1, {KEY_END}, false, "abc\ndef", 7, 7, 7},
      {"F8 drops the selection", u"abcdef", 1, 4, {0xF108}, false, "abcdef", 1, 1, 1},
      {"backspace at 0", u"abc", 0, 0, {KEY_BACK}, false, "abc", 0, 0, 0},
      {"backspace", u"abc", 2, 2, {KEY_BACK}, false, "ac", 1, 1, 1},
      {"backspace a selection", u"abcdef", 1, 4, {KEY_BACK}, false, "aef", 1, 1, 1},
      {"delete", u"abc", 0, 0, {KEY_DELETE}, false, "bc", 0, 0, 0},
      {"delete at the end", u"abc", 3, 3, {KEY_DELETE}, false, "abc", 3, 3, 3},
      {"delete a selection", u"abcdef", 2, 5, {KEY_DELETE}, false, "abf", 2, 2, 2},
      {"enter inserts a line feed", u"abcdef", 1, 3, {KEY_ENTER}, false, "a\ndef", 2, 2, 2},
      {"typing replaces the selection", u"abcdef", 0, 2, {'x', 'y'}, false, "xycdef", 2, 2, 2},
      {"tab, ctrl+v, ctrl+x, esc", u"abc", 1, 2, {KEY_TAB, 22, 24, KEY_ESC}, false, "abc", 1, 2, 1},
      {"ctrl+c does nothing", u"abc", 0, 3, {3}, false, "abc", 0, 3, 0},
      {"key codes are not text", u"abc", 1, 1, {KEY_PAGEUP, KEY_INSERT, 0xF101, 2}, false, "abc", 1, 1, 1},
      {"read-only: typing", u"abc", 1, 1, {'x', KEY_BACK, KEY_DELETE, KEY_ENTER}, true, "abc", 1, 1, 1},
      {"read-only: moving", u"abc", 1, 1, {KEY_RIGHT, KEY_RIGHT | S}, true, "abc", 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMLTextCtl* ml = Make(true, c.text);
    ml->MLSetReadOnly(c.readOnly);
    // Set after the read-only flag on purpose of the table: the read-only cases expect the
    // selection to be taken all the same, and Right then moves it from 1 to 2.
    ml->MLSetSelection(c.start, c.end);
    Keys(ml, c.keys);
    EXPECT_EQ(Text(ml), c.wantText);
    EXPECT_EQ(Impl(ml)->SelStart(), c.wantStart);
    EXPECT_EQ(Impl(ml)->SelEnd(), c.wantEnd);
    EXPECT_EQ(Impl(ml)->Anchor(), c.wantAnchor);
    ml->Release();
  }
}

TEST_F(MLTextTest, EditNotifiesEachChangeAndTextNobody) {
  IMLTextCtl* edit = Make(true, u"ab");
  // Backspace at 0, the moving keys and 22 leave the text alone and so must not add to the count.
  Keys(edit, {KEY_END, 'c', KEY_BACK, KEY_HOME, KEY_BACK, KEY_RIGHT, 22});
  EXPECT_EQ(owner.changes, 2);  // 'c' and the first Backspace
  owner.ids.clear();
  // Enter sends both a commit and a content change. The list was cleared just before, so earlier
  // keys do not blur the counts.
  Keys(edit, {KEY_ENTER});
  EXPECT_EQ(owner.Count(MSG_EditCommit), 1u);
  EXPECT_EQ(owner.Count(MSG_CtlContentChanged), 1u);
  edit->Release();

  owner.ids.clear();
  IMLTextCtl* text = Make(false, u"ab");
  // The plain text control still takes the keys: 'c' goes in at 0, and Backspace removes what
  // Enter inserted, which leaves "cab". The owner hears of none of it.
  Keys(text, {'c', KEY_ENTER, KEY_BACK});
  EXPECT_EQ(Text(text), "cab");
  EXPECT_TRUE(owner.ids.empty());
  text->Release();
}

TEST_F(MLTextTest, SetSelectionClampsAndOnlyTheEditTakesIt) {
  struct Case {
    int32_t start, end, wantStart, wantEnd;
  };
  // The text has 6 units. A negative end means the end of the text, so 2, -1 gives 2 to 6. A start
  // past the end is pulled back to it, so 9, 4 gives 4, 4 and 9, 99 gives 6, 6.
  const Case cases[] = {{1, 3, 1, 3},  {-5, 2, 0, 2}, {2, 99, 2, 6},
                        {2, -1, 2, 6}, {9, 4, 4, 4},  {9, 99, 6, 6}};
  // One edit serves all the cases, so each call must replace the whole selection, anchor included.
  IMLTextCtl* edit = Make(true, u"abcdef");
  for (const Case& c : cases) {
    edit->MLSetSelection(c.start, c.end);
    EXPECT_EQ(Impl(edit)->SelStart(), c.wantStart) << c.start << "," << c.end;
    EXPECT_EQ(Impl(edit)->SelEnd(), c.wantEnd) << c.start << "," << c.end;
    EXPECT_EQ(Impl(edit)->Anchor(), c.wantStart);
  }
  edit->Release();
  IMLTextCtl* text = Make(false, u"abcdef");
  text->MLSetSelection(1, 3);
  // The plain text control ignores the call, and its selection stays at 0.
  EXPECT_EQ(Impl(text)->SelEnd(), 0);
  text->Release();
}

TEST_F(MLTextTest, LinesEndAtCRLFAndLoneCR) {
  IMLTextCtl* ml = Make(false, u"a\r\nb\rc\nd");
  ASSERT_EQ(Impl(ml)->VisibleLines(), 4);
  // CR LF ends one line but takes two positions: 'a' is at 0, the pair at 1 and 2, so 'b' starts
  // at 3. The line lengths leave the line ends out.
  const int32_t starts[] = {0, 3, 5, 7};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Impl(ml)->LineStart(i), starts[i]);
    EXPECT_EQ(Impl(ml)->LineLength(i), 1);
  }
  // Each line drawn at its box bottom - 2, one line height apart.
  std::vector<std::pair<std::string, int32_t>> drawn;
  for (const auto& t : draw.texts) drawn.emplace_back(t.text, t.y);
  const std::vector<std::pair<std::string, int32_t>> want{{"a", 38}, {"b", 58}, {"c", 78}, {"d", 98}};
  EXPECT_EQ(drawn, want);
  ml->Release();
}

TEST_F(MLTextTest, ScrollBarShownWithRangeTotalMinusRows) {
  // 100 pixels hold 4 rows of 20.
  IMLTextCtl* ml = Make(false, u"1\n2\n3\n4\n5\n6");
  IScrollBarCtl* bar = Impl(ml)->Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Impl(ml)->VisibleLines(), 4);
  const RECT inner = *ml->CtlGetInnerRect();
  EXPECT_EQ(inner.right, bar->CtlGetRect()->left - 1);
  for (int i = 0; i < 10; ++i) static_cast<CScrollBar*>(static_cast<IMObject*>(bar))->StepForward();
  EXPECT_EQ(bar->ScrollGetPos(), 2.0);
  EXPECT_EQ(Impl(ml)->FirstLine(), 2);
  EXPECT_EQ(Impl(ml)->LineStart(0), 4);

  // Fewer lines than rows: the bar goes and the inner rectangle widens.
  ml->MLSetTopLine(0);
  ml->MLGetText()->StrSet(u"1\n2");
  ml->CtlDraw();
  // The frame's right edge is 209. Without the bar the inner rectangle reaches to 2 pixels from
  // it.
  EXPECT_EQ(ml->CtlGetInnerRect()->right, 207);
  EXPECT_EQ(Impl(ml)->VisibleLines(), 2);
  ml->Release();
}

TEST_F(MLTextTest, TallControlAndLongLinesStayInsideTheTables) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"line\n";
  text += std::u16string(5000, u'w');
  // 3980 pixels would lay out 199 rows: the line table holds 128.
  IMLTextCtl* ml = Make(false, text.c_str(), 3980);
  EXPECT_EQ(Impl(ml)->VisibleLines(), ML_MAX_LINES);
  ml->MLSetTopLine(250);
  EXPECT_EQ(Impl(ml)->VisibleLines(), 51);  // 50 lines and the long one
  EXPECT_EQ(Impl(ml)->LineLength(50), 5000);
  // The caret at the end of the long line, and a click on it.
  ml->MLSetSelection(static_cast<int32_t>(text.size()), -1);
  Mouse(ml, MOUSE_LDOWN, 390, 20 + 50 * 20 + 5);
  // The long line starts at 300 * 5 = 1500. The click is 376 pixels into it, or 62.67 characters,
  // and the right half of a character rounds up to 63.
  EXPECT_EQ(Impl(ml)->SelStart(), 1500 + 63);
  ml->Release();
}

TEST_F(MLTextTest, PaintsSelectionAndCaret) {
  IMLTextCtl* ml = Make(true, u"abcdef\ngh");
  ml->MLSetSelection(1, 3);
  // Make has already drawn once; clearing leaves the next draw's output alone in the record.
  draw.Clear();
  ml->CtlDraw();
  // The selection cuts the first line into three pieces, "a", "bc" and "def", and "gh" is the
  // fourth. The selected piece has its own colour and starts one character, 6 pixels, after x 14.
  ASSERT_EQ(draw.texts.size(), 4u);
  EXPECT_EQ(draw.texts[0].text, "a");
  EXPECT_EQ(draw.texts[0].colour, 115u);
  EXPECT_EQ(draw.texts[1].text, "bc");
  EXPECT_EQ(draw.texts[1].colour, 117u);
  EXPECT_EQ(draw.texts[1].x, 14 + 6);
  EXPECT_EQ(draw.texts[2].text, "def");
  EXPECT_EQ(draw.texts[2].x, 14 + 18);
  EXPECT_EQ(draw.texts[3].text, "gh");
  const std::vector<RECT> sel = draw.FillsOf(116);
  ASSERT_EQ(sel.size(), 1u);
  // The fill spans the two selected characters, from 14 + 6 to 14 + 18.
  EXPECT_EQ(sel[0], (RECT{20, 20, 32, 41}));
  EXPECT_TRUE(draw.FillsOf(51).empty());  // no caret: not highlighted
  EXPECT_EQ(draw.frames, std::vector<int32_t>{5});
  EXPECT_EQ(draw.depth, 0);

  // Highlighted with the caret after a last line feed: the caret shows on
  // the empty line below.
  ml->CtlHighlight();
  // 9 is the end of the text, so Enter puts its line feed last and the caret on a third line,
  // whose top is at y 60.
  ml->MLSetSelection(9, 9);
  Keys(ml, {KEY_ENTER});
  draw.Clear();
  ml->CtlDraw();
  const std::vector<RECT> caret = draw.FillsOf(51);
  ASSERT_EQ(caret.size(), 1u);
  // The caret stands one pixel left of the text start and covers the lower 16 pixels of the line.
  EXPECT_EQ(caret[0], (RECT{13, 60 + 20 - 16, 13, 80}));
  ml->Release();
}

TEST_F(MLTextTest, Mouse) {
  // Characters are 6 pixels from x 14; lines 20 pixels from y 20.
  const std::vector<textctltest::MouseCase> cases = {
      {"press on a character's left half", {{MOUSE_LDOWN, 14 + 6 + 2, 45}}, 5, 5},
      {"press on its right half", {{MOUSE_LDOWN, 14 + 6 + 4, 45}}, 6, 6},
      {"press right of a line", {{MOUSE_LDOWN, 300, 25}}, 3, 3},
      {"press below the lines", {{MOUSE_LDOWN, 14, 95}}, 10, 10},
      {"drag back", {{MOUSE_LDOWN, 14 + 12, 45}, {MOUSE_LDRAG, 14 + 6, 25}}, 1, 6},
      {"drag on", {{MOUSE_LDOWN, 14 + 6, 25}, {MOUSE_LDRAG, 14 + 12, 65}}, 1, 10},
      {"drag back to the anchor",
       {{MOUSE_LDOWN, 14 + 6, 25}, {MOUSE_LDRAG, 14 + 18, 25}, {MOUSE_LDRAG, 14 + 6, 25}},
       1,
       1},
      {"double click", {{MOUSE_LDBLCLK, 14, 25}}, 0, 10},
      {"leave and right press do nothing", {{MOUSE_LEAVE, 14, 25}, {MOUSE_RDOWN, 14, 25}}, 0, 0},
  };
  PlayMouse<CMLText>(cases, [this] { return Make(true, u"abc\ndef\ngh"); });
  IMLTextCtl* ml = Make(true, u"abc");
  wmgr.cursors.clear();
  // Besides placing the caret, at (20 - 14) / 6 = 1, a press takes the focus, highlights the
  // control and sets the arrow cursor.
  Mouse(ml, MOUSE_LDOWN, 20, 25);
  EXPECT_EQ(wmgr.focus, ml);
  EXPECT_TRUE(ml->CtlIsHighlighted());
  EXPECT_EQ(wmgr.cursors, std::vector<int32_t>{WMCSR_ARROW});
  // Read-only: the edit only sets the cursor.
  ml->MLSetReadOnly(true);
  wmgr.cursors.clear();
  Mouse(ml, MOUSE_LDBLCLK, 20, 25);
  // Still the 1 of the earlier press; a double click that worked would have selected up to 3.
  EXPECT_EQ(Impl(ml)->SelEnd(), 1);
  EXPECT_EQ(wmgr.cursors, std::vector<int32_t>{WMCSR_ARROW});
  ml->Release();
}

TEST_F(MLTextTest, CtrlPPrintsTheTextUnchanged) {
  for (bool edit : {true, false}) {
    // Cleared on each round, so exactly one job must come from each kind of control.
    prn.jobs.clear();
    IMLTextCtl* ml = Make(edit, u"one\ntwo");
    Keys(ml, {16});
    EXPECT_EQ(Text(ml), "one\ntwo");
    ASSERT_EQ(prn.jobs.size(), 1u);
    EXPECT_EQ(prn.jobs[0].text, "one\ntwo");
    EXPECT_EQ(prn.jobs[0].face, "Arial");
    EXPECT_EQ(prn.jobs[0].lines, 60);
    ml->Release();
  }
  // Without a print manager nothing happens.
  SlotSwap none(hPrintMgrM, nullptr);
  IMLTextCtl* ml = Make(true, u"x");
  Keys(ml, {16});
  EXPECT_EQ(Text(ml), "x");
  ml->Release();
}

TEST_F(MLTextTest, SetTextAndTopLine) {
  IMLTextCtl* ml = Make(true, u"abc");
  // Kept just to compare pointers. It is not read after MLSetText, since the control may have let
  // it go by then.
  IStr* own = ml->MLGetText();
  // The caller's text is kept as given, not copied.
  IStr* mine = MakeStr(u"x\ny\nz\nw\nv\nu");
  ml->MLSetSelection(1, 2);
  ml->MLSetText(mine);
  EXPECT_EQ(ml->MLGetText(), mine);
  EXPECT_NE(ml->MLGetText(), own);
  EXPECT_EQ(Impl(ml)->SelEnd(), 0);
  ml->MLSetTopLine(3);
  EXPECT_EQ(Impl(ml)->LineStart(0), 6);
  EXPECT_EQ(Impl(ml)->Bar()->ScrollGetPos(), 3.0);
  ml->MLSetText(mine);  // the same text again keeps it alive
  // Setting a text returns to the first line even when it is the same text; the top line was 3
  // before.
  EXPECT_EQ(Impl(ml)->FirstLine(), 0);
  // Six letters and five line feeds: reading the length shows that the string is still alive and
  // unchanged.
  EXPECT_EQ(mine->StrLen(), 11u);
  EXPECT_EQ(AsU32(ml->Msg(MSG_DbOType, 0)), CTLTYPE_MLTEXT);
  EXPECT_TRUE(ml->MLIsMLText());
  ml->Release();  // releases `mine`, which it owns in place of its own
}

TEST_F(MLTextTest, TemplateKeywords) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  struct Case {
    const char16_t* text;
    bool made;
  };
  // Both keywords take the same fields. The last case breaks off after the id, and a template
  // without its parent and rectangle must make nothing.
  const Case cases[] = {
      {u"MLEDIT,31,PARENT,0,0,100,100,0\nEND", true},
      {u"MLTEXT,31,PARENT,0,0,100,100,0\nEND", true},
      {u"MLEDIT,31\nEND", false},
  };
  for (const Case& c : cases) {
    MSGS_MakeFromTemplate r{win.Ctl(), c.text};
    auto* ml = static_cast<IMLTextCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(ml != nullptr, c.made) << textctltest::Narrow(c.text);
    // A null result is right for the last case, and the checks below need a control.
    if (!ml) continue;
    EXPECT_EQ(ml->DbId(), 31u);
    EXPECT_TRUE(ml->MLIsMLText());
    ASSERT_NE(ml->MLGetText(), nullptr);
    EXPECT_EQ(ml->MLGetText()->StrLen(), 0u);
    ml->Release();
  }
  mgr->Release();
}

}  // namespace

}  // namespace ml_text_test
