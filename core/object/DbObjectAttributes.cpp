// The walks over a database object's direct children: attributes, events,
// tags and toolbars.
#include "tarnc/DbObject.h"

namespace {

char16_t g_szToolbar[] = u"toolbar";

// A toolbar attribute counts as a tag, so MSG_DbFindTag can find one too.
bool IsTagKind(uint32_t type) { return type == DBATR_TAG || type == DBATR_TOOLBAR; }

}  // namespace

CDbObject* CDbObject::DirectFrom(CDbObject* p) {
  // An enumerator's position is nobody's child.
  for (; p && p != m_pSLEnd; p = p->m_pNext) {
    if (AsU32(p->Msg(MSG_DbOType, 0)) != DBOT_SCANMARKER) return p;
  }
  return nullptr;
}

// Jumps over p's own sub-list: in A, a1, A's end, B it goes from A to B. p must still be linked.
CDbObject* CDbObject::NextDirectChild(CDbObject* p) { return DirectFrom(p->SpanEnd()->m_pNext); }

CDbObject* CDbObject::DirectChildFrom(IDbObject* pAfter) {
  if (!m_pSLEnd) return nullptr;
  if (!pAfter) return DirectFrom(m_pNext);
  // The search goes on after the span of a child of this object only.
  CDbObject* pFrom = AsDbObject(pAfter);
  // The end marker has this object as parent as well, and a search begun behind it would run out
  // of the sub-list.
  if (!pFrom || pFrom->m_pParent != this || pFrom == m_pSLEnd) return nullptr;
  return NextDirectChild(pFrom);
}

void* CDbObject::OnFindAtr(const MSGS_DbFindAtr* pArg) {
  if (!pArg) return nullptr;
  // Passing the last find as `after` goes on to the next match; erased children are found too.
  for (CDbObject* p = DirectChildFrom(pArg->after); p; p = NextDirectChild(p)) {
    if (p->m_nAtrType == pArg->type) return p;
  }
  return nullptr;
}

void* CDbObject::OnDelAtr(uint32_t type) {
  for (CDbObject* p = DirectChildFrom(nullptr); p;) {
    // Taken while p is still linked, since ReleaseLinked may destroy p.
    CDbObject* pNext = NextDirectChild(p);
    if (p->m_nAtrType == type) ReleaseLinked(p);
    p = pNext;
  }
  return IM_RTN_NOTHING;
}

// DBATR_NONE as the type lets every direct child pass the test. The first answer that is not null
// ends the walk and is returned, so later children do not get the message.
void* CDbObject::OnSendAtrMsg(const MSGS_DbSendAtrMsg* pArg) {
  if (!pArg) return IM_RTN_NOTHING;
  for (CDbObject* p = DirectChildFrom(nullptr); p;) {
    CDbObject* pNext = NextDirectChild(p);
    if (pArg->type == DBATR_NONE || p->m_nAtrType == pArg->type) {
      if (void* r = p->Msg(pArg->msg, MpPtr(pArg->arg))) return r;
    }
    p = pNext;
  }
  return IM_RTN_NOTHING;
}

void* CDbObject::OnFindEvent(const MSGS_DbFindEvent* pArg) {
  if (!pArg) return nullptr;
  for (CDbObject* p = DirectChildFrom(pArg->after); p; p = NextDirectChild(p)) {
    // The type is tested first, so that only event attributes are asked for an event.
    if (p->m_nAtrType == DBATR_EVENT && AsU32(p->Msg(MSG_AtrGetEvent, 0)) == pArg->event) return p;
  }
  return nullptr;
}

void* CDbObject::OnFindTag(const MSGS_DbFindTag* pArg) {
  if (!pArg) return nullptr;
  MSGS_AtrMatch match{pArg->tag, pArg->value};
  for (CDbObject* p = DirectChildFrom(pArg->after); p; p = NextDirectChild(p)) {
    if (IsTagKind(p->m_nAtrType) && p->Msg(MSG_AtrMatch, MpPtr(&match))) return p;
  }
  return nullptr;
}

void* CDbObject::OnFindEventId(const MSGS_DbFindEventId* pArg) {
  if (!pArg) return nullptr;
  for (CDbObject* p = DirectChildFrom(pArg->after); p; p = NextDirectChild(p)) {
    if (p->m_nAtrType != DBATR_EVENT) continue;
    if (AsU32(p->Msg(MSG_AtrGetEvent, 0)) == pArg->event && AsU32(p->Msg(MSG_AtrGetRefId, 0)) == pArg->id) {
      return p;
    }
  }
  return nullptr;
}

// An erased child or an attribute is no content; enumerator markers are passed over by DirectFrom.
void* CDbObject::OnAskHasContents() {
  for (CDbObject* p = DirectChildFrom(nullptr); p; p = NextDirectChild(p)) {
    if (p->m_nAtrType == DBATR_NONE && !p->Msg(MSG_DbIsErased, 0)) return RtnBool(true);
  }
  return RtnBool(false);
}

// Has no `after`, so the answer is the first match.
void* CDbObject::OnFindToolbar(char16_t* pName) {
  MSGS_AtrMatch match{g_szToolbar, pName};
  for (CDbObject* p = DirectChildFrom(nullptr); p; p = NextDirectChild(p)) {
    if (IsTagKind(p->m_nAtrType) && p->Msg(MSG_AtrMatch, MpPtr(&match))) return p;
  }
  return nullptr;
}
