// The table requests open the engine's pickers on Enter, on the headless
// shell: the item chosen is the reply; a picker closed without a choice
// aborts the request (never a made-up item such as layer 0); a request that
// ends while its picker is open hears nothing from it afterwards.
#include "commands/requests/RequestsImpl.h"
#include "dialogs/tests/DlgDocTestImpl.h"

namespace cmd_req_picker_test {

namespace {

using namespace dlgdoc;

// Answers every message with 0; a slot's stand-in.
class Quiet : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override {}
};

// The current canvas of the document manager, showing the test's document.
class Canvas : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_CtlGetDoc ? doc : nullptr; }
  void Release() override {}
  IMObject* doc = nullptr;
};
class DocMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_DMgrGetCurCanvas ? canvas : nullptr; }
  void Release() override {}
  IMObject* canvas = nullptr;
};

// The command that asked: it keeps each reply.
class Asker : public CCmd {
 public:
  Asker() : CCmd(CMDTYPE_ROOT) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdIsRoot:
        return RtnBool(true);
      case MSG_CmdLayer:
      case MSG_CmdLStyle:
      case MSG_CmdFStyle:
      case MSG_CmdSheet:
      case MSG_CmdAbort:
      case MSG_CmdBreak:
        replies.emplace_back(idMsg, mp);
        return RtnInt(1);
      case MSG_CmdRestore:
        return nullptr;
    }
    return CCmd::Msg(idMsg, mp);
  }
  std::vector<std::pair<MSGID, MPPTR>> replies;
};

class CmdReqPickerTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    doc.AddLayers({{u"MERGE", 0}, {u"STANDARD", 0}, {u"Walls", 0}, {u"Doors", 1}});
    canvas.doc = &doc;
    docmgr.canvas = &canvas;
    Put(hDocMgr, &docmgr);
    Put(hXPMgr, &xpmgr);  // the requests reply only while plug-ins are loaded
    Put(hCmdMgr, &quiet);
    Put(hScriptMgr, &quiet);
    asker = new Asker();
  }
  void TearDown() override {
    if (asker) asker->Release();
    DocDlgTest::TearDown();
  }
  // A request of the kind, then Enter: its picker is open.
  CCmdReqTable* Open(TableKind kind) {
    auto* req = new CCmdReqTable(kind);
    req->Msg(MSG_CmdSetDefItem, 102);
    req->Msg(MSG_CmdBreak, 0);
    return req;
  }
  Canvas canvas;
  DocMgr docmgr;
  Quiet xpmgr, quiet;
  Asker* asker = nullptr;
};

TEST_F(CmdReqPickerTest, TheChosenLayerIsTheReply) {
  CCmdReqTable* req = Open(TableKind::Layer);
  IDialog* d = req->Dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(pgp[hCurCmd], req);  // it waits for the picker
  Grid g(Child(d->DlgGetCtl(), 600));
  ASSERT_EQ(g.Ctl()->Msg(MSG_GrdGetRowCount, 0), RtnInt(5));
  MSGS_GrdCellNotify click{g.Ctl(), 3, 0};  // "Walls"
  d->Msg(MSG_GrdCellNotify, MpPtr(&click));
  Pump();
  EXPECT_EQ(pgp[hCurCmd], asker);
  ASSERT_EQ(asker->replies.size(), 1u);
  EXPECT_EQ(asker->replies[0].first, MSG_CmdLayer);
  EXPECT_EQ(asker->replies[0].second, doc.Layer(u"Walls")->rec.id);
}

// Every table's picker, closed without a choice: the request aborts.
TEST_F(CmdReqPickerTest, ACancelledPickerAbortsTheRequest) {
  const struct {
    const char* name;
    TableKind kind;
  } cases[] = {{"layer", TableKind::Layer},
               {"line style", TableKind::LStyle},
               {"fill style", TableKind::FStyle},
               {"sheet", TableKind::Sheet}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asker->replies.clear();
    CCmdReqTable* req = Open(c.kind);
    ASSERT_NE(req->Dialog(), nullptr);
    EXPECT_TRUE(asker->replies.empty());
    req->Dialog()->DlgGetCtl()->CtlReqDlgEnd();
    Pump();
    EXPECT_EQ(pgp[hCurCmd], asker);
    ASSERT_EQ(asker->replies.size(), 1u);
    EXPECT_EQ(asker->replies[0].first, MSG_CmdAbort);
  }
}

// Escape while the picker is open: the request ends at once and the picker
// closes without answering it.
TEST_F(CmdReqPickerTest, ARequestThatEndsClosesItsPicker) {
  CCmdReqTable* req = Open(TableKind::Layer);
  ASSERT_NE(req->Dialog(), nullptr);
  req->Msg(MSG_CmdAbort, 0);
  Pump();
  EXPECT_EQ(pgp[hCurCmd], asker);
  ASSERT_EQ(asker->replies.size(), 1u);
  EXPECT_EQ(asker->replies[0].first, MSG_CmdAbort);
}

}  // namespace

}  // namespace cmd_req_picker_test
