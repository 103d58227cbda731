// The Bezier curve (record type 45) and the arrow (type 80): node-list
// entities drawn through the curve service or decorated with arrowheads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "doc/DocFileMsgs.h"
#include "entities/ArrowStyle.h"
#include "entities/VelSpline.h"

namespace veldb {

inline constexpr uint32_t kTypeBezier2 = 45;
inline constexpr uint32_t kTypeArrow = 80;
// The Bezier curve's count is unsigned 16-bit.
inline constexpr uint32_t kMaxNodesU16 = 65535;

// The arrow's flag byte in its record.
enum : uint8_t {
  kArrowStart = 1,   // "hasStartArrow"
  kArrowEnd = 2,     // "hasEndArrow"
  kArrowSpline = 4,  // "DrawAsSpline"
};

struct ArrowHead {
  ASTY style;
  uint8_t hasStart = 1;
  uint8_t hasEnd = 1;
  uint8_t drawAsSpline = 1;
};

// Bodies after the common header; the same layout in every version. The
// nodes are replaced only when the whole body is there.
bool ReadBezierBody(CBDScan& rec, SplineHead* head, IArray* nodes);
void WriteBezierBody(RecWriter& w, const SplineHead& head, IArray* nodes);
// 20 + 16 n; kBodyTooLarge past kMaxNodesU16 nodes.
int32_t BezierBodySize(IArray* nodes);

bool ReadArrowBody(CBDScan& rec, ArrowHead* arrow, IArray* nodes);
void WriteArrowBody(RecWriter& w, const ArrowHead& arrow, IArray* nodes);
// 13 + 16 n; kBodyTooLarge past kMaxNodes16 nodes.
int32_t ArrowBodySize(IArray* nodes);

// The curve points of a Bezier curve (density 16, then the curve record);
// null without four control nodes or a curve service.
IArray* MakeBezierPoints(const SplineHead& head, IArray* nodes);
// The smoothed points of an arrow: a cubic spline over all its spans.
IArray* MakeArrowPoints(IArray* nodes);

// Where an arrowhead sits and the direction it points. The start head sits
// on node 0 and points away from node 1; the end head on the last node,
// pointing along the last segment, or along the one before it when the
// last two nodes coincide and there are more than two. False with fewer
// than two nodes.
bool ArrowStartHead(const GPOINT2D* nodes, uint32_t n, GPOINT2D* tip, double* angle);
bool ArrowEndHead(const GPOINT2D* nodes, uint32_t n, GPOINT2D* tip, double* angle);

}  // namespace veldb

namespace veldb {

class CVelBezier2 final : public CVelEntity {
 public:
  CVelBezier2(IDocFile* doc, IEntity* parent);
  ~CVelBezier2() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t) override { WriteBezierBody(w, m_head, m_pNodes); }
  int64_t BodySize(uint32_t) override { return BezierBodySize(m_pNodes); }

  SplineHead& Head() { return m_head; }
  IArray* Nodes() { return m_pNodes; }

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnListText(IStr* s);

  SplineHead m_head;           // a new curve: kind 1, density 0, range 0 to 0
  IArray* m_pNodes = nullptr;  // owned; grows by 4
  VelExtCache m_cache;
};

class CVelArrow final : public CVelEntity {
 public:
  CVelArrow(IDocFile* doc, IEntity* parent);
  ~CVelArrow() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t) override { WriteArrowBody(w, m_arrow, m_pNodes); }
  int64_t BodySize(uint32_t) override { return ArrowBodySize(m_pNodes); }

  ArrowHead& Arrow() { return m_arrow; }
  IArray* Nodes() { return m_pNodes; }

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  void* OnDraw(IGeoProc* gp);
  void DrawHead(IGeoProc* gp, const GPOINT2D& tip, double angle);
  void* OnGetPoint(const MSGS_EntGetPt* r);
  void* OnListText(IStr* s);

  IArray* m_pNodes = nullptr;  // owned
  VelExtCache m_cache;
  ArrowHead m_arrow;
};

CVelEntity* MakeVelBezier2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelArrow(IDocFile* doc, IEntity* parent);

}  // namespace veldb
