// The dimension family: the linear, angular, circular and ordinate
// dimensions as drawing entities. Each keeps its geometry, style and texts
// in its kind's record (LDim2, ADim2, CDim2, ODim2), which reads, writes
// and draws; the entity answers the messages, resolves the font through
// the document and hands the document's arrowheads and background colour
// to the drawing.
//
// The attribute list reports the style record and the two texts from
// records laid out as the metadata service reads them (a style record
// followed by its template as a string object); every change by name ends
// in MSG_EntDataChanged, which takes them back into the kind's record, and
// every change from inside (reading, copying) puts them out again.
#pragma once

#include <cstdint>

#include "doc/DocFileMsgs.h"
#include "entities/VelADim2.h"
#include "entities/VelCDim2.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "entities/VelLDim2.h"
#include "entities/VelODim2.h"

class IStr;

namespace veldb {

// The dimension style as the metadata service reads it.
struct MDDIMSTYLE {
  DSTY rec;
  IStr* fmttext;
};
static_assert(sizeof(MDDIMSTYLE) == 64 && offsetof(MDDIMSTYLE, fmttext) == 56);

// What the four classes share; D is the kind's record.
template <class D>
class CVelDim : public CVelEntity {
 public:
  CVelDim(IDocFile* doc, IEntity* parent);
  ~CVelDim() override;
  void* Msg(MSGDISPATCH) override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override { m_d.WriteBody(w, version); }
  int64_t BodySize(uint32_t version) override { return m_d.BodySize(version); }

  D m_d;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  // The kind's own attributes, in their order.
  virtual void ReportFields(MDPARM* p, IMetadata* svc) = 0;
  // The linear dimension falls back to the current font when its own is
  // gone; the others leave the label undrawn.
  virtual bool FallBackToCurrentFont() const { return false; }
  // The linear dimension answers only MSG_EntDraw; the others the next
  // three geometry messages too.
  virtual bool DrawsAllGeometry() const { return true; }

  void PutOut();
  void TakeBack();
  void ResolveFont(void* changed);
  void* OnDraw(IGeoProc* gp);
  void* OnListText(IStr* s);

  MDDIMSTYLE m_md{};
  IStr* m_text = nullptr;
};

class CVelLDim2 final : public CVelDim<LDim2> {
 public:
  using CVelDim::CVelDim;
  const VelClassInfo* ClassInfo() const override;

 protected:
  void ReportFields(MDPARM* p, IMetadata* svc) override;
  bool FallBackToCurrentFont() const override { return true; }
  bool DrawsAllGeometry() const override { return false; }
};

class CVelADim2 final : public CVelDim<ADim2> {
 public:
  using CVelDim::CVelDim;
  const VelClassInfo* ClassInfo() const override;

 protected:
  void ReportFields(MDPARM* p, IMetadata* svc) override;
};

class CVelCDim2 final : public CVelDim<CDim2> {
 public:
  using CVelDim::CVelDim;
  const VelClassInfo* ClassInfo() const override;

 protected:
  void ReportFields(MDPARM* p, IMetadata* svc) override;
};

class CVelODim2 final : public CVelDim<ODim2> {
 public:
  using CVelDim::CVelDim;
  const VelClassInfo* ClassInfo() const override;

 protected:
  void ReportFields(MDPARM* p, IMetadata* svc) override;
};

CVelEntity* MakeVelLDim2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelADim2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelCDim2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelODim2(IDocFile* doc, IEntity* parent);

}  // namespace veldb
