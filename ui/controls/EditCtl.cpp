// The edit control: its text, focus and painting, and the embedded button.
#include <algorithm>
#include <cstdint>
#include <new>

#include "controls/EditImpl.h"
#include "controls/LabelImpl.h"
#include "tarnc/Image.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr int32_t kEditElement = 5;
constexpr int32_t kStateBack = 4;
constexpr uint32_t kTextColour = 115;
constexpr uint32_t kSelBackColour = 116;
constexpr uint32_t kSelTextColour = 117;
constexpr uint32_t kCaretColour = 51;
constexpr int32_t kTextLeft = 6;
constexpr int32_t kBaseline = 17;
// Room given to the image: OnEditDraw moves the text right by it and HitIndex takes it off again,
// so both must use the same value.
constexpr int32_t kImageWidth = 18;
constexpr int32_t kButtonWidth = 20;

}  // namespace

// The longest prefix of at most max units that does not split a surrogate pair.
uint32_t EditCutLength(const char16_t* text, uint32_t n, uint32_t max) {
  // A length within the limit returns before text is read, which lets OnSetText pass null with 0.
  // With max 4 and the first half of a pair at index 3 the answer is 3, so the pair is dropped
  // whole.
  if (n <= max) return n;
  if (max > 0 && text[max - 1] >= 0xD800 && text[max - 1] <= 0xDBFF) return max - 1;
  return max;
}

// If MakeStr gives null the control still exists without a text: OnSetText then does nothing and
// Length answers 0.
CEditCtl::CEditCtl(IControl* parent, uint32_t id, const char16_t* text)
    : CControl(parent, id), m_pText(MakeStr()) {
  OnSetText(text);
}

CEditCtl::~CEditCtl() {
  if (m_pText) m_pText->Release();
}

void* CEditCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_EDIT);
    case MSG_CtlLocate:
      return OnEditLocate(MPARMPTR(void*));
    case MSG_CtlMouse:
      return OnEditMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnEditKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlDraw:
      return OnEditDraw();
    case MSG_CtlHighlight:
      return OnHighlight();
    case MSG_CtlUnhighlight:
      return OnUnhighlight();
    case MSG_CtlTakesFocus:
      return RtnInt(1);
    case MSG_EditSetText:
      OnSetText(MPARMPTR(const char16_t*));
      // A text put into the field that has the focus is shown as a field
      // taking the focus shows its own: selected, replaced by what is typed.
      if (m_fHighlighted) SelectAll(0, Length(), 0);
      Repaint();
      return IM_RTN_NOTHING;
    case MSG_EditGetText:
      return m_pText ? m_pText->StrPtr() : nullptr;
    case MSG_EditClear:
      return OnClear();
    case MSG_EditSetEditable:
      m_fEditable = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_EditSetImage:
      m_pImage = MPARMPTR(IImage*);
      return IM_RTN_NOTHING;
    case MSG_EditSetInt:
    case MSG_EditSetDouble:
    case MSG_EditSetDouble2:
    case MSG_EditSetAngle:
    case MSG_EditSetAngle2:
    case MSG_EditSetPoint2:
    case MSG_EditSetPoint3:
    case MSG_EditSetHex:
    case MSG_EditSetHex4:
      return OnSetTyped(idMsg, mp);
    case MSG_EditGetInt:
    case MSG_EditGetDouble:
    case MSG_EditGetDouble2:
    case MSG_EditGetAngle:
    case MSG_EditGetAngle2:
    case MSG_EditGetPoint2:
    case MSG_EditGetPoint3:
      return OnGetTyped(idMsg, mp);
    case MSG_EditAddButton:
      return OnAddButton(static_cast<uint32_t>(mp));
    case MSG_BtnNotify:
      return OnButtonNotify(MPARMPTR(void*));
    case MSG_BtnSetCheck:
      // Without an embedded button there is nothing to check.
      return MsgTo(m_pButton, MSG_BtnSetCheck, mp);
  }
  MSGFWDBASE(CControl);
}

int32_t CEditCtl::Length() const { return m_pText ? static_cast<int32_t>(m_pText->StrLen()) : 0; }

// The start goes first because the end is then held between it and the length. With 5 characters
// left, a selection of 8 to 12 collapses to 5, 5. The anchor is held to the text only, not to the
// selection.
void CEditCtl::Clamp() {
  const int32_t n = Length();
  m_nSelStart = std::clamp(m_nSelStart, 0, n);
  m_nSelEnd = std::clamp(m_nSelEnd, m_nSelStart, n);
  m_nAnchor = std::clamp(m_nAnchor, 0, n);
}

void* CEditCtl::OnEditLocate(void* arg) {
  CControl::OnLocate(arg);
  // Two pixels in on every side, kept within the coordinates' range.
  auto in = [](int32_t v, int32_t d) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
  };
  m_rcInner = {in(m_rcOuter.left, 2), in(m_rcOuter.top, 2), in(m_rcOuter.right, -2),
               in(m_rcOuter.bottom, -2)};
  return IM_RTN_NOTHING;
}

void* CEditCtl::OnSetText(const char16_t* text) {
  if (!m_pText) return IM_RTN_NOTHING;
  const uint32_t n = text ? static_cast<uint32_t>(std::char_traits<char16_t>::length(text)) : 0;
  MSGS_StrSetN set{text ? text : u"", EditCutLength(text, n, EDIT_MAX_CHARS)};
  m_pText->Msg(MSG_StrSetN, MpPtr(&set));
  m_nSelStart = m_nSelEnd = m_nAnchor = Length();
  return IM_RTN_NOTHING;
}

void* CEditCtl::OnClear() {
  if (m_pText) m_pText->Msg(MSG_StrClear, 0);
  m_nSelStart = m_nSelEnd = 0;
  // The anchor is not reset above; this pulls it back into the emptied text.
  Clamp();
  Repaint();
  return IM_RTN_NOTHING;
}

// A field that takes the focus from the keys or from its dialog shows its
// text selected, so that what is typed replaces it; a click that gives the
// focus places the caret where it lands right after.
void* CEditCtl::OnHighlight() {
  SelectAll(0, Length(), 0);
  return CControl::Msg(MSG_CtlHighlight, 0);
}

void* CEditCtl::OnUnhighlight() {
  // Dropped before the owner hears of it, so that a text it sets in answer is not selected as in a
  // focused field.
  m_fHighlighted = false;
  if (m_pNotify) {
    MSGS_EditLostFocus r{static_cast<int32_t>(DbId()), Ctl()};
    m_pNotify->Msg(MSG_EditLostFocus, MpPtr(&r));
  }
  Repaint();
  return IM_RTN_NOTHING;
}

// Text wider than the field scrolls so that the caret (the moving end of a
// selection) stays in sight; the laid-out positions, which the clicks hit,
// move with it.
void CEditCtl::ScrollToCaret(int32_t left, int32_t right) {
  // The caret is the end opposite the anchor: with anchor 3 and selection 3 to 7 it is 7, with
  // anchor 7 it is 3. The clamp keeps it a valid index into m_pos.
  const int32_t caret = std::clamp(m_nAnchor == m_nSelStart ? m_nSelEnd : m_nSelStart, 0, m_nLaid);
  const int32_t width = m_pos[m_nLaid] - m_pos[0];
  if (width <= right - left) m_nScroll = 0;
  // OnEditDraw lays the text out unscrolled before each call, so the scroll is applied to fresh
  // positions and does not add up. With right at 100, a caret at 130 and no scroll yet, the scroll
  // becomes 30 and the caret lands on 100.
  const int32_t at = m_pos[caret] - m_nScroll;
  if (at > right) m_nScroll += at - right;
  if (at < left) m_nScroll -= left - at;
  // No empty room is left at the end while text is out of sight before it.
  m_nScroll = std::clamp(m_nScroll, 0, std::max(0, width - (right - left)));
  for (int32_t i = 0; i <= m_nLaid; ++i) m_pos[i] -= m_nScroll;
}

// Finds the first character whose middle is at or right of x. With boundaries 6 and 13 the middle
// is 10, so a click at 10 gives the index before the character and one at 11 the index after it.
// Beyond the last character the answer is n.
int32_t CEditCtl::HitIndex(int32_t x) const {
  if (m_pImage) x -= kImageWidth;
  // The text may have changed since it was last drawn, so neither count alone bounds the index.
  const int32_t n = std::min(m_nLaid, Length());
  for (int32_t i = 0; i < n; ++i)
    if (m_pos[i] + (m_pos[i + 1] - m_pos[i] + 1) / 2 >= x) return i;
  return n;
}

void CEditCtl::DrawPart(IMObject* draw, int32_t from, int32_t to, int32_t x, int32_t y, uint32_t colour) {
  if (to <= from) return;
  // MSGS_DrawText is given no length, so the slice is copied and ended with a zero.
  char16_t part[EDIT_MAX_CHARS + 1];
  const int32_t n = std::min(to - from, static_cast<int32_t>(EDIT_MAX_CHARS));
  std::copy_n(m_pText->StrPtr() + from, n, part);
  part[n] = 0;
  draw->Msg(MSG_DrawSetTextColor, MpU32(colour));
  MSGS_DrawText t{x, y, part};
  draw->Msg(MSG_DrawText, MpPtr(&t));
}

void* CEditCtl::OnEditDraw() {
  if (!m_fShown || !m_fLocated || !m_pText) return IM_RTN_NOTHING;
  IMObject* styles = pgp[hUIStyleMgr];
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  Clamp();
  const RECT o = m_rcOuter;
  if (styles) {
    MSGS_UIStyleBeginBar begin{Ctl(), kEditElement};
    styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin));
    styles->Msg(MSG_UIStyleLayerBack, kStateBack);
  }
  draw->Msg(MSG_DrawClipPush, 0);
  const RECT clip{o.left, o.top, o.right - 4, o.bottom};
  draw->Msg(MSG_DrawClipRect, MpPtr(&clip));
  const char16_t* text = m_pText->StrPtr();
  m_nLaid = std::min(Length(), static_cast<int32_t>(EDIT_MAX_CHARS));
  // Starts every boundary at the left edge, so those the layout leaves unwritten still hold a
  // usable position.
  for (int32_t i = 0; i <= m_nLaid; ++i) m_pos[i] = o.left + kTextLeft;
  MSGS_DrawTextBox box{text, m_nLaid, o.left + kTextLeft, m_pos};
  draw->Msg(MSG_DrawTextBox, MpPtr(&box));
  // Needs the positions the layout just wrote and must come before anything is drawn from them,
  // because it shifts them. With an image the right limit is 18 less, as the text beside it is
  // drawn that much further right.
  ScrollToCaret(o.left + kTextLeft, clip.right - 2 - (m_pImage ? kImageWidth : 0));
  const int32_t s = m_nSelStart, e = m_nSelEnd, y = o.top + kBaseline;
  int32_t shift = 0;
  if (m_fHighlighted && s < e) {
    const RECT sel{m_pos[s], o.top + 3, m_pos[e], o.bottom - 3};
    draw->Msg(MSG_DrawSetFillColor, MpU32(kSelBackColour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&sel));
    // Three runs are drawn at their own boundaries: with 1 to 3 selected in a text of five, they
    // are 0 to 1, 1 to 3 and 3 to 5. DrawPart skips an empty run.
    DrawPart(draw, 0, s, m_pos[0], y, kTextColour);
    DrawPart(draw, s, e, m_pos[s], y, kSelTextColour);
    DrawPart(draw, e, m_nLaid, m_pos[e], y, kTextColour);
  } else {
    if (m_pImage) {
      MSGS_DrawImage d{m_pImage, m_pos[0], o.top + 5};
      draw->Msg(MSG_DrawImage, MpPtr(&d));
      shift = kImageWidth;
    }
    DrawPart(draw, 0, m_nLaid, m_pos[0] + shift, y, kTextColour);
  }
  if (m_fHighlighted && m_fEditable && s == e) {
    // The caret follows the text when an image pushes it right.
    const RECT caret{m_pos[s] - 1 + shift, o.top + 3, m_pos[s] - 1 + shift, o.top + 19};
    draw->Msg(MSG_DrawSetFillColor, MpU32(kCaretColour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&caret));
  }
  // Ends the clip pushed above before the children are drawn, so the embedded button is not cut by
  // the text's narrower rectangle.
  draw->Msg(MSG_DrawClipPop, 0);
  if (styles) {
    MSGS_UIStyleDrawChildren children{Ctl(), &m_rcOuter};
    styles->Msg(MSG_UIStyleDrawChildren, MpPtr(&children));
    styles->Msg(MSG_UIStyleLayerBorder, kStateBack);
    styles->Msg(MSG_UIStyleLayerOverlay, kStateBack);
  }
  return IM_RTN_NOTHING;
}

void* CEditCtl::OnAddButton(uint32_t id) {
  if (m_pButton) return IM_RTN_NOTHING;
  CTRLLOC loc{CTRLLOC_RIGHT, 0, 0, 0, 0, kButtonWidth};
  IButtonCtl* b = MakeIconCtl(Ctl(), id, &loc, nullptr, false);
  if (!b) return IM_RTN_NOTHING;
  m_pButton = b;
  // The button reports to this control, and OnButtonNotify passes the message on to the owner.
  b->CtlSetNotify(this);
  b->Msg(MSG_CtlKeepInside, 0);
  if (IMObject* styles = pgp[hUIStyleMgr])
    if (auto* img = static_cast<IImage*>(styles->Msg(MSG_UIStyleGlyph, 0))) b->BtnSetImage(img);
  Repaint();
  return IM_RTN_NOTHING;
}

void* CEditCtl::OnButtonNotify(void* arg) {
  if (m_pNotify) m_pNotify->Msg(MSG_BtnNotify, MpPtr(arg));
  // After the owner is told, the focus is asked for the field, so typing can go on after a click
  // on the button.
  if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
  return IM_RTN_NOTHING;
}

IEditCtl* MakeEditCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* text) {
  auto* e = new (std::nothrow) CEditCtl(parent, id, text);
  if (!e) return nullptr;
  if (loc) e->Edit()->CtlSetLoc(loc);
  return e->Edit();
}

IControl* MakeEditFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0;
  CTRLLOC loc{};
  char16_t text[SVC_MAX_TOKEN] = {};
  // Scanning works on the copy p, so a malformed entry returns with the caller's cursor where it
  // was.
  if (!MakeScanHead(&p, &id, &loc) || !svc->SvcScanQuoted(&p, text, nullptr)) return nullptr;
  IEditCtl* e = MakeEditCtl(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc, text);
  if (e) *cursor = p;
  return e;
}
