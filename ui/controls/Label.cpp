// The plain label: a text painted with palette colours, optionally framed,
// wrapped, or drawn as the title of a group frame around its children.
#include <new>

#include "controls/LabelImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"

namespace {

// Paints a label straight through the draw object in the control's own colours. OnLabelDraw
// measures the text first, because the title box and the group frame are both placed from its
// height. It then paints background, children, frames and text in that order, so the text ends up
// on top. In group mode only the title box is filled, not the whole control.
constexpr int32_t kGroupFrameStyle = 3;
constexpr int32_t kLabelFrameStyle = 8;
constexpr int32_t kLabelBaseline = 17;  // from the top

}  // namespace

CLabelCtl::CLabelCtl(IControl* parent, uint32_t id, const char16_t* text, bool group, bool frame, bool wrap)
    : CTextLabel(parent, id, text, frame, wrap), m_fGroup(group) {}

void* CLabelCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlDraw:
      return OnLabelDraw();
    // Only stores the switch. The new look appears at the next draw.
    case MSG_LblSetGroup:
      m_fGroup = MPARMBOOL;
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CTextLabel);
}

void* CLabelCtl::OnLabelDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  // Set before the text is measured, so that the extent and the later drawing go by the same font.
  if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  const char16_t* text = Text();
  SIZE ext{0, 0};
  if (text) {
    MSGS_DrawTextExtent e{text, &ext};
    draw->Msg(MSG_DrawTextExtent, MpPtr(&e));
  }
  const bool present = text && *text;
  const RECT outer = m_rcOuter;
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
  if (!m_fGroup) draw->Msg(MSG_DrawFillRect, MpPtr(&outer));
  // The box rests on the baseline: with top 100 and a text 12 high it spans 105 to 117.
  RECT title{outer.left + 6, outer.top + kLabelBaseline - ext.cy, outer.left + 6 + ext.cx,
             outer.top + kLabelBaseline};
  DrawChildren();
  if (m_fGroup) {
    // Puts the frame's top line behind the title: for top 100 and height 12 it lies at 109, inside
    // the title box at 105 to 117.
    const RECT frame{outer.left, outer.top + ext.cy / 2 + 3, outer.right, outer.bottom};
    MSGS_DrawFrame3D f{kGroupFrameStyle, &frame};
    draw->Msg(MSG_DrawFrame3D, MpPtr(&f));
    // The title box covers the frame line, even for an empty title.
    title.right += 4;
    if (text) {
      draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
      draw->Msg(MSG_DrawFillRect, MpPtr(&title));
    }
    // Done after the fill, so the text starts 2 units inside the cleared box. With the 4 added on
    // the right, that leaves a gap of 2 on either side of it.
    title.left += 2;
  }
  if (m_fFrame) {
    MSGS_DrawFrame3D f{kLabelFrameStyle, &outer};
    draw->Msg(MSG_DrawFrame3D, MpPtr(&f));
  }
  if (present) {
    draw->Msg(MSG_DrawSetTextColor, MpU32(m_clr3));
    if (m_fWrap) {
      const RECT box{outer.left + 2, outer.top + 5, outer.right - 2, outer.bottom - 2};
      MSGS_DrawTextRun run{&box, text};
      draw->Msg(MSG_DrawTextRun, MpPtr(&run));
    } else {
      MSGS_DrawText t{title.left, outer.top + kLabelBaseline, text};
      draw->Msg(MSG_DrawText, MpPtr(&t));
    }
  }
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

ILabelCtl* MakeLabelCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* text, bool group,
                        bool frame, bool wrap) {
  auto* l = new (std::nothrow) CLabelCtl(parent, id, text, group, frame, wrap);
  if (!l) return nullptr;
  if (loc) l->Lbl()->CtlSetLoc(loc);
  return l->Lbl();
}
