// CNameList, the name list behind INameTree: names in a string list in the
// order they were added, the value of entry i in slot i + 1 of an index.
#pragma once

#include "object/NameStoreImpl.h"
#include "tarnc/Index.h"
#include "tarnc/StrList.h"

class CNameList final : public CNameStore<CNameList> {
 public:
  // An empty list, or null when no memory was left.
  static CNameList* Make();

  ~CNameList() override;

  IStrList* m_pNames = nullptr;
  IIndex* m_pValues = nullptr;
  uint32_t m_nCount = 0;

 private:
  friend class CNameStore<CNameList>;
  CNameList() = default;
  int32_t IndexOf(const char16_t* name) { return static_cast<int32_t>(m_pNames->SLFind(name)) - 1; }
  int32_t IndexOfValue(void* value) { return static_cast<int32_t>(m_pValues->IdxFind(value)) - 1; }
  void* ValueAt(uint32_t pos) { return m_pValues->IdxGet(pos + 1); }
  const char16_t* NameAt(uint32_t pos) { return m_pNames->SLGet(pos); }
  void RemoveEntry(uint32_t pos);
  void* MsgMore(MSGID idMsg, MPPTR mp);

  INameTree* OnDup();
  void OnClear();
  void* OnRemove(const char16_t* name);
  void* OnRemoveAt(uint32_t pos);
  void* OnAdd(const MSGS_NameAdd* r);
  void* OnSetValueAt(const MSGS_NameSetValueAt* r);
  bool OnMove(const MSGS_NameMove* r);
};
