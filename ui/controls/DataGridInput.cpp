// The data grid: mouse, keys, column drag and in-place editing.
#include <algorithm>

#include "controls/DataGridImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/TextControls.h"
#include "tarnw/WinMgr.h"

namespace {
// Turns mouse and key messages into cell edits, column drags, tree toggles and notices to the
// listener. OnMouse filters in a fixed order: a running drag, the scroll bars, then the cell found
// by HitTest. StartEdit opens an editor directly on the cell's text and EndEdit closes it,
// reporting the cell if its text changed. While an editor exists, m_pEditor, m_editRow, m_editCol
// and the cell's GRDF_EDITING flag belong together and must change together.
constexpr uint32_t kDataGridInputCursorArrow = 13, kCursorText = 14, kCursorSizeWE = 2;
constexpr uint32_t kKeyTab = 9, kKeyEnter = 13, kKeyUp = 0xF001, kKeyDown = 0xF002;
constexpr int32_t kMinColumn = 16;
// The indent and the swatch width repeat numbers used by PaintCell, so a change to either must be
// made in both places.
constexpr int32_t kIndent = 18;
constexpr int32_t kSwatchWidth = 24;

IMObject* DataGridInputWMgr() { return pgp[hWinMgr]; }
}  // namespace

void CDataGrid2::SetCursor(uint32_t cursor) {
  if (IMObject* wm = DataGridInputWMgr()) wm->Msg(MSG_WMgrSetCursor, MpU32(cursor));
}

void CDataGrid2::Notify(int32_t row, int32_t col) {
  if (!m_pNotify) return;
  MSGS_GrdCellNotify r{Ctl(), row, col};
  m_pNotify->Msg(MSG_GrdCellNotify, MpPtr(&r));
}

// Reports m_curRow and m_curCol, so OnMouse must set them first; a right press that hits no cell
// reports the last one hit. The editor gets Enter beforehand, so its handling of that key comes
// before the listener acts.
void CDataGrid2::CellButton(int32_t x, int32_t y) {
  if (!m_pNotify) return;
  if (m_pEditor) m_pEditor->Msg(MSG_CtlKey, MpU32(kKeyEnter));
  MSGS_GrdCellButton r{Ctl(), m_curRow, m_curCol, x, y};
  m_pNotify->Msg(MSG_GrdCellButton, MpPtr(&r));
}

void CDataGrid2::ToEditor(MSGID id, MPPTR mp) {
  if (!m_pEditor) return;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  // Clips the editor to the area inside the scroll bars, so that what it draws during the message
  // cannot spill over them. The push and the pop must stay paired.
  const RECT inner = InnerRect();
  if (draw) {
    draw->Msg(MSG_DrawClipPush, 0);
    draw->Msg(MSG_DrawClipRect, MpPtr(&inner));
  }
  // The editor may end the edit from inside: hold it until it returns.
  IMObject* editor = m_pEditor;
  editor->AddRef();
  editor->Msg(id, mp);
  editor->Release();
  if (draw) draw->Msg(MSG_DrawClipPop, 0);
}

// The listener is told first, while the edit position is still set. Calling this with no edit open
// is harmless: Cell gives null for -1 and there is nothing to release.
void CDataGrid2::EndEdit() {
  if (m_pEditor && m_fEdited) Notify(m_editRow, m_editCol);
  if (GRIDCELL* c = Cell(m_editRow, m_editCol)) c->flags &= ~GRDF_EDITING;
  m_editRow = m_editCol = -1;
  if (m_pEditor) m_pEditor->Release();
  m_pEditor = nullptr;
  m_fEdited = false;
}

void CDataGrid2::StartEdit(int32_t row, int32_t col) {
  EndEdit();
  GRIDCELL* c = Cell(row, col);
  if (!c) return;
  // Tested before GRDF_READONLY, so a cell with both flags still notifies.
  if (c->flags & GRDF_ACTION) {
    Notify(row, col);
    return;
  }
  if (c->flags & GRDF_READONLY) return;
  IStr* text = TextOf(c);
  if (!text) return;
  IMObject* editor = MakeTextEditTool(Ctl(), text);
  if (!editor) return;
  // Focus moves before m_pEditor is set, so a MSG_CtlUnhighlight arriving during the call finds no
  // new editor to close.
  if (IMObject* wm = DataGridInputWMgr()) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(Ctl()));
  // PaintCell skips a cell with this flag, as the editor draws it.
  c->flags |= GRDF_EDITING;
  m_fEdited = false;
  m_editRow = row;
  m_editCol = col;
  m_pEditor = editor;
  PlaceEditor();
  editor->Msg(MSG_CtlHighlight, 0);
}

void* CDataGrid2::OnEditCell(const MSGS_GrdInt* r) {
  if (!r) return IM_RTN_NOTHING;
  m_curRow = r->row;
  m_curCol = r->column;
  StartEdit(r->row, r->column);
  if (m_pEditor && r->value) m_pEditor->Msg(MSG_CtlEditSelectAll, 0);
  return IM_RTN_NOTHING;
}

void* CDataGrid2::OnEditorDone() {
  if (IMObject* wm = DataGridInputWMgr()) wm->Msg(MSG_WMgrSetFocusCtl, 0);
  EndEdit();
  Repaint();
  return IM_RTN_NOTHING;
}

void* CDataGrid2::OnDlgEnd() {
  // From here on MSG_CtlUnhighlight no longer runs EndEdit, so losing the focus does not report
  // the same edit twice.
  m_fClosing = true;
  if (m_pEditor && m_fEdited) Notify(m_editRow, m_editCol);
  return IM_RTN_NOTHING;
}

bool CDataGrid2::HitTest(int32_t x, int32_t y, int32_t* row, int32_t* col, bool* border) {
  *border = false;
  // The fixed header's row lies over the others; the rest are found by
  // bisection, as they lie top to bottom.
  auto inside = [&](int32_t r) {
    const RECT rc = CellRect(r, 0);
    return rc.top < y && y < rc.bottom;
  };
  int32_t r = -1;
  if (m_rows > 0 && m_fFixedHeader && inside(0)) r = 0;
  if (r < 0) {
    const int32_t below = FirstRowBelow(m_fFixedHeader ? 1 : 0, y);
    if (below < m_rows && inside(below)) r = below;
  }
  if (r >= 0) {
    for (int32_t k = 0; k < m_cols; ++k) {
      const RECT rc = CellRect(r, k);
      // With the right edge at 100, x from 99 to 101 counts as the border of this column. The row
      // being edited is left out, so presses near its edges do not start a drag.
      const bool nearEdge = rc.right - 2 < x && x < rc.right + 2;
      if (nearEdge && r != m_editRow && m_dragCol < 0) {
        *border = true;
      } else if (!(rc.left < x && x < rc.right)) {
        continue;
      }
      *row = r;
      *col = k;
      return true;
    }
    return false;
  }
  return false;
}

void CDataGrid2::ColumnDrag(MOUSEPKT* pkt, int32_t col) {
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      EndEdit();
      m_dragCol = col;
      m_dragX = pkt->x;
      Repaint();
      break;
    case MOUSE_LDRAG:
      EndEdit();
      if (GRIDCELL* c = Cell(0, m_dragCol)) {
        c->colWidth += pkt->x - m_dragX;
        m_dragX = pkt->x;
        if (c->colWidth < kMinColumn) {
          // The drag origin moves to the clamped edge, so the column grows again only once the
          // pointer passes it. With left 100 and width 20, a drag from 120 to 110 gives width 16
          // and origin 116; moving on to 120 gives 20.
          c->colWidth = kMinColumn;
          m_dragX = CellRect(0, m_dragCol).left + kMinColumn;
        }
        m_fLayout = true;
      }
      Repaint();
      break;
    case MOUSE_LUP:
      EndEdit();
      m_dragCol = -1;
      Repaint();
      break;
  }
  SetCursor(kCursorSizeWE);
}

void* CDataGrid2::OnMouse(MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  if (pkt->kind == MOUSE_LEAVE) {
    if (IMObject* wm = DataGridInputWMgr()) wm->Msg(MSG_WMgrEndTooltip, 0);
    if (m_fRepaint) {
      if (m_pEditor) m_pEditor->Msg(MSG_CtlUnhighlight, 0);
      m_dragCol = -1;
      Repaint();
    }
    return IM_RTN_NOTHING;
  }
  SetCursor(kDataGridInputCursorArrow);
  if (pkt->kind == MOUSE_LDOWN) {
    if (IMObject* wm = DataGridInputWMgr()) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(Ctl()));
  }
  if (pkt->kind == MOUSE_WHEEL) {
    ApplyVPos(m_vPos + (pkt->extra > 0 ? 1 : -1));
    // A layout passes the new position on to the scroll bar and moves the editor.
    m_fLayout = true;
    Repaint();
    return IM_RTN_NOTHING;
  }
  // A running drag comes before the scroll bars, so it goes on when the pointer crosses them.
  if (m_dragCol >= 0) {
    ColumnDrag(pkt, m_dragCol);
    return IM_RTN_NOTHING;
  }
  if (m_vBar.Contains(pkt->x, pkt->y)) {
    m_vBar.Mouse(pkt);
    return IM_RTN_NOTHING;
  }
  if (m_hBar.Contains(pkt->x, pkt->y)) {
    m_hBar.Mouse(pkt);
    return IM_RTN_NOTHING;
  }
  if (m_fLayout) Layout();
  int32_t row = -1, col = -1;
  bool border = false;
  const bool hit = HitTest(pkt->x, pkt->y, &row, &col, &border);
  if (hit) {
    m_curRow = row;
    m_curCol = col;
  }
  m_fNearBorder = border;
  if (pkt->kind == MOUSE_RDOWN) {
    CellButton(pkt->x, pkt->y);
    return IM_RTN_NOTHING;
  }
  if (!hit) return IM_RTN_NOTHING;
  GRIDCELL* c = Cell(row, col);
  if (pkt->kind == MOUSE_LDOWN && (c->flags & (GRDF_COLOR | GRDF_SWATCH))) {
    const int32_t start = CellRect(row, col).left + kIndent * c->level + 4;
    if (pkt->x >= start && pkt->x < start + kSwatchWidth) {
      CellButton(pkt->x, pkt->y);
      return IM_RTN_NOTHING;
    }
  }
  if (border) {
    ColumnDrag(pkt, col);
    return IM_RTN_NOTHING;
  }
  // textX is where PaintCell last started the text, so a press left of it falls on the indent or
  // the expand image. It toggles a parent row and never opens an editor.
  if (pkt->kind == MOUSE_LDOWN && col == 0 && pkt->x < c->textX) {
    if (c->flags & GRDF_PARENT) {
      c->flags ^= GRDF_EXPANDED;
      m_fLayout = true;
      Repaint();
    }
    return IM_RTN_NOTHING;
  }
  bool started = false;
  if (pkt->kind == MOUSE_LDOWN) {
    if (c->flags & GRDF_READONLY) {
      if (c->flags & GRDF_ACTION) Notify(row, col);
      return IM_RTN_NOTHING;
    }
    StartEdit(row, col);
    started = m_pEditor != nullptr;
  }
  if (m_pEditor && row == m_editRow && col == m_editCol) {
    SetCursor(kCursorText);
    ToEditor(MSG_CtlMouse, MpPtr(pkt));
    m_fRepaint = true;
  }
  if (started) Repaint();
  return IM_RTN_NOTHING;
}

void CDataGrid2::MoveEdit(int32_t d) {
  int32_t r = m_editRow, k = m_editCol;
  for (;;) {
    // With 3 columns, a step on from (0, 2) gives (0, 3), index 3, which is the first cell of row
    // 1.
    if (m_fTabAcross)
      k += d;
    else
      r += d;
    const GRIDCELL* c = Cell(r, k);
    // Nothing lies further on: the current editor stays open.
    if (!c) return;
    if (c->flags & (GRDF_READONLY | GRDF_ACTION)) continue;
    const GRIDCELL* first = Cell(r, 0);
    if (!first || (first->flags & GRDF_VISIBLE)) break;
  }
  // With tab-across the column runs on past the last one while the row
  // stays: row x columns + column still names the cell. A cell entered so
  // has its whole text selected: typing replaces the value.
  StartEdit(r, k);
  if (m_pEditor) m_pEditor->Msg(MSG_CtlEditSelectAll, 0);
  Repaint();
}

void* CDataGrid2::OnKey(uint32_t code) {
  // Without an editor the key is answered as not handled.
  if (!m_pEditor) return RtnBool(false);
  const uint32_t key = code & 0xFFFF;
  if (key == kKeyTab) {
    IMObject* wm = DataGridInputWMgr();
    MoveEdit(wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0)) ? -1 : 1);
    return RtnBool(true);
  }
  if (key == kKeyUp || key == kKeyDown) {
    MoveEdit(key == kKeyUp ? -1 : 1);
    return RtnBool(true);
  }
  // Enter bypasses ToEditor because that drops the answer, which the caller needs here. The extra
  // reference keeps the editor alive if the key ends the edit.
  if (key == kKeyEnter) {
    IMObject* editor = m_pEditor;
    editor->AddRef();
    void* answer = editor->Msg(MSG_CtlKey, MpU32(code));
    editor->Release();
    return answer;
  }
  ToEditor(MSG_CtlKey, MpU32(code));
  return RtnBool(true);
}
