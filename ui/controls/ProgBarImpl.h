// The progress bar. Invariant: the done part drawn lies within 0 and the
// bar's width whatever the range and position hold.
#pragma once

#include "tarnw/ProgBar.h"

class CProgBar final : public CControl {
 public:
  CProgBar(IControl* parent, uint32_t id, int32_t range, int32_t position);
  void* Msg(MSGDISPATCH) override;
  IProgBarCtl* Bar() noexcept { return static_cast<IProgBarCtl*>(Ctl()); }

 private:
  void* OnProgDraw();

  int32_t m_nRange;
  int32_t m_nPos;
  bool m_fAutoRefresh = true;
};

IControl* MakeProgBarFromTemplate(const char16_t** cursor, IControl** parent);
