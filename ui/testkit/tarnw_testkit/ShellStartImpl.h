// Starting and stopping the shell on the headless back end, as the shell's
// tests and the benchmarks that drive the shell do.
#pragma once

#include <memory>
#include <utility>

#include "FrozenClock.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "shell/WindowImpl.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"

namespace shelltest {

// The core system object, the console application and the window manager
// on a fresh headless back end, as a first start of the program finds them;
// answers the back end, which the host owns.
inline wplat::IHeadlessPlatform* StartHeadlessShell() {
  GetGPAdr();
  InitGPPtrs();
  auto p = wplat::MakeHeadlessPlatform();
  wplat::IHeadlessPlatform* plat = p.get();
  shell::SetHost(std::move(p));
  CWinMgr::ResetMonitorTable();
  shell::ProgramFirstPaint() = true;
  vtest::FreezeTimerClock();
  InitConApp();
  MakeWinMgr();
  return plat;
}

// Shuts the core system down and drops the host.
inline void StopShell() {
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  shell::DropHost();
  vtest::RealTimerClock();
}

// Delivers every waiting platform event, then the posted work.
inline void PumpWaiting(wplat::IPlatform* plat) {
  wplat::Event e;
  while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
  shell::DrainMainQueue();
}

}  // namespace shelltest
