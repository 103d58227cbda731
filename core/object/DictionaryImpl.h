// CDictionary, the two-level map behind IDictionary: an object tree of
// sections whose values are the sections' own key trees.
#pragma once

#include "tarnc/Dictionary.h"

class CDictionary final : public IDictionary {
 public:
  static CDictionary* Make(bool ownsValues);

  ~CDictionary() override;
  void* Msg(MSGDISPATCH) override;

  INameTree* m_pSections = nullptr;
  uint32_t m_fOwns = 0;

 private:
  CDictionary() = default;
  INameTree* Section(const char16_t* name) { return static_cast<INameTree*>(m_pSections->NameFind(name)); }

  void* OnSet(const MSGS_DictSet* r);
  void* OnGet(const MSGS_DictGet* r);
  void* OnRemove(const MSGS_DictGet* r);
  bool OnNextSection(const MSGS_DictNextSection* r);
  bool OnNextKey(const MSGS_DictNextKey* r);
};
