// The slider that paints with its own colours and refreshes itself, and
// the factories and template lines of both sliders.
#include <new>

#include "controls/SliderImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"

namespace {

// Builds both kinds of slider and paints the first kind, CSlider. The factories share Make, and
// the template functions share SliderFromTemplate, which takes the factory as a parameter. CSlider
// answers a redraw by sending itself MSG_CtlDraw, so a new value is painted at once, and it ends
// the paint with MSG_CtlRefresh.
constexpr uint32_t kPenColour = 98;
constexpr int32_t kInitialPos = 128, kInitialMax = 255;

// The location goes in first, because setting the position and the largest value each asks for a
// redraw, and the paint does nothing before the slider is located.
template <class T>
ISliderCtl* Make(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* s = new (std::nothrow) T(parent, id);
  if (!s) return nullptr;
  ISliderCtl* ctl = s->Slider();
  if (loc) ctl->CtlSetLoc(loc);
  ctl->SliderSetPos(kInitialPos);
  ctl->SliderSetMax(kInitialMax);
  return ctl;
}

// id, location, largest value (255 when missing), position (128 when missing).
IControl* SliderFromTemplate(const char16_t** cursor, IControl** parent,
                             ISliderCtl* (*make)(IControl*, uint32_t, const CTRLLOC*)) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  int32_t largest = kInitialMax, pos = kInitialPos;
  // The default is stored again after a failed scan, so whatever the scan left in the variable
  // does not count.
  if (!svc->SvcScanInt(&p, &largest, nullptr)) largest = kInitialMax;
  if (!svc->SvcScanInt(&p, &pos, nullptr)) pos = kInitialPos;
  ISliderCtl* s = make(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc);
  if (!s) return nullptr;
  // Neither call checks one value against the other: 300 with a largest value of 255 is stored,
  // and the thumb stops at the end.
  s->SliderSetPos(pos);
  s->SliderSetMax(largest);
  *cursor = p;
  return s;
}

}  // namespace

void* CSlider::Msg(MSGDISPATCH) {
  if (idMsg == MSG_CtlDraw) return OnSliderDraw();
  MSGFWDBASE(CSliderBase);
}

void CSlider::Redraw() { Msg(MSG_CtlDraw, 0); }

void* CSlider::OnSliderDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  // Fills the whole rectangle first to wipe out the thumb's old place.
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
  draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcOuter));
  draw->Msg(MSG_DrawSetPenColor, MpU32(kPenColour));
  PaintGrooveAndThumb(draw);
  SendToChildren(MSG_CtlDraw, 0);
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

ISliderCtl* MakeSlider(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  return Make<CSlider>(parent, id, loc);
}

ISliderCtl* MakeSlider2(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  return Make<CSlider2>(parent, id, loc);
}

IControl* MakeSliderFromTemplate(const char16_t** cursor, IControl** parent) {
  return SliderFromTemplate(cursor, parent, MakeSlider);
}

IControl* MakeSlider2FromTemplate(const char16_t** cursor, IControl** parent) {
  return SliderFromTemplate(cursor, parent, MakeSlider2);
}
