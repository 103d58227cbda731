// What the labels and the group box share: their owned text.
#include "controls/LabelImpl.h"

CLabelBase::CLabelBase(IControl* parent, uint32_t id, const char16_t* text) : CControl(parent, id) {
  m_pText = MakeStr();
  if (m_pText && text) m_pText->Msg(MSG_StrSet, MpPtr(text));
  if (parent) m_clr4 = parent->CtlGetBkColor();
}

CLabelBase::~CLabelBase() {
  if (m_pText) m_pText->Release();
}

const char16_t* CLabelBase::Text() const noexcept { return m_pText ? m_pText->StrPtr() : nullptr; }

void* CLabelBase::OnSetText(const char16_t* text, bool repaint) {
  if (!m_pText) return IM_RTN_NOTHING;
  if (text) {
    m_pText->Msg(MSG_StrSet, MpPtr(text));
  } else {
    m_pText->Msg(MSG_StrClear, 0);
  }
  if (repaint) Msg(MSG_CtlChanged, MpBool(true));
  return IM_RTN_NOTHING;
}
