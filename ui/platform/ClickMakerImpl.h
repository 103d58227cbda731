// Makes double clicks from plain presses, as the back ends get them: a press
// is the second of a double click when it is the same button on the same
// window as the press before it, within the double-click time, and no
// farther than half the double-click distance on either axis. The press
// after a double click starts afresh, so three quick presses give one double
// click. A key between the presses ends the double click; another window
// that goes between them changes nothing.
// A click that closed its window (a dialog's last click) is not finished on
// the window below: the press that would have made it a double click there,
// and that press's release, are dropped. Whether the press belongs to that
// click is decided by what the user did in between, not by the clock: the
// server stamps a press late when it is busy drawing what the close
// uncovered, so a late stamp does not make it a click of its own, on a
// window older than the closed one (window ids only grow); a window made
// since (a dialog the close opened) takes a late press as its own. The
// pointer leaving the press's spot, a key or another button ends the wait;
// after a move away, the window going is not the click's doing.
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
  // Sets ev's type to kEvNone when the press is to be dropped. A press
  // whose window is already gone (win 0) is always dropped.
  void OnPress(Event* ev);
  // True when the release belongs to a dropped press: it is dropped too.
  // Every release of the three buttons comes here, whatever its window.
  bool DropRelease(int32_t button);
  void Reset() { m_armed = m_orphan = false; }
  // The window is destroyed: a click on it that is still open for its
  // second press ends with it.
  void OnWindowGone(WinId win);
  // The pointer is at (screenX, screenY) and a key went down: either may
  // end the wait for a closed window's second press.
  void OnPointer(int32_t screenX, int32_t screenY);
  void OnKey();

 private:
  bool Near(int32_t x, int32_t y) const;

  uint32_t m_timeMs = 500;
  int32_t m_distance = 4;
  bool m_armed = false;
  bool m_orphan = false;  // the armed press's window has gone
  bool m_stale = false;   // the pointer moved away after the armed press
  int32_t m_dropUp = 0;   // the button whose release is dropped, 0 for none
  WinId m_win = 0;
  int32_t m_button = 0;
  int32_t m_x = 0, m_y = 0;
  uint32_t m_time = 0;
};

}  // namespace wplat
