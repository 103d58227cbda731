#include "tarnc/DbMasterList.h"

#include <algorithm>
#include <cassert>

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

}  // namespace

CDbMasterList::CDbMasterList() : CDbObject(nullptr, 0) {
  m_wBirth = 0;
  m_pParent = this;
  pgp[hDbMasterList] = this;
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

void CDbMasterList::Reevaluate() {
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
}

void CDbMasterList::DropRedo() {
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
    --m_wNow;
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
    ++m_wNow;
    Reevaluate();
  }
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnRedoAll() {
  m_bLastWasUndo = false;
  if (m_wRedoLimit != DBOP_NEVER && m_wNow < m_wRedoLimit) {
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
  m_bLastWasUndo = false;
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnMarkLimit() {
  // What could be redone goes first; otherwise an undone object would be
  // alive again at the new number and come back on the next undo.
  DropRedo();
  Advance();
  m_wFloor = m_wRedoLimit = m_wNow;
  m_bLastWasUndo = false;
  return IM_RTN_NOTHING;
}

void* CDbMasterList::OnMLDebugScan() {
  for (CDbObject* p = this; p; p = p->m_pNext) {
    assert(!p->m_pNext || p->m_pNext->m_pPrior == p);
  }
  return IM_RTN_NOTHING;
}
