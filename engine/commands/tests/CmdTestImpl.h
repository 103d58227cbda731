// Shared pieces of the command tests: an object that records what it is
// sent, a command that records its messages and its end, a fixture with an
// empty global pointer table and a root command at the bottom of the stack,
// and one that adds the real command manager.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tarne.h"

namespace cmdtest {

struct Sent {
  IMObject* to;
  MSGID id;
  MPPTR arg;
};

// One log for every stand-in, so that tests can check the order across them.
inline std::vector<Sent>& Log() {
  static std::vector<Sent> log;
  return log;
}
// Position of the first (to, id) in the log, or -1.
inline int Find(IMObject* to, MSGID id) {
  for (size_t i = 0; i < Log().size(); ++i)
    if (Log()[i].to == to && Log()[i].id == id) return static_cast<int>(i);
  return -1;
}
inline int Count(IMObject* to, MSGID id) {
  int n = 0;
  for (const Sent& s : Log()) n += s.to == to && s.id == id;
  return n;
}

// Records every message; answers from a small table or a hook.
template <class Base>
class RecorderOf : public Base {
 public:
  void* Msg(MSGDISPATCH) override {
    Log().push_back({this, idMsg, mp});
    if (hook) {
      void* r = hook(idMsg, mp);
      if (r) return r;
    }
    for (const auto& a : answers)
      if (a.first == idMsg) return reinterpret_cast<void*>(a.second);
    return nullptr;
  }
  void Release() override {}
  void Answer(MSGID id, MPPTR v) { answers.emplace_back(id, v); }
  std::vector<std::pair<MSGID, MPPTR>> answers;
  std::function<void*(MSGID, MPPTR)> hook;
};
using Recorder = RecorderOf<IGeoProc>;
using DocRecorder = RecorderOf<IDocFile>;

// A command that logs what it gets and its destruction. Ids listed in
// `takes` are answered here (1); everything else goes to the base.
class TestCmd : public CCmd {
 public:
  TestCmd(CMDTYPE t, std::vector<IMObject*>* ended = nullptr) : CCmd(t), m_ended(ended) {}
  ~TestCmd() override {
    if (m_ended) m_ended->push_back(this);
  }
  void* Msg(MSGDISPATCH) override {
    Log().push_back({this, idMsg, mp});
    if (idMsg == MSG_CmdIsRoot) return RtnBool(m_type == CMDTYPE_ROOT);
    if (idMsg == MSG_CmdText && mp) lines.emplace_back(reinterpret_cast<const char16_t*>(mp));
    for (MSGID t : takes)
      if (t == idMsg) {
        if (idMsg == MSG_CmdDbl && mp) got = *reinterpret_cast<double*>(mp);
        return RtnInt(1);
      }
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    return CCmd::Msg(idMsg, mp);
  }
  // A request sets what it answers its asker.
  void SetReply(MSGID id, MPPTR v) {
    m_idReply = id;
    m_mpReply = v;
  }
  std::vector<MSGID> takes;
  std::vector<std::u16string> lines;  // the typed lines it was sent
  double got = 0;

 private:
  std::vector<IMObject*>* m_ended;
};

class CmdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    Log().clear();
    // The destructors do their stack work only while plug-ins are loaded.
    pgp[hXPMgr] = &xpmgr;
    pgp[hCmdMgr] = &cmdmgr;
    root = new TestCmd(CMDTYPE_ROOT);
    pgp[hRootCmd] = root;
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != root) pgp[hCurCmd]->Release();
    pgp[hXPMgr] = nullptr;
    root->Release();
    InitGPPtrs();
    Log().clear();
  }
  Recorder xpmgr, cmdmgr;
  TestCmd* root = nullptr;
};

// The fixture with the engine's own command manager in place of the
// recorder; the recorder goes back once the manager has been released.
// A test's SetUp calls this one through ASSERT_NO_FATAL_FAILURE.
class MgrFixture : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    pgp[hCmdMgr] = nullptr;
    mgr = MakeCmdMgr();
    ASSERT_NE(mgr, nullptr);
  }
  void TearDown() override {
    ReleaseMgr();
    pgp[hCmdMgr] = &cmdmgr;
    CmdFixture::TearDown();
  }
  // The manager leaves its slot as it goes.
  void ReleaseMgr() {
    if (!mgr) return;
    mgr->Release();
    mgr = nullptr;
    EXPECT_EQ(pgp[hCmdMgr], nullptr);
  }
  IMObject* mgr = nullptr;
};

}  // namespace cmdtest
