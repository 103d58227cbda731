#include "tarnc/DbMasterList.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

#include "object/DbStampsImpl.h"
#include "tarnc/GlobalPtrs.h"

namespace {

bool IsUndoable(CDbObject* p) { return AsBool(p->Msg(MSG_DbIsUndoable, 0)); }

// Erase notices are not sent to an object that is being edited.
void NoteErased(CDbObject* p) {
  p->Msg(MSG_DbSetErased, 1);
  if (!p->Msg(MSG_DbIsEdited, 0)) p->Msg(MSG_DbMLNotifyErased, 0);
}

void NoteUnerased(CDbObject* p) {
  p->Msg(MSG_DbSetErased, 0);
  p->Msg(MSG_DbMLNotifyUnerased, 0);
}

// The system lists' slots, cleared with the master list.
constexpr uint32_t kListSlots[] = {hControlList, hXPList,      hCommandList, hDocumentList,
                                   hImageList,   hIntFontList, hIntFaceList, hUIStyleList};

// Only an object stamped with a number the clock can still cross can change
// at a move: the master list keeps those by number (DbStampsImpl.h), so that
// a mark, an undo or a redo visits what its steps made or erased rather
// than the whole chain. One master list keeps the index, the one made last;
// user-interface thread only, as the list itself.
struct StampIndex {
  CDbMasterList* owner = nullptr;
  uint16_t floor = 0;
  uint16_t from = 0;   // where the clock stood before the move re-evaluated
  uint32_t walks = 0;  // walks under way: slots keep their numbers meanwhile
  bool compactDue = false;
  uint32_t deadSlots = 0;
  std::vector<CDbObject*> slots = {nullptr};  // slot 0 is never used
  std::unordered_map<CDbObject*, uint32_t> slotOf;
  std::vector<std::vector<uint32_t>> stamped;  // by number: the slots stamped with it
  std::vector<uint32_t> gathered;              // kept for its capacity

  void Add(CDbObject* p, uint16_t stamp) {
    auto [it, isNew] = slotOf.try_emplace(p, static_cast<uint32_t>(slots.size()));
    if (isNew) slots.push_back(p);
    if (stamped.size() <= stamp) stamped.resize(stamp + 1u);
    std::vector<uint32_t>& bucket = stamped[stamp];
    if (bucket.empty() || bucket.back() != it->second) bucket.push_back(it->second);
  }
  // The slots stamped with a number in [lo, hi], each once, in the order
  // they were first stamped.
  void Gather(uint32_t lo, uint32_t hi, std::vector<uint32_t>* out) const {
    out->clear();
    for (uint32_t n = lo; n <= hi && n < stamped.size(); ++n)
      out->insert(out->end(), stamped[n].begin(), stamped[n].end());
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }
  void Clear() {
    slots.assign(1, nullptr);
    slotOf.clear();
    stamped.clear();
    deadSlots = 0;
    compactDue = false;
  }
  // Nothing at or below the floor is crossed again.
  void RaiseFloor(uint16_t to) {
    floor = to;
    for (size_t n = 0; n <= floor && n < stamped.size(); ++n) std::vector<uint32_t>().swap(stamped[n]);
    compactDue = true;
  }
  bool Due() const {
    return walks == 0 && (compactDue || (deadSlots > 4096 && deadSlots > slots.size() / 2));
  }
  // Keeps of each bucket the objects still stamped with its number (stamps
  // reads an object's birth and death), and of the slots those a bucket names.
  template <class Stamps>
  void Compact(const Stamps& stamps) {
    std::vector<uint32_t> moved(slots.size(), 0);
    for (size_t n = 0; n < stamped.size(); ++n) {
      std::erase_if(stamped[n], [&](uint32_t slot) {
        if (!slots[slot]) return true;
        const auto [birth, death] = stamps(slots[slot]);
        return birth != n && death != n;
      });
      for (uint32_t slot : stamped[n]) moved[slot] = 1;
    }
    uint32_t next = 1;
    for (size_t slot = 1; slot < slots.size(); ++slot) {
      CDbObject* p = slots[slot];
      if (!p) continue;
      if (!moved[slot]) {
        slotOf.erase(p);
        continue;
      }
      moved[slot] = next;
      slotOf[p] = next;
      slots[next++] = p;
    }
    slots.resize(next);
    for (std::vector<uint32_t>& bucket : stamped)
      for (uint32_t& slot : bucket) slot = moved[slot];
    while (!stamped.empty() && stamped.back().empty()) stamped.pop_back();
    deadSlots = 0;
    compactDue = false;
  }
};
StampIndex g_stamps;

}  // namespace

void dbstamps::Note(CDbObject* p, uint16_t stamp) {
  // Numbers from a stand-in's clock are not ours to follow.
  if (!g_stamps.owner || pgp[hDbMasterList] != g_stamps.owner || stamp <= g_stamps.floor) return;
  g_stamps.Add(p, stamp);
}

void dbstamps::Forget(CDbObject* p) {
  if (g_stamps.slotOf.empty()) return;
  const auto it = g_stamps.slotOf.find(p);
  if (it == g_stamps.slotOf.end()) return;
  g_stamps.slots[it->second] = nullptr;
  g_stamps.slotOf.erase(it);
  ++g_stamps.deadSlots;
}

CDbMasterList::CDbMasterList() : CDbObject(nullptr, 0) {
  m_wBirth = 0;
  m_pParent = this;
  pgp[hDbMasterList] = this;
  // The registered list keeps the index; one made before it and still alive
  // is no longer reached through the slot.
  g_stamps.Clear();
  g_stamps.owner = this;
  g_stamps.floor = m_wFloor;
}

CDbMasterList::~CDbMasterList() {
  const bool bRegistered = pgp[hDbMasterList] == this;
  if (bRegistered) {
    for (uint32_t slot : kListSlots) pgp[slot] = nullptr;
  }
  while (CDbObject* p = m_pNext) {
    if (AsU32(p->Msg(MSG_DbOType, 0)) == DBOT_SCANMARKER) {
      // Its enumerator ends it; it only leaves the chain here.
      p->Unlink();
      p->m_pParent = nullptr;
      continue;
    }
    ReleaseLinked(p);
  }
  if (g_stamps.owner == this) {
    g_stamps.Clear();
    g_stamps.owner = nullptr;
  }
  m_pPrior = nullptr;
  m_pSLEnd = nullptr;
  if (bRegistered) pgp[hDbMasterList] = nullptr;
}

void* CDbMasterList::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(DBOT_MASTERLIST);
    case MSG_DbMLOpNow:
      return RtnU32(m_wNow);
    case MSG_DbMLMarkUndo:
      return OnMarkUndo();
    case MSG_DbMLUndo:
      return OnUndo();
    case MSG_DbMLRollbackUndo:
      return OnRollbackUndo();
    case MSG_DbMLRedo:
      return OnRedo();
    case MSG_DbMLRedoAll:
      return OnRedoAll();
    case MSG_DbMLFlip:
      return OnFlip();
    case MSG_DbMLPurge:
      return OnMLPurge();
    case MSG_DbMLMarkLimit:
      return OnMarkLimit();
    case MSG_DbMLDebugScan:
      return OnMLDebugScan();
  }
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) MSGFWDBASE(CDbObject);
  return IM_RTN_IGNORED;
}

// The clock moved from g_stamps.from to now: only an object stamped with a
// number between the two can have changed (alive at n means
// birth <= n < death), and only those that did are told.
void CDbMasterList::Reevaluate() {
  const uint16_t from = g_stamps.from, to = m_wNow;
  if (from == to || g_stamps.owner != this) return;
  // A notice may move the clock again: this walk keeps its own list.
  std::vector<uint32_t> gathered;
  gathered.swap(g_stamps.gathered);
  g_stamps.Gather(std::min(from, to) + 1u, std::max(from, to), &gathered);
  ++g_stamps.walks;
  IMObject* pKnown = nullptr;  // a parent found in the chain
  const auto inChain = [&](CDbObject* p) {
    // Every object of the chain has a prior, and its parents lead up to
    // this list through objects of the chain: as the chain's walks meet it.
    for (CDbObject* q = p; q != this;) {
      if (!q->m_pPrior) return false;
      if (q->m_pParent == this || (pKnown && q->m_pParent == pKnown)) {
        pKnown = p->m_pParent;
        return true;
      }
      CDbObject* pUp = AsDbObject(q->m_pParent);
      if (!pUp || pUp == q) return false;
      q = pUp;
    }
    return true;
  };
  for (uint32_t slot : gathered) {
    CDbObject* p = g_stamps.slots[slot];
    if (!p || !IsUndoable(p) || !inChain(p)) continue;
    const bool bWas = p->m_wBirth <= from && from < p->m_wDeath;
    const bool bIs = p->m_wBirth <= to && to < p->m_wDeath;
    if (bWas == bIs) continue;
    if (bIs) {
      NoteUnerased(p);
    } else {
      NoteErased(p);
    }
  }
  --g_stamps.walks;
  g_stamps.gathered.swap(gathered);
}

void CDbMasterList::DropRedo() {
  if (g_stamps.owner != this || g_stamps.stamped.size() <= m_wNow + 1u) return;
  std::vector<uint32_t> gathered;
  gathered.swap(g_stamps.gathered);
  g_stamps.Gather(m_wNow + 1u, static_cast<uint32_t>(g_stamps.stamped.size() - 1), &gathered);
  ++g_stamps.walks;
  const auto inChain = [this](CDbObject* p) {
    for (CDbObject* q = p; q != this;) {
      if (!q->m_pPrior) return false;
      CDbObject* pUp = AsDbObject(q->m_pParent);
      if (!pUp || pUp == q) return false;
      q = pUp;
    }
    return true;
  };
  for (uint32_t slot : gathered) {
    // Read the slot afresh: releasing a span ends the objects inside it.
    CDbObject* p = g_stamps.slots[slot];
    if (!p || !IsUndoable(p) || !inChain(p)) continue;
    if (p->m_wBirth > m_wNow) {
      NoteErased(p);
      ReleaseLinked(p);
    } else if (p->m_wDeath > m_wNow) {
      p->m_wDeath = DBOP_NEVER;
      NoteUnerased(p);
    }
  }
  --g_stamps.walks;
  g_stamps.gathered.swap(gathered);
  // What stays above now is what the walks pass over (objects that are not
  // undoable or not in the chain); it keeps its numbers.
  std::vector<std::vector<uint32_t>>& stamped = g_stamps.stamped;
  for (size_t n = m_wNow + 1u; n < stamped.size(); ++n) {
    std::erase_if(stamped[n], [&](uint32_t slot) {
      const CDbObject* p = g_stamps.slots[slot];
      return !p || (p->m_wBirth != n && p->m_wDeath != n);
    });
  }
  while (stamped.size() > m_wNow + 1u && stamped.back().empty()) stamped.pop_back();
}

void CDbMasterList::PurgeFrom(CDbObject* pStart, uint16_t now) {
  for (CDbObject* p = pStart; p;) {
    CDbObject* pNext = p->m_pNext;
    if (IsUndoable(p)) {
      if (now < p->m_wBirth || p->m_wDeath <= now) {
        p->Msg(MSG_DbSetErased, 1);
        pNext = p->SpanEnd()->m_pNext;
        ReleaseLinked(p);
      } else if (p->m_wDeath != DBOP_NEVER) {
        // Erased in a step that was undone: nothing can bring that step back.
        p->m_wDeath = DBOP_NEVER;
      }
    }
    p = pNext;
  }
}

void CDbMasterList::Advance() {
  if (m_wNow >= kRenumberAt) Renumber();
  ++m_wNow;
  if (g_stamps.owner == this && g_stamps.Due()) {
    g_stamps.Compact([](CDbObject* p) { return std::pair<uint16_t, uint16_t>(p->m_wBirth, p->m_wDeath); });
  }
}

void CDbMasterList::Renumber() {
  // Only the steps from base on can still be undone; below it every number
  // means the same, so all of them become 1 and base becomes the floor.
  const auto base = std::max<uint16_t>(m_wFloor, static_cast<uint16_t>(m_wNow - kUndoKept));
  for (CDbObject* p = m_pNext; p;) {
    CDbObject* pNext = p->m_pNext;
    if (p->m_wDeath <= base && IsUndoable(p)) {
      // Erased before every step that can be undone: gone for good.
      p->Msg(MSG_DbSetErased, 1);
      pNext = p->SpanEnd()->m_pNext;
      ReleaseLinked(p);
    }
    p = pNext;
  }
  auto moved = [base](uint16_t n) -> uint16_t {
    if (n == 0 || n == DBOP_NEVER) return n;
    return n <= base ? 1 : static_cast<uint16_t>(n - base + 1);
  };
  for (CDbObject* p = this; p; p = p->m_pNext) {
    p->m_wBirth = moved(p->m_wBirth);
    p->m_wDeath = moved(p->m_wDeath);
  }
  m_wNow = moved(m_wNow);
  m_wFloor = 1;
  m_wRedoLimit = moved(m_wRedoLimit);
  // Every number moved: the index is made again from the chain.
  if (g_stamps.owner != this) return;
  g_stamps.Clear();
  g_stamps.floor = m_wFloor;
  for (CDbObject* p = m_pNext; p; p = p->m_pNext) {
    if (p->m_wBirth > m_wFloor) g_stamps.Add(p, p->m_wBirth);
    if (p->m_wDeath > m_wFloor && p->m_wDeath != DBOP_NEVER) g_stamps.Add(p, p->m_wDeath);
  }
}

void* CDbMasterList::OnMarkUndo() {
  DropRedo();
  Advance();
  m_wRedoLimit = m_wNow;
  m_bLastWasUndo = false;
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnUndo() {
  m_bLastWasUndo = true;
  if (m_wNow > m_wFloor) {
    g_stamps.from = m_wNow--;
    Reevaluate();
  }
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnRollbackUndo() {
  OnUndo();
  OnMarkUndo();
  --m_wNow;
  m_wRedoLimit = m_wNow;
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnRedo() {
  m_bLastWasUndo = false;
  if (m_wRedoLimit != DBOP_NEVER && m_wNow < m_wRedoLimit) {
    g_stamps.from = m_wNow++;
    Reevaluate();
  }
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnRedoAll() {
  m_bLastWasUndo = false;
  if (m_wRedoLimit != DBOP_NEVER && m_wNow < m_wRedoLimit) {
    g_stamps.from = m_wNow;
    m_wNow = m_wRedoLimit;
    Reevaluate();
  }
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnFlip() { return m_bLastWasUndo ? OnRedo() : OnUndo(); }

void* CDbMasterList::OnMLPurge() {
  PurgeFrom(m_pNext, m_wNow);
  Advance();
  m_wFloor = m_wRedoLimit = m_wNow;
  if (g_stamps.owner == this) g_stamps.RaiseFloor(m_wFloor);
  m_bLastWasUndo = false;
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnMarkLimit() {
  // What could be redone goes first; otherwise an undone object would be
  // alive again at the new number and come back on the next undo.
  DropRedo();
  Advance();
  m_wFloor = m_wRedoLimit = m_wNow;
  if (g_stamps.owner == this) g_stamps.RaiseFloor(m_wFloor);
  m_bLastWasUndo = false;
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnMLDebugScan() {
  for (CDbObject* p = this; p; p = p->m_pNext) {
    assert(!p->m_pNext || p->m_pNext->m_pPrior == p);
  }
  return IM_RTN_NOTHING;
}
