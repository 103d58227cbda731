// The multi-line text control's mouse and keys: caret and selection moves,
// typing, deleting and printing.
#include <algorithm>

#include "draw/text/MLTextImpl.h"
#include "draw/text/TextCtlMathImpl.h"
#include "draw/text/TextCtlWMgrImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/Edit.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/WinMgr.h"

using textctl::ShiftDown;
using textctl::WMgr;

namespace {

// Control keys arrive as the letter's place in the alphabet: A is 1, C is 3, P is 16.
constexpr uint32_t kCtrlA = 1, kCtrlC = 3, kCtrlP = 16, kCtrlV = 22, kCtrlX = 24;
constexpr uint32_t kF8 = 0xF108;

void SetArrow() {
  if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
}

// Codes that name keys (0xF000 on) or other control characters are not
// text: typing them inserts nothing.
bool IsTyped(uint32_t key) { return key >= 32 && key != 127 && !(key >= 0xF000 && key <= 0xF1FF); }

}  // namespace

void CMLEdit::OnTextChanged() {
  // OnKeyML calls this before its last Clamp and Paint, so the receiver sees the changed text
  // while the screen still shows the old one.
  if (m_pNotify) m_pNotify->Msg(MSG_CtlContentChanged, MpPtr(this));
}

// Works on the line tables of the last layout, but lays the line out again because m_pos holds
// whichever line was measured last. Without a draw object or any laid out line the answer is 0.
int32_t CMLText::Hit(int32_t x, int32_t y) {
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw || m_lineH <= 0 || m_nVisible <= 0) return 0;
  // With the frame top at 100 and lines of 20, y 145 gives row 2. A point above the frame is held
  // at row 0, and one below the last line lands on that line's end.
  const auto row =
      static_cast<int32_t>(std::clamp<int64_t>((int64_t{y} - m_rcFrame.top) / m_lineH, 0, ML_MAX_LINES));
  if (row >= m_nVisible) return m_lineStart[m_nVisible - 1] + m_lineLen[m_nVisible - 1];
  const int32_t len = LayLine(draw, row, textctl::Add(m_rcFrame.left, 4));
  for (int32_t i = 0; i <= len; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A point belongs to the nearer boundary. With a character from 10 to 20 half is 5, so x up to
    // 15 lands before it and 16 goes on to the next boundary. The last boundary has no character
    // after it, hence 0.
    const int64_t half = i < len ? (int64_t{m_pos[k + 1]} - m_pos[k] + 1) / 2 : 0;
    if (m_pos[k] + half >= x) return m_lineStart[row] + i;
  }
  return m_lineStart[row] + len;
}

void* CMLText::OnMouseML(const MOUSEPKT* pkt) {
  if (!pkt || pkt->kind == MOUSE_LEAVE) return IM_RTN_NOTHING;
  if (m_fReadOnly) {
    if (IsEdit()) SetArrow();
    return IM_RTN_NOTHING;
  }
  // Hit and the selection changes below count on offsets that fit the present text.
  Clamp();
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
      // Painting draws the caret only in the highlighted state, so the edit enters it before
      // Paint.
      if (IsEdit()) m_fHighlighted = true;
      m_sel.Collapse(Hit(pkt->x, pkt->y));
      Paint();
      break;
    }
    case MOUSE_LDRAG: {
      m_sel.DragTo(Hit(pkt->x, pkt->y));
      Paint();
      break;
    }
    case MOUSE_LDBLCLK:
      m_sel.All(Length());
      Ctl()->CtlChanged(true);
      break;
    default:
      break;
  }
  SetArrow();
  return IM_RTN_NOTHING;
}

void CMLText::Print() {
  IMObject* prn = pgp[hPrintMgrM];
  if (!prn) return;
  MSGS_PrnPrintTextJob job{m_pText, u"Arial", 60};
  prn->Msg(MSG_PrnPrintTextJob, MpPtr(&job));
}

// Up moves to the same column of the line above, or to that line's end when
// it is shorter.
void CMLText::LineUp() {
  // Lines are looked up in the visible tables only, so a caret on the first visible line stays
  // where it is and nothing scrolls.
  if (m_nVisible < 2) return;
  // The caret's line: a caret at a line's first character is on that line.
  int32_t k = 0;
  for (int32_t i = 1; i < m_nVisible; ++i)
    if (m_lineStart[i] <= m_sel.start) k = i;
  if (k == 0) return;
  const int32_t c = m_lineStart[k], d = m_lineStart[k - 1];
  const int32_t col = m_sel.start - c;
  // With the line above at 0 and 3 characters long, column 2 gives offset 2, while column 5 gives
  // its end, offset 3.
  m_sel.Collapse(col <= m_lineLen[k - 1] ? d + col : d + m_lineLen[k - 1]);
}

// True means the key is used up and EditKey does not see it. As this runs before the read-only
// test, these keys work in a read-only control too.
bool CMLText::NavigateKey(uint32_t key) {
  const int32_t n = Length();
  switch (key) {
    case kCtrlA:
      m_sel.All(n);
      return true;
    case kCtrlC:
      return true;
    case KEY_UP:
      if (!ShiftDown()) LineUp();
      return true;
    case KEY_DOWN:
    case KEY_RIGHT:
      if (ShiftDown()) {
        m_sel.ShiftRight(n);
      } else {
        // A plain move counts from the selection's start: 3..7 becomes a caret at 4. At the end of
        // the text the caret stays.
        m_sel.Collapse(std::min(m_sel.start + 1, n));
      }
      return true;
    case KEY_LEFT:
      if (ShiftDown()) {
        m_sel.ShiftLeft();
      } else if (m_sel.start > 0) {
        m_sel.Collapse(m_sel.start - 1);
      }
      return true;
    case KEY_HOME:
      m_sel.Collapse(0);
      return true;
    case KEY_END:
      m_sel.Collapse(n);
      return true;
    case kF8:
      m_sel.Collapse(m_sel.start);
      return true;
  }
  return false;
}

// Answers whether the text changed.
bool CMLText::EditKey(uint32_t key) {
  switch (key) {
    case KEY_BACK:
      if (m_sel.start < m_sel.end) {
        m_sel.DeleteFrom(m_pText);
        return true;
      }
      if (m_sel.start == 0) return false;
      // The caret moves first, so its new place is the index of the character to delete: from 5 it
      // goes to 4 and character 4 is removed.
      m_sel.Collapse(m_sel.start - 1);
      m_pText->StrDelete(static_cast<uint32_t>(m_sel.start), 1);
      return true;
    case KEY_TAB:
    case kCtrlV:
    case kCtrlX:
    case KEY_ESC:
      return false;
    case KEY_ENTER: {
      m_sel.DeleteFrom(m_pText);
      m_pText->StrInsertChar(u'\n', m_sel.start);
      m_sel.Collapse(m_sel.start + 1);
      // Both counts date from the last paint. When the text did not fit then, each Enter scrolls
      // it by one line.
      if (m_total > m_nVisible) ++m_first;
      if (IsEdit() && m_pNotify) {
        // The pointer is taken after the insertion, so it covers the new line feed. This message
        // goes out before the change notice that OnKeyML sends.
        MSGS_EditText r{m_pText->StrPtr(), Ctl()};
        m_pNotify->Msg(MSG_EditCommit, MpPtr(&r));
      }
      return true;
    }
    case kCtrlP:
      Print();
      // Printing leaves the text alone, so false keeps the change notice from being sent.
      return false;
    case KEY_DELETE:
      if (m_sel.start < m_sel.end) {
        m_sel.DeleteFrom(m_pText);
        return true;
      }
      if (m_sel.start >= Length()) return false;
      m_pText->StrDelete(static_cast<uint32_t>(m_sel.start), 1);
      return true;
  }
  if (!IsTyped(key)) return false;
  m_sel.DeleteFrom(m_pText);
  m_pText->StrInsertChar(static_cast<char16_t>(key), m_sel.start);
  m_sel.Collapse(m_sel.start + 1);
  return true;
}

// Any key answers 1 and repaints, even one that did nothing; only a missing text answers 0. The
// second Clamp covers edits as well as changes a notified object may have made to the text.
void* CMLText::OnKeyML(uint32_t key) {
  if (!m_pText) return RtnInt(0);
  Clamp();
  const bool handled = NavigateKey(key);
  if (!handled && !m_fReadOnly && EditKey(key)) OnTextChanged();
  Clamp();
  Paint();
  return RtnInt(1);
}
