// The quit path that Esc and the exit command take: a document with unsaved
// changes asks first and keeps the program running; otherwise every document
// writes its backup copy and the system shuts down.
#include "ShellFixtureImpl.h"
#include "TestDocImpl.h"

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

}  // namespace
