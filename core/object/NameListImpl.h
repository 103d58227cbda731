// CNameList, the name list behind INameTree: names in a string list in the
// order they were added, the value of entry i in slot i + 1 of an index.
#pragma once

#include "tarnc/Index.h"
#include "tarnc/NameTree.h"
#include "tarnc/StrList.h"

class CNameList final : public INameTree {
 public:
  // An empty list, or null when no memory was left.
  static CNameList* Make();

  ~CNameList() override;
  void* Msg(MSGDISPATCH) override;

  IStrList* m_pNames = nullptr;
  IIndex* m_pValues = nullptr;
  uint32_t m_nCount = 0;

 private:
  CNameList() = default;
  // The 0-based position of the name, or -1.
  int32_t PosOf(const char16_t* name) { return static_cast<int32_t>(m_pNames->SLFind(name)) - 1; }
  void RemoveEntry(uint32_t pos);

  INameTree* OnDup();
  void OnClear();
  void* OnRemove(const char16_t* name);
  void* OnRemoveAt(uint32_t pos);
  void* OnAdd(const MSGS_NameAdd* r);
  void* OnFind(const char16_t* name);
  char16_t* OnOfValue(void* value);
  void* OnSetValueAt(const MSGS_NameSetValueAt* r);
  bool OnMove(const MSGS_NameMove* r);
};
