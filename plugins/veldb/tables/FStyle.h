// Fill styles: the eight kinds with their common record front (number,
// kind, data offset, flags, name) and their own data, and the painters of
// the kinds that paint (solid, brush, hatch).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tables/VelTable.h"
#include "tarnc/Image.h"
#include "tarne/Dialogs.h"
#include "tarne/StyleIB.h"

namespace veldb {

class CVelFStyleTbl;

enum : uint32_t { kFSFlagDefault = 0x1, kFSFlagProtected = 0x2, kFSFlagUsed = 0x80 };
enum : int32_t {
  kFSHollow = 0,
  kFSSolid = 1,
  kFSBrush = 2,
  kFSHatch = 3,
  kFSBitmap = 4,
  kFSSymbol = 5,
  kFSAHatch = 6,
  kFSGradient = 7,
};
// The record kind of a fill-style kind (138 to 144, 149), and back (-1).
uint32_t FStyleRecordKind(int32_t kind);
int32_t FStyleKindOfRecord(uint32_t recordKind);

class CVelFStyle : public CVelEntry, public IFStyleIB {
 public:
  CVelFStyle(int32_t kind, CVelFStyleTbl* table)
      : CVelEntry(FStyleRecordKind(kind)), m_kind(kind), m_table(table) {}
  // The table owns its styles; processors hold them without a count.
  void Release() override {}
  void AddRef() override {}
  void* Msg(MSGDISPATCH) override;

  int32_t FsKind() const { return m_kind; }
  ITableDoc* Doc() const;
  uint32_t flags = 0;
  void SetFlags(uint32_t f) {
    flags = f & 0xFFFF;
    SetProtected(f & kFSFlagProtected);
  }
  // Painting: world bounds {left, top, right, bottom}, or a device
  // rectangle; 1 when painted.
  virtual int32_t PaintArea(IGeoProc* gp, const double* bounds);
  virtual int32_t PaintRect(IGeoProc*, const RECT*) { return 0; }
  // Copies the kind's values of another style of the same kind.
  virtual void CopyValues(const CVelFStyle&) {}
  // The values changed: cached state (a loaded image) is dropped.
  virtual void DataChanged() {}

  uint32_t BodySize(uint32_t version) const override;
  void WriteBody(RecWriter& w, uint32_t version) const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;

 protected:
  virtual uint32_t DataSize(uint32_t version) const = 0;
  virtual void WriteData(RecWriter& w, uint32_t version) const = 0;
  // A cursor over the data alone (from the data offset to the record's end).
  virtual bool ReadData(CBDScan& data, uint32_t version) = 0;
  // An editor's change reached the values: cached state goes and the
  // drawing counts as modified.
  void OnEdited() override;
  // The sample of a thumbnail or an editor in a device cell.
  void DrawSample(IGeoProc* gp, const RECT* cell);
  // The tooltip: the label, " : " and the name (kinds 2 to 7).
  virtual const char16_t* Tip();
  // The side of the sample's square (kinds 3 and 5), or null for 1.
  virtual double* SampleWidth() { return nullptr; }
  // The name as written: cut so that the data offset fits its byte.
  std::u16string_view NameForWrite(uint32_t version) const;

  int32_t m_kind;
  CVelFStyleTbl* m_table;
  std::u16string m_tip;
};

// Kinds 0, 1 and 2: eight pattern bytes.
class CVelFStylePat final : public CVelFStyle {
 public:
  CVelFStylePat(int32_t kind, CVelFStyleTbl* table);
  std::array<uint8_t, 8> pattern{};
  int32_t PaintRect(IGeoProc* gp, const RECT* rect) override;
  void CopyValues(const CVelFStyle& o) override;

 protected:
  uint32_t DataSize(uint32_t) const override { return 8; }
  void WriteData(RecWriter& w, uint32_t) const override { w.PutBytes(pattern.data(), 8); }
  bool ReadData(CBDScan& data, uint32_t version) override;
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;

 private:
  FSBRUSHDATA m_rec{};
};

// Kind 3: sets of parallel, optionally dashed lines.
struct HatchSet {
  std::vector<float> segments;  // > 0 drawn, <= 0 a gap of |v|; empty: solid
  float bearing = 0, side = 0, along = 0, patternLength = 0, spacing = 0;
};

class CVelFStyle3 final : public CVelFStyle {
 public:
  explicit CVelFStyle3(CVelFStyleTbl* table) : CVelFStyle(kFSHatch, table) {}
  ~CVelFStyle3() override;
  std::vector<HatchSet> sets;
  double sampleSize = 2.0;
  float scale = 1.0f;
  int32_t PaintArea(IGeoProc* gp, const double* bounds) override;
  void CopyValues(const CVelFStyle& o) override;
  double* SampleWidth() override { return &sampleSize; }

 protected:
  uint32_t DataSize(uint32_t version) const override;
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& data, uint32_t version) override;
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;

 private:
  void FreeSets();
  FSHATCHDATA m_rec{};  // its sets and their segment lists owned
};

// Kind 6: line families with their own periods.
struct AHatchFamily {
  std::vector<float> dashes;
  float angle = 0, ox = 0, oy = 0;
  double dx = 0, dy = 0;
};

class CVelFStyle6 final : public CVelFStyle {
 public:
  explicit CVelFStyle6(CVelFStyleTbl* table) : CVelFStyle(kFSAHatch, table) {}
  std::vector<AHatchFamily> families;
  double value1 = 0.25, value2 = 0;
  int32_t value3 = 0;
  int32_t PaintArea(IGeoProc* gp, const double* bounds) override;
  void CopyValues(const CVelFStyle& o) override;

 protected:
  uint32_t DataSize(uint32_t) const override;
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& data, uint32_t version) override;
  // Its editor changes only the name, the record's front.
  void* RecordFront() override { return &m_front; }

 private:
  IStr* m_front = nullptr;
};

// Kind 4: an image file painted by fill type: 0 stretched, 1 tiled, 2 a
// centred part expanded, 3 fitted with its proportions, 4 once at the
// top-left corner.
class CVelFStyle4 final : public CVelFStyle {
 public:
  explicit CVelFStyle4(CVelFStyleTbl* table) : CVelFStyle(kFSBitmap, table) {}
  ~CVelFStyle4() override;
  int32_t int1 = 0, int2 = 0;
  double value1 = 0, value2 = 0;
  uint8_t fillType = 0;
  std::u16string fileName;
  int32_t PaintRect(IGeoProc* gp, const RECT* rect) override;
  void CopyValues(const CVelFStyle& o) override;
  // The file name or fill type changed: the next painting loads again.
  void DataChanged() override;

 protected:
  uint32_t DataSize(uint32_t version) const override;
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& data, uint32_t version) override;
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;

 private:
  IImage* m_image = nullptr;
  FSBMPDATA m_rec{};  // its file name and image reference owned
};

// The "%RscPath/" path a bitmap fill falls back on for a name from a
// drawing (a leading "#" left out); false for a name that is not a plain
// file name (with '/', '\\' or "..") or too long for the path buffer.
bool BitmapFallbackPath(std::u16string_view name, std::u16string* path);

// Kind 5: copies of a symbol definition on a turned grid.
class CVelFStyle5 final : public CVelFStyle {
 public:
  explicit CVelFStyle5(CVelFStyleTbl* table) : CVelFStyle(kFSSymbol, table) {}
  // sample size, x step, y step, x scale, y scale, xy rotation, pattern rotation
  std::array<double, 7> values{};
  std::u16string symbolName;
  uint32_t symDefId = 0;  // found by name on the first painting; not stored
  ~CVelFStyle5() override;
  int32_t PaintArea(IGeoProc* gp, const double* bounds) override;
  void CopyValues(const CVelFStyle& o) override;
  double* SampleWidth() override { return &values[0]; }
  const char16_t* Tip() override;

 protected:
  uint32_t DataSize(uint32_t version) const override;
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& data, uint32_t version) override;
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;

 private:
  FSSYMDATA m_rec{};  // its symbol name owned
};

// Kind 7: a colour ramp between two colours.
class CVelFStyle7 final : public CVelFStyle {
 public:
  explicit CVelFStyle7(CVelFStyleTbl* table) : CVelFStyle(kFSGradient, table) {}
  int32_t gradientType = 0, colourType = 1, transfer = 0;
  uint32_t startColour = 0xFFFFFFFF, endColour = 0xFF909090, secondId = 0;
  int32_t PaintRect(IGeoProc* gp, const RECT* rect) override;
  void CopyValues(const CVelFStyle& o) override;

 protected:
  uint32_t DataSize(uint32_t) const override { return 20; }
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& data, uint32_t version) override;
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;

 private:
  FSGRADDATA m_rec{};
};

}  // namespace veldb
