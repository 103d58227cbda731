// The drawing tools that the "DWGTOOLS" dialog and the "Drawing Tools" page
// share: the document's alignment switches (grid, snap, ortho lock, attach,
// depth) as check boxes, its tracking mode as radio buttons, and the fields
// of its current grid as Tag/Value rows.
// Invariants:
// - The field list was taken from the grid object when the tools were made
//   and points into that object's data: the rows show that grid even when
//   another becomes current.
// - Each control is bound to one of m_flags / m_mode, which live as long
//   as the tools.
#pragma once

#include <iterator>

#include "dialogs/FieldRowsImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Str.h"

namespace dlgpeer {

class CDwgTools {
 public:
  CDwgTools(IMObject* doc, IMObject* grid);
  ~CDwgTools();
  CDwgTools(const CDwgTools&) = delete;
  CDwgTools& operator=(const CDwgTools&) = delete;

  // Reads the switches and the mode, binds the controls found under parent
  // to them with notify as their target (and bk as their background colour
  // when not 0), and fills the rows of the grid control gridId.
  void Wire(IMObject* parent, IMObject* notify, uint32_t gridId, uint32_t bk);
  // The messages of the tools' controls (buttons, the grid, its popup),
  // answered for answer; IM_RTN_IGNORED for any other.
  void* OnMsg(MSGID idMsg, MPPTR mp, IMObject* answer);
  // A check box or radio button changed; false when it is none of ours.
  bool OnButton(const MSGS_BtnNotify* b);
  // A value cell edited or clicked; an enumeration opens its popup answered
  // to answer.
  void OnCell(const MSGS_GrdCellNotify* r, IMObject* answer);
  void OnPopup(const MSGS_CtlPopupSelDone* r);
  // The grid object hears of the change (of field when not null); the
  // values are shown again and the drawing repainted.
  void GridChanged(void* field = nullptr);
  // The document is being destroyed: its grid object and the fields that
  // point into it go with it.
  void ForgetDoc();

  Grid& GridOf() { return m_grid; }
  IArray* Fields() const { return m_pFields; }
  IStr* Work() const { return m_pWork; }
  IMObject* Doc() const { return m_pDoc; }

 private:
  // A check box and the header's question and setter of the switch it shows.
  struct Switch {
    int32_t id;
    MSGID is, set;
  };
  static constexpr Switch kSwitches[] = {{702, MSG_DocFileIsGridShown, MSG_DocFileSetGridShown},
                                         {703, MSG_DocFileIsSnapOn, MSG_DocFileSetSnapOn},
                                         {705, MSG_DocFileIsOrthoOn, MSG_DocFileSetOrthoOn},
                                         {704, MSG_DocFileIsAttachOn, MSG_DocFileSetAttachOn},
                                         {706, MSG_DocFileIsDepthOn, MSG_DocFileSetDepthOn}};
  static constexpr int32_t kFirstMode = 711, kLastMode = 715;

  void Bind(IMObject* parent, int32_t id, int32_t* var, IMObject* notify, uint32_t bk);

  IMObject* m_pDoc;
  IMObject* m_pGrid;
  IArray* m_pFields = nullptr;
  IStr* m_pWork;
  Grid m_grid;
  int32_t m_flags[std::size(kSwitches)]{};
  int32_t m_mode = 0;
};

}  // namespace dlgpeer
