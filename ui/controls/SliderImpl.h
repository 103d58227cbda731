// The sliders. Invariants: a position the user sets with the mouse lies
// within 0 and the largest value (a caller's MSG_SliderSetPos is kept as
// given); the geometry is worked out from the frame rectangle at every draw
// and every mouse event, and the thumb drawn never leaves the groove's span
// whatever position and largest value hold.
#pragma once

#include "tarnw/Slider.h"

class CSliderBase : public CControl {
 public:
  CSliderBase(IControl* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;
  ISliderCtl* Slider() noexcept { return static_cast<ISliderCtl*>(Ctl()); }

  // How far the thumb stands from the groove's far end for the position.
  virtual int32_t ThumbOffset();
  virtual void ShrinkRect(RECT* rc, int32_t n);
  // True when the point lies inside the rectangle, edges excluded.
  virtual bool PtStrictlyIn(const RECT& rc, int32_t x, int32_t y);
  // Moves the position to follow the mouse at (x, y), clamped to 0..largest.
  virtual void PosFromPoint(int32_t x, int32_t y);

  bool Vertical() const noexcept { return m_fVertical; }
  float Largest() const noexcept { return m_fMax; }
  float Position() const noexcept { return m_fPos; }
  const RECT& Groove() const noexcept { return m_rcGroove; }
  const RECT& Thumb() const noexcept { return m_rcThumb; }
  uint32_t ThumbColour() const noexcept { return m_clrThumb; }
  uint32_t GrooveColour() const noexcept { return m_clrGroove; }

 protected:
  // Groove and thumb from the frame rectangle, position and largest value.
  void Geometry();
  // Groove and thumb with the pen already chosen.
  void PaintGrooveAndThumb(IMObject* draw);
  // A slider of each kind redraws in its own way.
  virtual void Redraw() = 0;

 private:
  void* OnSliderResize(void* arg);
  void* OnSliderMouse(const MOUSEPKT* pkt);
  void* OnSetMax(int32_t v);
  void* OnSetPos(int32_t v);
  void Notify(MSGID id);

  float m_fMax = 1000.0f;
  float m_fPos = 500.0f;
  bool m_fVertical = false;
  uint32_t m_clrThumb = 96;
  uint32_t m_clrGroove = 97;
  RECT m_rcGroove{};
  RECT m_rcThumb{};
  int32_t m_nHalf = 0;                 // the thumb's half length, k
  int32_t m_nGrabX = 0, m_nGrabY = 0;  // where in the thumb it was taken
};

class CSlider final : public CSliderBase {
 public:
  CSlider(IControl* parent, uint32_t id) : CSliderBase(parent, id) {}
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnSliderDraw();
  void Redraw() override;
};

class CSlider2 final : public CSliderBase {
 public:
  CSlider2(IControl* parent, uint32_t id) : CSliderBase(parent, id) {}
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnSliderDraw();
  void Redraw() override;
};

IControl* MakeSliderFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeSlider2FromTemplate(const char16_t** cursor, IControl** parent);
