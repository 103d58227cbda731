// The progress bar.
#include <new>

#include "controls/ProgBarImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"

namespace {
// Paints a horizontal bar as two side-by-side fills, split where the position stands in the range.
// The messages for range, position and auto-refresh store their value and paint nothing, so a
// change shows at the next MSG_CtlDraw, where OnProgDraw asks ProgDoneWidth for the split. While
// auto-refresh is on, as it is at first, a draw ends by sending the control MSG_CtlRefresh.
constexpr uint32_t kDoneColour = 71;
constexpr uint32_t kRestColour = 70;
constexpr int32_t kProgBarFrameStyle = 8;
}  // namespace

int32_t ProgDoneWidth(int32_t position, int32_t range, int32_t width) noexcept {
  // A range of 0 would divide by zero, and converting the infinity or NaN it
  // gives to an integer is undefined: the bar is empty.
  if (range == 0 || width <= 0) return 0;
  // The division comes first and in float, so no integer product can overflow: position 50 of 200
  // over 120 pixels gives 0.25 * 120 = 30.
  const float done = static_cast<float>(position) / static_cast<float>(range) * static_cast<float>(width);
  // Opposite signs in position and range land here with a negative width.
  if (!(done > 0.0f)) return 0;
  // Position 250 of 200 gives 150 over 120 pixels and stops at 120. Testing before the cast
  // matters too, as converting a float beyond int32_t is undefined.
  if (done >= static_cast<float>(width)) return width;
  return static_cast<int32_t>(done);
}

CProgBar::CProgBar(IControl* parent, uint32_t id, int32_t range, int32_t position)
    : CControl(parent, id), m_nRange(range), m_nPos(position) {
  m_clr1 = kDoneColour;
  m_clr4 = kRestColour;
  m_nFrameStyle = kProgBarFrameStyle;
}

void* CProgBar::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_PROGBAR);
    case MSG_CtlDraw:
      return OnProgDraw();
    case MSG_ProgSetRange:
      m_nRange = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_ProgSetPos:
      m_nPos = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_ProgSetAutoRefresh:
      m_fAutoRefresh = MPARMBOOL;
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CControl);
}

void* CProgBar::OnProgDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  const RECT outer = m_rcOuter;
  const int32_t x = outer.left + ProgDoneWidth(m_nPos, m_nRange, outer.right - outer.left);
  const RECT done{outer.left, outer.top, x, outer.bottom};
  const RECT rest{x, outer.top, outer.right, outer.bottom};
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr1));
  draw->Msg(MSG_DrawFillRect, MpPtr(&done));
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
  draw->Msg(MSG_DrawFillRect, MpPtr(&rest));
  MSGS_DrawFrame3D frame{kProgBarFrameStyle, &outer};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
  if (m_fAutoRefresh) Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

IProgBarCtl* MakeProgBar(IControl* parent, uint32_t id, const CTRLLOC* loc, uint32_t range,
                         uint32_t position) {
  auto* b =
      new (std::nothrow) CProgBar(parent, id, static_cast<int32_t>(range), static_cast<int32_t>(position));
  if (!b) return nullptr;
  if (loc) b->Bar()->CtlSetLoc(loc);
  return b->Bar();
}

IControl* MakeProgBarFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0, range = 0, pos = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc) || !svc->SvcScanInt(&p, &range, nullptr) ||
      !svc->SvcScanInt(&p, &pos, nullptr))
    return nullptr;
  IProgBarCtl* b = MakeProgBar(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc,
                               static_cast<uint32_t>(range), static_cast<uint32_t>(pos));
  // The caller's cursor moves only once the bar exists; a failed scan or allocation leaves it at
  // the start of the entry.
  if (b) *cursor = p;
  return b;
}
