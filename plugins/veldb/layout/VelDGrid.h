// A data grid object: an entity of its own record type that keeps its place
// in a drawing (header, attributes, fill record, attributes of its own)
// but holds no grid data and draws nothing of its own.
#pragma once

#include "layout/LayoutClasses.h"

namespace veldb {

class CVelDGrid : public CVelEntity {
 public:
  CVelDGrid(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) { Msg(MSG_EntInitAttr, 0); }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassDGrid>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t) override { return 72; }

  GFILLREC m_fill{};
  VelExtCache m_cache;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelDGrid*>(copy)->m_fill = m_fill; }
};

}  // namespace veldb
