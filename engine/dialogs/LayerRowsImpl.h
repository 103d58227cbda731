// The layer grid that the layers dialog and the "Layers" page share: one
// row per layer record of the document's layer table, indented by its
// nesting level, with its current, hidden, locked and print states.
// Invariants:
// - Grid row r (from 1) shows m_recs[r - 1]; row 0 holds the titles. Every
//   insertion or deletion in m_recs is matched by one of a grid row at the
//   same place.
// - The records belong to the layers; one that the table deleted leaves
//   m_recs in the same step, and nothing keeps a pointer to it: what must
//   outlive a deletion (the last layer clicked) is kept by its id.
#pragma once

#include <vector>

#include "dialogs/DlgHelpersImpl.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {

enum : uint32_t {
  kLyrBtnHideAll = 810,
  kLyrBtnShowAll = 811,
  kLyrBtnLockAll = 812,
  kLyrBtnUnlockAll = 813,
  kLyrBtnPurge = 816,
};

class CLayerRows {
 public:
  // The dialog marks the document changed before every change and tells it
  // of every layer a button touched; the page does neither.
  struct Mode {
    bool markEveryChange;
    bool tellEachTouched;
    bool scanBeforePurge;
  };
  CLayerRows(IMObject* owner, Mode mode) : m_pOwner(owner), m_mode(mode) {}

  void SetDoc(IMObject* doc) { m_pDoc = doc; }
  // The document is being destroyed, and its layer records with it: the
  // rows that show them go, and nothing asks the document anything more.
  void ForgetDoc();
  void SetCur(uint32_t id) { m_curId = id; }
  // Columns and titles, then the document's layers.
  void Build(IControl* grid);
  void Visit(LAYERREC* rec);
  // Writes every row from its record again.
  void Fill();

  void OnCell(int32_t row, int32_t col);
  void OnButton(uint32_t id);
  void OnCellButton(const MSGS_GrdCellButton* r);
  // 1 when the text was a layer command.
  int32_t OnScript(const char16_t* text);
  void OnNotice(const MSGS_SubNotice* n);
  // The layer walk's records and what the grid, the buttons and scripts
  // send, which the dialog and the page hand on alike: true, with the
  // answer in *rtn, when the message was one of those.
  bool Route(MSGID idMsg, MPPTR mp, void** rtn);

  int32_t Count() const { return static_cast<int32_t>(m_recs.size()); }
  LAYERREC* Rec(int32_t row) const { return row >= 1 && row <= Count() ? m_recs[row - 1] : nullptr; }
  Grid& GridOf() { return m_grid; }
  uint32_t CurId() const { return m_curId; }

 private:
  void Mark() {
    if (m_mode.markEveryChange) MsgTo(m_pDoc, MSG_DocFileSetChanged);
  }
  void Changed(uint32_t id) { MsgTo(m_pDoc, MSG_LayerChanged, MpU32(id)); }
  void Repaint() { MsgTo(m_pDoc, MSG_DocFileInvalidate); }
  // Row r's state byte passed down to the rows nested under it.
  void PassDown(int32_t r, uint8_t LAYERREC::*state);
  void FollowCur(uint32_t id);
  void Remove(int32_t row);
  bool DeleteLayer(uint32_t id);

  IMObject* m_pOwner;
  Mode m_mode;
  IMObject* m_pDoc = nullptr;
  Grid m_grid;
  std::vector<LAYERREC*> m_recs;
  uint32_t m_curId = 0;
  int32_t m_curRow = 0;
  int32_t m_popupRow = 0;
  uint32_t m_lastId = 0;  // the layer last clicked or made current; 0 for none
};

}  // namespace dlgpeer
