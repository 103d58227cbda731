// The code editor with the real shell: a failed save shows the alert and
// keeps the changes, the clipboard of the headless back end and of X11
// (xclip under Xvfb as the other program), and printing through the print
// manager's PDF path (pdfinfo counts the pages).
#include <sys/stat.h>

#include <cstdlib>

#include "TxTestFiles.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "draw/text/TextEditImpl.h"
#include "shell/clipboard/tests/XclipPeerImpl.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace text_edit_shell_test {

namespace {

constexpr const char* kPdfInfo = "/usr/bin/pdfinfo";

// An editor without parent, made the way a program makes one.
struct Editor {
  Editor() {
    static const CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    ed = MakeTextEdit(nullptr, 3, &loc);
  }
  ~Editor() {
    if (ed) ed->Release();
  }
  CTextEdit* operator->() { return static_cast<CTextEdit*>(static_cast<IMObject*>(ed)); }
  void Load(const std::u16string& text) {
    MRef<IStr> s(MakeStr(text.c_str()));
    ed->MLLoadText(s.get());
  }
  std::u16string Text() {
    MRef<IStr> s(MakeStr());
    ed->Msg(MSG_MLGetPlainText, MpPtr(s.get()));
    return s->StrPtr();
  }
  void Select(int32_t start, int32_t end) { *(*this)->Buffer()->TxGetSel() = {start, start, end}; }
  IMLTextCtl* ed = nullptr;
};

class EditorShell : public dlgtest::DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    // The window manager's shut-down releases the registry with the rest.
    if (!pgp[hIntFontMgr]) {
      ASSERT_NE(MakeIntFontMgr(), nullptr);
    }
  }
};

TEST_F(EditorShell, FailedSaveShowsTheReasonAndKeepsTheChanges) {
  Editor e;
  ASSERT_NE(e.ed, nullptr);
  e->Msg(MSG_CtlSetDocPath, MpPtr(u"/nonexistent-velmora-folder/a.cpp"));
  e.Load(u"int a;\n");
  e.ed->CtlKey('x');
  ASSERT_TRUE(e->Modified());
  ASSERT_EQ(pgp[hCurAlert], nullptr);
  e.ed->CtlKey(19);  // Ctrl+S
  EXPECT_NE(pgp[hCurAlert], nullptr) << "the failure is shown";
  const char16_t* text = DlgRscText(RSC_ALERT_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::u16string(text).find(u"/nonexistent-velmora-folder/a.cpp"), std::u16string::npos)
      << std::string(text, text + std::char_traits<char16_t>::length(text));
  EXPECT_TRUE(e->Modified()) << "the changes still count as unsaved";

  // A save that works clears the mark and shows nothing new.
  txtest::TempDir dir;
  const std::string path = dir.path + "/a.cpp";
  e->Msg(MSG_CtlSetDocPath, MpPtr(std::u16string(path.begin(), path.end()).c_str()));
  Type(u"\x1b");
  ASSERT_EQ(pgp[hCurAlert], nullptr);
  e.ed->CtlKey(19);
  EXPECT_EQ(pgp[hCurAlert], nullptr);
  EXPECT_FALSE(e->Modified());
  EXPECT_EQ(txtest::ReadBytes(path), "xint a;\r\n");
}

TEST_F(EditorShell, CopyAndPasteThroughThePlatformClipboard) {
  Editor a, b;
  a.Load(u"one\ntwo\nthree");
  a.Select(2, 9);
  a.ed->CtlKey(3);
  MRef<IStr> clip(static_cast<IStr*>(Send(MSG_WMgrPasteText)));
  ASSERT_TRUE(clip);
  EXPECT_EQ(std::u16string(clip->StrPtr()), u"e\r\ntwo\r\nt");
  b.Load(u"[]");
  b.Select(1, 1);
  b.ed->CtlKey(22);
  EXPECT_EQ(b.Text(), u"[e\r\ntwo\r\nt]");
  EXPECT_EQ(b->Buffer()->TxCount(), 9u) << "line feeds alone in the cells";
  a.ed->CtlKey(24);
  EXPECT_EQ(a.Text(), u"onhree");
}

int32_t PdfPages(const std::string& pdf, std::string* info) {
  std::string out;
  const std::string cmd = std::string(kPdfInfo) + " '" + pdf + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  *info = out;
  const size_t at = out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

TEST_F(EditorShell, PrintsThroughThePdfPath) {
  ASSERT_EQ(::access(kPdfInfo, X_OK), 0) << "pdfinfo is missing: scripts/deps.sh installs poppler-utils";
  // No printer of the printing system: the job goes to the PDF file.
  ::setenv("CUPS_SERVER", "/nonexistent-velmora-cups.sock", 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  MRef<IMObject> holder(pgp[hPrintMgrM] ? nullptr : MakePrintMgrM());
  IMObject* pm = pgp[hPrintMgrM];
  ASSERT_NE(pm, nullptr);
  txtest::TempDir dir;
  const std::string pdf = dir.path + "/out.pdf";
  ASSERT_TRUE(PrnSetOutputFile(pm, std::u16string(pdf.begin(), pdf.end()).c_str()));
  Editor e;
  e->Msg(MSG_CtlSetDocPath, MpPtr(u"/tmp/printed.cpp"));
  std::u16string text;
  for (int i = 1; i <= 57; ++i) text += u"line " + std::u16string(1, char16_t(u'0' + i % 10)) + u"\n";
  e.Load(text);
  const struct {
    int32_t start, end;  // selection
    int32_t pages;
  } cases[] = {
      {0, 0, 2},                                          // the whole text: 54 rows on the first page
      {7 * 2, static_cast<int32_t>(text.size()), 2},      // line 3 to the end: 55 lines
      {7 * 2, static_cast<int32_t>(text.size()) - 1, 2},  // through the last line's line feed
      {7 * 10, 7 * 12, 1},
  };
  for (const auto& c : cases) {
    e.Select(c.start, c.end);
    ::unlink(pdf.c_str());
    e.ed->CtlKey(16);  // Ctrl+P
    EXPECT_EQ(e->PagesPrinted(), c.pages) << c.start;
    std::string info;
    EXPECT_EQ(PdfPages(pdf, &info), c.pages) << info;
  }
  EXPECT_EQ(e->FirstLine(), 1) << "the view comes back";
  ::unsetenv("CUPS_SERVER");
}

class EditorX11 : public cliptest::X11Shell {};

TEST_F(EditorX11, XclipReadsOurCopyAndWePasteItsText) {
  Editor e;
  e.Load(u"alpha\nbeta");
  e.Select(3, 8);
  e.ed->CtlKey(3);
  std::string out;
  ASSERT_TRUE(XclipOut("UTF8_STRING", &out));
  EXPECT_EQ(out, "ha\r\nbe");
  ASSERT_TRUE(XclipIn("UTF8_STRING", "x\r\ny\xc3\xa9"));
  e.Select(0, 0);
  e.ed->CtlKey(22);
  EXPECT_EQ(e.Text(), u"x\r\ny\u00e9alpha\r\nbeta");
}

}  // namespace

}  // namespace text_edit_shell_test
