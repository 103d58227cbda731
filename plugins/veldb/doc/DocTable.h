// A table of the drawing as a block of the document's "IBlocks" list: the
// grid, layer, fill-style, line-style and font tables (kinds 2, 4, 5, 7,
// 8) and the colour table (kind 20). The block answers its table's message
// block, reads and writes the table record (and, from version 40, the
// entries as its sub-list), and answers for its entries where they are
// asked through the document's index by object id: the line and fill styles
// are objects of their own, layers answer their data and lock state, fonts
// their drawing font.
//
// Invariants: the block holds exactly one table, of its kind; the colour
// block holds none until a colour is set or read. The document's slot of
// the kind names the block while the block is in "IBlocks".
#pragma once

#include <map>
#include <memory>

#include "doc/DocFileMsgs.h"
#include "entities/VelHelpersImpl.h"
#include "file/DrawingWriter.h"
#include "file/EntHeader.h"
#include "tables/ColorDefTbl.h"
#include "tables/StylePopup.h"
#include "tables/TableDoc.h"
#include "tables/VelTable.h"

namespace veldb {

class CVelFile;
class CVelFont;

class CDocTable final : public CDbObject {
 public:
  // fromFile false: the table with its default entries.
  CDocTable(CVelFile* doc, IMObject* blocks, uint32_t kind, bool fromFile);
  ~CDocTable() override;
  void* Msg(MSGDISPATCH) override;

  uint32_t Kind() const { return m_kind; }
  CVelTable* Table() const { return m_table.get(); }

  // The table record and its entries.
  bool Write(DrawingWriter& w) const;
  // One entry record of version 40 and up (frame included).
  bool ReadEntry(const uint8_t* record, uint32_t length, uint32_t version);

  // The entry of an id as an object (line and fill styles), or null.
  IMObject* EntryObject(uint32_t id) const;
  // A message sent through the index to the entry of an id; *handled false
  // when no entry of this table has the id.
  void* EntryMsg(uint32_t id, MSGID msg, void* arg, bool* handled);
  // True while the style tables' new-style popup waits for its answer.
  bool NewStylePending() const { return m_newStyle && m_newStyle->Pending(); }

 private:
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* ToTable(MSGID idMsg, MPPTR mp);
  void* OnSelectDlg(MSGID idMsg, const MSGS_TblSelectDlg* r);
  void* OnLayerData(uint32_t id);
  void* OnFontMsg(CVelFont* font, MSGID msg);
  void* OnNewStyle(const MSGS_NewStyle* r);
  void* OnItemSelected(const MSGS_CtlPopupSelDone* r);

  // A layer's data record as the entities read it, with its name.
  struct LayerView {
    velpeer::LAYERDATA data{};
    IStr* name = nullptr;
  };

  CVelFile* m_doc;
  uint32_t m_kind;
  std::unique_ptr<CVelTable> m_table;
  std::unique_ptr<CVelColorDefTbl> m_colors;
  std::map<uint32_t, LayerView> m_layers;
  std::unique_ptr<CNewStylePopup> m_newStyle;  // the line and fill style tables'
};

// The document's table block of a kind of this plug-in's own, made in
// "IBlocks"; a block made from a file replaces the document's block of that
// kind. Null for a kind without a table class.
IMObject* MakeDocTable(IMObject* document, IMObject* blocks, bool fromFile, uint32_t kind);
bool IsDocTableKind(uint32_t kind);

// Numbers and ids through the document's tables, for the records of files
// below version 40.
std::unique_ptr<IRecordIds> MakeDocRecordIds(CVelFile* doc);

// What the tables ask of the document that holds them.
class CDocTableHost final : public ITableDoc {
 public:
  explicit CDocTableHost(CVelFile* doc) : m_doc(doc) {}
  uint32_t AssignId() override;
  void KeepId(uint32_t id) override;
  bool IsSnapOn() override;
  bool IsOrthoOn() override;
  bool IsGridShown() override;
  bool IsPrinting() override;
  uint32_t BkColor() override;
  uint32_t FillColor() override;
  void SetBkFStyle(uint32_t id) override;
  uint32_t RoleColor(int32_t role) override;
  IMObject* DocObject() override;
  void SetChanged() override;
  void EnumObjectUse(const std::function<void(const ObjectUse&)>& fn) override;
  IMObject* FindSymDef(std::u16string_view name) override;
  IMObject* ObjectOfId(uint32_t id) override;
  void LayerChanged(uint32_t id) override;
  bool OrthoAllowed() override;
  GPOINT3D LastPoint() override;
  void GridGone(IMObject* grid) override;

 private:
  CVelFile* m_doc;
};

}  // namespace veldb
