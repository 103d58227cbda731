// Makes double clicks from plain presses, as the back ends get them: a press
// is the second of a double click when it is the same button on the same
// window as the press before it, within the double-click time, and no
// farther than half the double-click distance on either axis. The press
// after a double click starts afresh, so three quick presses give one double
// click.
#pragma once

#include "tarnw/Platform.h"

namespace wplat {

class ClickMaker {
 public:
  void Set(uint32_t timeMs, int32_t distance) {
    m_timeMs = timeMs;
    m_distance = distance;
  }
  // Turns ev (a kEvButtonDown, screen position and time set) into
  // kEvDoubleClick when it completes one.
  void OnPress(Event* ev);
  void Reset() { m_armed = false; }

 private:
  uint32_t m_timeMs = 500;
  int32_t m_distance = 4;
  bool m_armed = false;
  WinId m_win = 0;
  int32_t m_button = 0;
  int32_t m_x = 0, m_y = 0;
  uint32_t m_time = 0;
};

}  // namespace wplat
