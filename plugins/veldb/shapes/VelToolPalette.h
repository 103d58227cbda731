// Tool palettes and factories. A palette is a box under a header band with
// its label, holding tools (any objects) in its sub-list. A factory is a
// tool that shows another object of the document (its display object),
// hands picks, clicks and draws on to it, and when used makes a copy of a
// third object (its prototype) at the cursor.
#pragma once

#include <string>

#include "layout/BoxGeom.h"
#include "layout/LabelObj.h"

namespace veldb {

// Asked of a tool when it is dragged out of its palette: the product, made
// under the parent (null: the document's entity list).
struct MSGS_EntMakeProduct {
  uint64_t ignored;
  IMObject* parent;
};
// An object id replaced by another (MSG_EntChildIdChanged).
struct MSGS_EntRemapId {
  uint32_t newId;
  uint32_t oldId;
};
static_assert(sizeof(MSGS_EntMakeProduct) == 16 && sizeof(MSGS_EntRemapId) == 8);

class CVelToolPalette : public CVelLabelObj {
 public:
  CVelToolPalette(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassToolPalette>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  double HeaderHeight() const { return m_headerHeight; }

  GPOINT3D m_origin{0, 0, 0};
  GSIZE3 m_size{2.0, 1.0, 0.0};
  GSIZE2 m_margin{0.1, 0.03};
  double m_radius = 0.15;
  OwnedStr m_label;
  uint8_t m_showLabel = 1;
  uint32_t m_reserved = 0;
  uint8_t m_drawFrame = 1;
  GPOINT2D m_labelBox[2]{};

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  void* OnChanged(void* field);
  void* OnDraw(IGeoProc* gp);
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnDblClick(MOUSEPKT* pkt);

  double m_headerHeight = 0.21;
};

class CVelFactory : public CVelEntity {
 public:
  CVelFactory(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {}
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassFactory>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  OwnedStr m_tooltip;
  uint32_t m_displayId = 0;
  uint32_t m_protoId = 0;
  uint8_t m_factory = 1;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  // Sends a message on to the display object; 0 when there is none, or
  // when the display object is a factory already forwarding (a chain of
  // factories that names itself again).
  void* Forward(MSGID id, MPPTR mp);
  bool SettleIds();
  void* OnMakeProduct(const MSGS_EntMakeProduct* r);
};

}  // namespace veldb
