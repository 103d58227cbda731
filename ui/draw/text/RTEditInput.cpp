// The wrapping edit control's mouse and keys: hit tests on the glyph boxes
// of the last paint, caret moves by character, visual row and column,
// typing, deleting, the clipboard and printing.
#include <algorithm>

#include "draw/text/RTEditImpl.h"
#include "draw/text/TextCtlWMgrImpl.h"
#include "tarnc/Array.h"
#include "tarnw/Clipboard.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/WinMgr.h"

using textctl::ShiftDown;
using textctl::WMgr;

namespace {

constexpr uint32_t kRTEditInputCtrlA = 1, kRTEditInputCtrlC = 3, kRTEditInputCtrlP = 16,
                   kRTEditInputCtrlV = 22, kRTEditInputCtrlX = 24, kCtrlY = 25, kCtrlZ = 26;
constexpr char16_t kRTEditInputCR = 13, kRTEditInputLF = 10;

void RTEditInputSetCursor(int32_t c) {
  if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrSetCursor, static_cast<MPPTR>(c));
}

// Codes that name keys (0xF000 on) or control characters other than Tab are
// not text: typing them inserts nothing.
bool RTEditInputIsTyped(uint32_t key) { return (key >= 32 || key == 9) && !(key >= 0xF000 && key <= 0xF1FF); }

int64_t Mid(const RECT& r) { return (int64_t{r.left} + r.right) / 2; }

bool Contains(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

void CRTEdit::Notify() {
  if (m_pNotify) m_pNotify->Msg(MSG_CtlContentChanged, MpPtr(this));
}

int32_t CRTEdit::Hit(int32_t x, int32_t y) const {
  const int32_t o = m_firstOffset, n = Length();
  const char16_t* t = Text();
  const uint32_t count = BoxCount();
  for (uint32_t k = 0; k < count; ++k) {
    const RECT b = Box(k);
    auto i = static_cast<int32_t>(k);
    if (b.top > y) {
      // Above this box's row: the end of the row before it.
      if (i > 0 && o + i - 1 < n && (t[o + i - 1] == kRTEditInputLF || t[o + i - 1] == kRTEditInputCR)) --i;
      return std::clamp(o + i - 1, 0, n);
    }
    if (Contains(b, x, y)) return std::min(x > Mid(b) ? o + i + 1 : o + i, n);
  }
  return n;
}

void* CRTEdit::OnMouseRT(const MOUSEPKT* pkt) {
  RTEditInputSetCursor(WMCSR_ARROW);
  if (!pkt || !m_pText) return IM_RTN_NOTHING;
  Clamp();
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      RTEditInputSetCursor(WMCSR_IBEAM);
      if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
      m_fColumn = m_fPrevExtend = m_fExtend = false;
      Go(Hit(pkt->x, pkt->y));
      Paint();
      break;
    }
    case MOUSE_LUP:
    case MOUSE_LDRAG: {
      if (pkt->kind == MOUSE_LDRAG) RTEditInputSetCursor(WMCSR_IBEAM);
      m_sel.Span(Hit(pkt->x, pkt->y));
      Paint();
      break;
    }
    case MOUSE_WHEEL: {
      int32_t row = m_firstRow;
      if (pkt->extra < 1) {
        if (row + 3 < m_rows) row += 3;
      } else {
        row = std::max(row - 3, 0);
      }
      Msg(MSG_MLSetTopLine, static_cast<MPPTR>(static_cast<uint32_t>(row)));
      break;
    }
    case MOUSE_LDBLCLK:
      m_sel.All(Length());
      Ctl()->CtlChanged(true);
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

void CRTEdit::Extend(int32_t p) {
  m_moving = std::clamp(p, 0, Length());
  m_sel.Span(m_moving);
  m_fExtend = true;
}

void CRTEdit::Go(int32_t p) { m_sel.Collapse(std::clamp(p, 0, Length())); }

// The first character of the visual row that holds the character at `at`.
int32_t CRTEdit::RowStart(int32_t at) const {
  const auto count = static_cast<int32_t>(BoxCount());
  int32_t k = at - m_firstOffset;
  if (k < 0 || k >= count) return at;
  const int32_t top = Box(static_cast<uint32_t>(k)).top;
  while (k > 0 && Box(static_cast<uint32_t>(k - 1)).top == top) --k;
  return m_firstOffset + k;
}

// The last character of the visual row that holds the character at `at`,
// or the length when the row runs to the end of the text.
int32_t CRTEdit::RowEnd(int32_t at) const {
  const auto count = static_cast<int32_t>(BoxCount());
  int32_t k = at - m_firstOffset;
  if (k < 0 || k >= count) return at;
  const int32_t top = Box(static_cast<uint32_t>(k)).top;
  while (k + 1 < count && Box(static_cast<uint32_t>(k + 1)).top == top) ++k;
  const int32_t last = m_firstOffset + k, n = Length();
  if (last >= n - 1 && (last >= n || Text()[last] != kRTEditInputLF)) return n;
  return last;
}

// Up or Down to the column kept since the first vertical move; false when
// there is no row to go to.
bool CRTEdit::Vertical(bool down, int32_t* answer) {
  const auto count = static_cast<int32_t>(BoxCount());
  if (!m_fColumn) {
    m_colIndex = m_sel.start < m_sel.anchor ? m_sel.start : m_sel.end;
    const int32_t k = m_colIndex - m_firstOffset;
    if (k < 0 || k >= count) return false;
    m_colX = Box(static_cast<uint32_t>(k)).left;
    m_fColumn = true;
  }
  if (!down && m_colIndex < 1) {
    *answer = 0;
    return true;
  }
  int32_t k = m_colIndex - m_firstOffset;
  if (k < 0 || k >= count) return false;
  const int32_t top = Box(static_cast<uint32_t>(k)).top;
  // The first box of the next row, or the last of the previous one.
  if (down) {
    while (k < count && Box(static_cast<uint32_t>(k)).top == top) ++k;
    if (k >= count) return false;
  } else {
    while (k >= 0 && Box(static_cast<uint32_t>(k)).top == top) --k;
    if (k < 0) return false;
    const int32_t prevTop = Box(static_cast<uint32_t>(k)).top;
    while (k > 0 && Box(static_cast<uint32_t>(k - 1)).top == prevTop) --k;
  }
  const int32_t rowTop = Box(static_cast<uint32_t>(k)).top;
  int32_t last = k;
  for (; k < count && Box(static_cast<uint32_t>(k)).top == rowTop; ++k) {
    const RECT b = Box(static_cast<uint32_t>(k));
    last = k;
    if (m_colX >= b.left && m_colX <= b.right) {
      *answer = m_firstOffset + k + (m_colX > Mid(b) ? 1 : 0);
      m_colIndex = *answer;
      return true;
    }
  }
  // Past the row's end: the end of that row, before its line feed.
  const int32_t at = m_firstOffset + last;
  const char16_t* t = Text();
  *answer = (at < Length() && t[at] == kRTEditInputLF) ? at : std::min(at + 1, Length());
  m_colIndex = *answer;
  return true;
}

bool CRTEdit::NavigateKey(uint32_t key, bool shift) {
  const int32_t n = Length();
  int32_t p = 0;
  switch (key) {
    case kRTEditInputCtrlA:
      m_sel.All(n);
      return true;
    case KEY_UP:
    case KEY_DOWN:
      if (!Vertical(key == KEY_DOWN, &p)) return true;
      break;
    case KEY_LEFT:
      if (m_sel.end <= 0) return true;
      if (shift) {
        Extend((m_fPrevExtend ? m_moving : m_sel.start) - 1);
        return true;
      }
      p = m_sel.end - 1;
      break;
    case KEY_RIGHT:
      if (m_sel.end >= n) return true;
      if (shift) {
        Extend((m_fPrevExtend ? m_moving : m_sel.end) + 1);
        return true;
      }
      p = m_sel.end + 1;
      break;
    case KEY_HOME:
      p = RowStart(m_sel.start);
      break;
    case KEY_END:
      p = RowEnd(m_sel.end);
      break;
    case KEY_PAGEUP:
      p = 0;
      break;
    case KEY_PAGEDOWN:
      p = n;
      break;
    default:
      return false;
  }
  if (shift) {
    Extend(p);
  } else {
    Go(p);
  }
  return true;
}

void CRTEdit::Copy() {
  IMObject* wm = WMgr();
  if (!wm || m_sel.end <= m_sel.start) return;
  IStr* part = MakeStr(Text() + m_sel.start, static_cast<uint32_t>(m_sel.end - m_sel.start));
  if (!part) return;
  wm->Msg(MSG_WMgrCopyText, MpPtr(part));
  part->Release();
}

// Answers whether the key was one of the control keys.
bool CRTEdit::ControlKey(uint32_t key) {
  switch (key) {
    case kRTEditInputCtrlC:
      Copy();
      return true;
    case kRTEditInputCtrlX:
      Copy();
      if (m_sel.DeleteFrom(m_pText)) Notify();
      return true;
    case kRTEditInputCtrlV: {
      bool changed = m_sel.DeleteFrom(m_pText);
      IMObject* wm = WMgr();
      if (auto* clip = wm ? static_cast<IStr*>(wm->Msg(MSG_WMgrPasteText, 0)) : nullptr) {
        // The text keeps line feeds as its only line ends.
        clip->StrSetLineEnds(STR_LINEENDS_LF);
        const auto k = static_cast<int32_t>(clip->StrLen());
        if (k > 0 && m_pText->StrInsert(clip->StrPtr(), m_sel.end, static_cast<uint32_t>(k))) {
          Go(m_sel.end + k);
          changed = true;
        }
        clip->Release();
      }
      if (changed) Notify();
      return true;
    }
    case kRTEditInputCtrlP:
      if (IMObject* prn = pgp[hPrintMgrM]) {
        MSGS_PrnPrintTextJob job{m_pText, u"Arial", 56};
        prn->Msg(MSG_PrnPrintTextJob, MpPtr(&job));
      }
      return true;
    case kCtrlY:
    case kCtrlZ:
    case KEY_ESC:
      return true;
  }
  return false;
}

bool CRTEdit::TypeKey(uint32_t key) {
  if (key != KEY_BACK && key != KEY_DELETE && key != KEY_ENTER && !RTEditInputIsTyped(key)) return false;
  const bool deleted = m_sel.DeleteFrom(m_pText);
  const int32_t n = Length();
  switch (key) {
    case KEY_BACK:
      if (!deleted && m_sel.end > 0) {
        Go(m_sel.end - 1);
        m_pText->StrDelete(static_cast<uint32_t>(m_sel.end), 1);
      }
      break;
    case KEY_DELETE:
      if (!deleted && m_sel.end < n) m_pText->StrDelete(static_cast<uint32_t>(m_sel.end), 1);
      break;
    default: {
      const char16_t c = key == KEY_ENTER ? kRTEditInputLF : static_cast<char16_t>(key);
      if (m_pText->StrInsertChar(c, m_sel.end)) Go(m_sel.end + 1);
      break;
    }
  }
  return true;
}

void* CRTEdit::OnKeyRT(uint32_t key) {
  if (!m_pText) return RtnInt(0);
  Clamp();
  const bool shift = ShiftDown();
  m_fPrevExtend = m_fExtend;
  m_fExtend = false;
  if (key != KEY_UP && key != KEY_DOWN) m_fColumn = false;
  if (key == KEY_ESC || (key == KEY_ENTER && shift)) {
    // Nothing to do.
  } else if (!NavigateKey(key, shift) && !ControlKey(key) && TypeKey(key)) {
    Notify();
  }
  Clamp();
  Paint();
  return RtnInt(1);
}
