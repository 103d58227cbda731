// The tooltip control behind MakeTooltip. Invariants:
// - Its window's child list holds one reference and slot hTooltip, while it
//   points at this tooltip, another (the only one when no window could be
//   made); hiding gives up both.
// - Timer 2 belongs to the newest tooltip only: an older one that goes
//   never removes a newer one's timer.
// - A message it posted to itself is cancelled when it goes.
#pragma once

#include "tarnw/Tooltip.h"
#include "tarnw/Window.h"

class CTooltip final : public CControl {
 public:
  explicit CTooltip(const char16_t* text);
  ~CTooltip() override;

  void* Msg(MSGDISPATCH) override;
  // Measures the text, opens the window at the control's point, takes
  // slot hTooltip and starts the display time.
  void Open(IControl* control, int32_t x, int32_t y);

  IStr* Text() const noexcept { return m_pText; }
  // Where the text's point lies on the screen, and the window's size.
  int32_t X() const noexcept { return m_x; }
  int32_t Y() const noexcept { return m_y; }
  int32_t Width() const noexcept { return m_w; }
  int32_t Height() const noexcept { return m_h; }
  bool Wraps() const noexcept { return m_fWrap; }
  bool Kept() const noexcept { return m_fKeep; }
  IWindow* Window() const noexcept { return m_window; }
  // The window it was shown for is going away: it hides at once.
  void ForgetOwner(IMObject* gone);
  // Hides now, kept or not.
  void Dismiss();

 private:
  void* OnTick();
  void* OnHide();
  void* OnTipDraw();
  void Hide();

  IStr* m_pText = nullptr;  // owned
  int32_t m_x = 0, m_y = 0;
  int32_t m_w = 0, m_h = 0;
  bool m_fWrap = false;
  bool m_fKeep = false;
  IWindow* m_window = nullptr;      // holds this tooltip in its child list
  IMObject* m_pOwnerWin = nullptr;  // the control's window, not referenced
};

// Tells the tooltip in slot hTooltip, when it is ours, that a control goes.
void TooltipForgetOwner(IMObject* gone);
