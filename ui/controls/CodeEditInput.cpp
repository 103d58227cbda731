// The code edit control's keys, mouse and autoscroll.
#include <algorithm>

#include "controls/CodeEditImpl.h"
#include "tarnw/Clipboard.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr uint32_t kTimerAutoscroll = 10;
constexpr uint32_t kAutoscrollMs = 16;
constexpr int32_t kWheelLines = 5;
constexpr int32_t kPrintLines = 56;

void SetCursor(int32_t c) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, MpU32(static_cast<uint32_t>(c)));
}

}  // namespace

// Reads the length afresh and tells the notify target. It draws nothing; for keys, OnKey() sends
// MSG_CtlChanged after the edit.
void CCodeEdit::Changed() {
  m_nLength = static_cast<int32_t>(m_pText->StrLen());
  if (m_pNotify) m_pNotify->Msg(MSG_CtlContentChanged, MpPtr(this));
}

// Returns false for an empty selection and leaves the text alone. Otherwise the selection
// collapses to its start. Calling Changed() is left to the caller, so that typing over a selection
// reports one change and not two.
bool CCodeEdit::DeleteSelection() {
  if (m_nSelStart >= m_nSelEnd) return false;
  DeleteAt(m_nSelStart, m_nSelEnd - m_nSelStart);
  m_nSelEnd = m_nAnchor = m_nSelStart;
  return true;
}

void CCodeEdit::DeleteAt(int32_t pos, int32_t n) {
  const char16_t* t = Text() + pos;
  // The line feeds are counted before StrDelete(), while the characters are still there to read.
  const auto lf = static_cast<int32_t>(std::count(t, t + n, u'\n'));
  m_pText->StrDelete(static_cast<uint32_t>(pos), static_cast<uint32_t>(n));
  m_nLength = static_cast<int32_t>(m_pText->StrLen());
  Rewrap(pos, lf, 0);
}

void CCodeEdit::InsertAt(int32_t pos, const char16_t* text, uint32_t n) {
  if (n == 0) return;
  const uint32_t before = m_pText->StrLen();
  m_pText->StrInsert(text, pos, n);
  // The growth is measured rather than taken from n, so the caret and the line feed count below
  // follow what StrInsert() really put in.
  const auto added = static_cast<int32_t>(m_pText->StrLen() - before);
  m_nSelStart = m_nSelEnd = m_nAnchor = pos + added;
  m_nLength = static_cast<int32_t>(m_pText->StrLen());
  const char16_t* t = Text() + pos;
  Rewrap(pos, 0, static_cast<int32_t>(std::count(t, t + added, u'\n')));
}

void CCodeEdit::Rewrap(int32_t pos, int32_t removedLf, int32_t insertedLf) {
  const char16_t* t = Text();
  // The last line may have no line feed and so no entry. The index is then the end of the vector:
  // nothing is erased, and only inserted line feeds add entries.
  const auto line = std::min(static_cast<size_t>(std::count(t, t + pos, u'\n')), m_wraps.size());
  const size_t lines = m_wraps.size() + static_cast<size_t>(insertedLf) -
                       std::min(static_cast<size_t>(removedLf), m_wraps.size());
  const auto first = m_wraps.begin() + static_cast<ptrdiff_t>(line);
  m_wraps.erase(first,
                first + static_cast<ptrdiff_t>(std::min<size_t>(removedLf + 1, m_wraps.size() - line)));
  m_wraps.insert(m_wraps.begin() + static_cast<ptrdiff_t>(line), lines - m_wraps.size(), WrapLine{});
}

void CCodeEdit::Copy() {
  IMObject* wm = pgp[hWinMgr];
  if (!wm || m_nSelStart >= m_nSelEnd) return;
  MRef<IStr> s(MakeStr());
  if (!s) return;
  s->StrSetN(Text() + m_nSelStart, static_cast<uint32_t>(m_nSelEnd - m_nSelStart));
  wm->Msg(MSG_WMgrCopyText, MpPtr(s.get()));
}

// Escape and Shift+Enter return before anything changes. Other keys are offered to navigation,
// then to the commands, and are typed as text last. m_fShiftPrev is set after that, because
// OnNavKey() needs the shift state of the key before.
void* CCodeEdit::OnKey(uint32_t key) {
  IMObject* wm = pgp[hWinMgr];
  const bool shift = wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0));
  if (key == KEY_ESC || (key == KEY_ENTER && shift)) return RtnInt(0);
  Clamp();
  const bool vertical = key == KEY_UP || key == KEY_DOWN;
  if (!vertical) m_fVertKept = false;
  m_fShift = shift;
  if (!OnNavKey(key, shift) && !OnCommandKey(key)) EditKey(key);
  m_fShiftPrev = shift;
  Msg(MSG_CtlChanged, MpBool(true));
  return RtnInt(0);
}

// Returns true when the key is used up, even if the caret cannot move. Up, Down, Home and End
// search the cells of the last paint, so they do nothing when the caret is not among them.
bool CCodeEdit::OnNavKey(uint32_t key, bool shift) {
  const auto* cells = static_cast<const RECT*>(m_pLayout->ArData());
  const int32_t nCells =
      std::min(static_cast<int32_t>(m_pLayout->ArCount()), static_cast<int32_t>(m_cellPos.size()));
  const auto pos = [&](int32_t k) { return m_cellPos[static_cast<size_t>(k)]; };
  int32_t target = -1;
  switch (key) {
    case 1:
      m_nSelStart = 0;
      m_nSelEnd = m_nLength;
      m_nAnchor = 0;
      return true;
    case KEY_LEFT:
    case KEY_RIGHT: {
      const int32_t step = key == KEY_LEFT ? -1 : 1;
      if (shift) {
        // The first shifted arrow picks the end to move; later ones go on from m_nShiftPos. From a
        // caret at 5, Shift+Left selects 4 to 5, and Shift+Right then returns to 5.
        if (!m_fShiftPrev) m_nShiftPos = key == KEY_LEFT ? m_nSelStart : m_nSelEnd;
        target = m_nShiftPos + step;
      } else {
        target = m_nSelEnd + step;
      }
      break;
    }
    case KEY_UP:
    case KEY_DOWN: {
      const int32_t moving = m_nSelStart < m_nAnchor ? m_nSelStart : m_nSelEnd;
      const int32_t k = CellOf(moving);
      if (k < 0) return true;  // the caret is not among the painted lines
      // The x is kept over a run of vertical moves, so that passing a short line does not pull the
      // caret left on the lines after it.
      if (!m_fVertKept) {
        m_nVertX = cells[k].left;
        m_fVertKept = true;
      }
      const int32_t top = cells[k].top;
      // The neighbouring laid-out line: the first cell with another top.
      int32_t j = k;
      if (key == KEY_UP) {
        while (j >= 0 && cells[j].top == top) --j;
        if (j < 0) return true;
        const int32_t lineTop = cells[j].top;
        while (j > 0 && cells[j - 1].top == lineTop) --j;
      } else {
        while (j < nCells && cells[j].top == top) ++j;
        if (j >= nCells) return true;
      }
      const int32_t lineTop = cells[j].top;
      int32_t last = j;
      for (; j < nCells && cells[j].top == lineTop; ++j) {
        last = j;
        if (cells[j].left <= m_nVertX && m_nVertX <= cells[j].right) {
          // The nearer side of the cell wins: in a cell from 20 to 30 the middle is 25, so x 26
          // lands after the character and x 25 before it.
          target = m_nVertX > (cells[j].left + cells[j].right) / 2 ? pos(j) + 1 : pos(j);
          break;
        }
      }
      // No cell spans the kept x, as on a shorter line: the caret goes before the line's last
      // cell.
      if (target < 0) target = pos(last);
      break;
    }
    case KEY_HOME: {
      int32_t k = CellOf(m_nSelStart);
      if (k < 0) return true;
      while (k > 0 && cells[k - 1].top == cells[k].top) --k;
      target = pos(k);
      break;
    }
    case KEY_END: {
      int32_t k = CellOf(m_nSelEnd);
      if (k < 0) return true;
      while (k + 1 < nCells && cells[k + 1].top == cells[k].top) ++k;
      const char16_t* t = Text();
      // The caret stops before the row's last cell, which keeps a line feed to its right. Only
      // when that cell is the text's final character and no line feed does it go to the very end.
      target = (pos(k) >= m_nLength - 1 && t[pos(k)] != u'\n') ? m_nLength : pos(k);
      break;
    }
    case KEY_PAGEUP:
      target = 0;
      break;
    case KEY_PAGEDOWN:
      target = m_nLength;
      break;
    default:
      return false;
  }
  target = std::clamp(target, 0, m_nLength);
  if (shift) {
    m_nShiftPos = target;
    m_nSelStart = std::min(target, m_nAnchor);
    m_nSelEnd = std::max(target, m_nAnchor);
  } else {
    m_nSelStart = m_nSelEnd = m_nAnchor = target;
  }
  return true;
}

bool CCodeEdit::OnCommandKey(uint32_t key) {
  IMObject* wm = pgp[hWinMgr];
  switch (key) {
    case 3:
      Copy();
      return true;
    case 24:
      Copy();
      if (DeleteSelection()) Changed();
      return true;
    case 22: {
      // The selection goes even when the clipboard has no text, so the deletion alone is enough to
      // report a change.
      const bool deleted = DeleteSelection();
      MRef<IStr> clip(wm ? static_cast<IStr*>(wm->Msg(MSG_WMgrPasteText, 0)) : nullptr);
      if (clip && clip->StrLen()) InsertAt(m_nSelStart, clip->StrPtr(), clip->StrLen());
      if (deleted || (clip && clip->StrLen())) Changed();
      return true;
    }
    case 16:
      if (IMObject* pm = pgp[hPrintMgrM]) {
        MSGS_PrnPrintTextJob job{m_pText, u"Arial", kPrintLines};
        pm->Msg(MSG_PrnPrintTextJob, MpPtr(&job));
      }
      return true;
    case 25:
    case 26:
      return true;
  }
  return false;
}

void CCodeEdit::EditKey(uint32_t key) {
  // The framework's own key codes and unbound control characters are not
  // text: they would put invisible units into the script.
  if ((key >= 0xF000 && key <= 0xF1FF) || (key < 32 && key != KEY_BACK && key != KEY_TAB && key != KEY_ENTER))
    return;
  // If a selection was removed, Backspace and Delete are done and take no further character; other
  // keys insert at the collapsed caret.
  const bool deleted = DeleteSelection();
  bool changed = deleted;
  if (key == KEY_BACK) {
    if (!deleted && m_nSelStart > 0) {
      DeleteAt(m_nSelStart - 1, 1);
      m_nSelStart = m_nSelEnd = m_nAnchor = m_nSelStart - 1;
      changed = true;
    }
  } else if (key == KEY_DELETE) {
    // Like the edit control: the character after the caret goes whenever
    // there is one, the last one too.
    if (!deleted && m_nSelStart < m_nLength) {
      DeleteAt(m_nSelStart, 1);
      changed = true;
    }
  } else {
    const char16_t c = key == KEY_ENTER ? u'\n' : static_cast<char16_t>(key);
    InsertAt(m_nSelStart, &c, 1);
    changed = true;
  }
  if (changed) Changed();
}

void* CCodeEdit::OnMouse(const MOUSEPKT* pkt) {
  SetCursor(WMCSR_ARROW);
  if (!pkt) return IM_RTN_NOTHING;
  bool& dbl = DblClick();
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      dbl = false;
      StopAutoscroll();
      SetCursor(WMCSR_IBEAM);
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
      m_nSelStart = m_nSelEnd = m_nAnchor = HitTest(pkt->x, pkt->y);
      Clamp();
      Msg(MSG_CtlDraw, 0);
      break;
    }
    case MOUSE_LUP:
    case MOUSE_LDRAG: {
      // The first button-up or drag after a double click is skipped, or its hit test would replace
      // the selection of the whole text.
      if (dbl) {
        dbl = false;
        break;
      }
      SetCursor(WMCSR_IBEAM);
      if (pkt->y > m_rcOuter.top && pkt->y < m_rcOuter.bottom) {
        const int32_t h = HitTest(pkt->x, pkt->y);
        m_nSelStart = std::min(h, m_nAnchor);
        m_nSelEnd = std::max(h, m_nAnchor);
        Clamp();
      }
      // The scroll zones are one line high at each edge. With top 100, bottom 300 and line height
      // 18, a y less than 118 scrolls up and a y greater than 282 scrolls down, also outside the
      // control.
      int32_t dir = 0;
      if (pkt->kind == MOUSE_LDRAG)
        dir = pkt->y - m_rcOuter.top < m_nLineHeight ? -1 : m_rcOuter.bottom - pkt->y < m_nLineHeight ? 1 : 0;
      if (dir)
        StartAutoscroll(pkt, dir);
      else
        StopAutoscroll();
      Msg(MSG_CtlDraw, 0);
      break;
    }
    case MOUSE_WHEEL:
      StopAutoscroll();
      if (pkt->extra < 1) {
        if (m_nTopLine + kWheelLines < m_nLineCount) m_nTopLine += kWheelLines;
      } else {
        m_nTopLine = std::max(m_nTopLine - kWheelLines, 0);
      }
      OnSetTopLine(m_nTopLine);
      break;
    case MOUSE_LDBLCLK:
      dbl = true;
      StopAutoscroll();
      Clamp();
      m_nSelStart = 0;
      m_nSelEnd = m_nLength;
      m_nAnchor = 0;
      Msg(MSG_CtlChanged, MpBool(true));
      break;
  }
  return IM_RTN_NOTHING;
}

// While scrolling, a further call only changes the direction, so the capture and the timer are
// requested once. The packet is copied because the ticks need it after the mouse message is over.
void CCodeEdit::StartAutoscroll(const MOUSEPKT* pkt, int32_t dir) {
  if (m_nAutoDir == 0) {
    m_autoPkt = *pkt;
    m_autoPkt.kind = MOUSE_LDRAG;
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, MpPtr(this));
    if (IMObject* tm = pgp[hTimeMgr]) {
      MSGS_TimeAdd t{this, MSG_TimerTick, kAutoscrollMs, kTimerAutoscroll};
      tm->Msg(MSG_TimeAdd, MpPtr(&t));
    }
  }
  m_nAutoDir = dir;
}

// Returns at once when no autoscroll runs, so callers need not check and a capture taken for
// another reason is not given up here.
void CCodeEdit::StopAutoscroll() {
  if (m_nAutoDir == 0) return;
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, MpU32(kTimerAutoscroll));
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, 0);
  m_nAutoDir = 0;
  Msg(MSG_CtlDraw, 0);
}

void* CCodeEdit::OnTick() {
  if (m_nAutoDir == 0) return RtnInt(0);
  m_nTopLine += m_nAutoDir;
  if (m_nTopLine < 0) {
    m_nTopLine = 0;
    StopAutoscroll();
    return RtnInt(0);
  }
  if (m_nTopLine < m_nLineCount - m_nPainted) {
    // The hit test needs the cells of the new top line, so the control is drawn first, and again
    // afterwards to show the changed selection.
    Msg(MSG_CtlDraw, 0);
    const int32_t h = HitTest(m_autoPkt.x, m_autoPkt.y);
    m_nSelStart = std::min(h, m_nAnchor);
    m_nSelEnd = std::max(h, m_nAnchor);
    Clamp();
    Msg(MSG_CtlDraw, 0);
    return RtnInt(1);
  }
  m_nTopLine = std::max(m_nLineCount - m_nPainted - 1, 0);
  StopAutoscroll();
  return RtnInt(0);
}
