// Points and lines: the 2-D point, the 2-D line and the 3-D line. None of
// them keeps an extents cache; each draws as one primitive.
#pragma once

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace veldb {

// Holds its whole geometry in m_pt; what it does not override, it leaves to CVelEntity.
class CVelPoint2 : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  // Two doubles of 8 bytes each, whatever version is asked for.
  int64_t BodySize(uint32_t) override { return 16; }

  GPOINT2D m_pt{};

 protected:
  // The cast is not checked, so copy must already be a CVelPoint2; the two line classes expect
  // their own class in the same way.
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelPoint2*>(copy)->m_pt = m_pt; }

 private:
  void* OnGetInfo(const MSGS_EntGetInfo* r);
};

class CVelLine2 : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  // Two end points of two doubles each, 2 * 2 * 8 = 32 bytes, at every version.
  int64_t BodySize(uint32_t) override { return 32; }
  // Always null, so whoever asks a 2-D line for its fill record must be ready to get none. The
  // point and the 3-D line do not override this and answer as CVelEntity does.
  GFILLREC* RecordFill() override { return nullptr; }

  GLINE2D m_line{};
  bool InkBox(GEXT3* box, uint32_t* weight) override;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelLine2*>(copy)->m_line = m_line; }

 private:
  void* OnSplitAt(const double* t);
  void* OnSubCurve(const MSGS_EntSubCurve* r);
  void* OnGetPoint(const MSGS_EntGetPt* r);
};

class CVelLine3 : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  // Two end points of three doubles each, 2 * 3 * 8 = 48 bytes.
  int64_t BodySize(uint32_t) override { return 48; }

  GLINE3D m_line{};

 protected:
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelLine3*>(copy)->m_line = m_line; }

 private:
  void* OnGetPoint(const MSGS_EntGetPt* r);
};

CVelEntity* MakeVelPoint2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelLine2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelLine3(IDocFile* doc, IEntity* parent);

}  // namespace veldb
