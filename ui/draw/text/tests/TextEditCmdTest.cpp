// The code editor's commands on stand-ins: find and replace, clipboard
// keys, drops, the context menus' items, script keywords, the document
// path, and saving (bytes judged by iconv and python3).
#include "PythonPeer.h"
#include "TextEditFixture.h"
#include "TxTestFiles.h"

namespace text_edit_cmd_test {

namespace {

using tetest::A;
using tetest::EditorTest;
using tetest::Key;

// Sends the editor the messages that dialogs, menus and drops send, or plain key codes, and
// compares cells, selection, clipboard and saved bytes with literal values. Load fills the buffer
// and paints; SetSel or a document path sets the scene; Press, Find, Replace or Choose gives the
// command. A control key is its letter's place in the alphabet, so 3 is Ctrl+C and 22 is Ctrl+V.
// Positions count cells, and a line end is one cell.
constexpr uint32_t kF3 = 0xF103;

class CommandTest : public EditorTest {
 protected:
  // The result struct dies when this returns, so the editor must take over what a later F3 needs
  // while it handles the message.
  void Find(const char16_t* text, int32_t button = DLGBTN_FIRST) {
    MSGS_DlgResult r{button, text, nullptr};
    ed->Msg(MSG_DlgFind, MpPtr(&r));
  }
  void Replace(const char16_t* find, const char16_t* with) {
    MSGS_DlgReplace r{DLGBTN_FIRST, find, with, nullptr};
    ed->Msg(MSG_DlgReplace, MpPtr(&r));
  }
  // List 100 is the menu whose row 6 saves with line feeds; list 101 is the selection menu, with
  // Cut at row 1 and Copy at row 2.
  void Choose(uint32_t list, int32_t row) {
    MSGS_CtlPopupSelDone2 r{row, nullptr, nullptr, static_cast<int32_t>(list)};
    ed->Msg(MSG_CtlPopupSelDone, MpPtr(&r));
  }
  std::string SelText() {
    const TXSEL s = Sel();
    return A(Plain().substr(static_cast<size_t>(s.start), static_cast<size_t>(s.end - s.start)));
  }
};

TEST_F(CommandTest, FindSelectsEachMatchThenStops) {
  Load(u"foo bar FOO\nfoo");
  Find(u"foo");
  EXPECT_EQ(Sel().start, 0);
  EXPECT_EQ(Sel().end, 3);
  Press({kF3});
  EXPECT_EQ(Sel().start, 8) << "ASCII case is ignored";
  Press({14});  // Ctrl+N
  EXPECT_EQ(Sel().start, 12);
  EXPECT_EQ(Ed()->FirstLine(), 1);
  Press({kF3});
  // The third match ended at 15, the end of the text. With no match left the search position
  // becomes -1 and the selection collapses to that end.
  EXPECT_EQ(Ed()->FindPos(), -1);
  EXPECT_EQ(Sel().start, 15);
  EXPECT_EQ(Sel().anchor, 15);
  Press({kF3});
  EXPECT_EQ(Sel().start, 15) << "nothing until a new search";
  // An empty text or a dialog closed without a choice starts nothing.
  Find(u"");
  Find(u"bar", DLGBTN_NONE);
  EXPECT_EQ(Ed()->FindPos(), -1);
}

TEST_F(CommandTest, FindCountsCarriageReturnLineEndsAsOneCell) {
  Load(u"ab\r\ncd\r\nxcd");
  Find(u"cd");
  // The cells are a, b, line feed, c, d, line feed, x, c, d: the matches start at 3 and 7, though
  // the raw text has them at 4 and 9.
  EXPECT_EQ(Sel().start, 3);
  EXPECT_EQ(SelText(), "cd");
  Press({kF3});
  EXPECT_EQ(Sel().start, 7);
  EXPECT_EQ(SelText(), "cd");
  EXPECT_EQ(Ed()->FirstLine(), 2);  // the match's line less one
}

TEST_F(CommandTest, ReplaceOneMatchAtATime) {
  // The dialog replaces the first match itself and an F3 replaces one more, or nothing when no
  // match is left, as in the third row. The search goes on behind the inserted text: in "a a" the
  // first "aa" fills cells 0 and 1, so F3 skips it, takes the old second "a" and selects 3 to 5.
  const struct {
    std::u16string text, find, with;
    int presses;  // F3 after the dialog
    std::u16string want;
    int32_t start, end;
  } cases[] = {
      {u"a-b-c", u"-", u"", 0, u"ab-c", 1, 1},  {u"a-b-c", u"-", u"", 1, u"abc", 2, 2},
      {u"a-b-c", u"-", u"", 2, u"abc", 2, 2},   {u"a a", u"a", u"aa", 0, u"aa a", 0, 2},
      {u"a a", u"a", u"aa", 1, u"aa aa", 3, 5}, {u"x\nYy", u"y", u"z\nz", 1, u"x\nz\nzz\nz", 5, 8},
  };
  for (const auto& c : cases) {
    Load(c.text);
    Replace(c.find.c_str(), c.with.c_str());
    for (int i = 0; i < c.presses; ++i) Press({kF3});
    EXPECT_EQ(A(Plain()), A(c.want)) << A(c.text) << " " << c.presses;
    EXPECT_EQ(Sel().start, c.start) << A(c.text) << " " << c.presses;
    EXPECT_EQ(Sel().end, c.end) << A(c.text) << " " << c.presses;
  }
  EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 3, 4}));
}

TEST_F(CommandTest, ClipboardKeysAndMenus) {
  Load(u"ab\ncd");
  wm.clip = u"old";
  SetSel(1, 1, 1);
  Press({3});
  EXPECT_EQ(wm.clip, u"old") << "an empty selection leaves the clipboard";
  SetSel(1, 1, 4);
  Press({3});
  EXPECT_EQ(wm.clip, u"b\r\nc");
  Press({24});
  EXPECT_EQ(A(Plain()), "ad");
  EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 1}));
  wm.clip = u"x\r\ny";
  Press({22});
  EXPECT_EQ(A(Plain()), "ax|yd");
  EXPECT_EQ(Sel().start, 4);
  EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 1, 1, 2, 2}));
  // Paste with nothing on the clipboard still deletes the selection.
  wm.hasClip = false;
  SetSel(0, 0, 2);
  Press({22});
  EXPECT_EQ(A(Plain()), "|yd");
  // The selection menu: Cut and Copy.
  wm.hasClip = true;
  SetSel(1, 1, 3);
  // Copy goes first, so that Cut cannot be what filled the clipboard, and the text is still there
  // to cut.
  Choose(101, 2);
  EXPECT_EQ(wm.clip, u"yd");
  Choose(101, 1);
  EXPECT_EQ(A(Plain()), "|");
}

TEST_F(CommandTest, DropInsertsAtTheCaret) {
  Load(u"abcd");
  SetSel(1, 1, 1);
  wm.clip = u"X\r\nY";
  // 500, 500 is outside the editor's rectangle, yet the text goes in at cell 1; it makes three
  // cells, so the caret ends at 4.
  MSGS_WinDrop drop{500, 500, nullptr};
  EXPECT_EQ(AsInt(ed->Msg(MSG_WinDrop, MpPtr(&drop))), 1);
  EXPECT_EQ(A(Plain()), "aX|Ybcd");
  EXPECT_EQ(Sel().start, 4);
  // 8-bit text when no wide text came.
  wm.dropIndex = CLIPIDX_TEXT;
  wm.dropIndexes.clear();
  wm.clip = u"Z";
  ed->Msg(MSG_WinDrop, MpPtr(&drop));
  EXPECT_EQ(wm.dropIndexes, (std::vector<int32_t>{CLIPIDX_UNICODETEXT, CLIPIDX_TEXT}));
  EXPECT_EQ(A(Plain()), "aX|YZbcd");
  wm.hasClip = false;
  EXPECT_EQ(AsInt(ed->Msg(MSG_WinDrop, MpPtr(&drop))), 1);
  EXPECT_EQ(A(Plain()), "aX|YZbcd");
}

TEST_F(CommandTest, DocumentPathTellsTheNotifyTarget) {
  ctltest::Recorder target;
  ed->CtlSetNotify(&target);
  ed->Msg(MSG_CtlSetDocPath, MpPtr(u"/tmp/some/file.cpp"));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(ed->Msg(MSG_CtlGetDocPath, 0))),
            u"/tmp/some/file.cpp");
  EXPECT_EQ(target.Count(MSG_CtlSetTooltip), 1u);
  EXPECT_EQ(target.Count(MSG_TreeSetItemText), 1u);
  // Now a source file: typing colours keywords.
  Load(u"int x;");
  EXPECT_EQ(static_cast<TXECELL*>(Bfr()->TxAt(0))->color, TX_COLOR_KEYWORD);
  // The target is a local and the editor lives until TearDown, so it is detached before the test
  // returns.
  ed->CtlSetNotify(nullptr);
}

// Binary reading keeps \r\n, which Python's text mode would turn into \n. A failed run gives
// "\x01", which no case expects, so it cannot pass for a match. The path must hold no quote or
// backslash, as it sits in a quoted Python string.
std::string PyDecode(const std::string& path, const char* encoding, std::string* err) {
  const std::string script = "import sys\ndata = open('" + path +
                             "', 'rb').read()\nsys.stdout.buffer.write(data.decode('" + encoding +
                             "').encode('utf-8'))\n";
  std::string out;
  return vtest::RunPython(script, "", &out, err, "the saved file is decoded by python3") ? out : "\x01";
}

TEST_F(CommandTest, SavesWithCarriageReturnsOrLineFeeds) {
  txtest::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string path = dir.path + "/a.cpp";
  ed->Msg(MSG_CtlSetDocPath, MpPtr(std::u16string(path.begin(), path.end()).c_str()));
  // The first row mixes line ends and is saved with \r\n throughout. Latin-1 serves while each
  // character fits one byte; U+4E2D does not, so the last file is UTF-16, low byte first, behind
  // FF FE: 2D 4E reads "-N". The length 10 is given because the zero bytes would end the literal
  // early.
  const struct {
    std::u16string text;
    int how;  // 0 Ctrl+S, 1 the menu's "SaveLnx", 2 the keyword "savelnx", 3 the keyword "SAVE"
    std::string bytes;
    const char* iconv;
    const char* python;
    std::string utf8;
  } cases[] = {
      {u"int a;\r\nb\n", 0, "int a;\r\nb\r\n", "LATIN1", "latin-1", "int a;\r\nb\r\n"},
      {u"int a;\r\nb\n", 1, "int a;\nb\n", "LATIN1", "latin-1", "int a;\nb\n"},
      {u"caf\u00e9\n", 2, "caf\xe9\n", "LATIN1", "latin-1", "caf\xc3\xa9\n"},
      {u"x\u4e2d\n", 3, std::string("\xff\xfex\0-N\r\0\n\0", 10), "UTF-16", "utf-16", "x\xe4\xb8\xad\r\n"},
  };
  for (const auto& c : cases) {
    Load(c.text);
    // The typed character marks the text as changed and the backspace takes it out again, so the
    // saved bytes still match the row.
    Press({'!'});
    ASSERT_TRUE(Ed()->Modified());
    Press({8});
    switch (c.how) {
      case 0:
        Press({19});
        break;
      case 1:
        Choose(100, 6);
        break;
      default: {
        MSGS_CtlScriptCmd r{c.how == 2 ? u"savelnx" : u"SAVE", nullptr};
        ed->Msg(MSG_CtlScriptCmd, MpPtr(&r));
      }
    }
    EXPECT_FALSE(Ed()->Modified()) << c.how;
    EXPECT_EQ(txtest::ReadBytes(path), c.bytes) << c.how;
    std::string utf8, err;
    ASSERT_TRUE(txtest::Iconv(c.iconv, path, &utf8, &err)) << err;
    EXPECT_EQ(utf8, c.utf8) << c.how;
    EXPECT_EQ(PyDecode(path, c.python, &err), c.utf8) << err;
  }
  // The text read back the way it was saved.
  MRef<IStr> out(MakeStr());
  ed->MLGetPlainText(out.get());
  EXPECT_EQ(std::u16string(out->StrPtr()), u"x\u4e2d\r\n");
}

TEST_F(CommandTest, SaveThroughTheProject) {
  struct Project : ctltest::Recorder {
    // Handles the save message itself and copies path and text for the checks after the call;
    // other messages go on to Recorder.
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_TxProjSaveFile) {
        const auto* r = reinterpret_cast<const MSGS_TxProjSaveFile*>(mp);
        path = r->path->StrPtr();
        text = r->text->StrPtr();
        return RtnBool(ok);
      }
      return Recorder::Msg(idMsg, mp);
    }
    std::u16string path, text;
    bool ok = true;
  } project;
  ed->Msg(MSG_TxSetProject, MpPtr(&project));
  EXPECT_EQ(ed->Msg(MSG_TxGetProject, 0), static_cast<IMObject*>(&project));
  ed->Msg(MSG_CtlSetDocPath, MpPtr(u"/nowhere/p.h"));
  Load(u"a\nb");
  Press({'c'});
  Choose(100, 6);
  EXPECT_EQ(project.path, u"/nowhere/p.h");
  EXPECT_EQ(project.text, u"ca\nb");
  EXPECT_FALSE(Ed()->Modified());
  // Detached while project still exists, since the editor is released later, in TearDown.
  ed->Msg(MSG_TxSetProject, 0);
}

}  // namespace

}  // namespace text_edit_cmd_test
