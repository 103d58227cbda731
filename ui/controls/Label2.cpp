// The styled label: its back, text and frame come from the UI style.
#include <new>

#include "controls/LabelImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"

namespace {
// Paints a label by asking the shared UI style object for each layer in turn. MSG_UIStyleBeginBar
// names the control and element first, since the layer messages after it carry only a state. The
// text goes between the back and the border, and the children are painted last, above the overlay.
constexpr int32_t kLabelElement = 2;
constexpr int32_t kLabel2StateBack = 4;
}  // namespace

CLabelCtl2::CLabelCtl2(IControl* parent, uint32_t id, const char16_t* text, bool frame, bool wrap)
    : CTextLabel(parent, id, text, frame, wrap) {
  m_clr3 = 0;  // the style's own text colour
}

void* CLabelCtl2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlDraw:
      return OnLabelDraw();
  }
  MSGFWDBASE(CTextLabel);
}

void* CLabelCtl2::OnLabelDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  IMObject* styles = pgp[hUIStyleMgr];
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  // Checked before the first style message, so that a label is not left half painted.
  if (!styles || !draw) return IM_RTN_NOTHING;
  MSGS_UIStyleBeginBar begin{Ctl(), kLabelElement};
  styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin));
  styles->Msg(MSG_UIStyleLayerBack, kLabel2StateBack);
  draw->Msg(MSG_DrawSaveRect, MpPtr(&m_rcOuter));
  if (const char16_t* text = Text()) {
    styles->Msg(MSG_UIStyleSetTextColor, MpU32(m_clr3));
    MSGS_UIStyleItem item{m_fFrame ? 1 : 0, text, m_fWrap ? 3 : 0};
    styles->Msg(MSG_UIStyleText, MpPtr(&item));
    // The style object is shared between controls, so the text colour goes back to 0 and this
    // label's colour does not carry over to the next.
    styles->Msg(MSG_UIStyleSetTextColor, 0);
  }
  styles->Msg(MSG_UIStyleLayerBorder, kLabel2StateBack);
  styles->Msg(MSG_UIStyleLayerOverlay, kLabel2StateBack);
  DrawChildren();
  return IM_RTN_NOTHING;
}

ILabelCtl* MakeLabelCtl2(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* text, bool frame,
                         bool wrap) {
  auto* l = new (std::nothrow) CLabelCtl2(parent, id, text, frame, wrap);
  if (!l) return nullptr;
  if (loc) l->Lbl()->CtlSetLoc(loc);
  return l->Lbl();
}
