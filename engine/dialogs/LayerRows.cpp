/*
 * Shows layer records in a grid and carries out the commands given there. Build sets the columns
 * and asks the document for its layers, Visit collects the records as they arrive through Route,
 * and Fill writes the cells from them. Clicks, buttons and menu commands change the records in
 * place or ask the document to, then refill the rows, while OnNotice follows changes reported by
 * the document. The document and the current id have to be set before Build, which uses both.
 */
#include "dialogs/LayerRowsImpl.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {

namespace {
constexpr uint32_t kPopupMenu = 105;
constexpr const char16_t kLayerCommands[] = u"NEWLYR;\0DELLYR;\0NESTLYR;\0UNNESTLYR;\0";
// The values are the positions, from 1, of the commands in kLayerCommands; reordering one list
// without the other would run the wrong command.
enum : uint32_t { kNew = 1, kDel, kNest, kUnnest };
constexpr uint32_t kTxtInUse = 445, kTxtPermanent = 446, kTxtHideCur = 447, kTxtLockCur = 448,
                   kTxtDelCur = 449;
}  // namespace

void CLayerRows::Build(IControl* grid) {
  m_grid = Grid(grid);
  m_recs.clear();
  // Room for 256 records spares regrowth in the walk; it is not a limit.
  m_recs.reserve(256);
  if (!m_grid) return;
  m_grid.Titles(
      {{u"name", 279}, {u"current", 56}, {u"hidden", 50}, {u"locked", 50}, {u"print", 46}, {u"id", 46}});
  // The records go to the owner as MSG_LayerVisit, which it hands to Route. Fill follows once the
  // rows exist.
  MsgTo(m_pDoc, MSG_LayerEnum, MpPtr(m_pOwner));
  Fill();
}

// Adds the record and its grid row together; the cells stay blank until Fill.
void CLayerRows::Visit(LAYERREC* rec) {
  if (!rec || !m_grid) return;
  m_recs.push_back(rec);
  m_grid.Append();
}

// Also finds m_curRow afresh from m_curId, leaving 0 when no record has that id.
void CLayerRows::Fill() {
  m_curRow = 0;
  for (int32_t r = 1; r <= Count(); ++r) {
    const LAYERREC& l = *m_recs[r - 1];
    char16_t id[16] = {};
    {
      std::u16string s;
      const auto v = static_cast<int32_t>(l.id);
      // Widened to 64 bits before the sign is turned, because -2147483648 has no positive
      // counterpart in 32 bits. An id of 0xFFFFFFFF is shown as "-1".
      for (auto n = static_cast<int64_t>(v < 0 ? -static_cast<int64_t>(v) : v);; n /= 10) {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
        if (n < 10) break;
      }
      if (v < 0) s.insert(s.begin(), u'-');
      // The longest text has 11 characters, and the zeroed array supplies the terminator that copy
      // does not write.
      s.copy(id, 15);
    }
    m_grid.Text(r, 5, id);
    m_grid.Header(r, 5);
    for (int32_t c = 1; c <= 4; ++c) m_grid.Set(MSG_GrdSetCellAction, r, c);
    const bool current = l.id == m_curId;
    if (current) m_curRow = r;
    m_grid.Text(r, 1, current ? u"current" : u"");
    m_grid.Text(r, 2, l.hidden ? u"hidden" : u"");
    m_grid.Text(r, 3, l.locked ? u"locked" : u"");
    m_grid.Text(r, 4, l.noPrint ? u"" : u"print");
    m_grid.Text(r, 0, l.name ? l.name->StrPtr() : u"");
    m_grid.Span(MSG_GrdSetRowIndent, r, l.level < 0 ? 0 : l.level);
    // Every layer stays in view: the grid would fold nested rows away.
    m_grid.Span(MSG_GrdSetRowExpanded, r, 1);
  }
}

// Nested rows are those directly below r with a deeper level, up to the first that is not. With
// levels 0, 1, 2, 0 from row 3 on, rows 4 and 5 take row 3's state and row 6 ends the run. The
// current layer is skipped, so it is not hidden or locked along with its parent. Rows 1 and 2 pass
// nothing down, and the last row has nothing below it.
void CLayerRows::PassDown(int32_t r, uint8_t LAYERREC::*state) {
  if (r < 3 || r >= Count()) return;
  const LAYERREC& top = *m_recs[r - 1];
  for (int32_t n = r + 1; n <= Count() && m_recs[n - 1]->level > top.level; ++n)
    if (m_recs[n - 1]->id != m_curId) m_recs[n - 1]->*state = top.*state;
}

void CLayerRows::OnCell(int32_t row, int32_t col) {
  LAYERREC* rec = Rec(row);
  if (!rec) return;
  Mark();
  m_lastId = rec->id;
  switch (col) {
    case 0:
      if (rec->name) rec->name->StrSet(m_grid.Get(row, 0));
      Changed(rec->id);
      break;
    case 1:
      // m_curRow keeps the old row here, because FollowCur needs it to clear that row's "current"
      // text when the notice comes.
      m_curId = rec->id;
      MsgTo(m_pDoc, MSG_LayerSetCurId, MpU32(rec->id));
      break;
    case 2:
      if (row == m_curRow) return Alert(kTxtHideCur);
      rec->hidden = rec->hidden ? 0 : 1;
      Changed(rec->id);
      m_grid.Text(row, 2, rec->hidden ? u"hidden" : u"");
      PassDown(row, &LAYERREC::hidden);
      // PassDown changes records alone; this brings the cells of the nested rows up to date.
      Fill();
      // Hiding changes what is drawn, so this case repaints the document, unlike locking and the
      // print state.
      Repaint();
      break;
    case 3:
      if (row == m_curRow) return Alert(kTxtLockCur);
      rec->locked = rec->locked ? 0 : 1;
      Changed(rec->id);
      m_grid.Text(row, 3, rec->locked ? u"locked" : u"");
      PassDown(row, &LAYERREC::locked);
      Fill();
      break;
    case 4:
      rec->noPrint = rec->noPrint ? 0 : 1;
      Changed(rec->id);
      m_grid.Text(row, 4, rec->noPrint ? u"" : u"print");
      PassDown(row, &LAYERREC::noPrint);
      Fill();
      break;
    default:
      break;
  }
  m_grid.Redraw();
}

// True when the table deleted the layer. Its record is then gone, and the caller must call Remove
// without reading it.
bool CLayerRows::DeleteLayer(uint32_t id) {
  MSGS_IdxSendMsg q{id, MSG_LayerDelete, nullptr};
  return AsInt(MsgTo(m_pDoc, MSG_IdxSendMsg, MpPtr(&q))) != 0;
}

void CLayerRows::ForgetDoc() {
  m_pDoc = nullptr;
  // The rows are deleted before m_recs is cleared, as Count() comes from it.
  if (m_grid && !m_recs.empty()) m_grid.Span(MSG_GrdDelRows, 1, Count());
  m_recs.clear();
  m_curRow = m_popupRow = 0;
}

// Needs a row from 1 to Count(); it takes the record and its grid row out together.
void CLayerRows::Remove(int32_t row) {
  m_recs.erase(m_recs.begin() + (row - 1));
  m_grid.Span(MSG_GrdDelRows, row, 1);
}

void CLayerRows::OnButton(uint32_t id) {
  m_grid.EndEdit();
  Mark();
  std::vector<uint32_t> touched;
  bool repaint = true;
  // Hiding and locking spare the current layer, while showing and unlocking include it. An id is
  // noted even when the state already had the value.
  auto setAll = [&](uint8_t LAYERREC::*state, uint8_t v, bool spareCur) {
    for (LAYERREC* l : m_recs) {
      if (spareCur && l->id == m_curId) continue;
      l->*state = v;
      touched.push_back(l->id);
    }
  };
  switch (id) {
    case kLyrBtnHideAll:
      setAll(&LAYERREC::hidden, 1, true);
      break;
    case kLyrBtnShowAll:
      setAll(&LAYERREC::hidden, 0, false);
      break;
    case kLyrBtnLockAll:
      setAll(&LAYERREC::locked, 1, true);
      repaint = false;
      break;
    case kLyrBtnUnlockAll:
      setAll(&LAYERREC::locked, 0, false);
      repaint = false;
      break;
    case kLyrBtnPurge:
      // Refreshes the used flags that the loop below goes by.
      if (m_mode.scanBeforePurge) MsgTo(m_pDoc, MSG_LayerScanUsed);
      // After a removal the next record slides into the same row, so r stays: with row 2 gone, the
      // old row 3 is tested as row 2. A layer that the table refuses to delete falls through to
      // the increment, so the loop still ends.
      for (int32_t r = 1; r <= Count();) {
        const LAYERREC& l = *m_recs[r - 1];
        const uint32_t lid = l.id;
        if (!l.permanent && !l.used && lid != m_curId && DeleteLayer(lid)) {
          // The record went with its layer: only the id is used from here.
          Remove(r);
          touched.push_back(lid);
          continue;
        }
        ++r;
      }
      break;
    default:
      return;
  }
  Fill();
  if (repaint) Repaint();
  m_grid.Redraw();
  if (m_mode.tellEachTouched) {
    // The notes are ids because a purge has already freed some of the records.
    for (uint32_t t : touched) Changed(t);
  } else if (m_lastId) {
    Changed(m_lastId);
  }
}

void CLayerRows::OnCellButton(const MSGS_GrdCellButton* r) {
  if (!r) return;
  Mark();
  // The menu's command comes back as plain text without a row, so OnScript takes the row from
  // here.
  m_popupRow = r->row;
  PopupRowMenu(m_grid.Ctl(), m_pOwner, r, m_pDoc, kPopupMenu);
}

// False leaves the message to the owner, and *rtn then carries no answer.
bool CLayerRows::Route(MSGID idMsg, MPPTR mp, void** rtn) {
  *rtn = IM_RTN_NOTHING;
  switch (idMsg) {
    case MSG_LayerVisit:
      Visit(MPARMPTR(LAYERREC*));
      return true;
    case MSG_BtnNotify:
      if (const auto* b = MPARMPTR(const MSGS_BtnNotify*); b && b->state)
        OnButton(static_cast<uint32_t>(b->id));
      return true;
    case MSG_GrdCellNotify:
      if (const auto* c = MPARMPTR(const MSGS_GrdCellNotify*); c && c->grid == m_grid.Ctl())
        OnCell(c->row, c->column);
      return true;
    case MSG_GrdCellButton:
      OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
      return true;
    case MSG_ScriptRunText:
      *rtn = RtnInt(OnScript(MPARMPTR(const char16_t*)));
      return true;
  }
  return false;
}

int32_t CLayerRows::OnScript(const char16_t* text) {
  auto* svc = GPObj<IServices>(hServices);
  const uint32_t cmd = svc && text ? svc->SvcMultiStrFind(kLayerCommands, text) : 0;
  // From here on the result is 1 even when a command is refused, since the text was a layer
  // command all the same.
  if (cmd < kNew || cmd > kUnnest) return 0;
  Mark();
  const int32_t a = m_popupRow;
  LAYERREC* rec = Rec(a);
  switch (cmd) {
    case kNew: {
      // Row 0 is allowed and puts the new layer first. Otherwise it goes below the popup's row:
      // with a = 2 the record lands at m_recs[2], which is grid row 3.
      if (a < 0 || a > Count()) return 1;
      MSGS_LayerAdd q{u"(new)", 0, a};
      auto* nrec = static_cast<LAYERREC*>(MsgTo(m_pDoc, MSG_LayerAdd, MpPtr(&q)));
      if (!nrec) return 1;
      // Inserted before MSG_LayerSetCurId goes out, because FollowCur looks for the record in
      // m_recs when the notice arrives.
      m_recs.insert(m_recs.begin() + a, nrec);
      m_grid.Span(MSG_GrdInsRows, a + 1, 1);
      m_curId = nrec->id;
      m_lastId = nrec->id;
      MsgTo(m_pDoc, MSG_LayerSetCurId, MpU32(nrec->id));
      Fill();
      Repaint();
      m_grid.Redraw();
      m_grid.Set(MSG_GrdEditCell, a + 1, 0, 1);
      return 1;
    }
    case kDel: {
      if (!rec) return 1;
      if (rec->id == m_curId) {
        Alert(kTxtDelCur);
        return 1;
      }
      if (rec->permanent) {
        Alert(kTxtPermanent);
        return 1;
      }
      // The used flag may be out of date, so the scan runs before it is read.
      MsgTo(m_pDoc, MSG_LayerScanUsed);
      if (rec->used) {
        Alert(kTxtInUse);
        return 1;
      }
      if (!DeleteLayer(rec->id)) return 1;
      Remove(a);
      Fill();
      Repaint();
      m_grid.Redraw();
      return 1;
    }
    case kNest:
      // A layer goes at most one level deeper than the row above, m_recs[a - 2]. Under a level 0
      // row it can go from 0 to 1, but not to 2. The test of a comes first and keeps the index in
      // range.
      if (!rec || a < 3 || m_recs[a - 2]->level < rec->level) return 1;
      ++rec->level;
      break;
    default:
      // The range check above leaves kUnnest alone for this branch. A level of 0 cannot go lower.
      if (!rec || a < 3 || rec->level < 1) return 1;
      --rec->level;
      break;
  }
  Fill();
  Repaint();
  m_grid.Redraw();
  return 1;
}

void CLayerRows::FollowCur(uint32_t id) {
  Mark();
  auto* layer = static_cast<IMObject*>(MsgTo(m_pDoc, MSG_IdxGet, MpU32(id)));
  auto* rec = static_cast<LAYERREC*>(MsgTo(layer, MSG_LayerGetData));
  int32_t row = 0;
  for (int32_t r = 1; r <= Count(); ++r)
    if (m_recs[r - 1] == rec) row = r;
  // Clears the old row's text while m_curRow still points to it.
  if (m_curRow > 0) m_grid.Text(m_curRow, 1, u"");
  m_curRow = row;
  m_curId = id;
  m_lastId = id;
  // A layer without a row here still becomes the current id, and m_curRow is 0.
  if (row == 0 || !rec) return;
  m_grid.Text(row, 1, u"current");
  // The current layer is kept unlocked and visible, and PassDown then gives the nested rows the
  // same cleared states.
  rec->locked = 0;
  m_grid.Text(row, 3, u"");
  if (rec->hidden) {
    rec->hidden = 0;
    m_grid.Text(row, 2, u"");
    Repaint();
  }
  PassDown(row, &LAYERREC::hidden);
  PassDown(row, &LAYERREC::locked);
  Fill();
}

void CLayerRows::OnNotice(const MSGS_SubNotice* n) {
  if (!n) return;
  if (n->event == MSG_LayerChanged) {
    Fill();
    m_grid.Redraw();
  } else if (n->event == MSG_LayerSetCurId) {
    FollowCur(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n->arg)));
  }
}

}  // namespace dlgpeer
