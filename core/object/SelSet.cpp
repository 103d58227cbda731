// Selection sets: making, growth, membership and messages to the members.
#include "SelSet.h"

#include <new>

#include "StrAlloc.h"
#include "tarnc/DbEnumObj.h"
#include "tarnc/GlobalPtrs.h"

CSelSet* CSelSet::Make(IDocFile* pDoc) {
  auto* s = new (std::nothrow) CSelSet(pDoc);
  if (!s) return nullptr;
  s->m_ppItems = static_cast<IMObject**>(StrMemAlloc(SS_GROWSTEP * sizeof(void*)));
  if (!s->m_ppItems) {
    delete s;
    return nullptr;
  }
  s->m_nCapacity = SS_GROWSTEP;
  s->m_index.Reserve(SS_GROWSTEP);
  return s;
}

ISelSet* MakeSelSet(IDocFile* pDoc) { return CSelSet::Make(pDoc); }

ISelSet* MakeSelSet(IDocFile* pDoc, IMObject* pObj) {
  CSelSet* s = CSelSet::Make(pDoc);
  if (!s || !pObj) return s;
  if (!pObj->Msg(MSG_SSFillFrom, MpPtr(s))) s->SSAdd(pObj);
  return s;
}

CSelSet::~CSelSet() { StrMemFree(m_ppItems); }

void* CSelSet::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SSIsSelSet:
      return RtnBool(true);
    case MSG_SSItems:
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
      return OnLoadIds(MPARMPTR(const MSGS_SSLoadIds*));
    case MSG_SSPackedSize:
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
  const uint64_t need = uint64_t{m_nCount} + n;
  if (need <= m_nCapacity) return true;
  if (need > UINT32_MAX) return false;
  // Whole grow steps, as many as it takes, in one resize.
  const uint64_t steps = (need - m_nCapacity + m_nGrow - 1) / m_nGrow;
  uint64_t cap = m_nCapacity + steps * m_nGrow;
  if (cap > UINT32_MAX) cap = UINT32_MAX;
  auto* p = static_cast<IMObject**>(StrMemRealloc(m_ppItems, static_cast<size_t>(cap) * sizeof(void*)));
  if (!p) return false;
  m_ppItems = p;
  m_nCapacity = static_cast<uint32_t>(cap);
  m_index.Reserve(m_nCapacity);
  return true;
}

void CSelSet::Append(IMObject* p) {
  m_ppItems[m_nCount] = p;
  m_index.Join(m_ppItems, m_nCount);
  ++m_nCount;
}

uint32_t CSelSet::IndexOf(IMObject* p) {
  if (m_index.Valid()) {
    const uint32_t i = m_index.First(m_ppItems, p);
    if (i == CSelSetIndex::kNone) return SS_NOTFOUND;
    if (i < m_nCount && m_ppItems[i] == p) return i;
    // An emptied entry was filled behind the index's back, through
    // MSG_SSItems: index the entries anew.
    m_index.Rebuild(m_ppItems, m_nCount);
    if (m_index.Valid()) {
      const uint32_t j = m_index.First(m_ppItems, p);
      return j == CSelSetIndex::kNone ? SS_NOTFOUND : j;
    }
  }
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (m_ppItems[i] == p) return i;
  return SS_NOTFOUND;
}

void CSelSet::Put(uint32_t i, IMObject* pNew) {
  if (m_ppItems[i] == pNew) return;
  m_index.Leave(m_ppItems, i);
  m_ppItems[i] = pNew;
  m_index.Join(m_ppItems, i);
}

void CSelSet::SendMembers(MSGID msg, MPPTR arg) {
  // A member may add to the set while it is told: count and block are read
  // anew for every entry.
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (IMObject* p = m_ppItems[i]) p->Msg(msg, arg);
}

void* CSelSet::OnAdd(IMObject* p) {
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
    if (!Reserve(1)) return RtnBool(false);
    Append(p);
    p->DbSetSelected(false);
  }
  return RtnBool(true);
}

void* CSelSet::OnRemove(IMObject* p) {
  const uint32_t i = IndexOf(p);
  if (i == SS_NOTFOUND) return RtnBool(false);
  Put(i, nullptr);
  return RtnBool(true);
}

void* CSelSet::OnReplace(const MSGS_SSReplace* r) {
  if (!r) return RtnBool(false);
  const uint32_t i = IndexOf(r->oldObj);
  if (i == SS_NOTFOUND) return RtnBool(false);
  Put(i, r->newObj);
  return RtnBool(true);
}

void* CSelSet::OnApply(const MSGS_SSApply* r) {
  if (!r || !r->target) return IM_RTN_NOTHING;
  IMObject* target = r->target;
  const MSGID msg = r->msg;
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (IMObject* p = m_ppItems[i]) target->Msg(msg, MpPtr(p));
  return IM_RTN_NOTHING;
}

void* CSelSet::OnNext() {
  if (m_nCursor >= m_nCount) return nullptr;
  return m_ppItems[m_nCursor++];
}

void* CSelSet::OnClear() {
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
    if (!Reserve(1)) return RtnBool(false);
    Append(p);
  }
  return RtnBool(true);
}
