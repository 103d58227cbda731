// A scroll bar as the lists and the grid hold it: a child bar control whose
// rectangle, shown flag and values the owner sets through here. Invariant:
// the values held here are the ones last given to the bar, so an owner
// whose bar could not be made still scrolls by the wheel and by its
// messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/ScrollBar.h"

class CScrollPort {
 public:
  CScrollPort() = default;
  ~CScrollPort();
  CScrollPort(const CScrollPort&) = delete;
  CScrollPort& operator=(const CScrollPort&) = delete;

  // Makes the bar as a child of `owner`, which is its notify target. The
  // bar starts hidden.
  void Make(IControl* owner, uint32_t id, const CTRLLOC* loc);
  // Releases the bar.
  void Drop();

  void Show(bool show);
  bool Shown() const noexcept { return m_fShown; }
  // Places the bar on `rc` (window coordinates, both edges included); a
  // hidden bar takes it when it is shown.
  void Place(const RECT& rc);
  const RECT& Rect() const noexcept { return m_rc; }
  bool Contains(int32_t x, int32_t y) const noexcept {
    return m_fShown && x >= m_rc.left && x <= m_rc.right && y >= m_rc.top && y <= m_rc.bottom;
  }
  void SetRange(double v);
  void SetPos(double v);
  void SetPage(double v);
  // The bar's position as the bar holds it.
  double Pos();
  double Range() const noexcept { return m_range; }
  void Draw();
  void Mouse(MOUSEPKT* pkt);
  IScrollBarCtl* Bar() const noexcept { return m_pBar; }
  // True when `bar` is this port's bar.
  bool Is(const IControl* bar) const noexcept { return bar && bar == m_pBar; }

 private:
  void Resize();

  IScrollBarCtl* m_pBar = nullptr;  // owned; null when it could not be made
  RECT m_rc{};
  double m_range = 100.0, m_pos = 0.0, m_page = 10.0;
  bool m_fShown = false;
};
