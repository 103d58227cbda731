/*
 * Holds an array of fixed-size cells with a selection and an undo history, all driven by messages.
 * An edit first drops the undone records, then changes the cells, calls Edited for the colouring's
 * memory and stores a record holding the affected cells; deletions and changes are recorded before
 * the old cells are lost. Undo and redo both go through Apply, with m_undoPos marking the last
 * record in force. Growing and appending bypass the history, so Apply checks that a record still
 * fits. A gap is opened, filled by the caller and then committed, and enters the history at the
 * commit.
 */
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "draw/text/TxBfrImpl.h"

namespace {
constexpr uint32_t kGrowCells = 65536;
constexpr uint32_t kGrowIndex = 65536;
constexpr uint32_t kHead = sizeof(TXUNDOREC);
constexpr uint32_t kMaxElemSize = 256;

// The sign tells a change from an insertion or deletion: cell 7 is stored as -7. Zero has no
// negative, so it takes INT32_MIN, and ChangeIndex reverses both cases.
int32_t ChangeMark(uint32_t index) { return index == 0 ? INT32_MIN : -static_cast<int32_t>(index); }
uint32_t ChangeIndex(int32_t mark) { return mark == INT32_MIN ? 0 : static_cast<uint32_t>(-mark); }
}  // namespace

// Building the buffer can fail at any of its arrays, so it is done here rather than in the
// constructor, and a partly built buffer is released.
CTxBfr* CTxBfr::Make(uint32_t elemSize) {
  // Larger cells would make the fixed growth steps reserve hundreds of MB.
  if (elemSize == 0 || elemSize > kMaxElemSize) return nullptr;
  auto* b = new (std::nothrow) CTxBfr(elemSize);
  if (!b) return nullptr;
  // Alignment 4 only where it keeps the stride equal to the element size.
  b->m_cells = MakeArray(elemSize, kGrowCells, elemSize % 4 == 0 ? 4 : 1);
  // This array counts bytes, not cells. The limit on the element size keeps the product at 256 x
  // 65536 = 16,777,216 or less, well within 32 bits.
  b->m_undoData = MakeArray(elemSize * kGrowCells);
  b->m_undoIndex = MakeArray(sizeof(uint32_t), kGrowIndex, 4);
  if (!b->m_cells || !b->m_undoData || !b->m_undoIndex) {
    b->Release();
    return nullptr;
  }
  return b;
}

ITxBfr* MakeTxBfr(uint32_t elemSize) { return CTxBfr::Make(elemSize); }

CTxBfr::~CTxBfr() {
  if (m_cells) m_cells->Release();
  if (m_undoData) m_undoData->Release();
  if (m_undoIndex) m_undoIndex->Release();
}

void* CTxBfr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_TxIsTxBfr:
      return RtnU32(1);
    case MSG_TxClear:
      return OnClear();
    case MSG_TxCount:
      return RtnU32(Count());
    case MSG_TxGrow:
      return OnGrow(static_cast<uint32_t>(mp));
    case MSG_TxAppend:
      return OnAppend(MPARMPTR(const MSGS_TxAppend*));
    case MSG_TxInsert:
      return OnInsert(MPARMPTR(const MSGS_TxInsert*));
    case MSG_TxDelete:
      return OnDelete(MPARMPTR(const MSGS_TxRange*));
    case MSG_TxChange:
      return OnChange(MPARMPTR(const MSGS_TxRange*));
    case MSG_TxOpenGap:
      return OnOpenGap(MPARMPTR(const MSGS_TxRange*));
    case MSG_TxCommitGap:
      return OnCommitGap();
    case MSG_TxUndo:
      return OnUndo();
    case MSG_TxRedo:
      return OnRedo();
    case MSG_TxRedoAll:
      return OnRedoAll();
    case MSG_TxAt:
      return Cell(static_cast<uint32_t>(mp));
    case MSG_TxNext:
      return OnNext(MPARMPTR(uint32_t*));
    case MSG_TxArray:
      return m_cells;
    case MSG_TxGetCaret:
      return RtnInt(m_sel.start);
    case MSG_TxSetCaret:
      SetCaret(MPARMINT);
      return nullptr;
    case MSG_TxExtendSel:
      return OnExtendSel(MPARMINT);
    case MSG_TxGetSel:
      // Callers get the address of the live selection and can change it through the pointer,
      // without a further message.
      return &m_sel;
    case MSG_TxIsCaretAt:
      return RtnBool(m_sel.start == MPARMINT && m_sel.end == MPARMINT);
    case MSG_TxIsSelected:
      // The end is exclusive: a selection from 3 to 6 covers cells 3, 4 and 5.
      return RtnBool(m_sel.start <= MPARMINT && MPARMINT < m_sel.end);
    case MSG_TxCollapseSel:
      return OnCollapseSel();
  }
  return nullptr;
}

uint32_t CTxBfr::Count() const { return m_cells->ArCount(); }

uint8_t* CTxBfr::Cell(uint32_t index) const { return static_cast<uint8_t*>(m_cells->ArAt(index)); }

uint32_t CTxBfr::UndoCount() const { return m_undoIndex->ArCount(); }

uint32_t CTxBfr::UndoBytes() const { return m_undoData->ArCount(); }

// The history, the open gap and the colour marks all refer to cell positions, so they have to go
// together with the cells.
void* CTxBfr::OnClear() {
  m_cells->ArClear();
  m_undoData->ArClear();
  m_undoIndex->ArClear();
  m_undoPos = -1;
  m_gapCount = 0;
  SetCaret(0);
  m_colored = false;
  m_colorMarks.clear();
  return nullptr;
}

// Adds n cells at the end and returns the start of the whole array, so with 10 old cells the
// caller fills from cell 10. The total is held to INT32_MAX because carets and records use signed
// positions.
void* CTxBfr::OnGrow(uint32_t n) {
  const uint32_t old = Count();
  if (n > INT32_MAX - old || !m_cells->ArGrow(static_cast<int32_t>(n))) return nullptr;
  Edited(old, 0, n);
  SetCaret(0);
  return m_cells->ArData();
}

void* CTxBfr::OnAppend(const MSGS_TxAppend* r) {
  if (!r || !r->cells || r->n == 0 || r->n > INT32_MAX - Count()) return nullptr;
  const uint32_t old = Count();
  if (!m_cells->ArAppend(r->cells, r->n)) return nullptr;
  Edited(old, 0, r->n);
  SetCaret(0);
  return nullptr;
}

// With five records and m_undoPos at 2, records 3 and 4 are undone: keep is 3, and the data is cut
// at record 3's offset. That offset must be read before the index is shortened.
void CTxBfr::DiscardUndone() {
  const uint32_t n = UndoCount();
  if (m_undoPos >= static_cast<int32_t>(n) - 1) return;
  const auto keep = static_cast<uint32_t>(m_undoPos + 1);
  const uint32_t bytes = *static_cast<uint32_t*>(m_undoIndex->ArAt(keep));
  m_undoData->ArSetCount(bytes);
  m_undoIndex->ArSetCount(keep);
}

// Appends one record; on a shortage of memory the history is cleared, as a
// history with a hole would undo into the wrong cells.
bool CTxBfr::Record(int32_t index, int32_t count, const uint8_t* cells, uint32_t n) {
  const uint32_t at = UndoBytes();
  // The size is worked out in 64 bits so that the limit test sees an overflow instead of a wrapped
  // value.
  const uint64_t bytes = kHead + uint64_t{n} * m_elemSize;
  TXUNDOREC head{index, count};
  if (at + bytes <= UINT32_MAX && m_undoData->ArGrow(static_cast<int32_t>(bytes)) &&
      m_undoIndex->ArAppend(&at, 1)) {
    auto* p = static_cast<uint8_t*>(m_undoData->ArData()) + at;
    // Records follow one another at byte offsets that need not suit the header's alignment, hence
    // the copy; Apply reads it back the same way.
    std::memcpy(p, &head, kHead);
    if (n) std::memcpy(p + kHead, cells, size_t{n} * m_elemSize);
    ++m_undoPos;
    return true;
  }
  m_undoData->ArClear();
  m_undoIndex->ArClear();
  m_undoPos = -1;
  return false;
}

void* CTxBfr::OnInsert(const MSGS_TxInsert* r) {
  // An index equal to the count is allowed and inserts at the end.
  if (!r || !r->cells || r->n <= 0 || r->index > Count() || static_cast<uint32_t>(r->n) > INT32_MAX - Count())
    return nullptr;
  DiscardUndone();
  if (!m_cells->ArInsert(r->cells, static_cast<uint32_t>(r->n), r->index)) return nullptr;
  Edited(r->index, 0, static_cast<uint32_t>(r->n));
  // The record is taken from the buffer's own new cells, so the caller's pointer is not read again
  // after the insertion. The selection is left for the caller to move.
  Record(static_cast<int32_t>(r->index), r->n, Cell(r->index), static_cast<uint32_t>(r->n));
  return nullptr;
}

void* CTxBfr::OnDelete(const MSGS_TxRange* r) {
  if (!r || r->n <= 0 || !InRange(r->index, static_cast<uint32_t>(r->n))) return nullptr;
  DiscardUndone();
  const auto n = static_cast<uint32_t>(r->n);
  // The cells are saved while they still exist, and a negative count marks the deletion. If they
  // cannot be saved, nothing is deleted.
  if (!Record(static_cast<int32_t>(r->index), -r->n, Cell(r->index), n)) return nullptr;
  m_cells->ArDelete(n, r->index);
  Edited(r->index, n, 0);
  return nullptr;
}

// Must be sent before the cells are written, as the record keeps their old contents. Without
// memory for a record the change still goes ahead, with the history cleared.
void* CTxBfr::OnChange(const MSGS_TxRange* r) {
  if (!r || r->n <= 0 || !InRange(r->index, static_cast<uint32_t>(r->n))) return nullptr;
  DiscardUndone();
  Record(ChangeMark(r->index), r->n, Cell(r->index), static_cast<uint32_t>(r->n));
  // The caller writes the cells next.
  Edited(r->index, static_cast<uint32_t>(r->n), static_cast<uint32_t>(r->n));
  return nullptr;
}

void* CTxBfr::OnOpenGap(const MSGS_TxRange* r) {
  // A gap opened earlier and not committed is forgotten here, so its cells stay without a record.
  m_gapCount = 0;
  if (!r || r->n <= 0 || r->index > Count() || static_cast<uint32_t>(r->n) > INT32_MAX - Count())
    return nullptr;
  DiscardUndone();
  const auto n = static_cast<uint32_t>(r->n);
  if (!m_cells->ArInsertSpace(n, r->index)) return nullptr;
  // Filled by the caller; zero until then, never stale bytes.
  std::memset(Cell(r->index), 0, size_t{n} * m_elemSize);
  Edited(r->index, 0, n);
  m_gapIndex = static_cast<int32_t>(r->index);
  m_gapCount = r->n;
  return nullptr;
}

void* CTxBfr::OnCommitGap() {
  if (m_gapCount <= 0) return nullptr;
  const auto index = static_cast<uint32_t>(m_gapIndex), n = static_cast<uint32_t>(m_gapCount);
  // Cleared before recording, so a second commit does nothing.
  m_gapCount = 0;
  // A gap that no longer lies inside the cells is not recorded.
  if (InRange(index, n)) Record(m_gapIndex, static_cast<int32_t>(n), Cell(index), n);
  return nullptr;
}

// Applies the record at pos: forwards for redo, its inverse for undo.
// A record that no longer fits the cells (they were replaced without a
// record) is left alone and answers false.
bool CTxBfr::Apply(uint32_t pos, bool forwards) {
  const uint32_t at = *static_cast<uint32_t*>(m_undoIndex->ArAt(pos));
  auto* rec = static_cast<uint8_t*>(m_undoData->ArData()) + at;
  TXUNDOREC head;
  std::memcpy(&head, rec, kHead);
  uint8_t* saved = rec + kHead;
  if (head.index < 0) {
    const uint32_t index = ChangeIndex(head.index), n = static_cast<uint32_t>(head.count);
    if (!InRange(index, n)) return false;
    uint8_t* cells = Cell(index);
    // Swapping leaves the replaced version in the record, so the same step serves both directions:
    // undo puts the old cells back and keeps the new ones for redo.
    for (size_t i = 0, bytes = size_t{n} * m_elemSize; i < bytes; ++i) std::swap(cells[i], saved[i]);
    Edited(index, n, n);
    return true;
  }
  const auto index = static_cast<uint32_t>(head.index);
  const bool insertion = head.count > 0;
  const uint32_t n = insertion ? static_cast<uint32_t>(head.count) : static_cast<uint32_t>(-head.count);
  // Redoing an insertion and undoing a deletion both put cells in; the other two cases take them
  // out. The caret ends after restored cells, or where removed ones began: 3 cells put back at 4
  // give caret 7.
  if (insertion == forwards) {
    if (index > Count() || !m_cells->ArInsert(saved, n, index)) return false;
    Edited(index, 0, n);
    SetCaret(static_cast<int32_t>(index + n));
  } else {
    if (!InRange(index, n)) return false;
    m_cells->ArDelete(n, index);
    Edited(index, n, 0);
    SetCaret(static_cast<int32_t>(index));
  }
  return true;
}

void* CTxBfr::OnUndo() {
  if (m_undoPos < 0) return nullptr;
  // The position moves only if the record was applied, so a record that does not fit leaves the
  // history unchanged.
  if (Apply(static_cast<uint32_t>(m_undoPos), false)) --m_undoPos;
  return nullptr;
}

void* CTxBfr::OnRedo() {
  if (m_undoPos >= static_cast<int32_t>(UndoCount()) - 1) return nullptr;
  if (Apply(static_cast<uint32_t>(m_undoPos + 1), true)) ++m_undoPos;
  return nullptr;
}

void* CTxBfr::OnRedoAll() {
  if (m_undoPos < 0) return nullptr;
  while (m_undoPos < static_cast<int32_t>(UndoCount()) - 1) {
    // Stopping is needed because a failed record does not advance the position, and the loop would
    // try it forever.
    if (!Apply(static_cast<uint32_t>(m_undoPos + 1), true)) break;
    ++m_undoPos;
  }
  return nullptr;
}

// The position lives with the caller, so separate walks do not disturb one another.
void* CTxBfr::OnNext(uint32_t* cursor) {
  if (!cursor) return nullptr;
  void* cell = Cell(*cursor);
  ++*cursor;
  return cell;
}

// The anchor stays fixed while the selection is kept ordered around it: with the anchor at 5,
// index 2 selects 2 to 5, index 8 selects 5 to 8, and index 5 selects nothing.
void* CTxBfr::OnExtendSel(int32_t index) {
  if (index < m_sel.anchor) {
    m_sel.start = index;
    m_sel.end = m_sel.anchor;
  } else {
    m_sel.start = m_sel.anchor;
    m_sel.end = index;
  }
  return nullptr;
}

// Collapses to the start and answers 1 if there was a selection to give up, otherwise 0.
void* CTxBfr::OnCollapseSel() {
  if (m_sel.start == m_sel.end) return RtnU32(0);
  m_sel.anchor = m_sel.end = m_sel.start;
  return RtnU32(1);
}
