// The in-place text editor with a stand-in processor that lays the text out
// one 10-pixel cell a character, a stand-in clipboard and Shift key, and an
// entity that hears each change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tarne.h"
#include "tarne/GTextEdit.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace g_text_edit_test {

namespace {

// Stands in for a system object: it logs the id of each message and replies through the lambda a
// test installs, or null when there is none.
class Stub : public IMObject {
 public:
  std::function<void*(MSGID, MPPTR)> answer;
  std::vector<MSGID> ids;
  const std::thread::id owner = std::this_thread::get_id();
  void* Msg(MSGDISPATCH) override {
    // A call from another thread gets null before the log is touched, so ids needs no lock. The
    // owner is the thread that constructed the stub.
    if (std::this_thread::get_id() != owner) return nullptr;
    ids.push_back(idMsg);
    return answer ? answer(idMsg, mp) : nullptr;
  }
  // The stubs are members of the fixture, so a Release from the code under test must not destroy
  // them.
  void Release() override {}
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (MSGID i : ids) n += i == id;
    return n;
  }
};

class GTextEditTest : public ::testing::Test {
 public:  // the case table's steps drive the fixture
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    // Taken after InitConApp, so that TearDown puts back whatever manager the start-up left in the
    // slot.
    saved = pgp[hWinMgr];
    pgp[hWinMgr] = &wm;
    wm.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_WMgrIsShiftDown) return RtnBool(shift);
      // An empty clipboard answers null instead of an empty string; otherwise each paste gets a
      // newly made string.
      if (id == MSG_WMgrPasteText) return clipboard.empty() ? nullptr : MakeStr(clipboard.c_str());
      if (id == MSG_WMgrCopyText) {
        copied = reinterpret_cast<IStr*>(mp)->StrPtr();
        return RtnBool(true);
      }
      return nullptr;
    };
    // One cell a character, left to right on one row.
    proc.answer = [](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_GPTextBox) return nullptr;
      const auto* r = reinterpret_cast<const MSGS_GPTextBox*>(mp);
      // A request without a cell index still succeeds, it just records nothing. Otherwise
      // character i covers x from 10i to 10i + 10, so the third character of "abcd" spans 20 to
      // 30.
      if (auto* cells = static_cast<ITxIndex*>(r->cells)) {
        const uint32_t n = r->text->StrLen();
        cells->TxReset(n);
        for (uint32_t i = 0; i < n; ++i)
          cells->TxAddCell(RECT{int32_t(i) * 10, 0, int32_t(i) * 10 + 10, 20}, i, 0, 0);
      }
      return RtnBool(true);
    };
  }
  // The editor goes before the text it edits, and the saved window manager is back in its slot
  // before the shutdown message is sent.
  void TearDown() override {
    if (editor) editor->Release();
    if (text) text->Release();
    pgp[hWinMgr] = saved;
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }

  // The editor changes this same string in place, which is why Text() can read the result from it.
  // Both pointers are overwritten here, so a test that opens twice must release the earlier pair
  // first.
  void Open(const char16_t* initial, bool singleLine = false) {
    text = MakeStr(initial);
    editor = MakeGTextEdit(nullptr, text, singleLine);
    ASSERT_NE(editor, nullptr);
    Lay();
  }
  // The object draws its text through the editor, which refills the cells.
  void Lay() {
    const GPOINT2D box[2] = {{0, 0}, {100, 20}};
    MSGS_GTEDraw d{reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&proc)), nullptr, 2.5, text, box, 0, 0};
    editor->Msg(MSG_GTEDraw, MpPtr(&d));
  }
  int32_t Key(uint32_t k) { return AsInt(editor->Msg(MSG_GTEKey, MpU32(k))); }
  // The fixed y of 5 lies inside the single row, which spans 0 to 20, so only x decides which cell
  // is hit.
  int32_t Mouse(int32_t kind, int32_t x = 0) {
    MOUSEPKT p{kind, x, 5, 0, nullptr, nullptr, 0, 0, 0};
    return AsInt(editor->Msg(MSG_GTEMouse, MpPtr(&p)));
  }
  // Each key must leave the editor running, so keys that end the edit go through Key instead.
  void Type(const char16_t* s) {
    for (; *s; ++s) EXPECT_EQ(Key(*s), GTE_GOON);
  }
  std::u16string Text() const { return text->StrPtr(); }
  // A double click at x 0 selects the whole text, even across a line end, as the cutting case
  // shows. The cells are laid out afresh first because earlier typing may have changed the text.
  void SelectAll() {
    Lay();
    EXPECT_EQ(Mouse(MOUSE_LDBLCLK), GTE_GOON);
    Mouse(MOUSE_LUP);
  }

  Stub wm, proc;
  IMObject* saved = nullptr;
  bool shift = false;
  std::u16string clipboard, copied;
  IStr* text = nullptr;
  IGTextEdit* editor = nullptr;
};

TEST_F(GTextEditTest, OpeningNormalisesTheTextAndRegistersTheEditor) {
  // The literal is split because a hex escape takes in every hex digit after it: joined, the c
  // would become part of the character code.
  Open(
      u"a\r\nb\xF200"
      u"c");
  EXPECT_EQ(Text(), u"a\nbc");
  EXPECT_EQ(pgp[hTextEditPaint], static_cast<IMObject*>(editor));
  editor->Release();
  editor = nullptr;
  EXPECT_EQ(pgp[hTextEditPaint], nullptr);
  EXPECT_EQ(MakeGTextEdit(nullptr, nullptr, false), nullptr);
}

TEST_F(GTextEditTest, TypingDeletingAndEnding) {
  struct Case {
    const char* name;
    const char16_t* initial;
    std::function<void(GTextEditTest&)> steps;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"typing appends at the caret", u"", [](GTextEditTest& t) { t.Type(u"ab"); }, u"ab"},
      {"Backspace at 0 without a selection changes nothing", u"xy",
       [](GTextEditTest& t) { EXPECT_EQ(t.Key(8), GTE_GOON); }, u"xy"},
      {"Backspace after typing removes the last character", u"",
       [](GTextEditTest& t) {
         t.Type(u"abc");
         t.Key(8);
       },
       u"ab"},
      {"Delete at the end changes nothing", u"",
       [](GTextEditTest& t) {
         t.Type(u"ab");
         t.Key(127);
       },
       u"ab"},
      {"typing over a selection replaces it", u"hello",
       [](GTextEditTest& t) {
         t.SelectAll();
         t.Type(u"Q");
       },
       u"Q"},
      {"Backspace on a selection deletes only the selection", u"hello",
       [](GTextEditTest& t) {
         t.SelectAll();
         t.Key(8);
       },
       u""},
      {"pasting CR LF text inserts LF line ends", u"",
       [](GTextEditTest& t) {
         t.clipboard = u"one\r\ntwo";
         t.Key(22);
       },
       u"one\ntwo"},
      {"cutting a selection copies it and leaves nothing", u"a\nb",
       [](GTextEditTest& t) {
         t.SelectAll();
         t.Key(24);
         // The copy carries CR LF line ends although the edited text holds only LF, the reverse of
         // what pasting does.
         EXPECT_EQ(t.copied, u"a\r\nb");
       },
       u""},
      {"Shift+Enter in a multi-line editor types a line end", u"",
       [](GTextEditTest& t) {
         t.Type(u"a");
         t.shift = true;
         EXPECT_EQ(t.Key(13), GTE_GOON);
         t.Type(u"b");
       },
       u"a\nb"},
      {"Esc after typing restores the text and ends", u"start",
       [](GTextEditTest& t) {
         t.Type(u"xyz");
         EXPECT_EQ(t.Key(27), GTE_CANCELLED);
       },
       u"start"},
  };
  // All cases share one fixture, so the editor, text, Shift state and clipboard are reset by hand
  // after each one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.initial);
    c.steps(*this);
    EXPECT_EQ(Text(), c.expected);
    editor->Release();
    editor = nullptr;
    text->Release();
    text = nullptr;
    shift = false;
    clipboard.clear();
    copied.clear();
  }
}

TEST_F(GTextEditTest, EnterAndRightClickEnd) {
  const struct {
    const char* name;
    bool singleLine, shift;
    int32_t answer;
  } cases[] = {
      {"Enter", false, false, GTE_DONE},
      {"Shift+Enter, multi-line", false, true, GTE_GOON},
      {"Shift+Enter, single line", true, true, GTE_DONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(u"t", c.singleLine);
    shift = c.shift;
    EXPECT_EQ(Key(13), c.answer);
    // The editor still answers after Enter has returned GTE_DONE; it lives until it is released
    // below.
    EXPECT_EQ(Mouse(MOUSE_RUP), GTE_DONE);
    editor->Release();
    editor = nullptr;
    text->Release();
    text = nullptr;
  }
}

TEST_F(GTextEditTest, ClickPlacesTheCaretFromTheCells) {
  Open(u"abcd");
  // A press in the third cell puts the caret before 'c'.
  pgp[hCsrGDraw] = &proc;
  // 21 falls in the cell from 20 to 30, left of its middle, so the caret goes to index 2 and the X
  // typed later lands between b and c.
  EXPECT_EQ(Mouse(MOUSE_LDOWN, 21), GTE_GOON);
  Lay();
  EXPECT_EQ(Mouse(MOUSE_LDOWN, 21), GTE_GOON);
  Mouse(MOUSE_LUP, 21);
  Type(u"X");
  EXPECT_EQ(Text(), u"abXcd");
  // The slot must not keep pointing at proc, which is destroyed with the fixture.
  pgp[hCsrGDraw] = nullptr;
}

}  // namespace

}  // namespace g_text_edit_test
