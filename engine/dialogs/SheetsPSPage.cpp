// The "Sheets" page: one row per sheet of the drawing with its name and its
// current, hidden, locked, overlay and print states, buttons that change
// every sheet at once or add one, and whether the sheets are pages or
// ordered layers.
// Invariants:
// - Grid row r (from 1) shows m_sheets[r - 1]; row 0 holds the titles.
//   Every insertion or deletion in m_sheets is matched by one of a grid row
//   at the same place.
// - The sheet waiting for the delete question's answer is kept by its id:
//   it may go (undo, another command) while the question is open. The page
//   holds a reference to itself while that question is open.
#include <new>
#include <vector>

#include "dialogs/DocPageImpl.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"

namespace dlgpeer {
namespace {

constexpr uint32_t kSheetsTpl = 910;
constexpr uint32_t kSheetsGridId = 801;
enum : uint32_t {
  kBtnHideAll = 810,
  kBtnShowAll = 811,
  kBtnLockAll = 812,
  kBtnUnlockAll = 813,
  kBtnAdd = 816,
  kRadioPages = 817,
  kRadioLayers = 818,
};
constexpr uint32_t kSheetsPopupMenu = 119;
// Commands separated by NULs, with the literal's own NUL closing the list. Their order must match
// kCmdNew and kCmdDel, which number them from 1.
constexpr const char16_t kSheetCommands[] = u"NEWSHEET;\0DELSHEET;\0";
enum : uint32_t { kCmdNew = 1, kCmdDel = 2 };
constexpr uint32_t kTxtDelProtected = 518, kTxtSheetHideCur = 519, kTxtSheetLockCur = 520,
                   kTxtDelLocked = 521;
// The order must match the titles set in Build. Fill also loops from kColCurrent to kColPrint, so
// the state columns have to stay together.
enum : int32_t { kColName, kColCurrent, kColHidden, kColLocked, kColOverlay, kColPrint, kColId };

bool SheetAsk(IMObject* sheet, MSGID id) { return AsBool(MsgTo(sheet, id)); }

// Takes digits from the right and puts each in front: 305 gives "5", then "05", then "305". The
// test for the last digit follows the insertion, so 0 gives "0" and not an empty string.
std::u16string SheetsDecimal(uint32_t v) {
  std::u16string s;
  for (;; v /= 10) {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    if (v < 10) return s;
  }
}

// Folds only a to z, so "Plan" equals "PLAN" but accented letters must match exactly. The final
// comparison is true only if both strings end together: "Plan" and "Plan2" differ. Neither
// argument may be null.
bool SheetsSameNoCase(const char16_t* a, const char16_t* b) {
  auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (; *a && *b; ++a, ++b)
    if (up(*a) != up(*b)) return false;
  return *a == *b;
}

// Build collects the sheets through the document's enumeration and Fill writes their states into
// the grid. Clicks, buttons and menu commands change the sheet or the document first; the grid is
// then updated from the new state, either one cell or all rows.
class CVelSheetsPSPage final : public CDocPage {
 public:
  CVelSheetsPSPage(IDocFile* doc, IPSheetCtl* sheet) : CDocPage(doc, sheet, u"Sheets", kSheetsTpl, true) {
    // Read here so that the value is ready when Build binds the two radio buttons to it.
    m_solo = AsBool(MsgTo(m_pDoc, MSG_DocFileIsSheetSolo)) ? 1 : 0;
  }

 private:
  void OnActivate(bool first) override {
    if (first) Build();
  }

  void OnDeactivate() override { m_grid.EndEdit(); }

  void OnDocClosing() override {
    // The list holds plain pointers to the drawing's sheets, which must not be used once it
    // closes. With the list empty, SheetAt returns null for every row.
    m_sheets.clear();
    m_pendingId = 0;
  }

  void Build() {
    for (uint32_t id : {kBtnHideAll, kBtnShowAll, kBtnLockAll, kBtnUnlockAll, kBtnAdd})
      if (IControl* b = Child(this, id)) b->CtlSetNotify(this);
    for (uint32_t id : {kRadioPages, kRadioLayers})
      if (IControl* b = Child(this, id)) {
        b->CtlSetNotify(this);
        // Both radios are bound to the address of m_solo, so OnButton can read the new choice from
        // the member without asking either button.
        b->Msg(MSG_BtnBindCheck, MpPtr(&m_solo));
      }
    m_grid = Grid(Child(this, kSheetsGridId));
    if (!m_grid) return;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Ctl()->CtlSetBkColor(m_clr4);
    m_grid.Titles({{u"name", 232},
                   {u"current", 57},
                   {u"hidden", 50},
                   {u"locked", 50},
                   {u"overlay", 54},
                   {u"print", 40},
                   {u"id", 46}});
    m_sheets.clear();
    // The sheets come back as MSG_DocFileEnumSheetItem, and each adds one vector entry and one
    // empty grid row. Fill needs both complete before it writes the texts.
    MsgTo(m_pDoc, MSG_DocFileEnumSheets, MpPtr(static_cast<IMObject*>(this)));
    Fill();
  }

  int32_t Count() const { return static_cast<int32_t>(m_sheets.size()); }
  // Turns a grid row into its sheet. The title row 0, negative rows and rows past the last sheet
  // give null, so callers need only that one test.
  IMObject* SheetAt(int32_t row) const { return row >= 1 && row <= Count() ? m_sheets[row - 1] : nullptr; }
  IMObject* Current() { return static_cast<IMObject*>(MsgTo(m_pDoc, MSG_DocFileGetCurSheet)); }
  void Repaint() { MsgTo(m_pDoc, MSG_DocFileInvalidate); }

  // The sheet's "name" field, read through the metadata service.
  const char16_t* NameOfSheet(IMObject* sheet) {
    IStr* name = nullptr;
    if (auto* md = GPObj<IMetadata>(hMetadata); md && sheet)
      md->MDMObjGetData(sheet, u"name", &name, ENTDATA_STG);
    const char16_t* t = name ? name->StrPtr() : nullptr;
    // Never null: a missing service, sheet or field gives an empty string, which SheetsSameNoCase
    // can read without a check.
    return t ? t : u"";
  }

  // Rewrites every row from the sheets' present state. States that are off are written as empty
  // text, because a cell may still show the word from before.
  void Fill() {
    IMObject* cur = Current();
    for (int32_t r = 1; r <= Count(); ++r) {
      IMObject* s = m_sheets[r - 1];
      m_grid.Header(r, kColId);
      // The common sheet keeps its name, so its name cell is read-only and shaded.
      if (SheetAsk(s, MSG_EntSheetIsCommon)) {
        m_grid.Set(MSG_GrdSetCellReadOnly, r, kColName);
        m_grid.Set(MSG_GrdSetCellShade, r, kColName);
      }
      m_grid.Text(r, kColId, SheetsDecimal(static_cast<IDbObject*>(s)->DbId()).c_str());
      for (int32_t c = kColCurrent; c <= kColPrint; ++c) m_grid.Set(MSG_GrdSetCellAction, r, c);
      m_grid.Text(r, kColCurrent, s == cur ? u"current" : u"");
      m_grid.Text(r, kColHidden, SheetAsk(s, MSG_EntSheetIsHidden) ? u"hidden" : u"");
      m_grid.Text(r, kColLocked, SheetAsk(s, MSG_EntSheetIsLocked) ? u"locked" : u"");
      m_grid.Text(r, kColOverlay, SheetAsk(s, MSG_EntSheetIsOverlay) ? u"overlay" : u"");
      m_grid.Text(r, kColPrint, SheetAsk(s, MSG_EntSheetIsPrintable) ? u"print" : u"");
      m_grid.Text(r, kColName, NameOfSheet(s));
    }
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileEnumSheetItem:
        return OnSheetItem(MPARMPTR(IMObject*));
      case MSG_DocFileSetCurSheet:
        SetCurrent(MPARMPTR(IMObject*));
        return IM_RTN_NOTHING;
      case MSG_GrdCellNotify:
        if (const auto* c = MPARMPTR(const MSGS_GrdCellNotify*); c && c->grid == m_grid.Ctl())
          OnCell(c->row, c->column);
        return IM_RTN_NOTHING;
      case MSG_GrdCellButton:
        return OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
      case MSG_BtnNotify:
        // Notices with state 0 are ignored, so a button acts only when it is switched on.
        if (const auto* b = MPARMPTR(const MSGS_BtnNotify*); b && b->state)
          OnButton(static_cast<uint32_t>(b->id));
        return IM_RTN_NOTHING;
      case MSG_ScriptRunText:
        return RtnInt(OnCommand(MPARMPTR(const char16_t*)));
      case MSG_DlgResult:
        OnDeleteAnswer(MPARMPTR(const MSGS_DlgResult*));
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnSheetItem(IMObject* sheet) {
    if (!sheet || !m_grid) return IM_RTN_NOTHING;
    m_sheets.push_back(sheet);
    m_grid.Append();
    return IM_RTN_NOTHING;
  }

  void SetCurrent(IMObject* sheet) {
    MsgTo(m_pDoc, MSG_DocFileSetCurSheet, MpPtr(sheet));
    Repaint();
    Fill();
    m_grid.Redraw();
  }

  // Handles a click or a finished name edit in one cell. The state columns read the old value,
  // send its opposite and write the matching word: a hidden sheet is shown and its cell becomes
  // empty.
  void OnCell(int32_t row, int32_t col) {
    IMObject* s = SheetAt(row);
    if (!s) return;
    // Kept for the menu commands, whose text does not say which row they are meant for.
    m_lastRow = row;
    const bool isCur = s == Current();
    switch (col) {
      case kColName:
        Rename(row, s);
        break;
      case kColCurrent:
        // Clicking the cell of the sheet that is already current leaves the drawing with no
        // current sheet.
        SetCurrent(isCur ? nullptr : s);
        break;
      case kColHidden: {
        // The current sheet can be neither hidden nor locked; the user has to make another one
        // current first.
        if (isCur) return Alert(kTxtSheetHideCur);
        const bool hidden = SheetAsk(s, MSG_EntSheetIsHidden);
        s->Msg(MSG_EntSheetSetHidden, MpBool(!hidden));
        m_grid.Text(row, kColHidden, hidden ? u"" : u"hidden");
        Repaint();
        break;
      }
      case kColLocked: {
        if (isCur) return Alert(kTxtSheetLockCur);
        const bool locked = SheetAsk(s, MSG_EntSheetIsLocked);
        s->Msg(MSG_EntSheetSetLocked, MpBool(!locked));
        m_grid.Text(row, kColLocked, locked ? u"" : u"locked");
        break;
      }
      case kColOverlay: {
        const bool overlay = SheetAsk(s, MSG_EntSheetIsOverlay);
        s->Msg(MSG_EntSheetSetOverlay, MpBool(!overlay));
        m_grid.Text(row, kColOverlay, overlay ? u"" : u"overlay");
        break;
      }
      case kColPrint: {
        const bool print = SheetAsk(s, MSG_EntSheetIsPrintable);
        s->Msg(MSG_EntSheetSetPrintable, MpBool(!print));
        m_grid.Text(row, kColPrint, print ? u"" : u"print");
        break;
      }
      default:
        return;
    }
    m_grid.Redraw();
  }

  // A name another sheet has (in any case) is refused, and the old name
  // shown again.
  void Rename(int32_t row, IMObject* sheet) {
    const std::u16string name = m_grid.Get(row, kColName);
    for (IMObject* other : m_sheets)
      if (other != sheet && SheetsSameNoCase(NameOfSheet(other), name.c_str())) {
        MakeDlgAlert(u"Sheet name already in use", name.c_str(), nullptr);
        // The refused text is still in the cell; Fill puts the stored name back over it.
        Fill();
        Repaint();
        return;
      }
    sheet->Msg(MSG_EntSheetSetName, MpPtr(name.c_str()));
  }

  void OnButton(uint32_t id) {
    // An open cell edit is closed before the rows under it are rewritten or moved.
    m_grid.EndEdit();
    IMObject* cur = Current();
    // Hiding and locking spare the current sheet, in line with the refusals in OnCell; showing and
    // unlocking cover them all. With four sheets and the second current, Hide All hides the first,
    // third and fourth. With no current sheet, cur is null and none is spared.
    auto setAll = [&](MSGID msg, bool on, bool spareCur) {
      for (IMObject* s : m_sheets)
        if (!spareCur || s != cur) s->Msg(msg, MpBool(on));
    };
    switch (id) {
      case kBtnHideAll:
        setAll(MSG_EntSheetSetHidden, true, true);
        Fill();
        Repaint();
        break;
      case kBtnShowAll:
        setAll(MSG_EntSheetSetHidden, false, false);
        Fill();
        Repaint();
        break;
      case kBtnLockAll:
        setAll(MSG_EntSheetSetLocked, true, true);
        Fill();
        break;
      case kBtnUnlockAll:
        setAll(MSG_EntSheetSetLocked, false, false);
        Fill();
        break;
      case kBtnAdd:
        AddAfter(Count());
        break;
      case kRadioPages:
      case kRadioLayers:
        MsgTo(m_pDoc, MSG_DocFileSetSheetSolo, MpBool(m_solo != 0));
        for (uint32_t r : {kRadioPages, kRadioLayers})
          if (IControl* b = Child(this, r)) b->CtlChanged(true);
        break;
      default:
        return;
    }
    m_grid.Redraw();
  }

  // A new sheet after row a (0: before the first), made current, its name
  // cell ready for typing.
  void AddAfter(int32_t a) {
    if (a < 0 || a > Count()) return;
    MSGS_DocFileNewSheet q{u"(new)", 0};
    auto* sheet = static_cast<IMObject*>(MsgTo(m_pDoc, MSG_DocFileNewSheet, MpPtr(&q)));
    if (!sheet) return;
    // In the drawing's list the new sheet stands where its row does.
    if (a > 0)
      static_cast<IDbObject*>(sheet)->DbInsAfter(m_sheets[a - 1]);
    else if (Count() > 0)
      static_cast<IDbObject*>(sheet)->DbInsBefore(m_sheets[0]);
    // With three sheets and a = 2, the new sheet is linked after m_sheets[1], becomes m_sheets[2]
    // and takes grid row 3. The list, the vector and the grid must all move together.
    m_sheets.insert(m_sheets.begin() + a, sheet);
    m_grid.Span(MSG_GrdInsRows, a + 1, 1);
    // Made current before Fill, so that the new row already reads "current".
    MsgTo(m_pDoc, MSG_DocFileSetCurSheet, MpPtr(sheet));
    Fill();
    Repaint();
    m_grid.Redraw();
    // The edit opens last, since Fill and Redraw would otherwise write over the cell being typed
    // in.
    m_grid.Set(MSG_GrdEditCell, a + 1, kColName, 1);
  }

  void* OnCellButton(const MSGS_GrdCellButton* r) {
    if (!r || r->grid != m_grid.Ctl()) return IM_RTN_NOTHING;
    m_lastRow = r->row;
    PopupRowMenu(m_grid.Ctl(), this, r, m_pDoc, kSheetsPopupMenu);
    return IM_RTN_NOTHING;
  }

  // Returns 1 if the command was one of this page's and 0 if it was not. A missing service or a
  // null text counts as not found.
  int32_t OnCommand(const char16_t* text) {
    auto* svc = GPObj<IServices>(hServices);
    const uint32_t cmd = svc && text ? svc->SvcMultiStrFind(kSheetCommands, text) : 0;
    if (cmd == kCmdNew) {
      // A click outside the rows adds after the last one.
      AddAfter(m_lastRow >= 0 && m_lastRow <= Count() ? m_lastRow : Count());
      return 1;
    }
    if (cmd == kCmdDel) {
      AskDelete(m_lastRow);
      return 1;
    }
    return 0;
  }

  // Only asks; the deletion follows in OnDeleteAnswer. While one question is open, m_pendingId is
  // set and further requests are dropped.
  void AskDelete(int32_t row) {
    IMObject* s = SheetAt(row);
    if (!s || m_pendingId) return;
    // Copied, because the messages below could change or free the string that the pointer refers
    // to.
    const std::u16string name = NameOfSheet(s);
    if (s == Current()) SetCurrent(nullptr);
    if (SheetAsk(s, MSG_EntSheetIsProtected)) return Alert(kTxtDelProtected);
    if (SheetAsk(s, MSG_EntSheetIsLocked)) return Alert(kTxtDelLocked);
    if (SheetAsk(s, MSG_EntSheetIsCommon)) {
      MakeDlgAlert(u"Cannot Delete This Sheet", u"The COMMON sheet can never be deleted", nullptr);
      return;
    }
    const std::u16string text =
        u"Is it OK to delete this sheet:\n\n" + name + u"\n\nAND ALL OF ITS CONTENTS?";
    IDialog* dlg = MakeDlgAsk(this, nullptr, u"CAUTION!", text.c_str());
    if (!dlg) return;
    MSGS_DlgSetButton b1{1, u"Delete"}, b2{2, u"No"};
    dlg->Msg(MSG_DlgSetButton, MpPtr(&b1));
    dlg->Msg(MSG_DlgSetButton, MpPtr(&b2));
    dlg->Msg(MSG_DlgRelayout, 0);
    // Stored only once the dialog exists, together with the reference, so the early returns above
    // have nothing to undo.
    m_pendingId = static_cast<IDbObject*>(s)->DbId();
    AddRef();
  }

  void OnDeleteAnswer(const MSGS_DlgResult* r) {
    const uint32_t id = m_pendingId;
    if (!id) return;
    // Cleared first, so a second answer is ignored and a new question can be asked.
    m_pendingId = 0;
    // Button 1 is "Delete". If the sheet has gone meanwhile and the lookup gives null, Delete
    // finds no row for it and does nothing.
    if (r && r->button == 1 && m_pDoc) Delete(static_cast<IMObject*>(MsgTo(m_pDoc, MSG_IdxGet, MpU32(id))));
    // Gives back the reference taken in AskDelete. It comes last, as the page may be destroyed by
    // it.
    Release();
  }

  // The sheet goes with everything on it.
  void Delete(IMObject* sheet) {
    int32_t row = 0;
    for (int32_t r = 1; r <= Count(); ++r)
      if (m_sheets[r - 1] == sheet) row = r;
    // Row 0 means that the sheet is not in the list. That test comes first, so a null or unknown
    // pointer is never sent a message.
    if (!row || SheetAsk(sheet, MSG_EntSheetIsCommon)) return;
    // The document must let go of the sheet as its current one before the sheet is removed.
    if (sheet == Current()) MsgTo(m_pDoc, MSG_DocFileSetCurSheet);
    m_sheets.erase(m_sheets.begin() + (row - 1));
    m_grid.Span(MSG_GrdDelRows, row, 1);
    // Unlinked before it is released; by now m_sheets no longer holds the pointer, and it is not
    // used again below.
    static_cast<IDbObject*>(sheet)->DbRemove();
    sheet->Release();
    MsgTo(m_pDoc, MSG_DocFileSetChanged);
    Fill();
    Repaint();
    m_grid.Redraw();
  }

  Grid m_grid;
  std::vector<IMObject*> m_sheets;
  int32_t m_solo = 0;
  int32_t m_lastRow = 0;
  // The id of the sheet that the open question is about; 0 means that no question is open.
  uint32_t m_pendingId = 0;
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeVelSheetsPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CVelSheetsPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}
