// The name list: entries in the order they were added, found by linear
// search without regard to case; its values are never owned.
#include <new>

#include "object/NameListImpl.h"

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

// Takes the messages that the shared dispatch in CNameStore doesn't know. The index is handed out
// live and without an added reference; position i is found in its slot i + 1.
void* CNameList::MsgMore(MSGID idMsg, MPPTR mp) {
  switch (idMsg) {
    case MSG_NameMove:
      return RtnBool(OnMove(MPARMPTR(const MSGS_NameMove*)));
    case MSG_NameValueIndex:
      return m_pValues;
  }
  return IM_RTN_IGNORED;
}

// Both stores close the gap, which keeps names and values in step: removing position 2 deletes
// slot 3, and the old position 3 becomes 2 in each.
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

// Answers null whether or not the name was found; OnRemoveAt is the way to get the value back.
void* CNameList::OnRemove(const char16_t* name) {
  int32_t pos = IndexOf(name);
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
  int32_t pos = IndexOf(r->name);
  // A known name keeps its position and its first spelling; only the value changes, and the old
  // one is the answer.
  if (pos >= 0) {
    void* old = m_pValues->IdxGet(static_cast<uint32_t>(pos) + 1);
    return m_pValues->IdxSet(static_cast<uint32_t>(pos) + 1, r->value) ? old : Refused();
  }
  if (!m_pNames->SLAdd(r->name)) return Refused();
  if (!m_pValues->IdxSet(m_nCount + 1, r->value)) {
    // The name was just appended at position m_nCount. Without taking it out again, the names
    // would be one ahead of the values.
    m_pNames->SLRemove(m_nCount);
    return Refused();
  }
  ++m_nCount;
  return nullptr;
}

void* CNameList::OnSetValueAt(const MSGS_NameSetValueAt* r) {
  if (r->position >= m_nCount) return Refused();
  void* old = m_pValues->IdxGet(r->position + 1);
  // The slot was filled when the entry was added, so this can't need to grow the index and the
  // result needs no check.
  m_pValues->IdxSet(r->position + 1, r->value);
  return old;
}

// A target past the end means the last position: with 3 entries, moving 0 to 9 moves it to 2, that
// is slot 1 to slot 3. The check on from also rules out an empty list, where m_nCount - 1 would
// wrap.
bool CNameList::OnMove(const MSGS_NameMove* r) {
  if (r->from >= m_nCount) return false;
  uint32_t to = r->to < m_nCount ? r->to : m_nCount - 1;
  if (!m_pNames->SLMove(r->from, to)) return false;
  m_pValues->IdxMove(r->from + 1, to + 1);
  return true;
}
