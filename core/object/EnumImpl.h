// CEnum, a named enumeration, and CEnumMgr, which keeps them by name.
#pragma once

#include "tarnc/Enum.h"
#include "tarnc/NameTree.h"
#include "tarnc/Str.h"

class CEnum final : public IEnum {
 public:
  static CEnum* Make(const char16_t* name, const char16_t* names, const int32_t* values);

  ~CEnum() override;
  void* Msg(MSGDISPATCH) override;

  IStr* m_pName = nullptr;
  IStr* m_pAltName = nullptr;
  const char16_t* m_pNames = nullptr;
  const char16_t* m_pAltNames = nullptr;
  const int32_t* m_pValues = nullptr;  // null: a name's value is its position

 private:
  CEnum() = default;
  void OnGetLists(const MSGS_EnumGetLists* r);
  void OnSetLists(const MSGS_EnumSetLists* r);
};

class CEnumMgr final : public IEnumMgr {
 public:
  static CEnumMgr* Make();

  ~CEnumMgr() override;
  void* Msg(MSGDISPATCH) override;

  INameTree* m_pEnums = nullptr;  // owns its CEnum values

 private:
  CEnumMgr() = default;
  IEnum* OnRegister(const MSGS_EnumRegister* r);
};
