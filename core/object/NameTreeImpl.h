// CNameTree, the sorted name tree behind INameTree.
#pragma once

#include "object/NameStoreImpl.h"
#include "tarnc/Array.h"

class CNameTree final : public CNameStore<CNameTree> {
 public:
  struct Entry {
    void* value;
    uint32_t offset;  // of the name's first unit in the pool
  };

  // An empty tree, or null when no memory was left.
  static CNameTree* Make(bool ownsValues);

  ~CNameTree() override;

  IArray* m_pPool = nullptr;     // every name with its zero unit, packed
  IArray* m_pEntries = nullptr;  // Entry, sorted by name ignoring case
  uint32_t m_nCount = 0;
  uint32_t m_fOwns = 0;

 private:
  friend class CNameStore<CNameTree>;
  CNameTree() = default;
  Entry* At(uint32_t i) { return static_cast<Entry*>(m_pEntries->ArAt(i)); }
  const char16_t* NameAt(uint32_t i);
  void* ValueAt(uint32_t i) { return At(i)->value; }
  // True when found at *pos; else *pos is where the name would go.
  bool Search(const char16_t* name, uint32_t* pos);
  int32_t IndexOf(const char16_t* name);
  int32_t IndexOfValue(void* value);
  void Drop(void* value);  // releases it when the tree owns its values
  void RemoveEntry(uint32_t pos);

  INameTree* OnDup();
  void OnClear();
  void* OnRemove(const char16_t* name);
  void* OnRemoveAt(uint32_t pos);
  void* OnAdd(const MSGS_NameAdd* r);
  void* OnSetValueAt(const MSGS_NameSetValueAt* r);
};
