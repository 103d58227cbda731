// The multi-line text control: line layout, painting, the scroll bar and
// the text, shared with the edit.
#include <algorithm>

#include "draw/text/MLTextImpl.h"
#include "draw/text/TextCtlMakeImpl.h"
#include "draw/text/TextCtlMathImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"

using textctl::Add;
using textctl::Sub;

namespace {

constexpr uint32_t kBackColour = 114, kMLTextTextColour = 115, kSelColour = 116, kMLTextSelTextColour = 117,
                   kMLTextCaretColour = 51;
constexpr int32_t kMLTextFrameStyle = 5;
constexpr char16_t kCR = 13, kLF = 10;

}  // namespace

// A text passed in is borrowed and m_fOwnsText stays false. With a null text the control makes its
// own string, which the destructor then releases.
CMLText::CMLText(IControl* parent, uint32_t id, IStr* text) : CControl(parent, id) {
  m_clr4 = kBackColour;
  m_clr3 = kMLTextTextColour;
  m_clr0 = 0;
  if (text) {
    m_pText = text;
  } else {
    m_pText = MakeStr();
    m_fOwnsText = true;
  }
  m_bar.Make(this);
}

CMLText::~CMLText() {
  if (m_fOwnsText && m_pText) m_pText->Release();
  m_pText = nullptr;
}

// Only the low 16 bits of a key message are used as the key code. A selection is accepted only
// when IsEdit() is true, and both scroll messages end in OnScrollTo, which repaints.
void* CMLText::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_MLTEXT);
    case MSG_CtlLocate:
      return OnLocateML(MPARMPTR(void*));
    case MSG_CtlMouse:
      return OnMouseML(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKeyML(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlDraw:
      return OnDrawML();
    case MSG_CtlUnhighlight:
      m_fHighlighted = false;
      Paint();
      return IM_RTN_NOTHING;
    case MSG_MLIsMLText:
      return RtnInt(1);
    case MSG_MLSetText:
      return OnSetText(MPARMPTR(IStr*));
    case MSG_MLGetText:
      return m_pText;
    case MSG_MLSetReadOnly:
      m_fReadOnly = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_MLSetSelection:
      return IsEdit() ? OnSetSelection(MPARMPTR(const MSGS_MLSetSelection*)) : IM_RTN_NOTHING;
    case MSG_MLSetTopLine:
      return OnScrollTo(m_bar.SetTop(MPARMINT));
    case MSG_ScrollChanged:
      return OnScrollTo(m_bar.Scrolled(m_first));
  }
  MSGFWDBASE(CControl);
}

int32_t CMLText::Length() const { return m_pText ? static_cast<int32_t>(m_pText->StrLen()) : 0; }

void CMLText::Paint() { OnDrawML(); }

void* CMLText::OnLocateML(void* arg) {
  // The base class must run first, because the inner rectangle below is computed from the outer
  // one.
  CControl::OnLocate(arg);
  m_rcInner = {Add(m_rcOuter.left, 2), Add(m_rcOuter.top, 2), Sub(m_rcOuter.right, 2),
               Sub(m_rcOuter.bottom, 2)};
  m_bar.Located(m_rcInner);
  return IM_RTN_NOTHING;
}

void* CMLText::OnSetText(IStr* text) {
  // An owned text is replaced by the new one, which the control then owns.
  if (m_fOwnsText && m_pText && m_pText != text) m_pText->Release();
  // The ownership flag is kept as it was: a control that borrowed its text borrows the new one
  // too. The flag turns true only when a null text makes the control create a string.
  m_pText = text;
  if (!m_pText) {
    m_pText = MakeStr();
    m_fOwnsText = true;
  }
  // Selection, caret and first line are offsets into the old text, so they go back to the start
  // before the new text is laid out.
  m_sel.Collapse(0);
  m_caretX = 0;
  m_first = 0;
  // This lays the text out without painting it. Until a first paint has measured the line height,
  // Layout returns at once.
  Layout();
  return IM_RTN_NOTHING;
}

void* CMLText::OnSetSelection(const MSGS_MLSetSelection* r) {
  if (!r) return IM_RTN_NOTHING;
  const int32_t n = Length();
  // An end outside 0..length means the end of the text: with 10 characters, start 3 and end -1
  // select 3..10. The start is clamped afterwards against the final end, so start 8 with end 5
  // gives an empty selection at 5.
  m_sel.end = (r->end >= 0 && r->end <= n) ? r->end : n;
  m_sel.start = m_sel.anchor = std::clamp(r->start, 0, m_sel.end);
  return IM_RTN_NOTHING;
}

void* CMLText::OnScrollTo(int32_t first) {
  m_first = first;
  Paint();
  return IM_RTN_NOTHING;
}

// Walks the text from its beginning, since line starts are not kept between layouts, and stores
// only the lines from m_first on. For "ab", CR LF, "c", LF the stored starts are 0, 4 and 6 with
// lengths 2, 1 and 0.
void CMLText::Layout() {
  if (m_lineH <= 0 || !m_pText) return;
  const int64_t height = int64_t{m_rcFrame.bottom} - m_rcFrame.top;
  // Only whole rows count: a frame 100 high with lines of 20 holds 5. The upper limit keeps the
  // loop below inside the line tables, and an inverted frame gives 0 rows.
  const auto rows = static_cast<int32_t>(std::clamp<int64_t>(height / m_lineH, 0, ML_MAX_LINES));
  const char16_t* t = m_pText->StrPtr();
  const int32_t n = Length();
  m_nVisible = 0;
  // A line ends at LF, CR or CR LF. The empty line after a last line end is
  // laid out too, so that a caret there shows.
  for (int32_t i = 0, line = 0;; ++line) {
    const int32_t from = i;
    while (i < n && t[i] != kLF && t[i] != kCR) ++i;
    if (line >= m_first) {
      if (m_nVisible >= rows) break;
      m_lineStart[m_nVisible] = from;
      m_lineLen[m_nVisible] = i - from;
      ++m_nVisible;
    }
    // The end test comes after the line is stored. That order is what records the empty line
    // behind a final line end.
    if (i >= n) break;
    i += (t[i] == kCR && i + 1 < n && t[i + 1] == kLF) ? 2 : 1;
  }
  if (IScrollBarCtl* bar = m_bar.Get(); bar && m_total > m_nVisible) {
    bar->ScrollSetRangeQuiet(static_cast<double>(std::max(m_total - rows, 0)));
    bar->ScrollSetPos(static_cast<double>(m_first));
    ShowBar(true);
  } else {
    ShowBar(false);
  }
}

// Fills m_pos with len + 1 boundaries, so character k lies between entries k and k + 1. The buffer
// is shared by all lines, so a caller must use the positions before it lays out another line.
int32_t CMLText::LayLine(IMObject* draw, int32_t i, int32_t x0) {
  const int32_t len = m_lineLen[i];
  if (m_pos.size() < static_cast<size_t>(len) + 1) m_pos.resize(static_cast<size_t>(len) + 1);
  // Boundaries that the draw object leaves unset then read as the line's left edge and not as
  // values of an earlier line.
  std::fill_n(m_pos.begin(), len + 1, x0);
  MSGS_DrawTextBox box{m_pText->StrPtr() + m_lineStart[i], len, x0, m_pos.data()};
  draw->Msg(MSG_DrawTextBox, MpPtr(&box));
  return len;
}

void CMLText::DrawPart(IMObject* draw, int32_t from, int32_t to, int32_t x, int32_t y) {
  if (to <= from) return;
  // The draw message carries a pointer without a length, so the piece is copied to get a
  // terminator of its own. m_part is a member so that its storage can be reused.
  m_part.assign(m_pText->StrPtr() + from, static_cast<size_t>(to - from));
  MSGS_DrawText t{x, y, m_part.c_str()};
  draw->Msg(MSG_DrawText, MpPtr(&t));
}

// A paint also refreshes what the input code relies on: line height, line tables and total line
// count. The order matters, as Layout needs the height and the total, and the fills must come
// before what they would cover.
void* CMLText::OnDrawML() {
  if (!m_fShown || !m_fLocated || !m_pText) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  // The text object can be changed from outside between messages, so the selection is brought back
  // into range before it is used as an offset.
  Clamp();
  // A negative m_caretY means that no line drawn in this paint holds the caret.
  m_caretX = m_caretY = -1;
  m_total = static_cast<int32_t>(m_pText->StrLineCount());
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
  draw->Msg(MSG_DrawFillRect, MpPtr(&m_rcOuter));
  m_lineH = Add(AsInt(draw->Msg(MSG_DrawGetTextHeight, 0)), 4);
  // The box is the first row. Hit uses the same left inset of 4 and the same top, so the two must
  // change together.
  m_box = {Add(m_rcFrame.left, 4), m_rcFrame.top, Sub(m_rcFrame.right, 4), Add(m_rcFrame.top, m_lineH)};
  Layout();

  draw->Msg(MSG_DrawClipPush, 0);
  // Text too wide or a last row too low is cut at the inner rectangle and cannot run over the
  // frame.
  draw->Msg(MSG_DrawClipRect, MpPtr(&m_rcInner));
  for (int32_t i = 0; i < m_nVisible; ++i) {
    const int32_t ls = m_lineStart[i], len = LayLine(draw, i, m_box.left);
    // The upper bound is inclusive so that a caret just before the line end shows here. The next
    // line starts at least one character later, so at most one line matches.
    if (ls <= m_sel.start && m_sel.start <= ls + len) {
      m_caretX = Sub(m_pos[static_cast<size_t>(m_sel.start - ls)], 1);
      m_caretY = m_box.bottom;
    }
    // The line in three parts: before, inside and after the selection.
    const int32_t s = std::clamp(m_sel.start - ls, 0, len), e = std::clamp(m_sel.end - ls, 0, len);
    const int32_t y = Sub(m_box.bottom, 2);
    draw->Msg(MSG_DrawSetTextColor, MpU32(m_clr3));
    DrawPart(draw, ls, ls + s, m_pos[0], y);
    // For a line starting at 10 with 5 characters and a selection of 12..20, s is 2 and e is 5. A
    // line wholly outside the selection has s equal to e and skips this block.
    if (s < e) {
      const RECT sel{m_pos[static_cast<size_t>(s)], m_box.top, m_pos[static_cast<size_t>(e)],
                     Add(m_box.bottom, 1)};
      draw->Msg(MSG_DrawSetFillColor, MpU32(kSelColour));
      draw->Msg(MSG_DrawFillRect, MpPtr(&sel));
      draw->Msg(MSG_DrawSetTextColor, MpU32(kMLTextSelTextColour));
      DrawPart(draw, ls + s, ls + e, m_pos[static_cast<size_t>(s)], y);
      draw->Msg(MSG_DrawSetTextColor, MpU32(m_clr3));
    }
    DrawPart(draw, ls + e, ls + len, m_pos[static_cast<size_t>(e)], y);
    // Saturated at the bottom edge of the coordinates, the loop still ends.
    if (int64_t{m_box.top} + m_lineH > m_rcInner.bottom) break;
    // The test above has bounded this sum by m_rcInner.bottom, so the plain addition cannot pass
    // the upper end of int32.
    m_box.top += m_lineH;
    m_box.bottom = Add(m_box.bottom, m_lineH);
  }
  draw->Msg(MSG_DrawClipPop, 0);

  // A caret is drawn only for an empty selection, in the highlighted state, when its line was
  // among those painted.
  if (m_fHighlighted && m_sel.start == m_sel.end && m_caretY >= 0) {
    const RECT caret{m_caretX, Sub(m_caretY, 16), m_caretX, m_caretY};
    draw->Msg(MSG_DrawSetFillColor, MpU32(kMLTextCaretColour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&caret));
  }
  // The background fill has painted over the bar's area, so the bar is drawn again after the text.
  if (m_bar.Shown()) m_bar.Get()->CtlDraw();
  MSGS_DrawFrame3D frame{kMLTextFrameStyle, &m_rcOuter};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

IMLTextCtl* MakeMLText(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text) {
  return textctl::Make<CMLText>(parent, id, loc, text);
}

// The edit differs from the plain text only through its two overrides, IsEdit and OnTextChanged.
IMLTextCtl* MakeMLEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text) {
  return textctl::Make<CMLEdit>(parent, id, loc, text);
}

IControl* MakeMLEditFromTemplate(const char16_t** cursor, IControl** parent) {
  return textctl::FromTemplate<MakeMLEdit>(cursor, parent);
}

IControl* MakeMLTextFromTemplate(const char16_t** cursor, IControl** parent) {
  return textctl::FromTemplate<MakeMLText>(cursor, parent);
}
