// Selection sets: making, growth, membership and messages to the members.
#include <new>

#include "object/SelSetImpl.h"
#include "object/StrAllocImpl.h"
#include "tarnc/DbEnumObj.h"
#include "tarnc/GlobalPtrs.h"

// Keeps an ordered, growable block of object pointers and answers messages about it through Msg.
// Removing an object sets its entry to null and leaves the gap, so later positions and the count
// stay as they are, and the loops that message members skip such entries. New entries go through
// Reserve and then Append; changes to an existing entry go through Put, which tells m_index before
// and after the write. Lookups go through IndexOf, which asks the index while Indexed() holds and
// scans the block otherwise.
CSelSet* CSelSet::Make(IDocFile* pDoc) {
  auto* s = new (std::nothrow) CSelSet(pDoc);
  if (!s) return nullptr;
  s->m_ppItems = static_cast<IMObject**>(StrMemAlloc(SS_GROWSTEP * sizeof(void*)));
  if (!s->m_ppItems) {
    delete s;
    return nullptr;
  }
  s->m_nCapacity = SS_GROWSTEP;
  // When the index finds no memory here the set is still returned; its lookups then scan.
  s->m_index.Reserve(SS_GROWSTEP);
  return s;
}

ISelSet* MakeSelSet(IDocFile* pDoc) { return CSelSet::Make(pDoc); }

ISelSet* MakeSelSet(IDocFile* pDoc, IMObject* pObj) {
  CSelSet* s = CSelSet::Make(pDoc);
  if (!s || !pObj) return s;
  // The object is first asked to fill the set itself; when its answer is null it becomes the
  // single member.
  if (!pObj->Msg(MSG_SSFillFrom, MpPtr(s))) s->SSAdd(pObj);
  return s;
}

// The entries are plain pointers that the set neither retains nor releases, so just the block is
// freed.
CSelSet::~CSelSet() { StrMemFree(m_ppItems); }

void* CSelSet::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SSIsSelSet:
      return RtnBool(true);
    case MSG_SSItems:
      // The caller may write entries behind the index's back from now on.
      m_bItemsOut = true;
      return m_ppItems;
    case MSG_SSAdd:
      return OnAdd(MPARMPTR(IMObject*));
    case MSG_SSAddSelected:
      return OnAddSelected(MPARMPTR(IDbEnumObj*));
    case MSG_SSIndexOf:
      return RtnU32(IndexOf(MPARMPTR(IMObject*)));
    case MSG_SSRemove:
      return OnRemove(MPARMPTR(IMObject*));
    case MSG_SSReplace:
      return OnReplace(MPARMPTR(const MSGS_SSReplace*));
    case MSG_SSSendAll:
      SendMembers(static_cast<MSGID>(mp), mp);
      return IM_RTN_NOTHING;
    case MSG_SSApply:
      return OnApply(MPARMPTR(const MSGS_SSApply*));
    case MSG_SSNext:
      return OnNext();
    case MSG_SSLoadIds:
      // A bare list tells nothing of where its block ends, so its count would
      // be trusted: id lists are read through a scanner only.
      return nullptr;
    case MSG_SSLoadIdsScan: {
      auto* r = MPARMPTR(const MSGS_SSLoadIdsScan*);
      return RtnBool(r && OnLoadIds(r->scan, r->owner));
    }
    case MSG_SSPackedSize:
      // One 32-bit count and one 32-bit id per entry, emptied entries included: three entries take
      // 16 bytes.
      return RtnU32((m_nCount + 1) * 4);
    case MSG_SSSaveIds:
      return OnSaveIds(MPARMPTR(uint8_t*));
    case MSG_SSDoc:
      return m_pDoc;
    case MSG_SSRestart:
      m_nCursor = 0;
      return IM_RTN_NOTHING;
    case MSG_SSCount:
      return RtnU32(m_nCount);
    case MSG_SSClear:
      return OnClear();
    case MSG_SSAddAll:
      return OnAddAll(mp);
    case MSG_SSHide:
    case MSG_SSShow:
      SendMembers(MSG_DbSetVisible, MpBool(idMsg == MSG_SSShow));
      return IM_RTN_NOTHING;
    case MSG_SSErase:
    case MSG_SSUnerase:
      SendMembers(MSG_DbSetErased, MpBool(idMsg == MSG_SSErase));
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

bool CSelSet::Reserve(uint32_t n) {
  // Summed in 64 bits, because the count plus n may pass the 32-bit range.
  const uint64_t need = uint64_t{m_nCount} + n;
  if (need <= m_nCapacity) return true;
  if (need > UINT32_MAX) return false;
  // Whole grow steps, as many as it takes, in one resize.
  const uint64_t steps = (need - m_nCapacity + m_nGrow - 1) / m_nGrow;
  // With a capacity of 8, a grow step of 8 and a need of 21, the 13 missing entries round up to
  // two steps and cap becomes 24.
  uint64_t cap = m_nCapacity + steps * m_nGrow;
  if (cap > UINT32_MAX) cap = UINT32_MAX;
  auto* p = static_cast<IMObject**>(StrMemRealloc(m_ppItems, static_cast<size_t>(cap) * sizeof(void*)));
  if (!p) return false;
  const bool moved = p != m_ppItems;
  m_ppItems = p;
  m_nCapacity = static_cast<uint32_t>(cap);
  m_index.Reserve(m_nCapacity);
  // If the block stayed in place, the pointer handed out still reaches the entries, so the flag
  // must stay set.
  if (moved && m_bItemsOut) {
    // The block that was handed out is gone: index the entries again.
    m_bItemsOut = false;
    m_index.Rebuild(m_ppItems, m_nCount);
  }
  return true;
}

bool CSelSet::Indexed() const { return !m_bItemsOut && m_index.Valid(); }

void CSelSet::Append(IMObject* p) {
  m_ppItems[m_nCount] = p;
  // Join reads the entry through the block, so the pointer has to be stored first.
  if (Indexed()) m_index.Join(m_ppItems, m_nCount);
  ++m_nCount;
}

uint32_t CSelSet::IndexOf(IMObject* p) {
  if (Indexed()) {
    const uint32_t i = m_index.First(m_ppItems, p);
    return i == CSelSetIndex::kNone ? SS_NOTFOUND : i;
  }
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (m_ppItems[i] == p) return i;
  return SS_NOTFOUND;
}

void CSelSet::Put(uint32_t i, IMObject* pNew) {
  // An unchanged entry must keep its place in the index, so nothing is unlinked.
  if (m_ppItems[i] == pNew) return;
  const bool indexed = Indexed();
  // The index knows an object by what the block holds at its first position, so Leave has to run
  // while the old pointer is still there.
  if (indexed) m_index.Leave(m_ppItems, i);
  m_ppItems[i] = pNew;
  if (indexed) m_index.Join(m_ppItems, i);
}

void CSelSet::SendMembers(MSGID msg, MPPTR arg) {
  // A member may add to the set while it is told: count and block are read
  // anew for every entry.
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (IMObject* p = m_ppItems[i]) p->Msg(msg, arg);
}

void* CSelSet::OnAdd(IMObject* p) {
  // Room is made before the old entry is emptied, so a failure leaves the set unchanged. On
  // success an object already present moves to the end: A, B with A added again becomes null, B,
  // A.
  if (!Reserve(1)) return RtnBool(false);
  OnRemove(p);
  Append(p);
  return RtnBool(true);
}

void* CSelSet::OnAddSelected(IDbEnumObj* pEnum) {
  if (!pEnum) return RtnBool(false);
  MRef<IDbEnumObj> hold(pEnum);
  while (IDbObject* p = pEnum->DbEnumNext()) {
    if (!p->DbIsSelected()) continue;
    // Checked before the selected mark is cleared, so an object that found no room stays selected;
    // those appended earlier remain in the set. Append does not look for an existing entry of the
    // same object.
    if (!Reserve(1)) return RtnBool(false);
    Append(p);
    p->DbSetSelected(false);
  }
  return RtnBool(true);
}

// Empties the first entry of p and no other: A, B, A becomes null, B, A.
void* CSelSet::OnRemove(IMObject* p) {
  const uint32_t i = IndexOf(p);
  if (i == SS_NOTFOUND) return RtnBool(false);
  Put(i, nullptr);
  return RtnBool(true);
}

void* CSelSet::OnReplace(const MSGS_SSReplace* r) {
  if (!r) return RtnBool(false);
  // A null oldObj finds the first emptied entry, so a replacement can also fill a gap.
  const uint32_t i = IndexOf(r->oldObj);
  if (i == SS_NOTFOUND) return RtnBool(false);
  Put(i, r->newObj);
  return RtnBool(true);
}

void* CSelSet::OnApply(const MSGS_SSApply* r) {
  if (!r || !r->target) return IM_RTN_NOTHING;
  // Target and message are copied out of r, so the loop does not depend on r while the target
  // runs.
  IMObject* target = r->target;
  const MSGID msg = r->msg;
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (IMObject* p = m_ppItems[i]) target->Msg(msg, MpPtr(p));
  return IM_RTN_NOTHING;
}

void* CSelSet::OnNext() {
  if (m_nCursor >= m_nCount) return nullptr;
  // An emptied entry is returned as null too, and the cursor still moves past it; null alone does
  // not mark the end.
  return m_ppItems[m_nCursor++];
}

void* CSelSet::OnClear() {
  // The block and m_bItemsOut stay as they are, since a caller that was given the block still
  // points into it.
  m_nCount = 0;
  m_index.Clear();
  return IM_RTN_NOTHING;
}

void* CSelSet::OnAddAll(MPPTR mp) {
  if (!mp) return RtnBool(false);
  IDbObject* pList = GPObj<IDbObject>(hXPList);
  if (!pList) return RtnBool(false);
  MRef<IDbEnumObj> e(pList->DbGetEnum());
  if (!e) return RtnBool(false);
  while (IDbObject* p = e->DbEnumNext()) {
    // A failure part way keeps the objects appended so far.
    if (!Reserve(1)) return RtnBool(false);
    Append(p);
  }
  return RtnBool(true);
}
