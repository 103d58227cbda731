// A graphic shape: an outline of one of seven kinds (rectangle, rounded
// rectangle, diamond, terminal, circle, ellipse, folder) around a centre
// with a width and a height, filled, optionally shadowed, with a one-line
// label. As an open container it draws its children on top of itself and
// passes hits and snaps to them. Shapes are the ends of shape connectors.
#pragma once

#include <string>

#include "layout/BoxGeom.h"
#include "layout/LabelObj.h"

namespace veldb {

enum GShapeKind : int32_t {
  kShapeRect = 0,
  kShapeRRect = 1,
  kShapeDiamond = 2,
  kShapeTerminal = 3,
  kShapeCircle = 4,
  kShapeEllipse = 5,
  kShapeFolder = 6,
};

class CVelGShape : public CVelLabelObj {
 public:
  CVelGShape(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassGShape>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  GPOINT2D m_centre{0.0, 0.0};
  GSIZE2 m_size{2.0, 1.0};
  double m_radius = 0.15;
  OwnedStr m_label;
  int32_t m_kind = kShapeRect;
  uint8_t m_openContainer = 0;
  uint8_t m_dropShadow = 0;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnDrop(IMObject* o);
  void* OnSnap(const MSGS_EntSnapToGrid* r);
  void* OnChanged(void* field);
  void* OnGetPoint(const MSGS_EntGetPt* r);

  OwnedStr m_drawText;  // the label as drawn
};

// A folder shape whose lower-right corner is at p, for a bookmark folder.
CVelGShape* MakeGShapeAt(IDocFile* doc, const GPOINT2D& p, const GSIZE2& size);

}  // namespace veldb
