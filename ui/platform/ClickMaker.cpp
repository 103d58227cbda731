#include <cstdlib>

#include "platform/ClickMakerImpl.h"

namespace wplat {

bool ClickMaker::Near(int32_t x, int32_t y) const {
  const int32_t half = m_distance / 2;
  return std::abs(x - m_x) <= half && std::abs(y - m_y) <= half;
}

void ClickMaker::OnPress(Event* ev) {
  // The button went up since it last went down, whether or not we heard it.
  if (ev->button == m_dropUp) m_dropUp = 0;
  const bool matches = m_armed && ev->button == m_button && Near(ev->screenX, ev->screenY);
  // A window made since the closed one may stand where it stood: a press on
  // it is the closed click's only within the double-click time.
  const bool older = !ev->win || ev->win < m_win;
  if (matches && m_orphan && (older || static_cast<uint32_t>(ev->time - m_time) <= m_timeMs)) {
    ev->type = kEvNone;
    m_armed = m_orphan = false;
    m_dropUp = ev->button;
    return;
  }
  if (!ev->win) {
    ev->type = kEvNone;
    m_armed = m_orphan = false;
    return;
  }
  if (matches && ev->win == m_win && static_cast<uint32_t>(ev->time - m_time) <= m_timeMs) {
    ev->type = kEvDoubleClick;
    m_armed = false;
    return;
  }
  m_armed = true;
  m_orphan = m_stale = false;
  m_win = ev->win;
  m_button = ev->button;
  m_x = ev->screenX;
  m_y = ev->screenY;
  m_time = ev->time;
}

bool ClickMaker::DropRelease(int32_t button) {
  if (!m_dropUp || button != m_dropUp) return false;
  m_dropUp = 0;
  return true;
}

void ClickMaker::OnWindowGone(WinId win) {
  if (m_armed && m_win == win && !m_stale) m_orphan = true;
}

void ClickMaker::OnPointer(int32_t screenX, int32_t screenY) {
  if (Near(screenX, screenY)) return;
  m_stale = true;
  if (m_orphan) m_armed = m_orphan = false;
}

void ClickMaker::OnKey() { m_armed = m_orphan = false; }

}  // namespace wplat
