// The font table (kind 8) and its entries (kind 130): each entry names a
// stroke font (".fnt"), a shape font (".shx") or an outline face, and hands
// out the drawing font object that the font manager loads for the name.
#pragma once

#include "tables/VelTable.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/Str.h"

namespace veldb {

// Font kinds.
enum FontKind : int32_t { kFontStroke = 0, kFontOutline = 1, kFontShape = 2 };
// The kind a name gives: ".fnt" stroke, ".shx" shape (any case), else outline.
int32_t FontKindOf(std::u16string_view name);

class CVelFont final : public CVelEntry, public IMObject {
 public:
  CVelFont() : CVelEntry(kKindFont) {}
  ~CVelFont() override;
  // The table owns its fonts; the fonts page holds them without a count.
  void Release() override {}
  void AddRef() override {}
  // Its id, its name (as text and as a string object) and its drawing font.
  void* Msg(MSGDISPATCH) override;

  void SetName(std::u16string_view name) override;
  int32_t FontKind() const { return m_fontKind; }
  uint8_t Flags() const { return m_flags; }
  void SetFlags(uint8_t flags);
  // The drawing font for the name, fetched from the font manager on the
  // first request and kept; the caller does not own it.
  IMObject* GetGFont();
  // The name or flags changed: the kind is computed again and the kept font
  // released.
  void DataChanged();

  uint32_t BodySize(uint32_t version) const override;
  void WriteBody(RecWriter& w, uint32_t version) const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  // The entry of versions below 23 (no length prefix).
  static constexpr size_t kOldestSize = 80;
  bool ReadOldest(CBDScan& rec);

 private:
  int32_t m_fontKind = kFontOutline;
  uint8_t m_flags = 0;  // bit 0 protected, bit 7 used mark; kept as read
  IMObject* m_font = nullptr;
  IStr* m_nameStr = nullptr;  // made from the name when asked for
};

class CVelFontTbl final : public CVelTable {
 public:
  // fromFile false: a new drawing's table with "Arial", "smooth.fnt" and
  // "simplex.shx", protected, numbers 0 to 2, "Arial" current.
  CVelFontTbl(ITableDoc* doc, bool fromFile);

  CVelFont* Add(std::u16string_view name, bool fProtected, int32_t position);
  CVelFont* Font(size_t i) const { return static_cast<CVelFont*>(At(i)); }
  // The entry of the same name here, or a copy (name, flags) with a new
  // number and id: its object id.
  uint32_t FindOrAdd(const CVelFont& foreign);
  // A number without an entry answers the first font's id.
  uint32_t NumToId(int32_t number) const override;

  bool ReadRecord(CBDScan& rec, uint32_t version) override;
  void Loaded(uint32_t version) override;

 protected:
  std::unique_ptr<CVelEntry> MakeEntry(uint32_t kind) override;
  uint32_t FixedSize(uint32_t version) const override { return version >= kVersionWide ? 5 : 9; }
  void WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const override;
  uint32_t NestedKind(const uint8_t*, size_t, uint32_t) const override { return kKindFont; }
};

}  // namespace veldb
