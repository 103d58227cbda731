/*
 * Connects a document's switches, tracking mode and grid fields to the controls of whichever
 * window hosts them. The host calls Wire once its controls exist, then passes its messages to
 * OnMsg. Button handlers take the new value from the bound variable, not from the message, and
 * mark the document changed before setting it. Cell edits and popup choices go through the field
 * row helpers and end in GridChanged. ForgetDoc must run before the grid object goes, because the
 * field list points into it.
 */
#include "dialogs/DwgToolsImpl.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {

namespace {
constexpr uint32_t kBoxIds[] = {700, 710};
}  // namespace

// Without the metadata service or a grid object m_pFields stays null, and the grid control then
// gets its titles but no field rows.
CDwgTools::CDwgTools(IMObject* doc, IMObject* grid) : m_pDoc(doc), m_pGrid(grid), m_pWork(MakeStr()) {
  if (auto* md = GPObj<IMetadata>(hMetadata); md && grid)
    m_pFields = md->MDMGetFields(grid, true, false, false, false);
}

CDwgTools::~CDwgTools() {
  if (m_pFields) m_pFields->Release();
  if (m_pWork) m_pWork->Release();
}

void CDwgTools::ForgetDoc() {
  m_pDoc = nullptr;
  m_pGrid = nullptr;
  if (m_pFields) m_pFields->Release();
  m_pFields = nullptr;
}

// The control receives the address of var, so var has to outlive the binding. A control that is
// not found under parent is skipped.
void CDwgTools::Bind(IMObject* parent, int32_t id, int32_t* var, IMObject* notify, uint32_t bk) {
  if (IControl* b = Child(parent, static_cast<uint32_t>(id))) {
    b->Msg(MSG_BtnBindCheck, MpPtr(var));
    b->CtlSetNotify(notify);
    if (bk) b->CtlSetBkColor(bk);
  }
}

void CDwgTools::Wire(IMObject* parent, IMObject* notify, uint32_t gridId, uint32_t bk) {
  for (size_t i = 0; i < std::size(kSwitches); ++i) {
    m_flags[i] = AsBool(MsgTo(m_pDoc, kSwitches[i].is)) ? 1 : 0;
    Bind(parent, kSwitches[i].id, &m_flags[i], notify, bk);
  }
  m_mode = AsInt(MsgTo(m_pDoc, MSG_DocFileGetToolMode));
  // All the mode buttons share m_mode, unlike the check boxes, which have one variable each.
  for (int32_t id = kFirstMode; id <= kLastMode; ++id) Bind(parent, id, &m_mode, notify, bk);
  if (bk)
    for (uint32_t id : kBoxIds)
      if (IControl* box = Child(parent, id)) box->CtlSetBkColor(bk);
  m_grid = Grid(Child(parent, gridId));
  if (IControl* g = m_grid.Ctl(); g && m_pWork) {
    g->CtlSetNotify(notify);
    g->CtlSetBkColor(kGridColour);
    g->CtlSetColor(kGridColour, 0);
    m_grid.Titles({{u"Tag", 100}, {u"Current Grid Settings", 200}});
    // The titles must be in place first: they take row 0, and the field rows are numbered from 1.
    FieldFillRows(m_grid, m_pFields, m_pWork, m_pDoc);
  }
}

void* CDwgTools::OnMsg(MSGID idMsg, MPPTR mp, IMObject* answer) {
  switch (idMsg) {
    case MSG_BtnNotify:
      OnButton(MPARMPTR(const MSGS_BtnNotify*));
      return IM_RTN_NOTHING;
    case MSG_GrdCellNotify:
      OnCell(MPARMPTR(const MSGS_GrdCellNotify*), answer);
      return IM_RTN_NOTHING;
    case MSG_CtlPopupSelDone:
      OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

bool CDwgTools::OnButton(const MSGS_BtnNotify* b) {
  if (!b) return false;
  for (size_t i = 0; i < std::size(kSwitches); ++i) {
    if (b->id != kSwitches[i].id) continue;
    MsgTo(m_pDoc, MSG_DocFileSetChanged);
    MsgTo(m_pDoc, kSwitches[i].set, MpBool(m_flags[i] != 0));
    // Only the grid's visibility asks for a repaint here; the other switches are just stored in
    // the document.
    if (kSwitches[i].set == MSG_DocFileSetGridShown) MsgTo(m_pDoc, MSG_DocFileInvalidate);
    return true;
  }
  if (b->id < kFirstMode || b->id > kLastMode) return false;
  MsgTo(m_pDoc, MSG_DocFileSetChanged);
  MsgTo(m_pDoc, MSG_DocFileSetToolMode, MpU32(static_cast<uint32_t>(m_mode)));
  return true;
}

void CDwgTools::OnCell(const MSGS_GrdCellNotify* r, IMObject* answer) {
  if (!r || r->grid != m_grid.Ctl()) return;
  MsgTo(m_pDoc, MSG_DocFileSetChanged);
  // An enumeration returns false here because its popup is still open; its change arrives later
  // through OnPopup.
  if (FieldCellEdit(m_grid, m_pFields, m_pWork, m_pDoc, answer, r->row, true)) GridChanged();
}

void CDwgTools::OnPopup(const MSGS_CtlPopupSelDone* r) {
  if (FieldPopupChosen(m_grid, m_pFields, m_pWork, r)) GridChanged();
}

// The grid object is told before the rows are read again, so whatever it adjusts in response is
// shown too. Every value cell is rewritten, not just the edited one.
void CDwgTools::GridChanged(void* field) {
  MsgTo(m_pDoc, MSG_DocFileSetChanged);
  MsgTo(m_pGrid, MSG_EntDataChanged, MpPtr(field));
  const int32_t n = m_pFields ? static_cast<int32_t>(m_pFields->ArCount()) : 0;
  for (int32_t r = 1; r <= n; ++r)
    if (const MDFIELD* f = FieldAt(m_pFields, r)) m_grid.Text(r, 1, FieldText(m_pWork, *f, m_pDoc).c_str());
  m_grid.Redraw();
  MsgTo(m_pDoc, MSG_DocFileInvalidate);
}

}  // namespace dlgpeer
