// The sorted name tree: names packed in one pool, entries found by binary
// search without regard to case.
#include <new>

#include "object/NameTreeImpl.h"
#include "object/StrImpl.h"
#include "services/text/SvcTextImpl.h"

CNameTree* CNameTree::Make(bool ownsValues) {
  auto* t = new (std::nothrow) CNameTree;
  if (!t) return nullptr;
  t->m_fOwns = ownsValues ? 1 : 0;
  t->m_pPool = MakeArray(sizeof(char16_t), 2048, alignof(char16_t));
  t->m_pEntries = MakeArray(sizeof(Entry), 256, alignof(Entry));
  if (!t->m_pPool || !t->m_pEntries) {
    delete t;
    return nullptr;
  }
  return t;
}

INameTree* MakeNameTree() { return CNameTree::Make(false); }
// Values in this kind of tree must be IMObjects. Adding one passes the caller's reference to the
// tree, unless the add is refused.
INameTree* MakeObjNameTree() { return CNameTree::Make(true); }

CNameTree::~CNameTree() {
  if (m_pEntries) {
    for (uint32_t i = 0; i < m_nCount; ++i) Drop(At(i)->value);
    m_pEntries->Release();
  }
  if (m_pPool) m_pPool->Release();
}

// Entries hold offsets instead of pointers because the pool may move as it grows. For the same
// reason the pointer answered here holds only until the tree next changes.
const char16_t* CNameTree::NameAt(uint32_t i) {
  return static_cast<const char16_t*>(m_pPool->ArData()) + At(i)->offset;
}

// On a hit *pos is the entry; on a miss it is the place where the name must be inserted to keep
// the order. With a, c, e, a search for d compares c, then e, and ends with 2.
bool CNameTree::Search(const char16_t* name, uint32_t* pos) {
  *pos = 0;
  if (!name || m_nCount == 0) return false;
  uint32_t lo = 0, hi = m_nCount - 1, mid = hi / 2;
  for (;;) {
    int32_t c = svc::StrICmp(NameAt(mid), name);
    if (c == 0) {
      *pos = mid;
      return true;
    }
    if (c < 0) {
      lo = mid;
      if (mid == hi) {
        *pos = mid + 1;
        return false;
      }
      // With two entries left, mid rounds down to lo; without this step it would stay there and
      // the loop would not end.
      if (mid == hi - 1) lo = mid + 1;
    } else {
      // Keeps mid in the range instead of going to mid - 1, which would wrap at position 0.
      hi = mid;
      if (lo == mid) {
        *pos = mid;
        return false;
      }
    }
    mid = lo + (hi - lo) / 2;
  }
}

int32_t CNameTree::IndexOf(const char16_t* name) {
  uint32_t pos;
  return Search(name, &pos) ? static_cast<int32_t>(pos) : -1;
}

int32_t CNameTree::IndexOfValue(void* value) {
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (At(i)->value == value) return static_cast<int32_t>(i);
  return -1;
}

void CNameTree::Drop(void* value) {
  if (m_fOwns && value) static_cast<IMObject*>(value)->Release();
}

void CNameTree::RemoveEntry(uint32_t pos) {
  // The name leaves the pool and the names behind it move down over it.
  uint32_t off = At(pos)->offset, len = StrLen16(NameAt(pos)) + 1;
  m_pPool->ArDelete(len, off);
  m_pEntries->ArDelete(1, pos);
  --m_nCount;
  // The pool is in order of adding and the entries in order of name, so every entry has to be
  // looked at. With names of two letters at 0, 3 and 6, removing the one at 3 takes out 3 units
  // and the offset 6 becomes 3.
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (At(i)->offset > off) At(i)->offset -= len;
}

INameTree* CNameTree::OnDup() {
  CNameTree* t = Make(m_fOwns != 0);
  if (!t) return nullptr;
  if ((m_pPool->ArCount() && !t->m_pPool->ArAppendArray(m_pPool)) ||
      (m_nCount && !t->m_pEntries->ArAppendArray(m_pEntries))) {
    // The copy's count is still 0, so this release leaves alone the values that belong to this
    // tree.
    t->Release();
    return nullptr;
  }
  t->m_nCount = m_nCount;
  if (!m_fOwns) return t;
  // The copy holds copies of the values; a value that can't be copied fails
  // the whole copy rather than leave a hole in it.
  for (uint32_t i = 0; i < m_nCount; ++i) {
    auto* v = static_cast<IMObject*>(At(i)->value);
    IMObject* copy = v ? v->ObjCopy() : nullptr;
    if (v && !copy) {
      // From i on, the copy still holds this tree's own pointers without references to them. They
      // are blanked so that the release drops only the copies made so far.
      for (uint32_t j = i; j < m_nCount; ++j) t->At(j)->value = nullptr;
      t->Release();
      return nullptr;
    }
    t->At(i)->value = copy;
  }
  return t;
}

void CNameTree::OnClear() {
  uint32_t n = m_nCount;
  // The count goes to 0 first, so a value whose release leads back to this tree finds no entries.
  m_nCount = 0;
  for (uint32_t i = 0; i < n; ++i) Drop(At(i)->value);
  m_pEntries->ArSetCount(0);
  m_pPool->ArSetCount(0);
}

void* CNameTree::OnRemove(const char16_t* name) {
  uint32_t pos;
  return Search(name, &pos) ? OnRemoveAt(pos) : nullptr;
}

// The entry is gone before the value is dropped. An owning tree answers null, since the value may
// no longer exist; a tree that doesn't own hands the value back.
void* CNameTree::OnRemoveAt(uint32_t pos) {
  if (pos >= m_nCount) return nullptr;
  void* v = At(pos)->value;
  RemoveEntry(pos);
  if (!m_fOwns) return v;
  Drop(v);
  return nullptr;
}

void* CNameTree::OnAdd(const MSGS_NameAdd* r) {
  if (!r->name) return Refused();
  uint32_t pos;
  if (Search(r->name, &pos)) {
    Entry* e = At(pos);
    void* old = e->value;
    // The new value is in place before the old one is released. The name keeps the spelling it was
    // first added with.
    e->value = r->value;
    if (!m_fOwns) return old;
    Drop(old);
    return nullptr;
  }
  // The pool's length before the append is the offset where the name will start, and also the
  // length to cut back to if the entry can't be inserted.
  Entry e{r->value, m_pPool->ArCount()};
  if (!m_pPool->ArAppend(r->name, StrLen16(r->name) + 1)) return Refused();
  if (!m_pEntries->ArInsert(&e, 1, pos)) {
    m_pPool->ArSetCount(e.offset);
    return Refused();
  }
  ++m_nCount;
  return nullptr;
}

// The name stays as it is, so the order is not affected. As in OnAdd, an owning tree releases the
// old value and answers null.
void* CNameTree::OnSetValueAt(const MSGS_NameSetValueAt* r) {
  if (r->position >= m_nCount) return Refused();
  Entry* e = At(r->position);
  void* old = e->value;
  e->value = r->value;
  if (!m_fOwns) return old;
  Drop(old);
  return nullptr;
}
