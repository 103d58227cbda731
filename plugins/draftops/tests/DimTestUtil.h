// The frame of the command tests: the system with its master lists and
// metadata service, the real command manager with a recording prompt
// object, a document manager whose current canvas shows a stand-in
// document, and that document, which makes the drawing database's own
// entities (or none, when it is told to refuse).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DraftOps.h"
#include "UndoRelayTestUtil.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace dotest {

using enttest::Recorder;

// Answers through a hook and keeps the ids it was sent, with the text of
// prompts.
class Hook : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    got.push_back(idMsg);
    if (idMsg == MSG_CmdMgrPrompt && mp) prompts.emplace_back(reinterpret_cast<const char16_t*>(mp));
    return hook ? hook(idMsg, mp) : nullptr;
  }
  void Release() override {}
  std::function<void*(MSGID, MPPTR)> hook;
  std::vector<MSGID> got;
  std::vector<std::u16string> prompts;
};

using undotest::UndoRelay;

class StubDoc : public enttest::TestDoc {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileCanMake) return RtnBool(!refuse);
    if (idMsg == MSG_DocFileMakeEntity) {
      if (refuse) {
        Recorder::Msg(idMsg, mp);
        return nullptr;
      }
      auto* e = static_cast<IMObject*>(TestDoc::Msg(idMsg, mp));
      // The stand-in keeps no list; it holds what it made until the test
      // lets go, so that a command's own release of a dropped entity shows.
      if (e) {
        e->AddRef();
        made.push_back(e);
      }
      return e;
    }
    return TestDoc::Msg(idMsg, mp);
  }
  bool refuse = false;
  std::vector<IMObject*> made;
};

class CmdTest : public enttest::EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    mgr = MakeCmdMgr();
    ASSERT_NE(mgr, nullptr);
    ownPrompt = pgp[hCmdRcvr];
    pgp[hCmdRcvr] = &prompt;
    docmgr.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_DMgrGetCurCanvas ? &canvas : nullptr; };
    canvas.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_CtlGetDoc ? doc.Doc() : nullptr; };
    Put(hDocMgr, &docmgr);
    undo.inner = pgp[hDbMasterList];
    Put(hDbMasterList, &undo);
    // The plug-in object registers its keywords with the manager.
    plugin = new draftops::CDraftOps(nullptr);
  }
  void TearDown() override {
    for (int i = 0; i < 8 && pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]; ++i) Key(27);
    pgp[hCmdRcvr] = ownPrompt;
    mgr->Release();
    ReleaseMade();
    plugin->Msg(MSG_DbRemove, 0);
    plugin->Release();
    draftops::Globals() = draftops::DraftOpsState{};
    EntTest::TearDown();
  }
  // One key to the command manager, as the canvas hands it on.
  void Key(uint16_t k) { mgr->Msg(MSG_CtlKey, k); }
  // A typed line ended by Enter.
  void Type(const std::u16string& line) {
    for (char16_t c : line) Key(c);
    Key(13);
  }
  IMObject* Run(const char16_t* keyword) { return CmdMgrRunCmd(keyword); }
  // Lets go of what the document made: its own hold, and the command's
  // for what was kept.
  void ReleaseMade() {
    for (IMObject* e : doc.made)
      for (int n = e->RefCount(); n > 0; --n) e->Release();
    doc.made.clear();
  }
  bool AtRoot() const { return pgp[hCurCmd] == pgp[hRootCmd]; }

  // The committed entities of a class, in drawing order.
  std::vector<IMObject*> Kept(uint32_t code) const {
    std::vector<IMObject*> out;
    for (IMObject* e : doc.made)
      if (e->RefCount() > 1 && AsU32(e->Msg(MSG_DbOType, 0)) == code && !AsBool(e->Msg(MSG_DbIsTemp, 0)))
        out.push_back(e);
    return out;
  }
  template <class T>
  static T Field(IMObject* e, const char16_t* name, int32_t type) {
    T v{};
    auto* svc = GPObj<IMetadata>(hMetadata);
    EXPECT_TRUE(svc && svc->MDMObjGetData(e, name, &v, type))
        << "no field " << std::string(name, name + std::char_traits<char16_t>::length(name));
    return v;
  }

  IMObject* mgr = nullptr;
  IMObject* plugin = nullptr;
  IMObject* ownPrompt = nullptr;
  StubDoc doc;
  Hook prompt, docmgr, canvas;
  UndoRelay undo;
};

}  // namespace dotest
