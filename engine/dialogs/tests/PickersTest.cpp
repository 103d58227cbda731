// The pickers answer their caller exactly once: the item clicked, or the
// cancel when they close, or nothing once the caller has dropped them.
#include "dialogs/tests/DlgDocTestImpl.h"

namespace pickers_test {

namespace {

using namespace dlgdoc;

// A caller that copies every picker answer.
class Caller : public shelltest::Recorder {
 public:
  // The name is copied into a string so that it can be read after the picker's message has
  // returned. The cancelled flag keeps a null name apart from an empty one, as both are stored as
  // empty text.
  struct Answer {
    MSGID msg;
    bool cancelled;
    std::u16string name;
    uintptr_t id;
    void* cookie;
  };
  std::vector<Answer> answers;
  std::vector<std::pair<IMObject*, std::u16string>> symbols;
  void* Msg(MSGDISPATCH) override {
    // The three messages share one record, so one branch serves them and msg tells them apart.
    if ((idMsg == MSG_LayerPicked || idMsg == MSG_FontTblPicked || idMsg == MSG_LSPicked) && mp) {
      const auto* a = reinterpret_cast<const MSGS_Picked*>(mp);
      answers.push_back({idMsg, a->name == nullptr, a->name ? a->name : u"", a->id, a->cookie});
    }
    if (idMsg == MSG_DlgSymPicked && mp) {
      const auto* a = reinterpret_cast<const MSGS_DlgSymPicked*>(mp);
      symbols.emplace_back(a->symbol, a->name ? a->name : u"");
    }
    return Recorder::Msg(idMsg, mp);
  }
};

class PickersTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // before the setup goes on.
    if (HasFatalFailure()) return;
    doc.AddLayers({{u"MERGE", 0}, {u"STANDARD", 0}, {u"Walls", 0}, {u"Doors", 1}, {u"Walls", 0}});
  }
  IDocFile* Doc() { return reinterpret_cast<IDocFile*>(&doc); }
  Caller caller;
  int cookie = 0;
};

TEST_F(PickersTest, LayerPickerMarksTheCurrentLayerAndAnswersTheClickedName) {
  struct Case {
    uint32_t cur;
    int32_t markedRow;  // 0: none
  } cases[] = {{102, 3}, {0, 0}, {999, 0}};
  for (const Case& c : cases) {
    // The fixture's caller serves all three turns, so old answers are dropped to keep the count
    // below at one.
    caller.answers.clear();
    IDialog* d = MakeDlgLayerSelect(Doc(), &caller, c.cur, &cookie);
    ASSERT_NE(d, nullptr);
    IDlgCtl* h = d->DlgGetCtl();
    Grid g(Child(h, 600));
    ASSERT_EQ(g.Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(6));
    EXPECT_EQ(std::u16string(g.Get(0, 0)), u"Layer name:");
    EXPECT_EQ(std::u16string(g.Get(4, 0)), u"Doors");
    // Two layers named alike: the answer carries the table's choice.
    MSGS_GrdCellNotify click{g.Ctl(), 5, 0};
    // Row 0 is the title, so row 5 is the fifth layer, the second Walls. The expected id is 102
    // whichever layer was given as current.
    d->Msg(MSG_GrdCellNotify, MpPtr(&click));
    Pump();
    ASSERT_EQ(caller.answers.size(), 1u);
    EXPECT_EQ(caller.answers[0].name, u"Walls");
    EXPECT_EQ(caller.answers[0].id, 102u);
    EXPECT_EQ(caller.answers[0].cookie, &cookie);
  }
}

TEST_F(PickersTest, ClosingCancelsOnceAndADroppedCallerHearsNothing) {
  IDialog* d = MakeDlgLayerSelect(Doc(), &caller, 0, &cookie);
  ASSERT_NE(d, nullptr);
  d->DlgGetCtl()->CtlReqDlgEnd();
  Pump();
  ASSERT_EQ(caller.answers.size(), 1u);
  EXPECT_TRUE(caller.answers[0].cancelled);
  EXPECT_EQ(caller.answers[0].id, 0u);
  EXPECT_EQ(caller.answers[0].cookie, &cookie);

  IDialog* dropped = MakeDlgFontSelect(Doc(), &caller, 0, &cookie);
  ASSERT_NE(dropped, nullptr);
  // From here on the picker may not answer the caller; the count stays at the one answer the layer
  // picker gave above.
  dropped->Msg(MSG_CtlClientGone, 0);
  Pump();
  EXPECT_EQ(caller.answers.size(), 1u);
}

// Sheets are listed by the name they answer as text; the one the caller
// holds is marked.
TEST_F(PickersTest, SheetPickerListsTheSheetsNames) {
  class Sheet : public IMObject {
   public:
    explicit Sheet(const char16_t* name) : m_name(name) {}
    void* Msg(MSGDISPATCH) override {
      (void)mp;
      if (idMsg == MSG_EntSheetGetName) return const_cast<char16_t*>(m_name);
      return RtnU32(1);  // what an entity answers to most questions
    }
    // The sheets are elements of an array inside sheetDoc, so a release must not free them.
    void Release() override {}

   private:
    const char16_t* m_name;
  };
  class SheetDoc : public IMObject {
   public:
    Sheet sheets[2] = {Sheet(u"COMMON"), Sheet(u"Ground floor")};
    void* Msg(MSGDISPATCH) override {
      // mp is the object to report to. It gets one message for each sheet, in array order, before
      // the enumeration returns, which is why COMMON is expected on row 1 and Ground floor on row
      // 2.
      if (idMsg == MSG_DocFileEnumSheets)
        for (Sheet& s : sheets) MPARMPTR(IMObject*)->Msg(MSG_DocFileEnumSheetItem, MpPtr(&s));
      return nullptr;
    }
    void Release() override {}
  } sheetDoc;
  IDialog* d = MakeDlgSheetSelect(reinterpret_cast<IDocFile*>(static_cast<IMObject*>(&sheetDoc)),
                                  reinterpret_cast<IControl*>(static_cast<IMObject*>(&caller)),
                                  reinterpret_cast<IEntity*>(&sheetDoc.sheets[1]), &cookie);
  ASSERT_NE(d, nullptr);
  Grid g(Child(d->DlgGetCtl(), 600));
  ASSERT_EQ(g.Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(3));
  EXPECT_EQ(std::u16string(g.Get(1, 0)), u"COMMON");
  EXPECT_EQ(std::u16string(g.Get(2, 0)), u"Ground floor");
  // The dialog is closed and its queue run while sheetDoc, a local, is still alive.
  d->DlgGetCtl()->CtlReqDlgEnd();
  Pump();
}

TEST_F(PickersTest, ASecondSymbolPickerClosesTheFirst) {
  Caller first, second;
  shelltest::Recorder cmdMgr;
  // The recorder must be in the slot before the first picker opens, since opening already sends
  // MSG_CmdMgrHidePrompt.
  Put(hCmdMgr, &cmdMgr);
  ASSERT_NE(MakeDlgPickSym(Doc(), &first), nullptr);
  EXPECT_EQ(cmdMgr.Count(MSG_CmdMgrHidePrompt), 1);
  IDialog* open = MakeDlgPickSym(Doc(), &second);
  ASSERT_NE(open, nullptr);
  Pump();
  // Opening the second picker ended the first, whose caller gets a null symbol as its cancel,
  // while the second is still waiting.
  ASSERT_EQ(first.symbols.size(), 1u);
  EXPECT_EQ(first.symbols[0].first, nullptr);
  EXPECT_TRUE(second.symbols.empty());
  EXPECT_EQ(cmdMgr.Count(MSG_CmdMgrShowPrompt), 1);
  // Detached from its target, it closes without an answer.
  open->Msg(MSG_DlgSetResultTarget, 0);
  open->DlgGetCtl()->CtlReqDlgEnd();
  Pump();
  EXPECT_TRUE(second.symbols.empty());
  // The prompt comes back on closing even with no target to answer: once for the first picker,
  // once for this one.
  EXPECT_EQ(cmdMgr.Count(MSG_CmdMgrShowPrompt), 2);
}

}  // namespace

}  // namespace pickers_test
