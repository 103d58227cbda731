// The control factory. Invariants: the keyword tree maps each registered
// keyword to its template factory and the kinds table holds the factory of
// each kind id at (kind id - 0x1000); both are owned and live as long as the
// manager. Kind ids outside 0x1000..0xFFFF are refused, so the kinds table
// never grows past 61440 slots. The manager sits in slot hMakeMgr from the
// start of its construction and clears the slot when it goes.
#pragma once

#include "tarnw/MakeMgr.h"

class INameTree;
class IIndex;

// One row per framework control kind: its keyword, its kind id and its
// template factory. A row whose factory is null is not registered yet, and a
// template that uses its keyword stops at that line.
struct MAKEKIND {
  const char16_t* keyword;
  uint32_t kind;
  TPLFACTORY factory;
};

class CMakeMgr final : public IMObject {
 public:
  CMakeMgr();
  ~CMakeMgr() override;

  void* Msg(MSGDISPATCH) override;

  // False when the keyword tree or the kinds table could not be made.
  bool Complete() const noexcept { return m_pKeywords && m_pKinds; }

  // The framework's keywords, in the order they are registered.
  static const MAKEKIND* BuiltIns(uint32_t* count);

 private:
  void* OnRegister(const MSGS_MakeRegister* r);
  void* OnFromTemplate(const MSGS_MakeFromTemplate* r);

  INameTree* m_pKeywords = nullptr;
  IIndex* m_pKinds = nullptr;
  uint32_t m_nNextKind = MAKE_KIND_FREE;
};
