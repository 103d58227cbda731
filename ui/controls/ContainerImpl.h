// The two container classes. A CContainer ignores its location and fills the
// rectangle it is offered without shrinking it; a CContainerEx is placed by
// its location like any control. Neither passes keys to the base, so Esc in
// a container does nothing.
#pragma once

#include "tarnw/Container.h"

class CContainer final : public CControl {
 public:
  CContainer(IControl* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnContainerResize(RECT* offered);
  void* OnContainerDraw();

  bool m_fStylePanel = false;
  IMObject* m_pBkImage = nullptr;  // not referenced
};

class CContainerEx final : public CControl {
 public:
  CContainerEx(IControl* parent, uint32_t id, const CTRLLOC* loc);
  void* Msg(MSGDISPATCH) override;
};
