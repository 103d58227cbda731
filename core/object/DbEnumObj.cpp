#include "tarnc/DbEnumObj.h"

#include <new>

#include "object/DbSelectedImpl.h"
#include "tarnc/DbEnumSelected.h"
#include "tarnc/GlobalPtrs.h"

namespace {

IMObject* DbEnumParentOf(IMObject* p) { return static_cast<IMObject*>(p->Msg(MSG_DbParent, 0)); }

// The plain walk from pOwner answers p: a listed object that is not a
// sheet, not erased unless erased ones are answered, whose parents up to the
// owner are sheets the walk goes into (it passes over every other span).
bool DbEnumWouldAnswer(IMObject* p, IMObject* pOwner, bool bErasedOk, bool bPrinting) {
  if (!p->Msg(MSG_DbPrior, 0) || p->Msg(MSG_DbAskIsSheet, 0)) return false;
  if (AsU32(p->Msg(MSG_DbOType, 0)) < DBOT_LISTED) return false;
  if (!bErasedOk && p->Msg(MSG_DbIsErased, 0)) return false;
  for (IMObject* q = DbEnumParentOf(p); q; q = DbEnumParentOf(q)) {
    if (q == pOwner) return true;
    if (!q->Msg(MSG_DbPrior, 0) || DbEnumParentOf(q) == q || !q->Msg(MSG_DbAskIsSheet, 0)) return false;
    if (!q->Msg(MSG_DbAskSheetVis, 0) || (bPrinting && !q->Msg(MSG_DbAskSheetPrint, 0))) return false;
  }
  return false;
}

}  // namespace

CDbEnumObj::CDbEnumObj(CDbObject* pFirst, CDbObject* pLast, CDbObject* pMarker, CDbObject* pOwner)
    : m_pFirst(pFirst), m_pLast(pLast), m_pMarker(pMarker), m_pOwner(pOwner) {}

CDbEnumObj::~CDbEnumObj() { m_pMarker->Release(); }

void* CDbEnumObj::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbEnumNext:
      return OnNext();
    case MSG_DbEnumNested:
      m_bNested = true;
      return IM_RTN_NOTHING;
    case MSG_DbEnumErasedOk:
      m_bErasedOk = true;
      return IM_RTN_NOTHING;
    case MSG_DbEnumSelected:
      m_bSelected = true;
      return IM_RTN_NOTHING;
    case MSG_DbEnumRestart:
      return OnRestart();
    case MSG_DbEnumOnlySheets:
      m_bOnlySheets = true;
      return IM_RTN_NOTHING;
    case MSG_DbEnumPrinting:
      m_bPrinting = true;
      return IM_RTN_NOTHING;
    case MSG_DbEnumSelectedAhead: {
      // Only a fresh plain walk over an owner's children is modelled.
      auto* pOut = MPARMPTR(std::vector<IDbObject*>*);
      if (!pOut || !m_pOwner || m_bDone || m_bNested || m_bSelected || m_bOnlySheets) return IM_RTN_NOTHING;
      if (m_pMarker->Msg(MSG_DbNext, 0) != m_pFirst || m_pFirst->Msg(MSG_DbPrior, 0) != m_pMarker)
        return IM_RTN_NOTHING;
      pOut->clear();
      for (CDbObject* p : dbselected::All())
        if (DbEnumWouldAnswer(p, m_pOwner, m_bErasedOk, m_bPrinting)) pOut->push_back(p);
      return RtnBool(true);
    }
  }
  return IM_RTN_IGNORED;
}

void CDbEnumObj::MoveAfter(CDbObject* p) {
  m_pMarker->MoveNext(p);
  m_pMarker->m_pParent = p->m_pParent;
}

void CDbEnumObj::MoveAfterSpan(CDbObject* p) {
  m_pMarker->MoveNext(p->SpanEnd());
  m_pMarker->m_pParent = p->m_pParent;
}

// The marker moves before an object is answered, so the caller may do what
// it likes with that object.
void* CDbEnumObj::OnNext() {
  while (!m_bDone) {
    CDbObject* p = m_pMarker->m_pNext;
    if (!p) return nullptr;  // the range was cut out of the chain
    if (p == m_pLast) m_bDone = true;
    if (m_bOnlySheets) {
      MoveAfterSpan(p);
      if (p->Msg(MSG_DbAskIsSheet, 0)) return p;
      continue;
    }
    if (!m_bNested && p->Msg(MSG_DbAskIsSheet, 0)) {
      // A visible sheet stands for its contents; the sheet itself is never answered.
      p->Msg(MSG_DbNeedSL, 0);
      const bool bPassOver =
          (m_bPrinting && !p->Msg(MSG_DbAskSheetPrint, 0)) || !p->Msg(MSG_DbAskSheetVis, 0);
      if (bPassOver) {
        MoveAfterSpan(p);
      } else {
        MoveAfter(p);
      }
      continue;
    }
    if (m_bNested) {
      MoveAfter(p);
    } else {
      MoveAfterSpan(p);
    }
    if (AsU32(p->Msg(MSG_DbOType, 0)) < DBOT_LISTED) continue;
    if (!m_bErasedOk && p->Msg(MSG_DbIsErased, 0)) continue;
    if (!m_bSelected || p->Msg(MSG_DbIsSelected, 0)) return p;
    // Selected members of an unselected group are still found.
    if (p->m_pSLEnd) MoveAfter(p);
  }
  return nullptr;
}

void* CDbEnumObj::OnRestart() {
  m_bDone = false;
  if (m_pOwner) {
    // The owner outlives its children: the first one may have been released.
    m_pMarker->MoveNext(m_pOwner);
    m_pMarker->m_pParent = m_pOwner;
  } else {
    m_pMarker->Msg(MSG_DbInsBefore, MpPtr(m_pFirst));
  }
  return IM_RTN_NOTHING;
}

IDbEnumObj* DbMakeEnumObj(IMObject* pFirst, IMObject* pLast) {
  CDbObject* pFirstObj = CDbObject::AsDbObject(pFirst);
  if (!pFirstObj) return nullptr;
  CDbObject* pLastObj = CDbObject::AsDbObject(pLast);
  // Note the owner when the range is an object's children from the first on.
  CDbObject* pOwner =
      pLastObj ? CDbObject::AsDbObject(static_cast<IMObject*>(pLastObj->Msg(MSG_DbParent, 0))) : nullptr;
  if (pOwner && (pOwner->Msg(MSG_DbSLEnd, 0) != pLastObj || pFirstObj->Msg(MSG_DbPrior, 0) != pOwner))
    pOwner = nullptr;
  CDbObject* pMarker = CDbObject::AsDbObject(DbMakeScanMarker());
  if (!pMarker) return nullptr;
  auto* pEnum = new (std::nothrow) CDbEnumObj(pFirstObj, pLastObj, pMarker, pOwner);
  if (!pEnum) {
    pMarker->Release();
    return nullptr;
  }
  pMarker->Msg(MSG_DbInsBefore, MpPtr(pFirstObj));
  return pEnum;
}

IDbEnumObj* DbMakeEnumObjAll() {
  auto* pMaster = static_cast<IDbObject*>(pgp[hDbMasterList]);
  if (!pMaster) return nullptr;
  IDbObject* pFirst = pMaster->DbFirstSL();
  IDbObject* pLast = pMaster->DbSLEnd();
  return DbMakeEnumObj(pFirst ? pFirst : pLast, pLast);
}
