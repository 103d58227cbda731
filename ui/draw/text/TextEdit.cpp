// The code editor: loading, line numbering, measuring, painting and the hit
// test.
#include <algorithm>
#include <new>

#include "draw/text/TextEditImpl.h"
#include "tarnw/Clipboard.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/Font.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace {

// Keeps a document as one cell per code unit, holding its line number, colour and advance, and
// works out rows and columns from those cells. Loading fills them, Renumber corrects lines after a
// change, Measure fills in advances, and Paint walks the visible cells, setting the tab widths as
// it goes. HitTest reads the same advances, so it matches what was last painted. The buffer, with
// its cells and selection, may be shared by several editors, while the scroll position and the
// measuring state belong to one editor.
constexpr int32_t kLfNumbered = 0x4000;   // a line feed's advance after renumbering
constexpr int32_t kLfMeasured = 0x10000;  // and after measuring
constexpr uint32_t kTextEditNumberColour = 0xFFE0A080u;
constexpr uint32_t kTextEditCaretColour = 0xFFFF00FFu;
constexpr uint32_t kTextEditSelColour = 0xFFFFD9BBu;
constexpr uint32_t kGutterColour = 0xFF808080u;
constexpr int32_t kScrollPage = 8;

}  // namespace

// One flag for the whole process, shared by the editors rather than kept in each.
bool& TextEditDblClick() {
  static bool s_flag = false;
  return s_flag;
}

CTextEdit::CTextEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, ITxBfr* bfr, IStr* name)
    : CControl(parent, id) {
  m_clr4 = 0xFFFFFFFFu;
  if (loc) {
    m_locCopy = *loc;
    m_loc = *loc;
  }
  // A buffer passed in is shared, with a reference of this editor's own; otherwise the editor
  // starts an empty one with cells of the size used here.
  if (bfr) {
    bfr->AddRef();
    m_pBfr = bfr;
  } else {
    m_pBfr = MakeTxBfr(sizeof(TXECELL));
  }
  m_pName = MakeStr(name && name->StrPtr() ? name->StrPtr() : u"");
  m_pScratch = MakeStr(u"");
  m_pFind = MakeStr(u"");
  m_pReplace = MakeStr(u"");
  static const CTRLLOC kBarLoc{CTRLLOC_RIGHT, 0, 0, 0, 0, 20};
  // The child list owns the bar.
  m_pScroll = MakeScrollBar(Ctl(), 2, &kBarLoc);
  if (m_pScroll) m_pScroll->CtlSetNotify(this);
}

CTextEdit::~CTextEdit() {
  // The timer and the focus are given up while the members are still held; the buffer release then
  // drops just this editor's reference.
  if (m_nAutoStep) StopAutoscroll();
  DropFocus();
  if (m_pName) m_pName->Release();
  if (m_pBfr) m_pBfr->Release();
  if (m_pScratch) m_pScratch->Release();
  if (m_pFind) m_pFind->Release();
  if (m_pReplace) m_pReplace->Release();
}

void* CTextEdit::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_TEXTEDIT);
    case MSG_WinDrop:
      return OnDrop(MPARMPTR(const void*));
    case MSG_TimerTick:
      return OnTimer(static_cast<uint32_t>(mp));
    case MSG_WMgrAppActivate:
      m_fCaretShown = mp != 0;
      Redraw();
      return IM_RTN_NOTHING;
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlPopupSelDone:
      return OnItemSelected(MPARMPTR(const MSGS_CtlPopupSelDone2*));
    case MSG_CtlSetDocPath:
      return OnSetDocPath(MPARMPTR(const char16_t*));
    case MSG_CtlGetDocPath:
      return const_cast<char16_t*>(m_pName->StrPtr());
    case MSG_CtlScriptCmd:
      return OnScriptCmd(MPARMPTR(const MSGS_CtlScriptCmd*));
    case MSG_DlgFileChosen:
      return OnFileChosen(MPARMPTR(const void*));
    case MSG_DlgFind:
      return OnDlgFind(MPARMPTR(const void*));
    case MSG_DlgReplace:
      return OnDlgReplace(MPARMPTR(const void*));
    case MSG_MLIsTextEdit:
      return RtnInt(1);
    case MSG_MLLoadText:
      return OnLoadText(MPARMPTR(IStr*));
    case MSG_MLGetPlainText:
      return OnGetPlainText(MPARMPTR(IStr*));
    case MSG_MLGotoIndex:
      return OnGotoIndex(static_cast<int32_t>(mp));
    case MSG_ScrollChanged:
      return OnScrollChanged(MPARMPTR(const MSGS_ScrollChanged*));
    case MSG_PSSetPaneNo:
      m_nPaneNo = static_cast<int32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_PSPaneEditor:
      return OnPaneEditor();
    case MSG_PSPaneMinHeight:
      // The line height is the one Measure last set, so it follows the text height only after a
      // paint.
      return RtnInt(2 * m_nLineHeight);
    case MSG_TxSetProject:
      m_pProject = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_TxGetProject:
      return m_pProject;
  }
  if ((idMsg >= 256 && idMsg <= 511) || (idMsg & MSGC_MASK) == MSGC_CTL) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

// Fetched anew by each user here instead of being kept, and null when the buffer has no array.
TXECELL* CTextEdit::Cells() const {
  IArray* a = m_pBfr->TxArray();
  return a ? static_cast<TXECELL*>(a->ArData()) : nullptr;
}

int32_t CTextEdit::Count() const { return static_cast<int32_t>(m_pBfr->TxCount()); }

int32_t CTextEdit::LastLine() const {
  const int32_t n = Count();
  return n ? Cells()[n - 1].line : 1;
}

const char16_t* CTextEdit::Extension() const {
  auto* svc = GPObj<IServices>(hServices);
  const char16_t* ext = svc ? svc->SvcFindExt(m_pName->StrPtr()) : nullptr;
  return ext ? ext : u"";
}

// Replaces the whole text; null leaves the document empty. The line ends are changed in the
// caller's own string, so that a single line feed ends a line in the cells.
void* CTextEdit::OnLoadText(IStr* text) {
  m_pBfr->TxClear();
  if (text) {
    text->StrSetLineEnds(STR_LINEENDS_LF);
    const uint32_t n = text->StrLen();
    auto* cells = n ? static_cast<TXECELL*>(m_pBfr->TxGrow(n)) : nullptr;
    if (cells) {
      const char16_t* t = text->StrPtr();
      int32_t line = 1;
      for (uint32_t i = 0; i < n; ++i) {
        cells[i] = {static_cast<uint16_t>(t[i]), 0, TX_COLOR_TEXT, line, 0};
        if (t[i] == u'\n') {
          cells[i].advance = kLfNumbered;
          ++line;
        }
      }
    }
  }
  // No advance is known yet; 0 makes the next Measure go over the whole text.
  m_nMeasured = 0;
  m_nColumnX = -1;
  m_fExtending = false;
  m_pBfr->TxSetCaret(0);
  m_pBfr->ColorSyntax(Extension());
  m_fModified = false;
  return RtnInt(1);
}

// Corrects the lines from `from` on, trusting the cell before it. `settled` is the first index
// behind the changed cells, and the walk may stop early only from there on. The syntax colours are
// redone in either case.
void CTextEdit::Renumber(int32_t from, int32_t settled) {
  TXECELL* c = Cells();
  const int32_t n = Count();
  from = std::clamp(from, 0, n);
  int32_t line = from > 0 ? c[from - 1].line + (c[from - 1].unit == u'\n') : 1;
  for (int32_t i = from; i < n; ++i) {
    // Behind the change, one right number means the rest is right too. A letter put into a line
    // stops here at the next old cell; a line feed put between "a" and "b" finds 1 on the "b"
    // where 2 is due, and goes on.
    if (i >= settled && c[i].line == line) break;
    c[i].line = line;
    if (c[i].unit == u'\n') {
      c[i].advance = kLfNumbered;
      ++line;
    }
  }
  m_pBfr->ColorSyntax(Extension());
}

// Notes n cells at `at` whose advances are unknown. Only one span is kept: when one is already
// pending, the new change may have shifted it, so the whole text is measured instead.
void CTextEdit::NeedMeasure(int32_t at, int32_t n) {
  if (m_nDirtyTo > m_nDirtyFrom) {
    m_nMeasured = 0;
    return;
  }
  m_nDirtyFrom = at;
  m_nDirtyTo = at + n;
}

// Cells left after a removal keep their advances, so nothing is due unless a pending span may have
// moved.
void CTextEdit::CellsRemoved() {
  if (m_nDirtyTo > m_nDirtyFrom) m_nMeasured = 0;
}

// Must run before rows and columns are worked out, and needs m_pDrawUse set. Advances are asked of
// the font again only for the noted span, or for the whole text when the text height differs from
// the one last measured.
void CTextEdit::Measure() {
  IMObject* draw = m_pDrawUse;
  MSGS_DrawSetFont f{u"DejaVuSansMono.ttf", m_nTextHeight, 0, 0, 0};
  draw->Msg(MSG_DrawSetFont, MpPtr(&f));
  m_pFont = static_cast<IMObject*>(draw->Msg(MSG_DrawGetFont, 0));
  // Set before the font check, so rows still have a height when no font could be had.
  m_nLineHeight = m_nTextHeight;
  if (!m_pFont) return;
  m_nSpace = AsInt(m_pFont->Msg(FTFontMsg::MSG_FontCharAdvance, MpU32(u' ')));
  // Four spaces to a tab stop and five to the gutter: a space of 8 pixels gives 32 and 40.
  m_nTabWidth = 4 * m_nSpace;
  m_nGutter = 5 * m_nSpace;
  TXECELL* c = Cells();
  const int32_t n = Count();
  int32_t from = 0, to = n;
  if (m_nMeasured == m_nTextHeight) {
    // The text may have become shorter since the span was noted.
    from = std::min(m_nDirtyFrom, n);
    to = std::min(m_nDirtyTo, n);
  }
  m_nDirtyFrom = m_nDirtyTo = 0;
  if (from >= to) {
    m_nMeasured = m_nTextHeight;
    return;
  }
  // One question per distinct code unit: a large text repeats few of them.
  int32_t ascii[128];
  std::fill(std::begin(ascii), std::end(ascii), -1);
  for (int32_t i = from; i < to; ++i) {
    const uint16_t u = c[i].unit;
    if (u == u'\n') {
      // Wide on purpose: HitTest stops at the line feed for a point far right of the text, and a
      // selected line feed is filled out to the right edge.
      c[i].advance = kLfMeasured;
    } else if (u < 128) {
      if (ascii[u] < 0) ascii[u] = AsInt(m_pFont->Msg(FTFontMsg::MSG_FontCharAdvance, MpU32(u)));
      c[i].advance = ascii[u];
    } else {
      c[i].advance = AsInt(m_pFont->Msg(FTFontMsg::MSG_FontCharAdvance, MpU32(u)));
    }
  }
  m_nMeasured = m_nTextHeight;
}

void* CTextEdit::OnDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  m_pDrawUse = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (m_pDrawUse) Paint();
  return IM_RTN_NOTHING;
}

// Two lines side by side make a caret two pixels wide, placed five rows below the row's top like
// the selection.
void CTextEdit::DrawCaret(IMObject* draw, int32_t x, int32_t rowTop) {
  ClipPush(draw);
  draw->Msg(MSG_DrawSetPenColor, MpU32(kTextEditCaretColour));
  for (int32_t dx = 0; dx < 2; ++dx) {
    RECT l{x + dx, rowTop + 5, x + dx, rowTop + m_nLineHeight + 5};
    draw->Msg(MSG_DrawLine, MpPtr(&l));
  }
  draw->Msg(MSG_DrawClipPop, 0);
}

// Opens a clip level that the caller must close with MSG_DrawClipPop.
void CTextEdit::ClipPush(IMObject* draw) {
  draw->Msg(MSG_DrawClipPush, 0);
  draw->Msg(MSG_DrawClipRect, MpPtr(&m_rcOuter));
}

// Everything is drawn as if clipped to the control rectangle. A clip level
// sends every glyph pixel through the rasteriser's slow path, so it is
// opened only around what can reach past the rectangle: the line numbers,
// the carets, the page header and the glyphs near the right edge. Rows
// that fit and glyphs left of that edge stay inside by the layout.
void CTextEdit::Paint() {
  IMObject* draw = m_pDrawUse;
  Measure();
  const RECT o = m_rcOuter;
  const int32_t h = m_nTextHeight, lh = m_nLineHeight;
  if (!m_fPrinting) {
    draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
    draw->Msg(MSG_DrawFillRect, MpPtr(&o));
  }
  if (m_fPrinting) {
    ClipPush(draw);
    m_nHeader = PaintHeader(draw);
    draw->Msg(MSG_DrawClipPop, 0);
  } else {
    m_nHeader = 0;
  }
  uint32_t colour = m_clr3;
  draw->Msg(MSG_DrawSetTextColor, MpU32(colour));
  const auto setColour = [&](uint32_t c) {
    if (c != colour) draw->Msg(MSG_DrawSetTextColor, MpU32(colour = c));
  };

  const int32_t textLeft = TextLeft();
  // The lowest top at which a row still fits, with one more text height kept free when printing.
  // For a control from 0 to 100 and a height of 20 it is 80: rows start at 2, 22, 42 and 62, and
  // 82 is too low.
  const int32_t rowLimit = o.bottom - h - (m_fPrinting ? h : 0);
  // A glyph may reach a little past its advance; from here on it is clipped.
  const int32_t safeRight = o.right - 2 * std::max(m_nSpace, h);
  int32_t rowTop = o.top + 2 + m_nHeader;
  int32_t x = textLeft, line = m_nFirstLine;
  bool rowStart = true;
  // Counted again on each paint, for KeepVisible.
  m_nVisibleRows = 0;
  TXECELL* c = Cells();
  const int32_t n = Count();
  const TXSEL sel = *m_pBfr->TxGetSel();
  const bool marks = !m_fPrinting;
  // Lines only grow along the cells: the first visible one is found by halving.
  int32_t i = static_cast<int32_t>(
      std::lower_bound(c, c + n, m_nFirstLine, [](const TXECELL& a, int32_t l) { return a.line < l; }) - c);
  bool rowsRanOut = false;
  for (; i < n; ++i) {
    // Stopping here means the end of the text was not reached, so the caret behind the last cell
    // must not be drawn.
    if (rowTop > rowLimit || c[i].line > m_nLastPrinted) {
      rowsRanOut = true;
      break;
    }
    // The number is drawn with the row's first cell, so the empty row after a final line feed gets
    // none.
    if (rowStart) {
      StrFormat(m_pScratch, u"i", u"%1", line);
      setColour(kTextEditNumberColour);
      ClipPush(draw);
      MSGS_DrawTextAligned t{o.left + m_nGutter - 6 * h / 20, rowTop + h - 1, 2, m_pScratch->StrPtr()};
      draw->Msg(MSG_DrawTextAligned, MpPtr(&t));
      draw->Msg(MSG_DrawClipPop, 0);
      ++m_nVisibleRows;
      rowStart = false;
    }
    if (marks && m_fCaretShown && sel.start == i && sel.end == i) DrawCaret(draw, x, rowTop);
    const uint16_t u = c[i].unit;
    // A tab reaches to the next stop, so its width depends on x and replaces the measured one.
    // With stops every 32 pixels, a tab at 40 gets 32 - 8 = 24. HitTest relies on the stored
    // value.
    if (u == u'\t') c[i].advance = m_nTabWidth > 0 ? m_nTabWidth - (x - textLeft) % m_nTabWidth : 0;
    const int32_t adv = c[i].advance;
    if (marks && sel.start <= i && i < sel.end && x <= o.right) {
      draw->Msg(MSG_DrawSetFillColor, MpU32(kTextEditSelColour));
      const RECT r{x, rowTop + 5, std::min(x + adv, o.right - 1), rowTop + lh + 4};
      draw->Msg(MSG_DrawFillRect, MpPtr(&r));
    }
    if (u == u'\n') {
      x = textLeft;
      rowTop += lh;
      ++line;
      rowStart = true;
    } else {
      // Glyphs starting past the right edge are skipped, but the walk goes on to find the line
      // feed that starts the next row.
      if (u != u'\t' && m_pFont && x <= o.right) {
        setColour(c[i].color);
        const bool edge = x + adv > safeRight;
        if (edge) ClipPush(draw);
        MSGS_FontDrawCharAt g{draw, u, x, rowTop + h - 1};
        m_pFont->Msg(FTFontMsg::MSG_FontDrawCharAt, MpPtr(&g));
        if (edge) draw->Msg(MSG_DrawClipPop, 0);
      }
      x += adv;
    }
  }
  // A caret at the very end has no cell in front of which the loop could draw it.
  if (!rowsRanOut && marks && m_fCaretShown && sel.start == n && sel.end == n && rowTop <= rowLimit)
    DrawCaret(draw, x, rowTop);

  const int32_t gx = o.left + m_nGutter - 2;
  draw->Msg(MSG_DrawSetPenColor, MpU32(kGutterColour));
  RECT gl{gx, o.top + 1 + m_nHeader, gx, o.bottom};
  draw->Msg(MSG_DrawLine, MpPtr(&gl));
  if (m_fPrinting) return;
  if (m_pScroll) {
    m_pScroll->ScrollSetPos(m_nFirstLine);
    m_pScroll->ScrollSetRange(LastLine());
    m_pScroll->ScrollSetPage(kScrollPage);
    if (const RECT* b = m_pScroll->CtlGetRect()) {
      draw->Msg(MSG_DrawSetFillColor, MpU32(m_clr4));
      // Clears what long rows or selected line feeds drew just left of the bar; the frame comes
      // after it, so that it stays whole.
      const RECT strip{b->left - 2, o.top, b->left - 1, o.bottom};
      draw->Msg(MSG_DrawFillRect, MpPtr(&strip));
    }
  }
  draw->Msg(MSG_DrawSetPenColor, MpU32(m_clr0));
  draw->Msg(MSG_DrawRect, MpPtr(&o));
  Msg(MSG_CtlRefresh, 0);
}

// Answers the caret index for a point, from 0 to the text length, or a negative number outside the
// text: -3 below, -2 above, -1 left of it. Below and above are tested first, so a corner counts as
// one of those.
int32_t CTextEdit::HitTest(int32_t x, int32_t y) {
  const RECT o = m_rcOuter;
  if (y > o.bottom - 2) return -3;
  if (y < o.top + 2) return -2;
  const int32_t origin = HitOriginX();
  if (x < origin) return -1;
  // Keeps the division valid before a line height is known.
  const int32_t lh = std::max(m_nLineHeight, 1);
  const int32_t line = m_nFirstLine + (y - (o.top + 2)) / lh;
  TXECELL* c = Cells();
  const int32_t n = Count();
  int32_t i = static_cast<int32_t>(
      std::lower_bound(c, c + n, line, [](const TXECELL& a, int32_t l) { return a.line < l; }) - c);
  int32_t left = x - origin;
  for (; i < n && c[i].line == line; ++i) {
    const int32_t adv = c[i].advance;
    // The left half of a character gives the place before it, the right half the place after. With
    // advances of 8, a point 13 pixels in leaves 5 in the second character, past its middle, and
    // gives index 2. A line feed gives its own index, which keeps the caret on that line.
    if (adv > left) return (c[i].unit == u'\n' || left < adv / 2) ? i : i + 1;
    left -= adv;
  }
  return i;
}

// Scrolls just far enough to show the line of `index`, without redrawing. An index at the text's
// end counts as the last cell; an empty text changes nothing.
void CTextEdit::KeepVisible(int32_t index) {
  const int32_t n = Count();
  int32_t at = index < n ? index : index - 1;
  if (at < 0 || at >= n) return;
  const int32_t line = Cells()[at].line;
  const int32_t rows = std::max(m_nVisibleRows, 1);
  m_nFirstLine = std::min(m_nFirstLine, line);
  if (line > m_nFirstLine + rows - 1) m_nFirstLine = line - rows + 1;
  m_nFirstLine = std::max(m_nFirstLine, 1);
}

void* CTextEdit::OnGotoIndex(int32_t index) {
  KeepVisible(index);
  Redraw();
  return IM_RTN_NOTHING;
}

void* CTextEdit::OnScrollChanged(const MSGS_ScrollChanged* r) {
  if (!r || !r->bar) return IM_RTN_NOTHING;
  // Lines start at 1, so a bar at 0 still means the first line.
  m_nFirstLine = std::max(static_cast<int32_t>(r->bar->ScrollGetPos()), 1);
  Redraw();
  return IM_RTN_NOTHING;
}

// Makes a second editor over the same buffer, so edits and the selection are common to both. It
// starts as a child of this editor with a placeholder location; the split-pane page then takes it
// into its own list and sizes it.
void* CTextEdit::OnPaneEditor() {
  static const CTRLLOC kPaneLoc{CTRLLOC_ALL, 16, 10, -10, -10, 0};
  auto* e = new (std::nothrow) CTextEdit(Ctl(), 5, &kPaneLoc, m_pBfr, m_pName);
  if (!e) return nullptr;
  if (!e->Complete()) {
    e->Release();
    return nullptr;
  }
  e->m_pProject = m_pProject;
  return e->Ml();
}

// Starts a document with a buffer of its own and takes the focus.
IMLTextCtl* MakeTextEdit(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* e = new (std::nothrow) CTextEdit(parent, id, loc, nullptr, nullptr);
  if (!e) return nullptr;
  if (!e->Complete()) {
    e->Release();
    return nullptr;
  }
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(e));
  return e->Ml();
}

// Opens another view of an existing buffer and leaves the focus where it is; without a buffer
// there is nothing to show and the answer is null.
IMLTextCtl* MakeTextEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, ITxBfr* buffer, IStr* docName) {
  if (!buffer) return nullptr;
  auto* e = new (std::nothrow) CTextEdit(parent, id, loc, buffer, docName);
  if (!e) return nullptr;
  if (!e->Complete()) {
    e->Release();
    return nullptr;
  }
  return e->Ml();
}
