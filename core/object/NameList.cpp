// The name list: entries in the order they were added, found by linear
// search without regard to case; its values are never owned.
#include <new>

#include "object/NameListImpl.h"

namespace {

void* Refused() { return reinterpret_cast<void*>(NAME_REFUSED); }

}  // namespace

CNameList* CNameList::Make() {
  auto* l = new (std::nothrow) CNameList;
  if (!l) return nullptr;
  l->m_pNames = MakeStrList();
  l->m_pValues = MakeIndex(256, 256);
  if (!l->m_pNames || !l->m_pValues) {
    delete l;
    return nullptr;
  }
  return l;
}

INameTree* MakeNameList() { return CNameList::Make(); }

CNameList::~CNameList() {
  if (m_pNames) m_pNames->Release();
  if (m_pValues) m_pValues->Release();
}

void* CNameList::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ObjCopy:
    case MSG_NameDup:
      return OnDup();
    case MSG_NameIsTree:
      return RtnBool(true);
    case MSG_NameClear:
      OnClear();
      return IM_RTN_NOTHING;
    case MSG_NameCount:
      return RtnU32(m_nCount);
    case MSG_NameRemove:
      return OnRemove(MPARMPTR(const char16_t*));
    case MSG_NameRemoveAt:
      return OnRemoveAt(static_cast<uint32_t>(mp));
    case MSG_NameAdd:
      return OnAdd(MPARMPTR(const MSGS_NameAdd*));
    case MSG_NameFind:
      return OnFind(MPARMPTR(const char16_t*));
    case MSG_NameOfValue:
      return OnOfValue(MPARMPTR(void*));
    case MSG_NameValueAt: {
      auto i = static_cast<uint32_t>(mp);
      return i < m_nCount ? m_pValues->IdxGet(i + 1) : nullptr;
    }
    case MSG_NameAt:
      return m_pNames->SLGet(static_cast<uint32_t>(mp));
    case MSG_NameIndex:
      return RtnInt(PosOf(MPARMPTR(const char16_t*)));
    case MSG_NameIndexOfValue:
      return RtnInt(static_cast<int32_t>(m_pValues->IdxFind(MPARMPTR(void*))) - 1);
    case MSG_NameSetValueAt:
      return OnSetValueAt(MPARMPTR(const MSGS_NameSetValueAt*));
    case MSG_NameMove:
      return RtnBool(OnMove(MPARMPTR(const MSGS_NameMove*)));
    case MSG_NameValueIndex:
      return m_pValues;
  }
  return IM_RTN_IGNORED;
}

void CNameList::RemoveEntry(uint32_t pos) {
  m_pNames->SLRemove(pos);
  m_pValues->IdxDelete(pos + 1);
  --m_nCount;
}

INameTree* CNameList::OnDup() {
  auto* l = new (std::nothrow) CNameList;
  if (!l) return nullptr;
  l->m_pNames = m_pNames->SLDup();
  l->m_pValues = m_pValues->IdxDup();
  if (!l->m_pNames || !l->m_pValues) {
    l->Release();
    return nullptr;
  }
  l->m_nCount = m_nCount;
  return l;
}

void CNameList::OnClear() {
  m_pNames->SLClear();
  m_pValues->IdxReset();
  m_nCount = 0;
}

void* CNameList::OnRemove(const char16_t* name) {
  int32_t pos = PosOf(name);
  if (pos >= 0) RemoveEntry(static_cast<uint32_t>(pos));
  return nullptr;
}

void* CNameList::OnRemoveAt(uint32_t pos) {
  if (pos >= m_nCount) return nullptr;
  void* v = m_pValues->IdxGet(pos + 1);
  RemoveEntry(pos);
  return v;
}

void* CNameList::OnAdd(const MSGS_NameAdd* r) {
  // An empty name can't be an item of the string list.
  if (!r->name || !r->name[0]) return Refused();
  int32_t pos = PosOf(r->name);
  if (pos >= 0) {
    void* old = m_pValues->IdxGet(static_cast<uint32_t>(pos) + 1);
    return m_pValues->IdxSet(static_cast<uint32_t>(pos) + 1, r->value) ? old : Refused();
  }
  if (!m_pNames->SLAdd(r->name)) return Refused();
  if (!m_pValues->IdxSet(m_nCount + 1, r->value)) {
    m_pNames->SLRemove(m_nCount);
    return Refused();
  }
  ++m_nCount;
  return nullptr;
}

void* CNameList::OnFind(const char16_t* name) {
  uint32_t slot = m_pNames->SLFind(name);
  return slot ? m_pValues->IdxGet(slot) : nullptr;
}

char16_t* CNameList::OnOfValue(void* value) {
  uint32_t slot = m_pValues->IdxFind(value);
  return slot ? m_pNames->SLGet(slot - 1) : nullptr;
}

void* CNameList::OnSetValueAt(const MSGS_NameSetValueAt* r) {
  if (r->position >= m_nCount) return Refused();
  void* old = m_pValues->IdxGet(r->position + 1);
  m_pValues->IdxSet(r->position + 1, r->value);
  return old;
}

bool CNameList::OnMove(const MSGS_NameMove* r) {
  if (r->from >= m_nCount) return false;
  uint32_t to = r->to < m_nCount ? r->to : m_nCount - 1;
  if (!m_pNames->SLMove(r->from, to)) return false;
  m_pValues->IdxMove(r->from + 1, to + 1);
  return true;
}
