// A Tag/Value property page: the rows the metadata service lists for one
// object, shown in the page's grid (child 600) as "Tag" and "Value" cells.
// Invariants:
// - Grid row r (from 1) shows rows[r - 1]; row 0 holds the titles.
// - The rows point into the described object's data; the page writes a
//   field only from a cell of its own row, and never a read-only one.
// - A secret field's cell never holds its value: it shows a mask while the
//   field is not empty, and a typed value goes to the field and the mask
//   comes back.
// - A fixed text buffer takes a typed text only when it fits.
#pragma once

#include "tarnc.h"
#include "tarnw/Control.h"
#include "tarnw/DataGrid.h"
#include "tarnw/Popups.h"
#include "tarnw/PropSheet.h"
#include "tarnw/TagValue.h"

namespace tvpeer {

// Opens the choice list of an enumerated value: the texts (each ending with
// a zero, the list with an empty text) centred on (x, y) of the reference
// control's window: the framework's selection list, unless a test puts its
// own in place.
using CHOICELISTFN = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                                   const char16_t* texts, void* data1, void* data2);
CHOICELISTFN& ChoiceListMaker();

}  // namespace tvpeer

class CTagValuePage : public CControl {
 public:
  // Adds itself to the sheet, asks the metadata service for the rows of
  // source and builds its controls from the page template.
  CTagValuePage(IPSheetCtl* sheet, IMObject* source, const char16_t* title, uint32_t templateId);
  ~CTagValuePage() override;

  void* Msg(MSGDISPATCH) override;

  IPSPage* AsPage() { return reinterpret_cast<IPSPage*>(static_cast<IMObject*>(this)); }
  PSPAGEREC* Record() { return &m_rec; }

 protected:
  // The object told of each edit (MSG_EntDataChanged), or null.
  virtual IMObject* DataOwner() { return nullptr; }

 private:
  void* OnActivate(IMObject* draw);
  void* OnCellNotify(const MSGS_GrdCellNotify* r);
  void* OnPopupSelDone(const MSGS_CtlPopupSelDone* r);

  void FillGrid(IMObject* grid);
  const MDFIELD* RowField(int32_t row);
  static bool IsSecret(const MDFIELD& d);
  // The field's value as the value cell shows it.
  const char16_t* CellText(const MDFIELD& d);
  void ShowValue(int32_t row, const MDFIELD& d);
  // Writes the text into the field; false when it was refused.
  bool ParseInto(const MDFIELD& d, const char16_t* text);
  void Changed(const MDFIELD& d);
  void Grid(MSGID id, const void* record);

  IMObject* m_sheet = nullptr;
  PSPAGEREC m_rec{};
  IStr* m_scratch = nullptr;
  bool m_firstActivation = true;
};
