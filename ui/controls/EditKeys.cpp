// The edit control's keyboard and mouse: caret and selection moves, typing,
// deleting and the clipboard.
#include <algorithm>

#include "controls/EditImpl.h"
#include "tarnw/Clipboard.h"
#include "tarnw/WinMgr.h"

namespace {

// Set when a double-click has just selected everything, shared by every
// edit: the release and drag that follow it must not collapse the selection.
bool g_dblClickSelected = false;

// Framework key codes that name keys rather than characters.
constexpr uint32_t kFirstKeyCode = 0xF000;
constexpr uint32_t kLastKeyCode = 0xF1FF;

bool ShiftDown() {
  IMObject* wmgr = pgp[hWinMgr];
  return wmgr && AsBool(wmgr->Msg(MSG_WMgrIsShiftDown, 0));
}

void EditKeysSetCursor() {
  if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
}

}  // namespace

uint32_t EditCutLength(const char16_t* text, uint32_t n, uint32_t max);

void CEditCtl::SelectAll(int32_t s, int32_t e, int32_t a) {
  m_nSelStart = s;
  m_nSelEnd = e;
  m_nAnchor = a;
  Clamp();
}

void CEditCtl::DeleteSelection() {
  Clamp();
  if (m_nSelEnd > m_nSelStart && m_pText)
    m_pText->StrDelete(static_cast<uint32_t>(m_nSelStart), static_cast<uint32_t>(m_nSelEnd - m_nSelStart));
  m_nSelEnd = m_nAnchor = m_nSelStart;
}

uint32_t CEditCtl::InsertAt(int32_t pos, const char16_t* text, uint32_t n) {
  if (!m_pText || !text) return 0;
  const uint32_t room = EDIT_MAX_CHARS - std::min<uint32_t>(EDIT_MAX_CHARS, static_cast<uint32_t>(Length()));
  n = EditCutLength(text, n, room);
  if (n == 0) return 0;
  pos = std::clamp(pos, 0, Length());
  return m_pText->StrInsert(text, pos, n) ? n : 0;
}

void CEditCtl::Copy() {
  Clamp();
  IMObject* wmgr = pgp[hWinMgr];
  IStr* part = MakeStr();
  if (!part) return;
  MSGS_StrSetN set{m_pText->StrPtr() + m_nSelStart, static_cast<uint32_t>(m_nSelEnd - m_nSelStart)};
  part->Msg(MSG_StrSetN, MpPtr(&set));
  part->StrSetLineEnds(1);
  if (wmgr) wmgr->Msg(MSG_WMgrCopyText, MpPtr(part));
  part->Release();
}

void CEditCtl::Paste() {
  DeleteSelection();
  IMObject* wmgr = pgp[hWinMgr];
  auto* clip = wmgr ? static_cast<IStr*>(wmgr->Msg(MSG_WMgrPasteText, 0)) : nullptr;
  if (!clip) return;
  clip->StrSetLineEnds(2);
  const uint32_t n = InsertAt(m_nSelStart, clip->StrPtr(), clip->StrLen());
  clip->Release();
  const int32_t at = m_nSelStart + static_cast<int32_t>(n);
  SelectAll(at, at, at);
}

void* CEditCtl::OnTabOrEsc() {
  if (m_pNotify) {
    MSGS_EditText r{m_pText ? m_pText->StrPtr() : u"", Ctl()};
    if (!m_pNotify->Msg(MSG_EditTab, MpPtr(&r))) m_pNotify->Msg(MSG_EditCommit, MpPtr(&r));
  }
  MSGS_CtlReqDlgTab tab{static_cast<int32_t>(DbId()), Ctl()};
  Msg(MSG_CtlReqDlgTab, MpPtr(&tab));
  return RtnInt(1);
}

// The owner sees a text of the one Escape character: the user cancelled.
// In a dialog Esc cancels the dialog, as it does from any other of its
// controls: an owner that does not take the Escape itself is sent no
// commit, which it would take for Enter, the dialog is asked to end, and
// the field keeps what it held. Elsewhere Esc then moves on as Tab does.
void* CEditCtl::OnEsc() {
  if (!FindDialog()) {
    m_pText->StrSet(u"\x1b");
    Clamp();
    return OnTabOrEsc();
  }
  bool taken = false;
  if (m_pNotify) {
    MSGS_EditText r{u"\x1b", Ctl()};
    taken = AsBool(m_pNotify->Msg(MSG_EditTab, MpPtr(&r)));
  }
  if (!taken) Ctl()->CtlReqDlgEnd();
  return RtnInt(1);
}

void* CEditCtl::OnEditKey(uint32_t key) {
  if (!m_fEditable || !m_pText) return RtnInt(0);
  Clamp();
  const int32_t L = Length();
  const int32_t s = m_nSelStart, e = m_nSelEnd, a = m_nAnchor;
  switch (key) {
    case 1:  // Ctrl+A
      SelectAll(0, L, 0);
      break;
    case 3:  // Ctrl+C
      Copy();
      break;
    case 24:  // Ctrl+X
      Copy();
      DeleteSelection();
      break;
    case 22:  // Ctrl+V
      Paste();
      break;
    case KEY_BACK:
      if (s < e) {
        DeleteSelection();
      } else if (a > 0) {
        SelectAll(a - 1, a - 1, a - 1);
        m_pText->StrDelete(static_cast<uint32_t>(a - 1), 1);
      }
      break;
    case KEY_DELETE:
      if (s < e) {
        DeleteSelection();
      } else if (s < L) {
        m_pText->StrDelete(static_cast<uint32_t>(s), 1);
      }
      break;
    case KEY_LEFT:
      if (ShiftDown()) {
        if (e > a) {
          m_nSelEnd = e - 1;
        } else if (s > 0) {
          m_nSelStart = s - 1;
        }
      } else {
        const int32_t to = s > 0 ? s - 1 : 0;
        SelectAll(to, to, to);
      }
      break;
    case KEY_RIGHT:
      if (ShiftDown()) {
        if (s < a) {
          m_nSelStart = s + 1;
        } else if (e < L) {
          m_nSelEnd = e + 1;
        }
      } else {
        const int32_t to = e + 1 <= L ? e + 1 : L;
        SelectAll(to, to, to);
      }
      break;
    case KEY_HOME:
      SelectAll(0, 0, 0);
      break;
    case KEY_END:
      SelectAll(L, L, L);
      break;
    case 10:
    case KEY_UP:
    case KEY_DOWN:
      break;
    case KEY_ENTER:
      if (m_pNotify) {
        MSGS_EditText r{m_pText->StrPtr(), Ctl()};
        m_pNotify->Msg(MSG_EditCommit, MpPtr(&r));
      }
      return RtnInt(1);
    case KEY_TAB:
      return OnTabOrEsc();
    case KEY_ESC:
      return OnEsc();
    default: {
      if (key >= kFirstKeyCode && key <= kLastKeyCode) return RtnInt(0);
      const char16_t ch = static_cast<char16_t>(key);
      if (s < e) DeleteSelection();
      // A full field refuses the character and keeps its text and caret.
      if (InsertAt(m_nSelStart, &ch, 1) == 1) {
        const int32_t at = m_nSelStart + 1;
        SelectAll(at, at, at);
      }
      break;
    }
  }
  Clamp();
  Repaint();
  return RtnInt(1);
}

void* CEditCtl::OnEditMouse(const MOUSEPKT* pkt) {
  EditKeysSetCursor();
  if (!pkt || !m_pText) return IM_RTN_NOTHING;
  Clamp();
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      g_dblClickSelected = false;
      if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
      const int32_t i = HitIndex(pkt->x);
      SelectAll(i, i, i);
      Repaint();
      break;
    }
    case MOUSE_LUP:
    case MOUSE_LDRAG: {
      if (g_dblClickSelected) {
        g_dblClickSelected = false;
        break;
      }
      const int32_t i = HitIndex(pkt->x), a = m_nAnchor;
      if (i < a && i != m_nSelStart) {
        m_nSelStart = i;
        m_nSelEnd = a;
      } else if (i > a && i != m_nSelEnd) {
        m_nSelStart = a;
        m_nSelEnd = i;
      } else if (i == a) {
        SelectAll(i, i, i);
      }
      Repaint();
      break;
    }
    case MOUSE_LDBLCLK:
      g_dblClickSelected = true;
      SelectAll(0, Length(), 0);
      Repaint();
      break;
    default:
      break;
  }
  EditKeysSetCursor();
  return IM_RTN_NOTHING;
}
