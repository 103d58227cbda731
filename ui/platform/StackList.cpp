/*
 * Keeps window records in one vector and the stacking order, front first, in another; both hold
 * the same ids. Add, Raise, PlaceBelow and SetTopmost make a rough edit, then Normalise restores
 * the band and owner rules, so a requested position may not survive. Remove skips that pass, since
 * taking a window out leaves the others' relative order intact.
 */
#include <algorithm>

#include "platform/StackListImpl.h"

namespace wplat {

const StackList::Entry* StackList::Find(WinId win) const {
  for (const Entry& e : m_entries) {
    if (e.win == win) return &e;
  }
  return nullptr;
}

bool StackList::Topmost(WinId win) const {
  const Entry* e = Find(win);
  return e && e->topmost;
}

WinId StackList::Owner(WinId win) const {
  const Entry* e = Find(win);
  return e ? e->owner : 0;
}

void StackList::Add(WinId win, WinId owner, bool topmost) {
  if (Find(win)) return;
  // An owner not yet listed is stored as 0, so owners must be added first; this also rules out
  // ownership cycles.
  m_entries.push_back(Entry{win, Find(owner) ? owner : 0, topmost});
  m_order.push_back(win);
  Normalise();
}

void StackList::Remove(WinId win) {
  std::erase_if(m_entries, [win](const Entry& e) { return e.win == win; });
  std::erase(m_order, win);
  for (Entry& e : m_entries) {
    if (e.owner == win) e.owner = 0;
  }
}

void StackList::Raise(WinId win) {
  if (!Find(win)) return;
  std::erase(m_order, win);
  m_order.insert(m_order.begin(), win);
  Normalise();
}

bool StackList::PlaceBelow(WinId win, WinId above) {
  if (!Find(win) || win == above || (above && !Find(above))) return false;
  std::erase(m_order, win);
  // Looked up after the erase, which would invalidate the iterator; a zero above means the front.
  auto at = above ? std::next(std::find(m_order.begin(), m_order.end(), above)) : m_order.begin();
  m_order.insert(at, win);
  Normalise();
  return true;
}

void StackList::SetTopmost(WinId win, bool topmost) {
  for (Entry& e : m_entries) {
    if (e.win == win) e.topmost = topmost;
  }
  Raise(win);
}

void StackList::Normalise() {
  std::stable_partition(m_order.begin(), m_order.end(), [this](WinId id) { return Topmost(id); });
  // Each pass lifts one owned window; owner chains are finite, so this ends.
  for (size_t pass = 0; pass <= m_order.size() * m_order.size(); ++pass) {
    bool moved = false;
    for (size_t i = 0; i < m_order.size() && !moved; ++i) {
      const WinId owner = Owner(m_order[i]);
      if (!owner || Topmost(owner) != Topmost(m_order[i])) continue;
      const size_t oi =
          static_cast<size_t>(std::find(m_order.begin(), m_order.end(), owner) - m_order.begin());
      if (oi < i) {
        const WinId id = m_order[i];
        m_order.erase(m_order.begin() + static_cast<ptrdiff_t>(i));
        // Inserting at the owner's index pushes the owner down one: with C owned by A, A B C
        // becomes C A B.
        m_order.insert(m_order.begin() + static_cast<ptrdiff_t>(oi), id);
        moved = true;
      }
    }
    if (!moved) break;
  }
}

}  // namespace wplat
