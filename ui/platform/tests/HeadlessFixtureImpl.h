// A headless back end with helpers to make windows and drain events.
#pragma once

#include <gtest/gtest.h>

#include "tarnw/PlatformHeadless.h"

namespace wplat {

// gtest builds the fixture anew for each test, so windows, clock and queued events start fresh.
class HeadlessTest : public ::testing::Test {
 protected:
  std::unique_ptr<IHeadlessPlatform> p = MakeHeadlessPlatform();

  // Windows are shown but not activated by default; tests of focus must pass activate.
  WinId Make(int32_t kind, Rect rect, WinId owner = 0, bool show = true, bool activate = false) {
    WinDesc d;
    d.kind = kind;
    d.rect = rect;
    d.owner = owner;
    const WinId w = p->CreateWin(d);
    if (show) p->Show(w, activate);
    return w;
  }

  std::vector<Event> Drain() {
    std::vector<Event> out;
    Event e;
    while (p->WaitEvent(&e, 0)) out.push_back(e);
    return out;
  }

  // Events of other types are taken off the queue and lost too, not kept for a later call.
  std::vector<Event> Drain(uint32_t type) {
    std::vector<Event> out;
    for (const Event& e : Drain()) {
      if (e.type == type) out.push_back(e);
    }
    return out;
  }

  std::vector<WinId> Stack() {
    std::vector<WinId> s;
    p->ZOrder(&s);
    return s;
  }
};

}  // namespace wplat
