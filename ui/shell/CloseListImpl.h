// The close list: pairs {owner, item} registered by objects that open windows
// or make objects for another, so that the owner can close them all in one
// call. Pairs are unique; the list holds no references.
#pragma once

#include <vector>

#include "tarnw/WinMgr.h"

class CCloseList : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override;
  // Drops every pair that holds obj as owner or item: obj is going.
  void Forget(IMObject* obj);

 private:
  void* OnCloseOwned(IMObject* owner);
  void* OnAdd(const MSGS_WMgrPair* p);
  void* OnRemove(const MSGS_WMgrPair* p);
  void* OnAddWin(const MSGS_WMgrPair* p);
  void* OnRemoveWin(const MSGS_WMgrPair* p);
  bool Add(IMObject* owner, IMObject* item);
  bool Remove(IMObject* owner, IMObject* item);

  std::vector<MSGS_WMgrPair> m_pairs;
};
