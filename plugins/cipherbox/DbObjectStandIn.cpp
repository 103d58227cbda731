/*
 * Answers id and parent messages from two fields and hands itself to the parent on construction; a
 * null parent leaves it in no list.
 */
#include "DbObjectStandIn.h"

CDbObjectStandIn::CDbObjectStandIn(IMObject* parent, uint32_t id) : m_parent(parent), m_id(id) {
  if (parent) parent->Msg(MSG_DbAppend, MpPtr(static_cast<IMObject*>(this)));
}

void* CDbObjectStandIn::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbId:
      return RtnU32(m_id);
    case MSG_DbSetId:
      m_id = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_DbParent:
      return m_parent;
    default:
      return IM_RTN_IGNORED;
  }
}
