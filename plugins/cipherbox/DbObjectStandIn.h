// Stand-in until the core's database objects are in this tree: the least of
// CDbObject that the cipher service needs: its id, its parent, and joining
// the parent's sub-list, which then owns it. Replace by tarnc's CDbObject.
#pragma once

#include "tarnc/ObjectModel.h"

class CDbObjectStandIn : public IDbObject {
 public:
  CDbObjectStandIn(IMObject* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;

 private:
  IMObject* m_parent;
  uint32_t m_id;
};
