// Paths, polygons and multi-polygons: the open 2-D and 3-D paths, the
// closed, fillable polygons (the last node repeats the first) and the
// multi-polygons, which fill the area their sub-list's polygons bound as
// one shape.
#pragma once

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "entities/VelNodes.h"

namespace veldb {

// The 2-D path and polygon share everything but closing and filling.
class CVelPath2 : public CVelEntity {
 public:
  CVelPath2(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {}
  // The 2-D polygon inherits this answer; the 3-D paths and the multi-polygons do not override it
  // and keep the one from CVelEntity.
  bool CullsByKeptBox() const override { return true; }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;
  // A path has no fill record, so the answer is null and a caller must test it before use.
  // CVelPoly2 overrides this with the address of its own m_fill.
  GFILLREC* RecordFill() override { return nullptr; }

  VelNodes2 m_nodes;
  VelExtCache m_cache;

 protected:
  // Lets the shared path code ask whether to join the ends instead of testing the class; CVelPoly2
  // inherits that code and changes the answer.
  virtual bool Closed() const { return false; }
  void CopyGeometryTo(CVelEntity* copy) override;
  void* OnDraw(IGeoProc* gp);
  void* OnSetPt2(const MSGS_EntSetPt2* r);
  void* OnSetNodes(const MSGS_EntSetNodes* r);
  void* OnSplitAt(const double* t);
  void* OnSubCurve(const MSGS_EntSubCurve* r);
  void* OnResizeTo(MOUSEPKT* pkt);
};

class CVelPoly2 : public CVelPath2 {
 public:
  // The message has to go out from this body: m_fill does not exist until the CVelPath2
  // constructor has returned, and a virtual Msg call made during that constructor would not reach
  // CVelPoly2::Msg.
  CVelPoly2(IDocFile* doc, IEntity* parent) : CVelPath2(doc, parent) { Msg(MSG_EntInitAttr, 0); }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  GFILLREC* RecordFill() override { return &m_fill; }

  GFILLREC m_fill{};

 protected:
  bool Closed() const override { return true; }
  void CopyGeometryTo(CVelEntity* copy) override;
};

class CVelPath3 : public CVelEntity {
 public:
  CVelPath3(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {}
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  VelNodes3 m_nodes;

 protected:
  virtual bool Closed() const { return false; }
  void CopyGeometryTo(CVelEntity* copy) override;
  void* OnSetPt3(const MSGS_EntSetPt3* r);
  void* OnSetNodes(const MSGS_EntSetNodes* r);
};

class CVelPoly3 : public CVelPath3 {
 public:
  CVelPoly3(IDocFile* doc, IEntity* parent) : CVelPath3(doc, parent) { Msg(MSG_EntInitAttr, 0); }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;

  GFILLREC m_fill{};
  // CVelPath3 keeps no box cache, so the closed class adds one; CVelPoly2 needs no such member
  // because it inherits m_cache from CVelPath2.
  VelExtCache m_cache;

 protected:
  bool Closed() const override { return true; }
  void CopyGeometryTo(CVelEntity* copy) override;
};

// The 2-D and 3-D multi-polygons: no geometry of their own, an empty body.
class CVelMPoly2 : public CVelEntity {
 public:
  CVelMPoly2(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) { Msg(MSG_EntInitAttr, 0); }
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;

  GFILLREC m_fill{};
  VelExtCache m_cache;

 protected:
  virtual bool Is3D() const { return false; }
  void* OnDraw(IGeoProc* gp);
};

// The constructor is inherited, so MSG_EntInitAttr is sent while the object is still a CVelMPoly2:
// that call runs CVelMPoly2::Msg, and Is3D() answers false until the base part is complete.
class CVelMPoly3 : public CVelMPoly2 {
 public:
  using CVelMPoly2::CVelMPoly2;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;

 protected:
  bool Is3D() const override { return true; }
};

// The factories share one signature and return the base pointer, so callers can create an entity
// without naming its class.
CVelEntity* MakeVelPath2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelPoly2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelPath3(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelPoly3(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelMPoly2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelMPoly3(IDocFile* doc, IEntity* parent);

}  // namespace veldb
