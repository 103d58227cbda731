// The integer index: slots, growth, and the notices to watchers.
#include <cstring>
#include <new>

#include "object/IndexImpl.h"
#include "object/StrAllocImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/MsgSend.h"

namespace {

MSGS_IdxWatch* WatchAt(IArray* a, uint32_t i) { return static_cast<MSGS_IdxWatch*>(a->ArAt(i)); }

}  // namespace

// A grow of 0 is raised to 1 because GrowSize divides by it. When either allocation fails, the
// destructor cleans up the half-made index, so it has to cope with a missing watcher array.
CIndex* CIndex::Make(uint32_t size, uint32_t grow) {
  auto* x = new (std::nothrow) CIndex;
  if (!x) return nullptr;
  x->m_nGrow = grow ? grow : 1;
  x->m_ppSlots = static_cast<void**>(StrMemAlloc(static_cast<size_t>(size) * sizeof(void*)));
  x->m_pWatchers = MakeArray(sizeof(MSGS_IdxWatch), 16, alignof(MSGS_IdxWatch));
  if (!x->m_ppSlots || !x->m_pWatchers) {
    delete x;
    return nullptr;
  }
  if (size) std::memset(x->m_ppSlots, 0, static_cast<size_t>(size) * sizeof(void*));
  x->m_nSize = size;
  return x;
}

IIndex* MakeIndex(uint32_t size, uint32_t grow) { return CIndex::Make(size, grow); }

CIndex::~CIndex() {
  StrMemFree(m_ppSlots);
  if (m_pWatchers) m_pWatchers->Release();
}

void* CIndex::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_IdxIsIndex:
      return RtnBool(true);
    // This is the live table, not a copy: growing or resetting the index may move it, so the
    // pointer should not be kept across such calls.
    case MSG_IdxTable:
      return m_ppSlots;
    case MSG_IdxGet:
      return OnGet(static_cast<uint32_t>(mp));
    case MSG_IdxSet:
      return RtnBool(OnSet(MPARMPTR(const MSGS_IdxSet*)));
    case MSG_IdxFind:
      return RtnU32(OnFind(MPARMPTR(void*)));
    case MSG_IdxDelete:
      OnDelete(static_cast<uint32_t>(mp));
      return IM_RTN_NOTHING;
    case MSG_IdxDup:
      return OnDup();
    case MSG_IdxReset:
      OnReset();
      return IM_RTN_NOTHING;
    case MSG_IdxAdd:
      return RtnBool(OnAdd(MPARMPTR(const MSGS_IdxSet*)));
    case MSG_IdxReplace:
      return RtnBool(OnReplace(MPARMPTR(const MSGS_IdxSet*)));
    case MSG_IdxSendMsg:
      return OnSendMsg(MPARMPTR(const MSGS_IdxSendMsg*));
    case MSG_IdxWatch:
      return RtnBool(OnWatch(MPARMPTR(const MSGS_IdxWatch*)));
    case MSG_IdxUnwatch:
      OnUnwatch(MPARMPTR(const MSGS_IdxUnwatch*));
      return IM_RTN_NOTHING;
    case MSG_IdxMove:
      return RtnBool(OnMove(MPARMPTR(const MSGS_IdxMove*)));
    case MSG_IdxSwap:
      return RtnBool(OnSwap(MPARMPTR(const MSGS_IdxSwap*)));
  }
  return IM_RTN_IGNORED;
}

// Works in 64 bits so that neither the sum nor the product wraps, then clamps. With grow 256, slot
// 254 gives 511 / 256 = 1 step, a size of 256; slot 255 gives 512 / 256 = 2 steps, a size of 512.
// Outside the clamp, at least one spare slot follows s.
uint32_t CIndex::GrowSize(uint32_t s, uint32_t grow) {
  uint64_t size = static_cast<uint64_t>(grow) * ((static_cast<uint64_t>(s) + grow + 1) / grow);
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

// Call it only with s at or beyond m_nSize: the new size is then the larger one, and the
// subtraction that sizes the cleared tail can't wrap.
bool CIndex::GrowFor(uint32_t s) {
  uint32_t size = GrowSize(s, m_nGrow);
  auto* p = static_cast<void**>(StrMemRealloc(m_ppSlots, static_cast<size_t>(size) * sizeof(void*)));
  if (!p) return false;
  // Reallocated memory comes with undefined contents behind the old slots, and adding and
  // replacing tell an empty slot by its null.
  std::memset(p + m_nSize, 0, static_cast<size_t>(size - m_nSize) * sizeof(void*));
  m_ppSlots = p;
  m_nSize = size;
  return true;
}

// Notices are posted to the message queue instead of being sent to the watchers directly. Without
// a queue they are dropped, and the change to the index stands all the same.
void CIndex::Notify(uint32_t slot, uint32_t event) {
  IMObject* queue = GPObj(hMsgQueue);
  if (!queue) return;
  for (uint32_t i = 0, n = m_pWatchers->ArCount(); i < n; ++i) {
    MSGS_IdxWatch* w = WatchAt(m_pWatchers, i);
    if (w->slot != slot || !(w->mask & event)) continue;
    MSGS_IdxChanged data{slot, w->mask};
    // The queue copies the record, so it may live on this stack.
    MSGS_MQPost post{w->watcher, MSG_IdxChanged, sizeof data, &data};
    queue->Msg(MSG_MQPost, MpPtr(&post));
  }
}

void* CIndex::OnGet(uint32_t slot) { return slot < m_nSize ? m_ppSlots[slot] : nullptr; }

// A null object is accepted and empties the slot. The notice goes out even when the slot already
// held the same object.
bool CIndex::OnSet(const MSGS_IdxSet* r) {
  if (r->slot == IDX_NOSLOT) return false;
  if (r->slot >= m_nSize && !GrowFor(r->slot)) return false;
  m_ppSlots[r->slot] = r->object;
  Notify(r->slot, IDX_EVT_SET);
  return true;
}

// Slot 0 and "not found" give the same answer, so a user that must tell them apart keeps slot 0
// free, as the name list does by starting at slot 1. Searching for null finds the first empty
// slot.
uint32_t CIndex::OnFind(void* object) {
  for (uint32_t i = 0; i < m_nSize; ++i)
    if (m_ppSlots[i] == object) return i;
  return 0;
}

// The slots above move down by one while the table keeps its size. With 4 slots, deleting slot 1
// moves 4 - 1 - 1 = 2 pointers and empties slot 3. Watches stay with their slot numbers and don't
// follow the objects.
void CIndex::OnDelete(uint32_t slot) {
  if (slot >= m_nSize) return;
  std::memmove(m_ppSlots + slot, m_ppSlots + slot + 1,
               static_cast<size_t>(m_nSize - slot - 1) * sizeof(void*));
  m_ppSlots[m_nSize - 1] = nullptr;
  Notify(slot, IDX_EVT_DELETE);
}

// The copy shares the objects, adding no references to them, and takes over the watches too, so
// the same watchers hear of changes in both indexes.
IIndex* CIndex::OnDup() {
  CIndex* x = Make(m_nSize, m_nGrow);
  if (!x) return nullptr;
  if (m_nSize) std::memcpy(x->m_ppSlots, m_ppSlots, static_cast<size_t>(m_nSize) * sizeof(void*));
  if (uint32_t n = m_pWatchers->ArCount(); n && !x->m_pWatchers->ArAppend(m_pWatchers->ArData(), n)) {
    x->Release();
    return nullptr;
  }
  return x;
}

void CIndex::OnReset() {
  // A smaller block that can't be had leaves the larger one in use.
  auto* p = static_cast<void**>(StrMemRealloc(m_ppSlots, static_cast<size_t>(m_nGrow) * sizeof(void*)));
  if (p) {
    m_ppSlots = p;
    m_nSize = m_nGrow;
  } else if (m_nGrow < m_nSize) {
    // Reached when the reallocation failed: the old block is still there, so the size may go down
    // to m_nGrow but must not rise above what that block holds.
    m_nSize = m_nGrow;
  }
  std::memset(m_ppSlots, 0, static_cast<size_t>(m_nSize) * sizeof(void*));
}

// Fills an empty slot and refuses an occupied one. Unlike OnSet, it posts no notice.
bool CIndex::OnAdd(const MSGS_IdxSet* r) {
  if (r->slot == IDX_NOSLOT) return false;
  if (r->slot < m_nSize) {
    if (m_ppSlots[r->slot]) return false;
  } else if (!GrowFor(r->slot)) {
    return false;
  }
  m_ppSlots[r->slot] = r->object;
  return true;
}

// The counterpart of OnAdd: the slot must already hold an object. IDX_NOSLOT counts as success
// with nothing done, while any other slot that is empty or out of range fails.
bool CIndex::OnReplace(const MSGS_IdxSet* r) {
  if (r->slot >= m_nSize || !m_ppSlots[r->slot]) return r->slot == IDX_NOSLOT;
  m_ppSlots[r->slot] = r->object;
  Notify(r->slot, IDX_EVT_REPLACE);
  return true;
}

// The slot's pointer is taken to be an IMObject, so this message suits only an index that holds
// such objects; the table itself accepts any pointer.
void* CIndex::OnSendMsg(const MSGS_IdxSendMsg* r) {
  auto* p = static_cast<IMObject*>(OnGet(r->slot));
  return MsgTo(p, r->msg, MpPtr(r->arg));
}

// A watcher has at most one watch on a slot. A second request is refused and leaves the first mask
// as it was, so changing a mask means unwatching first.
bool CIndex::OnWatch(const MSGS_IdxWatch* r) {
  for (uint32_t i = 0, n = m_pWatchers->ArCount(); i < n; ++i) {
    MSGS_IdxWatch* w = WatchAt(m_pWatchers, i);
    if (w->watcher == r->watcher && w->slot == r->slot) return false;
  }
  return m_pWatchers->ArAppend(r, 1) != nullptr;
}

void CIndex::OnUnwatch(const MSGS_IdxUnwatch* r) {
  for (uint32_t i = 0, n = m_pWatchers->ArCount(); i < n; ++i) {
    MSGS_IdxWatch* w = WatchAt(m_pWatchers, i);
    if (w->watcher == r->watcher && w->slot == r->slot) {
      m_pWatchers->ArDelete(1, i);
      // OnWatch admits no duplicates, so there is nothing more to find, and the count taken before
      // the loop no longer fits the shortened array.
      return;
    }
  }
}

// Takes the pointer out and closes the gap by shifting those between. With A B C D, moving 1 to 3
// gives A C D B, and moving 3 to 1 gives A D B C. The source and target ranges overlap, hence
// memmove.
bool CIndex::OnMove(const MSGS_IdxMove* r) {
  uint32_t from = r->from, to = r->to;
  if (from >= m_nSize || to >= m_nSize) return false;
  if (from == to) return true;
  void* p = m_ppSlots[from];
  uint32_t lo = from < to ? from : to, hi = from < to ? to : from;
  if (from > to)
    std::memmove(m_ppSlots + to + 1, m_ppSlots + to, static_cast<size_t>(from - to) * sizeof(void*));
  else
    std::memmove(m_ppSlots + from, m_ppSlots + from + 1, static_cast<size_t>(to - from) * sizeof(void*));
  m_ppSlots[to] = p;
  for (uint32_t s = lo; s < hi; ++s) Notify(s, IDX_EVT_SET);
  return true;
}

bool CIndex::OnSwap(const MSGS_IdxSwap* r) {
  if (r->a >= m_nSize || r->b >= m_nSize) return false;
  void* p = m_ppSlots[r->a];
  m_ppSlots[r->a] = m_ppSlots[r->b];
  m_ppSlots[r->b] = p;
  Notify(r->a, IDX_EVT_SET);
  Notify(r->b, IDX_EVT_SET);
  return true;
}
