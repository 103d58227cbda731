/*
 * Keeps the boxes of laid-out characters and turns mouse points and keys into a selection in the
 * caller's record. The caller resets the index, adds cells in visual order and then sends mouse
 * and key messages, which Msg hands to the methods. HitTest maps a point to a text position and
 * serves both the mouse and the Up and Down keys. GoTo collapses the selection, while ExtendTo
 * keeps its anchor and moves the other end.
 */
#include <algorithm>
#include <new>

#include "draw/text/TextCtlWMgrImpl.h"
#include "draw/text/TxIndexImpl.h"
#include "tarnw/WinMgr.h"

namespace {
constexpr uint32_t kTxIndexGrowCells = 1024;

enum : uint16_t {
  kKeyCtrlA = 1,
  kTxIndexKeyUp = 0xF001,
  kTxIndexKeyDown = 0xF002,
  kKeyLeft = 0xF003,
  kKeyRight = 0xF004,
  kKeyHome = 0xF005,
  kKeyEnd = 0xF006,
  kKeyPageUp = 0xF007,
  kKeyPageDown = 0xF008,
};

}  // namespace

CTxIndex* CTxIndex::Make(TXSELSPEC* sel) {
  if (!sel) return nullptr;
  auto* t = new (std::nothrow) CTxIndex(sel);
  if (!t) return nullptr;
  t->m_cells = MakeArray(sizeof(TXCELL), kTxIndexGrowCells, 4);
  // Release is enough to clean up here, as the destructor copes with a null m_cells. The caller's
  // record is zeroed only once nothing more can fail.
  if (!t->m_cells || !t->m_cells->ArReserve(kTxIndexGrowCells)) {
    t->Release();
    return nullptr;
  }
  *sel = {0, 0, 0};
  return t;
}

ITxIndex* MakeTxIndex(TXSELSPEC* sel) { return CTxIndex::Make(sel); }

CTxIndex::~CTxIndex() {
  if (m_cells) m_cells->Release();
}

void* CTxIndex::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case TxIndexMsg::MSG_FontTxReset:
      return OnReset(static_cast<uint32_t>(mp));
    case TxIndexMsg::MSG_FontTxAddCell:
      return OnAddCell(MPARMPTR(const MSGS_FontTxAddCell*));
    case TxIndexMsg::MSG_FontTxMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case TxIndexMsg::MSG_FontTxKey:
      return OnKey(static_cast<uint32_t>(mp));
    case TxIndexMsg::MSG_FontTxCells:
      return m_cells->ArData();
  }
  return nullptr;
}

const TXCELL* CTxIndex::Cells() const { return static_cast<const TXCELL*>(m_cells->ArData()); }

// Empties the cells but leaves the caller's selection as it was.
void* CTxIndex::OnReset(uint32_t reserve) {
  m_cells->ArClear();
  m_count = 0;
  // A room that cannot be had now is grown into as cells arrive.
  if (reserve <= INT32_MAX) m_cells->ArReserve(static_cast<int32_t>(reserve));
  return nullptr;
}

void* CTxIndex::OnAddCell(const MSGS_FontTxAddCell* r) {
  if (!r || !r->box || m_count == INT32_MAX) return nullptr;
  const TXCELL cell{r->box->left, r->box->top, r->box->right, r->box->bottom, r->index, r->value, r->flags};
  // The count follows a successful append only, so it stays equal to the number of stored cells.
  if (m_cells->ArAppend(&cell, 1)) ++m_count;
  return nullptr;
}

// Walks the cells in visual order, so the first one that starts below y ends the search. A point
// right of a row without a paragraph break thus gets the index of the next row's first cell.
int32_t CTxIndex::HitTest(int32_t x, int32_t y) const {
  if (m_count == 0) return 0;
  const TXCELL* c = Cells();
  int32_t last = 0;
  for (int32_t i = 0; i < m_count; ++i) {
    const TXCELL& cell = c[i];
    const auto own = static_cast<int32_t>(cell.index);
    last = i;
    if (cell.top > y) return i == 0 ? 0 : own;
    if (cell.bottom < y) continue;
    if (cell.flags == TXCELL_PARABREAK) return own;
    const bool rtl = cell.flags & TXCELL_RTL;
    if (x < cell.left) {
      if (!rtl) return own;
      if (i == 0) return static_cast<int32_t>(c[0].index) + 1;
      if (i == m_count - 1) return own == 0 ? 0 : own - 1;
      return (cell.flags & TXCELL_PARABREAK) ? own : static_cast<int32_t>(c[i + 1].index);
    }
    if (x > cell.right) continue;
    // For a box from 10 to 20 the middle is 15: x = 15 gives the cell's own index, x = 16 the next
    // cell's. In a right-to-left cell the sides swap, and the left half takes the index of the
    // cell before it in the array.
    const int32_t mid = cell.left + ((cell.right - cell.left) >> 1);
    if (rtl) return x >= mid ? own : (i == 0 ? own : static_cast<int32_t>(c[i - 1].index));
    if (x <= mid) return own;
    return i == m_count - 1 ? own + 1 : static_cast<int32_t>(c[i + 1].index);
  }
  const TXCELL& cell = c[last];
  return (cell.flags & TXCELL_RTL) ? static_cast<int32_t>(cell.index) : static_cast<int32_t>(cell.index) + 1;
}

void* CTxIndex::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return nullptr;
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      const int32_t hit = HitTest(pkt->x, pkt->y);
      *m_sel = {hit, hit, hit};
      m_column = m_prevExtend = m_extend = 0;
      break;
    }
    // The release is handled like a drag, so its point sets the final selection.
    case MOUSE_LUP:
    case MOUSE_LDRAG: {
      const int32_t hit = HitTest(pkt->x, pkt->y);
      m_sel->start = std::min(hit, m_sel->anchor);
      m_sel->end = std::max(hit, m_sel->anchor);
      break;
    }
  }
  return nullptr;
}

// With the anchor at 3, moving to 1 selects 1 to 3 and moving to 5 selects 3 to 5.
void CTxIndex::ExtendTo(int32_t p) {
  m_moving = std::clamp(p, 0, m_count);
  m_sel->start = std::min(m_moving, m_sel->anchor);
  m_sel->end = std::max(m_moving, m_sel->anchor);
}

void CTxIndex::GoTo(int32_t p) { *m_sel = {p, p, p}; }

int32_t CTxIndex::VerticalMove(bool down) {
  const TXCELL* c = Cells();
  const int32_t end = m_sel->end;
  const TXCELL* cell = nullptr;
  for (int32_t i = 0; i < m_count && !cell; ++i)
    if (static_cast<int64_t>(c[i].index) == end) cell = &c[i];
  // The position after the last character has no cell, so the last cell stands in for it.
  if (!cell) {
    if (end != m_count || m_count == 0) return end;
    cell = &c[m_count - 1];
  }
  if (!m_column) {
    m_columnX = cell->left + (cell->right - cell->left) / 2;
    m_column = 1;
  }
  // Aims half a row height into the neighbouring row: a cell from 20 to 40 gives y = 50 for down
  // and y = 10 for up.
  const int32_t h = cell->bottom - cell->top;
  return HitTest(m_columnX, down ? cell->bottom + h / 2 : cell->top - h + h / 2);
}

int32_t CTxIndex::RowStart(int32_t index) const {
  if (m_count == 0) return 0;
  const TXCELL* c = Cells();
  int32_t i = std::clamp(index, 0, m_count - 1);
  while (i > 0 && c[i - 1].top == c[i].top) --i;
  return i;
}

// Gives the row's last cell, or the end of the text for the last row. With two rows of three
// cells, RowEnd(1) is 2 and RowEnd(4) is 6.
int32_t CTxIndex::RowEnd(int32_t index) const {
  if (index < 0) index = 0;
  if (index >= m_count) return m_count;
  const TXCELL* c = Cells();
  int32_t i = index;
  while (i + 1 < m_count && c[i + 1].top == c[index].top) ++i;
  return i == m_count - 1 ? m_count : i;
}

void* CTxIndex::OnKey(uint32_t key) {
  // Must run before m_extend is overwritten: it tells whether the previous key was shifted too.
  m_prevExtend = m_extend;
  m_extend = textctl::ShiftDown() ? 1 : 0;
  // Repeated Up and Down keep their column; any other key forgets it.
  const uint8_t column = m_column;
  m_column = 0;
  const bool shift = m_extend != 0;
  switch (static_cast<uint16_t>(key)) {
    case kKeyCtrlA:
      *m_sel = {0, m_count, 0};
      break;
    case kTxIndexKeyUp:
    case kTxIndexKeyDown: {
      m_column = column;
      const int32_t p = VerticalMove(static_cast<uint16_t>(key) == kTxIndexKeyDown);
      shift ? ExtendTo(p) : GoTo(p);
      break;
    }
    case kKeyLeft:
      if (m_sel->end == 0) break;
      if (shift) {
        // The first shifted key picks the moving end from the selection; later ones carry on from
        // m_moving. From 3, Shift+Left gives 2 to 3, and Shift+Right after it returns to 3.
        if (!m_prevExtend) m_moving = m_sel->start;
        ExtendTo(m_moving - 1);
      } else {
        GoTo(m_sel->end - 1);
      }
      break;
    case kKeyRight:
      if (m_sel->end >= m_count) break;
      if (shift) {
        if (!m_prevExtend) m_moving = m_sel->end;
        ExtendTo(m_moving + 1);
      } else {
        GoTo(m_sel->end + 1);
      }
      break;
    case kKeyHome: {
      const int32_t p = RowStart(m_sel->start);
      shift ? ExtendTo(p) : GoTo(p);
      break;
    }
    case kKeyEnd: {
      const int32_t p = RowEnd(m_sel->end);
      shift ? ExtendTo(p) : GoTo(p);
      break;
    }
    case kKeyPageUp:
      shift ? ExtendTo(0) : GoTo(0);
      break;
    case kKeyPageDown:
      shift ? ExtendTo(m_count - 1) : GoTo(m_count - 1);
      break;
    // Zero tells the sender that the key was not used. Left at 0 changes nothing but still counts
    // as used.
    default:
      return RtnU32(0);
  }
  return RtnU32(1);
}
