// The layer table (kind 4) and its layers (kind 129): the merge layer
// (number 0, "MERGE") that takes objects brought in from elsewhere, the
// standard layer (number 1, "STANDARD") current in a new drawing, and the
// layers the user adds from number 256 up.
#pragma once

#include "tables/VelTable.h"
#include "tarne/Dialogs.h"

namespace veldb {

// A layer is also an object, found by its id through the document's index;
// its flags and level live in the record that the layer dialogs and pickers
// read and change in place (LAYERREC), so that what they change is the
// layer. They tell the document with MSG_LayerChanged, and the table then
// takes the names they typed.
class CVelLayer final : public CVelEntry, public IMObject {
 public:
  CVelLayer() : CVelEntry(kKindLayer) {}
  ~CVelLayer() override;
  // The table owns its layers; dialogs hold their records without a count.
  void Release() override {}
  void AddRef() override {}
  void* Msg(MSGDISPATCH) override;

  std::u16string text2, text3;  // stored from version 40
  int32_t& level = m_rec.level;
  uint8_t& hidden = m_rec.hidden;
  uint8_t& locked = m_rec.locked;
  uint8_t& noPrint = m_rec.noPrint;

  // The record, its id, protection and used mark brought up to date; its
  // name is made from the layer's on first use.
  LAYERREC* Record();
  // The name typed into the record becomes the layer's.
  void TakeRecord();
  void SetName(std::u16string_view name) override;

  uint32_t BodySize(uint32_t version) const override;
  void WriteBody(RecWriter& w, uint32_t version) const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;

 private:
  LAYERREC m_rec{};
};

class CVelLayerTbl final : public CVelTable {
 public:
  static constexpr uint32_t kFirstUserNumber = 256;

  // fromFile false: "MERGE" (0) and "STANDARD" (1), protected, next number
  // 256, "STANDARD" current.
  CVelLayerTbl(ITableDoc* doc, bool fromFile);

  CVelLayer* Layer(size_t i) const { return static_cast<CVelLayer*>(At(i)); }
  CVelLayer* CurLayer() const { return static_cast<CVelLayer*>(Cur()); }
  CVelLayer* Add(std::u16string_view name, int32_t position);
  // 1 after deleting, 0 when protected.
  int32_t Delete(CVelLayer* layer);
  // Makes a layer current: visible and unlocked, the document told. An id
  // that names no layer of the table changes nothing.
  void SetCurId(uint32_t id) override;
  // A number without a layer answers the standard layer's id.
  uint32_t NumToId(int32_t number) const override;
  uint32_t StdId() const { return m_std ? m_std->Id() : 0; }
  uint32_t MergeId() const { return m_merge ? m_merge->Id() : 0; }
  uint32_t FindOrAdd(const CVelLayer& foreign);
  // Clears every used flag and marks the layers the drawing's objects name.
  void ScanUsed();
  // A dialog changed records (MSG_LayerChanged): the layers take their names.
  void TakeRecords();

  bool ReadRecord(CBDScan& rec, uint32_t version) override;
  void Loaded(uint32_t version) override;

 protected:
  std::unique_ptr<CVelEntry> MakeEntry(uint32_t kind) override;
  uint32_t FixedSize(uint32_t version) const override { return version >= kVersionWide ? 5 : 9; }
  void WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const override;
  uint32_t NestedKind(const uint8_t*, size_t, uint32_t) const override { return kKindLayer; }

 private:
  CVelLayer* m_merge = nullptr;
  CVelLayer* m_std = nullptr;
};

}  // namespace veldb
