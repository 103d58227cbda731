// A sheet: a drawing object whose sub-list holds the objects drawn on it.
// It draws, measures, transforms, lists and copies its children, and
// answers whether it is visible, printable, locked, an overlay, protected
// or the drawing's COMMON sheet, which can never be deleted.
#pragma once

#include <string>

#include "file/EntHeader.h"
#include "file/RecWriter.h"
#include "tarnc/ByteScan.h"
#include "tarnc/Metadata.h"
#include "tarnc/Str.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "veldb/DrawingIds.h"
#include "views/SheetCull.h"

namespace veldb {

// Sheet messages.

// Flag bits.
enum : uint32_t {
  kSheetCurrent = 0x1,
  kSheetVisible = 0x2,
  kSheetLocked = 0x8,
  kSheetOverlay = 0x10,
  kSheetNoPrint = 0x20,
  kSheetProtected = 0x40,
  kSheetCommon = 0x80,
};

class CVelSheet final : public CDbEntity {
 public:
  static constexpr uint32_t kOType = kClassSheet;
  static constexpr uint32_t kRecType = 36;

  CVelSheet(IDocFile* doc, IEntity* parent, uint32_t flags = kSheetVisible);
  ~CVelSheet() override;
  void* Msg(MSGDISPATCH) override;

  std::u16string Name() const { return NameText(); }
  uint32_t Flags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  uint32_t HitChildId() const { return m_hitId; }
  // The sheet that was current when this one became current: where the
  // drawing goes back to when this one's making is undone.
  void SetPriorCurrent(uint32_t id) { m_priorCurrent = id; }

  // The record body after the common entity header: the flags (bit 0 set
  // when isCurrent) and the name. Below version 40 an overlay sheet is not
  // written: its size is -1.
  int32_t BodySize(uint32_t version) const;
  void WriteBody(RecWriter& w, uint32_t version, bool isCurrent) const;
  // False, nothing changed, for a body that does not hold its fields. A
  // COMMON sheet then tells its document (MSG_DocFileSetDefSheet).
  bool ReadBody(CBDScan& body, uint32_t version);

  // What its last redraw sent its children.
  const CSheetCull& Cull() const { return m_cull; }

 private:
  // The whole record in the drawing file: the common entity header (kept as
  // read and written back) and the body.
  void* OnReadRecord(const MSGS_DocFileReadBody* r);
  void* OnWriteRecord(const MSGS_DocFileWriteBody* r);
  void* OnGeometry(MSGID id, IGeoProc* gp);
  bool ChildrenCounted();
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnClick(MSGID id, MOUSEPKT* pkt);
  void* OnCopy(const MSGS_EntCopy* r);
  void* OnTransform(TMATD* tm);
  void* OnListText(IStr* str);
  void* OnEnumData(const MSGS_MDMEnumData* r);
  void* OnNotifyErased(bool erased);
  const char16_t* NameText() const {
    const char16_t* t = m_pName ? m_pName->StrPtr() : nullptr;
    return t ? t : u"";
  }
  void SetName(const char16_t* name) {
    if (m_pName) m_pName->StrSet(name ? name : u"");
  }
  void* SetBit(uint32_t bit, bool on);
  void* RtnBit(uint32_t bit) const { return RtnBool((m_flags & bit) != 0); }

  // The name is a text object so that the metadata service reads and
  // writes it as the "name" field.
  IStr* m_pName = MakeStr();
  uint32_t m_flags;
  uint32_t m_hitId = 0;
  uint32_t m_priorCurrent = 0;
  bool m_currentWhenErased = false;
  GEXT3 m_ext{};  // the children's extents while valid
  // The entity change count when m_ext was measured, and whether every
  // child then was an entity whose changes that count sees.
  uint64_t m_extChanges = 0;
  bool m_extCounted = false;
  CSheetCull m_cull;  // the children a redraw sends MSG_EntDraw to
  EntHeader m_header;
};

// The creator of record type 36: an empty sheet with flags 2.
IEntity* MakeVelSheet(IDocFile* doc, IEntity* parent);
// A new drawing's COMMON sheet: named "COMMON", flags 0x82.
IEntity* MakeVelCommonSheet(IDocFile* doc, IEntity* parent);

}  // namespace veldb
