// CIndex, the integer index behind IIndex.
#pragma once

#include "tarnc/Array.h"
#include "tarnc/Index.h"

class CIndex final : public IIndex {
 public:
  // An index of size empty slots, or null when no memory was left.
  static CIndex* Make(uint32_t size, uint32_t grow);

  // The size that holds slot s: the next multiple of grow above s, reckoned
  // so that it can't wrap below s.
  static uint32_t GrowSize(uint32_t s, uint32_t grow);

  ~CIndex() override;
  void* Msg(MSGDISPATCH) override;

  void** m_ppSlots = nullptr;  // empty slots are null
  uint32_t m_nSize = 0;
  uint32_t m_nGrow = 1;
  IArray* m_pWatchers = nullptr;  // MSGS_IdxWatch entries

 private:
  CIndex() = default;
  // Makes room for slot s; false, with the table unchanged, when that failed.
  bool GrowFor(uint32_t s);
  void Notify(uint32_t slot, uint32_t event);

  void* OnGet(uint32_t slot);
  bool OnSet(const MSGS_IdxSet* r);
  uint32_t OnFind(void* object);
  void OnDelete(uint32_t slot);
  IIndex* OnDup();
  void OnReset();
  bool OnAdd(const MSGS_IdxSet* r);
  bool OnReplace(const MSGS_IdxSet* r);
  void* OnSendMsg(const MSGS_IdxSendMsg* r);
  bool OnWatch(const MSGS_IdxWatch* r);
  void OnUnwatch(const MSGS_IdxUnwatch* r);
  bool OnMove(const MSGS_IdxMove* r);
  bool OnSwap(const MSGS_IdxSwap* r);
};
