// The program's start as its tests make it: the launcher's slots stored and
// the windows library started on a headless host, as WinMain starts it on
// the display.
#pragma once

#include <memory>

#include "Application.h"
#include "shell/HostImpl.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"

namespace apptest {

// Starts the windows library on host; WINAPP_STARTED when it came up. The
// caller ends it with EndWinLib and shell::DropHost.
inline int32_t StartHeadless(std::unique_ptr<wplat::IPlatform> host = wplat::MakeHeadlessPlatform()) {
  GetGPAdr();
  InitGPPtrs();
  app::StoreLauncherSlots();
  app::ResetStartupFailed();
  shell::SetHost(std::move(host));
  return InitWinLib(nullptr, nullptr, nullptr, 0, app::kProgramName);
}

}  // namespace apptest
