// The tooltip control behind MakeTooltip. Invariants: at most one exists; it
// sits in slot hTooltip, which holds its one reference, and clears the slot
// when it goes.
#pragma once

#include "tarnw/Control.h"

class CTooltip final : public CControl {
 public:
  CTooltip() : CControl(nullptr, 999), m_pText(MakeStr()) { m_fShown = false; }
  ~CTooltip() override;

  void* Msg(MSGDISPATCH) override;
  void Show(IControl* window, int32_t x, int32_t y, const char16_t* text);

  bool Shown() const noexcept { return m_fShown; }
  int32_t X() const noexcept { return m_x; }
  int32_t Y() const noexcept { return m_y; }
  IStr* Text() const noexcept { return m_pText; }
  // The window it shows over is going away.
  void ForgetOwner(IMObject* gone) noexcept {
    if (m_pOwner == gone) {
      m_pOwner = nullptr;
      m_fShown = false;
    }
  }

 private:
  IMObject* m_pOwner = nullptr;  // the window it shows over, not referenced
  int32_t m_x = 0, m_y = 0;
  IStr* m_pText = nullptr;  // owned
};

// Tells the tooltip in slot hTooltip, when it is ours, that a control goes.
void TooltipForgetOwner(IMObject* gone);
