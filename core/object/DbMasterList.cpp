#include "tarnc/DbMasterList.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "object/DbNotesImpl.h"
#include "object/DbStampsImpl.h"
#include "tarnc/GlobalPtrs.h"

namespace {

bool IsUndoable(CDbObject* p) { return AsBool(p->Msg(MSG_DbIsUndoable, 0)); }

// The object whose erased flag is being set along with its numbers: the
// master list's notices and an erasure do not make it a stray.
CDbObject* g_telling = nullptr;

// Counts what may have left objects a purge acts on (dbstamps::NotePurgeable).
// A purge that finds it where its list's last walk of the whole chain left it
// has nothing to do: that walk released every undoable object not alive at
// now and mended every one erased in an undone step, and since then births
// were stamped no later than now.
uint64_t g_purgeable = 1;
// The list whose last walk of the whole chain began at g_purgedAt.
const CDbMasterList* g_purgedBy = nullptr;
uint64_t g_purgedAt = 0;

void TellErased(CDbObject* p, bool bErased) {
  dbstamps::Telling telling(p);
  p->Msg(MSG_DbSetErased, MpBool(bErased));
}

// Erase notices are not sent to an object that is being edited.
void NoteErased(CDbObject* p) {
  TellErased(p, true);
  if (!p->Msg(MSG_DbIsEdited, 0)) p->Msg(MSG_DbMLNotifyErased, 0);
}

void NoteUnerased(CDbObject* p) {
  TellErased(p, false);
  p->Msg(MSG_DbMLNotifyUnerased, 0);
}

// The system lists' slots, cleared with the master list.
constexpr uint32_t kListSlots[] = {hControlList, hXPList,      hCommandList, hDocumentList,
                                   hImageList,   hIntFontList, hIntFaceList, hUIStyleList};

// Only an object stamped with a number the clock crosses can change at a
// move, besides one whose erased flag someone else set: the registered
// master list keeps both (DbStampsImpl.h), so that a mark, an undo or a redo
// visits what its steps made or erased rather than the whole chain.
// User-interface thread only, as the list itself.
struct StampIndex {
  CDbMasterList* owner = nullptr;  // null: no index, walks go over the chain
  uint16_t floor = 0;
  uint16_t from = 0;   // where the clock stood before the move re-evaluated
  uint32_t walks = 0;  // walks under way: slots keep their numbers meanwhile
  bool compactDue = false;
  uint32_t deadSlots = 0;
  std::vector<CDbObject*> slots = {nullptr};   // slot 0 is never used
  std::vector<uint8_t> isStray = {0};          // by slot
  std::vector<std::vector<uint32_t>> stamped;  // by number: the slots stamped with it
  std::vector<uint32_t> strays;
  std::vector<uint32_t> spare;  // a gathering buffer kept for its capacity

  // The object in a slot a walk gathered, null when it ended (or the index
  // was dropped meanwhile).
  CDbObject* At(uint32_t slot) const { return slot < slots.size() ? slots[slot] : nullptr; }
  uint32_t SlotFor(CDbObject* p) {
    if (const uint32_t slot = dbnotes::Records::StampSlot(p)) {
      assert(slot < slots.size() && slots[slot] == p);
      return slot;
    }
    const auto slot = static_cast<uint32_t>(slots.size());
    dbnotes::Records::SetStampSlot(p, slot);
    slots.push_back(p);
    isStray.push_back(0);
    return slot;
  }
  void Add(CDbObject* p, uint16_t stamp) {
    const uint32_t slot = SlotFor(p);
    if (stamped.size() <= stamp) stamped.resize(stamp + 1u);
    std::vector<uint32_t>& bucket = stamped[stamp];
    if (bucket.empty() || bucket.back() != slot) bucket.push_back(slot);
  }
  void AddStray(CDbObject* p) {
    const uint32_t slot = SlotFor(p);
    if (isStray[slot]) return;
    isStray[slot] = 1;
    strays.push_back(slot);
  }
  // The slots stamped with a number in [lo, hi], each once, in the order
  // they were first noted.
  void Gather(uint32_t lo, uint32_t hi, std::vector<uint32_t>* out) const {
    out->clear();
    for (uint32_t n = lo; n <= hi && n < stamped.size(); ++n)
      out->insert(out->end(), stamped[n].begin(), stamped[n].end());
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }
  // The objects still held lose their slots.
  void Clear() {
    for (CDbObject* p : slots)
      if (p) dbnotes::Records::SetStampSlot(p, 0);
    slots.assign(1, nullptr);
    isStray.assign(1, 0);
    stamped.clear();
    strays.clear();
    deadSlots = 0;
    compactDue = false;
  }
  void Drop() {
    Clear();
    owner = nullptr;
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
  // Keeps of each bucket the objects still stamped with its number, and of
  // the slots those that a bucket or the strays name.
  void Compact(uint16_t (*birth)(const CDbObject*), uint16_t (*death)(const CDbObject*)) {
    std::vector<uint32_t> moved(slots.size(), 0);
    for (size_t n = 0; n < stamped.size(); ++n) {
      std::erase_if(stamped[n], [&](uint32_t slot) {
        const CDbObject* p = slots[slot];
        return !p || (birth(p) != n && death(p) != n);
      });
      for (uint32_t slot : stamped[n]) moved[slot] = 1;
    }
    std::erase_if(strays, [&](uint32_t slot) { return !slots[slot]; });
    for (uint32_t slot : strays) moved[slot] = 1;
    uint32_t next = 1;
    for (size_t slot = 1; slot < slots.size(); ++slot) {
      CDbObject* p = slots[slot];
      if (!p) continue;
      if (!moved[slot]) {
        dbnotes::Records::SetStampSlot(p, 0);
        continue;
      }
      moved[slot] = next;
      dbnotes::Records::SetStampSlot(p, next);
      isStray[next] = isStray[slot];
      slots[next++] = p;
    }
    slots.resize(next);
    isStray.resize(next);
    for (std::vector<uint32_t>& bucket : stamped)
      for (uint32_t& slot : bucket) slot = moved[slot];
    for (uint32_t& slot : strays) slot = moved[slot];
    while (!stamped.empty() && stamped.back().empty()) stamped.pop_back();
    deadSlots = 0;
    compactDue = false;
  }
};
StampIndex g_stamps;

// A walk keeps its own list of slots: a notice may move the clock again.
class StampWalk {
 public:
  StampWalk() {
    m_slots.swap(g_stamps.spare);
    ++g_stamps.walks;
  }
  ~StampWalk() {
    --g_stamps.walks;
    m_slots.clear();
    if (m_slots.capacity() > g_stamps.spare.capacity()) g_stamps.spare.swap(m_slots);
  }
  StampWalk(const StampWalk&) = delete;
  StampWalk& operator=(const StampWalk&) = delete;
  std::vector<uint32_t>& Slots() { return m_slots; }

 private:
  std::vector<uint32_t> m_slots;
};

// What the chain checks read of an object; the master list reads them for
// these helpers, being the objects' friend.
struct StampLinks {
  CDbObject* prior;
  IMObject* parent;
  uint16_t birth;
};

// A walk of the whole chain from ml would meet p: p is linked, and so is
// every parent up to the list (an object taken out of a list takes its span
// with it, the children keeping their links among themselves).
// `known`, when given, is a parent found linked by an earlier call while
// nothing moved: the walk up stops there, as most objects share a parent.
template <class Links>
bool StampInChain(CDbObject* p, CDbObject* ml, Links links, IMObject** known = nullptr) {
  for (CDbObject* q = p; q != ml;) {
    const StampLinks l = links(q);
    if (!l.prior) return false;
    if (known && *known && l.parent == *known) return true;
    CDbObject* pUp = CDbObject::AsDbObject(l.parent);
    if (!pUp || pUp == q) return false;
    q = pUp;
  }
  if (known && p != ml) *known = links(p).parent;
  return true;
}

// A walk of the whole chain passes over the span of an undoable object it
// releases: p lies in one when an undoable parent was born after now.
template <class Links>
bool StampInDroppedSpan(CDbObject* p, CDbObject* ml, uint16_t now, Links links) {
  for (CDbObject* q = CDbObject::AsDbObject(links(p).parent); q && q != ml;) {
    const StampLinks l = links(q);
    if (l.birth > now && IsUndoable(q)) return true;
    CDbObject* pUp = CDbObject::AsDbObject(l.parent);
    if (pUp == q) break;
    q = pUp;
  }
  return false;
}

}  // namespace

// Whatever stands in the master-list slot when p is stamped (a relay that
// counts the marks, a stand-in with a clock of its own), p is held under the
// number it carries: that number is what a move compares.
void dbstamps::Note(CDbObject* p, uint16_t stamp) {
  if (g_stamps.owner && stamp > g_stamps.floor) g_stamps.Add(p, stamp);
}

void dbstamps::NotePurgeable() { ++g_purgeable; }

void dbstamps::NoteFlag(CDbObject* p) {
  if (g_stamps.owner && p != g_telling) g_stamps.AddStray(p);
}

dbstamps::Telling::Telling(CDbObject* p) : m_pOuter(g_telling) { g_telling = p; }
dbstamps::Telling::~Telling() { g_telling = m_pOuter; }

void dbstamps::Forget(CDbObject* p) {
  const uint32_t slot = dbnotes::Records::StampSlot(p);
  if (!slot) return;
  assert(slot < g_stamps.slots.size() && g_stamps.slots[slot] == p);
  g_stamps.slots[slot] = nullptr;
  dbnotes::Records::SetStampSlot(p, 0);
  ++g_stamps.deadSlots;
}

CDbMasterList::CDbMasterList() : CDbObject(nullptr, 0) {
  m_wBirth = 0;
  // Objects stamped by the clock of the list registered before keep numbers
  // this one has not walked.
  dbstamps::NotePurgeable();
  m_pParent = this;
  pgp[hDbMasterList] = this;
  // The registered list keeps the index; one made before it and still
  // alive walks its chain from now on.
  g_stamps.Clear();
  g_stamps.owner = this;
  g_stamps.floor = m_wFloor;
}

CDbMasterList::~CDbMasterList() {
  if (g_stamps.owner == this) g_stamps.Drop();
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

// The clock moved from g_stamps.from to now.
void CDbMasterList::Reevaluate() {
  if (g_stamps.owner != this) {
    for (CDbObject* p = m_pNext; p;) {
      CDbObject* pNext = p->m_pNext;
      if (IsUndoable(p)) {
        if (p->m_wBirth <= m_wNow && m_wNow < p->m_wDeath) {
          NoteUnerased(p);
        } else {
          NoteErased(p);
        }
      }
      p = pNext;
    }
    return;
  }
  // Only an object stamped with a number between the two stands of the
  // clock can have changed (alive at n means birth <= n < death), besides
  // the strays, which are told their state whether it changed or not.
  const uint16_t from = g_stamps.from, to = m_wNow;
  const auto links = [](CDbObject* q) { return StampLinks{q->m_pPrior, q->m_pParent, q->m_wBirth}; };
  StampWalk walk;
  std::vector<uint32_t>& slots = walk.Slots();
  if (from != to) g_stamps.Gather(std::min(from, to) + 1u, std::max(from, to), &slots);
  const size_t nStamped = slots.size();
  slots.insert(slots.end(), g_stamps.strays.begin(), g_stamps.strays.end());
  // Erased and unerased are told apart, erasures first: an object that took
  // over another's place and id then leaves the id to the one that has it
  // at the new number, whichever of the two the chain holds first. Those to
  // be told stay at the front of the gathered slots, each slot doubled with
  // its new state in the low bit, so that no second list grows with them.
  size_t nTold = 0;
  IMObject* linkedParent = nullptr;  // nothing moves while the slots are read
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint32_t slot = slots[i];
    const bool bStray = slot < g_stamps.isStray.size() && g_stamps.isStray[slot] != 0;
    // A stray met among the stamped is told once, as a stray.
    if (i < nStamped && bStray) continue;
    CDbObject* p = g_stamps.At(slot);
    if (!p || !IsUndoable(p) || !StampInChain(p, this, links, &linkedParent)) continue;
    const bool bWas = p->m_wBirth <= from && from < p->m_wDeath;
    const bool bIs = p->m_wBirth <= to && to < p->m_wDeath;
    if (bWas == bIs && !bStray) continue;
    assert(slot < 0x80000000u);
    slots[nTold++] = slot * 2 + (bIs ? 1 : 0);
  }
  slots.resize(nTold);
  for (uint32_t slot : g_stamps.strays) g_stamps.isStray[slot] = 0;
  g_stamps.strays.clear();
  // Read each slot afresh: a notice may end other objects.
  for (uint32_t told : slots)
    if (CDbObject* p = (told & 1) ? nullptr : g_stamps.At(told / 2)) NoteErased(p);
  for (uint32_t told : slots)
    if (CDbObject* p = (told & 1) ? g_stamps.At(told / 2) : nullptr) NoteUnerased(p);
}

void CDbMasterList::DropRedo() {
  if (g_stamps.owner != this) {
    for (CDbObject* p = m_pNext; p;) {
      CDbObject* pNext = p->m_pNext;
      if (IsUndoable(p)) {
        if (p->m_wBirth > m_wNow) {
          NoteErased(p);
          pNext = p->SpanEnd()->m_pNext;
          ReleaseLinked(p);
        } else if (p->m_wDeath > m_wNow) {
          p->m_wDeath = DBOP_NEVER;
          NoteUnerased(p);
        }
      }
      p = pNext;
    }
    return;
  }
  std::vector<std::vector<uint32_t>>& stamped = g_stamps.stamped;
  if (stamped.size() <= m_wNow + 1u && g_stamps.strays.empty()) return;
  // What was made or erased after now, and the strays: a living object that
  // nothing undid and nobody set aside has nothing to drop or to be told.
  {
    const auto links = [](CDbObject* q) { return StampLinks{q->m_pPrior, q->m_pParent, q->m_wBirth}; };
    StampWalk walk;
    std::vector<uint32_t>& slots = walk.Slots();
    g_stamps.Gather(m_wNow + 1u, static_cast<uint32_t>(stamped.size() - 1), &slots);
    const size_t nStamped = slots.size();
    slots.insert(slots.end(), g_stamps.strays.begin(), g_stamps.strays.end());
    g_stamps.strays.clear();
    for (size_t i = 0; i < slots.size(); ++i) {
      const uint32_t slot = slots[i];
      // Read the slot afresh: releasing a span ends the objects inside it.
      CDbObject* p = g_stamps.At(slot);
      const bool bStray = i >= nStamped;
      if (bStray) {
        if (!p || !g_stamps.isStray[slot]) continue;  // ended, or told among the stamped
        g_stamps.isStray[slot] = 0;
      }
      if (!p || !IsUndoable(p) || !StampInChain(p, this, links) || StampInDroppedSpan(p, this, m_wNow, links))
        continue;
      if (p->m_wBirth > m_wNow) {
        NoteErased(p);
        ReleaseLinked(p);
      } else if (p->m_wDeath > m_wNow) {
        // Revived for good; a living stray is told it lives, as every living
        // object was at a mark. A dead stray waits for the next undo or redo.
        if (p->m_wDeath != DBOP_NEVER) {
          p->m_wDeath = DBOP_NEVER;
        } else if (!bStray && !g_stamps.isStray[slot]) {
          continue;
        }
        if (!bStray) g_stamps.isStray[slot] = 0;
        NoteUnerased(p);
      } else if (bStray && g_stamps.At(slot) == p) {
        g_stamps.AddStray(p);
      }
    }
  }
  // What stays above now is what the walk passed over (objects that are
  // not undoable or not in the chain); it keeps its numbers.
  if (g_stamps.owner != this) return;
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
    g_stamps.Compact([](const CDbObject* p) { return p->m_wBirth; },
                     [](const CDbObject* p) { return p->m_wDeath; });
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
  dbstamps::NotePurgeable();
  m_wRedoLimit = moved(m_wRedoLimit);
  // Every number moved: the index is made again from the chain, the strays
  // kept. A walk under way holds slots of the old index: the list then walks
  // its chain from now on.
  if (g_stamps.owner != this) return;
  if (g_stamps.walks) {
    g_stamps.Drop();
    return;
  }
  std::vector<CDbObject*> strays;
  for (uint32_t slot : g_stamps.strays)
    if (CDbObject* p = g_stamps.slots[slot]) strays.push_back(p);
  g_stamps.Clear();
  g_stamps.floor = m_wFloor;
  for (CDbObject* p = m_pNext; p; p = p->m_pNext) {
    if (p->m_wBirth > m_wFloor) g_stamps.Add(p, p->m_wBirth);
    if (p->m_wDeath > m_wFloor && p->m_wDeath != DBOP_NEVER) g_stamps.Add(p, p->m_wDeath);
  }
  for (CDbObject* p : strays) g_stamps.AddStray(p);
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
    dbstamps::NotePurgeable();
    g_stamps.from = m_wNow--;
    Reevaluate();
  }
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnRollbackUndo() {
  OnUndo();
  OnMarkUndo();
  dbstamps::NotePurgeable();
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
  // Only the registered list's clock stamps births; another list walks.
  const bool registered = pgp[hDbMasterList] == this;
  const uint64_t before = g_purgeable;
  if (!registered || g_purgedBy != this || g_purgedAt != before) PurgeFrom(m_pNext, m_wNow);
  // What the walk itself set off is found by the next purge.
  g_purgedBy = registered ? this : nullptr;
  g_purgedAt = before;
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
