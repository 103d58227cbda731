// The code edit control: its text, painting with word wrap, and the hit test.
#include <algorithm>
#include <new>

#include "controls/CodeEditImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// The text starts kGutter past the inner left edge plus the margin, while the numbers and the
// gutter line are placed from the outer left edge.
constexpr int32_t kGutter = 60;
constexpr int32_t kNumberX = 54;
constexpr int32_t kGutterLineX = 58;
constexpr int32_t kLineGap = 5;
constexpr uint32_t kNumberColour = 0xFFE0A080u;
constexpr uint32_t kEmptyCaretColour = 0xFF0000FFu;
constexpr uint32_t kGutterLineColour = 0xFFE0E0E0u;

void Line(IMObject* draw, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RECT r{x1, y1, x2, y2};
  draw->Msg(MSG_DrawLine, MpPtr(&r));
}

}  // namespace

// One flag serves all code edits, and callers get a reference through which they can change it.
bool& CCodeEdit::DblClick() {
  static bool s_flag = false;
  return s_flag;
}

// Text, layout, font and scroll bar may each fail to be made; MakeCodeEdit asks Complete() before
// it hands the control out.
CCodeEdit::CCodeEdit(IControl* parent, uint32_t id) : CControl(parent, id) {
  m_clr4 = 0xFFFFFFFFu;
  m_pText = MakeStr(u"");
  m_pLayout = MakeArray(sizeof(RECT), 1024, 1);
  if (IMObject* fonts = pgp[hIntFontMgr])
    m_pFont = static_cast<IMObject*>(fonts->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(u"monos.ttf")));
  static const CTRLLOC kBarLoc{CTRLLOC_RIGHT, 0, 0, 0, 0, 20};
  m_pScroll = MakeScrollBar(Ctl(), 2, &kBarLoc);
  if (m_pScroll) {
    // Makes this control the receiver of the bar's MSG_ScrollChanged, which moves the top line.
    m_pScroll->CtlSetNotify(this);
    m_pScroll->ScrollSetRangeQuiet(1);
    m_pScroll->ScrollSetPage(8.0);
  }
}

// Autoscroll and focus are ended first, while the members still exist. The null tests matter
// because a control that was only partly built is destroyed here too.
CCodeEdit::~CCodeEdit() {
  if (m_nAutoDir) StopAutoscroll();
  DropFocus();
  if (m_pText) m_pText->Release();
  if (m_pFont) m_pFont->Release();
  if (m_pLayout) m_pLayout->Release();
}

void* CCodeEdit::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_CODEEDIT);
    case MSG_TimerTick:
      return OnTick();
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_MLIsMLText:
      return RtnInt(1);
    case MSG_MLSetTopLine:
      return OnSetTopLine(static_cast<int32_t>(mp));
    case MSG_MLCopyIn:
      return OnCopyIn(MPARMPTR(IStr*));
    case MSG_MLCopyOut:
      return OnCopyOut(MPARMPTR(IStr*));
    // The bar holds the new position already, so it is read from there; OnSetTopLine works the
    // other way and pushes the line to the bar.
    case MSG_ScrollChanged:
      m_nTopLine = m_pScroll ? std::max(static_cast<int32_t>(m_pScroll->ScrollGetPos()), 0) : 0;
      Msg(MSG_CtlChanged, MpBool(true));
      return IM_RTN_NOTHING;
  }
  if ((idMsg >= 256 && idMsg <= 511) || (idMsg & MSGC_MASK) == MSGC_CTL) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

// Gives an empty string in place of null, so callers can scan without a test. The characters
// belong to m_pText, so fetch the pointer again after the text changes.
const char16_t* CCodeEdit::Text() const {
  const char16_t* t = m_pText->StrPtr();
  return t ? t : u"";
}

// Takes positions outside the text as well, as Clamp pulls them in.
void CCodeEdit::SetSel(int32_t anchor, int32_t start, int32_t end) {
  m_nAnchor = anchor;
  m_nSelStart = start;
  m_nSelEnd = end;
  Clamp();
}

// The start is limited before the end because it is the end's lower bound. With length 10, start
// 12 and end 5, both become 10.
void CCodeEdit::Clamp() {
  m_nLength = static_cast<int32_t>(m_pText->StrLen());
  m_nSelStart = std::clamp(m_nSelStart, 0, m_nLength);
  m_nSelEnd = std::clamp(m_nSelEnd, m_nSelStart, m_nLength);
  m_nAnchor = std::clamp(m_nAnchor, 0, m_nLength);
}

// Line ends become single line feeds before the length is taken, since the layout looks for
// nothing else. m_wraps gets one unmeasured entry per line feed: "a\nb\nc" gets two, and the last
// line has none.
void* CCodeEdit::OnCopyIn(IStr* text) {
  m_pText->StrSetN(text && text->StrPtr() ? text->StrPtr() : u"", text ? text->StrLen() : 0);
  m_pText->StrSetLineEnds(STR_LINEENDS_LF);
  m_nLength = static_cast<int32_t>(m_pText->StrLen());
  m_nSelStart = m_nSelEnd = m_nAnchor = m_nLength;
  m_wraps.assign(static_cast<size_t>(std::count(Text(), Text() + m_nLength, u'\n')), WrapLine{});
  return RtnInt(1);
}

// Line ends are converted in the caller's copy only; the control's own text keeps its line feeds.
void* CCodeEdit::OnCopyOut(IStr* out) {
  if (!out) return RtnInt(0);
  out->StrSetN(Text(), m_pText->StrLen());
  out->StrSetLineEnds(STR_LINEENDS_CRLF2);
  return RtnInt(1);
}

void* CCodeEdit::OnSetTopLine(int32_t line) {
  m_nTopLine = std::max(line, 0);
  if (m_pScroll) m_pScroll->ScrollSetPos(m_nTopLine);
  Msg(MSG_CtlDraw, 0);
  return IM_RTN_NOTHING;
}

void* CCodeEdit::OnDraw() {
  if (!m_fShown || !m_fLocated || !m_pText) return IM_RTN_NOTHING;
  Paint();
  return IM_RTN_NOTHING;
}

// Lays the text out from its start on every call and, besides drawing, refills what other methods
// rely on: the cells and positions for HitTest, the line count, and the top position. A change to
// the wrapping therefore changes the hit test too.
void CCodeEdit::Paint() {
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return;
  // Refreshes m_nLength and the selection, from which pointers into the text are built below.
  Clamp();
  const RECT o = m_rcOuter, in = m_rcInner;
  const int32_t lh = m_nLineHeight;
  // Everything is drawn as if clipped to the outer rectangle. A clip level
  // sends every glyph pixel through the rasteriser's slow path, so it is
  // opened only around what can reach past it: the line numbers, the empty
  // text's caret, and parts with tabs or a selected line feed (whose cells
  // the font widens); wrapped parts fit the width by the layout.
  const auto clipOn = [&] {
    draw->Msg(MSG_DrawClipPush, 0);
    draw->Msg(MSG_DrawClipRect, MpPtr(&o));
  };
  draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
  draw->Msg(MSG_DrawFillRect, MpPtr(&o));
  draw->Msg(MSG_DrawSetTextColor, MpU32(m_clr3));
  if (m_pFont) {
    MSGS_FontSetSize size{lh, 0, 0, 0};
    m_pFont->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size));
  }
  // The two are parallel, cell k belonging to position m_cellPos[k], so they must be emptied
  // together.
  m_pLayout->ArClear();
  m_cellPos.clear();

  const char16_t* t = Text();
  const int32_t n = m_nLength, left = in.left + m_nMargin + kGutter, bottomLimit = in.bottom - lh;
  int32_t x = left, y = in.top + m_nMargin + 4;
  // The first visual line is narrower than the rest.
  const int32_t firstWidth = in.right - 2 * m_nMargin - in.left, fullWidth = in.right - in.left + 1;
  // This is the room left on the current visual line; it shrinks as parts are drawn and is reset
  // at each new line.
  int32_t width = firstWidth;
  // Measured rows hold for one pair of widths and one line height. When any of them changes, all
  // entries go back to length 0, which means not measured.
  if (m_wrapKey != std::array<int32_t, 3>{firstWidth, fullWidth, lh}) {
    m_wrapKey = {firstWidth, fullWidth, lh};
    std::fill(m_wraps.begin(), m_wraps.end(), WrapLine{});
  }
  bool drawing = true, lineStart = true;
  int32_t p = 0, line = 0;
  size_t wrap = 0;       // the entry of the line being laid out
  int32_t wrapFrom = 0;  // where that line starts
  int32_t wrapRows = 0;  // its visual lines so far
  // Starts at 1 because even an empty text has a line.
  m_nLineCount = 1;
  m_nPainted = 0;
  // Stands if the text has fewer lines than the top line asks for.
  m_nTopPos = n;
  m_nLastPos = n;
  for (;;) {
    if (lineStart) {
      lineStart = false;
      // Lines here are visual ones: a line wrapped into three rows takes three numbers, and
      // m_nTopLine counts the same way.
      if (line == m_nTopLine) m_nTopPos = p;
      if (line >= m_nTopLine && drawing && (y < bottomLimit || p >= n)) {
        MRef<IStr> num(MakeStr());
        StrFormat(num.get(), u"i", u"%1", line);
        // The colour is put back after the number, as the text parts drawn later use whatever
        // colour is set.
        const uint32_t keep = AsU32(draw->Msg(MSG_DrawGetTextColor, 0));
        draw->Msg(MSG_DrawSetTextColor, MpU32(kNumberColour));
        clipOn();
        MSGS_DrawTextAligned a{o.left + kNumberX, y - 3, 8, num->StrPtr()};
        draw->Msg(MSG_DrawTextAligned, MpPtr(&a));
        draw->Msg(MSG_DrawSetTextColor, MpU32(keep));
        // An empty text has no character to draw, so its caret is drawn here and not with a text
        // part.
        if (n == 0) {
          draw->Msg(MSG_DrawSetPenColor, MpU32(kEmptyCaretColour));
          Line(draw, x, y, x, y + lh);
        }
        draw->Msg(MSG_DrawClipPop, 0);
        ++m_nPainted;
      }
    }
    // Tested after the line number is drawn, so the empty line behind a final line feed still gets
    // one.
    if (p >= n) break;
    if (p == wrapFrom && wrap < m_wraps.size()) {
      // A line measured before is passed over whole where none of its
      // visual lines is shown or is the top line.
      const WrapLine w = m_wraps[wrap];
      if (w.len > 0 && w.len <= n - p && t[p + w.len - 1] == u'\n' &&
          (line + w.rows <= m_nTopLine || (!drawing && line >= m_nTopLine))) {
        p += w.len;
        line += w.rows;
        m_nLineCount += w.rows;
        x = left;
        width = fullWidth;
        lineStart = true;
        ++wrap;
        wrapFrom = p;
        continue;
      }
    }
    int32_t e = p;
    while (e < n && t[e] != u'\n') ++e;
    const int32_t whole = e - p + (e < n ? 1 : 0);  // the line feed goes with its line
    int32_t fit = whole;
    if (m_pFont) {
      MSGS_FontFitChars f{t + p, whole, std::max(width, 0), &fit};
      m_pFont->Msg(FTFontMsg::MSG_FontFit, MpPtr(&f));
    }
    const bool wrapped = fit < whole;
    int32_t count = fit;
    if (wrapped) {
      // Breaks after the last space that fits, which stays on the upper line. If 12 characters of
      // "hello big world" fit, the space at index 9 gives a count of 10 and "world" moves down.
      // Without a space the line is cut at fit.
      for (int32_t k = fit - 1; k >= 0; --k)
        if (t[p + k] == u' ') {
          count = k + 1;
          break;
        }
    }
    // A character wider than the whole line still takes a line of its own.
    count = std::max(count, 1);
    const bool shown = line >= m_nTopLine && drawing;
    if (shown && m_pFont) {
      int32_t pos[2] = {x, y};
      const uint32_t before = m_pLayout->ArCount();
      // True when the line feed itself lies in the selection. For a part of 5 characters from 0 it
      // sits at 4: a selection of 4 to 5 includes it, one of 0 to 4 does not.
      const bool selectedLf = t[p + count - 1] == u'\n' && m_nSelStart < p + count && m_nSelEnd >= p + count;
      const bool clip = selectedLf || std::find(t + p, t + p + count, u'\t') != t + p + count;
      if (clip) clipOn();
      MSGS_FontEditLine d{draw, t + p, count, pos, t + m_nSelStart, t + m_nSelEnd, m_pLayout};
      m_pFont->Msg(FTFontMsg::MSG_FontDrawSel, MpPtr(&d));
      if (clip) draw->Msg(MSG_DrawClipPop, 0);
      const uint32_t after = m_pLayout->ArCount();
      // The new cells belong to consecutive characters from p on, which keeps m_cellPos ascending,
      // as the binary search in CellOf needs.
      for (uint32_t k = before; k < after; ++k) m_cellPos.push_back(p + static_cast<int32_t>(k - before));
      width -= pos[0] - x;
      x = pos[0];
    }
    p += count;
    const bool endsLf = t[p - 1] == u'\n';
    if (!wrapped && !endsLf) continue;  // the end of the text, on this visual line
    // Lines above the top line take no height, so the top line is drawn at the starting y.
    if (line >= m_nTopLine) y += lh + kLineGap;
    if (shown) m_nLastPos = p;
    ++m_nLineCount;
    x = left;
    width = fullWidth;
    // From here on the loop only measures and counts, because the scroll range needs the lines
    // below as well.
    if (y > bottomLimit) drawing = false;
    ++line;
    lineStart = true;
    ++wrapRows;
    if (endsLf) {
      // Stored once the line feed is reached, with the whole length and all rows, so that later
      // paints can skip the line in one step.
      if (wrap < m_wraps.size()) m_wraps[wrap] = {p - wrapFrom, wrapRows};
      ++wrap;
      wrapFrom = p;
      wrapRows = 0;
    }
  }
  if (m_pScroll) {
    m_pScroll->ScrollSetPos(m_nTopLine);
    // The range is in visual lines, so it changes with the control's width as well as with the
    // text.
    m_pScroll->ScrollSetRange(m_nLineCount);
  }
  draw->Msg(MSG_DrawSetPenColor, MpU32(0xFFFFFFFFu));
  Line(draw, in.right, in.top, in.right, in.bottom);
  Line(draw, in.right - 1, in.top, in.right - 1, in.bottom);
  draw->Msg(MSG_DrawSetPenColor, MpU32(m_clr0));
  const RECT frame1{in.left - 6, in.top, in.right + 1, in.bottom},
      frame2{in.left, in.top, in.right + 1, in.bottom};
  draw->Msg(MSG_DrawRect, MpPtr(&frame1));
  draw->Msg(MSG_DrawRect, MpPtr(&frame2));
  draw->Msg(MSG_DrawSetPenColor, MpU32(kGutterLineColour));
  Line(draw, o.left + kGutterLineX, o.top + 1, o.left + kGutterLineX, o.bottom);
  Msg(MSG_CtlRefresh, 0);
}

// Gives -1 for a position that was not painted: with positions 10 to 19 on show, 12 gives cell 2
// and 25 gives -1.
int32_t CCodeEdit::CellOf(int32_t pos) const {
  const auto it = std::lower_bound(m_cellPos.begin(), m_cellPos.end(), pos);
  return it != m_cellPos.end() && *it == pos ? static_cast<int32_t>(it - m_cellPos.begin()) : -1;
}

// The rectangles are copied, so the result stays usable after the next paint refills the layout.
std::vector<std::pair<int32_t, RECT>> CCodeEdit::PaintedCells() const {
  const auto* cells = static_cast<const RECT*>(m_pLayout->ArData());
  std::vector<std::pair<int32_t, RECT>> out;
  for (size_t k = 0; k < m_cellPos.size() && k < m_pLayout->ArCount(); ++k)
    out.emplace_back(m_cellPos[k], cells[k]);
  return out;
}

int32_t CCodeEdit::HitTest(int32_t x, int32_t y) const {
  const auto* cells = static_cast<const RECT*>(m_pLayout->ArData());
  const int32_t n =
      std::min(static_cast<int32_t>(m_pLayout->ArCount()), static_cast<int32_t>(m_cellPos.size()));
  const char16_t* t = m_pText->StrPtr();
  const auto clamp = [&](int32_t r) { return std::clamp(r, m_nTopPos, std::max(m_nLastPos, m_nTopPos)); };
  for (int32_t k = 0; k < n; ++k) {
    const RECT& c = cells[k];
    const int32_t pos = m_cellPos[static_cast<size_t>(k)];
    // Cells run from top to bottom, so the first one below y means the point missed every cell of
    // the rows before it. The answer steps back over a line feed: in "ab\ncd", a point right of
    // "ab" finds position 3 and gives 2.
    if (c.top > y) {
      int32_t r = pos;
      if (r > 0 && t && (t[r - 1] == u'\n' || t[r - 1] == u'\r')) --r;
      return clamp(r);
    }
    // The half of the cell decides: in one from 10 to 20, x = 15 gives the position before the
    // character and x = 16 the one after it.
    if (c.bottom >= y && c.left <= x && x <= c.right)
      return clamp(x > (c.left + c.right) / 2 ? pos + 1 : pos);
  }
  return m_nLength;
}

IMLTextCtl* MakeCodeEdit(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* e = new (std::nothrow) CCodeEdit(parent, id);
  if (!e) return nullptr;
  // An incomplete control is released here, and its destructor frees the parts that were made.
  if (!e->Complete()) {
    e->Release();
    return nullptr;
  }
  if (loc) e->Ctl()->CtlSetLoc(loc);
  return e->Ml();
}

IControl* MakeCodeEditFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeCodeEdit);
}
