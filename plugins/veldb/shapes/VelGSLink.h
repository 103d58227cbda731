// A shape connector: a line between two linked objects, as a rule two
// graphic shapes, that follows them when they move. Its ends are the
// link-reference attributes numbered 1 and 2 of its sub-list; it reads them
// again before every draw and stores no coordinates of its own.
#pragma once

#include "entities/VelDim.h"
#include "layout/LayoutClasses.h"
#include "tarne/GetInfo.h"

namespace veldb {

enum GSLinkKind : int32_t { kLinkDirect = 0, kLinkAligned = 1, kLinkCurve = 2 };

class CVelGSLink : public CVelEntity {
 public:
  CVelGSLink(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassGSLink>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t) override { return 13; }

  // The route a draw sends for the current ends: S, (S.x, m), (E.x, m), E.
  void Route(GPOINT2D out[4]) const;
  // The directions of the start and end arrowheads.
  double StartAngle() const;
  double EndAngle() const;

  int32_t m_kind = kLinkAligned;
  ASTY m_arrow = kDimArrowDefault;
  uint32_t m_arrowFlags = 0;
  GPOINT3D m_start{0, 0, 0};
  GPOINT3D m_end{0, 0, 0};
  LINKID m_startLink{};
  LINKID m_endLink{};
  uint8_t m_startArrow = 0;
  uint8_t m_endArrow = 0;
  VelExtCache m_cache;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  void ReadEnds();
  void* OnDraw(IGeoProc* gp);
};

}  // namespace veldb
