#include <cstdlib>

#include "platform/ClickMakerImpl.h"

namespace wplat {

void ClickMaker::OnPress(Event* ev) {
  const int32_t half = m_distance / 2;
  const bool second = m_armed && (ev->win == m_win || m_orphan) && ev->button == m_button &&
                      static_cast<uint32_t>(ev->time - m_time) <= m_timeMs &&
                      std::abs(ev->screenX - m_x) <= half && std::abs(ev->screenY - m_y) <= half;
  if (second && m_orphan) {
    ev->type = kEvNone;
    m_armed = m_orphan = false;
    m_dropUp = ev->button;
    return;
  }
  if (second) {
    ev->type = kEvDoubleClick;
    m_armed = false;
    return;
  }
  m_armed = true;
  m_orphan = false;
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
  if (m_armed && m_win == win)
    m_orphan = true;
  else
    m_armed = false;
}

}  // namespace wplat
