// The wrapping edit control over a font of 6-pixel characters: wrapping as a
// table of cases, keys and selections, visual rows and columns, the mouse on
// the glyph boxes (also when scrolled past a wrapped paragraph), the
// clipboard, printing, line ends and the template keyword.
#include <memory>
#include <string>
#include <vector>

#include "TextCtlTestUtil.h"
#include "draw/text/RTEditImpl.h"
#include "tarnw/Font.h"

namespace rt_edit_test {

namespace {

using ctltest::SlotSwap;
using textctltest::Narrow;
using textctltest::S;

// Rows drawn by the fonts of one registry.
struct FontLog {
  // One entry for each MSG_FontDrawSel, in drawing order, with a row's line feed kept in its
  // string. Make clears it before its own draw, so a test sees just the rows drawn since.
  std::vector<std::string> rows;
  int32_t size = 0;
};

// An interface font whose characters are 6 pixels wide and 16 high, and
// whose boxes and caret box follow the framework's font.
class FakeFont : public IMObject {
 public:
  // The log is borrowed from the registry that opened the font, so the registry has to outlive the
  // font.
  explicit FakeFont(FontLog* log) : m_log(log) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case FTFontMsg::MSG_FontSetSize:
        m_log->size = reinterpret_cast<const MSGS_FontSetSize*>(mp)->ascent;
        return nullptr;
      // Answers how many characters fit in maxWidth, and knows nothing of words: breaking after a
      // space is left to the control. With maxWidth from 60 to 65 ten characters fit, as the
      // eleventh would bring the sum to 66.
      case FTFontMsg::MSG_FontFit: {
        const auto* r = reinterpret_cast<const MSGS_FontFitChars*>(mp);
        int32_t i = 0, sum = 0;
        for (; i < r->n && r->text[i]; ++i) {
          // A line feed ends the row and counts in it, before the width is checked. It therefore
          // still belongs to a row that is already full.
          if (r->text[i] == u'\n') {
            *r->count = i + 1;
            return nullptr;
          }
          if (sum + 6 > r->maxWidth) break;
          sum += 6;
        }
        *r->count = i;
        return nullptr;
      }
      // Logs the row and appends one box per character to the caller's cells, so the order of the
      // boxes follows the order of the text. Right and bottom edges are inclusive: a character at
      // x 14 spans 14 to 19, the next starts at 20.
      case FTFontMsg::MSG_FontDrawSel: {
        const auto* r = reinterpret_cast<const MSGS_FontEditLine*>(mp);
        m_log->rows.push_back(Narrow(std::u16string(r->first, static_cast<size_t>(r->count))));
        int32_t x = r->pos[0];
        const int32_t y = r->pos[1];
        for (int32_t i = 0; i < r->count; ++i, x += 6) {
          RECT cell{x, y, x + 5, y + 15};
          // The box of a line feed reaches far to the right, so a point beyond the row's text
          // still falls in it.
          if (r->first[i] == u'\n') cell.right += 10000;
          r->cells->ArAppend(&cell, 1);
        }
        const char16_t* end = r->first + r->count;
        // A caret at the very end of the text has no character to sit on, so it gets a zero-width
        // box of its own. This reads the character after the row, so the text must be
        // zero-terminated.
        if (r->selStart == r->selEnd && r->selStart == end && *end == 0) {
          const RECT cell{x, y, x, y + 15};
          r->cells->ArAppend(&cell, 1);
        }
        // Hands the x after the last character back to the caller; y stays as it was.
        r->pos[0] = x;
        return nullptr;
      }
    }
    return nullptr;
  }

 private:
  FontLog* m_log;
};

class FakeFonts : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == IntFontMgrMsg::MSG_FontOpen) {
      ++opened;
      // Each open makes a new font, but they share one log, so rows of several controls in a test
      // end up in one list.
      return new FakeFont(&log);
    }
    return nullptr;
  }
  FontLog log;
  int opened = 0;
};

class RTEditTest : public textctltest::TextCtlTest {
 protected:
  void SetUp() override {
    TextCtlTest::SetUp();
    fontSlot = std::make_unique<SlotSwap>(hIntFontMgr, &fonts);
    win.SetOuter({0, 0, 399, 999});
  }
  // Undoes SetUp in reverse. The strings go first; each test has released its controls by then.
  void TearDown() override {
    for (IStr* s : strs) s->Release();
    fontSlot.reset();
    TextCtlTest::TearDown();
  }
  // A control whose rows hold 10 characters (x from 14, rows 16 high from
  // y 28), `h` pixels high, over a string of the test's.
  IMLTextCtl* Make(const char16_t* text, int32_t h = 400) {
    // The test keeps its own reference in strs until TearDown, so the string outlives the control
    // that edits it.
    IStr* s = MakeStr(text);
    strs.push_back(s);
    IMLTextCtl* c = MakeRTEdit(win.Ctl(), 21, nullptr, s);
    EXPECT_NE(c, nullptr);
    // Edges are inclusive, hence the -1: with h 400 the control covers y 20 to 419.
    RECT r{10, 20, 78, 20 + h - 1};
    c->CtlResize(&r);
    c->CtlSetNotify(&owner);
    // Drops rows that resizing may have drawn, so the log holds one full draw. That draw also
    // makes the font hand out the character boxes.
    fonts.log.rows.clear();
    c->CtlDraw();
    return c;
  }
  // The cast is unchecked: it holds only for a control that MakeRTEdit made.
  static CRTEdit* Impl(IMLTextCtl* c) { return static_cast<CRTEdit*>(static_cast<IMObject*>(c)); }
  // Selects s..e with the anchor at s, through the keys.
  void Select(IMLTextCtl* c, int32_t s, int32_t e) {
    // Page up first brings the caret to 0 from wherever it was. For 2..5 the keys are then two
    // plain rights, which set the anchor, and three with Shift, which leave the caret at 5. With s
    // equal to e the result is a bare caret.
    std::vector<uint32_t> keys{KEY_PAGEUP};
    for (int32_t i = 0; i < s; ++i) keys.push_back(KEY_RIGHT);
    for (int32_t i = s; i < e; ++i) keys.push_back(KEY_RIGHT | S);
    Keys(c, keys);
  }

  FakeFonts fonts;
  std::vector<IStr*> strs;
  std::unique_ptr<SlotSwap> fontSlot;
};

TEST_F(RTEditTest, Wrapping) {
  struct Case {
    const char16_t* text;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {u"hello world foo", {"hello ", "world foo"}},
      {u"abcdefghijklmno", {"abcdefghij", "klmno"}},
      {u"abcdefghij", {"abcdefghij"}},
      {u"ab\ncd", {"ab\n", "cd"}},
      {u"a bcdefghijklm", {"a ", "bcdefghijk", "lm"}},
      {u"abcdefghij klm", {"abcdefghij ", "klm"}},
      {u" abcdefghijk", {" abcdefghi", "jk"}},
      {u"one two three four", {"one two ", "three four"}},
      {u"", {""}},
  };
  for (const Case& c : cases) {
    IMLTextCtl* rt = Make(c.text);
    EXPECT_EQ(fonts.log.rows, c.rows) << Narrow(c.text);
    // The row count is one more than the rows drawn, except for an empty text: "hello world foo"
    // draws two rows and counts 3, while "" draws one empty row and counts 1.
    EXPECT_EQ(Impl(rt)->RowCount(), static_cast<int32_t>(c.rows.size()) + (c.rows[0].empty() ? 0 : 1));
    EXPECT_EQ(fonts.log.size, 16);
    rt->Release();
  }
}

TEST_F(RTEditTest, KeysAndSelections) {
  struct Case {
    const char* name;
    const char16_t* text;
    // The selection set up before the keys; its caret is at end, its anchor at start.
    int32_t start, end;
    std::vector<uint32_t> keys;
    const char* wantText;
    int32_t wantStart, wantEnd;
  };
  // In "hello world foo" the rows start at offsets 0 and 6. Offset 8 is column 2 of the second
  // row, so up lands on 2. End on the first row stops at 5, before the space, because 6 is already
  // the start of the next row.
  const Case cases[] = {
      {"ctrl+a", u"hello world", 2, 2, {1}, "hello world", 0, 11},
      {"left", u"abc", 2, 2, {KEY_LEFT}, "abc", 1, 1},
      {"left from a selection's end", u"abcdef", 2, 5, {KEY_LEFT}, "abcdef", 4, 4},
      {"left at 0", u"abc", 0, 0, {KEY_LEFT}, "abc", 0, 0},
      {"right at the end", u"abc", 3, 3, {KEY_RIGHT}, "abc", 3, 3},
      {"shift+left", u"abcdef", 3, 3, {KEY_LEFT | S}, "abcdef", 2, 3},
      {"shift+left twice", u"abcdef", 3, 3, {KEY_LEFT | S, KEY_LEFT | S}, "abcdef", 1, 3},
      {"shift+left, shift+right",
       u"abcdef",
       3,
       3,
       {KEY_LEFT | S, KEY_LEFT | S, KEY_RIGHT | S},
       "abcdef",
       2,
       3},
      {"shift+right grows", u"abcdef", 1, 1, {KEY_RIGHT | S, KEY_RIGHT | S}, "abcdef", 1, 3},
      {"home on the second row", u"hello world foo", 8, 8, {KEY_HOME}, "hello world foo", 6, 6},
      {"home after a one-glyph row", u"\nbcd", 3, 3, {KEY_HOME}, "\nbcd", 1, 1},
      {"shift+home", u"hello world foo", 8, 8, {KEY_HOME | S}, "hello world foo", 6, 8},
      {"end of a wrapped row", u"hello world foo", 2, 2, {KEY_END}, "hello world foo", 5, 5},
      {"end of the last row", u"hello world foo", 8, 8, {KEY_END}, "hello world foo", 15, 15},
      {"end before a line feed", u"ab\ncd", 1, 1, {KEY_END}, "ab\ncd", 2, 2},
      {"up keeps the column", u"hello world foo", 8, 8, {KEY_UP}, "hello world foo", 2, 2},
      {"down keeps the column", u"hello world foo", 2, 2, {KEY_DOWN}, "hello world foo", 8, 8},
      {"down then up", u"hello world foo", 3, 3, {KEY_DOWN, KEY_UP}, "hello world foo", 3, 3},
      {"down from the last row", u"hello world foo", 8, 8, {KEY_DOWN}, "hello world foo", 8, 8},
      {"up to a shorter row", u"ab\nhello", 7, 7, {KEY_UP}, "ab\nhello", 2, 2},
      {"up at the start", u"abc", 0, 0, {KEY_UP}, "abc", 0, 0},
      {"shift+down", u"hello world foo", 2, 2, {KEY_DOWN | S}, "hello world foo", 2, 8},
      {"page up and down", u"ab\ncd\nef", 4, 4, {KEY_PAGEDOWN}, "ab\ncd\nef", 8, 8},
      {"shift+page up", u"ab\ncd\nef", 4, 4, {KEY_PAGEUP | S}, "ab\ncd\nef", 0, 4},
      {"backspace", u"abc", 2, 2, {KEY_BACK}, "ac", 1, 1},
      {"backspace at 0", u"abc", 0, 0, {KEY_BACK}, "abc", 0, 0},
      {"backspace a selection", u"abcdef", 1, 4, {KEY_BACK}, "aef", 1, 1},
      {"delete before the last character", u"abc", 2, 2, {KEY_DELETE}, "ab", 2, 2},
      {"delete at the end", u"abc", 3, 3, {KEY_DELETE}, "abc", 3, 3},
      {"enter inserts a line feed", u"abcd", 2, 2, {KEY_ENTER}, "ab\ncd", 3, 3},
      {"shift+enter and esc do nothing", u"abcd", 1, 3, {KEY_ENTER | S, KEY_ESC}, "abcd", 1, 3},
      {"ctrl+y and ctrl+z do nothing", u"abcd", 2, 2, {25, 26}, "abcd", 2, 2},
      {"typing replaces the selection", u"abcdef", 1, 3, {'x', 'y'}, "axydef", 3, 3},
      {"tab is text", u"ab", 1, 1, {KEY_TAB}, "a\tb", 2, 2},
      {"key codes are not text", u"ab", 1, 2, {KEY_INSERT, 0xF101, 2}, "ab", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMLTextCtl* rt = Make(c.text);
    Select(rt, c.start, c.end);
    // Checks the starting selection first, so that a fault in Select is not taken for one in the
    // keys under test.
    ASSERT_EQ(Impl(rt)->SelStart(), c.start);
    ASSERT_EQ(Impl(rt)->SelEnd(), c.end);
    Keys(rt, c.keys);
    EXPECT_EQ(Text(rt), c.wantText);
    EXPECT_EQ(Impl(rt)->SelStart(), c.wantStart);
    EXPECT_EQ(Impl(rt)->SelEnd(), c.wantEnd);
    rt->Release();
  }
}

TEST_F(RTEditTest, ClipboardAndNotifications) {
  IMLTextCtl* rt = Make(u"hello world");
  Select(rt, 0, 5);
  Keys(rt, {3});
  EXPECT_EQ(Narrow(wmgr.clip), "hello");
  EXPECT_EQ(owner.changes, 0);
  // A cut changes the text and notifies the owner once, whereas the copy before it did not.
  Keys(rt, {24});
  EXPECT_EQ(Text(rt), " world");
  EXPECT_EQ(owner.changes, 1);
  // Pasted line ends become line feeds.
  wmgr.clip = u"a\r\nb";
  Keys(rt, {KEY_PAGEDOWN, 22});
  EXPECT_EQ(Text(rt), " worlda\nb");
  // Six characters of " world" and three pasted ones: CR LF counts as a single line feed,
  // otherwise the caret would be at 10.
  EXPECT_EQ(Impl(rt)->SelStart(), 9);
  EXPECT_EQ(owner.changes, 2);
  // An empty clipboard: the selection goes, nothing comes.
  wmgr.hasClip = false;
  // Removes " wo" from " worlda\nb". The paste brings nothing, but losing the selection is still
  // one change.
  Select(rt, 0, 3);
  Keys(rt, {22});
  EXPECT_EQ(Text(rt), "rlda\nb");
  EXPECT_EQ(owner.changes, 3);
  Keys(rt, {22, 3});  // nothing selected, nothing to paste
  EXPECT_EQ(owner.changes, 3);
  Keys(rt, {'q'});
  EXPECT_EQ(owner.changes, 4);
  rt->Release();
}

TEST_F(RTEditTest, PrintsWithCtrlP) {
  IMLTextCtl* rt = Make(u"one\ntwo");
  Keys(rt, {16});
  EXPECT_EQ(Text(rt), "one\ntwo");
  // Stops here if nothing was printed, since the next lines read the first job.
  ASSERT_EQ(prn.jobs.size(), 1u);
  EXPECT_EQ(prn.jobs[0].text, "one\ntwo");
  EXPECT_EQ(prn.jobs[0].face, "Arial");
  EXPECT_EQ(prn.jobs[0].lines, 56);
  rt->Release();
}

TEST_F(RTEditTest, TextLineEndsBecomeLineFeeds) {
  IMLTextCtl* rt = Make(u"a\r\nb\rc");
  EXPECT_EQ(Text(rt), "a\nb\nc");
  // The caret and anchor start at the end of the converted text, five characters rather than the
  // six given.
  EXPECT_EQ(Impl(rt)->SelStart(), 5);
  EXPECT_EQ(Impl(rt)->Anchor(), 5);
  IStr* other = MakeStr(u"x\r\ny");
  strs.push_back(other);
  rt->MLSetText(other);
  // The control takes the caller's string itself, not a copy, and converts its line ends in place.
  EXPECT_EQ(rt->MLGetText(), other);
  EXPECT_EQ(Narrow(other->StrPtr()), "x\ny");
  EXPECT_EQ(Impl(rt)->SelEnd(), 3);
  EXPECT_EQ(AsU32(rt->Msg(MSG_DbOType, 0)), CTLTYPE_MLTEXT);
  EXPECT_TRUE(rt->MLIsMLText());
  rt->Release();
  // Setting another text keeps the font that was opened for the control.
  EXPECT_EQ(fonts.opened, 1);
}

TEST_F(RTEditTest, Mouse) {
  // "hello " on the row at y 28, "world foo" at y 44; x from 14.
  const std::vector<textctltest::MouseCase> cases = {
      {"left half of a glyph", {{MOUSE_LDOWN, 14 + 36 + 1, 50}}, 12, 12},
      {"right half", {{MOUSE_LDOWN, 14 + 36 + 4, 50}}, 13, 13},
      {"right of a wrapped row", {{MOUSE_LDOWN, 200, 30}}, 5, 5},
      {"below the text", {{MOUSE_LDOWN, 20, 300}}, 15, 15},
      {"drag on", {{MOUSE_LDOWN, 14 + 12, 30}, {MOUSE_LDRAG, 14 + 12, 50}}, 2, 8},
      {"drag back and release", {{MOUSE_LDOWN, 14 + 12, 30}, {MOUSE_LUP, 14, 30}}, 0, 2},
      {"double click", {{MOUSE_LDBLCLK, 14, 30}}, 0, 15},
  };
  // Every case gets a fresh control. On the second row the character at offset 12 spans x 50 to
  // 55: a press at 51 puts the caret before it, at 12, and one at 54 after it, at 13. Right of the
  // wrapped first row the caret goes to 5, before the space, as with End.
  PlayMouse<CRTEdit>(cases, [this] { return Make(u"hello world foo"); });
  IMLTextCtl* rt = Make(u"abc");
  wmgr.cursors.clear();
  Mouse(rt, MOUSE_LDOWN, 20, 30);
  EXPECT_EQ(wmgr.focus, rt);
  EXPECT_EQ(wmgr.cursors, (std::vector<int32_t>{WMCSR_ARROW, WMCSR_IBEAM}));
  rt->Release();
}

TEST_F(RTEditTest, ScrolledPastAWrappedParagraph) {
  // The first drawn row is the second row of the first paragraph: clicks map
  // from that row's own offset.
  IMLTextCtl* rt = Make(u"hello world foo\nnext");
  // The rows are "hello ", "world foo" with its line feed, and "next"; the top is now the second,
  // at y 28.
  rt->MLSetTopLine(1);
  EXPECT_EQ(fonts.log.rows.back(), "next");
  Mouse(rt, MOUSE_LDOWN, 15, 30);
  EXPECT_EQ(Impl(rt)->SelStart(), 6);
  Mouse(rt, MOUSE_LDOWN, 15, 46);
  // The first paragraph with its line feed is 16 characters long, so "next" starts at 16.
  EXPECT_EQ(Impl(rt)->SelStart(), 16);
  rt->Release();
}

TEST_F(RTEditTest, ScrollBarAndWheel) {
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"r\n";
  // 100 pixels show 5 rows; 20 rows do not fit.
  IMLTextCtl* rt = Make(text.c_str(), 100);
  IScrollBarCtl* bar = Impl(rt)->Bar();
  // Twenty rows of "r" and the empty one after the last line feed.
  EXPECT_EQ(Impl(rt)->RowCount(), 21);
  EXPECT_EQ(rt->CtlGetInnerRect()->right, bar->CtlGetRect()->left - 1);
  // Cleared so that the five rows counted below come from the redraw that the wheel causes. Rows
  // start at y 28 and the control ends at 119; a sixth row would reach 123.
  fonts.log.rows.clear();
  Mouse(rt, MOUSE_WHEEL, 20, 30, -120);
  EXPECT_EQ(Impl(rt)->FirstRow(), 3);
  EXPECT_EQ(bar->ScrollGetPos(), 3.0);
  EXPECT_EQ(fonts.log.rows.size(), 5u);
  Mouse(rt, MOUSE_WHEEL, 20, 30, 120);
  // The first turn up returns from 3 to 0; this second one must stop there and not go negative.
  Mouse(rt, MOUSE_WHEEL, 20, 30, 120);
  EXPECT_EQ(Impl(rt)->FirstRow(), 0);
  rt->MLSetTopLine(20);
  Mouse(rt, MOUSE_WHEEL, 20, 30, -120);
  EXPECT_EQ(Impl(rt)->FirstRow(), 20);  // 23 would reach the row count
  rt->Release();

  // A short text: no bar.
  rt = Make(u"short");
  // With no bar the inner rectangle keeps the control's own right edge.
  EXPECT_EQ(rt->CtlGetInnerRect()->right, 78);
  rt->Release();
}

TEST_F(RTEditTest, TemplateKeyword) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  MSGS_MakeFromTemplate r{win.Ctl(), u"RTEDIT,44,PARENT,0,0,100,100,0\nEND"};
  auto* rt = static_cast<IMLTextCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->DbId(), 44u);
  EXPECT_EQ(rt->MLGetText(), nullptr);
  // Without a text it paints nothing and ignores keys.
  RECT box{0, 0, 99, 99};
  rt->CtlResize(&box);
  fonts.log.rows.clear();
  rt->CtlDraw();
  rt->CtlKey('a');
  EXPECT_TRUE(fonts.log.rows.empty());
  rt->Release();
  // The line stops after the id, with no placement fields, so no control is made and the answer is
  // null.
  MSGS_MakeFromTemplate bad{win.Ctl(), u"RTEDIT,44\nEND"};
  EXPECT_EQ(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&bad)), nullptr);
  mgr->Release();
}

}  // namespace

}  // namespace rt_edit_test
