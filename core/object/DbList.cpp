/*
 * A list object answers for its list type, name and object type and leaves other messages to
 * CDbObject.
 */
#include "tarnc/DbList.h"

#include <new>

#include "tarnc/GlobalPtrs.h"

// The name is kept as a pointer, not copied, so its text must outlive the list.
CDbList::CDbList(IMObject* pParent, uint32_t id, uint32_t type, const char16_t* pName)
    : CDbObject(pParent, id), m_nType(type), m_pName(pName) {}

void* CDbList::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbListType:
      return RtnU32(m_nType);
    case MSG_DbListName:
      return const_cast<char16_t*>(m_pName);
    case MSG_DbOType:
      return RtnU32(DBOT_PLAIN);
  }
  MSGFWDBASE(CDbObject);
}

IDbList* DbMakeList(IMObject* pParent, uint32_t type, const char16_t* pName) {
  if (!pParent) pParent = pgp[hDbMasterList];
  // The type doubles as the object's id.
  auto* pList = new (std::nothrow) CDbList(pParent, type, type, pName);
  if (!pList) return nullptr;
  pList->Msg(MSG_DbNeedSL, 0);
  // Every database object answers the list wrappers through its one entry.
  return reinterpret_cast<IDbList*>(static_cast<IMObject*>(pList));
}
