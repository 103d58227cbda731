// The spline family: open splines and closed spline polygons, in 2-D
// (record types 26, 27) and 3-D (41, 42). The entity keeps the curve
// record (kind, segments per span, parameter range) and its control nodes;
// the curve service turns them into points on every draw.
#pragma once

#include <cstdint>

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ByteScan.h"
#include "tarnc/GTypes.h"

namespace veldb {

inline constexpr uint32_t kTypeSpline2 = 26;
inline constexpr uint32_t kTypeSPoly2 = 27;
inline constexpr uint32_t kTypeSpline3 = 41;
inline constexpr uint32_t kTypeSPoly3 = 42;

// A node count is a signed 16-bit field: more nodes do not fit a record.
inline constexpr uint32_t kMaxNodes16 = 32767;

// The curve record ahead of the node list (GSPLINE2 / GSPLINE3).
struct SplineHead {
  uint32_t smtype = 1;  // 1 cubic B-spline; any other value the other kind
  uint32_t segres = 0;  // segments per span; only the low byte is stored
  double startparm = 0;
  double endparm = 0;
};
static_assert(sizeof(SplineHead) == 24 && offsetof(SplineHead, startparm) == 8);

// Node arrays of the entities: GPOINT2D or GPOINT3D elements.
IArray* MakeNodeArray(bool threeD, uint32_t growBy = 128);

// Reads a body (after the common header) into head and nodes; the nodes
// are replaced only when the whole body is there. Files below version 25
// keep the 2-D curve fields and nodes as floats, the count at offset 10.
// False, with the cursor failed, on a short record or a negative count.
bool ReadSplineBody(CBDScan& rec, uint32_t version, bool threeD, SplineHead* head, IArray* nodes);
void WriteSplineBody(RecWriter& w, bool threeD, const SplineHead& head, IArray* nodes);
// 20 + 16 n (2-D) or 20 + 24 n (3-D); kBodyTooLarge past kMaxNodes16 nodes.
int32_t SplineBodySize(bool threeD, IArray* nodes);

// The curve points of a spline through the curve service (global slot 12):
// density 16 first, then the spans from startparm to endparm. The caller
// releases the answer; null when there is no curve (fewer than two nodes,
// or no service).
IArray* MakeSplinePoints(const SplineHead& head, IArray* nodes, bool threeD, bool closed);

}  // namespace veldb

namespace veldb {

// The four spline classes share one body; they differ in their space, in
// being closed (and fillable) and in small points of drawing.
class CVelSplineBase : public CVelEntity {
 public:
  ~CVelSplineBase() override;
  void* Msg(MSGDISPATCH) override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  SplineHead& Head() { return m_head; }
  IArray* Nodes() { return m_pNodes; }
  GFILLREC& Fill() { return m_fill; }

 protected:
  CVelSplineBase(IDocFile* doc, IEntity* parent, bool threeD, bool closed);
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  void* OnDraw(IGeoProc* gp);
  void DrawOpen2(IGeoProc* gp);
  void DrawClosed(IGeoProc* gp);
  void DrawOpen3(IGeoProc* gp);
  void* OnDataChanged(void* arg);
  void* OnTransform(const TMATD* tm);
  void* OnSetPt(const void* r);
  void* OnSetInt(const MSGS_EntSetInt* r);
  void* OnSetParam(const MSGS_EntSetValue* r);
  void* OnSetNodes(const MSGS_EntSetNodes* r);
  void* OnListText(IStr* s);
  void* OnEnumData(const MSGS_MDMEnumData* r);
  void MarkExtInvalid();

  const bool m_b3D;
  const bool m_bClosed;
  GFILLREC m_fill{};
  SplineHead m_head;
  IArray* m_pNodes = nullptr;  // owned
  VelExtCache m_cache;
};

class CVelSpline2 final : public CVelSplineBase {
 public:
  CVelSpline2(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, false, false) {}
  const VelClassInfo* ClassInfo() const override;
};
class CVelSPoly2 final : public CVelSplineBase {
 public:
  CVelSPoly2(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, false, true) {}
  const VelClassInfo* ClassInfo() const override;
};
class CVelSpline3 final : public CVelSplineBase {
 public:
  CVelSpline3(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, true, false) {}
  const VelClassInfo* ClassInfo() const override;
};
class CVelSPoly3 final : public CVelSplineBase {
 public:
  CVelSPoly3(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, true, true) {}
  const VelClassInfo* ClassInfo() const override;
};

CVelEntity* MakeVelSpline2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelSPoly2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelSpline3(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelSPoly3(IDocFile* doc, IEntity* parent);

}  // namespace veldb
