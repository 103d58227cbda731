#include "app/Application.h"

#include <cstdio>
#include <new>

#include "tarnw.h"

namespace app {
namespace {

constexpr APPDESC kAppDesc{kProductFlags, kProgramName, kSectionTag};
uint8_t g_startupFailed = 0;

// The command manager's keyword record (MSG_CmdMgrAddCmd).
constexpr MSGID MSG_CmdMgrAddCmd = 15363;
using CMDSTARTER = IMObject* (*)();
struct MSGS_CmdMgrAddCmd {
  const char16_t* keyword;
  CMDSTARTER starter;
};
static_assert(sizeof(MSGS_CmdMgrAddCmd) == 16 && offsetof(MSGS_CmdMgrAddCmd, starter) == 8);

// The command manager comes with the drawing engine, which this program does
// not carry yet: slot hCmdMgr stays empty and the keywords go unregistered.
IMObject* MakeCommandManager() { return nullptr; }

}  // namespace

const APPDESC& AppDesc() { return kAppDesc; }
bool StartupFailed() { return g_startupFailed != 0; }
void ResetStartupFailed() { g_startupFailed = 0; }

}  // namespace app

CApplication::CApplication() {
  // First, so that what the constructor starts already finds the application.
  pgp[hApplication] = this;
  LoadDefaultResources();
  if (!pgp[hCmdMgr]) app::MakeCommandManager();
  if (IMObject* sess = pgp[hSessionMgr]) {
    sess->Msg(MSG_SessLoad, 0);
    sess->Msg(MSG_SessAllowSave, 0);
  }
  for (IStr*& s : m_texts) s = MakeStr();
  if (IMObject* cmds = pgp[hCmdMgr]) {
    app::MSGS_CmdMgrAddCmd r{u"TEST", &StartCmdTest};
    cmds->Msg(app::MSG_CmdMgrAddCmd, MpPtr(&r));
  }
  RunStartupScript();
}

CApplication::~CApplication() {
  if (IMObject* cmds = pgp[hCmdMgr]) {
    pgp[hCmdMgr] = nullptr;
    cmds->Release();
  }
  for (IStr*& s : m_texts) {
    if (s) s->Release();
    s = nullptr;
  }
  if (pgp[hApplication] == this) pgp[hApplication] = nullptr;
}

void CApplication::RunStartupScript() {
  char16_t path[SYS_MAX_PATH] = {};
  auto* svc = GPObj<IServices>(hServices);
  // A path that does not expand (or does not fit) is a script that cannot run.
  if (!svc || !svc->SvcExpandPath(path, app::kStartupScript) || !path[0]) {
    std::fprintf(stderr, "velmora: the start-up script's folder cannot be found\n");
    app::g_startupFailed = 1;
    return;
  }
  // The script runner tells what failed and where.
  if (!ProcessIniFile(path)) app::g_startupFailed = 1;
}

void* CApplication::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SysStartUpdateCheck:
      return OnStartUpdateCheck();
    case MSG_SysGetVersionText:
      return const_cast<char16_t*>(app::kVersionText);
    case MSG_SysGetBuildDate:
      return const_cast<char*>(app::kBuildDate);
    case MSG_SysGetProgramName:
      return const_cast<char16_t*>(app::kProgramName);
    default:
      // The update check's question, its network replies and the updater's
      // start belong to the check, which needs the network service.
      return IM_RTN_IGNORED;
  }
}

// The check asks the network service for the update information file.
// Without the service there is neither an update nor a news check in this
// run; the program carries no network service yet.
void* CApplication::OnStartUpdateCheck() {
  char16_t updater[SYS_MAX_PATH] = {};
  if (auto* svc = GPObj<IServices>(hServices)) svc->SvcExpandPath(updater, app::kUpdaterPath);
  return IM_RTN_NOTHING;
}

IApplication* MakeApplication() {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetAppName, MpPtr(app::kProgramName));
  auto* made = new (std::nothrow) CApplication();
  if (!made) return nullptr;
  pgp[hApplication] = made;
  if (app::StartupFailed()) return nullptr;
  return made;
}

IMObject* StartCmdTest() { return reinterpret_cast<IMObject*>(static_cast<uintptr_t>(1)); }
