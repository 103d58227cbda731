// The in-place cell editor of the data grid.
#include <algorithm>
#include <new>

#include "controls/GridEditorImpl.h"
#include "tarnw/DataGrid.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"

namespace {

// Edits a cell's text where it stands. Mouse and key messages arrive through Msg, change the
// borrowed string and the selection, and ask the owner to repaint. The owner then sends
// MSG_CtlDraw, and OnDraw lays the text out and leaves the character positions in m_pos, which the
// next mouse message needs to turn an x into a character index. Every edit reaches the cell at
// once, so cancelling means writing back the copy taken at construction. Tab and Enter only report
// to the owner, which decides what happens to the editor.
constexpr uint32_t kBackColour = 114, kTextColour = 115, kSelColour = 116, kSelTextColour = 117,
                   kCaretColour = 51;
constexpr uint32_t kKeyCtrlA = 1, kKeyBack = 8, kKeyTab = 9, kKeyLf = 10, kKeyEnter = 13, kKeyEsc = 27,
                   kKeyDelete = 127;
constexpr uint32_t kKeyUp = 0xF001, kKeyDown = 0xF002, kKeyLeft = 0xF003, kKeyRight = 0xF004,
                   kKeyHome = 0xF005, kKeyEnd = 0xF006;

class CGridEditor final : public IMObject {
 public:
  // The copy is taken before any key can change the text. It may fail, so GridEditorMake checks
  // Complete() before handing the editor out.
  CGridEditor(IControl* owner, IStr* text) : m_pOwner(owner), m_pText(text), m_pSaved(MakeStr(text)) {}
  ~CGridEditor() override {
    if (m_pSaved) m_pSaved->Release();
  }
  bool Complete() const noexcept { return m_pSaved != nullptr; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CtlKey:
        return OnKey(static_cast<uint32_t>(mp) & 0xFFFF);
      case MSG_CtlDraw:
        return OnDraw();
      case MSG_CtlHighlight:
      case MSG_CtlUnhighlight:
        m_fHighlighted = idMsg == MSG_CtlHighlight;
        return IM_RTN_NOTHING;
      case MSG_CtlEditSetRect:
        if (const auto* r = MPARMPTR(const RECT*)) m_rc = *r;
        return IM_RTN_NOTHING;
      case MSG_CtlEditSelectAll:
        m_anchor = m_start = 0;
        m_end = Len();
        Repaint();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

 private:
  int32_t Len() { return static_cast<int32_t>(m_pText->StrLen()); }
  void Repaint() { m_pOwner->CtlChanged(false); }
  void Changed() { m_pOwner->Msg(MSG_CtlContentChanged, MpPtr(this)); }
  static IMObject* WMgr() { return pgp[hWinMgr]; }
  bool Shift() {
    IMObject* wm = WMgr();
    return wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0));
  }
  // Start, end and anchor move together, so a later Shift+arrow or drag extends from this new
  // place and not from an old anchor.
  void Collapse(int32_t at) { m_start = m_end = m_anchor = at; }

  // Deletes the selection; false when there was none.
  bool DeleteSel() {
    if (m_end <= m_start) return false;
    m_pText->StrDelete(static_cast<uint32_t>(m_start), static_cast<uint32_t>(m_end - m_start));
    Collapse(m_start);
    return true;
  }

  // Picks the gap nearest to x, two units in favour of the right. With positions 10, 18, 26 the
  // first character's middle is 14: x = 11 gives 13 < 14 and index 0, while x = 12 gives index 1.
  // Beyond the last middle the result is the end of the text.
  int32_t Hit(int32_t x) const {
    for (uint32_t i = 0; i < m_nPos; ++i)
      if (x + 2 < m_pos[i] + (m_pos[i + 1] - m_pos[i]) / 2) return static_cast<int32_t>(i);
    return static_cast<int32_t>(m_nPos);
  }

  void* OnMouse(const MOUSEPKT* pkt) {
    if (!pkt) return IM_RTN_NOTHING;
    const int32_t len = Len();
    // The positions date from the last draw and the text may have become shorter since, so the hit
    // is held to the present length.
    const int32_t hit = std::min(Hit(pkt->x), len);
    switch (pkt->kind) {
      case MOUSE_LDOWN:
        Collapse(hit);
        break;
      case MOUSE_LDRAG:
        // The anchor set by the press stays put while the other end follows the mouse. With anchor
        // 5, a hit at 2 selects 2..5 and a hit at 8 selects 5..8.
        m_start = std::min(hit, m_anchor);
        m_end = std::max(hit, m_anchor);
        break;
      case MOUSE_LDBLCLK:
        m_anchor = m_start = 0;
        m_end = len;
        break;
      default:
        return IM_RTN_NOTHING;
    }
    Repaint();
    return IM_RTN_NOTHING;
  }

  // Keys that change the text or the selection leave the switch by break and repaint. Those that
  // do neither return early, still reported as handled.
  void* OnKey(uint32_t key) {
    const int32_t len = Len();
    switch (key) {
      case kKeyTab:
      case kKeyEnter: {
        MSGS_CtlEditorDone r{reinterpret_cast<IControl*>(this), key};
        // No member is touched after this message. The text needs no commit, since the edits are
        // already in the cell's string.
        m_pOwner->Msg(MSG_CtlEditorDone, MpPtr(&r));
        return RtnBool(true);
      }
      case kKeyLf:
      case kKeyUp:
      case kKeyDown:
        return RtnBool(true);
      case kKeyCtrlA:
        m_anchor = m_start = 0;
        m_end = len;
        break;
      case kKeyEsc:
        m_pText->StrSetStr(m_pSaved);
        // The restored text may be shorter than the edited one: a caret at 9 goes to 4 when the
        // saved text has 4 characters.
        Collapse(std::min(m_start, Len()));
        Changed();
        break;
      case kKeyBack:
        if (!DeleteSel() && m_start > 0) {
          // Moving the caret first makes m_start the index of the character to remove: from caret
          // 3, character 2 goes and the caret rests at 2.
          Collapse(m_start - 1);
          m_pText->StrDelete(static_cast<uint32_t>(m_start), 1);
        }
        Changed();
        break;
      case kKeyDelete:
        // The right side runs only when DeleteSel removed nothing, so len, read on entry, still
        // holds.
        if (!DeleteSel() && m_start < len) m_pText->StrDelete(static_cast<uint32_t>(m_start), 1);
        Changed();
        break;
      case kKeyLeft:
        if (Shift()) {
          // An end lying right of the anchor is drawn back first, and only then does the start
          // move left. With anchor 3 and selection 3..5, three presses give 3..4, 3..3 and 2..3.
          // The Right key mirrors this.
          if (m_anchor < m_end)
            --m_end;
          else if (m_start > 0)
            --m_start;
        } else {
          Collapse(std::max(m_start - 1, 0));
        }
        break;
      case kKeyRight:
        if (Shift()) {
          if (m_start < m_anchor)
            ++m_start;
          else if (m_end < len)
            ++m_end;
        } else {
          Collapse(std::min(m_end + 1, len));
        }
        break;
      case kKeyHome:
        Collapse(0);
        break;
      case kKeyEnd:
        Collapse(len);
        break;
      default:
        if (key < 32 || (key >= 0xF000 && key <= 0xF0FF)) return RtnBool(true);
        // Removing the selection before the length test lets a typed character replace selected
        // text even when the text is full.
        DeleteSel();
        // The position table bounds the text: a character past it is refused.
        if (static_cast<uint32_t>(Len()) < kGridEditMax) {
          m_pText->StrInsertChar(static_cast<char16_t>(key), m_start);
          Collapse(m_start + 1);
        }
        Changed();
        break;
    }
    Repaint();
    return RtnBool(true);
  }

  void* OnDraw() {
    auto* draw = static_cast<IMObject*>(m_pOwner->Msg(MSG_CtlGetDraw, 0));
    if (!draw) return IM_RTN_NOTHING;
    const RECT cell = m_rc;
    draw->Msg(MSG_DrawSetFillColor, MpU32(kBackColour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&cell));
    draw->Msg(MSG_DrawClipPush, 0);
    const RECT clip{cell.left, cell.top, cell.right - 4, cell.bottom};
    draw->Msg(MSG_DrawClipRect, MpPtr(&clip));
    const char16_t* text = m_pText->StrPtr();
    // Holds the layout to what m_pos can take: 1023 characters use entries 0 to 1023, the last
    // being the right edge of the final character.
    const int32_t len = std::min(Len(), static_cast<int32_t>(kGridEditMax));
    MSGS_DrawTextBox box{text, len, cell.left + 4, m_pos};
    draw->Msg(MSG_DrawTextBox, MpPtr(&box));
    m_nPos = static_cast<uint32_t>(len);
    // The cell's string is shared and may have changed outside the editor, so the selection is cut
    // to the laid-out length before it indexes m_pos.
    m_start = std::min(m_start, len);
    m_end = std::min(m_end, len);
    const int32_t y = cell.bottom - 4;
    if (m_start == m_end) {
      draw->Msg(MSG_DrawSetTextColor, MpU32(kTextColour));
      MSGS_DrawText t{m_pos[0], y, text};
      draw->Msg(MSG_DrawText, MpPtr(&t));
      if (m_fHighlighted) {
        const RECT caret{m_pos[m_start] - 1, cell.bottom - 18, m_pos[m_start] - 1, cell.bottom - 2};
        draw->Msg(MSG_DrawSetFillColor, MpU32(kCaretColour));
        draw->Msg(MSG_DrawFillRect, MpPtr(&caret));
      }
    } else {
      const RECT sel{m_pos[m_start], cell.top + 3, m_pos[m_end], cell.bottom - 3};
      draw->Msg(MSG_DrawSetFillColor, MpU32(kSelColour));
      draw->Msg(MSG_DrawFillRect, MpPtr(&sel));
      // Splits the text around the selection. For six characters with 2..4 selected, the cuts 0,
      // 2, 4, 6 give three parts of two, the middle one in the selection's text colour. Empty
      // parts are skipped, as when the selection starts at 0.
      const int32_t cuts[4] = {0, m_start, m_end, len};
      for (int32_t part = 0; part < 3; ++part) {
        if (cuts[part + 1] <= cuts[part]) continue;
        // MSG_DrawText is given no length here, so each part becomes a string of its own, released
        // once drawn.
        IStr* piece = MakeStr(text + cuts[part], static_cast<uint32_t>(cuts[part + 1] - cuts[part]));
        if (!piece) continue;
        draw->Msg(MSG_DrawSetTextColor, MpU32(part == 1 ? kSelTextColour : kTextColour));
        MSGS_DrawText t{m_pos[cuts[part]], y, piece->StrPtr()};
        draw->Msg(MSG_DrawText, MpPtr(&t));
        piece->Release();
      }
    }
    // The clip leaves out the last 4 units on the right, so it has to go before the frame is drawn
    // round the whole cell.
    draw->Msg(MSG_DrawClipPop, 0);
    MSGS_DrawFrame3D frame{9, &cell};
    draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
    draw->Msg(MSG_DrawPaintRect, MpPtr(&cell));
    return IM_RTN_NOTHING;
  }

  IControl* m_pOwner;
  IStr* m_pText;   // the cell's, borrowed
  IStr* m_pSaved;  // the text as editing began
  RECT m_rc{};
  int32_t m_start = 0, m_end = 0, m_anchor = 0;
  // Characters laid out by the last draw. It is 0 before the first one, and Hit then answers 0 for
  // any x.
  uint32_t m_nPos = 0;
  int32_t m_pos[kGridEditMax + 1] = {};
  bool m_fHighlighted = false;
};

}  // namespace

IMObject* GridEditorMake(IControl* owner, IStr* text) {
  if (!owner || !text) return nullptr;
  auto* e = new (std::nothrow) CGridEditor(owner, text);
  // An editor without its saved copy could not undo on Esc, so it is given up here and the caller
  // gets null.
  if (e && !e->Complete()) {
    e->Release();
    return nullptr;
  }
  return e;
}
