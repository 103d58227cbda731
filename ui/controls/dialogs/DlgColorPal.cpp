// The palette colour editor: changes the entries of a document's colour
// table, storing every change at once. One at a time.
#include <new>
#include <string>

#include "controls/dialogs/DlgColorImpl.h"
#include "tarnc/PaletteMgr.h"
#include "tarnw/Button.h"
#include "tarnw/ColorCtl.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Edit.h"
#include "tarnw/TreeList.h"

namespace {

// Changes one entry of a document's colour table at a time: m_ref names the entry, m_color holds
// its colour. A pick in the palette sets both, and a committed edit or a slider goes through Edit,
// which changes one component and has Store write the entry and refresh the picker and the fields.
// The palette manager is told which document's table to use by SelectTable, so that call comes
// before a table is fetched, shown or written. Choosing another document in the list starts again
// at that table's first entry.
enum : uint32_t {
  kPalettes = 3010,
  kDlgColorPalPicker = 3030,
  kIndex = 3110,
  kDlgColorPalSample = 3120,
  kUndefined = 3170,
  kDlgColorPalTransparent = 3180,
};
// Listed as red, green, blue, alpha, the component numbers CLRPARTS uses, so 3070 is alpha; the
// sliders follow the same order.
constexpr uint32_t kDlgColorPalEdits[4] = {3040, 3050, 3060, 3070};
constexpr uint32_t kDlgColorPalSliders[4] = {3130, 3140, 3150, 3160};
// The first entry of the document's own colour table.
constexpr uint32_t kFirstDocRef = 4096;
// Palette 0, entry 128: the colour that is nowhere defined.
constexpr uint32_t kUndefinedColor = 128;

IDialog* g_dlgColorPalOpen = nullptr;

IMObject* Pal() { return pgp[hPaletteMgr]; }

class CDlgEditPalColor final : public CDlgStd {
 public:
  CDlgEditPalColor() : CDlgStd(&g_dlgColorPalOpen) {
    // Chosen before the window exists, because OnRun compares m_pDoc with each listed document to
    // find the row to select. It is null when neither handle has a document.
    m_pDoc = pgp[hCsrDoc] ? pgp[hCsrDoc] : pgp[hCurDoc];
    SelectTable();
    const auto* path = m_pDoc ? static_cast<const char16_t*>(m_pDoc->Msg(MSG_DocFileGetPath, 0)) : nullptr;
    m_path = path ? path : u"";
  }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_TreeSelected:
        return OnPaletteChosen(MPARMPTR(const MSGS_ItemChoice*));
      case MSG_EditCommit:
        return OnCommit(MPARMPTR(const MSGS_EditText*));
      case MSG_SliderMoving:
      case MSG_SliderReleased:
        return OnSlider(MPARMPTR(const MSGS_SliderNotify*));
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_BtnOwnerDraw: {
        const auto* r = MPARMPTR(const MSGS_BtnOwnerDraw*);
        if (r && r->id == static_cast<int32_t>(kDlgColorPalSample)) {
          // DlgColorSample resolves m_color through the palette manager, and other code can have
          // set another table there since the last call.
          SelectTable();
          DlgColorSample(r->draw, r->rect, m_color);
        }
        return IM_RTN_NOTHING;
      }
      case MSG_ClrPicked:
        // The picked value serves both as the entry to edit and as its colour: m_color is then a
        // reference, which Split resolves when it is shown. Nothing is stored yet.
        m_ref = m_color = static_cast<uint32_t>(mp);
        m_parts.transparent = false;
        Show();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  IControl* Child(uint32_t id) { return DlgChild(m_pHost, id); }

  void SelectTable() {
    if (IMObject* pal = Pal()) pal->Msg(MSG_PalSetColorTable, MpPtr(m_pDoc));
  }

  void RefreshPicker() {
    IMObject* pal = Pal();
    IControl* picker = Child(kDlgColorPalPicker);
    if (!pal || !picker) return;
    SelectTable();
    // The table pointer is asked for again on each refresh, after SelectTable, because it belongs
    // to whichever table is selected.
    picker->Msg(MSG_ClrSetPalette, MpPtr(pal->Msg(MSG_PalGetTablePtr, MpU32(kFirstDocRef))));
    picker->CtlChanged(true);
  }

  void* OnRun(IDlgCtl* host) override {
    for (IDbObject* c = host->DbFirstSL(); c && c != host->DbSLEnd(); c = c->DbNext())
      if (IControl* ctl = AsControl(c)) ctl->CtlSetNotify(this);
    if (IControl* list = Child(kPalettes)) {
      list->Msg(MSG_TreeClear, 0);
      int32_t sel = -1, n = 0;
      auto* docs = static_cast<IDbObject*>(pgp[hDocumentList]);
      for (IDbObject* d = docs ? docs->DbFirstSL() : nullptr; d && d != docs->DbSLEnd();
           d = d->DbNext(), ++n) {
        const auto* path = static_cast<const char16_t*>(d->Msg(MSG_DocFileGetPath, 0));
        // The document pointer goes in as the row's item, and OnPaletteChosen gets it back through
        // MSG_TreeGetItem.
        MSGS_TreeAddItem item{path ? path : u"", d, nullptr, 0, 0};
        list->Msg(MSG_TreeAddItem, MpPtr(&item));
        // n counts rows as they are added, so a document third in the list gives 2; sel stays -1
        // when m_pDoc is not listed.
        if (d == m_pDoc) sel = n;
      }
      list->Msg(MSG_TreeSetSel, static_cast<MPPTR>(static_cast<uint32_t>(sel)));
    }
    RefreshPicker();
    Show();
    return IM_RTN_NOTHING;
  }

  void Show() {
    SelectTable();
    m_parts.Split(m_color);
    for (int32_t i = 0; i < 4; ++i) {
      if (IControl* e = Child(kDlgColorPalEdits[i]))
        e->Msg(MSG_EditSetHex4, MpU32(static_cast<uint32_t>(m_parts.Get(i))));
      if (IControl* s = Child(kDlgColorPalSliders[i]))
        s->Msg(MSG_SliderSetPos, static_cast<MPPTR>(m_parts.Get(i)));
    }
    if (IControl* e = Child(kIndex)) e->Msg(MSG_EditSetHex, MpU32(m_ref));
    if (m_pHost) m_pHost->CtlChanged(true);
  }

  // Stores the colour into the entry being edited and shows it.
  void Store() {
    if (IMObject* pal = Pal()) {
      SelectTable();
      // An alpha entered as 0 is held as 1 in m_color, so the flag decides here that the entry
      // gets 0.
      MSGS_PalSetEntry e{m_ref, m_parts.transparent ? 0u : m_color};
      pal->Msg(MSG_PalSetEntry, MpPtr(&e));
    }
    RefreshPicker();
    Show();
  }

  void Edit(int32_t component, int32_t v) {
    // m_color may still be a reference, so it is split into real components first, and the join
    // leaves a direct colour. If it resolves to 0xFF102030, setting component 0 to 255 gives
    // 0xFF1020FF. m_ref does not change, so the same entry is written.
    m_parts.Split(m_color);
    m_parts.Set(component, v);
    m_color = m_parts.Join();
    Store();
  }

  void* OnCommit(const MSGS_EditText* r) {
    // The index field is shown, not read.
    int32_t v = 0;
    if (const int32_t i = DlgEditedComponent(r, kDlgColorPalEdits, &v); i >= 0) Edit(i, v);
    return IM_RTN_NOTHING;
  }

  void* OnSlider(const MSGS_SliderNotify* r) {
    int32_t pos = 0;
    if (const int32_t i = DlgSlidComponent(r, kDlgColorPalSliders, &pos); i >= 0) Edit(i, pos);
    return IM_RTN_NOTHING;
  }

  void* OnButton(const MSGS_BtnNotify* r) {
    if (!r || r->state != 0) return IM_RTN_NOTHING;
    if (r->id == static_cast<int32_t>(kUndefined)) {
      // With a zero top byte, 128 is a palette reference, not a direct colour; the entry then
      // points at palette 0, entry 128.
      m_color = kUndefinedColor;
      m_parts.transparent = false;
      Store();
    } else if (r->id == static_cast<int32_t>(kDlgColorPalTransparent)) {
      m_color = 0;
      m_parts.transparent = true;
      Store();
    }
    return IM_RTN_NOTHING;
  }

  void* OnPaletteChosen(const MSGS_ItemChoice* r) {
    if (!r || !r->control) return IM_RTN_NOTHING;
    auto* doc = static_cast<IMObject*>(r->control->Msg(MSG_TreeGetItem, static_cast<MPPTR>(r->index)));
    if (!doc) return IM_RTN_NOTHING;
    m_pDoc = doc;
    const auto* path = static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0));
    m_path = path ? path : u"";
    // The old reference was an entry of the previous document's table, so both values return to
    // the first entry before anything is shown.
    m_ref = m_color = kFirstDocRef;
    RefreshPicker();
    Show();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pDoc = nullptr;
  uint32_t m_ref = kFirstDocRef;
  uint32_t m_color = kFirstDocRef;
  CLRPARTS m_parts;
  std::u16string m_path;
};

}  // namespace

IDialog* MakeDlgEditPalColor() {
  if (g_dlgColorPalOpen) return g_dlgColorPalOpen;
  return DlgMakeStd<CDlgEditPalColor>(DLGTPL_COLOR_PAL);
}
