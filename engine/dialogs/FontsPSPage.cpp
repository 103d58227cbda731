// The "Fonts" page: the document's font table with the current font marked;
// a click on a face offers to make it current, and the combo box above adds
// a font of a chosen face.
#include <new>
#include <vector>

#include "dialogs/DocPageImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Font.h"

namespace dlgpeer {
namespace {

constexpr uint32_t kFontsTpl = 907;
constexpr uint32_t kComboId = 1601, kFontsGridId = 1610;
// Items end in a null character, and the literal's own terminator adds the second one that closes
// the list. Choices count from 1, so "Select Current Font" arrives in OnPopup as choice 1.
constexpr const char16_t kRowItems[] = u"Select Current Font\0No Change\0Delete Font\0";

// Rows come from the document by message: Fill asks for the fonts and OnItem adds a row for each.
// m_ids runs parallel to the grid, with row r showing the font m_ids[r - 1] and row 0 holding the
// titles.
class CFontsPSPage final : public CDocPage {
 public:
  CFontsPSPage(IDocFile* doc, IPSheetCtl* sheet) : CDocPage(doc, sheet, u"Fonts", kFontsTpl, true) {}

 private:
  void OnActivate(bool first) override {
    if (!first) return;
    // Filled before the combo box is looked up, so a template without the combo still shows the
    // fonts.
    Fill();
    m_pCombo = Child(this, kComboId);
    if (!m_pCombo) return;
    m_pCombo->CtlSetNotify(this);
    // This prompt takes index 0 of the list, which OnChoice relies on to tell it from a face name.
    MSGS_TreeAddItem item{u"Add new font to document", nullptr, nullptr, 0, 1};
    m_pCombo->Msg(MSG_TreeAddItem, MpPtr(&item));
    m_pCombo->Msg(MSG_TreeSetSel, 0);
    m_pCombo->Msg(MSG_EditSetEditable, MpBool(false));
  }

  // Rebuilds the whole grid. The current id is read before the enumeration because OnItem compares
  // every font with it, and m_ids is emptied along with the grid so that the two stay in step.
  void Fill() {
    m_curId = AsU32(MsgTo(m_pDoc, MSG_FontTblGetCurId));
    m_grid = Grid(Child(this, kFontsGridId));
    if (!m_grid) return;
    m_grid.Ctl()->CtlSetNotify(this);
    MsgTo(m_grid.Ctl(), MSG_GrdClear);
    m_grid.Ctl()->CtlSetBkColor(kGridColour);
    m_grid.Ctl()->CtlSetColor(kGridColour, 0);
    m_grid.Titles({{u"Font Id", 80}, {u"Font Face Name", 440}});
    m_ids.clear();
    m_curRow = -1;
    // The cast comes before the pointer loses its type in the message parameter, so the receiver
    // gets the address of the IMObject base.
    MsgTo(m_pDoc, MSG_FontTblEnum, MpPtr(static_cast<IMObject*>(this)));
  }

  void* OnItem(IMObject* font) {
    if (!font || !m_grid) return IM_RTN_NOTHING;
    const uint32_t id = AsU32(font->Msg(MSG_DbId, 0));
    m_ids.push_back(id);
    // Taken after the push, so the first font gets row 1, just below the titles.
    const auto row = static_cast<int32_t>(m_ids.size());
    m_grid.Append();
    std::u16string number;
    // Digits are put in front from the lowest up: 120 gives "0", "20", "120". The test comes after
    // the insertion, so id 0 still yields "0".
    for (uint32_t v = id;; v /= 10) {
      number.insert(number.begin(), static_cast<char16_t>(u'0' + v % 10));
      if (v < 10) break;
    }
    m_grid.Text(row, 0, number.c_str());
    m_grid.Header(row, 0);
    m_grid.Text(row, 1, NameOf(font));
    m_grid.Set(MSG_GrdSetCellAction, row, 1);
    if (id == m_curId) {
      m_grid.Set(MSG_GrdSetCellMark, row, 1);
      m_curRow = row;
    }
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FontTblEnumItem:
        return OnItem(MPARMPTR(IMObject*));
      case MSG_GrdCellNotify:
        // Column 1 holds the face names, and a row of at least 1 leaves out the titles. The row
        // number travels with the popup as its data and comes back in OnPopup as data2.
        if (const auto* r = MPARMPTR(const MSGS_GrdCellNotify*);
            r && r->grid == m_grid.Ctl() && r->column == 1 && r->row >= 1)
          OpenPopupAtMouse(kPopupId, this, m_grid.Ctl(), kRowItems, nullptr,
                           reinterpret_cast<void*>(static_cast<intptr_t>(r->row)));
        return IM_RTN_NOTHING;
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_TreeListOpening:
        // The default faces are requested at the first opening of the list and come back as
        // MSG_FontAddName messages. Asking again would append the same names a second time.
        if (m_fListUnopened) {
          m_fListUnopened = false;
          m_pList = MPARMPTR(IControl*);
          MsgSlot(hFontMgr2, FontMgr2Msg::MSG_FontListDefaults, MpPtr(static_cast<IMObject*>(this)));
        }
        return IM_RTN_NOTHING;
      case FontMgr2Msg::MSG_FontAddName:
        // The default faces join the combo box's list beside its first item.
        if (const auto* name = MPARMPTR(const char16_t*); name && m_pCombo) {
          MSGS_TreeAddItem item{name, nullptr, nullptr, 0, 1};
          m_pCombo->Msg(MSG_TreeAddItem, MpPtr(&item));
        }
        return IM_RTN_NOTHING;
      case MSG_TreeSelected:
        return OnChoice(MPARMPTR(const MSGS_ItemChoice*));
    }
    return IM_RTN_IGNORED;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (!r || r->id != static_cast<int32_t>(kPopupId)) return IM_RTN_NOTHING;
    const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2));
    // The row is checked against m_ids once more because it becomes an index: row 2 sends
    // m_ids[1].
    if (r->choice == 1 && row >= 1 && row <= static_cast<int32_t>(m_ids.size())) {
      // The old mark is cleared before the new one is set. In the other order, choosing the row
      // that is already current would leave it unmarked.
      if (m_curId != 0 && m_curRow > 0) m_grid.Set(MSG_GrdSetCellMark, m_curRow, 1, 0);
      m_grid.Set(MSG_GrdSetCellMark, row, 1);
      m_curRow = row;
      MsgTo(m_pDoc, MSG_FontTblSetCurId, MpU32(m_ids[row - 1]));
    }
    m_grid.Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnChoice(const MSGS_ItemChoice* c) {
    if (!c || !m_pCombo) return IM_RTN_NOTHING;
    if (c->index != 0) {
      const auto* text = static_cast<const char16_t*>(
          m_pCombo->Msg(MSG_TreeGetItemText, MpU32(static_cast<uint32_t>(c->index))));
      if (!text) return IM_RTN_NOTHING;
      // An answer of 0 means that the document has no font of this name. A face it already has is
      // not added again and leaves the document unmarked.
      if (AsU32(MsgTo(m_pDoc, MSG_FontTblFindByName, MpPtr(text))) == 0) {
        MsgTo(m_pDoc, MSG_DocFileSetChanged);
        MSGS_FontTblAdd q{text, 0, {}, -1};
        MsgTo(m_pDoc, MSG_FontTblAdd, MpPtr(&q));
        // A full refill gives the new font its row and reads the current id again.
        Fill();
        m_grid.Redraw();
      }
    }
    // Back to the prompt, whether or not a font was added.
    m_pCombo->Msg(MSG_TreeSetSel, 0);
    m_pCombo->CtlChanged(true);
    return IM_RTN_NOTHING;
  }

  Grid m_grid;
  IControl* m_pCombo = nullptr;
  IControl* m_pList = nullptr;
  std::vector<uint32_t> m_ids;
  uint32_t m_curId = 0;
  // Grid row of the marked font, or -1 when the enumeration met no font with the current id.
  int32_t m_curRow = -1;
  bool m_fListUnopened = true;
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeFontsPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CFontsPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}
