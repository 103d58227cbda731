// Circles and arcs: the fillable 2-D circle, the 2-D arc, and the 3-D
// circle and arc, which lie in the plane an orientation quaternion turns
// their local XY plane into. Each class keeps its geometry in the layout
// the geometry processor takes for its primitive.
#pragma once

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace veldb {

// Copying goes through CopyGeometryTo, which assigns m_cir alone; m_fill and m_cache are left as
// the copy already has them.
class CVelCir2 : public CVelEntity {
 public:
  // Inside a constructor the virtual Msg resolves to CVelCir2::Msg, even while a derived object is
  // being built. The members have their initializers by then, so the handler sees a zeroed m_cir
  // and m_fill.
  CVelCir2(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) { Msg(MSG_EntInitAttr, 0); }
  bool CullsByKeptBox() const override { return true; }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  // The size is the same 24 bytes for every version. A field added to the body has to change this
  // together with ReadBody and WriteBody.
  int64_t BodySize(uint32_t) override { return 24; }
  GFILLREC* RecordFill() override { return &m_fill; }

  GCIR2D m_cir{};
  GFILLREC m_fill{};
  VelExtCache m_cache;

 protected:
  // The cast is unchecked: the copy must really be a CVelCir2.
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelCir2*>(copy)->m_cir = m_cir; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnTransform(const TMATD* tm);
  void* OnSnap(const MSGS_EntSnapToGrid* r);
  void* OnSplitAt(const double* t);
  void* OnGetPoint(const MSGS_EntGetPt* r);
  void* OnHitTest(const MSGS_EntHitTest* r);
};

// Unlike CVelCir2, this class inherits the base constructors and sends no message of its own while
// it is built.
class CVelArc2 : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  bool CullsByKeptBox() const override { return true; }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t) override { return 40; }
  // An arc has no fill record, in agreement with the 0 in the hasFill column of its identity row.
  GFILLREC* RecordFill() override { return nullptr; }

  GARC2D m_arc{};
  VelExtCache m_cache;

 protected:
  // As in CVelCir2, the copy must be of this very class, since the cast does not test it.
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelArc2*>(copy)->m_arc = m_arc; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnTransform(const TMATD* tm);
  void* OnSplitAt(const double* t);
  void* OnSubCurve(const MSGS_EntSubCurve* r);
  void* OnGetPoint(const MSGS_EntGetPt* r);
};

// The 3-D classes do not override CullsByKeptBox, RecordFill or CopyGeometryTo, so the base
// class's behaviour applies to them.
class CVelCir3 : public CVelEntity {
 public:
  CVelCir3(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t) override { return 56; }

  GCIR3D m_cir{};
  OANG m_angles{};  // the orientation as stored, while reading and writing
};

class CVelArc3 : public CVelEntity {
 public:
  CVelArc3(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t) override { return 72; }

  GARC3D m_arc{};
  OANG m_angles{};
};

// The four makers have the signature of VelMaker, so that each can stand in a VelMakerRow.
CVelEntity* MakeVelCir2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelArc2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelCir3(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelArc3(IDocFile* doc, IEntity* parent);

}  // namespace veldb
