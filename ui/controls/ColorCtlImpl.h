// The colour picker. Invariant: a reported cell lies within the 16 x 16
// table, wherever the click falls and however small the control is.
#pragma once

#include "tarnw/ColorCtl.h"

class CColorCtl final : public CControl {
 public:
  CColorCtl(IControl* parent, uint32_t id, const uint32_t* table);
  void* Msg(MSGDISPATCH) override;
  IColorCtl* Picker() noexcept { return static_cast<IColorCtl*>(Ctl()); }

 private:
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnPaint();

  const uint32_t* m_pTable;  // 256 colours, borrowed
};

IControl* MakeColorCtlFromTemplate(const char16_t** cursor, IControl** parent);
