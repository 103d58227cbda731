// The ellipse family: the 2-D ellipse (record type 8) and the 2-D
// elliptical arc (type 9). Their record bodies are the geometry members in
// order, doubles from version 25 on and floats before; their transforms
// carry the axes along with the centre.
#pragma once

#include <cstdint>

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ByteScan.h"
#include "tarnc/GTypes.h"

namespace veldb {

inline constexpr uint32_t kTypeElp2 = 8;
inline constexpr uint32_t kTypeElA2 = 9;
inline constexpr uint32_t kElp2BodySize = 40;
inline constexpr uint32_t kElA2BodySize = 56;

// Each reader fills its output only when the whole body was there; on a
// short record it answers false with the cursor failed.
bool ReadElp2Body(CBDScan& rec, uint32_t version, GELIP2D* out);
bool ReadElA2Body(CBDScan& rec, uint32_t version, GELA2D* out);
// Every written version (25 and up) takes the double layout.
void WriteElp2Body(RecWriter& w, const GELIP2D& e);
void WriteElA2Body(RecWriter& w, const GELA2D& a);

// The image of an ellipse under a matrix: the centre moves, the axes turn,
// scale and mirror with the matrix's linear part (a non-uniform scale or a
// shear gives the image's own principal axes). A perspective matrix moves
// the centre only, since its image of an ellipse is no affine one.
void TransformElip2(const TMATD* m, GELIP2D* e);
// The same for an arc; its start and sweep follow the images of its end
// points, and a mirror swaps the ends so that the sweep keeps its sign.
void TransformElA2(const TMATD* m, GELA2D* a);

}  // namespace veldb

namespace veldb {

class CVelElp2 : public CVelEntity {
 public:
  CVelElp2(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override { return ReadElp2Body(body, version, &m_geo); }
  void WriteBody(RecWriter& w, uint32_t) override { WriteElp2Body(w, m_geo); }
  int64_t BodySize(uint32_t) override { return kElp2BodySize; }

  GELIP2D& Geo() { return m_geo; }
  GFILLREC& Fill() { return m_fill; }

 protected:
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelElp2*>(copy)->m_geo = m_geo; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnGetPoint(const MSGS_EntGetPt* r);
  void* OnSet(MSGID id, MPPTR mp);

  GFILLREC m_fill{};
  GELIP2D m_geo{};
  VelExtCache m_cache;
};

class CVelElA2 : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override { return ReadElA2Body(body, version, &m_geo); }
  void WriteBody(RecWriter& w, uint32_t) override { WriteElA2Body(w, m_geo); }
  int64_t BodySize(uint32_t) override { return kElA2BodySize; }

  GELA2D& Geo() { return m_geo; }

 protected:
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelElA2*>(copy)->m_geo = m_geo; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnGetPoint(const MSGS_EntGetPt* r);
  void* OnSet(MSGID id, MPPTR mp);

  GELA2D m_geo{};
  VelExtCache m_cache;
};

CVelEntity* MakeVelElp2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelElA2(IDocFile* doc, IEntity* parent);

}  // namespace veldb
