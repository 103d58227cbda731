/*
 * Keeps the pairs of owner and item and, on MSG_WMgrCloseOwned, closes or releases what one owner
 * registered. The handlers check their message data and go through Add and Remove, which match on
 * both pointers. The two window variants first ask the item for its window and store or remove
 * that instead.
 */
#include <algorithm>

#include "shell/CloseListImpl.h"
#include "tarnw/Window.h"

void* CCloseList::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_WMgrCloseOwned:
      return OnCloseOwned(MPARMPTR(IMObject*));
    case MSG_WMgrCloseListAdd:
      return OnAdd(MPARMPTR(const MSGS_WMgrPair*));
    case MSG_WMgrCloseListRemove:
      return OnRemove(MPARMPTR(const MSGS_WMgrPair*));
    case MSG_WMgrCloseListAddWin:
      return OnAddWin(MPARMPTR(const MSGS_WMgrPair*));
    case MSG_WMgrCloseListRemoveWin:
      return OnRemoveWin(MPARMPTR(const MSGS_WMgrPair*));
  }
  return IM_RTN_IGNORED;
}

bool CCloseList::Add(IMObject* owner, IMObject* item) {
  const bool known = std::any_of(m_pairs.begin(), m_pairs.end(),
                                 [&](const MSGS_WMgrPair& e) { return e.owner == owner && e.item == item; });
  // A pair already listed is not added again but still counts as success, so one Remove is enough
  // to drop it.
  if (!known) m_pairs.push_back({owner, item});
  return true;
}

bool CCloseList::Remove(IMObject* owner, IMObject* item) {
  auto it = std::find_if(m_pairs.begin(), m_pairs.end(),
                         [&](const MSGS_WMgrPair& e) { return e.owner == owner && e.item == item; });
  if (it == m_pairs.end()) return false;
  m_pairs.erase(it);
  return true;
}

void CCloseList::Forget(IMObject* obj) {
  std::erase_if(m_pairs, [obj](const MSGS_WMgrPair& e) { return e.owner == obj || e.item == obj; });
}

void* CCloseList::OnCloseOwned(IMObject* owner) {
  // Closing an item may change the list (a window closes what it registered),
  // so each round searches from the start and removes the pair by value.
  for (;;) {
    auto it = std::find_if(m_pairs.begin(), m_pairs.end(),
                           [&](const MSGS_WMgrPair& e) { return e.owner == owner; });
    if (it == m_pairs.end()) return IM_RTN_NOTHING;
    // The copy is needed because erase invalidates the iterator. Erasing before the item is told
    // means that each round shortens the list, and an item that removes itself meanwhile finds
    // nothing left to remove.
    const MSGS_WMgrPair pair = *it;
    m_pairs.erase(it);
    // Windows are asked to close; any other item has a reference released.
    if (AsU32(pair.item->Msg(MSG_DbOType, 0)) == CTLTYPE_WINDOW)
      pair.item->Msg(MSG_WinClose, 0);
    else
      pair.item->Release();
  }
}

void* CCloseList::OnAdd(const MSGS_WMgrPair* p) {
  if (p && p->owner && p->item) Add(p->owner, p->item);
  return IM_RTN_NOTHING;
}

void* CCloseList::OnRemove(const MSGS_WMgrPair* p) { return RtnBool(p && Remove(p->owner, p->item)); }

void* CCloseList::OnAddWin(const MSGS_WMgrPair* p) {
  if (!p || !p->owner || !p->item) return RtnBool(false);
  IMObject* win = static_cast<IMObject*>(p->item->Msg(MSG_CtlGetWindow, 0));
  // An item without a window registers nothing, and the caller learns it from the false.
  if (!win) return RtnBool(false);
  return RtnBool(Add(p->owner, win));
}

void* CCloseList::OnRemoveWin(const MSGS_WMgrPair* p) {
  if (!p || !p->item) return RtnBool(false);
  IMObject* win = static_cast<IMObject*>(p->item->Msg(MSG_CtlGetWindow, 0));
  return RtnBool(win && Remove(p->owner, win));
}
