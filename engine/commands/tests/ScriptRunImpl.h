// Commands run from script text through the real script manager and
// command manager, with recorders in the slots of the master list, the
// document manager, the system, the window manager and the command
// receiver, and "%Documents" standing for a temporary folder of the test's.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "commands/tests/CmdTestImpl.h"

namespace cmdtest {

// The real services, with "%Documents" standing for a folder of the test's.
class DocsServices : public IServices {
 public:
  explicit DocsServices(IServices* real) : m_real(real) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SvcExpandPath) {
      const auto* r = MPARMPTR(const MSGS_SvcExpandPath*);
      const std::u16string in = r->in;
      if (in.rfind(u"%Documents", 0) == 0) {
        const std::u16string out = docs + in.substr(10);
        out.copy(r->out, out.size());
        r->out[out.size()] = 0;
        return r->out;
      }
    }
    return m_real->Msg(idMsg, mp);
  }
  void Release() override {}
  std::u16string docs;

 private:
  IServices* m_real;
};

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ScriptFixture : public CmdFixture {
 protected:
  // The temporary folder is /tmp/<stem>-XXXXXX.
  explicit ScriptFixture(const char* stem) : m_stem(stem) {}

  void SetUp() override {
    CmdFixture::SetUp();
    m_real = MakeCServices();
    ASSERT_NE(m_real, nullptr);
    m_svc = new DocsServices(m_real);
    pgp[hServices] = m_svc;
    std::string tmpl = std::string("/tmp/") + m_stem + "-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    m_svc->docs = U16(dir);
    // Without a main queue the script manager feeds at once.
    scripts = MakeScriptMgr();
    ASSERT_NE(scripts, nullptr);
    pgp[hCmdMgr] = nullptr;
    mgr = MakeCmdMgr();
    ASSERT_NE(mgr, nullptr);
    for (auto [slot, obj] : {std::pair<uint32_t, IMObject*>{hDbMasterList, &ml},
                             {hDocMgr, &docmgr},
                             {hSystemM, &sys},
                             {hWinMgr, &winmgr},
                             {hCmdRcvr, &prompt}})
      pgp[slot] = obj;
  }
  void TearDown() override {
    for (uint32_t s : {hDbMasterList, hDocMgr, hSystemM, hWinMgr, hCmdRcvr}) pgp[s] = nullptr;
    DropAlert();
    if (mgr) mgr->Release();
    if (scripts) scripts->Release();
    pgp[hCmdMgr] = &cmdmgr;
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    delete m_svc;
    if (m_real) m_real->Release();
    CmdFixture::TearDown();
  }
  void Run(const std::u16string& text) { scripts->Msg(MSG_ScriptRunText, MpPtr(text.c_str())); }
  // An alert without a window framework stays in its slot; the test drops it.
  bool DropAlert() {
    IMObject* a = pgp[hCurAlert];
    pgp[hCurAlert] = nullptr;
    if (a) a->Release();
    return a != nullptr;
  }

  IMObject* mgr = nullptr;
  IMObject* scripts = nullptr;
  Recorder ml, docmgr, sys, winmgr, prompt;
  std::string dir;

 private:
  const char* m_stem;
  IServices* m_real = nullptr;
  DocsServices* m_svc = nullptr;
};

}  // namespace cmdtest
