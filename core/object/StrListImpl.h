// CStrList, the string list behind IStrList.
#pragma once

#include "tarnc/StrList.h"

class CStrList final : public IStrList {
 public:
  static constexpr uint32_t kFirstCap = 5200;  // bytes
  static constexpr uint32_t kGrowStep = 512;   // bytes

  // An empty list, or null when no memory was left.
  static CStrList* Make();

  ~CStrList() override;
  void* Msg(MSGDISPATCH) override;

  char16_t* m_pBuf = nullptr;  // items, each with its zero unit, then the end item
  uint32_t m_nCap = 0;         // bytes
  uint32_t m_nUsed = 2;        // bytes: items, terminators and the end item
  uint32_t m_nCount = 0;

 private:
  CStrList() = default;
  uint32_t EndUnit() const { return m_nUsed / 2 - 1; }  // where the end item sits
  uint32_t UnitOf(uint32_t index) const;                // start of item index <= count
  // Makes room for n more units; false, with the list unchanged, when the
  // buffer can't grow.
  bool Reserve(uint32_t n);
  bool InsertUnits(uint32_t index, const char16_t* text, uint32_t n);
  void RemoveItem(uint32_t index);

  void OnClear();
  IStrList* OnDup();
  char16_t* OnGet(uint32_t index);
  uint32_t OnAdd(const char16_t* text);
  uint32_t OnAppendToLast(const char16_t* text);
  void OnRemove(uint32_t index);
  char16_t* OnNext(const char16_t* item);
  uint32_t OnInsert(const MSGS_SLInsert* r);
  bool OnSwap(const MSGS_SLSwap* r);
  bool OnMove(const MSGS_SLMove* r);
};
