// CSelSet, the selection set behind ISelSet.
#pragma once

#include "object/SelSetIndexImpl.h"
#include "tarnc/SelSet.h"

class CSelSet final : public ISelSet {
 public:
  // An empty set with room for SS_GROWSTEP entries, or null.
  static CSelSet* Make(IDocFile* pDoc);

  ~CSelSet() override;
  void* Msg(MSGDISPATCH) override;

 private:
  explicit CSelSet(IDocFile* pDoc) : m_pDoc(pDoc) {}

  // Room for n more entries; false, with the set unchanged, when the block
  // cannot grow.
  bool Reserve(uint32_t n);
  // The index answers lookups only while no caller holds the entries: once
  // MSG_SSItems handed them out, any entry may change behind its back, and
  // lookups scan until the block moves and the entries are indexed anew.
  bool Indexed() const;
  // Room must have been made.
  void Append(IMObject* p);
  uint32_t IndexOf(IMObject* p);
  // Puts pNew into the entry at i, the first of its object.
  void Put(uint32_t i, IMObject* pNew);
  // Sends every non-null member msg with arg.
  void SendMembers(MSGID msg, MPPTR arg);

  void* OnAdd(IMObject* p);
  void* OnAddSelected(IDbEnumObj* pEnum);
  void* OnRemove(IMObject* p);
  void* OnReplace(const MSGS_SSReplace* r);
  void* OnApply(const MSGS_SSApply* r);
  void* OnNext();
  bool OnLoadIds(IBDScan* scan, IMObject* owner);
  void* OnSaveIds(uint8_t* pOut);
  void* OnClear();
  void* OnAddAll(MPPTR mp);

  IDocFile* m_pDoc;
  IMObject** m_ppItems = nullptr;
  uint32_t m_nCount = 0;
  uint32_t m_nCapacity = 0;
  uint32_t m_nGrow = SS_GROWSTEP;
  uint32_t m_nCursor = 0;
  CSelSetIndex m_index;
  bool m_bItemsOut = false;  // MSG_SSItems handed out the block
};
