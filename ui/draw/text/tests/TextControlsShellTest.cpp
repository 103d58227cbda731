// The text controls in a real framework window on the headless back end,
// with the font registry's own font, the real drawing context and the
// platform's clipboard: the wrapping edit breaks its rows after spaces and
// copies and pastes through the clipboard; the multi-line edit lays out and
// paints; the data grid edits a cell through the cell editor.
#include <string>

#include "draw/text/MLTextImpl.h"
#include "draw/text/RTEditImpl.h"
#include "tarnw/TextControls.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace text_controls_shell_test {

namespace {

using shelltest::ShellTest;

class TextControlsShell : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The font registry; the window manager releases it with its other
    // managers.
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    win = Make(WINTYPE_DOCUMENT, 100, 100, 400, 300);
    ASSERT_NE(win, nullptr);
  }
  void TearDown() override {
    if (win) static_cast<IWindow*>(static_cast<IMObject*>(win))->WinClose();
    Pump();
    ShellTest::TearDown();
  }
  void Layout() {
    win->Msg(MSG_WinLayout, 0);
    win->Msg(MSG_WinDraw, 0);
  }
  std::u16string PasteText() {
    auto* s = static_cast<IStr*>(Send(MSG_WMgrPasteText));
    if (!s) return u"(null)";
    std::u16string out(s->StrPtr(), s->StrLen());
    s->Release();
    return out;
  }
  void CopyText(const char16_t* text) {
    IStr* s = MakeStr(text);
    Send(MSG_WMgrCopyText, MpPtr(s));
    s->Release();
  }

  CWindowM* win = nullptr;
};

TEST_F(TextControlsShell, WrappingEditWithTheRegistryFontAndTheClipboard) {
  ASSERT_NE(pgp[hIntFontMgr], nullptr);
  const std::u16string text = u"The quick brown fox jumps over the lazy dog, again and again and again.";
  IStr* s = MakeStr(text.c_str());
  CTRLLOC loc{CTRLLOC_PARENT, 10, 10, 160, 250, 0};
  IMLTextCtl* rt = MakeRTEdit(AsControl(win), 5, &loc, s);
  ASSERT_NE(rt, nullptr);
  Layout();
  auto* impl = static_cast<CRTEdit*>(static_cast<IMObject*>(rt));
  ASSERT_GE(impl->BoxCount(), text.size());
  // Rows start at one x and every row but the first begins after a space.
  int rows = 1;
  const int32_t x0 = impl->Box(0).left;
  for (uint32_t k = 1; k < text.size(); ++k) {
    if (impl->Box(k).top == impl->Box(k - 1).top) continue;
    ++rows;
    EXPECT_EQ(impl->Box(k).left, x0) << k;
    EXPECT_EQ(text[k - 1], u' ') << k;
    if (k >= 2) {
      EXPECT_LE(impl->Box(k - 2).right, rt->CtlGetInnerRect()->right) << k;
    }
  }
  EXPECT_GE(rows, 3) << "150 pixels cannot hold the sentence";
  EXPECT_EQ(impl->RowCount(), rows + 1);

  // Copy everything, then paste a CR LF text at the end.
  rt->CtlKey(1);
  rt->CtlKey(3);
  EXPECT_EQ(PasteText(), text);
  CopyText(u"new\r\nline");
  rt->CtlKey(KEY_PAGEDOWN);
  rt->CtlKey(22);
  EXPECT_EQ(std::u16string(s->StrPtr()), text + u"new\nline");
  rt->Release();
  s->Release();
}

TEST_F(TextControlsShell, MultiLineEditPaintsWithTheRealContext) {
  CTRLLOC loc{CTRLLOC_PARENT, 10, 10, 300, 120, 0};
  IMLTextCtl* ml = MakeMLEdit(AsControl(win), 6, &loc, nullptr);
  ASSERT_NE(ml, nullptr);
  for (const char16_t c : std::u16string(u"first line")) ml->CtlKey(c);
  ml->CtlKey(KEY_ENTER);
  for (const char16_t c : std::u16string(u"second")) ml->CtlKey(c);
  Layout();
  auto* impl = static_cast<CMLText*>(static_cast<IMObject*>(ml));
  EXPECT_EQ(std::u16string(ml->MLGetText()->StrPtr()), u"first line\nsecond");
  EXPECT_EQ(impl->VisibleLines(), 2);
  EXPECT_EQ(impl->LineStart(1), 11);
  EXPECT_EQ(impl->SelStart(), 17);
  // A click at the left of the second line puts the caret at its start.
  const RECT r = *ml->CtlGetRect();
  MOUSEPKT p{MOUSE_LDOWN, r.left + 4, r.top + 30, 0, ml, AsControl(win), 0, 0, 0};
  ml->CtlMouse(&p);
  EXPECT_EQ(impl->SelStart(), 11);
  ml->Release();
}

TEST_F(TextControlsShell, DataGridEditsACellThroughTheCellEditor) {
  CTRLLOC loc{CTRLLOC_PARENT, 10, 10, 310, 210, 0};
  IDataGridCtl* g = MakeDataGrid(AsControl(win), 3, &loc);
  ASSERT_NE(g, nullptr);
  g->GrdInsCols(0, 2);
  g->GrdInsRows(-1, 2);
  g->GrdSetText(1, 0, u"abc");
  Layout();
  MSGS_GrdInt edit{1, 0, 1};
  g->Msg(MSG_GrdEditCell, MpPtr(&edit));
  // Select all, copy, type over it, paste it back after, then Esc restores;
  // the caret stays where it was, within the restored text.
  g->CtlKey(3);
  EXPECT_EQ(PasteText(), u"abc");
  g->CtlKey('x');
  g->CtlKey(22);
  EXPECT_EQ(std::u16string(g->GrdText(1, 0)), u"xabc");
  g->CtlKey(KEY_ESC);
  EXPECT_EQ(std::u16string(g->GrdText(1, 0)), u"abc");
  g->CtlKey('!');
  g->CtlKey(KEY_ENTER);
  EXPECT_EQ(std::u16string(g->GrdText(1, 0)), u"abc!");
  EXPECT_FALSE(g->CtlKey('y')) << "Enter ended the edit";
  g->Release();
}

}  // namespace

}  // namespace text_controls_shell_test
