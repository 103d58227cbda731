// The wrapping edit control: the text, painting with word wrap, the glyph
// boxes of the last paint and the scroll bar.
#include <algorithm>

#include "draw/text/RTEditImpl.h"
#include "draw/text/TextCtlMakeImpl.h"
#include "draw/text/TextCtlMathImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"

using textctl::Add;
using textctl::Sub;

namespace {

constexpr uint32_t kRTEditBackColour = 0xFFFFFFFFu;
constexpr char16_t kRTEditLF = 10;

}  // namespace

CRTEdit::CRTEdit(IControl* parent, uint32_t id, IStr* text)
    : CControl(parent, id), m_pBoxes(MakeArray(sizeof(RECT), 1024, 4)) {
  // The font manager may be absent. m_pFont then stays null, and each use of it is guarded.
  m_clr4 = kRTEditBackColour;
  if (IMObject* fonts = pgp[hIntFontMgr])
    m_pFont = static_cast<IMObject*>(fonts->Msg(IntFontMgrMsg::MSG_FontOpen, 0));
  static const textctl::Bar::Start kBarStart{0.0, 1.0, 8.0};
  m_bar.Make(this, &kBarStart);
  // With a null text m_pText stays null, and painting and keys do nothing until a text is set.
  if (text) OnSetText(text);
}

CRTEdit::~CRTEdit() {
  // The font and the boxes belong to the control. The text is only borrowed and is not released
  // here.
  if (m_pFont) m_pFont->Release();
  if (m_pBoxes) m_pBoxes->Release();
}

void* CRTEdit::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_MLTEXT);
    case MSG_CtlLocate:
      CControl::OnLocate(MPARMPTR(void*));
      m_bar.Located(m_rcInner);
      return IM_RTN_NOTHING;
    case MSG_CtlMouse:
      return OnMouseRT(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKeyRT(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlDraw:
      return OnDrawRT();
    case MSG_MLIsMLText:
      return RtnInt(1);
    case MSG_MLSetText:
      return OnSetText(MPARMPTR(IStr*));
    case MSG_MLGetText:
      return m_pText;
    case MSG_MLSetTopLine:
      return OnScrollTo(m_bar.SetTop(MPARMINT));
    case MSG_ScrollChanged:
      return OnScrollTo(m_bar.Scrolled(m_firstRow));
  }
  MSGFWDBASE(CControl);
}

const char16_t* CRTEdit::Text() const { return m_pText ? m_pText->StrPtr() : u""; }

int32_t CRTEdit::Length() const { return m_pText ? static_cast<int32_t>(m_pText->StrLen()) : 0; }

void CRTEdit::Clamp() {
  const int32_t n = Length();
  m_sel.Clamp(n);
  // The moving end is kept outside m_sel, so it needs its own clamp when the text has become
  // shorter.
  m_moving = std::clamp(m_moving, 0, n);
}

uint32_t CRTEdit::BoxCount() const { return m_pBoxes ? m_pBoxes->ArCount() : 0; }

RECT CRTEdit::Box(uint32_t i) const {
  const auto* r =
      (m_pBoxes && i < m_pBoxes->ArCount()) ? static_cast<const RECT*>(m_pBoxes->ArAt(i)) : nullptr;
  // An index past the last box gives an empty rectangle instead of a read outside the array.
  return r ? *r : RECT{};
}

void* CRTEdit::OnSetText(IStr* text) {
  m_pText = text;
  // This rewrites the caller's own string. The length is taken afterwards because it can shrink:
  // "a", CR LF, "b" goes from 4 characters to 3, and the caret lands at 3.
  if (m_pText) m_pText->StrSetLineEnds(STR_LINEENDS_LF);
  m_moving = Length();
  m_sel.Collapse(m_moving);
  return IM_RTN_NOTHING;
}

void* CRTEdit::OnScrollTo(int32_t first) {
  m_firstRow = first;
  Paint();
  return IM_RTN_NOTHING;
}

// Wraps the whole text anew at each paint, draws the rows that fit from m_firstRow on, and
// collects their glyph boxes. Hit tests and row moves read those boxes, so they are only as fresh
// as the last paint.
void* CRTEdit::OnDrawRT() {
  if (!m_fShown || !m_fLocated || !m_pText || !m_pBoxes) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  Clamp();
  // The count starts at 1 and grows with each row, so a text of 3 rows ends with m_rows at 4.
  m_rows = 1;
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
  draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcOuter));
  draw->Msg(MSG_DrawSetTextColor, MpU32(m_clr3));
  if (m_pFont) {
    // The size must be set before the fit and draw calls below, which measure with it.
    MSGS_FontSetSize size{m_textH, 0, 0, 0};
    m_pFont->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size));
  }
  const RECT in = m_rcInner;
  const int32_t x0 = Add(in.left, m_margin);
  int32_t y = Add(in.top, m_margin + 4);
  const int32_t w = textctl::Sat(int64_t{in.right} - in.left - 2 * m_margin);
  // The boxes of the last paint must go first, or box i would no longer stand for the character at
  // m_firstOffset + i.
  m_pBoxes->ArClear();

  const char16_t* t = m_pText->StrPtr();
  const int32_t n = Length();
  // Here -1 means that no row has been drawn yet; the first drawRow replaces it with its own
  // offset.
  m_firstOffset = -1;
  bool drawing = true;
  auto drawRow = [&](int32_t from, int32_t count) {
    if (m_firstOffset < 0) m_firstOffset = from;
    int32_t pos[2] = {x0, y};
    MSGS_FontEditLine e{draw, t + from, count, pos, t + m_sel.start, t + m_sel.end, m_pBoxes};
    if (m_pFont) m_pFont->Msg(FTFontMsg::MSG_FontDrawSel, MpPtr(&e));
    y = Add(y, m_textH);
    // With a bottom of 100 and rows of 16, a row at y 84 is still drawn and one at 85 is not. The
    // loop below goes on counting rows after that, because the scroll bar needs the total.
    if (y > Sub(in.bottom, m_textH)) drawing = false;
  };
  int32_t row = 0;
  for (int32_t i = 0; i < n;) {
    // A paragraph runs to and with its line feed.
    int32_t end = i;
    while (end < n && t[end] != kRTEditLF) ++end;
    // The line feed belongs to its paragraph's last row, so rows follow each other without gaps in
    // the offsets.
    if (end < n) ++end;
    while (i < end) {
      int32_t count = 0;
      // The count starts at 0 for the case that nothing fills it in. Without a font each row then
      // takes one character.
      MSGS_FontFitChars fit{t + i, end - i, w, &count};
      if (m_pFont) m_pFont->Msg(FTFontMsg::MSG_FontFit, MpPtr(&fit));
      count = std::clamp(count, 0, end - i);
      // For "hello world" with 8 characters fitting, k steps back from 8 to the space at 5 and the
      // row becomes "hello " with 6 characters. With 5 fitting, the space itself is the first that
      // does not fit, yet it still joins the row. Without a space the word is split at count.
      if (count < end - i) {
        // Break after the last space up to the first character that does
        // not fit; the row's first character does not count.
        int32_t k = count;
        while (k >= 1 && t[i + k] != u' ') --k;
        if (k >= 1) count = k + 1;
      }
      // A character wider than the row still takes a row of its own.
      count = std::max(count, 1);
      // Rows above m_firstRow are wrapped but not drawn, since where a row starts depends on all
      // rows before it.
      if (row >= m_firstRow && drawing) drawRow(i, count);
      ++row;
      ++m_rows;
      i += count;
    }
  }
  // An empty text still shows its caret.
  if (n == 0 && m_firstRow == 0) drawRow(0, 0);
  if (m_firstOffset < 0) m_firstOffset = n;

  const int64_t height = int64_t{m_rcOuter.bottom} - m_rcOuter.top;
  // With an outer height of 100 and rows of 16, the bar shows once m_rows reaches 6, as 84 is less
  // than 96 but not less than 80.
  if (height - m_textH < int64_t{m_textH} * m_rows) {
    IScrollBarCtl* bar = m_bar.Get();
    if (bar) bar->ScrollSetRangeQuiet(static_cast<double>(m_rows));
    ShowBar(true);
    if (bar) bar->CtlDraw();
  } else {
    ShowBar(false);
  }
  draw->Msg(MSG_DrawSetPenColor, MpU32(m_clr1));
  // Three nested outlines, each one unit further in, make a border 3 thick. It comes after the
  // text and the bar so that neither covers it.
  for (int32_t k = 0; k < 3; ++k) {
    const RECT r{Add(m_rcOuter.left, k), Add(m_rcOuter.top, k), Sub(m_rcOuter.right, k),
                 Sub(m_rcOuter.bottom, k)};
    draw->Msg(MSG_DrawRect, MpPtr(&r));
  }
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

IMLTextCtl* MakeRTEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text) {
  return textctl::Make<CRTEdit>(parent, id, loc, text);
}

IControl* MakeRTEditFromTemplate(const char16_t** cursor, IControl** parent) {
  return textctl::FromTemplate<MakeRTEdit>(cursor, parent);
}
