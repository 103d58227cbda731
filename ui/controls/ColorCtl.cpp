// The colour picker.
#include <algorithm>
#include <new>

#include "controls/ColorCtlImpl.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/WinMgr.h"

namespace {
constexpr int32_t kCells = 16;
constexpr uint32_t kColorCtlCursorArrow = 13;
// Bits 8 to 15 carry the palette number and the low byte the cell: cell 0x23 picked under the
// current reference 0x0105 is reported as 0x0123.
constexpr uint32_t kPaletteBits = 0xFF00;

const uint32_t* CurrentTable() {
  IMObject* pal = pgp[hPaletteMgr];
  return pal ? static_cast<const uint32_t*>(pal->Msg(MSG_PalGetCurrentTable, 0)) : nullptr;
}

// The cell of a coordinate: a control under 16 pixels still has cells one
// pixel wide, and the strip past the last whole cell belongs to cell 15.
int32_t CellOf(int32_t pos, int32_t first, int32_t span) {
  // The lower bound of 1 also keeps the next line from dividing by zero when the span is under 16.
  const int32_t size = std::max(span / kCells, 1);
  return std::clamp((pos - first) / size, 0, kCells - 1);
}
}  // namespace

// Numbers the cells row by row, the order in which OnPaint() reads the table. In a 160 x 160 frame
// at the origin, x 35 and y 20 give column 3 and row 2, so 2 * 16 + 3 = 35.
uint32_t ColorCellAt(const RECT& frame, int32_t x, int32_t y) noexcept {
  const int32_t row = CellOf(y, frame.top, frame.bottom - frame.top);
  const int32_t col = CellOf(x, frame.left, frame.right - frame.left);
  return static_cast<uint32_t>(row * kCells + col);
}

CColorCtl::CColorCtl(IControl* parent, uint32_t id, const uint32_t* table)
    : CControl(parent, id), m_pTable(table) {
  // The palette manager's table is looked up once, here. The pointer may still be null, and then
  // OnPaint() draws nothing until MSG_ClrSetPalette supplies a table.
  if (!m_pTable) m_pTable = CurrentTable();
  if (parent) m_clr4 = parent->CtlGetBkColor();
}

void* CColorCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_COLORPICK);
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlDraw:
      return OnPaint();
    // Hands back the former table so that the sender can restore it later. Nothing is freed or
    // repainted here.
    case MSG_ClrSetPalette: {
      const uint32_t* old = m_pTable;
      m_pTable = MPARMPTR(const uint32_t*);
      return const_cast<uint32_t*>(old);
    }
  }
  // Messages 16644 to 16646 fall between the last two ranges and do not reach the base class from
  // here.
  if ((idMsg >= 256 && idMsg <= 511) || (idMsg >= 16640 && idMsg <= 16643) ||
      (idMsg >= 16647 && idMsg <= 16895))
    MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void* CColorCtl::OnMouse(const MOUSEPKT* pkt) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, MpU32(kColorCtlCursorArrow));
  if (!pkt || pkt->kind != MOUSE_LDOWN) return IM_RTN_NOTHING;
  uint32_t colour = ColorCellAt(m_rcFrame, pkt->x, pkt->y);
  // Only the palette number of the current reference is added: its entry
  // bits would change the cell that was picked.
  if (IMObject* pal = pgp[hPaletteMgr]) colour |= AsU32(pal->Msg(MSG_PalGetCurrent, 0)) & kPaletteBits;
  // The pick is reported before the dialog is told to end, so the receiver has the colour by then.
  if (m_pNotify) m_pNotify->Msg(MSG_ClrPicked, MpU32(colour));
  if (m_fEndDlg && m_pParent) m_pParent->Msg(MSG_DlgEnd, MpU32(m_nId));
  return IM_RTN_NOTHING;
}

void* CColorCtl::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw || !m_pTable) return IM_RTN_NOTHING;
  const RECT f = m_rcFrame;
  // The division drops the remainder: a frame 100 pixels wide gives cells of 6, so 96 pixels are
  // painted and the last 4 are not, though a click there counts as column 15.
  const int32_t w = (f.right - f.left) / kCells, h = (f.bottom - f.top) / kCells;
  for (int32_t row = 0; row < kCells; ++row) {
    for (int32_t col = 0; col < kCells; ++col) {
      const RECT cell{f.left + col * w, f.top + row * h, f.left + (col + 1) * w, f.top + (row + 1) * h};
      draw->Msg(MSG_DrawSetFillColor, MpU32(m_pTable[row * kCells + col]));
      draw->Msg(MSG_DrawFillRect, MpPtr(&cell));
      MSGS_DrawFrame3D frame{1, &cell};
      draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
    }
  }
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

IColorCtl* MakeColorCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const uint32_t* table,
                        bool endDlg) {
  auto* c = new (std::nothrow) CColorCtl(parent, id, table);
  if (!c) return nullptr;
  if (loc) c->Picker()->CtlSetLoc(loc);
  c->Picker()->CtlSetEndDlg(endDlg);
  return c->Picker();
}

// Scans with a copy of the cursor, so a failure leaves the caller's position unchanged. The null
// table makes the constructor take the current one.
IControl* MakeColorCtlFromTemplate(const char16_t** cursor, IControl** parent) {
  static constexpr const char16_t* kFlags[] = {u"ENDDLG"};
  if (!cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  const uint32_t flags = MakeScanFlags(&p, kFlags, 1);
  IColorCtl* c =
      MakeColorCtl(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc, nullptr, flags & 1);
  if (c) *cursor = p;
  return c;
}
