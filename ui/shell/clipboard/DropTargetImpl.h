// The drop target of one framework window: it answers the platform's drag
// events for the window and hands a drop to the control under the point.
//
// Invariants:
// - It lives from MSG_WinEnableDrop until its window closes; the window owns
//   it and the platform forgets the drop registration with the window.
// - The data object of a drop lives only while MSG_WinDrop is handled.
#pragma once

#include <cstdint>

#include "tarnw/Clipboard.h"
#include "tarnw/Platform.h"
#include "tarnw/Window.h"

class CDropTarget {
 public:
  CDropTarget(IWindow* window, wplat::WinId hwnd) : m_window(window), m_hwnd(hwnd) {}

  // Takes drops for the window; false when the back end has none.
  bool Register();
  // kEvDragEnter, kEvDragOver, kEvDragLeave and kEvDrop of the window.
  void OnEvent(const wplat::Event& ev);

  // The first recognised format's table index, CLIPIDX_NONE when none is.
  static int32_t RecognisedIndex(IDataObject* data);
  // The effect of the keys (KeyMod bits) among the allowed DropEffect bits.
  static uint32_t ChooseEffect(uint32_t mods, uint32_t allowed);

 private:
  uint32_t OnDragEnter(const wplat::Event& ev);
  uint32_t OnDragOver(const wplat::Event& ev);
  uint32_t OnDrop(const wplat::Event& ev);

  IWindow* m_window;
  wplat::WinId m_hwnd;
  bool m_accept = false;
};
