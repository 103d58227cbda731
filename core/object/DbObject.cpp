/*
 * Keeps database objects in a doubly linked list, in which a sub-list is the stretch from its
 * owner to an end marker, m_pSLEnd. Msg turns each request into a flag change, a link read or a
 * call of an On method, and these send messages on to parents and children. Link and Unlink move
 * an object with its whole span, and a move needs Unlink first. Birth and death operation numbers
 * bound an object's life, while the selected objects stand in one shared list as well.
 */
#include "tarnc/DbObject.h"

#include <cassert>
#include <vector>

#include "object/DbNotesImpl.h"
#include "object/DbSelectedImpl.h"
#include "object/DbStampsImpl.h"
#include "tarnc/DbEnumObj.h"
#include "tarnc/DbMasterList.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgSend.h"

namespace {

// An object about to be made undoable that a purge passed over while it was
// not, and would act on now.
void NoteUndoable(uint16_t flags, uint16_t birth, uint16_t death) {
  if (!(flags & DBF_UNDOABLE) && (death != DBOP_NEVER || birth > CDbObject::OpNow()))
    dbstamps::NotePurgeable();
}

}  // namespace

// The birth is stamped before the append, so OnInsert finds it set and does not note it again. The
// parent's OnAppend sends MSG_DbInsBefore back during construction, so CDbObject's own Msg answers
// it, not a derived class's. With no master list the birth stays 0 until a later link.
CDbObject::CDbObject(IMObject* pParent, uint32_t id) : m_pParent(pParent), m_nId(id), m_wBirth(OpNow()) {
  if (m_wBirth) dbstamps::Note(this, m_wBirth);
  if (pParent) pParent->Msg(MSG_DbAppend, MpPtr(this));
}

constinit dbnotes::Records dbnotes::Records::s_the;

namespace dbselected {

// The selected objects (DbSelectedImpl.h). Each held object's record keeps
// its place in the list, so that a note is a store and a swap, whatever
// the number held.
struct Store {
  std::vector<CDbObject*> list;

  static Store& The() { return s_the; }
  static Store s_the;
  void Add(CDbObject* p) {
    // A place is one past the index: with three objects held, the fourth gets place 4 and index 3.
    // One already held keeps its place and is not listed twice.
    if (!dbnotes::Records::SetSelectedAtIfNone(p, static_cast<uint32_t>(list.size() + 1))) return;
    list.push_back(p);
  }
  // The last object takes the leaving one's place.
  void Remove(CDbObject* p) {
    // With A, B, C held, removing A takes place 1, pops C, writes it to index 0 and gives it place
    // 1.
    const uint32_t at = dbnotes::Records::TakeSelectedAt(p);
    if (!at) return;
    assert(at <= list.size() && list[at - 1] == p);
    CDbObject* pLast = list.back();
    list.pop_back();
    // The leaving object was itself the last: index at - 1 is now past the end, and its place is
    // already given up.
    if (pLast == p) return;
    list[at - 1] = pLast;
    dbnotes::Records::MoveSelectedAt(pLast, at);
  }
};

constinit Store Store::s_the;

}  // namespace dbselected

void dbselected::Note(CDbObject* p, bool bSelected) {
  Store& s = Store::The();
  if (bSelected) {
    s.Add(p);
  } else {
    s.Remove(p);
  }
}

const std::vector<CDbObject*>& dbselected::All() { return Store::The().list; }

CDbObject::~CDbObject() {
  dbstamps::Forget(this);
  // Held or not goes by the place, not the flag, which anyone holding the
  // flags word may have changed.
  if (m_nNotes) dbselected::Store::The().Remove(this);
  // Children go while the links still stand, so enumerators' markers among them stay in the outer
  // list when Unlink then takes this object out.
  if (m_pSLEnd) ReleaseSubList();
  Unlink();
}

uint16_t CDbObject::OpNow() {
  IMObject* pMaster = pgp[hDbMasterList];
  return pMaster ? static_cast<uint16_t>(AsU32(pMaster->Msg(MSG_DbMLOpNow, 0))) : 0;
}

CDbObject* CDbObject::AsDbObject(IMObject* p) { return p ? dynamic_cast<CDbObject*>(p) : nullptr; }

// Takes out the whole span, whose inner links stay as they are. From P, A, a1, A's end, B,
// unlinking A leaves P and B joined. m_pParent is kept.
void CDbObject::Unlink() {
  CDbObject* pLast = SpanEnd();
  if (m_pPrior) m_pPrior->m_pNext = pLast->m_pNext;
  if (pLast->m_pNext) pLast->m_pNext->m_pPrior = m_pPrior;
  m_pPrior = nullptr;
  pLast->m_pNext = nullptr;
}

void CDbObject::Link(CDbObject* pPrior, CDbObject* pNext) {
  CDbObject* pLast = SpanEnd();
  m_pPrior = pPrior;
  pLast->m_pNext = pNext;
  if (pPrior) pPrior->m_pNext = this;
  if (pNext) pNext->m_pPrior = pLast;
}

// The sub-list's own end marker counts as inside, since its parent is this object. The climb ends
// at a parent that is no CDbObject or is its own parent.
bool CDbObject::SpanHolds(IMObject* p) {
  if (p == this) return true;
  if (!m_pSLEnd) return false;
  // Everything inside the span has this object among its ancestors.
  for (CDbObject* q = AsDbObject(p); q && q->m_pParent != q;) {
    if (q->m_pParent == this) return true;
    q = AsDbObject(q->m_pParent);
  }
  return false;
}

// An object others still hold lives on, so it must leave the list and forget its parent here;
// otherwise the final Release leaves the unlinking to the destructor.
void CDbObject::ReleaseLinked(CDbObject* p) {
  if (p->RefCount() > 1) {
    p->Unlink();
    p->m_pParent = nullptr;
  }
  p->Release();
}

// pPos moves only over enumerator markers: a released child leaves the list, so pPos->m_pNext is
// then the next one. Markers left by a destroyed child's own sub-list turn up here too and are
// handed on to this object's parent.
void CDbObject::ReleaseSubList() {
  CDbObject* pPos = this;  // the last object passed over
  while (CDbObject* p = pPos->m_pNext) {
    if (p == m_pSLEnd) break;
    if (AsU32(p->Msg(MSG_DbOType, 0)) == DBOT_SCANMARKER) {
      // Belongs to its enumerator; it will stand where the sub-list was.
      p->m_pParent = m_pParent;
      pPos = p;
      continue;
    }
    ReleaseLinked(p);
  }
  CDbObject* pEnd = m_pSLEnd;
  m_pSLEnd = nullptr;
  if (pEnd) ReleaseLinked(pEnd);
}

// Keeps m_pParent and checks nothing, so the caller must know that pRef is outside the span.
// pRef->m_pNext is read after Unlink, as before it that could be this object itself.
void CDbObject::MoveNext(CDbObject* pRef) {
  if (m_wBirth == 0 && (m_wBirth = OpNow()) != 0) dbstamps::Note(this, m_wBirth);
  Unlink();
  Link(pRef, pRef->m_pNext);
}

void* CDbObject::FlagSet(uint16_t bit, bool on) noexcept {
  m_wFlags = static_cast<uint16_t>(on ? (m_wFlags | bit) : (m_wFlags & ~bit));
  return IM_RTN_NOTHING;
}

void* CDbObject::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbPrior:
      return m_pPrior;
    case MSG_DbNext:
      return m_pNext;
    case MSG_DbFirstSL:
      return OnFirstSL();
    case MSG_DbNextMain:
      return OnNextMain();
    case MSG_DbPriorMain:
      return OnPriorMain();
    case MSG_DbSLEnd:
      return m_pSLEnd;
    case MSG_DbParent:
      return m_pParent;
    case MSG_DbId:
      return RtnU32(m_nId);
    case MSG_DbIsErased:
      return FlagQuery(DBF_ERASED);
    case MSG_DbIsSelected:
      return FlagQuery(DBF_SELECTED);
    case MSG_DbInsNext:
    case MSG_DbInsAfter:
    case MSG_DbInsBefore:
      return OnInsert(MPARMPTR(IMObject*), idMsg);
    case MSG_DbGetEnum:
      return OnGetEnum();
    case MSG_DbNeedSL:
      return OnNeedSL();
    case MSG_DbAppend:
      return OnAppend(MPARMPTR(IMObject*));
    case MSG_DbRemove:
      return OnRemove();
    case MSG_DbDelSL:
      return OnDelSL();
    case MSG_DbSetSelectedSL:
      return OnSetSelectedSL(MPARMBOOL);
    case MSG_DbSetId:
      m_nId = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_DbErase:
      return OnErase(MPARMBOOL);
    case MSG_DbSetErased:
      dbstamps::NoteFlag(this);
      return FlagSet(DBF_ERASED, MPARMBOOL);
    case MSG_DbSetSelected:
      // Compared before FlagSet writes the bit, so that only a real change reaches the selected
      // list.
      if (((m_wFlags & DBF_SELECTED) != 0) != MPARMBOOL) dbselected::Note(this, MPARMBOOL);
      return FlagSet(DBF_SELECTED, MPARMBOOL);
    case MSG_DbOTime:
      return OnOTime(MPARMPTR(int64_t*));
    case MSG_DbDropSend:
      return OnDropSend(MPARMPTR(IMObject*));
    case MSG_DbDropRcv:
      return OnDropRcv(MPARMPTR(IMObject*));
    case MSG_DbFindChildId:
      return OnFindChildId(static_cast<uint32_t>(mp));
    case MSG_DbFindChild:
      return OnFindChild(MPARMPTR(const MSGS_DbFindType*));
    case MSG_DbFindParent:
      return OnFindParent(MPARMPTR(const MSGS_DbFindType*));
    case MSG_DbSLEmpty:
      return OnSLEmpty();
    case MSG_DbSendAll:
      return OnSendAll(MPARMPTR(const MSGS_DbSendMsg*));
    case MSG_DbIsTemp:
      return FlagQuery(DBF_TEMP);
    case MSG_DbSetTemp:
      return FlagSet(DBF_TEMP, MPARMBOOL);
    case MSG_DbIsVisible:
      return FlagQuery(DBF_VISIBLE);
    case MSG_DbSetVisible:
      return FlagSet(DBF_VISIBLE, MPARMBOOL);
    case MSG_DbIsUndoable:
      return FlagQuery(DBF_UNDOABLE);
    case MSG_DbSetUndoable:
      // Needs the flags as they were: after FlagSet the object would look undoable already and no
      // note would be made.
      if (MPARMBOOL) NoteUndoable(m_wFlags, m_wBirth, m_wDeath);
      return FlagSet(DBF_UNDOABLE, MPARMBOOL);
    case MSG_DbHasChanged:
      return FlagQuery(DBF_CHANGED);
    case MSG_DbSetChanged:
      return OnSetChanged(MPARMBOOL);
    case MSG_DbSendImmediate:
      return OnSendImmediate(MPARMPTR(const MSGS_DbSendMsg*));
    case MSG_DbSetEdited:
      return FlagSet(DBF_EDITED, MPARMBOOL);
    case MSG_DbIsEdited:
      return FlagQuery(DBF_EDITED);
    case MSG_DbDebugScan:
      return OnDebugScan();
    case MSG_DbHasSL:
      return OnHasSL();
    case MSG_DbFlagsPtr:
      return &m_wFlags;
    case MSG_DbIsChildOf:
      return OnIsChildOf(MPARMPTR(IMObject*));
    case MSG_DbGetSLEnt:
      return OnGetSLEnt(static_cast<uint32_t>(mp));
    case MSG_DbIsExtInvalid:
      return FlagQuery(DBF_EXTINVALID);
    case MSG_DbSetExtInvalid:
      return FlagSet(DBF_EXTINVALID, MPARMBOOL);
    case MSG_DbGetAtrType:
    case MSG_DbIsAtr:
      return RtnU32(m_nAtrType);
    case MSG_DbFindAtr:
      return OnFindAtr(MPARMPTR(const MSGS_DbFindAtr*));
    case MSG_DbDelAtr:
      return OnDelAtr(static_cast<uint32_t>(mp));
    case MSG_DbSendAtrMsg:
      return OnSendAtrMsg(MPARMPTR(const MSGS_DbSendAtrMsg*));
    case MSG_DbFindEvent:
      return OnFindEvent(MPARMPTR(const MSGS_DbFindEvent*));
    case MSG_DbFindTag:
      return OnFindTag(MPARMPTR(const MSGS_DbFindTag*));
    case MSG_DbFindEventId:
      return OnFindEventId(MPARMPTR(const MSGS_DbFindEventId*));
    case MSG_DbAskHasContents:
      return OnAskHasContents();
    case MSG_DbLastSL:
      return OnLastSL();
    case MSG_DbLastMainSL:
      return OnLastMainSL();
    case MSG_DbIsVisRef:
      return FlagQuery(DBF_VISREF);
    case MSG_DbSetVisRef:
      return FlagSet(DBF_VISREF, MPARMBOOL);
    case MSG_DbIsTempFlag:
      return FlagQuery(DBF_TEMPFLAG);
    case MSG_DbSetTempFlag:
      return FlagSet(DBF_TEMPFLAG, mp != 0);
    case MSG_DbMoveToFirst:
      return OnMoveToFirst();
    case MSG_DbMoveToLast:
      return OnMoveToLast();
    case MSG_DbFindToolbar:
      return OnFindToolbar(MPARMPTR(char16_t*));
    case MSG_DbIsUsedFlag:
      return FlagQuery(DBF_USED);
    case MSG_DbSetUsedFlag:
      return FlagSet(DBF_USED, MPARMBOOL);
    case MSG_DbAppendSL:
      return OnAppendSL(MPARMPTR(IMObject*));
    case MSG_DbDragFrameOn:
      return FlagSet(DBF_DRAGFRAME, true);
    case MSG_DbDragFrameOff:
      return FlagSet(DBF_DRAGFRAME, false);
    case MSG_DbDragFrame:
      return FlagQuery(DBF_DRAGFRAME);
    case MSG_DbResizeFrameOn:
      return FlagSet(DBF_RESIZEFRAME, true);
    case MSG_DbResizeFrameOff:
      return FlagSet(DBF_RESIZEFRAME, false);
    case MSG_DbResizeFrame:
      return FlagQuery(DBF_RESIZEFRAME);
    case MSG_DbMLPurge:
      return OnPurge();
  }
  return IM_RTN_IGNORED;
}

void* CDbObject::OnFirstSL() { return (m_pSLEnd && m_pNext != m_pSLEnd) ? m_pNext : nullptr; }

void* CDbObject::OnNextMain() { return m_pSLEnd ? m_pSLEnd->m_pNext : m_pNext; }

// Given P, A, a1, A's end, B: before B stands A's end marker, whose parent A is the answer. Before
// A stands P, its parent, so A as first child gets null.
void* CDbObject::OnPriorMain() {
  IMObject* p = m_pPrior;
  if (m_pPrior && AsU32(m_pPrior->Msg(MSG_DbOType, 0)) == DBOT_SLMARKER) p = m_pPrior->m_pParent;
  return p == m_pParent ? nullptr : p;
}

void* CDbObject::OnInsert(IMObject* pRef, MSGID where) {
  CDbObject* pRefObj = AsDbObject(pRef);
  // Linking the span next to something inside itself would make a loop.
  if (!pRefObj || SpanHolds(pRefObj)) return IM_RTN_NOTHING;
  // The parent comes from the reference object. An end marker has the sub-list's owner as parent,
  // so inserting before it makes this object a child of that owner.
  m_pParent = pRefObj->m_pParent;
  if (m_wBirth == 0 && (m_wBirth = OpNow()) != 0) dbstamps::Note(this, m_wBirth);
  Unlink();
  if (where == MSG_DbInsNext) {
    Link(pRefObj, pRefObj->m_pNext);
  } else if (where == MSG_DbInsAfter) {
    CDbObject* pEnd = pRefObj->SpanEnd();
    Link(pEnd, pEnd->m_pNext);
  } else {
    Link(pRefObj->m_pPrior, pRefObj);
  }
  return IM_RTN_NOTHING;
}

void* CDbObject::OnGetEnum() { return m_pSLEnd ? DbMakeEnumObj(m_pNext, m_pSLEnd) : nullptr; }

void* CDbObject::OnNeedSL() {
  if (m_pSLEnd) return IM_RTN_NOTHING;
  CDbObject* pEnd = AsDbObject(DbMakeSLMarker());
  if (!pEnd) return IM_RTN_NOTHING;
  pEnd->Msg(MSG_DbInsNext, MpPtr(this));
  m_pSLEnd = pEnd;
  // Must follow the insertion, which gave the marker this object's own parent.
  pEnd->m_pParent = this;
  return IM_RTN_NOTHING;
}

void* CDbObject::OnAppend(IMObject* pObj) {
  OnNeedSL();
  if (pObj && m_pSLEnd) pObj->Msg(MSG_DbInsBefore, MpPtr(m_pSLEnd));
  return IM_RTN_NOTHING;
}

// Leaves m_pParent and the references alone, so the object can still be put back with
// MSG_DbMoveToFirst or MSG_DbMoveToLast.
void* CDbObject::OnRemove() {
  Unlink();
  return IM_RTN_NOTHING;
}

void* CDbObject::OnDelSL() {
  if (m_pSLEnd) ReleaseSubList();
  return IM_RTN_NOTHING;
}

void* CDbObject::OnSetSelectedSL(bool bSel) {
  MRef<IDbEnumObj> pEnum(DbGetEnum());
  if (!pEnum) return IM_RTN_NOTHING;
  pEnum->DbEnumNested();
  while (IDbObject* p = pEnum->DbEnumNext()) p->DbSetSelected(bSel);
  return IM_RTN_NOTHING;
}

// The erased flag is set first, within the scope of Telling, and the death after it. Erased in
// operation 6, the object gets m_wDeath 6; taking the erasure back gives DBOP_NEVER.
// MSG_DbSetErased alone leaves the death unchanged.
void* CDbObject::OnErase(bool bErase) {
  {
    dbstamps::Telling telling(this);
    Msg(MSG_DbSetErased, MpBool(bErase));
  }
  m_wDeath = bErase ? OpNow() : DBOP_NEVER;
  if (bErase) {
    dbstamps::Note(this, m_wDeath);
    dbstamps::NotePurgeable();
  }
  return IM_RTN_NOTHING;
}

// The value is the birth operation number, not a clock time.
void* CDbObject::OnOTime(int64_t* pTime) {
  if (pTime) *pTime = m_wBirth;
  return IM_RTN_NOTHING;
}

void* CDbObject::OnDropSend(IMObject* pTarget) { return MsgTo(pTarget, MSG_DbDropRcv, MpPtr(this)); }

void* CDbObject::OnDropRcv(IMObject* pObj) {
  Msg(MSG_DbAppend, MpPtr(pObj));
  return RtnBool(true);
}

// Follows m_pNext link by link, so objects in nested sub-lists are found too, in list order. An
// erased object is passed over, but not what lies inside it.
void* CDbObject::OnFindChildId(uint32_t id) {
  if (!m_pSLEnd) return nullptr;
  for (CDbObject* p = m_pNext; p && p != m_pSLEnd; p = p->m_pNext) {
    if (!(p->m_wFlags & DBF_ERASED) && p->m_nId == id) return p;
  }
  return nullptr;
}

// With mask 0xF0 and type 0x25, an object matches if its bits under the mask are 0x20. A mask of 0
// matches the first one not erased.
void* CDbObject::OnFindChild(const MSGS_DbFindType* pArg) {
  if (!m_pSLEnd || !pArg) return nullptr;
  for (CDbObject* p = m_pNext; p && p != m_pSLEnd; p = p->m_pNext) {
    if (p->m_wFlags & DBF_ERASED) continue;
    if ((AsU32(p->Msg(MSG_DbOType, 0)) & pArg->mask) == (pArg->type & pArg->mask)) return p;
  }
  return nullptr;
}

// The master list ends the climb before the comparison, so it is not returned even with a mask of
// 0.
void* CDbObject::OnFindParent(const MSGS_DbFindType* pArg) {
  if (!pArg) return nullptr;
  for (IMObject* p = m_pParent; p;) {
    const uint32_t type = AsU32(p->Msg(MSG_DbOType, 0));
    if (type == DBOT_MASTERLIST) break;
    if ((type & pArg->mask) == (pArg->type & pArg->mask)) return p;
    auto* pUp = static_cast<IMObject*>(p->Msg(MSG_DbParent, 0));
    if (pUp == p) break;
    p = pUp;
  }
  return nullptr;
}

void* CDbObject::OnSLEmpty() { return RtnBool(!m_pSLEnd || m_pNext == m_pSLEnd); }

void* CDbObject::OnSendAll(const MSGS_DbSendMsg* pArg) {
  if (!m_pSLEnd || !pArg) return IM_RTN_NOTHING;
  CDbObject* p = m_pNext;
  while (p && p != m_pSLEnd) {
    // The next object is taken first: the receiver may leave the list.
    CDbObject* pNext = p->m_pNext;
    p->Msg(pArg->msg, MpPtr(pArg->arg));
    p = pNext;
  }
  return IM_RTN_NOTHING;
}

// DBF_EXTINVALID is set for either value, so clearing the changed flag sets it as well.
void* CDbObject::OnSetChanged(bool bChanged) {
  FlagSet(DBF_CHANGED, bChanged);
  return FlagSet(DBF_EXTINVALID, true);
}

void* CDbObject::OnSendImmediate(const MSGS_DbSendMsg* pArg) {
  if (!m_pSLEnd || !pArg) return IM_RTN_NOTHING;
  const uint16_t now = OpNow();
  for (CDbObject* p = DirectChildFrom(nullptr); p;) {
    CDbObject* pNext = NextDirectChild(p);
    // Birth counts and death does not: born in 3 and erased in 6, a child gets the message in 3, 4
    // and 5. The number is read once, so the receivers cannot shift the range midway.
    if (p->m_wBirth <= now && now < p->m_wDeath) p->Msg(pArg->msg, MpPtr(pArg->arg));
    p = pNext;
  }
  return IM_RTN_NOTHING;
}

void* CDbObject::OnDebugScan() {
  // Checks the links of the span in debug builds.
  for (CDbObject* p = this; p && p != m_pSLEnd; p = p->m_pNext) {
    assert(!p->m_pNext || p->m_pNext->m_pPrior == p);
  }
  return IM_RTN_NOTHING;
}

void* CDbObject::OnHasSL() { return RtnBool(m_pSLEnd && m_pNext != m_pSLEnd); }

void* CDbObject::OnIsChildOf(IMObject* pAncestor) {
  for (IMObject* p = m_pParent; p;) {
    if (AsU32(p->Msg(MSG_DbOType, 0)) == DBOT_MASTERLIST) break;
    if (p == pAncestor) return RtnBool(true);
    auto* pUp = static_cast<IMObject*>(p->Msg(MSG_DbParent, 0));
    if (pUp == p) break;
    p = pUp;
  }
  return RtnBool(false);
}

// Counts from 0 over every link, nested objects and end markers included: in A, a1, A's end, B,
// number 3 is B.
void* CDbObject::OnGetSLEnt(uint32_t n) {
  if (!m_pSLEnd) return nullptr;
  uint32_t i = 0;
  for (CDbObject* p = m_pNext; p && p != m_pSLEnd; p = p->m_pNext, ++i) {
    if (i == n) return p;
  }
  return nullptr;
}

void* CDbObject::OnLastSL() {
  return (m_pSLEnd && m_pSLEnd->m_pPrior != this) ? m_pSLEnd->m_pPrior : nullptr;
}

void* CDbObject::OnLastMainSL() {
  CDbObject* p = static_cast<CDbObject*>(OnLastSL());
  if (p && AsU32(p->Msg(MSG_DbOType, 0)) == DBOT_SLMARKER) return p->m_pParent;
  return p;
}

// Works from the kept m_pParent, so also after MSG_DbRemove, and has the parent make its sub-list
// anew if that is gone.
void* CDbObject::OnMoveToFirst() {
  CDbObject* pParent = AsDbObject(m_pParent);
  if (!pParent || SpanHolds(pParent)) return IM_RTN_NOTHING;
  pParent->OnNeedSL();
  if (!pParent->m_pSLEnd) return IM_RTN_NOTHING;
  MoveNext(pParent);
  return IM_RTN_NOTHING;
}

void* CDbObject::OnMoveToLast() {
  CDbObject* pParent = AsDbObject(m_pParent);
  if (!pParent || SpanHolds(pParent)) return IM_RTN_NOTHING;
  pParent->OnNeedSL();
  CDbObject* pEnd = pParent->m_pSLEnd;
  if (!pEnd) return IM_RTN_NOTHING;
  if (m_wBirth == 0 && (m_wBirth = OpNow()) != 0) dbstamps::Note(this, m_wBirth);
  // Must come before pEnd->m_pPrior is read: were this object already the last, that would be
  // itself and Link would join it to itself.
  Unlink();
  Link(pEnd->m_pPrior, pEnd);
  return IM_RTN_NOTHING;
}

// Takes the source's first child each round, as the append moves that one away; children keep
// their order and bring their own sub-lists.
void* CDbObject::OnAppendSL(IMObject* pSource) {
  OnNeedSL();
  if (!pSource || pSource == this) return IM_RTN_NOTHING;
  while (IMObject* pChild = static_cast<IMObject*>(pSource->Msg(MSG_DbFirstSL, 0))) {
    Msg(MSG_DbAppend, MpPtr(pChild));
    // A child that cannot move (this object lies inside it) ends the loop.
    if (pSource->Msg(MSG_DbFirstSL, 0) == pChild) break;
  }
  return IM_RTN_NOTHING;
}

void* CDbObject::OnPurge() {
  // The purge starts at the next link, not at this object.
  CDbMasterList::PurgeFrom(m_pNext, OpNow());
  if (IMObject* pMaster = pgp[hDbMasterList]) pMaster->Msg(MSG_DbMLMarkLimit, 0);
  return IM_RTN_NOTHING;
}
