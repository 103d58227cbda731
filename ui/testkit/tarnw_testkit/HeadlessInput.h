// The user's input on the headless back end, as the program's tests and
// benchmarks give it: clicks, keys and typed command lines injected into
// the back end, each followed by serving everything it caused.
#pragma once

#include <cstdint>
#include <string>

#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "tarnw/PlatformHeadless.h"

namespace vtest {

// Serves the back end's events and the posted work until nothing is left,
// or until maxRounds rounds ran.
inline void PumpUntilIdle(int maxRounds = 100000) {
  wplat::IPlatform* plat = shell::Host();
  for (int quiet = 0, round = 0; quiet < 3 && round < maxRounds; ++round) {
    wplat::Event e;
    const bool got = plat->WaitEvent(&e, 0);
    if (got) shell::DispatchOne(e);
    shell::DrainMainQueue();
    quiet = got ? 0 : quiet + 1;
  }
}

// Injects into the back end the host holds; pumps with maxRounds after
// each step.
class HeadlessInput {
 public:
  explicit HeadlessInput(wplat::IHeadlessPlatform* host, int maxRounds = 100000)
      : m_host(host), m_rounds(maxRounds) {}

  void Pump() const { PumpUntilIdle(m_rounds); }
  // A press and release of the button at a point of the screen.
  void Click(int32_t x, int32_t y, int32_t button = wplat::kButtonLeft) const {
    m_host->InjectMove(x, y);
    Pump();
    m_host->InjectButton(button, true);
    Pump();
    m_host->InjectButton(button, false);
    Pump();
  }
  // A key and the character a keyboard layout gives for it.
  void Key(uint32_t vk, const char16_t* text) const {
    m_host->InjectKey(vk, true);
    m_host->InjectText(text);
    m_host->InjectKey(vk, false);
    Pump();
  }
  // The text typed, then Enter.
  void TypeLine(const std::u16string& text) const {
    m_host->InjectText(text);
    Pump();
    Key(wplat::kVkReturn, u"\r");
  }

 private:
  wplat::IHeadlessPlatform* m_host;
  int m_rounds;
};

}  // namespace vtest
