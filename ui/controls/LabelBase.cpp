// What the labels and the group box share: their owned text.
#include "controls/LabelImpl.h"

// Owns the text of the labels and the group box, from creation here to release in the destructor,
// and takes the parent's background as m_clr4. If the string could not be made, Text() gives null
// and setting a text does nothing. A message a class does not handle passes down its base classes
// to CControl.
CLabelBase::CLabelBase(IControl* parent, uint32_t id, const char16_t* text) : CControl(parent, id) {
  m_pText = MakeStr();
  if (m_pText && text) m_pText->Msg(MSG_StrSet, MpPtr(text));
  if (parent) m_clr4 = parent->CtlGetBkColor();
}

CLabelBase::~CLabelBase() {
  if (m_pText) m_pText->Release();
}

void* CLabelBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_LABEL);
    case MSG_LblSetText:
      return OnSetText(MPARMPTR(const char16_t*), true);
    case MSG_LblGetText:
      return const_cast<char16_t*>(Text());
  }
  MSGFWDBASE(CControl);
}

CTextLabel::CTextLabel(IControl* parent, uint32_t id, const char16_t* text, bool frame, bool wrap)
    : CLabelBase(parent, id, text), m_fFrame(frame), m_fWrap(wrap) {}

void* CTextLabel::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_LblSetFrame:
      // Stored without a repaint, as is the wrap switch, unlike a new text.
      m_fFrame = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_LblSetWrap:
      m_fWrap = MPARMBOOL;
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CLabelBase);
}

const char16_t* CLabelBase::Text() const noexcept { return m_pText ? m_pText->StrPtr() : nullptr; }

void* CLabelBase::OnSetText(const char16_t* text, bool repaint) {
  if (!m_pText) return IM_RTN_NOTHING;
  // A null text empties the string and keeps the object, so Text() stays usable afterwards.
  if (text) {
    m_pText->Msg(MSG_StrSet, MpPtr(text));
  } else {
    m_pText->Msg(MSG_StrClear, 0);
  }
  if (repaint) Msg(MSG_CtlChanged, MpBool(true));
  return IM_RTN_NOTHING;
}
