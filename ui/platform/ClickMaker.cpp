#include <cstdlib>

#include "platform/ClickMakerImpl.h"

namespace wplat {

void ClickMaker::OnPress(Event* ev) {
  const int32_t half = m_distance / 2;
  const bool second = m_armed && ev->win == m_win && ev->button == m_button &&
                      static_cast<uint32_t>(ev->time - m_time) <= m_timeMs &&
                      std::abs(ev->screenX - m_x) <= half && std::abs(ev->screenY - m_y) <= half;
  if (second) {
    ev->type = kEvDoubleClick;
    m_armed = false;
    return;
  }
  m_armed = true;
  m_win = ev->win;
  m_button = ev->button;
  m_x = ev->screenX;
  m_y = ev->screenY;
  m_time = ev->time;
}

}  // namespace wplat
