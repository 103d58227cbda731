// The menu bar. Invariants:
// - The entry table, the current entry, the open menu number, the open
//   drop-down and the passed-on flag live in the menu mode (CMenuMode), which
//   the bar's drawing fills and its mouse handling reads.
// - An open menu number always comes with a drop-down: a menu that cannot
//   open leaves the bar idle.
// - The bar holds a reference to its open drop-down and ends it when it goes.
#pragma once

#include "tarnw/MenuBar.h"
#include "tarnw/Popups.h"

class CMenuBar final : public CControl {
 public:
  CMenuBar(IControl* parent, uint32_t id, uint32_t menu);
  ~CMenuBar() override;
  void* Msg(MSGDISPATCH) override;

  const CMenuMode& Mode() const noexcept { return m_mode; }
  uint32_t Menu() const noexcept { return m_menu; }

 private:
  void* OnBarLocate(void* arg);
  void* OnBarMouse(MOUSEPKT* p);
  void* OnBarDraw();
  void* OnReset();
  // Inside the bar's rectangle, and outside it.
  void MouseInside(MOUSEPKT* p);
  void MouseOutside(MOUSEPKT* p);
  // The last entry whose span holds x, or -1.
  int32_t EntryAt(int32_t x) const;
  void OpenMenu(int32_t n, bool* redraw);
  void CloseMenu() { m_mode.CloseMenu(Ctl()); }
  void Redraw() { Ctl()->CtlChanged(true); }

  CMenuMode m_mode;
  uint32_t m_menu;
};

IControl* MakeMenuBarFromTemplate(const char16_t** cursor, IControl** parent);
