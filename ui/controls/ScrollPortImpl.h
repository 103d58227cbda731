// A scroll bar as the lists and the grid use it: the bar's rectangle, shown
// flag and values are kept here, and a bar control, when one is made, gets
// them by its messages. Invariant: the values held here are the ones last
// given to the bar, so a list answers the same with or without a bar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"

namespace scrollpeer {
enum : MSGID {
  MSG_ScrollSetRange = 18945,  // double*
  MSG_ScrollSetPos = 18946,    // double*
  MSG_ScrollSetPage = 18947,   // double*
  MSG_ScrollGetPos = 18949,    // double* out
  MSG_ScrollChanged = 18951,   // to the notify target: MSGS_ScrollChanged*
};
struct MSGS_ScrollChanged {
  int32_t id;
  IControl* bar;
};
static_assert(sizeof(MSGS_ScrollChanged) == 16 && offsetof(MSGS_ScrollChanged, bar) == 8);
}  // namespace scrollpeer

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
  // Places the bar on `rc` (window coordinates, both edges included).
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
  IControl* Bar() const noexcept { return m_pBar; }
  // True when `bar` is this port's bar.
  bool Is(const IControl* bar) const noexcept { return bar && bar == m_pBar; }

 private:
  IControl* m_pBar = nullptr;  // owned; null until a bar control exists
  RECT m_rc{};
  double m_range = 100.0, m_pos = 0.0, m_page = 10.0;
  bool m_fShown = false;
};
