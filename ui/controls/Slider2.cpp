// The slider that takes its pen from the UI style and redraws through the
// control base.
#include "controls/SliderImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"

void* CSlider2::Msg(MSGDISPATCH) {
  if (idMsg == MSG_CtlDraw) return OnSliderDraw();
  MSGFWDBASE(CSliderBase);
}

void CSlider2::Redraw() { Msg(MSG_CtlChanged, MpBool(true)); }

void* CSlider2::OnSliderDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  draw->Msg(MSG_DrawRestoreRect, MpPtr(&m_rcOuter));
  draw->Msg(MSG_DrawSetPenColor, MpU32(UIStyleGetAttr(2, 4, 1)));
  PaintGrooveAndThumb(draw);
  return IM_RTN_NOTHING;
}
