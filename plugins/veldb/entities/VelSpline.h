// The spline family: open splines and closed spline polygons, in 2-D
// (record types 26, 27) and 3-D (41, 42). The entity keeps the curve
// record (kind, segments per span, parameter range) and its control nodes;
// the curve service turns them into points on every draw.
#pragma once

#include <cstdint>

#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ByteScan.h"
#include "tarnc/GTypes.h"
#include "tarne/DbEntity.h"

namespace veldb {

inline constexpr uint32_t kTypeSpline2 = 26;
inline constexpr uint32_t kTypeSPoly2 = 27;
inline constexpr uint32_t kTypeSpline3 = 41;
inline constexpr uint32_t kTypeSPoly3 = 42;

// A node count is a signed 16-bit field: more nodes do not fit a record.
inline constexpr uint32_t kMaxNodes16 = 32767;
// A body size for an entity that cannot be stored: the writer leaves it out.
inline constexpr int32_t kNoBody = -1;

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
// 20 + 16 n (2-D) or 20 + 24 n (3-D); kNoBody past kMaxNodes16 nodes.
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
class CVelSplineBase : public CDbEntity {
 public:
  void* Msg(MSGDISPATCH) override;

  SplineHead& Head() { return m_head; }
  IArray* Nodes() { return m_pNodes; }
  GFILLREC& Fill() { return m_fill; }

 protected:
  CVelSplineBase(IDocFile* doc, IEntity* parent, uint32_t type, bool threeD, bool closed);
  ~CVelSplineBase() override;
  virtual CVelSplineBase* MakeSame(IEntity* parent) = 0;

 private:
  void* OnDraw(IGeoProc* gp);
  void DrawOpen2(IGeoProc* gp);
  void DrawClosed(IGeoProc* gp);
  void DrawOpen3(IGeoProc* gp);
  void* OnDataChanged(void* arg);
  void* OnTransform(const TMATD* tm);
  void* OnSetPt(const void* r);
  void* OnSetInt(const void* r);
  void* OnSetParam(const void* r);
  void* OnSetNodes(const void* r);
  void* OnCopy(const MSGS_EntCopy* r);
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);
  void MarkExtInvalid();

  const uint32_t m_type;
  const bool m_b3D;
  const bool m_bClosed;
  GFILLREC m_fill{};
  SplineHead m_head;
  IArray* m_pNodes = nullptr;  // owned
  GEXT3 m_ext{};
};

class CVelSpline2 final : public CVelSplineBase {
 public:
  CVelSpline2(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, kTypeSpline2, false, false) {}

 protected:
  CVelSplineBase* MakeSame(IEntity* parent) override;
};
class CVelSPoly2 final : public CVelSplineBase {
 public:
  CVelSPoly2(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, kTypeSPoly2, false, true) {}

 protected:
  CVelSplineBase* MakeSame(IEntity* parent) override;
};
class CVelSpline3 final : public CVelSplineBase {
 public:
  CVelSpline3(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, kTypeSpline3, true, false) {}

 protected:
  CVelSplineBase* MakeSame(IEntity* parent) override;
};
class CVelSPoly3 final : public CVelSplineBase {
 public:
  CVelSPoly3(IDocFile* doc, IEntity* parent) : CVelSplineBase(doc, parent, kTypeSPoly3, true, true) {}

 protected:
  CVelSplineBase* MakeSame(IEntity* parent) override;
};

}  // namespace veldb
