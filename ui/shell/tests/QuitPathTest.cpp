// The quit path that Esc and the exit command take: a document with unsaved
// changes asks first and keeps the program running; otherwise every document
// writes its backup copy and the system shuts down.
#include "TestDocImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace quit_path_test {

using namespace shelltest;

namespace {

class QuitPath : public ShellTest {
 protected:
  bool ShuttingDown() {
    IMObject* sys = pgp[hSystemM];
    return !sys || AsBool(sys->Msg(MSG_SysIsShuttingDown, 0));
  }
};

TEST_F(QuitPath, ModifiedDocumentAsksAndTheProgramKeepsRunning) {
  struct Case {
    std::vector<bool> asks;  // one per document
    bool quits;
  };
  const Case cases[] = {{{}, true}, {{false, false}, true}, {{false, true, false}, false}, {{true}, false}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    IMObject* list = pgp[hDocumentList];
    ASSERT_NE(list, nullptr);
    std::vector<TestDoc*> docs;
    for (bool a : c.asks) {
      docs.push_back(new TestDoc(list));
      docs.back()->asks = a;
    }
    CWindowM* win = Make(WINTYPE_DOCUMENT, 10, 10, 300, 200);
    ASSERT_NE(win, nullptr);
    // Esc in a window that does not handle keys.
    EXPECT_TRUE(AsBool(win->Msg(MSG_CtlKey, KEY_ESC)));
    if (!c.quits) {
      Pump();
      EXPECT_FALSE(ShuttingDown());
      for (TestDoc* d : docs) EXPECT_EQ(d->savePrior, 0);
      continue;
    }
    for (TestDoc* d : docs) EXPECT_EQ(d->savePrior, 1);
    Pump();  // the shut-down runs from the main queue
    EXPECT_EQ(pgp[hSystemM], nullptr);
    EXPECT_EQ(pgp[hWinMgr], nullptr);
  }
}

// The close box of the main window, the one way out when no document is
// open, takes the same path: documents are asked, backups written, and one
// that asks keeps the window and the program.
TEST_F(QuitPath, MainWindowCloseBoxTakesTheQuitPath) {
  struct Case {
    bool asks;
    bool quits;
  };
  const Case cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asks ? "asks" : "no question");
    TearDown();
    SetUp();
    auto* doc = new TestDoc(pgp[hDocumentList]);
    doc->asks = c.asks;
    CWindowM* win = Make(WINTYPE_DOCUMENT, 10, 10, 300, 200);
    ASSERT_NE(win, nullptr);
    win->Msg(MSG_WinSetQuitOnClose, 0);
    const wplat::WinId id = win->Handle();
    win->Msg(MSG_WinClose, 0);
    EXPECT_EQ(doc->askCount, 1);
    EXPECT_EQ(doc->savePrior, c.quits ? 1 : 0);
    Pump();  // the shut-down runs from the main queue
    if (!c.quits) {
      EXPECT_FALSE(ShuttingDown());
      EXPECT_NE(plat->UserData(id), 0u);  // the window stays
      continue;
    }
    EXPECT_EQ(pgp[hSystemM], nullptr);
  }
}

// The main window destroyed by another program takes the same path:
// documents write their recovery copies and the program ends.
TEST_F(QuitPath, MainWindowDestroyedByAnotherProgramEndsTheProgram) {
  // The document goes with the shut-down: it counts into the test's own
  // variable.
  struct CountingDoc : TestDoc {
    int* saved;
    CountingDoc(IMObject* list, int* s) : TestDoc(list), saved(s) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_DocFileSavePrior) ++*saved;
      return TestDoc::Msg(idMsg, mp);
    }
  };
  int saved = 0;
  new CountingDoc(pgp[hDocumentList], &saved);
  CWindowM* win = Make(WINTYPE_DOCUMENT, 10, 10, 300, 200);
  ASSERT_NE(win, nullptr);
  win->Msg(MSG_WinSetQuitOnClose, 0);
  plat->InjectDestroyed(win->Handle());
  Pump();
  Pump();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(pgp[hSystemM], nullptr);
}

}  // namespace

}  // namespace quit_path_test
