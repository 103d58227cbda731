// The event loop as tests run it: the host's events and the posted work.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "tarnw/Platform.h"

namespace shelltest {

// Serves the host's events and posted work until done answers true (limitMs
// at most), then settleMs more. The time manager's ticks keep the loop busy:
// every wait is bounded.
inline void PumpHostUntil(const std::function<bool()>& done, int32_t settleMs, int32_t limitMs) {
  wplat::IPlatform* plat = shell::Host();
  auto round = [plat](int32_t waitMs) {
    wplat::Event e;
    if (plat->WaitEvent(&e, waitMs)) shell::DispatchOne(e);
    shell::DrainMainQueue();
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done() && std::chrono::steady_clock::now() < until) round(20);
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs);
  while (std::chrono::steady_clock::now() < settle) round(10);
}

}  // namespace shelltest
