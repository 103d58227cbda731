// The tooltip control: one object in slot hTooltip, reused for every hover.
// It keeps the text and where it shows; the window it paints in is made by
// the framework window's factory once that offers tooltip windows.
#include "tarnw/Tooltip.h"

#include <new>

#include "controls/TooltipImpl.h"

CTooltip::~CTooltip() {
  if (m_pText) m_pText->Release();
  if (pgp[hTooltip] == this) pgp[hTooltip] = nullptr;
}

void* CTooltip::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlHideTooltip:
      m_fShown = false;
      return IM_RTN_NOTHING;
    case MSG_CtlGetWindow:
      return m_pOwner;
  }
  MSGFWDBASE(CControl);
}

void CTooltip::Show(IControl* window, int32_t x, int32_t y, const char16_t* text) {
  m_pOwner = window;
  m_x = x;
  m_y = y;
  if (m_pText) m_pText->Msg(MSG_StrSet, MpPtr(text));
  m_fShown = true;
}

void TooltipForgetOwner(IMObject* gone) {
  if (IMObject* slot = pgp[hTooltip]; slot && slot != gone)
    if (auto* tip = dynamic_cast<CTooltip*>(slot)) tip->ForgetOwner(gone);
}

IControl* MakeTooltip(IControl* window, int32_t x, int32_t y, const char16_t* text) {
  if (!window || !text || !*text) return nullptr;
  auto* tip = dynamic_cast<CTooltip*>(pgp[hTooltip]);
  if (!tip) {
    if (pgp[hTooltip]) return nullptr;  // another kind of tooltip is registered
    tip = new (std::nothrow) CTooltip();
    if (!tip) return nullptr;
    pgp[hTooltip] = tip;
  }
  tip->Show(window, x, y, text);
  return tip->Ctl();
}
