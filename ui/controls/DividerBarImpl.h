// The divider bar. Invariants: a drag step acts only between a press on the
// bar and its release, so a drag that began elsewhere never resizes the
// neighbour; a refused step leaves the neighbour's size as it was.
#pragma once

#include "tarnw/DividerBar.h"

class CDividerBar final : public CControl {
 public:
  CDividerBar(IControl* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;

  bool Vertical() const noexcept { return m_fVertical; }
  bool Pressed() const noexcept { return m_fPressed; }

 private:
  void* OnDividerResize(void* arg);
  void* OnDividerMouse(const MOUSEPKT* pkt);
  void* OnDividerDraw();
  void Step(const MOUSEPKT* pkt);
  // Where the last step began: the bar's rectangle and the mouse.
  void Record(const MOUSEPKT* pkt);

  bool m_fVertical = false;  // narrower than tall: dragged sideways
  bool m_fPressed = false;
  RECT m_rcStart{};
  int32_t m_nStartX = 0, m_nStartY = 0;
  int32_t m_nScreenX = 0, m_nScreenY = 0;  // the mouse at the last accepted step
  int32_t m_nDist = 0;
};

IControl* MakeDividerBarFromTemplate(const char16_t** cursor, IControl** parent);
