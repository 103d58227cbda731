// The fill-style table (kind 5): the drawing's fill styles with the special
// "No Fill" and "Solid" styles, the current style and the document's
// current fill record.
#pragma once

#include "tables/FStyle.h"
#include "tables/VelTable.h"

namespace veldb {

class CVelFStyleTbl final : public CVelTable {
 public:
  static constexpr uint32_t kFirstNumber = 256;

  // fromFile false: "No Fill" (kind 0, number 256, registered under 0,
  // current and the background style) and "Solid" (kind 1, 257, under 1).
  CVelFStyleTbl(ITableDoc* doc, bool fromFile);

  CVelFStyle* Style(size_t i) const { return static_cast<CVelFStyle*>(At(i)); }
  CVelFStyle* CurStyle() const { return static_cast<CVelFStyle*>(Cur()); }
  CVelFStyle* NoFill() const { return m_noFill; }
  CVelFStyle* Solid() const { return m_solid; }
  uint32_t NoFillId() const { return m_noFill ? m_noFill->Id() : 0; }
  uint32_t SolidId() const { return m_solid ? m_solid->Id() : 0; }

  // kind 0 to 7; null for another kind.
  CVelFStyle* Add(int32_t kind, std::u16string_view name, uint32_t flags);
  // 1 after deleting, 2 when protected, 3 when a live drawing object uses it.
  int32_t Delete(CVelFStyle* style);
  // An id that names no style of the table makes "No Fill" current.
  void SetCurId(uint32_t id) override;
  uint32_t NumToId(int32_t number) const override;
  void RegNumber(int32_t number, CVelEntry* entry) override;
  uint32_t FindOrAdd(const CVelFStyle& foreign);
  // A new style of another's kind, name and values with these flags (a new
  // number and id).
  CVelFStyle* CopyOf(const CVelFStyle& other, uint32_t flags);
  // Below version 40 the special styles are written as 0 and 1, and those
  // numbers name them.
  int32_t OldNumber(const CVelEntry* style) const override;

  // The document's current fill record {style id; colour; third word}.
  FillRec GetFillAttr();
  void SetFillAttr(const FillRec& rec);

  bool ReadRecord(CBDScan& rec, uint32_t version) override;
  void Loaded(uint32_t version) override;

 protected:
  std::unique_ptr<CVelEntry> MakeEntry(uint32_t kind) override;
  uint32_t FixedSize(uint32_t version) const override { return version >= kVersionWide ? 7 : 9; }
  void WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const override;
  uint32_t NestedKind(const uint8_t* body, size_t size, uint32_t version) const override;

 private:
  CVelFStyle* m_noFill = nullptr;
  CVelFStyle* m_solid = nullptr;
  FillRec m_fill;
  uint32_t m_readVersion = 0;
};

// Makes a style of a kind (0 to 7), or null.
std::unique_ptr<CVelFStyle> MakeVelFStyle(int32_t kind, CVelFStyleTbl* table);

}  // namespace veldb
