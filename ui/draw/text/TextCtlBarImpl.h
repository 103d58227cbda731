// The vertical scroll bar of the multi-line text controls: a child control
// docked at the right, hidden until the text is longer than the control.
// Invariant: while the bar is shown the owner's inner rectangle is the one
// it had when located, less the bar; while hidden it is that rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tarnw/ScrollBar.h"
#include "tarnw/TextControls.h"

namespace textctl {

class Bar {
 public:
  // The first position, range and page of a bar that sets them at once.
  struct Start {
    double pos, range, page;
  };

  // Makes the bar as a child of `owner` (the child list owns it), which it
  // tells of its moves.
  void Make(CControl* owner, const Start* start = nullptr) {
    static const CTRLLOC kBarLoc{CTRLLOC_RIGHT, 0, 0, 0, 0, 20};
    m_pBar = MakeScrollBar(owner->Ctl(), kBarId, &kBarLoc);
    if (!m_pBar) return;
    m_pBar->CtlSetNotify(owner);
    if (start) {
      m_pBar->ScrollSetPos(start->pos);
      m_pBar->ScrollSetRangeQuiet(start->range);
      m_pBar->ScrollSetPage(start->page);
    }
    m_pBar->CtlShow(false);
  }
  IScrollBarCtl* Get() const noexcept { return m_pBar; }
  bool Shown() const noexcept { return m_fShown; }
  // The owner was located: its inner rectangle without the bar.
  void Located(const RECT& inner) { m_rcInnerBase = inner; }
  // Shows or hides the bar; a shown bar docks at the right of the owner's
  // inner rectangle and narrows it.
  void Show(bool show, RECT* inner, bool located) {
    if (!m_pBar || show == m_fShown) return;
    m_fShown = show;
    m_pBar->CtlShow(show);
    *inner = m_rcInnerBase;
    if (show && located) m_pBar->CtlResize(inner);
  }
  // The first row to show when the owner is told `row`: none above the
  // first; the bar follows.
  int32_t SetTop(int32_t row) const {
    row = std::max(row, 0);
    if (m_pBar) m_pBar->ScrollSetPos(static_cast<double>(row));
    return row;
  }
  // The first row to show after the bar moved; `first` without a bar.
  int32_t Scrolled(int32_t first) const {
    return m_pBar ? std::max(static_cast<int32_t>(m_pBar->ScrollGetPos()), 0) : first;
  }

 private:
  static constexpr uint32_t kBarId = 2;

  IScrollBarCtl* m_pBar = nullptr;
  bool m_fShown = false;
  RECT m_rcInnerBase{};
};

}  // namespace textctl
