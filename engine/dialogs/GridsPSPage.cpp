// The "Grids" page: the document's snap grids, one row per grid entry with
// its kind, name, current mark and id.
#include <new>
#include <vector>

#include "dialogs/DocPageImpl.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {
namespace {

constexpr uint32_t kGridsTpl = 911;
constexpr uint32_t kGridsAddId = 1601, kGridsGridId = 1610;
constexpr uint32_t kRowPopup = 991, kKindPopup = 990;
constexpr const char16_t kGridsRowItems[] = u"Delete Grid\0Continue\0Edit Grid\0";
// The order is that of the popup, not of the kinds, because "Cancel" sits third. Choice 4,
// "Angular", therefore means kind 2, which the grid shows as "Angled".
constexpr const char16_t kKindItems[] = u"Rectangular\0Circular\0Cancel\0Angular\0Hexagonal\0";
constexpr const char16_t* kKindNames[] = {u"Rectangular", u"Circular", u"Angled", u"Hexagonal"};
// The grid kind of each item of the kinds popup; -1 adds nothing.
constexpr int32_t kKindOfItem[] = {-1, 0, 1, -1, 2, 3};

// Puts digits in front from the lowest up, so 305 grows as "5", "05", "305". Zero returns "0",
// since the digit is written before the test.
std::u16string GridsDecimal(uint32_t v) {
  std::u16string s;
  for (;; v /= 10) {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    if (v < 10) return s;
  }
}

// Keeps m_rows parallel to the grid, with grid row r at m_rows[r - 1]. Changes to names, additions
// and deletions go to the document first and the rows are then rebuilt by Fill; a change of the
// current grid instead comes back as a notice and moves the mark alone.
class CGridsPSPage final : public CDocPage {
 public:
  CGridsPSPage(IDocFile* doc, IPSheetCtl* sheet) : CDocPage(doc, sheet, u"Grids", kGridsTpl, true) {}
  ~CGridsPSPage() override {
    // OnDocClosing clears the flag, so a page that outlives its document does not unsubscribe from
    // it.
    if (m_fSubscribed) Unsubscribe(m_pDoc, this);
  }

 private:
  // The entry belongs to the document and is held here without a reference, which is why
  // OnDocClosing drops the rows.
  struct Row {
    uint32_t id;
    IMObject* entry;
  };

  void OnActivate(bool first) override {
    if (!first) return;
    if (IControl* b = Child(this, kGridsAddId)) b->CtlSetNotify(this);
    Fill();
    // Subscribed after the first Fill, so a notice finds rows to search.
    SubscribeDoc(m_pDoc, this, {MSG_GridSetCurId});
    m_fSubscribed = true;
  }

  // The grid entries go with their document: no row leads to one.
  void OnDocClosing() override {
    m_rows.clear();
    m_curRow = -1;
    m_fSubscribed = false;
  }

  // Reads the current id first, since OnItem compares each entry with it while MSG_GridEnum runs.
  // Clearing m_rows invalidates every Row pointer obtained earlier.
  void Fill() {
    m_curId = AsU32(MsgTo(m_pDoc, MSG_GridGetCurId));
    m_grid = Grid(Child(this, kGridsGridId));
    if (!m_grid) return;
    m_grid.Ctl()->CtlSetNotify(this);
    MsgTo(m_grid.Ctl(), MSG_GrdClear);
    m_grid.Ctl()->CtlSetBkColor(kGridColour);
    m_grid.Ctl()->CtlSetColor(kGridColour, 0);
    m_grid.Titles({{u"type", 100}, {u"grid name", 280}, {u"current", 70}, {u"id", 90}});
    m_rows.clear();
    m_curRow = -1;
    MsgTo(m_pDoc, MSG_GridEnum, MpPtr(static_cast<IMObject*>(this)));
  }

  void* OnItem(IMObject* entry) {
    if (!entry || !m_grid) return IM_RTN_NOTHING;
    const uint32_t id = AsU32(entry->Msg(MSG_DbId, 0));
    m_rows.push_back({id, entry});
    const auto row = static_cast<int32_t>(m_rows.size());
    m_grid.Append();
    const int32_t kind = AsInt(entry->Msg(MSG_GridGetKind, 0));
    // A kind outside 0 to 3 would run past the name table, so it is shown as "Unknown".
    m_grid.Text(row, 0, kind >= 0 && kind < 4 ? kKindNames[kind] : u"Unknown");
    m_grid.Header(row, 0);
    m_grid.Text(row, 1, NameOf(entry));
    m_grid.Set(MSG_GrdSetCellAction, row, 2);
    if (id == m_curId) {
      m_curRow = row;
      m_grid.Text(row, 2, u"current");
      m_grid.Set(MSG_GrdSetCellMark, row, 2);
    }
    m_grid.Text(row, 3, GridsDecimal(id).c_str());
    m_grid.Header(row, 3);
    return IM_RTN_NOTHING;
  }

  // Null for the title row, for a row past the end, and for any row once the document has closed.
  // The pointer leads into m_rows and is good only until the next Fill.
  const Row* RowAt(int32_t row) const {
    return row >= 1 && row <= static_cast<int32_t>(m_rows.size()) ? &m_rows[row - 1] : nullptr;
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GridEnumItem:
        return OnItem(MPARMPTR(IMObject*));
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_GrdCellButton:
        return OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_BtnNotify:
        if (const auto* b = MPARMPTR(const MSGS_BtnNotify*);
            b && b->state && b->id == static_cast<int32_t>(kGridsAddId))
          if (IControl* p = OpenPopupAtMouse(kKindPopup, this, b->button, kKindItems, nullptr, nullptr))
            p->Msg(MSG_CtlSetPopupTitle, MpPtr(u"Cancel"));
        return IM_RTN_NOTHING;
      // The editor opened from OnPopup is given this page. The message's parameter is not looked
      // at, so all rows are read again.
      case MSG_DlgEntEdited:
        Fill();
        m_grid.Redraw();
        return IM_RTN_NOTHING;
      case MSG_SubNotice:
        return OnNotice(MPARMPTR(const MSGS_SubNotice*));
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    if (!r || !m_grid || r->grid != m_grid.Ctl()) return IM_RTN_NOTHING;
    const Row* row = RowAt(r->row);
    if (!row) return IM_RTN_NOTHING;
    if (r->column == 2) {
      // The mark is not moved here: the document's notice does that in OnNotice, so a change made
      // elsewhere takes the same path.
      MsgTo(m_pDoc, MSG_GridSetCurId, MpU32(row->id));
    } else if (r->column == 1) {
      // The typed text is copied out of the grid before Fill clears the cells. After Fill the row
      // pointer is dead and must not be used.
      const std::u16string name = m_grid.Get(r->row, 1);
      row->entry->Msg(MSG_GridSetName, MpPtr(name.c_str()));
      Fill();
      m_grid.Redraw();
    }
    return IM_RTN_NOTHING;
  }

  void* OnCellButton(const MSGS_GrdCellButton* r) {
    if (!r || !RowAt(r->row)) return IM_RTN_NOTHING;
    POPUPFN make = PopupMaker();
    // The row number goes along as the popup's data, since the choice comes back later in a
    // separate message. Without a popup maker nothing opens.
    IControl* p = make ? make(kRowPopup, this, m_grid.Ctl(), r->x, r->y, kGridsRowItems, nullptr,
                              reinterpret_cast<void*>(static_cast<intptr_t>(r->row)))
                       : nullptr;
    if (p) p->Msg(MSG_CtlSetPopupTitle, MpPtr(u"Continue"));
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (!r) return IM_RTN_NOTHING;
    if (r->id == static_cast<int32_t>(kKindPopup)) {
      // Only a kind chosen adds a grid: "Cancel" and a popup closed with a
      // key add nothing.
      const int32_t kind = r->choice >= 1 && r->choice <= 5 ? kKindOfItem[r->choice] : -1;
      if (kind < 0) return IM_RTN_NOTHING;
      MSGS_GridAdd q{kind, 0, u"(new grid name)", 0, -1};
      auto* entry = static_cast<IMObject*>(MsgTo(m_pDoc, MSG_GridAdd, MpPtr(&q)));
      // Filled before the editor opens, so the new grid already has its row while it is being
      // edited.
      Fill();
      m_grid.Redraw();
      if (entry) MakeDlgEntEdit(reinterpret_cast<IEntity*>(entry), this);
      return IM_RTN_NOTHING;
    }
    if (r->id != static_cast<int32_t>(kRowPopup)) return IM_RTN_NOTHING;
    // The row is looked up again when the choice arrives, so a number that has gone out of range
    // since the popup opened is dropped.
    const Row* row = RowAt(static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2)));
    if (!row) return IM_RTN_NOTHING;
    if (r->choice == 1) {
      // The delete is addressed by id through the document's index. The id is copied into q, and
      // the row is not touched again, because Fill empties m_rows.
      MSGS_IdxSendMsg q{row->id, MSG_GridDelete, nullptr};
      MsgTo(m_pDoc, MSG_IdxSendMsg, MpPtr(&q));
      Fill();
      m_grid.Redraw();
    } else if (r->choice == 3) {
      MakeDlgEntEdit(reinterpret_cast<IEntity*>(row->entry), this);
    }
    return IM_RTN_NOTHING;
  }

  void* OnNotice(const MSGS_SubNotice* n) {
    // The flag drops a notice that arrives while the mark is still being moved.
    if (!n || n->event != MSG_GridSetCurId || m_fInNotice) return IM_RTN_NOTHING;
    m_fInNotice = true;
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n->arg));
    // Stays 0 when no row has the id, and the old mark then remains. With ids 7, 9 and 12, a
    // notice for 9 gives row 2.
    int32_t found = 0;
    for (int32_t r = 1; r <= static_cast<int32_t>(m_rows.size()); ++r)
      if (m_rows[r - 1].id == id) found = r;
    if (found) {
      // The old row is cleared before the new one is written, so a notice for the grid that is
      // already current ends with its mark in place.
      if (m_curId != 0 && m_curRow > 0) {
        m_grid.Set(MSG_GrdSetCellMark, m_curRow, 2, 0);
        m_grid.Text(m_curRow, 2, u"");
      }
      m_curRow = found;
      m_curId = id;
      m_grid.Set(MSG_GrdSetCellMark, found, 2);
      m_grid.Text(found, 2, u"current");
      m_grid.Redraw();
    }
    m_fInNotice = false;
    return IM_RTN_NOTHING;
  }

  Grid m_grid;
  std::vector<Row> m_rows;
  uint32_t m_curId = 0;
  // Grid row that carries the mark, or -1 for none.
  int32_t m_curRow = -1;
  bool m_fSubscribed = false, m_fInNotice = false;
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeGridsPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CGridsPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}
