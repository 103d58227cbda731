// The scroll bar. Invariants: the position stays within 0 and the range
// after every step the user takes (a caller's MSG_ScrollSetPos is stored as
// given); a bar that is repeating owns timer 1 until the button goes up or
// the bar is destroyed.
#pragma once

#include "tarnw/ScrollBar.h"

class CScrollBar : public CControl {
 public:
  CScrollBar(IControl* parent, uint32_t id);
  ~CScrollBar() override;
  void* Msg(MSGDISPATCH) override;
  IScrollBarCtl* Bar() noexcept { return static_cast<IScrollBarCtl*>(Ctl()); }

  // The steps the arrows and the track take; derived bars may take others.
  virtual void StartRepeatBack();
  virtual void StepBack();
  virtual void StopRepeatBack();
  virtual void StartRepeatForward();
  virtual void StepForward();
  virtual void StopRepeatForward();
  virtual void PageStep(bool forward);

  bool Vertical() const noexcept { return m_fVertical; }
  bool Repeating() const noexcept { return m_fRepeatBack || m_fRepeatForward; }
  int32_t Part() const noexcept { return m_nPart; }
  int32_t Pressed() const noexcept { return m_nPressed; }

 private:
  void* OnScrollResize(void* arg);
  void* OnScrollMouse(MOUSEPKT* pkt);
  void* OnScrollDraw();
  void* OnTick();
  void* OnSetValue(double* field, const double* v, bool redraw);
  void* OnGetValue(double v, double* out);
  void StartRepeat(int32_t direction);
  void StopRepeat();
  void Notify();
  void Redraw();

  double m_dRange = 100.0;
  double m_dPos = 0.0;
  double m_dPage = 10.0;
  bool m_fVertical = false;
  int32_t m_nPart = 0;
  int32_t m_nPressed = 0;  // 0 idle, 1 hover, 2 pressed
  int32_t m_nLastPart = 0;
  int32_t m_nLastPressed = 0;
  bool m_fDragThumb = false;
  bool m_fRepeatBack = false;
  bool m_fRepeatForward = false;
  int32_t m_nLastDir = 0;      // 1 back, 2 forward
  bool m_fFastRepeat = false;  // the timer steps every 16 ms already
};

IControl* MakeScrollBarFromTemplate(const char16_t** cursor, IControl** parent);
