// The code editor's keys, navigation, mouse and autoscroll.
#include <algorithm>

#include "draw/text/TextEditImpl.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr uint32_t kTextEditKeysTimerAutoscroll = 10;
constexpr uint32_t kTimerMenu = 11;
constexpr uint32_t kTextEditKeysAutoscrollMs = 16;
constexpr uint32_t kMenuDelayMs = 300;
constexpr int32_t kAutoscrollStep = 2;
constexpr int32_t kTextEditKeysWheelLines = 5;

// Without a window manager the answer is false, so Shift and Ctrl then read as up.
bool WmAsk(MSGID id) {
  IMObject* wm = pgp[hWinMgr];
  return wm && AsBool(wm->Msg(id, 0));
}

// Word units are ASCII letters, digits, underscore and dollar; an accented letter therefore ends a
// word in SelectWord.
bool IsWordUnit(uint16_t u) {
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
         u == u'$';
}

void TimerAdd(IMObject* target, uint32_t ms, uint32_t id) {
  if (IMObject* tm = pgp[hTimeMgr]) {
    MSGS_TimeAdd t{target, MSG_TimerTick, ms, id};
    tm->Msg(MSG_TimeAdd, MpPtr(&t));
  }
}

void TimerRemove(uint32_t id) {
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, MpU32(id));
}

}  // namespace

// The manager's answer is compared by address, so the cast picks the IMObject part of this object.
// Without a manager the control counts as unfocused.
bool CTextEdit::HasFocus() {
  IMObject* wm = pgp[hWinMgr];
  return wm && wm->Msg(MSG_WMgrGetFocusCtl, 0) == static_cast<IMObject*>(this);
}

// Navigation is tried first because it alone keeps the remembered column and the running Shift
// extension. Any other key drops both before it is tried as a command and then as text. Esc and
// Shift+Enter are answered as handled without changing anything.
void* CTextEdit::OnKey(uint32_t key) {
  if (key == KEY_ESC || (key == KEY_ENTER && WmAsk(MSG_WMgrIsShiftDown))) return RtnInt(1);
  if (!OnNavKey(key)) {
    m_nColumnX = -1;
    m_fExtending = false;
    if (!OnControlKey(key)) TypeKey(key);
  }
  Redraw();
  return RtnInt(1);
}

// The pointer leads into the buffer's own selection, so writing through it moves the caret. The
// buffer's delete leaves the selection as it was, hence the collapse by hand here.
void CTextEdit::DeleteSelection() {
  TXSEL* sel = m_pBfr->TxGetSel();
  if (sel->start >= sel->end) return;
  m_pBfr->TxDelete(static_cast<uint32_t>(sel->start), sel->end - sel->start);
  sel->anchor = sel->end = sel->start;
  CellsRemoved();
  m_fModified = true;
}

void CTextEdit::TypeKey(uint32_t key) {
  // The framework's own key codes and the control characters that no
  // command took are not text: typing them would put invisible units
  // into the file.
  if ((key >= 0xF000 && key <= 0xF1FF) || (key < 32 && key != KEY_BACK && key != KEY_TAB && key != KEY_ENTER))
    return;
  TXSEL* sel = m_pBfr->TxGetSel();
  const int32_t n = Count();
  // Renumbering starts at the lowest cell the edit touches. Typing over cells 3 to 7 deletes from
  // 3, inserts at 3 and leaves the caret at 4, so the range is 3 to 4.
  int32_t from = std::clamp(sel->start, 0, n);
  if (key == KEY_BACK || key == KEY_DELETE) {
    if (sel->start < sel->end) {
      DeleteSelection();
    } else if (key == KEY_BACK && sel->start > 0) {
      const int32_t p = sel->start - 1;
      m_pBfr->TxDelete(static_cast<uint32_t>(p), 1);
      // Deleting does not move the caret, so Backspace has to step it back itself: from caret 5 it
      // deletes cell 4 and the caret becomes 4. The Delete key removes the cell after the caret
      // and needs no such step.
      m_pBfr->TxSetCaret(p);
      CellsRemoved();
      from = p;
      m_fModified = true;
    } else if (key == KEY_DELETE && sel->start < n) {
      m_pBfr->TxDelete(static_cast<uint32_t>(sel->start), 1);
      CellsRemoved();
      m_fModified = true;
    }
  } else {
    DeleteSelection();
    const int32_t at = sel->start;
    // Enter is stored as a single newline unit, which is what the line walks for Home, End and
    // SetColumn stop at.
    const TXECELL cell{static_cast<uint16_t>(key == KEY_ENTER ? u'\n' : key), 0, TX_COLOR_TEXT, 0, 0};
    m_pBfr->TxInsert(static_cast<uint32_t>(at), &cell, 1);
    m_pBfr->TxSetCaret(at + 1);
    NeedMeasure(at, 1);
    from = std::min(from, at);
    m_fModified = true;
  }
  // Every edit above leaves the caret just after the cells it changed.
  Renumber(from, m_pBfr->TxGetCaret());
  if (HasFocus()) KeepVisible(m_pBfr->TxGetCaret());
}

// Sums the advances back to the line's start and adds half the cell at the caret, so that a lookup
// on another line aims at the middle of a cell. With origin 0, cells 10 wide and the caret before
// cell 3, x is 30 + 5 = 35, which CellAtColumn finds in the cell spanning 30 to 40. At a newline
// or the end of the text no half is added.
void CTextEdit::SetColumn() {
  const TXECELL* c = Cells();
  const int32_t n = Count();
  const int32_t p = std::clamp(m_pBfr->TxGetSel()->start, 0, n);
  int32_t x = HitOriginX();
  for (int32_t i = p - 1; i >= 0 && c[i].unit != u'\n'; --i) x += c[i].advance;
  if (p < n && c[p].unit != u'\n') x += c[p].advance / 2;
  m_nColumnX = x;
  m_nColumnLine = p < n ? c[p].line : LastLine();
}

// The binary search needs line numbers that ascend over the cells, so edits must be renumbered
// before this is called. A result equal to the cell count means that no cell reached x; Down and
// the page keys then leave the caret alone.
int32_t CTextEdit::CellAtColumn(int32_t line, int32_t x) const {
  const TXECELL* c = Cells();
  const int32_t n = Count();
  const int32_t origin = HitOriginX();
  int32_t i = static_cast<int32_t>(
      std::lower_bound(c, c + n, line, [](const TXECELL& a, int32_t l) { return a.line < l; }) - c);
  int32_t at = origin;
  for (; i < n; ++i) {
    int32_t adv = c[i].advance;
    // A tab's width depends on where it begins: with tabs of 40 and 50 already used, it takes 40 -
    // 10 = 30 to reach the next stop.
    if (c[i].unit == u'\t' && m_nTabWidth > 0) adv = m_nTabWidth - (at - origin) % m_nTabWidth;
    if (at + adv > x) return i;
    at += adv;
  }
  return n;
}

void CTextEdit::MoveTo(int32_t p) {
  m_fExtending = false;
  m_pBfr->TxSetCaret(p);
  KeepVisible(p);
}

// The buffer keeps its selection ordered, so it cannot tell which end is being moved; m_nMovingEnd
// remembers that for the next Shift key. MoveTo ends the extension.
void CTextEdit::ExtendTo(int32_t p) {
  m_fExtending = true;
  m_nMovingEnd = p;
  m_pBfr->TxExtendSel(p);
  KeepVisible(p);
}

bool CTextEdit::OnNavKey(uint32_t key) {
  // This range test relies on the navigation codes lying together between KEY_UP and KEY_PAGEDOWN.
  if (key < KEY_UP || key > KEY_PAGEDOWN) return false;
  const bool shift = WmAsk(MSG_WMgrIsShiftDown), ctrl = WmAsk(MSG_WMgrIsCtrlDown);
  const TXSEL* sel = m_pBfr->TxGetSel();
  const TXECELL* c = Cells();
  const int32_t n = Count(), last = LastLine(), caret = sel->start;
  // A new extension may start from a selection made by mouse, so the moving end is the one away
  // from the anchor: with the anchor at 8 and cells 3 to 8 selected, it is 3.
  if (shift && !m_fExtending) m_nMovingEnd = sel->start < sel->anchor ? sel->start : sel->end;
  // The column is measured once per run of vertical moves, so passing a short line does not lose
  // the original x.
  if (m_nColumnX < 0) SetColumn();
  const auto go = [&](int32_t p) { shift ? ExtendTo(p) : MoveTo(p); };
  switch (key) {
    case KEY_UP:
      if (m_nColumnLine > 0) go(CellAtColumn(--m_nColumnLine, m_nColumnX));
      return true;
    case KEY_DOWN:
      if (m_nColumnLine < last) {
        const int32_t p = CellAtColumn(++m_nColumnLine, m_nColumnX);
        if (p < n) go(p);
      }
      return true;
    case KEY_PAGEUP:
      if (m_nColumnLine > 0) {
        m_nColumnLine = std::max(m_nColumnLine - m_nVisibleRows, 0);
        const int32_t p = CellAtColumn(m_nColumnLine, m_nColumnX);
        if (p < n) go(p);
      }
      return true;
    case KEY_PAGEDOWN:
      if (m_nColumnLine < last) {
        m_nColumnLine = std::min(m_nColumnLine + m_nVisibleRows, last);
        const int32_t p = CellAtColumn(m_nColumnLine, m_nColumnX);
        if (p < n) go(p);
      }
      return true;
  }
  // Left, Right, Home and End forget the column.
  switch (key) {
    // With Shift the moving end steps, not the caret, which is the selection's start. Without
    // Shift both arrows work from the start: with 3 to 8 selected, Left goes to 2 and Right to 4.
    case KEY_LEFT:
      if (shift) {
        if (m_nMovingEnd > 0) ExtendTo(m_nMovingEnd - 1);
      } else if (caret > 0) {
        MoveTo(caret - 1);
      }
      break;
    case KEY_RIGHT:
      if (shift) {
        if (m_nMovingEnd < n) ExtendTo(m_nMovingEnd + 1);
      } else if (caret < n) {
        MoveTo(caret + 1);
      }
      break;
    case KEY_HOME:
      if (shift) {
        if (m_nColumnLine > 0) {
          m_nColumnLine = 1;
          ExtendTo(0);
        }
      } else if (ctrl) {
        MoveTo(0);
      } else {
        // Stops just after the previous newline. The caret is set directly, without the scrolling
        // that MoveTo does.
        int32_t p = std::min(caret, n);
        while (p > 0 && c[p - 1].unit != u'\n') --p;
        m_fExtending = false;
        m_pBfr->TxSetCaret(p);
      }
      break;
    case KEY_END:
      if (shift) {
        m_nColumnLine = last;
        ExtendTo(n);
      } else if (ctrl) {
        MoveTo(n);
      } else {
        // Stops on the newline itself, so the caret stays on this line.
        int32_t p = std::max(caret, 0);
        while (p < n && c[p].unit != u'\n') ++p;
        m_fExtending = false;
        m_pBfr->TxSetCaret(p);
      }
      break;
  }
  m_nColumnX = -1;
  return true;
}

void* CTextEdit::OnMouse(const MOUSEPKT* pkt) {
  IMObject* wm = pgp[hWinMgr];
  if (wm) wm->Msg(MSG_WMgrSetCursor, MpU32(WMCSR_ARROW));
  if (!pkt) return IM_RTN_NOTHING;
  bool& dbl = TextEditDblClick();
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      dbl = false;
      StopAutoscroll();
      m_nColumnX = -1;
      if (wm) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
      const int32_t hit = HitTest(pkt->x, pkt->y);
      if (hit >= 0) {
        m_fExtending = false;
        m_pBfr->TxSetCaret(hit);
      }
      Redraw();
      break;
    }
    case MOUSE_LUP:
      // The release that ends a double-click must only clear the flag; a drag arriving before it
      // is dropped too, so the selected word survives a small movement.
      if (dbl)
        dbl = false;
      else
        StopAutoscroll();
      break;
    case MOUSE_LDRAG: {
      if (dbl) {
        dbl = false;
        break;
      }
      const int32_t hit = HitTest(pkt->x, pkt->y);
      if (hit >= 0) {
        m_pBfr->TxExtendSel(hit);
        Redraw();
      }
      // Scrolling starts within one line height of an edge, or beyond it. With a top of 100 and
      // lines of 16, y = 110 gives 10 < 16 and a step of -2.
      const int32_t step = pkt->y - m_rcOuter.top < m_nLineHeight      ? -kAutoscrollStep
                           : m_rcOuter.bottom - pkt->y < m_nLineHeight ? kAutoscrollStep
                                                                       : 0;
      if (step)
        StartAutoscroll(pkt, step);
      else
        StopAutoscroll();
      break;
    }
    case MOUSE_RUP:
      StopAutoscroll();
      m_nColumnX = -1;
      // Outside pane 0 the menu waits, so that a double-click can cancel it. The packet is copied
      // because the menu may open after this call has returned.
      if (!m_fMenuSuppressed) {
        m_menuPkt = *pkt;
        if (m_nPaneNo == 0)
          OpenMenu();
        else
          TimerAdd(this, kMenuDelayMs, kTimerMenu);
      }
      m_fMenuSuppressed = false;
      break;
    case MOUSE_RDBLCLK:
      // The flag makes the release that follows the double-click skip the menu.
      m_fMenuSuppressed = true;
      TimerRemove(kTimerMenu);
      StopAutoscroll();
      m_nColumnX = -1;
      if (m_pParent) m_pParent->Msg(MSG_PSMaximizePane, MpU32(static_cast<uint32_t>(m_nPaneNo)));
      break;
    case MOUSE_WHEEL:
      StopAutoscroll();
      m_nColumnX = -1;
      if (pkt->extra < 1)
        m_nFirstLine = std::min(m_nFirstLine + kTextEditKeysWheelLines, LastLine() - 1);
      else
        m_nFirstLine -= kTextEditKeysWheelLines;
      // The floor comes last because the cap can fall below it: with one line, min(1 + 5, 0) is 0
      // and becomes 1.
      m_nFirstLine = std::max(m_nFirstLine, 1);
      Redraw();
      break;
    case MOUSE_LDBLCLK:
      dbl = true;
      StopAutoscroll();
      m_nColumnX = -1;
      SelectWord();
      Redraw();
      break;
  }
  return IM_RTN_NOTHING;
}

// Grows both ways from the caret, so caret 2 in "foo_1 = 2" selects 0 to 5. With no word unit on
// either side the selection is empty.
void CTextEdit::SelectWord() {
  TXSEL* sel = m_pBfr->TxGetSel();
  const TXECELL* c = Cells();
  const int32_t n = Count(), at = std::clamp(sel->start, 0, n);
  int32_t s = at, e = at;
  while (e < n && IsWordUnit(c[e].unit)) ++e;
  while (s > 0 && IsWordUnit(c[s - 1].unit)) --s;
  *sel = {at, s, e};
}

void CTextEdit::StartAutoscroll(const MOUSEPKT* pkt, int32_t step) {
  m_autoPkt = *pkt;
  m_autoPkt.kind = MOUSE_LDRAG;
  // A step of zero means autoscroll is off. Further drags while it runs just refresh the point and
  // the direction, without a second capture or timer.
  if (m_nAutoStep == 0) {
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, MpPtr(this));
    TimerAdd(this, kTextEditKeysAutoscrollMs, kTextEditKeysTimerAutoscroll);
  }
  m_nAutoStep = step;
}

void CTextEdit::StopAutoscroll() {
  // Many mouse events call this whether or not scrolling runs; the early return keeps them from
  // dropping a capture that autoscroll did not take.
  if (m_nAutoStep == 0) return;
  TimerRemove(kTextEditKeysTimerAutoscroll);
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, 0);
  m_nAutoStep = 0;
}

void* CTextEdit::OnTimer(uint32_t id) {
  if (id == kTimerMenu) {
    OpenMenu();
    return RtnInt(0);  // once
  }
  if (id == kTextEditKeysTimerAutoscroll && m_nAutoStep) return OnAutoscrollTick();
  return RtnInt(0);
}

void* CTextEdit::OnAutoscrollTick() {
  const int32_t last = LastLine();
  m_nFirstLine += m_nAutoStep;
  if (m_nFirstLine > 0 && m_nFirstLine < last - m_nVisibleRows) {
    Msg(MSG_CtlDraw, 0);
    // The draw comes first, so that the resting mouse point is looked up after the view has moved.
    const int32_t hit = HitTest(m_autoPkt.x, m_autoPkt.y);
    if (hit >= 0) m_pBfr->TxExtendSel(hit);
    Redraw();
    return RtnInt(1);
  }
  // Past the bottom the view settles one line short of the limit: with 100 as the last line and 30
  // rows, 69 + 2 = 71 fails the test and becomes 69. A text shorter than the view gives a negative
  // value, which the next line raises to 1.
  if (m_nFirstLine > 0) m_nFirstLine = last - m_nVisibleRows - 1;
  m_nFirstLine = std::max(m_nFirstLine, 1);
  StopAutoscroll();
  Msg(MSG_CtlDraw, 0);
  return RtnInt(0);
}
