// The headless back end: windows in memory with an exact stacking list,
// monitors the test sets, input the test injects and a clock it drives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tarnw/Platform.h"

namespace wplat {

class TARNW_API IHeadlessPlatform : public IPlatform {
 public:
  // Replaces the monitor list; the first is the primary. Starts as one
  // 1920 x 1080 monitor whose work area leaves 40 pixels at the bottom.
  virtual void SetMonitors(const std::vector<Monitor>& monitors) = 0;
  // Moves the clock on; timers that fall due post their events.
  virtual void AdvanceClock(uint32_t ms) = 0;

  // Input as a user makes it. The mouse goes to the capture window, else to
  // the topmost visible window under the pointer that does not let it
  // through; keys go to the active window. A key that is a registered hot key
  // gives only kEvHotKey.
  virtual void InjectMove(int32_t screenX, int32_t screenY) = 0;
  virtual void InjectButton(int32_t button, bool down) = 0;
  virtual void InjectWheel(int32_t delta) = 0;
  virtual void InjectKey(uint32_t vk, bool down) = 0;
  // Characters typed into the active window (kEvChar), as a keyboard layout
  // would give them after the key-down.
  virtual void InjectText(const std::u16string& text) = 0;
  // The window manager's close button.
  virtual void InjectClose(WinId win) = 0;
  // A drag from another program: moves over the screen point (the first
  // move into a window that takes drops enters it), leaves, or drops there.
  // The offer stays the test's and must outlive the drag.
  virtual void InjectDragMove(int32_t screenX, int32_t screenY, IDataOffer* data, uint32_t allowed) = 0;
  virtual void InjectDragLeave() = 0;
  virtual void InjectDrop() = 0;
  // The last DragAnswer, and the window it was for.
  virtual uint32_t LastDragAnswer(WinId* win) = 0;

  // What Present left in the window, top row first, one 0xAARRGGBB word a
  // pixel, width x height of the client area (black where nothing came).
  virtual bool Surface(WinId win, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) = 0;
  virtual uint8_t Opacity(WinId win) = 0;
  virtual CursorId CurrentCursor() = 0;
  virtual bool IsMinimized(WinId win) = 0;
  // Another program destroying the window (kEvDestroyed): it is gone from
  // the screen at once.
  virtual void InjectDestroyed(WinId win) = 0;
};

TARNW_API std::unique_ptr<IHeadlessPlatform> MakeHeadlessPlatform();

}  // namespace wplat
