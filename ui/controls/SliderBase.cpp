// What the two sliders share: values, geometry, the mouse and the
// notifications.
#include <algorithm>

#include "controls/SliderImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"

namespace {

// Turns a mouse position into a slider value and the value back into a thumb rectangle. Geometry
// works out the groove, the thumb and m_nHalf from the frame and the position, and PosFromPoint
// reads the groove, so mouse handling and painting both run Geometry first. A drag stores the new
// position, notifies the target and redraws through Redraw, which the derived sliders define. The
// value is 0 at the bottom or right end and largest at the top or left.
void SliderBaseWMgr(MSGID id, MPPTR mp) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(id, mp);
}

}  // namespace

CSliderBase::CSliderBase(IControl* parent, uint32_t id) : CControl(parent, id) {
  // CSlider fills its background with this colour, so it blends into the parent.
  if (parent) m_clr4 = parent->CtlGetBkColor();
}

void* CSliderBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_SLIDER);
    case MSG_CtlResize:
      return OnSliderResize(MPARMPTR(void*));
    case MSG_CtlMouse:
      return OnSliderMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_SliderSetMax:
      return OnSetMax(MPARMINT);
    case MSG_SliderSetPos:
      return OnSetPos(MPARMINT);
    case MSG_SliderGetMax:
      return RtnInt(static_cast<int32_t>(m_fMax));
    case MSG_SliderGetPos:
      // Mouse positions are stored with a fraction, which is cut off here: 128.5 is reported as
      // 128.
      return RtnInt(static_cast<int32_t>(m_fPos));
    case MSG_SliderSetThumbColor:
      m_clrThumb = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_SliderSetGrooveColor:
      m_clrGroove = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CControl);
}

void* CSliderBase::OnSliderResize(void* arg) {
  CControl::OnResize(arg);
  m_fVertical = m_rcOuter.right - m_rcOuter.left < m_rcOuter.bottom - m_rcOuter.top;
  // Shrinks in place, so it relies on the base having just laid out the frame; two shrinks of one
  // frame would take 4 off each side.
  ShrinkRect(&m_rcFrame, 2);
  return IM_RTN_NOTHING;
}

void* CSliderBase::OnSetMax(int32_t v) {
  const auto old = static_cast<int32_t>(m_fMax);
  m_fMax = static_cast<float>(v);
  Redraw();
  return RtnInt(old);
}

void* CSliderBase::OnSetPos(int32_t v) {
  const auto old = static_cast<int32_t>(m_fPos);
  m_fPos = static_cast<float>(v);
  Redraw();
  return RtnInt(old);
}

void CSliderBase::ShrinkRect(RECT* rc, int32_t n) {
  if (!rc) return;
  rc->left += n;
  rc->top += n;
  rc->right -= n;
  rc->bottom -= n;
}

bool CSliderBase::PtStrictlyIn(const RECT& rc, int32_t x, int32_t y) {
  return x > rc.left && x < rc.right && y > rc.top && y < rc.bottom;
}

int32_t CSliderBase::ThumbOffset() {
  const int32_t len = m_fVertical ? m_rcGroove.bottom - m_rcGroove.top : m_rcGroove.right - m_rcGroove.left;
  if (len <= 0 || !(m_fMax > 0.0f)) return 0;
  // A stored position beyond the largest value (or below 0) would put the
  // thumb outside the groove and over the neighbours: it stops at the ends.
  const double o = static_cast<double>(len) * m_fPos / m_fMax;
  if (!(o > 0.0)) return 0;
  if (o >= len) return len;
  return static_cast<int32_t>(o);
}

void CSliderBase::Geometry() {
  const RECT& f = m_rcFrame;
  const int32_t hw = (f.right - f.left) / 2, hh = (f.bottom - f.top) / 2;
  if (m_fVertical) {
    // For a frame 20 wide and 120 high from 0, 0, hw is 10 and m_nHalf 6, so the groove runs from
    // y 6 to 114. At half the largest value the offset is 54 and the thumb spans y 54 to 66.
    m_nHalf = static_cast<int32_t>(hw * 0.65);
    const int32_t cx = f.left + hw;
    m_rcGroove = {cx - 2, f.top + m_nHalf, cx + 2, f.bottom - m_nHalf};
    const int32_t o = ThumbOffset();
    m_rcThumb = {f.left, m_rcGroove.bottom - m_nHalf - o, f.right - 1, m_rcGroove.bottom + m_nHalf - o};
  } else {
    m_nHalf = static_cast<int32_t>(hh * 0.65);
    const int32_t cy = f.top + hh;
    m_rcGroove = {f.left + m_nHalf, cy - 2, f.right - m_nHalf, cy + 2};
    const int32_t o = ThumbOffset();
    m_rcThumb = {m_rcGroove.right - m_nHalf - o, f.top, m_rcGroove.right + m_nHalf - o, f.bottom - 1};
  }
}

void CSliderBase::PosFromPoint(int32_t x, int32_t y) {
  double along = 0.0, len = 0.0;
  if (m_fVertical) {
    along = static_cast<double>(m_nGrabY) + m_rcGroove.bottom - y;
    len = m_rcGroove.bottom - m_rcGroove.top;
  } else {
    along = static_cast<double>(m_nGrabX) + m_rcGroove.right - x;
    len = m_rcGroove.right - m_rcGroove.left;
  }
  // A slider too small to have a groove has no position under the mouse.
  if (len <= 0.0) return;
  // With a groove of 108 and a largest value of 255, halfway gives 54 * 256 / 108 + 0.5 = 128.5.
  // The far end gives 256.5 and is cut to 255.
  double pos = along * (static_cast<double>(m_fMax) + 1.0) / len + 0.5;
  pos = std::min(pos, static_cast<double>(m_fMax));
  pos = std::max(pos, 0.0);
  m_fPos = static_cast<float>(pos);
}

void CSliderBase::Notify(MSGID id) {
  if (!m_pNotify) return;
  MSGS_SliderNotify r{static_cast<int32_t>(DbId()), Slider()};
  m_pNotify->Msg(id, MpPtr(&r));
}

void* CSliderBase::OnSliderMouse(const MOUSEPKT* pkt) {
  SliderBaseWMgr(MSG_WMgrSetCursor, WMCSR_ARROW);
  if (!pkt) return IM_RTN_NOTHING;
  Geometry();
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      // A press on the groove beside the thumb, or on the thumb's very edge, does nothing.
      if (!PtStrictlyIn(m_rcThumb, pkt->x, pkt->y)) break;
      SliderBaseWMgr(MSG_WMgrSetFocusCtl, 0);
      SliderBaseWMgr(MSG_WMgrCaptureCtl, MpPtr(this));
      Notify(MSG_SliderMoving);
      if (m_fVertical) {
        // Distance from the thumb's middle to the pointer; PosFromPoint adds it back, so the thumb
        // does not jump to the pointer.
        m_nGrabY = pkt->y - m_rcThumb.top - m_nHalf;
      } else {
        m_nGrabX = pkt->x - m_nHalf - m_rcThumb.left;
      }
      PosFromPoint(pkt->x, pkt->y);
      Redraw();
      break;
    case MOUSE_LDRAG:
      PosFromPoint(pkt->x, pkt->y);
      Notify(MSG_SliderMoving);
      Redraw();
      break;
    case MOUSE_LUP:
      PosFromPoint(pkt->x, pkt->y);
      Notify(MSG_SliderReleased);
      Redraw();
      SliderBaseWMgr(MSG_WMgrCaptureCtl, 0);
      break;
    case MOUSE_RDOWN:
      // A right press reports a release without moving the position.
      Notify(MSG_SliderReleased);
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

void CSliderBase::PaintGrooveAndThumb(IMObject* draw) {
  Geometry();
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clrGroove));
  draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcGroove));
  draw->Msg(MSG_DrawRect, MpPtr(&m_rcGroove));
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clrThumb));
  draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcThumb));
  MSGS_DrawFrame3D frame{4, &m_rcThumb};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
}
