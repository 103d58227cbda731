// The command stack: kinds, askers, request replies, default answers and the
// document checks of the starters.
#include "commands/tests/CmdTestImpl.h"

namespace cmd_stack_test {

using namespace cmdtest;

namespace {

class CmdStackTest : public CmdFixture {};

TEST_F(CmdStackTest, NormalCommandReleasesEverythingAboveTheRoot) {
  std::vector<IMObject*> ended;
  auto* a = new TestCmd(CMDTYPE_NORMAL, &ended);
  auto* r1 = new TestCmd(CMDTYPE_REQUEST, &ended);
  auto* r2 = new TestCmd(CMDTYPE_REQUEST4, &ended);
  EXPECT_EQ(a->Asker(), root);
  EXPECT_EQ(r1->Asker(), a);
  EXPECT_EQ(r2->Asker(), r1);
  EXPECT_EQ(pgp[hCurCmd], r2);
  auto* b = new TestCmd(CMDTYPE_NORMAL, &ended);
  ASSERT_EQ(ended.size(), 3u);
  EXPECT_EQ(ended[0], r2);  // innermost first
  EXPECT_EQ(ended[1], r1);
  EXPECT_EQ(ended[2], a);
  EXPECT_EQ(b->Asker(), root);
  EXPECT_EQ(pgp[hCurCmd], b);
  b->Release();
  EXPECT_EQ(pgp[hCurCmd], root);
  EXPECT_GE(Find(&cmdmgr, MSG_CmdAtRoot), 0);
}

// How a request ends and what its asker gets, in order: the re-prompt first.
struct EndCase {
  const char* name;
  MSGID send;      // to the request; 0: just released
  MSGID expected;  // the reply the asker receives
};

TEST_F(CmdStackTest, RequestAnswersItsAskerAfterTheRestore) {
  const EndCase cases[] = {
      {"enter", MSG_CmdBreak, MSG_CmdBreak},
      {"undo", MSG_CmdUndo, MSG_CmdUndo},
      {"redo", MSG_CmdRedo, MSG_CmdRedo},
      {"escape", MSG_CmdAbort, MSG_CmdBreak},
      {"value", 0, MSG_CmdDbl},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    auto* asker = new TestCmd(CMDTYPE_NORMAL);
    asker->takes = {MSG_CmdBreak, MSG_CmdUndo, MSG_CmdRedo, MSG_CmdDbl, MSG_CmdRestore};
    auto* req = new TestCmd(CMDTYPE_REQUEST);
    double v = 2.5;
    if (c.send)
      req->Msg(c.send, 0);
    else {
      req->SetReply(MSG_CmdDbl, MpPtr(&v));
      req->Release();
    }
    EXPECT_EQ(pgp[hCurCmd], asker);
    const int restore = Find(asker, MSG_CmdRestore), reply = Find(asker, c.expected);
    ASSERT_GE(restore, 0);
    ASSERT_GE(reply, 0);
    EXPECT_LT(restore, reply);
    if (!c.send) {
      EXPECT_EQ(asker->got, 2.5);
    }
    asker->Release();
  }
}

TEST_F(CmdStackTest, DefaultAnswers) {
  std::vector<IMObject*> ended;
  // Enter on a command without its own handler aborts it.
  auto* a = new TestCmd(CMDTYPE_NORMAL, &ended);
  a->Msg(MSG_CmdBreak, 0);
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(pgp[hCurCmd], root);
  // Every value reply that a command does not take aborts it; the others are ignored.
  for (MSGID id = MSG_CmdGPoint2; id <= MSG_CmdSheet; ++id) {
    ended.clear();
    auto* c = new TestCmd(CMDTYPE_NORMAL, &ended);
    c->Msg(id, 0);
    const bool aborts = id <= MSG_CmdLinkId;
    EXPECT_EQ(ended.size(), aborts ? 1u : 0u) << id;
    if (!aborts) c->Release();
  }
  auto* c = new TestCmd(CMDTYPE_VIEW);
  EXPECT_EQ(AsInt(c->Msg(MSG_CmdGetType, 0)), CMDTYPE_VIEW);
  EXPECT_EQ(AsU32(c->Msg(MSG_DbOType, 0)), 0x10001u);
  EXPECT_EQ(AsInt(c->Msg(MSG_CmdCanRepeat, 0)), 1);
  EXPECT_FALSE(AsBool(c->Msg(MSG_CmdOrthoOk, 0)));
  c->Msg(MSG_CmdSetOrthoOk, MpBool(true));
  EXPECT_TRUE(AsBool(c->Msg(MSG_CmdOrthoOk, 0)));
  Recorder n1, n2;
  EXPECT_EQ(c->Msg(MSG_CmdSetNotify, MpPtr(&n1)), nullptr);
  EXPECT_EQ(c->Msg(MSG_CmdSetNotify, MpPtr(&n2)), &n1);
  EXPECT_EQ(c->Msg(MSG_CmdGetNotify, 0), &n2);
  EXPECT_EQ(c->Msg(MSG_CmdGetParent, 0), root);
  EXPECT_EQ(c->Msg(3390, 0), nullptr);  // an id nobody answers
  c->Release();
}

TEST_F(CmdStackTest, ViewCommandPutsBackTheLastPoint) {
  GPOINT3D last{1, 2, 3};
  cmdmgr.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrGetLastPt) *reinterpret_cast<GPOINT3D*>(mp) = last;
    if (id == MSG_CmdMgrSetLastPt) last = *reinterpret_cast<const GPOINT3D*>(mp);
    return nullptr;
  };
  auto* v = new TestCmd(CMDTYPE_VIEW);
  last = GPOINT3D{7, 8, 9};  // the view command moves the point itself
  v->Release();
  EXPECT_EQ(last.x, 1);
  EXPECT_EQ(last.y, 2);
  EXPECT_EQ(last.z, 3);
  EXPECT_EQ(pgp[hCurCmd], root);
}

TEST_F(CmdStackTest, CommandDocumentIsPutBackAndDynamicEntityReleased) {
  Recorder before;
  pgp[hCmdDoc] = &before;
  struct Dyn : Recorder {
    int released = 0;
    void Release() override { ++released; }
  } dyn;
  auto* c = new TestCmd(CMDTYPE_NORMAL);
  EXPECT_EQ(pgp[hCmdDoc], nullptr);
  pgp[hDynEnt] = &dyn;
  c->Release();
  EXPECT_EQ(dyn.released, 1);
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  EXPECT_EQ(pgp[hCmdDoc], &before);
}

// The document checks of the starters. A document that refuses the class is
// never taken, whatever text comes with it, and no document is a refusal.
struct DocCase {
  const char* name;
  MSGID id;
  bool hasDoc, accepts, hasText;
  int answer;
  bool taken, alert;
};

TEST_F(CmdStackTest, DocumentChecks) {
  const DocCase cases[] = {
      {"accepts", MSG_CmdDocInvalid, true, true, true, 0, true, false},
      {"refuses with text", MSG_CmdDocInvalid, true, false, true, 1, false, true},
      {"refuses without text", MSG_CmdDocInvalid, true, false, false, 1, false, false},
      {"no document", MSG_CmdDocInvalid, false, false, true, 1, false, true},
      {"ex accepts", MSG_CmdDocInvalidEx, true, true, false, 0, true, false},
      {"ex refuses with text", MSG_CmdDocInvalidEx, true, false, true, 1, false, false},
      {"ex refuses without text", MSG_CmdDocInvalidEx, true, false, false, 1, false, false},
      {"ex no document", MSG_CmdDocInvalidEx, false, true, false, 1, false, false},
  };
  for (const DocCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    DocRecorder doc;
    doc.hook = [&](MSGID id, MPPTR mp) -> void* {
      return id == 26398 && mp == 0x60002 && c.accepts ? RtnInt(1) : nullptr;
    };
    auto* cmd = new TestCmd(CMDTYPE_NORMAL);
    cmd->takes = {MSG_CmdError};  // records the alert without opening it
    MSGS_CmdDocInvalid r{c.hasDoc ? &doc : nullptr, 0x60002, 0, c.hasText ? u"no lines here" : nullptr};
    EXPECT_EQ(AsInt(cmd->Msg(c.id, MpPtr(&r))), c.answer);
    EXPECT_EQ(pgp[hCmdDoc] == &doc, c.taken);
    EXPECT_EQ(Find(cmd, MSG_CmdError) >= 0, c.alert);
    cmd->Release();
  }
}

}  // namespace

}  // namespace cmd_stack_test
