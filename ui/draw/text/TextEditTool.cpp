// The data grid's cell editor: edits the cell's own string in place and
// draws inside the cell with the grid's drawing interface.
#include <algorithm>
#include <new>

#include "draw/text/TextCtlWMgrImpl.h"
#include "draw/text/TextEditToolImpl.h"
#include "tarnw/Clipboard.h"
#include "tarnw/DataGrid.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"

using textctl::ShiftDown;
using textctl::WMgr;

namespace {

constexpr uint32_t kTextEditToolBackColour = 114, kTextEditToolTextColour = 115, kTextEditToolSelColour = 116,
                   kTextEditToolSelTextColour = 117, kTextEditToolCaretColour = 51;
// The mark of a refused insert: an opaque red outline inside the cell.
constexpr uint32_t kRefusedColour = 0xFF0000FFu;
constexpr int32_t kTextEditToolFrameStyle = 9;
// Ctrl with a letter arrives as the letter's place in the alphabet, so C is 3 and X is 24.
constexpr uint32_t kTextEditToolCtrlA = 1, kTextEditToolCtrlC = 3, kLf = 10, kTextEditToolCtrlV = 22,
                   kTextEditToolCtrlX = 24;
constexpr auto kMax = static_cast<int32_t>(TEXTEDITTOOL_MAX_CHARS);

// Codes that name keys (0xF000 on) and control characters are not text.
bool TextEditToolIsTyped(uint32_t key) { return key >= 32 && !(key >= 0xF000 && key <= 0xF1FF); }

}  // namespace

// Either string may fail to be made. Complete reports that, and MakeTextEditTool then gives the
// object up.
CTextEditTool::CTextEditTool(IControl* owner, IStr* text)
    : m_pOwner(owner), m_pText(text), m_pSaved(MakeStr(text)), m_pScratch(MakeStr()) {}

// The owner and the cell's text are borrowed and so are not released. The null tests serve an
// object whose strings were not both made.
CTextEditTool::~CTextEditTool() {
  if (m_pSaved) m_pSaved->Release();
  if (m_pScratch) m_pScratch->Release();
}

void* CTextEditTool::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlHighlight:
    case MSG_CtlUnhighlight:
      m_fHighlighted = idMsg == MSG_CtlHighlight;
      return IM_RTN_NOTHING;
    case MSG_CtlSetCellRect:
      return OnSetRect(MPARMPTR(const RECT*));
    case MSG_CtlSelectAllText:
      m_sel.All(Len());
      Repaint();
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

int32_t CTextEditTool::Len() { return static_cast<int32_t>(m_pText->StrLen()); }

void CTextEditTool::Repaint() { m_pOwner->CtlChanged(true); }

// Reports a change of content to the grid, apart from Repaint; moving the caret repaints without
// reporting.
void CTextEditTool::Changed() { m_pOwner->Msg(MSG_CtlContentChanged, MpPtr(this)); }

void* CTextEditTool::OnSetRect(const RECT* r) {
  if (!r) return IM_RTN_NOTHING;
  // The grid places the editor while it lays itself out: only a move
  // redraws, so that the layout the redraw runs does not come back here.
  const bool moved =
      r->left != m_rc.left || r->top != m_rc.top || r->right != m_rc.right || r->bottom != m_rc.bottom;
  m_rc = *r;
  if (moved) Repaint();
  return IM_RTN_NOTHING;
}

// Finds the boundary nearest to x from the positions of the last drawing. With boundaries 10, 20
// and 30, x = 12 gives 14 < 15 and boundary 0, while x = 13 fails that test and gives 1. Before
// the first drawing m_nPos is 0 and so is the answer.
int32_t CTextEditTool::Hit(int32_t x) const {
  for (uint32_t i = 0; i < m_nPos; ++i)
    if (x + 2 < m_pos[i] + (m_pos[i + 1] - m_pos[i]) / 2) return static_cast<int32_t>(i);
  return static_cast<int32_t>(m_nPos);
}

void* CTextEditTool::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  // The text belongs to the cell and may have changed since the last message, so the selection is
  // brought back into range first. The hit is limited as well, since the drawn positions may come
  // from a longer text.
  Clamp();
  const int32_t hit = std::min(Hit(pkt->x), Len());
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      m_sel.Collapse(hit);
      break;
    case MOUSE_LDRAG:
      m_sel.DragTo(hit);
      break;
    case MOUSE_LDBLCLK:
      m_sel.All(Len());
      break;
    default:
      // Other mouse events leave here, before the refusal mark is cleared, so a button release
      // does not wipe it.
      return IM_RTN_NOTHING;
  }
  m_fRefused = false;
  Repaint();
  return IM_RTN_NOTHING;
}

void CTextEditTool::Copy() {
  // An empty selection leaves the clipboard as it was.
  if (m_sel.end <= m_sel.start) return;
  MSGS_StrSetN set{m_pText->StrPtr() + m_sel.start, static_cast<uint32_t>(m_sel.end - m_sel.start)};
  m_pScratch->Msg(MSG_StrSetN, MpPtr(&set));
  if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrCopyText, MpPtr(m_pScratch));
}

void CTextEditTool::Paste() {
  IMObject* wm = WMgr();
  auto* clip = wm ? static_cast<IStr*>(wm->Msg(MSG_WMgrPasteText, 0)) : nullptr;
  if (!clip) return;
  // The text is copied to the scratch string first, so the clipboard's string can be released at
  // once and the refusal path below has nothing to free.
  m_pScratch->StrSetStr(clip);
  clip->Release();
  // The selection counts as room, since the paste replaces it: with a limit of 100, a text of 98
  // and 3 selected, a paste of 5 gives exactly 100 and fits.
  const auto k = static_cast<int32_t>(m_pScratch->StrLen());
  // The whole paste or nothing: the text may not outgrow the position table.
  if (Len() - (m_sel.end - m_sel.start) + k > kMax) {
    m_fRefused = true;
    return;
  }
  // Nothing is deleted until the size check has passed, so a refused paste keeps both text and
  // selection. An empty paste still removes the selection.
  m_sel.DeleteFrom(m_pText);
  if (k > 0 && m_pText->StrInsert(m_pScratch->StrPtr(), m_sel.start, static_cast<uint32_t>(k)))
    m_sel.Collapse(m_sel.start + k);
  Changed();
}

void CTextEditTool::Type(char16_t c) {
  // At the limit a character is refused unless a selection makes room for it.
  if (Len() - (m_sel.end - m_sel.start) + 1 > kMax) {
    m_fRefused = true;
    return;
  }
  m_sel.DeleteFrom(m_pText);
  if (m_pText->StrInsertChar(c, m_sel.start)) m_sel.Collapse(m_sel.start + 1);
  Changed();
}

void* CTextEditTool::OnKey(uint32_t key) {
  Clamp();
  // A refusal mark lasts until the next key; Paste and Type below may set it again.
  m_fRefused = false;
  const int32_t len = Len();
  switch (key) {
    case KEY_TAB:
    case KEY_ENTER: {
      // The owner is told which key ended the editing. Returning directly skips the clamp and
      // repaint below, so no member is used after the owner has acted on the message.
      MSGS_CtlEditorDone r{reinterpret_cast<IControl*>(this), key};
      m_pOwner->Msg(MSG_CtlEditKeyEnd, MpPtr(&r));
      return RtnInt(1);
    }
    // These keys are consumed without effect, which keeps a line feed out of the cell.
    case kLf:
    case KEY_UP:
    case KEY_DOWN:
      break;
    case kTextEditToolCtrlA:
      m_sel.All(len);
      break;
    case kTextEditToolCtrlC:
      Copy();
      break;
    case kTextEditToolCtrlX:
      Copy();
      if (m_sel.DeleteFrom(m_pText)) Changed();
      break;
    case kTextEditToolCtrlV:
      Paste();
      break;
    case KEY_ESC:
      // Esc puts the starting text back and editing goes on. That text may be shorter than the
      // current one, so the closing Clamp is needed.
      m_pText->StrSetStr(m_pSaved);
      Changed();
      break;
    case KEY_BACK:
      // A selection is deleted as a whole; otherwise the caret steps back first and the character
      // now after it goes. From caret 4 it collapses to 3 and deletes character 3.
      if (!m_sel.DeleteFrom(m_pText) && m_sel.anchor > 0) {
        m_sel.Collapse(m_sel.anchor - 1);
        m_pText->StrDelete(static_cast<uint32_t>(m_sel.start), 1);
      }
      Changed();
      break;
    case KEY_DELETE:
      if (!m_sel.DeleteFrom(m_pText) && m_sel.start < len)
        m_pText->StrDelete(static_cast<uint32_t>(m_sel.start), 1);
      Changed();
      break;
    case KEY_LEFT:
      if (ShiftDown()) {
        m_sel.ShiftLeft();
      } else {
        // Without Shift the arrows leave a selection from its near side: with 2 to 5 selected,
        // Left goes to 1 and Right to 6.
        m_sel.Collapse(std::max(m_sel.start - 1, 0));
      }
      break;
    case KEY_RIGHT:
      if (ShiftDown()) {
        m_sel.ShiftRight(len);
      } else {
        m_sel.Collapse(std::min(m_sel.end + 1, len));
      }
      break;
    case KEY_HOME:
      m_sel.Collapse(0);
      break;
    case KEY_END:
      m_sel.Collapse(len);
      break;
    default:
      if (TextEditToolIsTyped(key)) Type(static_cast<char16_t>(key));
      break;
  }
  Clamp();
  Repaint();
  return RtnInt(1);
}

// Draws characters from `from` up to but not including `to`, at the x measured for the whole text,
// so the pieces line up. The piece is copied because the draw packet carries no length and needs a
// terminated string. Callers keep `to` within the position table, so the copy and its terminator
// fit m_part.
void CTextEditTool::DrawPart(IMObject* draw, const char16_t* text, int32_t from, int32_t to, uint32_t colour,
                             int32_t y) {
  if (to <= from) return;
  const auto n = static_cast<uint32_t>(to - from);
  if (auto* svc = GPObj<IServices>(hServices)) {
    svc->SvcSubStr(m_part, text, static_cast<uint32_t>(from), n);
  } else {
    std::copy_n(text + from, n, m_part);
    m_part[n] = 0;
  }
  draw->Msg(MSG_DrawSetTextColor, MpU32(colour));
  MSGS_DrawText t{m_pos[from], y, m_part};
  draw->Msg(MSG_DrawText, MpPtr(&t));
}

void* CTextEditTool::OnDraw() {
  auto* draw = static_cast<IMObject*>(m_pOwner->Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  Clamp();
  const RECT cell = m_rc;
  draw->Msg(MSG_DrawSetFillColor, MpU32(kTextEditToolBackColour));
  draw->Msg(MSG_DrawFillRect, MpPtr(&cell));
  draw->Msg(MSG_DrawClipPush, 0);
  const RECT clip{cell.left, cell.top, cell.right - 4, cell.bottom};
  draw->Msg(MSG_DrawClipRect, MpPtr(&clip));
  // Only as many characters as the position table holds are laid out; a
  // longer text handed in is drawn and edited, but positions stop there.
  const char16_t* text = m_pText->StrPtr();
  const int32_t n = std::min(Len(), kMax);
  // Measuring must come before the caret, selection and text pieces, which all read m_pos; Hit
  // uses the same table for later mouse events.
  MSGS_DrawTextBox box{text, n, cell.left + 4, m_pos};
  draw->Msg(MSG_DrawTextBox, MpPtr(&box));
  m_nPos = static_cast<uint32_t>(n);
  // The selection may reach past the measured characters in a long text, so its ends are limited
  // before they index m_pos.
  const int32_t s = std::min(m_sel.start, n), e = std::min(m_sel.end, n);
  const int32_t y = cell.bottom - 4;
  // Without a selection the text goes out in one call, including anything beyond the position
  // table.
  if (m_sel.start == m_sel.end) {
    draw->Msg(MSG_DrawSetTextColor, MpU32(kTextEditToolTextColour));
    MSGS_DrawText t{m_pos[0], y, text};
    draw->Msg(MSG_DrawText, MpPtr(&t));
    if (m_fHighlighted) {
      const RECT caret{m_pos[s] - 1, cell.bottom - 18, m_pos[s] - 1, cell.bottom - 2};
      draw->Msg(MSG_DrawSetFillColor, MpU32(kTextEditToolCaretColour));
      draw->Msg(MSG_DrawFillRect, MpPtr(&caret));
    }
  } else {
    const RECT sel{m_pos[s], cell.top + 3, m_pos[e], cell.bottom - 3};
    draw->Msg(MSG_DrawSetFillColor, MpU32(kTextEditToolSelColour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&sel));
    // The background is filled first, then the text follows in three pieces. With 10 characters
    // and 3 to 6 selected they are 0-3, 3-6 and 6-10; an empty piece draws nothing.
    DrawPart(draw, text, 0, s, kTextEditToolTextColour, y);
    DrawPart(draw, text, s, e, kTextEditToolSelTextColour, y);
    DrawPart(draw, text, e, n, kTextEditToolTextColour, y);
  }
  // The clip is dropped before the frame and the refusal mark, which reach into the strip on the
  // right that the text may not enter.
  draw->Msg(MSG_DrawClipPop, 0);
  MSGS_DrawFrame3D frame{kTextEditToolFrameStyle, &cell};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
  if (m_fRefused) {
    const RECT mark{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
    draw->Msg(MSG_DrawSetPenColor, MpU32(kRefusedColour));
    draw->Msg(MSG_DrawRect, MpPtr(&mark));
  }
  draw->Msg(MSG_DrawPaintRect, MpPtr(&cell));
  return IM_RTN_NOTHING;
}

IMObject* MakeTextEditTool(IControl* owner, IStr* text) {
  // The methods use the owner and the text without testing them, so a null is turned away here.
  if (!owner || !text) return nullptr;
  auto* t = new (std::nothrow) CTextEditTool(owner, text);
  if (t && !t->Complete()) {
    t->Release();
    return nullptr;
  }
  return t;
}
