/*
 * Builds the launcher's application object and answers the messages sent to it. The constructor
 * enters the object in the global pointer table, prepares the services and strings that later
 * handlers use, and runs the start-up script last. Because a constructor returns nothing, a script
 * failure is kept in a file-wide flag that MakeApplication reads once construction is over. Msg
 * answers version questions with constants and hands the update messages to the handlers of the
 * update check.
 */
#include "Application.h"

#include <cstdio>
#include <new>

#include "tarne/Cmd.h"
#include "tarnw.h"
#include "wirelink/NetMsgs.h"

namespace app {
namespace {

constexpr APPDESC kAppDesc{kProductFlags, kProgramName, kSectionTag};
// Stays set once a script has failed, until ResetStartupFailed clears it; a second MakeApplication
// would otherwise answer null as well.
uint8_t g_startupFailed = 0;

}  // namespace

const APPDESC& AppDesc() { return kAppDesc; }
bool StartupFailed() { return g_startupFailed != 0; }
void ResetStartupFailed() { g_startupFailed = 0; }

}  // namespace app

CApplication::CApplication() {
  // First, so that what the constructor starts already finds the application.
  pgp[hApplication] = this;
  LoadDefaultResources();
  if (!pgp[hCmdMgr]) MakeCmdMgr();
  if (IMObject* sess = pgp[hSessionMgr]) {
    sess->Msg(MSG_SessLoad, 0);
    sess->Msg(MSG_SessAllowSave, 0);
  }
  // The update handlers call these strings without a null test, so they must exist before an
  // update message arrives.
  for (IStr*& s : m_texts) s = MakeStr();
  if (IMObject* cmds = pgp[hCmdMgr]) {
    MSGS_CmdMgrAddCmd r{u"TEST", &StartCmdTest};
    cmds->Msg(MSG_CmdMgrAddCmd, MpPtr(&r));
  }
  RunStartupScript();
}

CApplication::~CApplication() {
  if (IMObject* cmds = pgp[hCmdMgr]) {
    // The slot is emptied before the release, so code reached from Release no longer finds the
    // manager through the table.
    pgp[hCmdMgr] = nullptr;
    cmds->Release();
  }
  for (IStr*& s : m_texts) {
    if (s) s->Release();
    s = nullptr;
  }
  // Another object may have taken the slot since; its entry must stay.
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
    case MSG_NetReply:
      return OnUpdateReply(MPARMPTR(IData*));
    case MSG_DlgResult:
      return OnDlgResult(MPARMPTR(const MSGS_DlgResult*));
    case MSG_AppRunUpdater:
      return OnRunUpdater();
    default:
      return IM_RTN_IGNORED;
  }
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
