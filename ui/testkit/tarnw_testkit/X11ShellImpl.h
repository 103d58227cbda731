// The framework on the X11 back end of an Xvfb server a test starts: the
// core and the window manager made, xdotool there to drive it, and a pump
// that serves the server's events and the posted work.
#pragma once

#include <functional>
#include <string>

#include "FrozenClock.h"
#include "Xvfb.h"
#include "platform/X11PlatformImpl.h"
#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "tarnw.h"
#include "tarnw_testkit/PumpImpl.h"

namespace shelltest {

// Starts the server with a screen of width x height and the framework on
// it; "" when it runs, else why not.
inline std::string StartX11Shell(vtest::Xvfb& xvfb, int width, int height) {
  std::string error;
  if (!xvfb.Start(width, height, &error)) return error;
  if (vtest::FindTool("xdotool").empty())
    return "xdotool is missing: install the package xdotool (scripts/deps.sh)";
  GetGPAdr();
  InitGPPtrs();
  vtest::RealTimerClock();
  auto p = wplat::MakeX11Platform(xvfb.Display().c_str(), &error);
  if (!p) return error;
  shell::SetHost(std::move(p));
  CWinMgr::ResetMonitorTable();
  InitConApp();
  MakeWinMgr();
  return "";
}

inline void StopX11Shell() {
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  shell::DropHost();
}

// The same on the X11 shell, 5 s at most.
inline void PumpX11Until(const std::function<bool()>& done, int32_t settleMs) {
  PumpHostUntil(done, settleMs, 5000);
}

}  // namespace shelltest
