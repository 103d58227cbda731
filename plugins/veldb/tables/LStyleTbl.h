// The line-style table (kind 7) and its two kinds of style: bit patterns
// (kind 131) laid out at a fixed size on the output device, and segment
// lengths (kind 132) measured in drawing units. The styles are the dash
// sources that the renderer walks each segment with (MSG_LSNextDash).
#pragma once

#include <vector>

#include "tables/VelTable.h"
#include "tarne/Dialogs.h"
#include "tarne/StyleIB.h"

namespace veldb {

class CVelLStyleTbl;

// Line-style flags (16 bits; the low byte is stored).
enum : uint32_t { kLSFlagDefault = 0x1, kLSFlagProtected = 0x2, kLSFlagUsed = 0x80 };
// States.
enum : int32_t { kLSPattern = 0, kLSSegments = 1, kLSSolid = 3, kLSNoLine = 4 };

class CVelLStyle : public CVelEntry, public ILStyleIB {
 public:
  CVelLStyle(uint32_t kind, CVelLStyleTbl* table) : CVelEntry(kind), m_table(table) {}
  ITableDoc* Doc() const;
  // The table owns its styles; processors hold them without a count.
  void Release() override {}
  void AddRef() override {}

  uint32_t flags = 0;
  float scale = 1.0f;
  int32_t state = 0;
  // 1 while no editor has the style open: the sample shows the name too.
  uint8_t sampleFlag = 1;

  void* Msg(MSGDISPATCH) override;
  // The style's scale, or the table's default where the style has none.
  virtual double EffectiveScale() const = 0;
  virtual void DataChanged() {}
  void SetFlags(uint32_t f) {
    flags = f & 0xFFFF;
    SetProtected(f & kLSFlagProtected);
  }
  // The pen state of the stretch from *t to the new *t (at most 1).
  virtual int32_t NextDash(IGeoProc* gp, double* t, double length) = 0;
  virtual bool IsDashed() const { return true; }

  uint32_t BodySize(uint32_t version) const override;
  void WriteBody(RecWriter& w, uint32_t version) const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;

 protected:
  // An editor's change reached the values: the state follows and the
  // drawing counts as modified.
  void OnEdited() override;
  // The sample of a thumbnail or an editor: the line across 3 x 0.2 world
  // units, and the name while no editor is open.
  void DrawSample(IGeoProc* gp);
  virtual uint32_t DataSize(uint32_t version) const = 0;
  virtual void WriteData(RecWriter& w, uint32_t version) const = 0;
  virtual bool ReadData(CBDScan& body, uint32_t version) = 0;
  CVelLStyleTbl* m_table;
};

class CVelLStyle0 final : public CVelLStyle {  // bit pattern
 public:
  explicit CVelLStyle0(CVelLStyleTbl* table) : CVelLStyle(kKindLStyle0, table) { DataChanged(); }
  int32_t repeats = 1;  // A
  int32_t bits = 1;     // B
  uint32_t pattern = 0xFFFFFFFF;

  double EffectiveScale() const override;
  void DataChanged() override;
  int32_t NextDash(IGeoProc* gp, double* t, double length) override;
  bool IsDashed() const override { return state != kLSSolid; }

 protected:
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;
  uint32_t DataSize(uint32_t) const override { return 18; }
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& body, uint32_t version) override;

 private:
  int32_t m_bitsLeft = 0, m_repsLeft = 0;
  uint32_t m_word = 0;
  double m_step = 0;
  LSBITDATA m_rec{};  // the editor's record; its pattern length is the scale
};

class CVelLStyle1 final : public CVelLStyle {  // segment lengths
 public:
  explicit CVelLStyle1(CVelLStyleTbl* table) : CVelLStyle(kKindLStyle1, table) { state = kLSSegments; }
  ~CVelLStyle1() override;
  std::vector<float> segments;

  double EffectiveScale() const override;
  int32_t NextDash(IGeoProc* gp, double* t, double length) override;
  // The record of versions below 25 (after its length).
  bool ReadOldest(CBDScan& body);

 protected:
  uint32_t DataSize(uint32_t version) const override {
    return static_cast<uint32_t>((version >= 47 ? 16 : 8) + 4 * segments.size());
  }
  void WriteData(RecWriter& w, uint32_t version) const override;
  bool ReadData(CBDScan& body, uint32_t version) override;
  void* RecordFront() override { return &m_rec; }
  void PublishValues() override;
  bool TakeValues() override;

 private:
  size_t m_next = 0;
  int32_t m_pen = 1;
  LSSEGDATA m_rec{};  // the editor's record (its segments owned); its pattern length is the scale
};

class CVelLStyleTbl final : public CVelTable {
 public:
  // fromFile false: "Solid" (0, current) and "No Outline" (1), flags 3.
  CVelLStyleTbl(ITableDoc* doc, bool fromFile);

  double DefaultScale() const { return m_defaultScale; }
  CVelLStyle* Style(size_t i) const { return static_cast<CVelLStyle*>(At(i)); }
  CVelLStyle* CurStyle() const { return static_cast<CVelLStyle*>(Cur()); }
  // kind 0 bit pattern, 1 segment lengths; null for another kind.
  CVelLStyle* Add(int32_t kind, std::u16string_view name, uint32_t flags);
  // 1 after deleting, 2 when protected, 3 when a drawing object uses it.
  int32_t Delete(CVelLStyle* style);
  // 0 stands for "Solid".
  void SetCurId(uint32_t id) override;
  // A number without a style answers the style of number 0.
  uint32_t NumToId(int32_t number) const override;
  uint32_t SolidId() const { return CVelTable::NumToId(0); }
  uint32_t NoLineId() const { return CVelTable::NumToId(1); }
  uint32_t FindOrAdd(const CVelLStyle& foreign);
  // A new style with another's name, kind, flags and values (a new number
  // and id).
  CVelLStyle* CopyOf(const CVelLStyle& other);

  bool ReadRecord(CBDScan& rec, uint32_t version) override;
  void Loaded(uint32_t version) override;

 protected:
  std::unique_ptr<CVelEntry> MakeEntry(uint32_t kind) override;
  uint32_t FixedSize(uint32_t version) const override { return version >= kVersionWide ? 9 : 13; }
  void WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const override;
  uint32_t NestedKind(const uint8_t* body, size_t size, uint32_t version) const override;

 private:
  float m_defaultScale = 1.0f;
};

}  // namespace veldb
