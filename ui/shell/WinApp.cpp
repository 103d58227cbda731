#include "tarnw/WinApp.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "draw/EventPumpImpl.h"
#include "draw/PaintQueueImpl.h"
#include "platform/TransferImpl.h"
#include "shell/ChildrenImpl.h"
#include "shell/EndSignalsImpl.h"
#include "shell/HandOffImpl.h"
#include "shell/ShellSessionImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WindowImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnc/SettingsMgr.h"
#include "tarnc/TimeClock.h"
#include "tarnw/WinMgr.h"

namespace shell {

LOOPSTATE& LoopState() {
  static LOOPSTATE state;
  return state;
}

void DrainMainQueue() {
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
}

bool DispatchOne(const wplat::Event& ev) {
  if (ev.type == wplat::kEvHotKey) {
    if (IMObject* wm = pgp[hWinMgr])
      wm->Msg(MSG_WMgrHotKey, static_cast<MPPTR>(static_cast<uint32_t>(ev.id)));
    return false;
  }
  LOOPSTATE& loop = LoopState();
  loop.inDispatch.store(true, std::memory_order_relaxed);
  if (ev.type == wplat::kEvWake) {
    DrainMainQueue();
  } else if (ev.type == wplat::kEvReadable && ev.id == kHandOffWatch) {
    TakeHandOffs();
  } else {
    loop.lastTime = ev.time;
    wplat::IPlatform* host = Host();
    CWindowM* win = host ? CWindowM::FromUser(host->UserData(ev.win)) : nullptr;
    // Keys and the wheel go to the window the mouse was last in.
    if (ev.type == wplat::kEvKeyDown || ev.type == wplat::kEvChar || ev.type == wplat::kEvWheel)
      if (CWindowM* mw = CWindowM::MouseWindow()) win = mw;
    if (win) win->Msg(MSG_WinEvent, MpPtr(&ev));
  }
  loop.inDispatch.store(false, std::memory_order_relaxed);
  return true;
}

}  // namespace shell

namespace {

// Set when the program ends without asking and some work could not be
// written where it belongs: the program's exit status says so.
bool g_endLostSaves = false;

// The back end the program asked for: "--platform=x11" or "--platform=headless"
// on the command line, else X11 when there is a display.
std::unique_ptr<wplat::IPlatform> ChooseHost() {
  const char* choice = nullptr;
  std::string arg;
  if (IMObject* sys = pgp[hSystemM]) {
    int32_t count = 0;
    auto** argv = static_cast<char16_t**>(sys->Msg(MSG_SysGetArgv, MpPtr(&count)));
    for (int32_t i = 1; argv && i < count; ++i) {
      std::u16string a = argv[i] ? argv[i] : u"";
      if (a == u"--platform=x11") choice = "x11";
      if (a == u"--platform=headless") choice = "headless";
    }
  }
  std::string error;
  auto host = wplat::MakePlatform(choice, &error);
  if (!host) {
    // A display was named (DISPLAY or the option) and cannot be used: the
    // start fails and says so, rather than going on where nobody sees it.
    if (IMObject* sys = pgp[hSystemM]) {
      std::u16string text(error.begin(), error.end());
      MSGS_LogLine line{u"No display: ", text.c_str()};
      sys->Msg(MSG_LogLine, MpPtr(&line));
    }
    std::fprintf(stderr, "velmora: cannot use the display: %s\n", error.c_str());
  }
  return host;
}

std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> args;
  int32_t count = 0;
  IMObject* sys = pgp[hSystemM];
  auto** argv = sys ? static_cast<char16_t**>(sys->Msg(MSG_SysGetArgv, MpPtr(&count))) : nullptr;
  for (int32_t i = 0; argv && i < count; ++i) args.emplace_back(argv[i] ? argv[i] : u"");
  return args;
}

// Pastes and drops from other programs run the loop while they are read,
// within the user's limits ([Clipboard] TransferSeconds, TransferMaxMB).
void StartTransfers() {
  wplat::IPlatform* host = shell::Host();
  if (!host) return;
  wplat::SetTransferPump(host, &shell::PumpPending);
  wplat::TransferLimits limits;
  int32_t seconds = limits.deadlineMs / 1000, mb = static_cast<int32_t>(limits.maxBytes >> 20);
  if (IMObject* set = pgp[hSettingsMgr]) {
    // A key that is not set (or does not read as a number) leaves the
    // limit as it is: the scan writes its 0 even when it fails.
    auto take = [set](const char16_t* key, int32_t* value) {
      int32_t v = 0;
      MSGS_SetGetInt r{u"Clipboard", key, nullptr, &v};
      if (AsBool(set->Msg(MSG_SetGetInt, MpPtr(&r)))) *value = v;
    };
    take(u"TransferSeconds", &seconds);
    take(u"TransferMaxMB", &mb);
  }
  limits.deadlineMs = std::clamp(seconds, 1, 3600) * 1000;
  limits.maxBytes = size_t{static_cast<uint32_t>(std::clamp(mb, 1, 4096))} << 20;
  wplat::SetTransferLimits(host, limits);
}

int32_t StartFramework(void* hInstance, const char16_t* className, bool handOff) {
  const std::u16string program = className && *className ? className : u"velmora";
  GetGPAdr();
  if (!MakeCSystemM(hInstance)) return 1;
  IMObject* sys = pgp[hSystemM];
  const int32_t state = AsInt(sys->Msg(MSG_SysGetStartState, 0));
  shell::LoopState().startState = state;
  if (state != 0) return state;
  const std::vector<std::u16string> args = Arguments();
  if (handOff) {
    const wplat::HandOffAnswer handed = shell::HandOffToRunning(program, args);
    if (handed.result == wplat::HandOffAnswer::kTaken) return WINAPP_HANDED_OFF;
    if (handed.result == wplat::HandOffAnswer::kRefused) return WINAPP_HANDOFF_REFUSED;
  }
  if (!shell::Host()) {
    auto host = ChooseHost();
    if (!host) return WINAPP_NO_DISPLAY;
    shell::SetHost(std::move(host));
  }
  MakeWinMgr();
  draw::SetEventPump(&shell::PumpPending);
  StartTransfers();
  if (handOff) shell::ListenForHandOff(program, shell::HandOffDisplay(args));
  return WINAPP_STARTED;
}

}  // namespace

int32_t InitWinApp(void* hInstance, void*, char*, int32_t, const char16_t* className) {
  static int kInstance;
  return StartFramework(hInstance ? hInstance : &kInstance, className, true);
}

int32_t InitWinLib(void* hInstance, void*, char*, int32_t, const char16_t* className) {
  return StartFramework(hInstance, className, false);
}

bool LoadDefaultResources() {
  auto* packs = GPObj<IPackMgr>(hPackMgr);
  if (!packs) return false;
  uint32_t size = 0;
  const uint8_t* pack = PackBuiltin(&size);
  if (!pack || !packs->PackAddMem(pack, size)) return false;
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrLoadPackResources, 0);
  return true;
}

int32_t RunWinApp() {
  if (shell::LoopState().startState != 0) return 1;
  wplat::IPlatform* host = shell::Host();
  if (!host) return 1;
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQPost r{pgp[hWinMgr], MSG_WMgrActivate, 0, nullptr};
    if (r.target) q->Msg(MSG_MQPost, MpPtr(&r));
  }
  int32_t code = 0;
  bool displayLost = false;
  int32_t endedBy = 0;  // the signal that ended the program
  shell::WatchEndSignals();
  // Paints asked for while an event or a script is handled reach the screen
  // once, when nothing is left to handle.
  draw::HoldPaints(true);
  for (;;) {
    if (SysTakeQuit(&code)) break;
    wplat::Event ev;
    if (!host->PeekEvent(wplat::kEvNone, 0, &ev)) draw::FlushPaints();
    if (!host->WaitEvent(&ev, -1)) continue;
    if (ev.type == wplat::kEvReadable && ev.id == shell::kEndSignalWatch) {
      // Out of the handler, in the loop: the same path as a lost display.
      const int32_t sig = shell::TakeEndSignal();
      if (sig == 0 || endedBy) continue;
      endedBy = sig;
      if (!shell::QuitForEndSignal(sig)) break;
      shell::DrainMainQueue();
      continue;
    }
    if (ev.type == wplat::kEvQuit && ev.id == wplat::kQuitDisplayLost) {
      // The shut-down still runs from the loop: it stops the timer thread
      // and releases everything before the process ends.
      displayLost = true;
      if (!shell::QuitForLostDisplay()) break;
      shell::DrainMainQueue();
      continue;
    }
    if (ev.type == wplat::kEvQuit) break;
    // The work an event posted runs before the next event is taken: keys
    // and clicks typed ahead meet the state the earlier ones left (a text
    // editor a click started, a dialog a key opened).
    shell::DispatchOne(ev);
    shell::DrainMainQueue();
  }
  draw::HoldPaints(false);
  shell::StopHandOff();
  shell::StopEndSignals();
  // Work that did not reach its own file is a failure, whatever ended the
  // program.
  if (g_endLostSaves) return 1;
  if (endedBy) return 128 + endedBy;
  return displayLost ? 1 : 0;
}

namespace shell {

// Every event already waiting, each followed by the work it posted, as the
// main loop serves them: what a long task (a print job) runs between its
// steps so the windows stay alive. A quit request stays pending for the
// main loop.
void PumpPending() {
  wplat::IPlatform* host = Host();
  DrainMainQueue();
  wplat::Event ev;
  while (host && host->WaitEvent(&ev, 0)) {
    if (ev.type == wplat::kEvQuit) {
      host->PostQuit(ev.id);
      break;
    }
    DispatchOne(ev);
    DrainMainQueue();
  }
  draw::FlushPaints();
}

}  // namespace shell

int32_t RunWinLib(const wplat::Event* pEvent) {
  if (!pEvent || !shell::DispatchOne(*pEvent)) return 0;
  shell::DrainMainQueue();
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeTick, MpU32(TIME_TICK_WAKE));
  draw::FlushPaints();
  return 0;
}

const char* WinAppPlatformName() {
  wplat::IPlatform* host = shell::Host();
  return host ? host->Name() : "";
}

void EndWinLib() {
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownLib, 0);
}

// ---------------------------------------------------------------------------
// The quit path

namespace shell {

bool AnyDocumentAsks(IMObject* except) {
  auto* docs = GPObj<IDbObject>(hDocumentList);
  return FindChild(docs, [except](IDbObject* d) {
           return d != except && AsBool(d->Msg(MSG_DocFileAskSave, 0));
         }) != nullptr;
}

}  // namespace shell

namespace shell {

namespace {

// Where a document's unsaved work went, on standard error and in the log;
// true when it went to the document's own file or there was none.
bool TellWhereWorkWent(IMObject* sys, IDbObject* doc, const MSGS_DocFileSavePrior& r) {
  const auto* given = static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0));
  const std::u16string path = given ? given : u"(untitled)";
  std::u16string said;
  if (r.outcome == SAVEPRIOR_RECOVERY)
    said = u"the changes to " + path + u" are in the recovery copy " + r.where + u" (" + r.why + u")";
  else if (r.outcome == SAVEPRIOR_LOST)
    said = u"the changes to " + path + u" could not be written anywhere: " + r.why;
  if (said.empty()) return true;
  std::fprintf(stderr, "velmora: %s\n", shellsvc::Utf8(said).c_str());
  MSGS_LogLine line{u"Ending: ", said.c_str()};
  sys->Msg(MSG_LogLine, MpPtr(&line));
  return r.outcome != SAVEPRIOR_LOST && !r.failed;
}

bool QuitWithoutAsking(const std::u16string& log, const std::string& terminal) {
  IMObject* sys = pgp[hSystemM];
  if (!sys || AsBool(sys->Msg(MSG_SysIsShuttingDown, 0))) return false;
  MSGS_LogLine line{log.c_str(), nullptr};
  sys->Msg(MSG_LogLine, MpPtr(&line));
  std::fprintf(stderr, "velmora: %s; writing recovery copies and ending\n", terminal.c_str());
  // Nobody can be asked: every document writes its recovery copy, as the
  // quit path has them do, says where when that is not its own file, and
  // the document set is kept.
  shell::FindChild(GPObj<IDbObject>(hDocumentList), [sys](IDbObject* d) {
    auto r = std::make_unique<MSGS_DocFileSavePrior>();
    d->Msg(MSG_DocFileSavePrior, MpPtr(r.get()));
    if (!TellWhereWorkWent(sys, d, *r)) g_endLostSaves = true;
    return false;
  });
  if (IMObject* ini = pgp[hIniMgr]) ini->Msg(MSG_IniSaveDocSet, 0);
  sys->Msg(MSG_SysQuit, 0);
  return true;
}

}  // namespace

bool QuitForLostDisplay() {
  return QuitWithoutAsking(u"The display connection was lost: ending", "the display connection was lost");
}

bool QuitForEndSignal(int32_t sig) {
  const std::string name = sig == SIGTERM  ? "SIGTERM"
                           : sig == SIGHUP ? "SIGHUP"
                                           : "signal " + std::to_string(sig);
  return QuitWithoutAsking(u"Ended by " + std::u16string(name.begin(), name.end()) + u": ending",
                           "ended by " + name);
}

}  // namespace shell

bool WinAppRequestQuit() {
  IMObject* sys = pgp[hSystemM];
  if (!sys || AsBool(sys->Msg(MSG_SysIsShuttingDown, 0))) return false;
  auto* docs = GPObj<IDbObject>(hDocumentList);
  // A document that asked the user keeps the program running; its answer
  // ends the program or not.
  if (shell::AnyDocumentAsks()) return false;
  shell::FindChild(docs, [](IDbObject* d) {
    d->Msg(MSG_DocFileSavePrior, 0);
    return false;
  });
  if (IMObject* ini = pgp[hIniMgr]) ini->Msg(MSG_IniSaveDocSet, 0);
  sys->Msg(MSG_SysQuit, 0);
  return true;
}
