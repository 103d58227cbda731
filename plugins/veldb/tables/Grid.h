// The grid base: what the four grid kinds share (name, origin, automatic
// colours, protection, the record's front) and the processor set-up that
// every grid's drawing starts with.
#pragma once

#include "tables/VelTable.h"
#include "tarnc/GTypes.h"
#include "tarnc/Metadata.h"
#include "tarnc/Str.h"

class IGeoProc;

namespace veldb {

enum GridKind : int32_t { kGridRect = 0, kGridCircular = 1, kGridAngular = 2, kGridHex = 3 };

inline constexpr uint32_t kGridMinorColor = 0x30C0C0C0;
inline constexpr uint32_t kGridMajorColor = 0x60FFB080;

// A grid is also an object: the views keep it, the cursor context names it
// (hCsrGrid) and the requests send it the grid messages.
class CVelGrid : public CVelEntry, public IMObject {
 public:
  CVelGrid(ITableDoc* doc, int32_t gridKind)
      : CVelEntry(kKindGrid0 + gridKind), m_doc(doc), m_gridKind(gridKind) {}
  ~CVelGrid() override;
  void SetName(std::u16string_view name) override;
  // The table owns its grids; views and requests hold them without a count.
  void Release() override {}
  void AddRef() override {}
  // The grid messages every kind answers (snap, draw, kind, name, data
  // changed); the table's own ids go to the table.
  void* Msg(MSGDISPATCH) override;

  int32_t GridKind() const { return m_gridKind; }
  GPOINT3D origin{0, 0, 0};
  bool autoColor = true;
  uint32_t minorColor = kGridMinorColor;
  uint32_t majorColor = kGridMajorColor;

  // Snapping: 1 when the point was snapped or constrained, 0 with the point
  // unchanged otherwise.
  virtual int32_t Snap(GPOINT2D* pt);
  virtual int32_t SnapPt3(GPOINT3D* pt);
  // Draws the grid into a processor; 0.
  virtual int32_t Draw(IGeoProc* proc);
  // A field changed (its address, or null): the derived values follow.
  virtual void DataChanged(const void* field);

  // The grid table's format byte while reading (colours of version 40 and up
  // are taken only above 3).
  void SetReadFormat(uint8_t format) { m_readFormat = format; }

  uint32_t BodySize(uint32_t version) const override;
  void WriteBody(RecWriter& w, uint32_t version) const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;

 protected:
  // The values after the name, by version; versions below 25 have their own
  // record from the start.
  virtual uint32_t ValuesSize(uint32_t version) const = 0;
  virtual void WriteValues(RecWriter& w, uint32_t version) const = 0;
  virtual bool ReadValues(CBDScan& body, uint32_t version) = 0;
  virtual bool ReadOldest(CBDScan& body, const std::u16string& name) = 0;
  // Flag bits of the kind's own (square, triangular, the angular extra).
  virtual uint32_t OwnFlags() const { return 0; }
  virtual void SetOwnFlags(uint32_t) {}

  // Sends the metadata service one field. Bool fields are edited in place
  // as one byte holding 0 or 1.
  static_assert(sizeof(bool) == 1);
  struct FieldReport {
    const MSGS_MDMEnumData* r;
    void operator()(const char16_t* name, void* value, int32_t type) const {
      MDPARM p{r->ctx, name, value, type, nullptr, nullptr, nullptr, 0};
      r->svc->MDMReportField(&p);
    }
  };
  // The kind's fields after "name" and "origin", in their order.
  virtual void ReportFields(const FieldReport& report) = 0;
  // The runs of fields that several kinds offer in the same order.
  void ReportRotations(const FieldReport& report, double* xy, double* yz, double* zx);
  void ReportSnapAndColours(const FieldReport& report, int32_t* nsnap, int32_t* nmajor);

  // Line width, solid lines, no fill; the colours to draw with (automatic
  // colours from the background). False when the grid is not shown.
  bool Prepare(IGeoProc* proc, uint32_t* minor, uint32_t* major);
  bool TakeColors() const { return m_readFormat > 3; }

  ITableDoc* m_doc;
  uint8_t m_readFormat = 4;

 private:
  void* OnEnumData(const MSGS_MDMEnumData* r);
  // The name as the metadata service edits it: a text object that follows
  // the entry's name and is read back on every data change.
  void TakeNameStr();

  IStr* m_nameStr = MakeStr();
  int32_t m_gridKind;
};

}  // namespace veldb
